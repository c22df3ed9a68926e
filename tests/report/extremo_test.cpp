// End to end on the demo database: the real report engine over the program's
// connection, the preview, and the hand-over of the PDF to the sending form.

#include "core/inicio.h"
#include "data/instalacion.h"
#include "data/db_dll.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3.h"
#include "messaging/emailaux.h"
#include "messaging/frmenviar.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"
#include "platform/report_engine/vista_previa.h"
#include "platform/runtime.h"
#include "app/cableado.h"
#include "platform/report_engine/servicio.h"
#include "report/rp_tolvanes.h"
#include "support/demo_database.h"
#include "support/servicios_prueba.h"
#include "support/servidor_ftp.h"
#include "support/servidor_smtp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QListWidget>
#include <QPushButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QTest>
#include <gtest/gtest.h>

using core::gFlatToolbars;
using data::AjustesInstalacion, data::DB_Dll, data::FinPrograma, data::Instalacion, data::gBaseDatos,
      data::gBaseDatosEstadisticas;
using lookup::Lib_FrmCons3;
using messaging::FrmEnviar, messaging::gArchivoReporteTemporal;
using report::RP_Tolvanes;

namespace {

// Each test gets its own demo database, a program folder with the report templates and skins, and
// a temporary folder, all inside dir. SetUp points the environment and the command line at them.
// TearDown unloads the forms, rewires the program and leaves both connections unopened, so nothing
// points at the deleted folder.
class Extremo : public ::testing::Test {
protected:
    prueba::ProcesoPropio proceso;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        base = dir.filePath(QStringLiteral("demo.db"));
        // An empty return means the generator failed, and no test can run without the file.
        ASSERT_FALSE(prueba::GenerarBaseDemo(base, 300).isEmpty()) << "no se pudo generar la base de demostración";
        // A program folder of its own with the report templates; a temporary folder inside it.
        programa = dir.filePath(QStringLiteral("programa"));
        QDir().mkpath(programa + QStringLiteral("/reports"));
        QDir plantillas(QStringLiteral(REPARTOS_SOURCE_DIR "/demo/reports"));
        // Only the .rpt files are copied into the program's reports folder.
        for (const QString& f : plantillas.entryList({QStringLiteral("*.rpt")}, QDir::Files))
            QFile::copy(plantillas.filePath(f), programa + QStringLiteral("/reports/") + f);
        // The skins and the icon of the built program.
        QDir().mkpath(programa + QStringLiteral("/Styles/iTunes"));
        const QString bin = QStringLiteral(REPARTOS_SOURCE_DIR "/app/");
        // The skins and the icon are copied from the source tree's app folder with their
        // subfolders, so iTunes/Normalitunes.qss needs the Styles/iTunes folder made just above.
        for (const QString& f : {QStringLiteral("Styles/Vista.qss"), QStringLiteral("Styles/WinXP.Luna.qss"),
                                 QStringLiteral("Styles/WinXP.Royale.qss"), QStringLiteral("Styles/Office2007.qss"),
                                 QStringLiteral("Styles/iTunes/Normalitunes.qss"), QStringLiteral("quillar.ico")})
            QFile::copy(bin + f, programa + QLatin1Char('/') + f);
        // The tmp folder must exist before TMP points at it, because the exported PDFs are
        // expected there.
        QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
        qputenv("REPARTOS_CARPETA_PROGRAMA", programa.toLocal8Bit());
        // TEMP is set to "1", as Entorno does, while TMP names the test's own folder.
        qputenv("TEMP", "1");
        qputenv("TMP", dir.filePath(QStringLiteral("tmp")).toLocal8Bit());
        // Started as the suite starts it: server "sqlite", database = the demo file.
        proceso->lineaComando = QStringLiteral("@server=sqlite;@dbname=") + base + QStringLiteral(";@usuario=oper1;@Caja=1");
        // The program's wiring (the test program's main wired it as main() does),
        // but for the end of the program, which is recorded.
        fin->termina = [this](int codigo) { salidas << codigo; };
        // Registering fin replaces the end of the program, so an exit code is appended to salidas.
        servicios::Registra<FinPrograma>(fin);
        rpt::Reportes().EsperaVistasPrevias(false);
    }
    void TearDown() override {
        // The last preview is closed before the form it came from is destroyed.
        if (rpt::VistaPrevia* v = rpt::Reportes().UltimaVistaPrevia()) v->close();
        forma.reset();
        FrmEnviar::Instancia().Descargar();
        // Flushing deferred deletions here deletes the sending form's widgets now rather than
        // during a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The sending form is one shared instance, so its attachment is cleared for the next test.
        FrmEnviar::Instancia().archAdjunto.clear();
        // Puts the program's own services back, replacing fin and any double a test registered,
        // such as the desktop double.
        app::CableaPrograma();
        // Back to the value of a program that has not started yet, as Entorno sets it.
        gFlatToolbars = QVariant();
        // Both connections go with the test's folder (the WhatsApp upload reads the
        // statistics database): none is left pointing at a deleted file.
        for (DB_Dll* b : {&gBaseDatos(), &gBaseDatosEstadisticas()}) {
            // Each connection is replaced by a fresh one that is not open, and gOpenFlag is
            // cleared.
            b->gCnn = std::make_shared<db::Connection>();
            b->gOpenFlag = false;
        }
        // The variables are removed, not restored to the values they had before the test.
        qunsetenv("REPARTOS_CARPETA_PROGRAMA");
        qunsetenv("TEMP");
        qunsetenv("TMP");
    }
    // Unlike Entorno::Forma, each call builds a new form and destroys any earlier one. It then
    // shows the form and waits until it is active; the result of the wait is ignored.
    RP_Tolvanes& Forma() {
        forma = std::make_unique<RP_Tolvanes>();
        forma->show();
        QApplication::setActiveWindow(forma.get());
        (void)QTest::qWaitForWindowActive(forma.get());
        return *forma;
    }
    // Needs Forma to have been called first, because forma must exist. Sets the text of the field
    // found by its data-field name.
    void Escribe(const QString& campo, const QString& texto) { Controles::FijaTexto(forma->CampoPorNombre(campo), texto); }
    // Pending vouchers' ids with a committed date in the range (ISO days), by a statement of its own.
    QStringList Pendientes(const QString& desde, const QString& hasta) {
        // The two dates are pasted into the statement. The upper bound is midnight of hasta, so on
        // the last day only a start at exactly 00:00:00 falls inside the range.
        db::Recordset rs;
        gBaseDatos().AbrirRecordset(QStringLiteral("SELECT IDCOMPROBANTE FROM v_mv_cpte WHERE EstadoReparto = 'PENDIENTE' AND "
                                                   "FechaEstInicio >= '%1 00:00:00' AND FechaEstInicio <= '%2 00:00:00'")
                                        .arg(desde, hasta),
                                    rs);
        QStringList out;
        while (!rs.Eof()) {
            // Ids are trimmed, so padding in the stored value never makes a contains check fail.
            out << rs(QStringLiteral("IDCOMPROBANTE")).Value().toString().trimmed();
            rs.MoveNext();
        }
        // Each recordset is closed before returning, because it runs on the shared gBaseDatos
        // connection.
        gBaseDatos().CierraRecordset(rs);
        return out;
    }
    // Ids of every voucher of the demo data.
    QStringList Todos() {
        db::Recordset rs;
        // Has no filter: it returns every voucher of the view, which is used to prove that ids
        // outside a range are absent.
        gBaseDatos().AbrirRecordset(QStringLiteral("SELECT IDCOMPROBANTE FROM v_mv_cpte"), rs);
        QStringList out;
        while (!rs.Eof()) {
            out << rs(QStringLiteral("IDCOMPROBANTE")).Value().toString().trimmed();
            rs.MoveNext();
        }
        gBaseDatos().CierraRecordset(rs);
        return out;
    }
    QTemporaryDir dir;
    QString base;
    QString programa;
    QList<int> salidas;
    std::shared_ptr<prueba::FinDe> fin = std::make_shared<prueba::FinDe>();
    std::unique_ptr<RP_Tolvanes> forma;
};

}  // namespace

TEST_F(Extremo, ScreenShowsThePendingVouchersOfTheRange) {
    RP_Tolvanes& f = Forma();
    // Showing the form started the program from proceso's command line, which opened the demo file
    // as oper1. An empty salidas means the program did not end.
    ASSERT_TRUE(gBaseDatos().gOpenFlag);
    EXPECT_TRUE(salidas.isEmpty());
    EXPECT_EQ(gBaseDatos().gUsuario, QStringLiteral("oper1"));
    // A range of about a month inside the demo data.
    const QDate hasta = QDate(2026, 12, 16).addDays(-10);
    const QDate desde = hasta.addDays(-45);
    // The from-date goes in with a two-digit year, 22/10/26, and the to-date with four digits,
    // 06/12/2026, so the form must read both forms.
    Escribe(QStringLiteral("fecha_desde"), desde.toString(QStringLiteral("dd/MM/yy")));
    Escribe(QStringLiteral("fecha_hasta"), hasta.toString(QStringLiteral("dd/MM/yyyy")));
    // The expected ids come from a query of the test's own, with the ISO days 2026-10-22 and
    // 2026-12-06.
    const QStringList esperados = Pendientes(desde.toString(Qt::ISODate), hasta.toString(Qt::ISODate));
    // An empty range would make every check below pass without proving anything.
    ASSERT_FALSE(esperados.isEmpty());

    // r records every message box and modal dialog shown while it lives; none may appear on a
    // successful print.
    dlg::Respondedor r;
    QString k = QStringLiteral("PANTALLA");
    f.TBarRep1_ButtonClick(k);
    // On failure, the text of the first box is printed.
    EXPECT_TRUE(r.Cajas().empty()) << (r.Cajas().empty() ? std::string() : r.Cajas()[0].texto.toStdString());
    rpt::VistaPrevia* v = rpt::Reportes().UltimaVistaPrevia();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->isVisible());
    QString texto;
    // Pages run from 1 to TotalPaginas, and all their text is joined so it can be searched.
    for (int p = 1; p <= v->TotalPaginas(); ++p) texto += v->TextoPagina(p) + QLatin1Char('\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("Maderera Los Álamos S.R.L.")));
    // The header shows four-digit years even though desde was typed with two, for example "Fecha:
    // 22/10/2026 - 06/12/2026".
    EXPECT_TRUE(texto.contains(QStringLiteral("Fecha: %1 - %2").arg(desde.toString(QStringLiteral("dd/MM/yyyy")),
                                                                    hasta.toString(QStringLiteral("dd/MM/yyyy")))));
    for (const QString& id : esperados) EXPECT_TRUE(texto.contains(id)) << id.toStdString();
    // Nothing outside the range, and nothing delivered.
    for (const QString& id : Todos())
        if (!esperados.contains(id)) EXPECT_FALSE(texto.contains(id)) << id.toStdString();

    // Screenshots are taken only when REPARTOS_CAPTURAS names a folder. The 300 ms waits let the
    // focus change and the resize repaint before each grab.
    const QString capturas = qEnvironmentVariable("REPARTOS_CAPTURAS");
    if (!capturas.isEmpty()) {
        QDir().mkpath(capturas);
        f.activateWindow();
        f.CampoPorNombre(QStringLiteral("fecha_hasta"))->setFocus();
        QTest::qWait(300);
        f.grab().save(QDir(capturas).filePath(QStringLiteral("repartos_formulario.png")));
        v->resize(900, 760);
        QTest::qWait(300);
        v->grab().save(QDir(capturas).filePath(QStringLiteral("repartos_vista_previa.png")));
    }
}

TEST_F(Extremo, MessageSendsThePdfToTheSendingForm) {
    RP_Tolvanes& f = Forma();
    Escribe(QStringLiteral("fecha_desde"), QStringLiteral("01/11/26"));
    Escribe(QStringLiteral("fecha_hasta"), QStringLiteral("30/11/26"));
    f.OptTipo[1]->setChecked(true);
    dlg::Respondedor r;
    QString asunto, adjunto;
    QByteArray cabecera;
    // The handler stands in for the sending form's modal run. It reads the subject, the
    // attachment's path and the attachment's first five bytes, then rejects, so nothing is sent.
    r.AtiendeModal([&](QDialog& d) {
        FrmEnviar& e = FrmEnviar::Instancia();
        const QList<QWidget*> campos = e.txtfields();
        asunto = Controles::Texto(Controles::Campo(campos, gControles().IndiceControl(QStringLiteral("Asunto"), campos)));
        adjunto = e.txtAttach()->text();
        QFile pdf(adjunto);
        if (pdf.open(QIODevice::ReadOnly)) cabecera = pdf.read(5);
        d.reject();
        return int(QDialog::Rejected);
    });
    QString k = QStringLiteral("MENSAJE");
    f.TBarRep1_ButtonClick(k);
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty())
        << (r.Cajas().empty() ? std::string() : r.Cajas()[0].texto.toStdString());
    // Exactly one modal, the sending form, is expected.
    ASSERT_EQ(r.CajasDe(QStringLiteral("Modal")).size(), 1u);
    EXPECT_EQ(asunto, QStringLiteral("Repartos Pendientes"));
    EXPECT_TRUE(adjunto.endsWith(QStringLiteral(".PDF")));
    // The PDF is written in the tmp folder that TMP names.
    EXPECT_EQ(QFileInfo(adjunto).absolutePath(), QFileInfo(dir.filePath(QStringLiteral("tmp"))).absoluteFilePath());
    EXPECT_EQ(cabecera, QByteArray("%PDF-"));
    // Besides the PDF, the report saved for sending must be a non-empty .RPT file.
    EXPECT_TRUE(QFileInfo(gArchivoReporteTemporal).size() > 0);
    EXPECT_TRUE(gArchivoReporteTemporal.endsWith(QStringLiteral(".RPT")));
}

// F4, the sending form with the PDF, "Enviar": the PDF reaches the SMTP server as
// it was written, and the send is logged.
TEST_F(Extremo, MessageMailsThePdfThroughTheOperatorsAccountAndLogsIt) {
    prueba::ServidorSmtp smtp;
    // Without aiosmtpd the test is skipped; any other failure to start the server fails the test.
    if (!smtp.Iniciar()) {
        if (smtp.FaltaAiosmtpd()) GTEST_SKIP() << smtp.Error().toStdString();
        FAIL() << smtp.Error().toStdString();
    }
    RP_Tolvanes& f = Forma();
    // The demo's company server, at the test's port.
    gBaseDatos().EjecutaConsultaSQL(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = '%1' WHERE Clave = 'email_puerto'")
                                        .arg(smtp.Puerto()));
    Escribe(QStringLiteral("fecha_desde"), QStringLiteral("01/11/26"));
    Escribe(QStringLiteral("fecha_hasta"), QStringLiteral("30/11/26"));
    dlg::Respondedor r;
    QString adjunto;
    QByteArray pdf;
    QStringList estado;
    // The first modal is the sending form. The handler keeps the PDF's bytes, fills Para, shows
    // the dialog and clicks cmdSend; the send happens inside that click, whatever the handler
    // returns.
    r.AtiendeModal([&](QDialog& d) {
        FrmEnviar& e = FrmEnviar::Instancia();
        const QList<QWidget*> campos = e.txtfields();
        adjunto = e.txtAttach()->text();
        QFile a(adjunto);
        if (a.open(QIODevice::ReadOnly)) pdf = a.readAll();
        Controles::FijaTexto(Controles::Campo(campos, gControles().IndiceControl(QStringLiteral("Para"), campos)),
                             QStringLiteral("compras@cliente.example.com.ar"));
        d.show();
        QTest::qWait(100);
        d.findChild<QPushButton*>(QStringLiteral("cmdSend"))->click();
        return int(QDialog::Rejected);
    });
    // The notice of a sent mail: the form is still up, with its status.
    r.AtiendeModal([&](QDialog& aviso) {
        // The second modal is the notice of a sent mail, raised while the sending form is still
        // up. Its status list is read before the notice is accepted.
        QDialog& d = FrmEnviar::Instancia().Ventana();
        for (int i = 0; i < d.findChild<QListWidget*>(QStringLiteral("lstStatus"))->count(); ++i)
            estado << d.findChild<QListWidget*>(QStringLiteral("lstStatus"))->item(i)->text();
        const QString capturas = qEnvironmentVariable("REPARTOS_CAPTURAS");
        if (!capturas.isEmpty()) {
            QDir().mkpath(capturas);
            QTest::qWait(300);
            d.grab().save(QDir(capturas).filePath(QStringLiteral("repartos_envio.png")));
        }
        return int(QDialog::Accepted);
    });
    QString k = QStringLiteral("MENSAJE");
    f.TBarRep1_ButtonClick(k);
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty())
        << (r.CajasDe(QStringLiteral("MsgBox")).empty() ? std::string() : r.CajasDe(QStringLiteral("MsgBox"))[0].texto.toStdString());
    // Two modals are expected: the sending form and the notice.
    ASSERT_EQ(r.CajasDe(QStringLiteral("Modal")).size(), 2u);
    EXPECT_EQ(estado, QStringList{QStringLiteral("Mensaje enviado!")});
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(FrmEnviar::Instancia().seEnvio);
    // After the send, the sending form is unloaded.
    EXPECT_FALSE(FrmEnviar::Instancia().Cargado());

    const QList<QJsonObject> m = smtp.Mensajes(1);
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].value(QStringLiteral("rcpt_tos")).toArray().toVariantList(),
              QVariantList{QStringLiteral("compras@cliente.example.com.ar")});
    EXPECT_EQ(m[0].value(QStringLiteral("mail_from")).toString(), QStringLiteral("oper1@losalamos.example.com.ar"));
    EXPECT_EQ(m[0].value(QStringLiteral("subject")).toString(), QStringLiteral("Repartos Pendientes"));
    const QList<QJsonObject> partes = prueba::ServidorSmtp::Partes(m[0]);
    // The PDF is the second of the two parts of the message.
    ASSERT_EQ(partes.size(), 2);
    EXPECT_EQ(partes[1].value(QStringLiteral("tipo")).toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(partes[1].value(QStringLiteral("archivo")).toString(), QFileInfo(adjunto).fileName());
    EXPECT_EQ(prueba::ServidorSmtp::Datos(partes[1]), pdf);  // byte for byte

    db::Recordset rs;
    // The send log must hold exactly one row, the one for this mail.
    gBaseDatos().AbrirRecordset(QStringLiteral("SELECT * FROM v_ma_emailmov"), rs);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs(QStringLiteral("Para")).Value().toString(), QStringLiteral("compras@cliente.example.com.ar"));
    // The log keeps the attachment's full path.
    EXPECT_EQ(rs(QStringLiteral("Adjunto")).Value().toString(), adjunto);
    EXPECT_EQ(rs(QStringLiteral("Status")).Value().toString(), QStringLiteral("OK"));
    EXPECT_EQ(rs(QStringLiteral("Usuario")).Value().toString(), QStringLiteral("oper1"));
    EXPECT_EQ(rs(QStringLiteral("CuentaEmail")).Value().toString(), QStringLiteral("oper1@losalamos.example.com.ar"));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    gBaseDatos().CierraRecordset(rs);
}

// F4, the sending form, "Whatsapp": the report's PDF goes up to a real FTP server
// on loopback, its link goes into the message, and F2 hands WhatsApp Web's send
// link to the desktop and logs the send.
TEST_F(Extremo, WhatsappUploadsTheReportsPdfAndOpensTheSendLink) {
    // Without pyftpdlib there is no FTP server to upload to, so the test is skipped.
    if (!ServidorFTP::Disponible()) GTEST_SKIP() << "python3-pyftpdlib no está instalado";
    const QString raiz = dir.filePath(QStringLiteral("servidor"));
    QDir().mkpath(raiz);
    ServidorFTP ftp;
    ASSERT_TRUE(ftp.Iniciar(raiz)) << ftp.Motivo().toStdString();
    // The desktop double records each URL it is asked to open, so no browser starts.
    auto escritorio = std::make_shared<prueba::EscritorioDe>();
    servicios::Registra<Escritorio>(escritorio);
    RP_Tolvanes& f = Forma();
    // The statistics database that the demo generator wrote beside the demo (its
    // customer code 000123), whatever folder an earlier test left to start-up.
    DB_Dll& est = gBaseDatosEstadisticas();
    // The connection is rebuilt on sqlite against the generator's ZQ_ESTADISTICAS.db and opened
    // before the send, which reads the customer code from it.
    est.gCnn = std::make_shared<db::Connection>();
    est.gProveedor.clear();
    est.gServidor = QStringLiteral("sqlite");
    est.gDBName = dir.filePath(QStringLiteral("ZQ_ESTADISTICAS.db"));
    est.OpenServerADODB(false, 3, QString(), true, false);
    ASSERT_TRUE(est.gOpenFlag);
    // The installation's document settings send the upload to the loopback FTP server, with its
    // port and credentials.
    AjustesInstalacion::Documentos& doc = Instalacion().documentos;
    doc.servidorPublico = QStringLiteral("127.0.0.1");
    doc.puertoFTP = QString::number(ftp.Puerto());
    doc.usuarioFTP = ftp.Usuario();
    doc.claveFTP = ftp.Clave();
    Escribe(QStringLiteral("fecha_desde"), QStringLiteral("01/11/26"));
    Escribe(QStringLiteral("fecha_hasta"), QStringLiteral("30/11/26"));
    dlg::Respondedor r;
    QByteArray pdf;
    QString mensaje;
    r.AtiendeModal([&](QDialog& d) {
        FrmEnviar& e = FrmEnviar::Instancia();
        QFile a(e.txtAttach()->text());
        if (a.open(QIODevice::ReadOnly)) pdf = a.readAll();
        // The dialog is shown so that clicks and key presses reach its widgets.
        d.show();
        // Choosing the WhatsApp method is what fills the message. The message is read right after,
        // and it must already hold the uploaded file's link.
        d.findChild<QRadioButton*>(QStringLiteral("optMetodoEnvio_1"))->click();
        mensaje = d.findChild<QPlainTextEdit*>(QStringLiteral("txtMensajeWhatsapp"))->toPlainText();
        QLineEdit* numero = d.findChild<QLineEdit*>(QStringLiteral("txtParaWhatsapp"));
        // Worked number: "0351 15-555-1234" loses its separators and gets +549 in front, with the
        // leading 0 kept, so the send link carries phone +5490351155551234.
        numero->setText(QStringLiteral("0351 15-555-1234"));
        // The keys as the operator presses them in the number field.
        QApplication::setActiveWindow(&d);
        numero->setFocus();
        // F2 sends and sets pSalir. Escape then closes the form, which must no longer be loaded
        // afterwards.
        QTest::keyClick(numero, Qt::Key_F2);
        EXPECT_TRUE(e.pSalir);
        QTest::keyClick(numero, Qt::Key_Escape);
        EXPECT_FALSE(e.Cargado());
        return int(QDialog::Rejected);
    });
    QString k = QStringLiteral("MENSAJE");
    f.TBarRep1_ButtonClick(k);
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty())
        << (r.CajasDe(QStringLiteral("MsgBox")).empty() ? std::string() : r.CajasDe(QStringLiteral("MsgBox"))[0].texto.toStdString());
    ASSERT_TRUE(pdf.startsWith("%PDF-"));

    // The demo's customer code (statistics database) and this month's folder.
    const QString mes = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    // The upload lands under DOC_ONLINE/000123/<month>, while the link names the same file under
    // Clientes/000123/<month> on the public server.
    const QString carpeta = raiz + QStringLiteral("/DOC_ONLINE/000123/") + mes;
    const QStringList subidos = QDir(carpeta).entryList(QDir::Files);
    ASSERT_EQ(subidos.size(), 1);
    QFile subido(carpeta + QLatin1Char('/') + subidos[0]);
    ASSERT_TRUE(subido.open(QIODevice::ReadOnly));
    EXPECT_EQ(subido.readAll(), pdf);  // byte for byte
    const QString link = QStringLiteral("http://127.0.0.1/Clientes/000123/") + mes + QLatin1Char('/') + subidos[0];
    EXPECT_EQ(mensaje, QStringLiteral("Repartos Pendientes\nLink del documento : ") + link);

    // Exactly one URL was handed to the desktop; its query items are compared fully decoded.
    ASSERT_EQ(escritorio->urls.size(), 1);
    const QUrl url = escritorio->urls[0];
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), QStringLiteral("https://web.whatsapp.com/send"));
    const QUrlQuery q(url);
    EXPECT_EQ(q.queryItemValue(QStringLiteral("phone"), QUrl::FullyDecoded), QStringLiteral("+5490351155551234"));
    EXPECT_EQ(q.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), mensaje);

    db::Recordset rs;
    // The WhatsApp send is logged in the same table as mails, with CuentaEmail "Whatsapp" and the
    // message text.
    gBaseDatos().AbrirRecordset(QStringLiteral("SELECT * FROM v_ma_emailmov"), rs);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs(QStringLiteral("Status")).Value().toString(), QStringLiteral("OK"));
    EXPECT_EQ(rs(QStringLiteral("CuentaEmail")).Value().toString(), QStringLiteral("Whatsapp"));
    EXPECT_EQ(rs(QStringLiteral("mensaje")).Value().toString(), mensaje);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    gBaseDatos().CierraRecordset(rs);
}

TEST_F(Extremo, DriverLookupFillsTheFieldAndTheDriverValidates) {
    RP_Tolvanes& f = Forma();
    QWidget* chofer = f.CampoPorNombre(QStringLiteral("Chofer_Desde"));
    // Focus arrives as it would by Tab, and pending events run so that the field's focus handling
    // is done before the right-click.
    chofer->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    dlg::Respondedor r;
    int filas = 0;
    // The lookup handler records how many rows the grid lists, selects row 2 and presses Return in
    // the grid, then returns the dialog's own result.
    r.AtiendeModal([&](QDialog& d) {
        d.show();
        auto* grilla = d.findChild<QAbstractItemView*>();
        filas = grilla ? grilla->model()->rowCount() : 0;
        static_cast<Lib_FrmCons3&>(d).SeleccionaFila(2);
        if (grilla) QTest::keyClick(grilla, Qt::Key_Return);
        return d.result();
    });
    // A right-click on the driver field opens the lookup.
    QTest::mouseClick(chofer, Qt::RightButton);
    ASSERT_EQ(r.CajasDe(QStringLiteral("Modal")).size(), 1u);
    // More than two rows are required, so that row 2 exists.
    EXPECT_GT(filas, 2);
    const QString codigo = Controles::Texto(chofer);
    EXPECT_FALSE(codigo.isEmpty());
    // The code written into the field carries no padding.
    EXPECT_EQ(codigo, codigo.trimmed());
    EXPECT_EQ(f.focusWidget(), chofer);  // a lookup does not move on
    // The chosen driver exists; one that does not is refused.
    f.CampoValida(chofer);
    EXPECT_FALSE(f.CampoInvalido);
    // "99" is not a driver in the demo data, so validation sets CampoInvalido and shows the one
    // box checked below.
    Controles::FijaTexto(chofer, QStringLiteral("99"));
    f.CampoValida(chofer);
    EXPECT_TRUE(f.CampoInvalido);
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    EXPECT_EQ(r.CajasDe(QStringLiteral("MsgBox"))[0].texto, QStringLiteral("El Chofer Informado no Existe"));
}

TEST_F(Extremo, QuotesInSettingsAndClientCodesPrintAsTypedAndNeverWidenTheReport) {
    RP_Tolvanes& f = Forma();
    // The doubled quote is SQL's escape, so the stored name is Maderera D'Angelo, and it must
    // print with a single quote.
    gBaseDatos().EjecutaConsultaSQL(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = 'Maderera D''Angelo' WHERE Clave = 'NOMBRE'"));
    // A client code that would widen a pasted statement: here it is only a text to compare with.
    Escribe(QStringLiteral("fecha_desde"), QString());
    // The code is a quote followed by a condition. The report must compare it as plain text, so
    // the listing comes out empty.
    Escribe(QStringLiteral("Cliente_Desde"), QStringLiteral("999' OR '1'='1"));
    dlg::Respondedor r;
    QString k = QStringLiteral("PANTALLA");
    f.TBarRep1_ButtonClick(k);
    // No box means the print ran instead of failing on the quote.
    EXPECT_TRUE(r.Cajas().empty()) << (r.Cajas().empty() ? std::string() : r.Cajas()[0].texto.toStdString());
    rpt::VistaPrevia* v = rpt::Reportes().UltimaVistaPrevia();
    ASSERT_NE(v, nullptr);
    const QString texto = v->TextoPagina(1);
    EXPECT_TRUE(texto.contains(QStringLiteral("Maderera D'Angelo"))) << texto.left(300).toStdString();
    // No client code of the demo data sorts after "999'...": nothing is listed.
    for (const QString& id : Todos()) EXPECT_FALSE(texto.contains(id)) << id.toStdString();
}

TEST_F(Extremo, YearOneIsRefusedByTheFormAndNoFormulaReachesABox) {
    RP_Tolvanes& f = Forma();
    // Year one is typed into the from-date, and each key below must stop at the same date message.
    Escribe(QStringLiteral("fecha_desde"), QStringLiteral("01/01/0001"));
    for (const QString& clave : {QStringLiteral("PANTALLA"), QStringLiteral("IMPRESORA"), QStringLiteral("MENSAJE")}) {
        // SCOPED_TRACE names the key in any failure inside the loop.
        SCOPED_TRACE(clave.toStdString());
        // A new Respondedor for each key keeps each key's boxes apart.
        dlg::Respondedor r;
        QString k = clave;
        f.TBarRep1_ButtonClick(k);
        ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
        EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("La fecha ingresada no es correcta!!"));
        // No box may show text with a brace, which would be formula text reaching a message.
        for (const auto& c : r.Cajas()) EXPECT_FALSE(c.texto.contains(QLatin1Char('{'))) << c.texto.toStdString();
        // No preview opens for a refused date.
        EXPECT_EQ(rpt::Reportes().UltimaVistaPrevia(), nullptr);
    }
}
