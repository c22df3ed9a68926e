// What the report run hands to the engine: template, selection, formulas, and
// the hand-over of the report file to the sending form.

#include "entorno.h"

#include "messaging/emailaux.h"
#include "messaging/frmenviar.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using messaging::FrmEnviar, messaging::gArchivoReporteTemporal;

namespace {

// Drives the report form's toolbar keys through a test environment and checks what the stubbed
// report engine recorded for each run: template, selection text, formula lists, destination, and
// the file handed to the sending form. Each test builds a fresh Entorno and shows the form with
// Forma(). It then fills the six range fields through llena and presses a toolbar key through
// imprime. A dlg::Respondedor created before the key press collects every message box and modal,
// so the test can assert on them afterwards. In Campos, members left default-constructed stay
// empty, so an aggregate initialiser can set only the leading fields.
struct Campos {
    QString fechaDesde, fechaHasta, choferDesde, choferHasta, clienteDesde, clienteHasta;
};

// Writes every member, empty ones included, so each run starts from the case's exact texts and not
// from what the form proposed on load.
void llena(Entorno& e, const Campos& c) {
    Controles::FijaTexto(e.Campo(QStringLiteral("fecha_desde")), c.fechaDesde);
    Controles::FijaTexto(e.Campo(QStringLiteral("fecha_hasta")), c.fechaHasta);
    Controles::FijaTexto(e.Campo(QStringLiteral("Chofer_Desde")), c.choferDesde);
    Controles::FijaTexto(e.Campo(QStringLiteral("Chofer_Hasta")), c.choferHasta);
    Controles::FijaTexto(e.Campo(QStringLiteral("Cliente_Desde")), c.clienteDesde);
    Controles::FijaTexto(e.Campo(QStringLiteral("Cliente_Hasta")), c.clienteHasta);
}

// The key goes through a local copy, so nothing the handler does with its argument reaches the
// caller's string. The default key is the printer.
void imprime(Entorno& e, const QString& clave = QStringLiteral("IMPRESORA")) {
    QString k = clave;
    e.Forma().TBarRep1_ButtonClick(k);
}

}  // namespace

// The selection joins driver, then client, then date terms with " AND ". Driver codes are padded
// to four characters ('5   ', '12  ') and client codes are not. A two-digit year such as "24"
// becomes 2024, with day and month zero-padded.
TEST(ImprimirListado, SelectionAndParameters) {
    struct Caso {
        const char* nombre;
        Campos campos;
        QString seleccion;
        QString parametros;
    };
    // In these cases the parametros formula appears only when both dates are given. "una fecha"
    // has only the to-date, and its formula stays empty.
    const Caso casos[] = {
        {"todo vacío", {}, QString(), QString()},
        {"chofer desde 5", {{}, {}, QStringLiteral("5")}, QStringLiteral(" {v_mv_cpte.chofer} >= '5   '"), QString()},
        {"clientes", {{}, {}, {}, {}, QStringLiteral("C001"), QStringLiteral("C200")},
         QStringLiteral(" {v_mv_cpte.Cuenta} >= 'C001' AND  {v_mv_cpte.Cuenta} <= 'C200'"), QString()},
        {"solo fechas", {QStringLiteral("01/5/24"), QStringLiteral("31/05/2024")},
         QStringLiteral(" {v_mv_cpte.FechaEstInicio} >= Date(2024,05,01) AND  {v_mv_cpte.FechaEstInicio} <= Date(2024,05,31)"),
         QStringLiteral("parametros= 'Fecha: 01/05/2024 - 31/05/2024  Chofer: -  Cliente:  - '")},
        {"una fecha", {{}, QStringLiteral("31/5/24")}, QStringLiteral(" {v_mv_cpte.FechaEstInicio} <= Date(2024,05,31)"), QString()},
        {"todo", {QStringLiteral("1/5/24"), QStringLiteral("2/5/24"), QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("A"), QStringLiteral("B")},
         QStringLiteral(" {v_mv_cpte.chofer} >= '1   ' AND  {v_mv_cpte.chofer} <= '12  ' AND  {v_mv_cpte.Cuenta} >= 'A' AND "
                        " {v_mv_cpte.Cuenta} <= 'B' AND  {v_mv_cpte.FechaEstInicio} >= Date(2024,05,01) AND "
                        " {v_mv_cpte.FechaEstInicio} <= Date(2024,05,02)"),
         QStringLiteral("parametros= 'Fecha: 01/05/2024 - 02/05/2024  Chofer:1 - 12 Cliente: A - B'")},
        // A quote in a client code is doubled inside the selection's text and the formula's value,
        // which the engine reads back as one quote.
        {"comilla", {QStringLiteral("1/5/24"), QStringLiteral("2/5/24"), {}, {}, QStringLiteral("O'Brien")},
         QStringLiteral(" {v_mv_cpte.Cuenta} >= 'O''Brien' AND  {v_mv_cpte.FechaEstInicio} >= Date(2024,05,01) AND "
                        " {v_mv_cpte.FechaEstInicio} <= Date(2024,05,02)"),
         QStringLiteral("parametros= 'Fecha: 01/05/2024 - 02/05/2024  Chofer: -  Cliente: O''Brien - '")},
    };
    // A fresh environment per case keeps motor.llamadas down to this run's single call.
    for (const Caso& c : casos) {
        Entorno e;
        e.Forma();
        llena(e, c.campos);
        // Created before the key press so it catches any box. An empty list means the run went
        // through without a notice.
        dlg::Respondedor r;
        imprime(e);
        EXPECT_TRUE(r.Cajas().empty()) << c.nombre;
        ASSERT_EQ(e.motor.llamadas.size(), 1u) << c.nombre;
        const LlamadaImprimir& l = e.motor.llamadas[0];
        EXPECT_EQ(l.seleccion, c.seleccion) << c.nombre;
        // Five formula slots are always assigned here, and only the first carries the parameter
        // text.
        ASSERT_EQ(l.formulasAsignadas.size(), 5) << c.nombre;
        EXPECT_EQ(l.formulasAsignadas[0], c.parametros) << c.nombre;
        for (int i = 1; i < 5; ++i) EXPECT_EQ(l.formulasAsignadas[i], QString());
        EXPECT_EQ(l.orden, QStringList{QString()});
        EXPECT_EQ(l.origenDatos, QStringLiteral("DSN=demo;UID=demo"));
        EXPECT_EQ(l.subreportes, (QStringList{QString(), QString(), QString()}));
        // The company formulas come from the environment's settings. The quote in the company name
        // is doubled, and Direccion joins street, number and floor ("2").
        EXPECT_EQ(l.formulas, (QStringList{QStringLiteral("NombreEmpresa = 'Distribuidora O''Higgins S.A.'"),
                                           QStringLiteral("Telefono = '011 4555-1234'"),
                                           QStringLiteral("Direccion = 'Av. San Martín 1234 2'"),
                                           QStringLiteral("Localidad = 'Rosario'"), QString()}))
            << c.nombre;
    }
}

// A removed setting reads as one blank. Telefono becomes ' ', and Direccion ends "1234" + " " + "
// ", hence two trailing spaces.
TEST(ImprimirListado, MissingSettingsReadAsABlank) {
    Entorno e;
    e.cfg.remove(QStringLiteral("PISO"));
    e.cfg.remove(QStringLiteral("Telefono"));
    e.Forma();
    imprime(e);
    ASSERT_EQ(e.motor.llamadas.size(), 1u);
    EXPECT_EQ(e.motor.llamadas[0].formulas[1], QStringLiteral("Telefono = ' '"));
    EXPECT_EQ(e.motor.llamadas[0].formulas[2], QStringLiteral("Direccion = 'Av. San Martín 1234  '"));
}

// OptTipo index 0, 1 and 2 pick the resumido, detallado and consolidado templates respectively.
TEST(ImprimirListado, ListingTypeChoosesTheTemplate) {
    const char* plantillas[] = {"Rp_VIAJE_RESUMIDOP", "Rp_VIAJE_DETALLADOP", "Rp_VIAJE_CONSOLIDADOP"};
    for (int i = 0; i < 3; ++i) {
        Entorno e;
        e.Forma().OptTipo[i]->setChecked(true);
        imprime(e);
        ASSERT_EQ(e.motor.llamadas.size(), 1u);
        EXPECT_EQ(e.motor.llamadas[0].reporte, QString::fromLatin1(plantillas[i]));
    }
}

// A date that is no date, or one the databases cannot store, stops every run
// with the form's notice: the printer and file actions check the dates too.
TEST(ImprimirListado, ADateThatIsNoneOrOutOfRangeStopsTheRun) {
    // The first case is a day February lacks. The second lies before the earliest date the form
    // accepts.
    struct Caso { QString desde, hasta, campo; };
    const Caso casos[] = {
        {QStringLiteral("1/5/24"), QStringLiteral("31/02/24"), QStringLiteral("fecha_hasta")},
        {QStringLiteral("01/01/0001"), QStringLiteral("31/05/24"), QStringLiteral("fecha_desde")},  // the engine refuses year 1
    };
    for (const Caso& c : casos) {
        // Every key is tried, because even the printer key, which skips the other field checks,
        // validates the dates.
        for (const QString& clave : {QStringLiteral("PANTALLA"), QStringLiteral("IMPRESORA"), QStringLiteral("MENSAJE")}) {
            SCOPED_TRACE((c.desde + QLatin1Char(' ') + clave).toStdString());
            Entorno e;
            e.Forma();
            llena(e, {c.desde, c.hasta});
            dlg::Respondedor r;
            imprime(e, clave);
            ASSERT_EQ(r.Cajas().size(), 1u);
            EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("La fecha ingresada no es correcta!!"));
            EXPECT_TRUE(e.motor.llamadas.empty());
            // Focus returns to the field that failed: fecha_hasta for the impossible day, and
            // fecha_desde for year 1.
            EXPECT_EQ(e.Foco(), e.Campo(c.campo));
            // Nothing is left in the temporary folder by the stopped file run.
            EXPECT_TRUE(QDir(e.carpeta.path()).entryList(QDir::Files).isEmpty());
        }
    }
}

TEST(ImprimirListado, ASelectionTheEngineRefusesIsNeverQuotedToTheOperator) {
    Entorno e;
    e.Forma();
    llena(e, {QString(), QString(), QStringLiteral("5")});
    // The engine fails with this number and a text that quotes the selection. The box must carry
    // the form's own wording instead of that quote.
    e.motor.numeroFalla = 20515;
    e.motor.falla = QStringLiteral("La fórmula de selección \" {v_mv_cpte.chofer} >= '5   '\" no es válida: ...");
    dlg::Respondedor r;
    imprime(e);
    ASSERT_EQ(r.Cajas().size(), 1u);
    EXPECT_FALSE(r.Cajas()[0].texto.contains(QStringLiteral("{v_mv_cpte"))) << r.Cajas()[0].texto.toStdString();
    EXPECT_TRUE(r.Cajas()[0].texto.contains(QStringLiteral("Los datos ingresados no forman una selección válida")));
}

// A file run whose engine call fails shows the engine's text in one box and opens no modal. It
// leaves the sending form unloaded and the temporary folder empty.
TEST(ImprimirListado, AFailedRunStopsWithAMessageAndNeverShowsTheSendingForm) {
    Entorno e;
    e.Forma();
    e.motor.falla = QStringLiteral("No se encontró la plantilla Rp_VIAJE_RESUMIDOP.rpt");
    dlg::Respondedor r;
    imprime(e, QStringLiteral("MENSAJE"));
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    EXPECT_TRUE(r.Cajas()[0].texto.contains(e.motor.falla));
    EXPECT_TRUE(r.CajasDe(QStringLiteral("Modal")).empty());
    EXPECT_FALSE(FrmEnviar::Instancia().Cargado());
    EXPECT_TRUE(QDir(e.carpeta.path()).entryList(QDir::Files).isEmpty());
}

// Both runs reach the engine, but neither shows a box or loads the sending form.
TEST(ImprimirListado, ScreenAndPrinterDoNotHandOver) {
    Entorno e;
    e.Forma();
    dlg::Respondedor r;
    imprime(e, QStringLiteral("PANTALLA"));
    imprime(e, QStringLiteral("IMPRESORA"));
    EXPECT_EQ(e.motor.llamadas.size(), 2u);
    EXPECT_TRUE(r.Cajas().empty());
    EXPECT_FALSE(FrmEnviar::Instancia().Cargado());
}

TEST(ImprimirListado, FileRunHandsThePdfToTheSendingForm) {
    Entorno e;
    e.Forma();
    dlg::Respondedor r;
    QString asunto, adjunto;
    bool mostrarAntes = false;
    // The sending form's fields are read inside the modal handler, while the form is shown, and
    // only then is the dialog rejected.
    r.AtiendeModal([&](QDialog& d) {
        FrmEnviar& f = FrmEnviar::Instancia();
        const QList<QWidget*> campos = f.txtfields();
        // The subject field is found by the index IndiceControl gives for "asunto" within the
        // form's text fields.
        asunto = Controles::Texto(Controles::Campo(campos, gControles().IndiceControl(QStringLiteral("asunto"), campos)));
        adjunto = f.txtAttach()->text();
        mostrarAntes = f.MostrarAntes;
        d.reject();
        return int(QDialog::Rejected);
    });
    imprime(e, QStringLiteral("MENSAJE"));
    ASSERT_EQ(e.motor.llamadas.size(), 1u);
    const LlamadaImprimir& l = e.motor.llamadas[0];
    EXPECT_EQ(l.destino, MotorReportes::DestinoArchivo);
    EXPECT_EQ(l.trabajo.formato, rpt::Formato::ReporteGuardado);
    // The saved report path must equal the global the sending code reads, and lie in the
    // environment's temporary folder.
    const QString rpt = l.trabajo.archivo;
    EXPECT_EQ(rpt, gArchivoReporteTemporal);
    EXPECT_EQ(QFileInfo(rpt).absolutePath(), QFileInfo(e.carpeta.path()).absoluteFilePath());
    EXPECT_EQ(QFileInfo(rpt).fileName(), QStringLiteral("090507.RPT"));
    ASSERT_EQ(r.CajasDe(QStringLiteral("Modal")).size(), 1u);
    EXPECT_EQ(r.CajasDe(QStringLiteral("Modal"))[0].texto, QStringLiteral("FrmEnviar"));
    EXPECT_EQ(asunto, QStringLiteral("Repartos Pendientes"));
    EXPECT_TRUE(mostrarAntes);
    // The PDF attachment shares the report's base name and must not be empty.
    EXPECT_EQ(QFileInfo(adjunto).fileName(), QStringLiteral("090507.PDF"));
    EXPECT_TRUE(QFileInfo(adjunto).size() > 0);
    // Exactly one PDF conversion ran, and no error box appeared.
    EXPECT_EQ(e.exportaciones, 1);
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty());

    // A second run in the same second gets a name of its own; the first file stays.
    r.AtiendeModal([](QDialog& d) { d.reject(); return int(QDialog::Rejected); });
    // The second run must pick a different path while the first report file keeps its contents.
    imprime(e, QStringLiteral("MENSAJE"));
    ASSERT_EQ(e.motor.llamadas.size(), 2u);
    EXPECT_NE(gArchivoReporteTemporal, rpt);
    EXPECT_TRUE(QFileInfo(rpt).size() > 0);
}

TEST(ImprimirListado, AFailedPdfConversionDoesNotShowTheSendingForm) {
    Entorno e;
    e.exportacionFalla = true;
    e.Forma();
    dlg::Respondedor r;
    // Every box is answered Ignore, so the conversion error does not halt the test.
    r.Responde(dlg::vbIgnore);
    imprime(e, QStringLiteral("MENSAJE"));
    const auto cajas = r.CajasDe(QStringLiteral("MsgBox"));
    // The first box is titled ExportarArchivo and the second mentions PDF. Neither leads to the
    // sending form.
    ASSERT_EQ(cajas.size(), 2u);
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("ExportarArchivo"));
    EXPECT_TRUE(cajas[1].texto.contains(QStringLiteral("PDF")));
    EXPECT_TRUE(r.CajasDe(QStringLiteral("Modal")).empty());
    EXPECT_FALSE(FrmEnviar::Instancia().Cargado());
}
