// The e-mail send of the sending form on a demo database, against a real SMTP
// server on loopback: the account, the message, the send log and the outcome.

#include "data/servicios.h"
#include "formulario_envio.h"
#include "support/base_global.h"
#include "core/globales.h"
#include "data/instalacion.h"
#include "data/db_dll.h"
#include "messaging/emailaux.h"
#include "app/cableado.h"
#include "support/servicios_prueba.h"
#include "messaging/frmenviar.h"
#include "messaging/proveedores_correo.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/teclas.h"
#include "platform/mail.h"
#include "platform/runtime.h"
#include "support/demo_database.h"
#include "support/servidor_smtp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using core::gUsuarioLogeado;
using data::Ajustes, data::AjustesInstalacion, data::Instalacion, data::gBaseDatos;
using messaging::ColorARGB, messaging::CuentaCorreoT, messaging::FrmEnviar, messaging::GeneraEstiloCSS,
      messaging::TextoAHtml, messaging::gDestinatarios, messaging::gRutaEstiloCSS;

// gtest finds this PrintTo for QString by argument-dependent lookup, so failed comparisons print
// readable quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// ASSERT_TRUE works here because the function returns void; on a failed open it returns early and
// the test stops at the end of the current check.
void Escribe(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// An unreadable file gives an empty array, so the callers' isEmpty checks also cover a missing
// file.
QByteArray Lee(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Envio : public ::testing::Test {
protected:
    // Each test gets a fresh demo database with oper1 as an administrator, TMP and the cache home
    // inside its own folder, a registered desktop service whose opened files can be read back, and
    // a PDF file to attach.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath(S("tmp")));
        qputenv("TEMP", "1");
        qputenv("TMP", dir.filePath(S("tmp")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", dir.filePath(S("cache")).toLocal8Bit());
        const QString ruta = dir.filePath(S("demo.db"));
        // An empty path back from CrearBaseDemo means the database was not created.
        ASSERT_FALSE(prueba::CrearBaseDemo(ruta, S("INSERT INTO ta_usuarios (nombre, Administrador) VALUES ('oper1', 1);")).isEmpty());
        ASSERT_TRUE(prueba::ConectaBaseGlobal(ruta));
        gUsuarioLogeado = S("oper1");
        escritorio = std::make_shared<prueba::EscritorioDe>();
        servicios::Registra<Escritorio>(escritorio);
        // The installation settings are reset, so the fallback account and timeout bound set by
        // one test do not reach another.
        Instalacion() = AjustesInstalacion{};
        // The recipient list starts as a single empty entry; the multiple-selection test puts its
        // addresses after it.
        gDestinatarios = QStringList{QString()};
        pdf = dir.filePath(S("Repartos.PDF"));
        // The 5000 bytes i*13%256 cover every byte value, so the attachment must survive the
        // binary encoding; the test compares it byte for byte. The "%PDF-1.4" line goes in front
        // as its header.
        for (int i = 0; i < 5000; ++i) contenidoPdf += char(i * 13 % 256);
        contenidoPdf.prepend("%PDF-1.4\n");
        Escribe(pdf, contenidoPdf);
    }
    // Replacing gCnn with a fresh connection and clearing gOpenFlag leaves the global database
    // disconnected for the next test.
    void TearDown() override {
        prueba::LimpiaFormularioEnvio();
        gDestinatarios = QStringList{QString()};
        Instalacion() = AjustesInstalacion{};
        app::CableaPrograma();
        gBaseDatos().gCnn = std::make_shared<db::Connection>();
        gBaseDatos().gOpenFlag = false;
        gUsuarioLogeado.clear();
        qunsetenv("TEMP");
        qunsetenv("TMP");
        qunsetenv("XDG_CACHE_HOME");
    }
    void Sql(const QString& s) { gBaseDatos().EjecutaConsultaSQL(s); }
    // Deleting before inserting keeps one row per key, whether or not the key was there before.
    void Ajuste(const QString& clave, const QString& valor) {
        Sql(S("DELETE FROM TA_CONFIGURACION WHERE Clave = '") + clave + S("'"));
        Sql(S("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', '") + clave + S("', '") + valor + S("')"));
    }
    // The operator's account on the company's server at the test's port (the row
    // names no provider, so the settings' provider "Otro" and port apply).
    void CuentaDelServidor(int puerto, const QString& usuario = S("oper1@losalamos.example.com.ar"),
                           const QString& clave = QString()) {
        Sql(S("UPDATE ta_usuarios SET eMail_Server = NULL, email_usuario = '") + usuario + S("', email_Password = '") + clave +
            S("', Email_Nombre = 'Operador Uno', email_De = 'oper1@losalamos.example.com.ar' WHERE nombre = 'oper1'"));
        Ajuste(S("email_server"), S("Otro"));
        Ajuste(S("eMail_OtroServer"), S("127.0.0.1"));
        Ajuste(S("email_puerto"), QString::number(puerto));
    }
    QWidget* Campo(const QString& nombre) {
        const QList<QWidget*> c = FrmEnviar::Instancia().txtfields();
        return Controles::Campo(c, gControles().IndiceControl(nombre, c));
    }
    void Fija(const QString& nombre, const QString& texto) { Controles::FijaTexto(Campo(nombre), texto); }
    // Loads the form with the PDF, as the report leaves it, and fills the message.
    FrmEnviar& Forma(const QString& para) {
        FrmEnviar& f = FrmEnviar::Instancia();
        f.archAdjunto = pdf;
        f.MostrarAntes = true;
        f.TC = S("FC");
        f.IdComprobante = S("0001A00001234");
        f.cuenta = S("000042");
        Fija(S("Para"), para);
        Fija(S("Asunto"), S("Repartos Pendientes"));
        Fija(S("Mensaje"), S("Buenos días"));
        f.txtAttach()->setText(pdf);
        return f;
    }
    // Each row is read column by column into a map keyed by column name, so the checks can name
    // columns instead of positions.
    QList<QMap<QString, QVariant>> Log() {
        db::Recordset rs;
        gBaseDatos().AbrirRecordset(S("SELECT * FROM v_ma_emailmov ORDER BY ID"), rs);
        QList<QMap<QString, QVariant>> r;
        while (!rs.Eof()) {
            QMap<QString, QVariant> fila;
            for (const char* c : {"De", "Para", "Asunto", "mensaje", "Adjunto", "CodigoActivador", "FechaHora", "Usuario", "TC",
                                  "IdComprobante", "Status", "cuenta", "CuentaEmail", "Tipo", "uidl", "contestadopor"})
                fila[QString::fromLatin1(c)] = rs(QString::fromLatin1(c)).Value();
            r << fila;
            rs.MoveNext();
        }
        gBaseDatos().CierraRecordset(rs);
        return r;
    }
    QTemporaryDir dir;
    QString pdf;
    QByteArray contenidoPdf;
    std::shared_ptr<prueba::EscritorioDe> escritorio;
};

// The options after the server are passed on to Iniciar. The test is skipped when FaltaAiosmtpd
// explains the failed start, and failed otherwise.
#define INICIA(servidor, ...)                                                                 \
    do {                                                                                      \
        if (!(servidor).Iniciar(__VA_ARGS__)) {                                               \
            if ((servidor).FaltaAiosmtpd()) GTEST_SKIP() << (servidor).Error().toStdString(); \
            FAIL() << (servidor).Error().toStdString();                                       \
        }                                                                                     \
    } while (0)

}  // namespace

// Where the send goes by the account's provider: the provider's host, the
// account's port unless blank, and whether TLS is required.
TEST(EnvioTablas, ProviderGivesHostPortAndTls) {
    // Provider names are matched without regard to case. Gmail brings 465 and requires TLS, and a
    // blank or " " port falls to 25 for the own server and for Hotmail. Yahoo has no host, and its
    // port is only what the account gives.
    const AjustesInstalacion::Correo& r = Instalacion().correo;
    struct Caso {
        const char* proveedor;
        const char* puerto;
        QString host;
        QString puertoEsperado;
        bool tls;
    };
    const std::vector<Caso> casos{
        {"gmail", "", r.servidorGmail, S("465"), true},
        {"OTRO", " ", S("smtp.propio.example.com"), S("25"), false},
        {"Hotmail", "587", r.servidorHotmail, S("587"), true},
        {"Hotmail", "", r.servidorHotmail, S("25"), true},
        {"Yahoo", "2525", QString(), S("2525"), false},
        {"Yahoo", "", QString(), QString(), false},
    };
    for (const Caso& c : casos) {
        CuentaCorreoT cuenta;
        cuenta.Servidor = QString::fromUtf8(c.proveedor);
        cuenta.Puerto = QString::fromUtf8(c.puerto);
        cuenta.ServidorOtro = S("smtp.propio.example.com");
        const messaging::ServidorSmtp s = messaging::ServidorDeCuenta(cuenta);
        EXPECT_EQ(s.host, c.host) << c.proveedor;
        EXPECT_EQ(s.puerto, c.puertoEsperado) << c.proveedor;
        EXPECT_EQ(s.tlsObligatorio, c.tls) << c.proveedor;
    }
}

// GetStringFile decodes %XX escapes in the value it is given. In forced mode "+" is also read as a
// space, and spaces become "_" in the returned name. A decoded "/" becomes "\", and "%E9" decodes
// as one Latin-1 byte, "é".
TEST(EnvioTablas, PictureNamesColoursAndTextPages) {
    struct Caso { QString url; QString valor; QString resultado; };
    const std::vector<Caso> casos{
        {S("mi%20logo+nuevo.jpg"), S("mi logo nuevo.jpg"), S("mi_logo_nuevo.jpg")},
        {S("100%25.png"), S("100%.png"), S("100%.png")},
        {S("a%2Fb.png"), S("a\\b.png"), S("a\\b.png")},
        {S("caf%E9.png"), S("café.png"), S("café.png")},
        {S("%41%41.gif"), S("AA.gif"), S("AA.gif")},
    };
    for (const Caso& c : casos) {
        QString v = c.url;
        EXPECT_EQ(FrmEnviar::GetStringFile(v, true), c.resultado) << c.url.toStdString();
        EXPECT_EQ(v, c.valor) << c.url.toStdString();
    }
    QString sinForzar = S("a+b%20c.png");
    // Unforced, "+" is kept and only the decoded "%20" space turns into "_".
    EXPECT_EQ(FrmEnviar::GetStringFile(sinForzar, false), S("a+b_c.png"));
    // "%" followed by what is no hexadecimal number fails.
    for (const QString& malo : {S("x%zz.png"), S("fin%")}) {
        QString v = malo;
        EXPECT_THROW(FrmEnviar::GetStringFile(v, true), rt::ErrorEjecucion) << malo.toStdString();
    }

    // The number's low byte is red: 255 gives #FF0000 and 16711680 (0xFF0000) gives #0000FF.
    // 4278190335 is 0xFF0000FF, and its top byte is dropped, which leaves red.
    const std::vector<std::pair<QString, QString>> colores{
        {S("255"), S("#FF0000")}, {S("16711680"), S("#0000FF")}, {S("12632256"), S("#C0C0C0")},
        {S("0"), S("#000000")}, {S("65280"), S("#00FF00")}, {S("4278190335"), S("#FF0000")},  // above the third byte: dropped
    };
    for (const auto& [numero, html] : colores) EXPECT_EQ(ColorARGB(numero), html) << numero.toStdString();
    EXPECT_EQ(FrmEnviar::Instancia().ColorARGB(S("255")), S("#FF0000"));
    EXPECT_THROW(ColorARGB(S("rojo")), rt::ErrorEjecucion);

    // TextoAHtml changes its argument in place, with each CR LF becoming "<BR>\n", and returns it
    // wrapped in HTML and BODY.
    QString vacio;
    EXPECT_EQ(TextoAHtml(vacio), S("<HTML><BODY></BODY></HTML>"));
    QString texto = S("a\r\nb");
    EXPECT_EQ(TextoAHtml(texto), S("<HTML><BODY>a<BR>\nb</BODY></HTML>"));
    EXPECT_EQ(texto, S("a<BR>\nb"));
}

// The account comes from oper1's row, filled from the settings where the row is blank. When the
// row names a provider but no user, the installation's fallback account is used with provider
// "Otro" and port 25. Its name is the row's Email_Nombre, or "Envio Automatico" when there is
// none.
TEST_F(Envio, AccountFromTheRowTheSettingsOrTheFallback) {
    Instalacion().correo.cuentaRespaldo = S("respaldo@example.com");
    Instalacion().correo.servidorRespaldo = S("smtp.respaldo.example.com");
    Instalacion().correo.claveRespaldo = S("clave-respaldo");
    struct Caso {
        const char* nombre;
        QString fila;                         // UPDATE of oper1's row
        QList<std::pair<QString, QString>> ajustes;
        CuentaCorreoT esperado;
    };
    // Every column the cases read is set to NULL first, so no earlier case leaves a value behind.
    const QString vacia = S("eMail_Server = NULL, email_usuario = NULL, email_Password = NULL, Email_Nombre = NULL, "
                            "email_ServerOtro = NULL, email_De = NULL");
    const std::vector<Caso> casos{
        {"gmail en minúsculas", S("eMail_Server = 'gmail', email_usuario = 'a@gmail.com', email_Password = 'p'"), {},
         {S("gmail"), S("a@gmail.com"), S("p"), QString(), QString(), S("465"), QString()}},
        {"otro proveedor: el puerto de los ajustes", S("eMail_Server = 'Yahoo', email_usuario = 'a@y.com'"),
         {{S("email_puerto"), S("587")}},
         {S("Yahoo"), S("a@y.com"), QString(), QString(), QString(), S("587"), QString()}},
        {"otro proveedor sin puerto", S("eMail_Server = 'Yahoo', email_usuario = 'a@y.com'"), {},
         {S("Yahoo"), S("a@y.com"), QString(), QString(), QString(), QString(), QString()}},
        {"sin fila: los ajustes, sin regla de proveedor", QString(),
         {{S("email_server"), S("Gmail")}, {S("email_usuario"), S("empresa@gmail.com")}},
         {S("Gmail"), S("empresa@gmail.com"), QString(), QString(), QString(), QString(), QString()}},
        {"clave de los ajustes", S("eMail_Server = 'Otro', email_usuario = 'a@x.com', email_ServerOtro = 'smtp.x.com'"),
         {{S("email_password"), S("clave-empresa")}, {S("eMail_De"), S("ventas@x.com")}},
         {S("Otro"), S("a@x.com"), S("clave-empresa"), QString(), S("smtp.x.com"), S("25"), S("ventas@x.com")}},
        {"cuenta de respaldo", S("eMail_Server = 'Gmail', Email_Nombre = 'Ventas Norte'"), {},
         {S("Otro"), S("respaldo@example.com"), S("clave-respaldo"), S("Ventas Norte"), S("smtp.respaldo.example.com"), S("25"),
          QString()}},
        {"respaldo sin nombre", QString(), {},
         {S("Otro"), S("respaldo@example.com"), S("clave-respaldo"), S("Envio Automatico"), S("smtp.respaldo.example.com"),
          S("25"), QString()}},
    };
    for (const Caso& c : casos) {
        Sql(S("UPDATE ta_usuarios SET ") + vacia + S(" WHERE nombre = 'oper1'"));
        if (!c.fila.isEmpty()) Sql(S("UPDATE ta_usuarios SET ") + c.fila + S(" WHERE nombre = 'oper1'"));
        // All settings are removed, so only the case's own settings apply.
        Sql(S("DELETE FROM TA_CONFIGURACION"));
        for (const auto& [k, v] : c.ajustes) Ajuste(k, v);
        FrmEnviar& f = FrmEnviar::Instancia();
        // Unloading first makes CuentaCorreo read the row and settings that were just written.
        f.Descargar();
        Fija(S("De"), QString());
        const CuentaCorreoT& a = f.CuentaCorreo();
        const CuentaCorreoT& e = c.esperado;
        EXPECT_EQ(a.Servidor, e.Servidor) << c.nombre;
        EXPECT_EQ(a.Usuario, e.Usuario) << c.nombre;
        EXPECT_EQ(a.Password, e.Password) << c.nombre;
        EXPECT_EQ(a.Nombre, e.Nombre) << c.nombre;
        EXPECT_EQ(a.ServidorOtro, e.ServidorOtro) << c.nombre;
        // The port is compared after trimming, since a blank port can come back as spaces.
        EXPECT_EQ(a.Puerto.trimmed(), e.Puerto) << c.nombre;
        EXPECT_EQ(a.De, e.De) << c.nombre;
    }
    // The load puts the account's sender into a blank "De" field.
    FrmEnviar& f = FrmEnviar::Instancia();
    // The row's sender changes after the unload, so the next load must read it anew to fill the
    // blank De field.
    f.Descargar();
    Sql(S("UPDATE ta_usuarios SET email_De = 'oper1@x.com' WHERE nombre = 'oper1'"));
    f.archAdjunto = pdf;
    EXPECT_EQ(Controles::Texto(Campo(S("De"))), S("oper1@x.com"));
}

// Only classifications with a colour get a class, named after the code trimmed ("A " gives
// TableRowClasificacionA). The row with a NULL colour is skipped.
TEST_F(Envio, StyleSheetHasOneClassPerColouredClassification) {
    Sql(S("INSERT INTO ta_clasificaciones VALUES ('A ', 'Preferencial', 255)"));
    Sql(S("INSERT INTO ta_clasificaciones VALUES ('S', 'Sin color', NULL)"));
    Sql(S("INSERT INTO ta_clasificaciones VALUES ('C', 'Gris', 12632256)"));
    GeneraEstiloCSS(dir.path());
    EXPECT_EQ(gRutaEstiloCSS, QDir(dir.path()).filePath(S("Style_CtrlDIFF.css")));
    const QByteArray css = Lee(gRutaEstiloCSS);
    const QList<QByteArray> lineas = css.split('\n');
    // 22 head lines, 2 class lines and 11 tail lines end in CR LF; the split on '\n' also yields
    // an empty piece after the last one, 36 in all.
    EXPECT_EQ(lineas.size(), 22 + 2 + 11 + 1);  // head, two classes, tail, after the last CR LF
    EXPECT_TRUE(css.startsWith("/* Control de Diferencias: style sheet */\r\n"));
    // "\xE1" is á in Windows-1252, so the file is written in that encoding and not in UTF-8.
    EXPECT_TRUE(css.contains("/* Background de p\xE1gina */\r\n"));  // Windows-1252
    EXPECT_TRUE(css.contains("\r\n.TableRowClasificacionA{ background: #FF0000; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}\r\n"
                             ".TableRowClasificacionC{ background: #C0C0C0;"));
    EXPECT_FALSE(css.contains("TableRowClasificacionS"));
    EXPECT_TRUE(css.endsWith(".BotonDisabled {background-color:#CCCCFF; color:#000000;}\r\n"));
}

// The whole send: from the form through the loopback server to the log row and the saved settings.
TEST_F(Envio, ASendReachesTheServerAndIsLogged) {
    prueba::ServidorSmtp s;
    INICIA(s);
    CuentaDelServidor(s.Puerto());
    // Padding and the trailing ";" around the address are dropped, so the server sees exactly one
    // recipient.
    FrmEnviar& f = Forma(S("  cliente@example.com ; "));
    Fija(S("Asunto"), S("Repartos Pendientes: año 2026"));
    Fija(S("Mensaje"), S("Señores:\n  ver <adjunto> & saludos\r\nfin"));
    // Empty entries after the separators are skipped when the files are attached, but the log
    // keeps the field's text as typed.
    f.txtAttach()->setText(pdf + S(" ; ;"));
    Fija(S("De"), S("oper1@losalamos.example.com.ar"));
    dlg::Respondedor r;
    f.pSalir = false;
    // Clicking the real button checks that it is wired to the send.
    f.Ventana().findChild<QPushButton*>(S("cmdSend"))->click();
    // Only the notice that closes itself.
    EXPECT_TRUE(r.CajasDe(S("MsgBox")).empty()) << r.Cajas()[0].texto.toStdString();
    // The single "Modal" box is the success notice that closes itself.
    ASSERT_EQ(r.CajasDe(S("Modal")).size(), 1u);
    EXPECT_TRUE(f.seEnvio);
    // pSalir was cleared above so this check shows that the successful send sets it.
    EXPECT_TRUE(f.pSalir);
    EXPECT_FALSE(f.Cargado());  // shown to the operator: unloaded after the send

    const QList<QJsonObject> m = s.Mensajes(1);
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(m[0].value(S("rcpt_tos")).toArray().toVariantList(), QVariantList{S("cliente@example.com")});
    EXPECT_EQ(m[0].value(S("mail_from")).toString(), S("oper1@losalamos.example.com.ar"));
    // The From header combines the row's Email_Nombre with the sender address.
    EXPECT_EQ(m[0].value(S("from")).toString(), S("Operador Uno <oper1@losalamos.example.com.ar>"));
    EXPECT_EQ(m[0].value(S("subject")).toString(), S("Repartos Pendientes: año 2026"));
    const QList<QJsonObject> p = prueba::ServidorSmtp::Partes(m[0]);
    ASSERT_EQ(p.size(), 2);
    // Without the preview the body is the typed text, escaped, with its line breaks.
    EXPECT_EQ(QString::fromUtf8(prueba::ServidorSmtp::Datos(p[0])),
              S("Señores:<br />&nbsp;&nbsp;ver&nbsp;&lt;adjunto&gt;&nbsp;&amp;&nbsp;saludos<br />fin"));
    EXPECT_EQ(p[1].value(S("archivo")).toString(), S("Repartos.PDF"));
    EXPECT_EQ(prueba::ServidorSmtp::Datos(p[1]), contenidoPdf);

    const auto log = Log();
    ASSERT_EQ(log.size(), 1);
    const auto& fila = log[0];
    EXPECT_EQ(fila[S("De")].toString(), S("oper1@losalamos.example.com.ar"));
    EXPECT_EQ(fila[S("Para")].toString(), S("cliente@example.com"));
    EXPECT_EQ(fila[S("Asunto")].toString(), S("Repartos Pendientes: año 2026"));
    // The log keeps the typed message with CR LF reduced to LF, and not its HTML form.
    EXPECT_EQ(fila[S("mensaje")].toString(), S("Señores:\n  ver <adjunto> & saludos\nfin"));
    EXPECT_EQ(fila[S("Adjunto")].toString(), pdf + S(" ; ;"));
    EXPECT_EQ(fila[S("CodigoActivador")].toString(), QString());
    EXPECT_TRUE(rt::IsDate(fila[S("FechaHora")]));
    EXPECT_EQ(fila[S("Usuario")].toString(), S("oper1"));
    EXPECT_EQ(fila[S("TC")].toString(), S("FC"));
    EXPECT_EQ(fila[S("IdComprobante")].toString(), S("0001A00001234"));
    EXPECT_EQ(fila[S("Status")].toString(), S("OK"));
    EXPECT_EQ(fila[S("cuenta")].toString(), S("000042"));
    EXPECT_EQ(fila[S("CuentaEmail")].toString(), S("oper1@losalamos.example.com.ar"));
    EXPECT_EQ(fila[S("Tipo")].toString(), S("E"));
    // The operator's message is kept, and the sender became the company default.
    const QString programa = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // After the send, the message is stored under "UM_" + user + the program's base name, and the
    // sender is stored as the email_de setting.
    EXPECT_EQ(servicios::De<Ajustes>().Cfg(S("UM_oper1") + programa).trimmed(), S("Señores:\n  ver <adjunto> & saludos\nfin"));
    EXPECT_EQ(servicios::De<Ajustes>().Cfg(S("email_de")).trimmed(), S("oper1@losalamos.example.com.ar"));
}

TEST_F(Envio, MultipleSelectionSendsOneMessagePerRecipient) {
    prueba::ServidorSmtp s;
    INICIA(s);
    CuentaDelServidor(s.Puerto());
    // "seleccion MULTIPLE" in Para makes the send use gDestinatarios. Its empty and blank entries
    // give no message, and the other addresses get one message each, in list order.
    FrmEnviar& f = Forma(S("seleccion MULTIPLE"));
    gDestinatarios = QStringList{QString(), S("a@example.com"), S("  "), S("b@example.com")};
    dlg::Respondedor r;
    f.cmdSend_Click();
    EXPECT_TRUE(r.Cajas().empty());  // no notice for a list of several
    const QList<QJsonObject> m = s.Mensajes(2);
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].value(S("rcpt_tos")).toArray().toVariantList(), QVariantList{S("a@example.com")});
    EXPECT_EQ(m[1].value(S("rcpt_tos")).toArray().toVariantList(), QVariantList{S("b@example.com")});
    const auto log = Log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0][S("Para")].toString(), S("a@example.com"));
    EXPECT_EQ(log[1][S("Para")].toString(), S("b@example.com"));
    EXPECT_EQ(log[1][S("Status")].toString(), S("OK"));
}

// With the form not shown to the operator and an event id set, a successful send only hides the
// form and raises no notice.
TEST_F(Envio, WithoutShowingTheFormAnEventHidesItAndAFailureOnlyLogs) {
    prueba::ServidorSmtp s;
    INICIA(s);
    CuentaDelServidor(s.Puerto());
    FrmEnviar& f = Forma(S("a@example.com"));
    f.MostrarAntes = false;
    f.IdEvento = S("7");
    f.Ventana().show();
    {
        dlg::Respondedor r;
        f.cmdSend_Click();
        EXPECT_TRUE(r.Cajas().empty());  // no notice
    }
    EXPECT_TRUE(f.seEnvio);
    EXPECT_TRUE(f.Cargado());  // hidden, not unloaded: its caller unloads it
    EXPECT_FALSE(f.Ventana().isVisible());
    EXPECT_EQ(s.Mensajes(1).size(), 1);

    // A failure with the form not shown: the handler's boxes, none of its own, the row, the button back.
    f.IdEvento.clear();
    // A free port with nothing listening makes the connection fail.
    CuentaDelServidor(prueba::PuertoLibre());
    f.Descargar();
    Forma(S("a@example.com"));
    f.MostrarAntes = false;
    {
        dlg::Respondedor r;
        // Answers are queued in order, OK for the first box and Ignore for the next, so the send
        // goes on to its failure outcome.
        r.Responde(dlg::vbOK).Responde(dlg::vbIgnore);
        f.cmdSend_Click();
        const auto cajas = r.CajasDe(S("MsgBox"));
        ASSERT_EQ(cajas.size(), 3u);
        EXPECT_EQ(cajas[2].titulo, S(" Error al enviar el amil "));
    }
    EXPECT_FALSE(f.seEnvio);
    // After a logged failure the send button is enabled again for another try.
    EXPECT_TRUE(f.Ventana().findChild<QPushButton*>(S("cmdSend"))->isEnabled());
    const auto log = Log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0][S("Status")].toString(), S("OK"));
    EXPECT_TRUE(log[1][S("Status")].toString().startsWith(S("ERROR: No se pudo conectar")));
}

// RegistrarEnvio with its last argument true logs a WhatsApp send. De is the user, and Para keeps
// only the number's digits ("11 4444-5555" gives "1144445555").
TEST_F(Envio, AWhatsappSendIsLoggedWithItsOwnColumns) {
    FrmEnviar& f = Forma(S("a@example.com"));
    f.Ventana().findChild<QLineEdit*>(S("txtParaWhatsapp"))->setText(S("11 4444-5555"));
    f.RegistrarEnvio(false, QString(), QString(), true);
    const auto log = Log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0][S("De")].toString(), S("oper1"));
    EXPECT_EQ(log[0][S("Para")].toString(), S("1144445555"));
    EXPECT_EQ(log[0][S("Asunto")].toString(), S("Enviado Via Whatsapp"));
    EXPECT_EQ(log[0][S("Adjunto")].toString(), QString());
    EXPECT_EQ(log[0][S("Status")].toString(), S("OK"));
    EXPECT_EQ(log[0][S("CuentaEmail")].toString(), S("Whatsapp"));
    EXPECT_EQ(log[0][S("Tipo")].toString(), S("E"));
}

// The server accepts only its own password, so the login fails. The typed password must not appear
// in any box, any log column or ZQERR.LOG under TMP.
TEST_F(Envio, AWrongPasswordIsToldLoggedAsFailedAndNeverShown) {
    prueba::ServidorSmtp s;
    prueba::ServidorSmtp::Opciones o;
    o.usuario = S("oper1@losalamos.example.com.ar");
    o.clave = S("la-buena");
    // The options make the loopback server require this user and password.
    INICIA(s, o);
    const QString clave = S("Secreta-77");
    CuentaDelServidor(s.Puerto(), o.usuario, clave);
    FrmEnviar& f = Forma(S("cliente@example.com"));
    f.pSalir = false;
    {
        // Ignore: the failure outcome follows and is logged.
        dlg::Respondedor r;
        r.Responde(dlg::vbOK).Responde(dlg::vbIgnore);
        f.cmdSend_Click();
        const auto cajas = r.CajasDe(S("MsgBox"));
        ASSERT_EQ(cajas.size(), 4u);
        EXPECT_EQ(cajas[0].titulo, S(" No se envió el correo "));
        EXPECT_EQ(cajas[0].texto, S("La dirección de correo y/o la contraseña\r\nno son correctas."));
        EXPECT_EQ(cajas[0].estilo, dlg::vbCritical);
        EXPECT_TRUE(cajas[1].titulo.contains(S("Aviso al operador!!!")));
        EXPECT_EQ(cajas[2].titulo, S(" Error al enviar el amil "));
        EXPECT_TRUE(cajas[3].texto.startsWith(S("El envío del Email falló por las posibles razones:: \r\n")));
        for (const dlg::Caja& c : r.Cajas()) EXPECT_FALSE(c.texto.contains(clave) || c.titulo.contains(clave));
    }
    EXPECT_FALSE(f.seEnvio);
    EXPECT_TRUE(s.Mensajes(0, 200).isEmpty());
    const auto log = Log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0][S("Status")].toString().startsWith(S("ERROR: El servidor de correo rechazó el usuario o la contraseña")))
        << log[0][S("Status")].toString().toStdString();
    for (const auto& v : log[0]) EXPECT_FALSE(v.toString().contains(clave));
    const QByteArray zq = Lee(dir.filePath(S("tmp/ZQERR.LOG")));
    EXPECT_FALSE(zq.isEmpty());
    EXPECT_FALSE(zq.contains(clave.toLatin1()));

    // Abort: the send ends, the button stays disabled, nothing is logged.
    f.Descargar();
    f.pSalir = false;
    Forma(S("cliente@example.com"));
    {
        dlg::Respondedor r;
        r.Responde(dlg::vbOK).Responde(dlg::vbAbort);
        f.cmdSend_Click();
        EXPECT_EQ(r.CajasDe(S("MsgBox")).size(), 2u);
    }
    EXPECT_TRUE(f.Cargado());
    EXPECT_FALSE(f.pSalir);
    EXPECT_FALSE(f.Ventana().findChild<QPushButton*>(S("cmdSend"))->isEnabled());
    EXPECT_EQ(Log().size(), 1);
}

// Three failures: a closed port, a recipient the server rejects because it contains "noexiste",
// and a second attachment that does not exist. Each shows its own first box and logs an "ERROR: "
// row, and none reaches the server.
TEST_F(Envio, NoConnectionRefusedRecipientAndMissingAttachment) {
    prueba::ServidorSmtp s;
    prueba::ServidorSmtp::Opciones o;
    o.rechazar = S("noexiste");
    INICIA(s, o);
    struct Caso { QString para; QString adjunto; bool puertoCerrado; QString titulo; QString texto; };
    const std::vector<Caso> casos{
        {S("a@example.com"), pdf, true, S("Error al enviar correo"), S(" No hay conexión a internet. Proceso cancelado.")},
        {S("noexiste@example.com"), pdf, false, S(" No se envió el correo. "), S("destinatario")},
        {S("a@example.com"), pdf + S(";") + dir.filePath(S("falta.pdf")), false, S(" No se envió el correo. "),
         S("No se encontró el archivo adjunto: ") + dir.filePath(S("falta.pdf"))},
    };
    for (const Caso& c : casos) {
        CuentaDelServidor(c.puertoCerrado ? prueba::PuertoLibre() : s.Puerto());
        FrmEnviar& f = FrmEnviar::Instancia();
        // Unloading before each case means the form is loaded afresh with that case's account
        // port.
        f.Descargar();
        Forma(c.para);
        f.txtAttach()->setText(c.adjunto);
        dlg::Respondedor r;
        r.Responde(dlg::vbOK).Responde(dlg::vbIgnore);
        f.cmdSend_Click();
        ASSERT_GE(r.CajasDe(S("MsgBox")).size(), 1u) << c.texto.toStdString();
        EXPECT_EQ(r.CajasDe(S("MsgBox"))[0].titulo, c.titulo);
        EXPECT_TRUE(r.CajasDe(S("MsgBox"))[0].texto.contains(c.texto)) << r.CajasDe(S("MsgBox"))[0].texto.toStdString();
    }
    EXPECT_TRUE(s.Mensajes(0, 200).isEmpty());
    const auto log = Log();
    ASSERT_EQ(log.size(), 3);
    for (const auto& fila : log) EXPECT_TRUE(fila[S("Status")].toString().startsWith(S("ERROR: ")));
}

// A page shown in the preview is sent after the typed message. Pictures read from the page's own
// folder become related parts whose id is the name from GetStringFile plus the picture's position
// among the img tags, so the logo at places 0 and 3 gives two parts. The body background becomes
// <BackGround>.
TEST_F(Envio, ThePreviewPageGoesWithItsPicturesAsRelatedParts) {
    prueba::ServidorSmtp s;
    INICIA(s);
    CuentaDelServidor(s.Puerto());
    const QString pagina = dir.filePath(S("web/pagina.htm"));
    QDir().mkpath(dir.filePath(S("web")));
    QDir().mkpath(dir.filePath(S("otra")));
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(dir.filePath(S("web/mi logo.png"))));
    ASSERT_TRUE(img.save(dir.filePath(S("web/fondo.png"))));
    ASSERT_TRUE(img.save(dir.filePath(S("otra/ajena.png"))));
    Escribe(dir.filePath(S("web/secreto.txt")), "no es una imagen");
    // On Unix QFile::link makes a symbolic link; this one has a picture's name but points at a
    // text file.
    QFile::link(dir.filePath(S("web/secreto.txt")), dir.filePath(S("web/enlace.png")));
    const QString url = QUrl::fromLocalFile(dir.filePath(S("web"))).toString();
    const QString html = S("<html><body background=\"fondo.png\"><p>Listado</p>"
                           "<img src=\"") + url + S("/mi%20logo.png\">"
                           "<img src=\"http://example.com/x.png\">"
                           "<img src=\"") + QUrl::fromLocalFile(dir.filePath(S("otra/ajena.png"))).toString() + S("\">"
                           "<img src=\"") + url + S("/mi%20logo.png\">"
                           "<img src=\"") + url + S("/enlace.png\">"
                           "<img src=\"file:///dev/zero\"></body></html>");
    Escribe(pagina, html.toUtf8());
    FrmEnviar& f = FrmEnviar::Instancia();
    f.ArchivoWeb = pagina;
    f.EnvioManual = false;
    Forma(S("a@example.com"));
    f.txtAttach()->clear();
    Fija(S("Mensaje"), S("Hola"));
    dlg::Respondedor r;
    f.cmdSend_Click();
    const QList<QJsonObject> m = s.Mensajes(1);
    ASSERT_EQ(m.size(), 1);
    const QList<QJsonObject> p = prueba::ServidorSmtp::Partes(m[0]);
    QStringList ids;
    for (const QJsonObject& o : p) ids << o.value(S("content_id")).toString();
    // The first part is the body and has no content id.
    EXPECT_EQ(ids, (QStringList{QString(), S("<BackGround>"), S("<mi_logo.png0>"), S("<mi_logo.png3>")}));
    const QString cuerpo = QString::fromUtf8(prueba::ServidorSmtp::Datos(p[0]));
    EXPECT_TRUE(cuerpo.startsWith(S("Hola<br /><br /><html>"))) << cuerpo.toStdString();
    EXPECT_TRUE(cuerpo.contains(S("background=\"cid:BackGround\"")));
    EXPECT_TRUE(cuerpo.contains(S("src=\"cid:mi_logo.png0\"")));
    EXPECT_TRUE(cuerpo.contains(S("src=\"cid:mi_logo.png3\"")));
    EXPECT_TRUE(cuerpo.contains(S("src=\"http://example.com/x.png\"")));
    // Pictures outside the page's folder, links to other files and devices are not read.
    EXPECT_TRUE(cuerpo.contains(S("ajena.png\"")));
    EXPECT_TRUE(cuerpo.contains(S("enlace.png\"")));
    EXPECT_TRUE(cuerpo.contains(S("src=\"file:///dev/zero\"")));
    // After the page come three breaks, the style sheet and a closing table.
    EXPECT_TRUE(cuerpo.contains(S("<BR /><BR /><BR /><style type=\"text/css\">")));
    EXPECT_TRUE(cuerpo.endsWith(S("</table>")));
}

// A special mailing shows the form non-modal for an account. The recipient is the account's
// address in MA_CUENTASADIC, the sender is the operator's email_usuario, and the message is the
// page with its line breaks removed. The style sheet is written under XDG_CACHE_HOME.
TEST_F(Envio, SpecialMailingShowsThePageForTheAccount) {
    Sql(S("INSERT INTO MA_CUENTASADIC VALUES ('000042', 'Cliente', 'facturas@cliente.example.com')"));
    Sql(S("UPDATE ta_usuarios SET email_usuario = 'oper1@x.com' WHERE nombre = 'oper1'"));
    const QString pagina = dir.filePath(S("resumen.htm"));
    Escribe(pagina, "<html>\r\n<body>\r\n<p>Saldo</p>\r\n</body>\r\n</html>\r\n");
    FrmEnviar& f = FrmEnviar::Instancia();
    f.EnviarMail_Especial(S("000042"), pagina);
    ASSERT_TRUE(f.Cargado());
    EXPECT_TRUE(f.Ventana().isVisible());
    EXPECT_FALSE(f.Ventana().isModal());
    EXPECT_EQ(Controles::Texto(Campo(S("Para"))), S("facturas@cliente.example.com"));
    EXPECT_EQ(Controles::Texto(Campo(S("De"))), S("oper1@x.com"));
    EXPECT_EQ(Controles::Texto(Campo(S("Mensaje"))), S("<html><body><p>Saldo</p></body></html>"));
    EXPECT_EQ(f.txtAttach()->text(), pagina);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(S("cache/repartos/trabajo/Style_CtrlDIFF.css"))));
    EXPECT_TRUE(f.Ventana().findChild<QWidget*>(S("WebBrowser1"))->isVisible());
}

TEST_F(Envio, OpenEachAttachmentAndMarkTheAnsweredMail) {
    FrmEnviar& f = FrmEnviar::Instancia();
    // The list is split on ";", each entry is trimmed, empty ones are skipped, and each remaining
    // file is handed to the desktop service in order.
    f.AbrirAdjunto(S("/tmp/a b.pdf; /tmp/c.pdf ;"), true);
    EXPECT_EQ(escritorio->archivos, (QStringList{S("/tmp/a b.pdf"), S("/tmp/c.pdf")}));

    // Browsing adds each chosen file; cancelling says so and keeps the list.
    f.archAdjunto = pdf;
    f.txtAttach()->setText(S("/tmp/x.pdf"));
    {
        dlg::Respondedor r;
        // A multiple choice arrives as the folder followed by the file names, separated by NUL
        // characters. Each file is joined to the folder and appended to the existing list after
        // ";".
        r.EligeArchivo(S("/datos") + QChar(0) + S("a.pdf") + QChar(0) + S("b.pdf"));
        f.cmdBrowse_Click();
        EXPECT_EQ(f.txtAttach()->text(), S("/tmp/x.pdf;/datos/a.pdf;/datos/b.pdf"));
        // An empty choice counts as a cancel: one "Error" box, and the list stays as it was.
        r.EligeArchivo(QString());
        f.cmdBrowse_Click();
        ASSERT_EQ(r.CajasDe(S("MsgBox")).size(), 1u);
        EXPECT_EQ(r.CajasDe(S("MsgBox"))[0].titulo, S("Error"));
        EXPECT_EQ(f.txtAttach()->text(), S("/tmp/x.pdf;/datos/a.pdf;/datos/b.pdf"));
    }

    Sql(S("INSERT INTO v_ma_emailmov (uidl, Status) VALUES ('U-1', 'RECIBIDO')"));
    Sql(S("INSERT INTO v_ma_emailmov (uidl, Status) VALUES ('U-2', 'RECIBIDO')"));
    // A blank uidl changes no row.
    f.ActualizaContestado(S(" O'Brien "), S("   "), QString());
    EXPECT_EQ(Log()[0][S("Status")].toString(), S("RECIBIDO"));
    // Only the row with that uidl becomes "HTML" and gets the answerer's name trimmed, with its
    // quote kept; the other row is untouched.
    f.ActualizaContestado(S(" O'Brien "), S("U-1"), QString());
    const auto log = Log();
    EXPECT_EQ(log[0][S("Status")].toString(), S("HTML"));
    EXPECT_EQ(log[0][S("contestadopor")].toString(), S("O'Brien"));
    EXPECT_EQ(log[1][S("Status")].toString(), S("RECIBIDO"));
}

// A server that stops answering after the message data: the send ends within
// the installation's bound, the progress area says what it waited for, and the
// failure is logged; Esc during a send cancels it, and the cancelled send is a
// failure like any other.
TEST_F(Envio, ASilentServerEndsWithinTheBoundAndEscCancels) {
    prueba::ServidorSmtp s;
    prueba::ServidorSmtp::Opciones o;
    o.mudo = true;
    INICIA(s, o);
    CuentaDelServidor(s.Puerto());
    // A 2-second bound makes the silent server end the send quickly; the 20-second check below
    // shows the bound is respected.
    Instalacion().correo.segundosSinRespuesta = 2;
    FrmEnviar& f = Forma(S("cliente@example.com"));
    QListWidget* estado = f.Ventana().findChild<QListWidget*>(S("lstStatus"));
    ASSERT_NE(estado, nullptr);
    QStringList vistos;
    QTimer mira;
    // cmdSend_Click returns only after the send, so a 50 ms timer collects every distinct line the
    // status list shows while it runs, even lines that are later replaced.
    QObject::connect(&mira, &QTimer::timeout, [&] {
        for (int i = 0; i < estado->count(); ++i)
            if (!vistos.contains(estado->item(i)->text())) vistos << estado->item(i)->text();
    });
    mira.start(50);
    QElapsedTimer reloj;
    {
        dlg::Respondedor r;
        r.Responde(dlg::vbOK).Responde(dlg::vbIgnore);
        reloj.start();
        f.cmdSend_Click();
    }
    EXPECT_LT(reloj.elapsed(), 20000);
    EXPECT_FALSE(vistos.filter(QRegularExpression(S("^Esperando la respuesta del servidor al mensaje \\(\\d+ KB enviados\\)$"))).isEmpty())
        << vistos.join(S(" | ")).toStdString();
    auto log = Log();
    ASSERT_EQ(log.size(), 1);
    // The logged failure names the host and port of the server that stopped answering.
    EXPECT_TRUE(log[0][S("Status")].toString().startsWith(S("ERROR: El servidor de correo 127.0.0.1:") + QString::number(s.Puerto()) +
                                                         S(" dejó de responder")))
        << log[0][S("Status")].toString().toStdString();
    EXPECT_FALSE(f.seEnvio);

    // Esc a moment into a send with the usual bound.
    Instalacion().correo.segundosSinRespuesta = 60;
    f.Descargar();
    Forma(S("cliente@example.com"));
    f.pSalir = false;
    // The key is sent from a timer because cmdSend_Click keeps running its event loop until the
    // send ends.
    QTimer::singleShot(1000, [&] { f.Form_KeyDown(teclas::vbKeyEscape, 0); });
    {
        dlg::Respondedor r;
        r.Responde(dlg::vbOK).Responde(dlg::vbIgnore);
        reloj.restart();
        f.cmdSend_Click();
    }
    EXPECT_LT(reloj.elapsed(), 20000);
    EXPECT_FALSE(f.seEnvio);
    log = Log();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1][S("Status")].toString(), S("ERROR: Envío cancelado por el operador"));
}
