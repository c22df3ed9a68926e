// Temporary report files, the PDF export and the sending form's calling protocol.

#include "messaging/emailaux.h"
#include "app/cableado.h"
#include "data/db_dll.h"
#include "support/servicios_prueba.h"
#include "messaging/frmenviar.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"
#include "platform/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using core::Consultas;
using data::Ajustes, data::gBaseDatos;
using messaging::ArchivoTemporal, messaging::ExportarArchivo, messaging::FrmEnviar, messaging::gDestinatarios,
      messaging::kFormatoPDF;

// Lets googletest print QString values in quotes in failure messages instead of as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Writes the bytes to the path, replacing any content. A failed ASSERT here returns only from this
// helper, so the calling test goes on and fails at a later check.
inline void escribe(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// Fixture that gives each test a fixed clock, a private temporary folder, fake settings, fake
// lookups and a fake report export. TearDown unloads the form and puts the user name and the
// environment back.
class Mensajeria : public ::testing::Test {
protected:
    prueba::ProcesoPropio proceso_;
    void SetUp() override {
        // 09:05:07 is the stamp that generated temporary names are built from, which is why the
        // tests expect "090507.PDF".
        proceso_->ahora = QDateTime(QDate(2024, 5, 17), QTime(9, 5, 7));
        // The temporary folder is the test's own (TMP, since TEMP is set).
        temp_ = qgetenv("TEMP");
        // Both original values are kept so TearDown can restore them after each test.
        tmp_ = qgetenv("TMP");
        qputenv("TEMP", "1");
        qputenv("TMP", carpeta.path().toLocal8Bit());
        // Any key missing from cfg reads as a single space. So only "Nombre" and keys a test adds
        // give real text. The padded company name lets the load test show that the name is
        // trimmed.
        servicios::Registra<Ajustes>(std::make_shared<prueba::AjustesDe>([this](const QString& k) { return cfg.value(k, QStringLiteral(" ")); }));
        usuario_ = gBaseDatos().gUsuario;
        // The padding, checked against the "UM_demo" settings key in the load test, shows the user
        // name is trimmed before it goes into the key.
        gBaseDatos().gUsuario = QStringLiteral(" demo ");
        servicios::Registra<Consultas>(lookups);
        auto exportacion = std::make_shared<prueba::ExportacionDe>();
        servicios::Registra<messaging::ExportacionReportes>(exportacion);
        // Fake export. It counts calls and records each format. While fallas is above zero it
        // throws, and post-decrement means fallas = 1 fails only the first call. A successful call
        // writes "%PDF-1.4\n" followed by the report path to the destination.
        exportacion->exporta = [this](const QString& rpt, const QString& destino, long formato) {
            ++exportaciones;
            formatos.push_back(formato);
            if (fallas-- > 0) throw rt::ErrorEjecucion(-2147467259, QStringLiteral("Plantilla dañada"));
            QFile f(destino);
            if (f.open(QIODevice::WriteOnly)) f.write("%PDF-1.4\n" + rpt.toUtf8());
        };
    }
    // Unloading and then flushing deferred deletes destroys the dialog before the next test.
    // Without the flush, a window queued with deleteLater could survive into it.
    void TearDown() override {
        FrmEnviar& f = FrmEnviar::Instancia();
        f.Descargar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.archAdjunto.clear();
        f.MostrarAntes = false;
        app::CableaPrograma();
        gBaseDatos().gUsuario = usuario_;
        qputenv("TEMP", temp_);
        qputenv("TMP", tmp_);
    }
    // Reads a named text field from the form's field list. Calling txtfields() loads the form, so
    // this also runs the load logic, including any report export.
    QString Campo(const QString& nombre) {
        const QList<QWidget*> c = FrmEnviar::Instancia().txtfields();
        return Controles::Texto(Controles::Campo(c, gControles().IndiceControl(nombre, c)));
    }
    // Each test gets its own folder, removed when the fixture is destroyed. It exists before SetUp
    // points TMP at it.
    QTemporaryDir carpeta;
    QMap<QString, QString> cfg{{QStringLiteral("Nombre"), QStringLiteral("  Distribuidora Norte  ")}};
    int exportaciones = 0;
    // Number of export attempts that throw before one succeeds.
    int fallas = 0;
    std::shared_ptr<prueba::ConsultasDe> lookups = std::make_shared<prueba::ConsultasDe>();
    QByteArray temp_, tmp_;
    QString usuario_;
    std::vector<long> formatos;
};

}  // namespace

TEST_F(Mensajeria, TemporaryNamesAreUniqueAndNothingIsDeleted) {
    QString ext = QStringLiteral("PDF");
    // An empty name makes the file name come from the clock. ext is taken by reference and gets
    // its dot added.
    const QString a = ArchivoTemporal(QString(), ext);
    EXPECT_EQ(ext, QStringLiteral(".PDF"));  // the caller's variable gets the dot
    EXPECT_EQ(a, QDir(carpeta.path()).filePath(QStringLiteral("090507.PDF")));
    EXPECT_TRUE(QFileInfo(a).isFile());
    // The file is created at once and is not readable by other users.
    EXPECT_FALSE(QFileInfo(a).permissions() & QFileDevice::ReadOther);
    escribe(a, "primero");
    // The same second: a name of its own, the first file untouched.
    const QString b = ArchivoTemporal(QString(), ext);
    // A clash in the same second adds "_2" and leaves the existing file's content alone.
    EXPECT_EQ(QFileInfo(b).fileName(), QStringLiteral("090507_2.PDF"));
    QFile fa(a);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
    EXPECT_EQ(fa.readAll(), QByteArray("primero"));
    // A link planted under the next name is not followed.
    const QString victima = QDir(carpeta.path()).filePath(QStringLiteral("victima.txt"));
    escribe(victima, "ajeno");
    QFile::link(victima, QDir(carpeta.path()).filePath(QStringLiteral("090507_3.PDF")));
    const QString c = ArchivoTemporal(QString(), ext);
    // Any existing entry, even a symbolic link, is skipped: "_3" is taken by the link, so the next
    // name is "_4", and the link's target is never written.
    EXPECT_EQ(QFileInfo(c).fileName(), QStringLiteral("090507_4.PDF"));
    QFile fv(victima);
    ASSERT_TRUE(fv.open(QIODevice::ReadOnly));
    EXPECT_EQ(fv.readAll(), QByteArray("ajeno"));
    // A given name keeps its name.
    QString rpt = QStringLiteral(".RPT");
    // A given name is used as is, and an extension that already has its dot is not changed.
    EXPECT_EQ(QFileInfo(ArchivoTemporal(QStringLiteral("Informe"), rpt)).fileName(), QStringLiteral("Informe.RPT"));
}

TEST_F(Mensajeria, ExportTellsTheOperatorAndRetries) {
    const QString rpt = QDir(carpeta.path()).filePath(QStringLiteral("r.RPT"));
    const QString pdf = QDir(carpeta.path()).filePath(QStringLiteral("r.PDF"));
    {
        dlg::Respondedor r;
        // A missing report shows one box and returns false without calling the export service.
        EXPECT_FALSE(ExportarArchivo(rpt, pdf, kFormatoPDF));
        ASSERT_EQ(r.Cajas().size(), 1u);
        EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("No se encontró el Reporte: \r\n") + rpt);
        EXPECT_EQ(r.Cajas()[0].titulo, QStringLiteral("Aviso al Operador!!!"));
        EXPECT_EQ(exportaciones, 0);
    }
    escribe(rpt, "{}");
    fallas = 1;
    dlg::Respondedor r;
    r.Responde(dlg::vbRetry);
    // The first attempt throws, the operator answers Retry, and the second attempt succeeds. That
    // gives one box, two exports and true.
    EXPECT_TRUE(ExportarArchivo(rpt, pdf, kFormatoPDF));
    ASSERT_EQ(r.Cajas().size(), 1u);
    // The box text joins the error number and its description with a space.
    EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo -2147467259 Plantilla dañada"));
    EXPECT_EQ(r.Cajas()[0].titulo, QStringLiteral("ExportarArchivo"));
    EXPECT_EQ(r.Cajas()[0].estilo, dlg::vbQuestion | dlg::vbAbortRetryIgnore);
    EXPECT_EQ(exportaciones, 2);
    EXPECT_EQ(formatos, (std::vector<long>{kFormatoPDF, kFormatoPDF}));
}

TEST_F(Mensajeria, LoadTurnsAReportIntoAPdfAndDefaultsTheMessage) {
    const QString rpt = QDir(carpeta.path()).filePath(QStringLiteral("101010.rpt"));
    escribe(rpt, "{}");
    FrmEnviar& f = FrmEnviar::Instancia();
    // An .rpt attachment triggers conversion to PDF when the form loads.
    f.archAdjunto = rpt;
    EXPECT_FALSE(f.Cargado());  // setting a variable does not load the form
    // Two line breaks, then the company name (the text box keeps line feeds only).
    EXPECT_EQ(Campo(QStringLiteral("Mensaje")), QStringLiteral("\n\nDistribuidora Norte"));
    EXPECT_TRUE(f.Cargado());
    EXPECT_EQ(exportaciones, 1);
    // The report path is replaced by the generated PDF in the test's folder.
    EXPECT_EQ(f.archAdjunto, QDir(carpeta.path()).filePath(QStringLiteral("090507.PDF")));
    EXPECT_EQ(f.txtAttach()->text(), f.archAdjunto);
    EXPECT_EQ(f.Ventana().windowTitle(), QStringLiteral("Formulario Envio de eMail"));

    // The operator's last message wins over the company name.
    f.Descargar();
    // The key is "UM_", the trimmed user and the executable's base name. The attachment is set
    // again because the earlier load had already replaced it with a PDF.
    cfg[QStringLiteral("UM_demo") + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()] = QStringLiteral("Saludos");
    f.archAdjunto = rpt;
    EXPECT_EQ(Campo(QStringLiteral("Mensaje")), QStringLiteral("Saludos"));
}

TEST_F(Mensajeria, AFailedExportNamesNoAttachment) {
    const QString rpt = QDir(carpeta.path()).filePath(QStringLiteral("101010.rpt"));
    escribe(rpt, "{}");
    fallas = 1;
    dlg::Respondedor r;
    // Answering Ignore makes the export give up after the single failure.
    r.Responde(dlg::vbIgnore);
    FrmEnviar& f = FrmEnviar::Instancia();
    f.archAdjunto = rpt;
    EXPECT_EQ(f.txtAttach()->text(), QString());
    // The attachment is emptied, and the checks below show no generated PDF is left on disk.
    EXPECT_EQ(f.archAdjunto, QString());
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);  // the export's own box
    EXPECT_FALSE(QFileInfo::exists(QDir(carpeta.path()).filePath(QStringLiteral("090507.PDF"))));
}

TEST_F(Mensajeria, AnAttachmentThatIsNoReportIsLeftAlone) {
    FrmEnviar& f = FrmEnviar::Instancia();
    // A path that is not a report is neither exported nor changed, and the message stays empty.
    f.archAdjunto = QStringLiteral("/tmp/factura.pdf");
    EXPECT_EQ(Campo(QStringLiteral("Mensaje")), QString());
    EXPECT_EQ(exportaciones, 0);
    EXPECT_EQ(f.archAdjunto, QStringLiteral("/tmp/factura.pdf"));
}

TEST_F(Mensajeria, ABlankRecipientStopsEitherSendAndEscCloses) {
    FrmEnviar& f = FrmEnviar::Instancia();
    f.archAdjunto = QStringLiteral("/tmp/x.pdf");
    QDialog& v = f.Ventana();
    dlg::Respondedor r;
    f.seEnvio = false;
    // Index 1 of the field list holds only spaces. The send checks treat that as blank.
    Controles::FijaTexto(FrmEnviar::Instancia().txtfields()[1], QStringLiteral("   "));
    v.findChild<QPushButton*>(QStringLiteral("cmdSend"))->click();
    // Without a database, keeping the operator's message is told first.
    ASSERT_FALSE(r.Cajas().empty());
    EXPECT_EQ(r.Cajas().back().texto, QStringLiteral("Debe informar la cuenta del destinatario"));
    EXPECT_EQ(r.Cajas().back().titulo, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(r.Cajas().back().estilo, dlg::vbCritical);
    // No send happened and the form stays open for correction.
    EXPECT_FALSE(f.seEnvio);
    EXPECT_TRUE(f.Cargado());
    r.Limpiar();
    v.findChild<QPushButton*>(QStringLiteral("cmdEnviarWhatsapp"))->click();
    ASSERT_EQ(r.Cajas().size(), 1u);
    EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("Debe informar el número de contacto"));
    EXPECT_EQ(r.Cajas()[0].titulo, QStringLiteral("Aviso"));
    EXPECT_EQ(r.Cajas()[0].estilo, dlg::vbInformation);
    f.pSalir = false;
    f.EnvioManual = true;
    // Key code 27 (Esc) unloads the form, sets pSalir and clears EnvioManual.
    f.Form_KeyDown(27, 0);
    EXPECT_FALSE(f.Cargado());
    EXPECT_TRUE(f.pSalir);
    EXPECT_FALSE(f.EnvioManual);
    EXPECT_EQ(f.archAdjunto, QStringLiteral("/tmp/x.pdf"));  // variables outlive the unload
}

TEST_F(Mensajeria, RecipientLookup) {
    std::vector<std::optional<QStringList>> respuestas{QStringList{QStringLiteral("a@x.com"), QStringLiteral("b@x.com")},
                                                       QStringList{QStringLiteral("c@x.com")}, std::nullopt};
    QStringList pedidos;
    // Each lookup consumes the next queued answer in order and records the query and field as
    // "sql|campo". nullopt is the cancelled lookup.
    lookups->varias = [&](const QString& sql, const QString& campo) {
        pedidos << sql + QLatin1Char('|') + campo;
        auto r = respuestas.front();
        respuestas.erase(respuestas.begin());
        return r;
    };
    FrmEnviar& f = FrmEnviar::Instancia();
    f.archAdjunto = QStringLiteral("/tmp/x.pdf");
    f.Ventana();
    f.Form_KeyDown(116, 0);  // F5 in the e-mail layout
    EXPECT_EQ(Campo(QStringLiteral("Para")), QStringLiteral("Seleccion Multiple"));
    // Several matches put "Seleccion Multiple" in "Para" and store the addresses after an empty
    // first entry.
    EXPECT_EQ(gDestinatarios, (QStringList{QString(), QStringLiteral("a@x.com"), QStringLiteral("b@x.com")}));
    EXPECT_TRUE(f.Cargado());
    // A single match goes straight into "Para".
    f.CmdConsultar_Click();
    EXPECT_EQ(Campo(QStringLiteral("Para")), QStringLiteral("c@x.com"));
    f.CmdConsultar_Click();  // cancelled: "Para" emptied, the list kept
    EXPECT_EQ(Campo(QStringLiteral("Para")), QString());
    // The cancelled lookup leaves the list at the two entries it held before.
    EXPECT_EQ(gDestinatarios.size(), 2);
    // Only the first query is checked: it lists vt_e_mail by razonsocial and takes the email
    // field.
    EXPECT_EQ(pedidos.first(), QStringLiteral("Select * from vt_e_mail order by razonsocial|email"));
}
