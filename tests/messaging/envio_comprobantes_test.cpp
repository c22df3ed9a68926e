// Voucher mailing: the names and formats of the documents, and the whole road on a
// copy of the demo database, printed through the driver and mailed to a real SMTP
// server on loopback.

#include "app/cableado.h"
#include "support/servicios_prueba.h"
#include "formulario_envio.h"
#include "core/globales.h"
#include "core/inicio.h"
#include "data/db_dll.h"
#include "messaging/documento_envio.h"
#include "messaging/frmenviar.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"
#include "platform/report_engine/servicio.h"
#include "platform/runtime.h"
#include "support/base_global.h"
#include "support/servidor_smtp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using core::gCadenaDSN, core::gCantidadDecimales, core::gSeccionIni, core::gUsuarioLogeado;
using data::gBaseDatos;
using messaging::DocumentoEnvio, messaging::FrmEnviar;

// gtest finds this PrintTo for QString by argument-dependent lookup, so a failed comparison prints
// the text in quotes instead of as raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Every literal goes through UTF-8, so the accented expectations compare as text and not as
// Latin-1 bytes.
QString S(const char* t) { return QString::fromUtf8(t); }

// Read, write and enter for the owner, nothing for the group and the others.
bool Privada(const QString& ruta) {
    const QFileInfo fi(ruta);
    // The mask keeps the Qt owner bits (0x7000), group bits (0x0070) and other bits (0x0007), and
    // skips the current-user bits (0x0700). A folder counts as private only when the owner has all
    // three rights and group and others have none.
    return fi.isDir() && (fi.permissions() & 0x7077) == 0x7000;
}

}  // namespace

// FormatoDeAjuste turns the attachment-format setting into an extension, a report format and a
// PDF-export flag. In these cases a blank setting, or "pdf" in any case, is a saved report
// exported to PDF. Other known names keep the setting's own text as extension, so "htm" stays
// lowercase, and " XLS " is trimmed to "XLS". The unknown "DOC" keeps its extension but is written
// as a saved report. An explicit "RPT" exports nothing.
TEST(EnvioComprobantesTablas, FormatsFamiliesPatternsAndLevels) {
    struct Caso { const char* ajuste; const char* extension; rpt::Formato tipo; bool pdf; };
    constexpr auto Rpt = rpt::Formato::ReporteGuardado, Rtf = rpt::Formato::Rtf, Html = rpt::Formato::Html, Xls = rpt::Formato::Xls;
    const std::vector<Caso> formatos{
        {"", "RPT", Rpt, true},      {"  ", "RPT", Rpt, true},   {"PDF", "RPT", Rpt, true},  {"pdf", "RPT", Rpt, true},
        {"HTML", "HTML", Html, false}, {"htm", "htm", Html, false}, {"RTF", "RTF", Rtf, false}, {"XLS", "XLS", Xls, false},
        {"RPT", "RPT", Rpt, false},  {"DOC", "DOC", Rpt, false},  {" XLS ", "XLS", Xls, false},
    };
    for (const Caso& c : formatos) {
        const messaging::FormatoAdjunto f = messaging::FormatoDeAjuste(S(c.ajuste));
        EXPECT_EQ(f.extension, S(c.extension)) << c.ajuste;
        EXPECT_EQ(f.formato, c.tipo) << c.ajuste;
        EXPECT_EQ(f.exportaPdf, c.pdf) << c.ajuste;
    }
    using F = messaging::Familia;
    // Case is ignored but padding is not: "@cja" is a cash closing and "CB" and "CBFP" are
    // receipts, while "CB  " with two trailing spaces falls to General.
    const std::vector<std::pair<const char*, F>> familias{
        {"@CJA", F::CierreCaja}, {"@cja", F::CierreCaja}, {"CB", F::Recibo}, {"cb", F::Recibo}, {"CBFP", F::Recibo},
        {"CB  ", F::General},    {"PG", F::Pago},         {"GAN", F::Pago},  {"opg", F::Pago},  {"FC", F::General},
        {"OT", F::General},
    };
    for (const auto& [tipo, familia] : familias) EXPECT_EQ(messaging::FamiliaDe(S(tipo)), familia) << tipo;
    // A purchase type is recognised in lowercase, but not with a trailing space.
    EXPECT_TRUE(messaging::EsTipoCompra(S("fcc")));
    EXPECT_FALSE(messaging::EsTipoCompra(S("FC")));
    EXPECT_FALSE(messaging::EsTipoCompra(S("FCC ")));

    // A type names itself only: its wildcards are escaped.
    EXPECT_EQ(messaging::PatronContiene(S("FC")), S("%FC%"));
    // Worked example: in "F_%" each of "_" and "%" gets a backslash and the result is wrapped in
    // "%", so the LIKE pattern matches only that literal text.
    EXPECT_EQ(messaging::PatronContiene(S("F_%")), S("%F\\_\\%%"));
    // The backslash is doubled and "[" is escaped, while "]" stays as written.
    EXPECT_EQ(messaging::PatronContiene(S("[A]\\")), S("%\\[A]\\\\%"));

    // These two strings name the date and time levels of a send folder, dd-MM-yyyy and HH.mm.ss
    // with zero padding. The fixture's CarpetaEnvio is built from the same pair.
    const QDateTime t(QDate(2026, 12, 7), QTime(9, 5, 3));
    EXPECT_EQ(messaging::NivelFecha(t), S("07-12-2026"));
    EXPECT_EQ(messaging::NivelHora(t), S("09.05.03"));
}

// CreaCarpetaEnvio creates a missing folder as private and leaves an existing folder's permissions
// as they are. It throws rt::ErrorEjecucion when the parent is missing, so it does not create
// intermediate levels.
TEST(EnvioComprobantesTablas, SendFoldersArePrivateAndExistingOnesStayAsTheyAre) {
    QTemporaryDir dir;
    const QString nueva = dir.filePath(S("E-MAILS"));
    messaging::CreaCarpetaEnvio(nueva);
    EXPECT_TRUE(Privada(nueva));
    const QString existente = dir.filePath(S("vieja"));
    ASSERT_TRUE(QDir().mkdir(existente));
    // Group read and enter are granted on purpose, so the check below can see that an existing
    // folder is not narrowed.
    QFile::setPermissions(existente, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    messaging::CreaCarpetaEnvio(existente);
    EXPECT_TRUE(QFileInfo(existente).permissions() & QFile::ReadGroup);
    EXPECT_THROW(messaging::CreaCarpetaEnvio(dir.filePath(S("no/existe"))), rt::ErrorEjecucion);
}

namespace {

// A private copy of the demo database as the program's, its templates, a loopback
// SMTP server for the operator's account and a temporary folder of the test's own.
class EnvioComprobantes : public ::testing::Test {
protected:
    // The order matters: the program is wired first, then the database copy is connected, then the
    // globals, TMP and the report folder are set for the code under test. The clock and the
    // process service come last.
    void SetUp() override {
        app::CableaPrograma();
        const QString demo = prueba::BaseDemoGenerada();
        ASSERT_FALSE(demo.isEmpty()) << "the demo generator did not run";
        // The tests write log rows and settings, so they work on a copy and the generated demo
        // stays untouched.
        ASSERT_TRUE(QFile::copy(demo, dir.filePath(S("demo.db"))));
        ASSERT_TRUE(prueba::ConectaBaseGlobal(dir.filePath(S("demo.db"))));
        gUsuarioLogeado = S("oper1");
        gSeccionIni = S("PC-CAJA|OPER1");
        gCantidadDecimales = S("2");
        gCadenaDSN = S("DSN=Demo");
        QDir().mkpath(dir.filePath(S("tmp")));
        qputenv("TEMP", "1");
        // The send folders end up under TMP, here the test's own "tmp" folder; CarpetaEnvio below
        // expects exactly that place.
        qputenv("TMP", dir.filePath(S("tmp")).toLocal8Bit());
        rpt::ServicioReportes& m = rpt::Reportes();
        // The program folder is kept so TearDown can put the service back as it was before the
        // test pointed it at the demo templates.
        carpetaAnterior = m.CarpetaPrograma();
        m.FijaCarpetaPrograma(S(REPARTOS_SOURCE_DIR "/demo"));
        // A fixed moment gives the fixed send-folder levels 07-12-2026/10.20.30 that CarpetaEnvio
        // names.
        proceso_->ahora = QDateTime(QDate(2026, 12, 7), QTime(10, 20, 30));
        // The process service is registered so the code under test reads the fixed clock above.
        servicios::Registra<Proceso>(proceso_);
    }
    // TearDown unloads the form and closes previews before it restores the report folder and
    // disconnects the database. It then rewires the program, so the services registered by the
    // test are replaced for the next one.
    void TearDown() override {
        prueba::LimpiaFormularioEnvio();
        rpt::ServicioReportes& m = rpt::Reportes();
        m.CierraVistasPrevias();
        m.FijaCarpetaPrograma(carpetaAnterior);
        prueba::DesconectaBaseGlobal();
        gUsuarioLogeado.clear();
        gSeccionIni.clear();
        gCadenaDSN.clear();
        gCantidadDecimales = S(" ");
        qunsetenv("TEMP");
        qunsetenv("TMP");
        app::CableaPrograma();
    }
    void Sql(const QString& s) { gBaseDatos().EjecutaConsultaSQL(s); }
    std::shared_ptr<prueba::ProcesoDe> proceso_ = std::make_shared<prueba::ProcesoDe>();
    static QString Valor(const QString& sql) { return prueba::ValorConsulta(sql); }
    // Starts the loopback server and writes its port into the copied database's email_puerto
    // setting, so the send reaches it. It returns false on a failed start and leaves the decision
    // to skip or fail to the SERVIDOR macro.
    bool Servidor() {
        if (!smtp.Iniciar()) return false;
        Sql(S("UPDATE TA_CONFIGURACION SET Valor = '%1' WHERE Clave = 'email_puerto'").arg(smtp.Puerto()));
        return true;
    }
    // Reads a field of the sending form by name through the controls index. The form's fields must
    // exist, which is the case inside an AlMostrarse callback.
    QString Campo(const char* nombre) {
        const QList<QWidget*> c = FrmEnviar::Instancia().txtfields();
        return Controles::Texto(Controles::Campo(c, gControles().IndiceControl(S(nombre), c)));
    }
    QString CarpetaEnvio() const { return dir.filePath(S("tmp/E-MAILS/ENVIOS/07-12-2026/10.20.30")); }
    // Rows of the send log: Asunto, Status, Adjunto, TC, IdComprobante, cuenta.
    QList<QStringList> Log() {
        QList<QStringList> r;
        db::Recordset rs;
        // Para is selected as a seventh column, index 6, after the six the comment above lists,
        // and the loop below reads all seven.
        gBaseDatos().AbrirRecordset(S("SELECT Asunto, Status, Adjunto, TC, IdComprobante, cuenta, Para FROM v_ma_emailmov ORDER BY ID"), rs);
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList fila;
            for (int i = 0; i < 7; ++i) fila << rs.Fields()[i].Value().toString();
            r << fila;
        }
        gBaseDatos().CierraRecordset(rs);
        return r;
    }
    // Answers the sending form once it is on the screen.
    void AlMostrarse(std::function<void(FrmEnviar&)> f) {
        // VerificaeMail returns only after the shown form has been dealt with, so the test acts on
        // the form from a 5 ms timer inside the event loop that the call runs.
        auto* t = new QTimer;
        t->setInterval(5);
        QObject::connect(t, &QTimer::timeout, t, [t, f] {
            FrmEnviar& e = FrmEnviar::Instancia();
            // Polling goes on until the form is both loaded and visible. The timer is stopped and
            // scheduled for deletion before f runs, so the callback fires once even if f re-enters
            // the event loop.
            if (!e.Cargado() || !e.Ventana().isVisible()) return;
            t->stop();
            t->deleteLater();
            f(e);
        });
        t->start();
    }
    // A part counts only when its file name matches and its data begins with the "%PDF" header, so
    // an attachment with the right name but other content fails.
    static bool TienePdf(const QJsonObject& mensaje, const QString& nombre) {
        for (const QJsonObject& p : prueba::ServidorSmtp::Partes(mensaje))
            if (p.value(S("archivo")).toString() == nombre && prueba::ServidorSmtp::Datos(p).startsWith("%PDF")) return true;
        return false;
    }

    QTemporaryDir dir;
    QString carpetaAnterior;
    prueba::ServidorSmtp smtp;
    dlg::Respondedor resp;
};

// Skips the test when FaltaAiosmtpd reports why the server could not start, and fails it for any
// other reason. The do-while(0) lets the macro stand as a single statement.
#define SERVIDOR()                                                                  \
    do {                                                                            \
        if (!Servidor()) {                                                          \
            if (smtp.FaltaAiosmtpd()) GTEST_SKIP() << smtp.Error().toStdString();   \
            FAIL() << smtp.Error().toStdString();                                   \
        }                                                                           \
    } while (0)

}  // namespace

// Names come from the account: the page is account + ".htm", and the attachment is account + "1" +
// the setting's extension, so "C001" and "XLS" give "C0011.XLS".
TEST_F(EnvioComprobantes, DocumentNamesOfOneSend) {
    DocumentoEnvio d;
    d.cuenta = S("000100001234A");
    d.CarpetaEnvio = dir.filePath(S("envio"));
    d.NombraSalidaHtm();
    EXPECT_EQ(QFileInfo(d.ArchivoHtm).fileName(), S("000100001234A.htm"));
    EXPECT_EQ(d.SalidaHtm.archivo, d.ArchivoHtm);
    EXPECT_EQ(d.SalidaHtm.formato, rpt::Formato::Html);
    d.NombraAdjunto();
    EXPECT_EQ(QFileInfo(d.ArchivoAdjunto).fileName(), S("000100001234A1.RPT"));
    EXPECT_EQ(d.SalidaAdjunto.archivo, d.ArchivoAdjunto);
    EXPECT_EQ(d.SalidaAdjunto.formato, rpt::Formato::ReporteGuardado);
    // The one message box counted below is the export's notice.
    d.ExportaAdjunto();  // no report was written: the export says so and the name is the PDF's all the same
    EXPECT_EQ(QFileInfo(d.ArchivoAdjunto).fileName(), S("000100001234A1.PDF"));
    EXPECT_EQ(resp.CajasDe(S("MsgBox")).size(), 1u);

    using F = rpt::Formato;
    const std::vector<std::tuple<const char*, const char*, F>> formatos{
        {"XLS", "C0011.XLS", F::Xls}, {"HTML", "C0011.HTML", F::Html}, {"DOC", "C0011.DOC", F::ReporteGuardado},
        {"pdf", "C0011.RPT", F::ReporteGuardado}};
    d.cuenta = S("C001");
    for (const auto& [ajuste, nombre, tipo] : formatos) {
        // The setting is deleted before it is inserted, so exactly one row holds it whichever
        // format ran before.
        Sql(S("DELETE FROM TA_CONFIGURACION WHERE Clave = 'eMail_formatoadjunto'"));
        Sql(S("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'eMail_formatoadjunto', '%1')").arg(S(ajuste)));
        d.NombraAdjunto();
        EXPECT_EQ(QFileInfo(d.ArchivoAdjunto).fileName(), S(nombre));
        EXPECT_EQ(d.SalidaAdjunto.formato, tipo) << ajuste;
        // Boxes are cleared before each export, so a notice from one export does not carry over to
        // the next.
        resp.Limpiar();
        d.ExportaAdjunto();
        // Only the PDF format exports, under the setting's own text.
        EXPECT_EQ(QFileInfo(d.ArchivoAdjunto).fileName(), QString::fromLatin1(ajuste) == S("pdf") ? S("C0011.pdf") : S(nombre));
    }
}

TEST_F(EnvioComprobantes, InvoiceByRuleIsPrintedToPdfMailedAndLogged) {
    SERVIDOR();
    const QString cliente = Valor(S("SELECT CUENTA FROM MV_CPTE WHERE TC = 'FC' AND IDCOMPROBANTE = '000300000101A'"));
    ASSERT_FALSE(cliente.isEmpty());
    QString cuenta = cliente, tc = S("FC");
    bool pantalla = false;
    // The account and the type are passed by reference and can come back changed: the type here,
    // and the account in the cash-closing test.
    FrmEnviar::Instancia().VerificaeMail(cuenta, tc, S("000300000101A"), pantalla, false);
    EXPECT_TRUE(resp.CajasDe(S("MsgBox")).empty()) << resp.CajasDe(S("MsgBox")).front().texto.toStdString();
    // The type comes back in its 4-character form; the driver was given it trimmed.
    EXPECT_EQ(tc, S("FC  "));
    // The attachment is named after the account: account + "1.PDF".
    const QString pdf = cuenta + S("1.PDF");
    // Mensajes(1) waits until one message has arrived, or gives up.
    const auto mensajes = smtp.Mensajes(1);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(TienePdf(mensajes[0], pdf)) << QJsonDocument(mensajes[0]).toJson().toStdString();
    const auto log = Log();
    ASSERT_EQ(log.size(), 1);
    // The subject carries the padded four-character type, so three spaces stand between "FC" and
    // the id.
    EXPECT_EQ(log[0][0], S("Factura(FC   000300000101A)"));
    EXPECT_EQ(log[0][1], S("OK"));
    EXPECT_TRUE(log[0][2].endsWith(S("/") + pdf)) << log[0][2].toStdString();
    EXPECT_EQ(log[0][4], S("000300000101A"));
    EXPECT_EQ(log[0][5], cliente);
    // The page is gone, the report and its PDF stay in the private send folder.
    EXPECT_FALSE(QFile::exists(CarpetaEnvio() + S("/") + cuenta + S(".htm")));
    EXPECT_TRUE(QFile::exists(CarpetaEnvio() + S("/") + cuenta + S("1.RPT")));
    EXPECT_TRUE(QFile::exists(CarpetaEnvio() + S("/") + pdf));
    // Every level the send creates is checked, not just the last, because each one is made private
    // as it is created.
    for (const char* nivel : {"tmp/E-MAILS", "tmp/E-MAILS/ENVIOS", "tmp/E-MAILS/ENVIOS/07-12-2026"}) EXPECT_TRUE(Privada(dir.filePath(S(nivel)))) << nivel;
    EXPECT_TRUE(Privada(CarpetaEnvio()));
    // After a send with no screen, the form is unloaded again.
    EXPECT_FALSE(FrmEnviar::Instancia().Cargado());
}

// For the receipt rule the form is shown before the send. The callback reads what it shows, tries
// a second voucher, and then sends with F2 (key code 113), as the single message and the OK row
// below show.
TEST_F(EnvioComprobantes, ReceiptRuleAsksTheOperatorFirst) {
    SERVIDOR();
    QString cuenta = S("000001"), tc = S("CB");
    bool pantalla = false;
    bool visto = false;
    QString asunto, adjunto;
    AlMostrarse([&](FrmEnviar& f) {
        visto = true;
        asunto = Campo("Asunto");
        adjunto = f.txtAttach()->text();
        // A second voucher while this one waits is refused, not nested.
        QString c2 = S("000002"), t2 = S("FC");
        bool p2 = false;
        f.VerificaeMail(c2, t2, S("000300000101A"), p2, false);
        f.Form_KeyDown(113, 0);  // F2
    });
    FrmEnviar::Instancia().VerificaeMail(cuenta, tc, S("000100000001X"), pantalla, false);
    ASSERT_TRUE(visto);
    EXPECT_EQ(asunto, S("Recibo(CB 000100000001X)"));
    // The account "000001" followed by "1.PDF" gives "0000011.PDF".
    EXPECT_TRUE(adjunto.endsWith(S("0000011.PDF"))) << adjunto.toStdString();
    const auto cajas = resp.CajasDe(S("MsgBox"));
    // The refusal of the nested voucher is the only box; the send itself raised none.
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_TRUE(cajas[0].texto.contains(S("otro comprobante"))) << cajas[0].texto.toStdString();
    const auto mensajes = smtp.Mensajes(1);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(TienePdf(mensajes[0], S("0000011.PDF")));
    const auto log = Log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0][1], S("OK"));
    EXPECT_EQ(log[0][3], S("CB"));
    EXPECT_FALSE(FrmEnviar::Instancia().Cargado());
}

// The cash-closing rule sends to the recipients of its rule and attaches nothing.
TEST_F(EnvioComprobantes, CashClosingGoesWithoutAttachmentToTheRuleRecipients) {
    SERVIDOR();
    QString cuenta, tc = S("@CJA");
    bool pantalla = false;
    FrmEnviar::Instancia().VerificaeMail(cuenta, tc, S("127"), pantalla, false);
    EXPECT_EQ(cuenta, S("127"));  // a blank account becomes the id
    const auto mensajes = smtp.Mensajes(1);
    ASSERT_EQ(mensajes.size(), 1);
    // The recipient comes from the demo rule, not from the blank account.
    EXPECT_TRUE(QJsonDocument(mensajes[0]).toJson().contains("gerencia@losalamos.example.com.ar"));
    // Every part has an empty file name, so the message carries no attachment.
    for (const QJsonObject& p : prueba::ServidorSmtp::Partes(mensajes[0])) EXPECT_TRUE(p.value(S("archivo")).toString().isEmpty());
    const auto log = Log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0][0], S("Cierre de caja(@CJA 127)"));
    EXPECT_EQ(log[0][2], QString());
    EXPECT_FALSE(QFile::exists(CarpetaEnvio() + S("/127.htm")));

    // An id that is no number never reaches the selection.
    QString c2, t2 = S("@CJA");
    // The queued answer goes to the box that the rejected id raises.
    resp.Responde(3);  // leave
    FrmEnviar::Instancia().VerificaeMail(c2, t2, S("127 OR 1=1"), pantalla, false);
    // The message count stays at the first send's one.
    EXPECT_EQ(smtp.Mensajes().size(), 1);
    EXPECT_FALSE(resp.Cajas().empty());
}

// With pantalla true the voucher opens in a preview and nothing is mailed or logged.
TEST_F(EnvioComprobantes, ScreenShowsTheVoucherAndSendsNothing) {
    SERVIDOR();
    QString cuenta = S("000001"), tc = S("FC");
    bool pantalla = true;
    FrmEnviar::Instancia().VerificaeMail(cuenta, tc, S("000300000101A"), pantalla, false);
    EXPECT_NE(rpt::Reportes().UltimaVistaPrevia(), nullptr);
    EXPECT_TRUE(Log().isEmpty());
    // Mensajes(0, 300) gives any message that arrives within the short wait; none is expected.
    EXPECT_TRUE(smtp.Mensajes(0, 300).isEmpty());
    EXPECT_FALSE(FrmEnviar::Instancia().Cargado());

    // No active rule (work orders are given up in the demo): nothing at all.
    rpt::Reportes().CierraVistasPrevias();
    QString c2 = S("000001"), t2 = S("OT");
    FrmEnviar::Instancia().VerificaeMail(c2, t2, S("000100000501X"), pantalla, false);
    EXPECT_EQ(rpt::Reportes().UltimaVistaPrevia(), nullptr);
    // With no rule found, the type comes back unpadded.
    EXPECT_EQ(t2, S("OT"));
    // A type made of wildcards matches no rule: it is looked for as written.
    for (const char* tipo : {"%", "_", "F_"}) {
        QString c3 = S("000001"), t3 = S(tipo);
        FrmEnviar::Instancia().VerificaeMail(c3, t3, S("000300000101A"), pantalla, false);
        EXPECT_EQ(rpt::Reportes().UltimaVistaPrevia(), nullptr) << tipo;
    }
}

// The last argument forces the form up for a type with no active rule. The sender falls back to
// the settings' eMail_De because the operator's email_De is NULL.
TEST_F(EnvioComprobantes, ForcedSendUsesTheDefaultSenderAndSubject) {
    SERVIDOR();
    Sql(S("UPDATE ta_usuarios SET email_De = NULL WHERE nombre = 'oper1'"));
    Sql(S("UPDATE TA_CONFIGURACION SET Valor = 'ventas@losalamos.example.com.ar' WHERE Clave = 'eMail_De'"));
    QString cuenta = S("000001"), tc = S("OT");
    bool pantalla = true;
    QString de, asunto, mensaje;
    AlMostrarse([&](FrmEnviar& f) {
        de = Campo("De");
        asunto = Campo("Asunto");
        mensaje = Campo("Mensaje");
        const QList<QWidget*> c = f.txtfields();
        // The recipient is typed into the form's Para field before the send, since no rule gives
        // one.
        Controles::FijaTexto(Controles::Campo(c, gControles().IndiceControl(S("Para"), c)), S("taller@cliente.example.com.ar"));
        f.cmdSend_Click();
    });
    FrmEnviar::Instancia().VerificaeMail(cuenta, tc, S("000100000501X"), pantalla, true);
    // pantalla comes back cleared after a forced send.
    EXPECT_FALSE(pantalla);
    EXPECT_EQ(de, S("ventas@losalamos.example.com.ar"));
    // With no rule, the subject is the padded type followed by the id, with no family name.
    EXPECT_EQ(asunto, S("OT   000100000501X"));
    EXPECT_TRUE(mensaje.isEmpty());
    const auto mensajes = smtp.Mensajes(1);
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(TienePdf(mensajes[0], S("0000011.PDF")));
    EXPECT_EQ(Log().size(), 1);
}

// For a purchase voucher the selection formula uses the account trimmed and with its quote
// doubled. The page's file name keeps the account exactly as given, spaces and quote included.
TEST_F(EnvioComprobantes, PurchaseVoucherSelectsTheAccountWithItsQuoteDoubled) {
    DocumentoEnvio d;
    d.TC = S("FCC");
    d.IdComprobante = S("000100000099A");
    d.cuenta = S(" PROV'1 ");
    // Any error raised while the document is prepared goes to this handler instead of a box.
    rt::Manejador h([](const rt::ErrorEjecucion&) { return 5; });
    d.PreparaDocumento(h);
    EXPECT_TRUE(d.Formula.startsWith(S("{C_MV_CPTE.CUENTA}= 'PROV''1'"))) << d.Formula.toStdString();
    EXPECT_EQ(QFileInfo(d.ArchivoHtm).fileName(), S(" PROV'1 .htm"));
}

// Path separators in the account are replaced, so neither "/" nor "\" can move a file out of the
// send folder: "a\b" gives "a_b.htm".
TEST_F(EnvioComprobantes, AnAccountWithSeparatorsStaysInTheSendFolder) {
    DocumentoEnvio d;
    d.CarpetaEnvio = dir.filePath(S("envio"));
    for (const char* cuenta : {"../../x", "a\\b"}) {
        d.cuenta = S(cuenta);
        d.NombraSalidaHtm();
        d.NombraAdjunto();
        EXPECT_EQ(QFileInfo(d.ArchivoHtm).absolutePath(), d.CarpetaEnvio) << cuenta;
        EXPECT_EQ(QFileInfo(d.ArchivoAdjunto).absolutePath(), d.CarpetaEnvio) << cuenta;
    }
    EXPECT_EQ(QFileInfo(d.ArchivoHtm).fileName(), S("a_b.htm"));
}
