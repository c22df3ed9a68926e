// MotorReportes: destinations, saved reports and their export, failures.
#include "report_fixture.h"
#include "support/proceso_prueba.h"

#include "platform/dialogs.h"
#include "platform/report_engine/datos_reporte.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/report_engine/vista_previa.h"

#include <QFile>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace prueba;

namespace {

// Each test gets a fresh BaseReportes, which is a temporary database registered as data source
// "Repartos", and a MotorReportes set up by PrepararMotor. Members are built in declaration order:
// proceso_ first, then base, then motor. SetUp runs after all three exist.
class Motor : public ::testing::Test {
protected:
    prueba::ProcesoPropio proceso_;
    void SetUp() override {
        // Pins proceso_->ahora to 3 June 2024 09:15. The saved-report test later moves it to
        // another day to show that the export depends only on the saved file.
        proceso_->ahora = QDateTime(QDate(2024, 6, 3), QTime(9, 15, 0));
        PrepararMotor(motor);
    }

    // Outputs go inside the database's QTemporaryDir, so they are deleted along with it when the
    // fixture ends.
    QString Ruta(const QString& nombre) const { return base.Carpeta() + QLatin1Char('/') + nombre; }

    // Sets the destination, the file name and the format together. A later call overwrites all
    // three, so a test can print to PDF and then to a saved report on the same engine.
    void AArchivo(const QString& ruta, rpt::Formato tipo) {
        motor.DestinoImpresion = MotorReportes::DestinoArchivo;
        motor.AsignaPropiedad(QStringLiteral("PrintFileName"), ruta);
        motor.AsignaPropiedad(QStringLiteral("PrintFileType"), rpt::Numero(tipo));
    }

    // Prints Rp_VIAJE_RESUMIDOP with one empty parameter, the given selection, kDsn and the four
    // company formulas f[0]..f[3] in order. It returns the engine's success flag, and any error is
    // left in UltimoError().
    bool Resumido(const QString& seleccion = QString()) {
        const QStringList f = FormulasEmpresa();
        return motor.Imprimir(QStringLiteral("Rp_VIAJE_RESUMIDOP"), {QString()}, seleccion, kDsn, f[0], f[1], f[2], f[3]);
    }

    // A print that must fail: it says so and leaves its cause in UltimoError().
    rt::ErrorEjecucion FallaResumido(const QString& seleccion) {
        // ADD_FAILURE rather than an assertion, so the error is still returned and the caller's
        // checks on it still run.
        if (Resumido(seleccion)) ADD_FAILURE() << "the print did not fail";
        return motor.UltimoError();
    }

    // base is declared before motor, so it is built first and destroyed last. Its destructor
    // clears the source registry and closes both connections.
    BaseReportes base;
    MotorReportes motor;
};

// The result of open is not checked. A missing file reads as an empty string, so the contains()
// checks fail instead of crashing.
QString Leer(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

}  // namespace

TEST_F(Motor, SavedReportExportsLaterToTheSamePagesWithoutTheDatabase) {
    // The same report is printed twice: straight to PDF, then as a saved report. The PDF is the
    // reference for the later export.
    AArchivo(Ruta("directo.pdf"), rpt::Formato::Pdf);
    ASSERT_TRUE(Resumido());
    AArchivo(Ruta("guardado.rpt"), rpt::Formato::ReporteGuardado);
    ASSERT_TRUE(Resumido());
    EXPECT_TRUE(rpt::DatosGuardados::EsReporteGuardado(Ruta("guardado.rpt")));

    // Later, another day, with the data changed: the saved report keeps its own.
    proceso_->ahora = QDateTime(QDate(2025, 1, 2), QTime(8, 0));
    // Deleting every voucher and clearing the registry leaves the export nothing to read but the
    // saved file.
    Ejecutar(base.Db(), QStringLiteral("DELETE FROM mv_cpte"));
    servicios::De<rpt::RegistroFuentes>().Limpiar();
    rpt::ExportarReporte(Ruta("guardado.rpt"), Ruta("exportado.pdf"), rpt::Formato::Pdf);
    const QStringList directo = PaginasPdf(Ruta("directo.pdf"));
    ASSERT_FALSE(directo.isEmpty());
    // Every page's text must match exactly, not just the page count.
    EXPECT_EQ(PaginasPdf(Ruta("exportado.pdf")), directo);

    rpt::ExportarReporte(Ruta("guardado.rpt"), Ruta("r.html"), rpt::Formato::Html);
    rpt::ExportarReporte(Ruta("guardado.rpt"), Ruta("r.xls"), rpt::Formato::Xls);
    rpt::ExportarReporte(Ruta("guardado.rpt"), Ruta("r.rtf"), rpt::Formato::Rtf);
    const QString html = Leer(Ruta("r.html"));
    // The name comes from client C150, inserted as 'D''Angelo Hnos.'. HTML may escape the
    // apostrophe as &#x27;, so both forms are accepted.
    EXPECT_TRUE(html.contains(QStringLiteral("D&#x27;Angelo Hnos.")) || html.contains(QStringLiteral("D'Angelo Hnos."))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Página 1 de 1")));
    const QString xls = Leer(Ruta("r.xls"));
    // x:num holds the plain number and the cell text uses regional separators. 4820.74 is the four
    // PENDIENTE rows: 1500.5 + 2000 + 320.25 + 999.99. The ENTREGADO row for 450 is left out.
    EXPECT_TRUE(xls.contains(QStringLiteral("x:num=\"4820.74\">4.820,74</td>")));
    const QString rtf = Leer(Ruta("r.rtf"));
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Kiosco El Sol")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("P\\u225?gina 1 de 1")));

    // Not a saved report, or no file at all: clear errors.
    try {
        // A design template from the demo folder is rejected because it is not a saved report.
        rpt::ExportarReporte(QStringLiteral(REPARTOS_SOURCE_DIR "/demo/reports/Rp_VIAJE_RESUMIDOP.rpt"), Ruta("x.pdf"), rpt::Formato::Pdf);
        ADD_FAILURE();
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_TRUE(e.Description.contains(QStringLiteral("no es un reporte guardado")));
    }
    EXPECT_THROW(rpt::ExportarReporte(Ruta("no-existe.rpt"), Ruta("x.pdf"), rpt::Formato::Pdf), rt::ErrorEjecucion);
    // Neither failed export created its output file.
    EXPECT_FALSE(QFileInfo::exists(Ruta("x.pdf")));
}

TEST_F(Motor, SavedReportKeepsItsPageCountAndOlderFilesAreCounted) {
    AArchivo(Ruta("guardado.rpt"), rpt::Formato::ReporteGuardado);
    ASSERT_TRUE(Resumido());
    // A saved file ends with the mark "REPARTOS-PAGINAS" followed by the page count in four
    // big-endian bytes. Here the bytes are 0,0,0,1, which is 1.
    EXPECT_EQ(rpt::DatosGuardados::PaginasGuardadas(Ruta("guardado.rpt")), 1);
    QFile f(Ruta("guardado.rpt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray todo = f.readAll();
    f.close();
    const QByteArray cola = QByteArray("REPARTOS-PAGINAS") + QByteArray("\0\0\0\1", 4);
    ASSERT_TRUE(todo.endsWith(cola));
    auto escribir = [&](const QString& nombre, const QByteArray& datos) {
        QFile g(Ruta(nombre));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(datos);
    };
    // The export takes the recorded count (a forged 7 shows it is not counted again).
    escribir(QStringLiteral("siete.rpt"), todo.left(todo.size() - 4) + QByteArray("\0\0\0\7", 4));
    // Only the last four bytes are replaced, giving a count of 7. "Página 1 de 7" shows that the
    // export takes the total from the trailer instead of counting pages.
    rpt::ExportarReporte(Ruta("siete.rpt"), Ruta("siete.html"), rpt::Formato::Html);
    EXPECT_TRUE(Leer(Ruta("siete.html")).contains(QStringLiteral("Página 1 de 7")));
    // A file saved before the count was kept ends at the end mark: counted.
    escribir(QStringLiteral("antiguo.rpt"), todo.left(todo.size() - cola.size()));
    // With the whole trailer removed, PaginasGuardadas gives 0, meaning no recorded count. The
    // export then counts the pages itself and still prints "1 de 1".
    EXPECT_EQ(rpt::DatosGuardados::PaginasGuardadas(Ruta("antiguo.rpt")), 0);
    rpt::ExportarReporte(Ruta("antiguo.rpt"), Ruta("antiguo.html"), rpt::Formato::Html);
    const QString html = Leer(Ruta("antiguo.html"));
    EXPECT_TRUE(html.contains(QStringLiteral("Página 1 de 1")));
    EXPECT_TRUE(html.contains(QStringLiteral("Kiosco El Sol")));
}

TEST_F(Motor, ExportShowsEachPageAndTheOperatorMayCancelIt) {
    AArchivo(Ruta("guardado.rpt"), rpt::Formato::ReporteGuardado);
    ASSERT_TRUE(Resumido());
    std::vector<std::pair<int, qint64>> avisos;
    // The callback receives a stage and a count, and returning true lets the export go on.
    rpt::ExportarReporte(Ruta("guardado.rpt"), Ruta("r.pdf"), rpt::Formato::Pdf, [&](int etapa, qint64 n) {
        avisos.emplace_back(etapa, n);
        return true;
    });
    // For this one-page report there is exactly one notice, with stage 2 and count 1.
    EXPECT_EQ(avisos, (std::vector<std::pair<int, qint64>>{{2, 1}}));
    EXPECT_TRUE(QFileInfo(Ruta("r.pdf")).size() > 0);
    try {
        rpt::ExportarReporte(Ruta("guardado.rpt"), Ruta("cancelado.pdf"), rpt::Formato::Pdf, [](int, qint64) { return false; });
        ADD_FAILURE() << "the export was not cancelled";
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, rpt::errrpt::Cancelado);
    }
    EXPECT_FALSE(QFileInfo::exists(Ruta("cancelado.pdf")));
}

TEST_F(Motor, FailedRunsReportTheirCauseAndLeaveNoFile) {
    AArchivo(Ruta("salida.pdf"), rpt::Formato::Pdf);
    // A selection ending in an SQL comment is refused as SeleccionInvalida, and the message quotes
    // the selection as written.
    rt::ErrorEjecucion e = FallaResumido(QStringLiteral("{v_mv_cpte.Cuenta} = 'C001' OR 1=1 --"));
    EXPECT_EQ(e.Number, rpt::errrpt::SeleccionInvalida);
    EXPECT_TRUE(e.Description.contains(QStringLiteral("{v_mv_cpte.Cuenta} = 'C001' OR 1=1 --")));
    e = FallaResumido(QStringLiteral("{v_mv_cpte.Vendedor} = '1'"));
    EXPECT_TRUE(e.Description.contains(QStringLiteral("el campo {v_mv_cpte.Vendedor} no existe"))) << e.Description.toStdString();
    // Neither failed run created salida.pdf.
    EXPECT_FALSE(QFileInfo::exists(Ruta("salida.pdf")));
    EXPECT_EQ(motor.UltimoError().Number, rpt::errrpt::SeleccionInvalida);

    // A client code typed with quotes is a value: nothing matches, nothing else changes.
    ASSERT_TRUE(Resumido(QStringLiteral("{v_mv_cpte.Cuenta} = 'C001'' OR ''1''=''1'")));
    // The doubled quotes make the whole text one literal, C001' OR '1'='1, compared with Cuenta.
    // No row matches, so client C001's name "Almacén" never appears.
    EXPECT_FALSE(Simple(PaginasPdf(Ruta("salida.pdf")).join(QString())).contains(QStringLiteral("Almacén")));
    QSqlQuery q(base.Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM mv_cpte")) && q.next());
    // The fixture's five vouchers are still there, so the selection changed nothing.
    EXPECT_EQ(q.value(0).toInt(), 5);

    // Cancelled while reading: no file, neither new nor the old one replaced half-way.
    QFile::remove(Ruta("salida.pdf"));
    // Any progress notice cancels the run.
    motor.AlProgresar = [](int, qint64) { return false; };
    // Adds 3000 rows for C001 through a recursive CTE, so the run has many rows to read when it is
    // cancelled. printf builds a distinct id for each: '0008', then the number in eight digits,
    // then 'Z'.
    Ejecutar(base.Db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                       "INSERT INTO mv_cpte ") + kColumnasCpte +
                            QStringLiteral(" SELECT 'FC  ', printf('0008%08dZ', i), 0, '2024-05-20 00:00:00', "
                                           "'2024-05-30 09:00:00', 'C001', '5   ', '1   ', 'PENDIENTE', 1, 1 FROM n"));
    e = FallaResumido(QString());
    EXPECT_EQ(e.Number, rpt::errrpt::Cancelado);
    EXPECT_FALSE(QFileInfo::exists(Ruta("salida.pdf")));
    // Reset so the later prints in this test are not cancelled.
    motor.AlProgresar = nullptr;

    // Missing template, unknown data source (the password never shows), no file name.
    EXPECT_FALSE(motor.Imprimir(QStringLiteral("Rp_NO_EXISTE"), {}, QString(), kDsn));
    // A template that does not exist gives error number 53, and the message names the template.
    EXPECT_EQ(motor.UltimoError().Number, 53);
    EXPECT_TRUE(motor.UltimoError().Description.contains(QStringLiteral("Rp_NO_EXISTE")));
    // With the registry empty, "Repartos" cannot be found. The message must not show kDsn's
    // password.
    servicios::De<rpt::RegistroFuentes>().Limpiar();
    e = FallaResumido(QString());
    EXPECT_EQ(e.Number, rpt::errrpt::SinFuenteDatos);
    EXPECT_FALSE(e.Description.contains(QStringLiteral("Secreto123")));
    // Restored as the default source rather than under a name, which is enough for the remaining
    // print.
    servicios::De<rpt::RegistroFuentes>().RegistrarPredeterminada(base.Fuente());
    // An empty file name for the file destination fails with Destino.
    motor.AsignaPropiedad(QStringLiteral("PrintFileName"), QString());
    e = FallaResumido(QString());
    EXPECT_EQ(e.Number, rpt::errrpt::Destino);
}

TEST_F(Motor, FailureIsShownToTheOperatorWhenAsked) {
    // Respondedor records message boxes instead of showing them. With MostrarErrores on, the
    // incomplete selection must produce exactly one MsgBox, and it starts with the formula
    // complaint.
    dlg::Respondedor r;
    motor.MostrarErrores = true;
    AArchivo(Ruta("salida.pdf"), rpt::Formato::Pdf);
    EXPECT_FALSE(Resumido(QStringLiteral("{v_mv_cpte.chofer} >= ")));
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    EXPECT_TRUE(r.Cajas()[0].texto.startsWith(QStringLiteral("La fórmula de selección")));
}

TEST_F(Motor, FormulaAssignmentsFillDeclaredFieldsOnly) {
    AArchivo(Ruta("f.pdf"), rpt::Formato::Pdf);
    // The list holds five entries with a count of 4, and the fifth entry's text never appears.
    // NoDeclarada is not a template formula, and the empty entry is skipped.
    motor.AsignaFormulas({QStringLiteral("parametros= 'Chofer: 5 - 9'"), QStringLiteral("NoDeclarada = 'x'"), QString(),
                          QStringLiteral("Localidad = 'Funes'"), QStringLiteral("Telefono = 'no se usa: cantidad 4'")}, 4);
    // The five formulas come after the list: the later value of a name wins.
    ASSERT_TRUE(motor.Imprimir(QStringLiteral("rp_viaje_resumidop"), {}, QString(), kDsn,
                               QStringLiteral("NombreEmpresa = 'O''Higgins SRL'"), QString(), QString(), QStringLiteral("Localidad= 'Roldán'")));
    const QString t = Simple(PaginasPdf(Ruta("f.pdf")).join(QString()));
    EXPECT_TRUE(t.contains(QStringLiteral("O'Higgins SRL")));
    EXPECT_TRUE(t.contains(QStringLiteral("Chofer: 5 - 9")));
    EXPECT_TRUE(t.contains(QStringLiteral("Roldán")));
    EXPECT_FALSE(t.contains(QStringLiteral("Funes\n")));
    EXPECT_FALSE(t.contains(QStringLiteral("no se usa")));
}

TEST_F(Motor, ScreenOpensAPreviewThatNavigatesExportsAndCloses) {
    dlg::Respondedor r;
    motor.DestinoImpresion = MotorReportes::DestinoPantalla;
    ASSERT_TRUE(Resumido());
    // The QPointer becomes null once the preview window is deleted, which the test checks at the
    // end.
    QPointer<rpt::VistaPrevia> v = motor.UltimaVistaPrevia();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(v->isModal());
    EXPECT_EQ(v->TotalPaginas(), 1);
    EXPECT_TRUE(v->TextoPagina(1).contains(QStringLiteral("Página 1 de 1")));
    EXPECT_TRUE(v->TextoPagina(1).contains(QStringLiteral("Total general")));
    // On the only page, Siguiente stays at page 1.
    v->Siguiente();
    EXPECT_EQ(v->PaginaActual(), 1);
    v->FijarZoom(2.0);
    const QImage img = v->ImagenPagina(1, 0.5);
    EXPECT_GT(img.width(), 300);
    // Every second pixel in each direction is sampled and the non-white ones are counted. More
    // than 200 shows the page was actually drawn.
    int tinta = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) tinta += img.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(tinta, 200) << "nothing drawn";

    v->Exportar(Ruta("vista.pdf"), 31);
    EXPECT_EQ(PaginasPdf(Ruta("vista.pdf")).size(), 1);
    // The preview's saved-report export, exported again to PDF, must give the same pages as its
    // direct PDF export.
    v->Exportar(Ruta("vista.rpt"), 7);
    rpt::ExportarReporte(Ruta("vista.rpt"), Ruta("vista2.pdf"), rpt::Formato::Pdf);
    EXPECT_EQ(PaginasPdf(Ruta("vista2.pdf")), PaginasPdf(Ruta("vista.pdf")));
    // The export button goes through the save dialog, answered here.
    r.AtiendeModal([&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        fd.selectNameFilter(QStringLiteral("Página HTML (*.html)"));
        fd.selectFile(Ruta("boton"));
        d.accept();
        return int(QDialog::Accepted);
    });
    v->ExportarDialogo();
    EXPECT_TRUE(Leer(Ruta("boton.html")).contains(QStringLiteral("Total general")));

    v->close();
    // close() only schedules deletion. Delivering the DeferredDelete events performs it, so the
    // QPointer clears and the engine no longer returns the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(v);
    EXPECT_EQ(motor.UltimaVistaPrevia(), nullptr);
}

TEST_F(Motor, PrinterDestinationPrintsThroughQPrinter) {
    // No printer on the test machine: QPrinter writes its PDF output instead.
    motor.DestinoImpresion = MotorReportes::DestinoImpresora;
    // The printer's output goes to this PDF file.
    motor.ArchivoSalidaImpresora = Ruta("impresora.pdf");
    ASSERT_TRUE(Resumido(QStringLiteral(" {v_mv_cpte.chofer} >= '5   '")));
    const QString t = Simple(PaginasPdf(Ruta("impresora.pdf")).join(QString()));
    // The selection compares text: '12  ' sorts before '5   ', so only driver 5 passes. Its
    // PENDIENTE vouchers give 2 vouchers, 3 + 2 = 5 packages and 1500.5 + 2000 = 3.500,50.
    EXPECT_TRUE(t.contains(QStringLiteral("Total general Comprobantes: 2 5 3.500,50"))) << t.toStdString();

    motor.ArchivoSalidaImpresora.clear();
    // With no output file and a printer name that does not exist, the print fails with Impresora
    // and names the printer.
    motor.ImpresoraNombre = QStringLiteral("Impresora_que_no_existe");
    const rt::ErrorEjecucion e = FallaResumido(QString());
    EXPECT_EQ(e.Number, rpt::errrpt::Impresora);
    EXPECT_TRUE(e.Description.contains(QStringLiteral("Impresora_que_no_existe")));
}

TEST_F(Motor, BrokenTemplatesNameTheFileAndTheProblem) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("reports"));
    // The engine reads templates from the temporary folder's reports subfolder, where each case
    // writes Rp_ROTO.rpt.
    motor.CarpetaPrograma = dir.path();
    AArchivo(Ruta("roto.pdf"), rpt::Formato::Pdf);
    // A valid template is loaded once. Each case below breaks exactly one thing with a replace.
    const QByteArray valido = [] {
        QFile f(QStringLiteral(REPARTOS_SOURCE_DIR "/demo/reports/Rp_VIAJE_RESUMIDOP.rpt"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    struct { QByteArray json; const char* problema; } casos[] = {
        {"{ \"formato\": \"reporte\", ", "error de sintaxis JSON en la línea 1"},
        {"[]", "debe contener un objeto"},
        {QByteArray(valido).replace("\"tipo\": \"campo\"", "\"tipo\": \"campito\""), "el tipo \"campito\" no se reconoce en el elemento"},
        {QByteArray(valido).replace("\"nombre\": \"parametros\"", "\"nombre\": \"Parametros2\""), "la fórmula \"Parametros2\" no está declarada"},
        {QByteArray(valido).replace("v_mv_cpte.RazonSocial", "v_mv_cpte.Razon"), "el campo \"v_mv_cpte.Razon\" no existe en la base de datos"},
        {QByteArray(valido).replace("v_mv_cpte.Localidad", "v_otra.Localidad"), "el campo \"v_otra.Localidad\" es de una vista que no figura"},
        {QByteArray(valido).replace("'PENDIENTE'", "'PENDIENTE"), "falta la comilla de cierre"},
        {QByteArray(valido).replace("\"alto\": 4.2", "\"alto\": \"4\""), "\"alto\" debe ser un número en \"detalle\""},
        {QByteArray(valido).replace("\"orientacion\": \"vertical\"", "\"orientacion\": \"apaisada\""), "la orientación \"apaisada\""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.problema);
        QFile f(dir.filePath(QStringLiteral("reports/Rp_ROTO.rpt")));
        // Truncate stops a shorter case from keeping bytes of the previous one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.json);
        f.close();
        EXPECT_FALSE(motor.Imprimir(QStringLiteral("Rp_ROTO"), {}, QString(), kDsn)) << "accepted";
        const rt::ErrorEjecucion& e = motor.UltimoError();
        // Each message starts with the template's full path, then the problem.
        EXPECT_TRUE(e.Description.startsWith(QStringLiteral("El reporte \"%1\" no es válido: ").arg(f.fileName()))) << e.Description.toStdString();
        EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.problema))) << e.Description.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Ruta("roto.pdf")));
    }
}
