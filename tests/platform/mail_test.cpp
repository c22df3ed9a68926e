// The mail component against a real SMTP server on loopback, and the HTML document.

#include "platform/documento_html.h"
#include "platform/mail.h"
#include "platform/runtime.h"
#include "support/servidor_smtp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// No Truncate is needed because every caller writes into a fresh QTemporaryDir. ASSERT_TRUE
// returns from this helper only, so a failed open does not stop the calling test.
void Escribe(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
}

// A short name so the UTF-8 literals below read as QString.
QString S(const char* t) { return QString::fromUtf8(t); }

// Runs the send and returns the failure (Number 0 when it went out).
rt::ErrorEjecucion Envia(const correo::Configuracion& c, const correo::Mensaje& m) {
    // Turns a thrown error into a value so each test can compare Number and Description. The
    // default-constructed error stands for success, and the tests read its Number as 0.
    try {
        correo::Enviar(c, m);
    } catch (const rt::ErrorEjecucion& e) {
        return e;
    }
    return rt::ErrorEjecucion();
}

// A minimal message with a display name in From, one recipient, an ASCII subject and a short HTML
// body. Tests change one field from here.
correo::Mensaje Simple() {
    correo::Mensaje m;
    m.De = S("Envio Automatico<envios@losalamos.example.com.ar>");
    m.Para = S("cliente@example.com");
    m.Asunto = S("Prueba");
    m.CuerpoHtml = S("<p>Hola</p>");
    return m;
}

// The test server's address as the account gives it.
correo::Configuracion Local(const prueba::ServidorSmtp& s) {
    // Only server and port are set, and every other field keeps its default.
    correo::Configuracion c;
    c.servidor = S("127.0.0.1");
    c.puerto = QString::number(s.Puerto());
    return c;
}

// If the test server cannot start because aiosmtpd is missing, the test is skipped; any other
// failure fails it. GTEST_SKIP and FAIL return from the enclosing test body, which a helper
// function could not do. The do-while(0) makes the macro a single statement.
#define INICIA(servidor, opciones)                                                            \
    do {                                                                                      \
        if (!(servidor).Iniciar(opciones)) {                                                  \
            if ((servidor).FaltaAiosmtpd()) GTEST_SKIP() << (servidor).Error().toStdString(); \
            FAIL() << (servidor).Error().toStdString();                                       \
        }                                                                                     \
    } while (0)

}  // namespace

TEST(CorreoCabeceras, EncodedWordsAddressesAndLineBreaks) {
    struct Caso { QString entrada; QByteArray esperado; };
    // ASCII passes through and non-ASCII becomes a UTF-8 base64 encoded word. CR LF is removed
    // before encoding either way, so a line break in the subject can never start a new header such
    // as Bcc.
    const std::vector<Caso> asuntos{
        {S("Repartos Pendientes"), "Repartos Pendientes"},
        {S("Año"), "=?UTF-8?B?QcOxbw==?="},
        {S("Línea\r\nBcc: x@y"), "=?UTF-8?B?TMOtbmVhQmNjOiB4QHk=?="},
        {S("a\r\nBcc: x@y"), "aBcc: x@y"},
    };
    for (const Caso& c : asuntos) EXPECT_EQ(correo::PalabrasCodificadas(c.entrada), c.esperado) << c.entrada.toStdString();
    // A long subject: several words, none cutting a character, each decodes to its piece.
    const QString largo = QString(40, QChar(0x00F1));
    const QByteArray cod = correo::PalabrasCodificadas(largo);
    QString junto;
    // Each word is unwrapped by dropping the 10-byte '=?UTF-8?B?' prefix and the 2-byte '?='
    // suffix, then decoding the base64 between them. A word that cut a two-byte character would
    // not decode to its piece.
    for (const QByteArray& w : cod.split(' ')) {
        ASSERT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?=")) << w.toStdString();
        EXPECT_LE(w.size(), 75);
        junto += QString::fromUtf8(QByteArray::fromBase64(w.mid(10, w.size() - 12)));
    }
    EXPECT_EQ(junto, largo);

    // A display name is quoted, or encoded as an encoded word when it is non-ASCII, and the
    // address goes in angle brackets. With no name only '<address>' is left.
    EXPECT_EQ(correo::CabeceraDireccion(S("Envio Automatico<a@b.com>")), QByteArray("\"Envio Automatico\" <a@b.com>"));
    EXPECT_EQ(correo::CabeceraDireccion(S("a@b.com")), QByteArray("<a@b.com>"));
    EXPECT_EQ(correo::CabeceraDireccion(S("Núñez <a@b.com>")), QByteArray("=?UTF-8?B?TsO6w7Fleg==?= <a@b.com>"));
    // Splits on ';' and ',', trims, drops empty entries and keeps only the address inside angle
    // brackets.
    EXPECT_EQ(correo::Direcciones(S(" a@b.com ; Juan <c@d.com>,, ;")), (QStringList{S("a@b.com"), S("c@d.com")}));
    // Line breaks are removed rather than treated as separators, so the text after them stays part
    // of one address instead of adding a recipient.
    EXPECT_EQ(correo::Direcciones(S("a@b.com\r\nBcc: e@f.com")), (QStringList{S("a@b.comBcc: e@f.com")}));
    EXPECT_EQ(correo::SinSaltos(S("a\rb\nc")), S("abc"));
}

TEST(DocumentoHtml, PicturesBackgroundAndInnerHtml) {
    DocumentoHtml d;
    // One image sits at the body's top level and one upper-case IMG is nested in a div. Both must
    // be found, in document order, along with the body background.
    d.Cargar(S("<html><head><title>t</title></head><body background=\"fondo.png\"><p>Año <b>1</b></p>"
               "<img src=\"file:///tmp/a.png\"><div><IMG SRC=\"http://x/y.gif\"></div></body></html>"));
    EXPECT_EQ(d.FondoCuerpo(), S("fondo.png"));
    ASSERT_EQ(d.CantidadImagenes(), 2);
    EXPECT_EQ(d.FuenteImagen(0), S("file:///tmp/a.png"));
    EXPECT_EQ(d.FuenteImagen(1), S("http://x/y.gif"));
    // The body is saved before the sources are switched to cid: references, so it can be put back
    // afterwards.
    const QString interior = d.HtmlInterior();
    d.FijaFuenteImagen(0, S("cid:a.png0"));
    d.FijaFondoCuerpo(S("cid:BackGround"));
    // The whole page from <html> must carry the new src and background and keep the non-ASCII
    // text.
    const QString exterior = d.HtmlExterior();
    EXPECT_TRUE(exterior.startsWith(S("<html>"))) << exterior.toStdString();
    EXPECT_TRUE(exterior.contains(S("src=\"cid:a.png0\"")));
    EXPECT_TRUE(exterior.contains(S("background=\"cid:BackGround\"")));
    EXPECT_TRUE(exterior.contains(S("Año")));
    // Restoring the body brings the picture's source back.
    d.FijaHtmlInterior(interior);
    // Putting the saved body back replaces the changed one, so the first image reads its file:
    // source again and the body round-trips unchanged.
    EXPECT_EQ(d.FuenteImagen(0), S("file:///tmp/a.png"));
    EXPECT_EQ(d.HtmlInterior(), interior);
    // A broken page is recovered, not refused.
    d.Cargar(S("<p>sin cerrar <img src='x.png'"));
    // The unclosed paragraph and unterminated img tag are still parsed: the image is counted and
    // the text survives.
    EXPECT_EQ(d.CantidadImagenes(), 1);
    EXPECT_TRUE(d.HtmlExterior().contains(S("sin cerrar")));
}

TEST(DocumentoHtml, FilesAreReadInTheirCharset) {
    QTemporaryDir dir;
    const QString a = dir.filePath(S("a.htm")), b = dir.filePath(S("b.htm"));
    // The same word in two encodings, as the trailing notes say. LeeArchivo must tell them apart
    // and give the same text for both.
    Escribe(a, "<html><body>Pe\xF1" "a</body></html>");                 // Windows-1252
    Escribe(b, "<html><body>Pe\xC3\xB1" "a</body></html>");             // UTF-8
    EXPECT_TRUE(DocumentoHtml::LeeArchivo(a).contains(S("Peña")));
    EXPECT_TRUE(DocumentoHtml::LeeArchivo(b).contains(S("Peña")));
    // ok starts true, so the check shows that LeeArchivo sets it false for a missing file.
    bool ok = true;
    DocumentoHtml::LeeArchivo(dir.filePath(S("no.htm")), &ok);
    EXPECT_FALSE(ok);
}

// A message with two recipients, an inline picture and two attachments arrives whole.
TEST(CorreoSmtp, AFullMessageArrivesWhole) {
    // One message uses every part: two recipients, a non-ASCII subject, an inline PNG referred to
    // by cid, and a binary and a text attachment.
    prueba::ServidorSmtp s;
    INICIA(s, prueba::ServidorSmtp::Opciones{});
    QTemporaryDir dir;
    const QString logo = dir.filePath(S("logo.png"));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(logo));
    const QString pdf = dir.filePath(S("Repartos.PDF"));
    QByteArray binario;
    // 70000 bytes where i*7 mod 256 cycles through all 256 values, since 7 and 256 share no
    // factor. The data spans many base64 lines and would show any byte changed on the way.
    for (int i = 0; i < 70000; ++i) binario += char(i * 7 % 256);
    Escribe(pdf, "%PDF-1.4\n" + binario);
    const QString txt = dir.filePath(S("nota.txt"));
    // Mixes CR LF, a bare LF and non-ASCII text, which must arrive byte for byte with line ends
    // untouched.
    Escribe(txt, "línea 1\r\nlínea 2\n");

    correo::Configuracion c;
    c.servidor = S("127.0.0.1");
    c.puerto = QString::number(s.Puerto());
    correo::Mensaje m;
    m.De = S("Envio Automatico<envios@losalamos.example.com.ar>");
    // The trailing ';' and the display name must still yield exactly two envelope recipients.
    m.Para = S("uno@example.com; Dos <dos@example.com>;");
    m.Asunto = S("Repartos de diciembre: ñandú €");
    m.CuerpoHtml = S("<html><body><p>Señores: adjuntamos el listado.</p><img src=\"cid:logo.png0\"></body></html>");
    // Pairs the picture file with the Content-ID that the body's 'cid:logo.png0' names.
    m.relacionadas = {{logo, S("logo.png0")}};
    m.adjuntos = {pdf, txt};
    const rt::ErrorEjecucion e = Envia(c, m);
    ASSERT_EQ(e.Number, 0) << e.Description.toStdString();

    const QList<QJsonObject> r = s.Mensajes(1);
    ASSERT_EQ(r.size(), 1);
    const QJsonObject& msg = r[0];
    // The envelope sender is the bare address. The From header, as the server decodes it, keeps
    // the display name.
    EXPECT_EQ(msg.value(S("mail_from")).toString(), S("envios@losalamos.example.com.ar"));
    EXPECT_EQ(msg.value(S("rcpt_tos")).toArray().toVariantList(), (QVariantList{S("uno@example.com"), S("dos@example.com")}));
    EXPECT_EQ(msg.value(S("subject")).toString(), S("Repartos de diciembre: ñandú €"));
    // The decoded subject must match, and the raw header must hold an encoded word, showing it
    // went out encoded.
    EXPECT_TRUE(msg.value(S("subject_crudo")).toString().contains(S("=?UTF-8?B?")));
    EXPECT_EQ(msg.value(S("from")).toString(), S("Envio Automatico <envios@losalamos.example.com.ar>"));
    EXPECT_EQ(msg.value(S("tipo")).toString(), S("multipart/mixed"));
    QStringList tipos;
    for (const QJsonValue& v : msg.value(S("partes")).toArray()) tipos << v.toObject().value(S("tipo")).toString();
    // The MIME tree in order: mixed at the top, then a related part holding the HTML and its
    // picture, then the PDF and the text file.
    EXPECT_EQ(tipos, (QStringList{S("multipart/mixed"), S("multipart/related"), S("text/html"), S("image/png"),
                                  S("application/pdf"), S("text/plain")}));
    // Partes gives the four leaf parts in the same order: HTML, picture, PDF, text.
    const QList<QJsonObject> p = prueba::ServidorSmtp::Partes(msg);
    ASSERT_EQ(p.size(), 4);
    const QString html = QString::fromUtf8(prueba::ServidorSmtp::Datos(p[0]));
    EXPECT_EQ(p[0].value(S("charset")).toString().toLower(), S("utf-8"));
    EXPECT_EQ(html, m.CuerpoHtml);
    // The picture's Content-ID is the one the body refers to.
    EXPECT_EQ(p[1].value(S("content_id")).toString(), S("<logo.png0>"));
    EXPECT_EQ(p[1].value(S("disposicion")).toString(), S("inline"));
    // The Content-ID without its angle brackets is what the body's cid: reference must name.
    EXPECT_TRUE(html.contains(S("cid:") + p[1].value(S("content_id")).toString().mid(1).chopped(1)));
    QFile fl(logo);
    ASSERT_TRUE(fl.open(QIODevice::ReadOnly));
    EXPECT_EQ(prueba::ServidorSmtp::Datos(p[1]), fl.readAll());
    // The attachments byte for byte.
    EXPECT_EQ(p[2].value(S("archivo")).toString(), S("Repartos.PDF"));
    EXPECT_EQ(p[2].value(S("disposicion")).toString(), S("attachment"));
    EXPECT_EQ(prueba::ServidorSmtp::Datos(p[2]), "%PDF-1.4\n" + binario);
    EXPECT_EQ(p[3].value(S("archivo")).toString(), S("nota.txt"));
    EXPECT_EQ(prueba::ServidorSmtp::Datos(p[3]), QByteArray("línea 1\r\nlínea 2\n"));
}

TEST(CorreoSmtp, AuthenticationLoginAndPlainWithATraceThatHidesThePassword) {
    prueba::ServidorSmtp s;
    prueba::ServidorSmtp::Opciones o;
    o.usuario = S("oper1@losalamos.example.com.ar");
    o.clave = S("Clave$ecreta1");
    INICIA(s, o);
    // Each mechanism must authenticate, shown by the 235 reply in the trace. The trace must never
    // show the password, whether plain, in base64, or inside the base64 PLAIN blob of NUL, user,
    // NUL and password.
    for (const QString& mecanismo : {S("LOGIN"), S("PLAIN")}) {
        correo::Configuracion c;
        c.servidor = S("127.0.0.1");
        c.puerto = QString::number(s.Puerto());
        c.usuario = o.usuario;
        c.clave = o.clave;
        c.mecanismoAuth = mecanismo;
        QStringList traza;
        // traza receives each protocol line, so the test can search all the component would log.
        c.traza = [&](const QString& l) { traza << l; };
        const rt::ErrorEjecucion e = Envia(c, Simple());
        EXPECT_EQ(e.Number, 0) << mecanismo.toStdString() << ": " << e.Description.toStdString();
        const QString todo = traza.join(QLatin1Char('\n'));
        EXPECT_TRUE(todo.contains(S("235"))) << todo.toStdString();
        EXPECT_FALSE(todo.contains(o.clave));
        EXPECT_FALSE(todo.contains(QString::fromLatin1(o.clave.toUtf8().toBase64())));
        EXPECT_FALSE(todo.contains(QString::fromLatin1(("\0" + o.usuario.toUtf8() + '\0' + o.clave.toUtf8()).toBase64())));
    }
    // Two messages, one per mechanism.
    const QList<QJsonObject> r = s.Mensajes(2);
    ASSERT_EQ(r.size(), 2);
    EXPECT_TRUE(r[0].value(S("autenticado")).toBool());
}

TEST(CorreoSmtp, StartTlsAndImplicitTlsVerifyTheCertificate) {
    // Each TLS mode gets its own server. For implicit TLS, puertoTlsImplicito tells the component
    // that the test's port starts encrypted.
    for (const QString& modo : {S("starttls"), S("implicito")}) {
        prueba::ServidorSmtp s;
        prueba::ServidorSmtp::Opciones o;
        o.tls = modo;
        o.usuario = S("u@x.com");
        o.clave = S("c1");
        INICIA(s, o);
        correo::Configuracion c;
        c.servidor = S("127.0.0.1");
        c.puerto = QString::number(s.Puerto());
        c.usuario = o.usuario;
        c.clave = o.clave;
        c.ssl = true;
        // Port 465 in service; here the test's port.
        if (modo == S("implicito")) c.puertoTlsImplicito = s.Puerto();
        // Without the site's certificate the server is not trusted.
        rt::ErrorEjecucion e = Envia(c, Simple());
        // The first send has no archivoCA, so the server's certificate does not verify. It fails
        // with kFalloEnvio and a description naming the certificate.
        EXPECT_EQ(e.Number, correo::kFalloEnvio) << modo.toStdString();
        EXPECT_TRUE(e.Description.contains(S("certificado"))) << e.Description.toStdString();
        // Given the server's CA file, verification passes. The second send must succeed and the
        // server must record it as received over TLS.
        c.archivoCA = s.ArchivoCA();
        QStringList traza;
        c.traza = [&](const QString& l) { traza << l; };
        e = Envia(c, Simple());
        ASSERT_EQ(e.Number, 0) << e.Description.toStdString() << traza.join(QLatin1Char('\n')).toStdString();
        const QList<QJsonObject> r = s.Mensajes(1);
        ASSERT_EQ(r.size(), 1);
        EXPECT_TRUE(r[0].value(S("tls")).toBool());
    }
}

// The server accepts only the password 'buena' and rejects the recipient 'noexiste'. Each block
// below breaks one input and checks the number it maps to.
TEST(CorreoSmtp, FailuresMapToTheComponentsNumbers) {
    prueba::ServidorSmtp s;
    prueba::ServidorSmtp::Opciones o;
    o.usuario = S("u@x.com");
    o.clave = S("buena");
    o.rechazar = S("noexiste");
    INICIA(s, o);
    correo::Configuracion c;
    c.servidor = S("127.0.0.1");
    c.puerto = QString::number(s.Puerto());
    c.usuario = o.usuario;
    c.clave = S("mala-clave-9");
    rt::ErrorEjecucion e = Envia(c, Simple());
    EXPECT_EQ(e.Number, correo::kRechazado);
    // A rejected login must not echo the wrong password in its description.
    EXPECT_FALSE(e.Description.contains(S("mala-clave-9")));

    c.clave = o.clave;
    correo::Mensaje m = Simple();
    m.Para = S("noexiste@example.com");
    e = Envia(c, m);
    EXPECT_EQ(e.Number, correo::kDestinatarioRechazado) << e.Description.toStdString();
    EXPECT_TRUE(e.Description.contains(S("destinatario")));

    m = Simple();
    // A missing attachment gets its own number, and the description names its path.
    m.adjuntos = {S("/no/existe.pdf")};
    e = Envia(c, m);
    EXPECT_EQ(e.Number, correo::kAdjuntoInexistente);
    EXPECT_TRUE(e.Description.contains(S("/no/existe.pdf")));

    m = Simple();
    // An empty sender and an empty server both give kFaltanDatos. The server is restored
    // afterwards for the next cases.
    m.De.clear();
    EXPECT_EQ(Envia(c, m).Number, correo::kFaltanDatos);
    c.servidor.clear();
    EXPECT_EQ(Envia(c, Simple()).Number, correo::kFaltanDatos);
    c.servidor = S("127.0.0.1");

    // A server without TLS when TLS is asked for: nothing goes out in the clear.
    c.ssl = true;
    // This server offers no TLS, so with ssl set the send must fail, and the description names
    // STARTTLS as the step that failed.
    e = Envia(c, Simple());
    EXPECT_EQ(e.Number, correo::kFalloEnvio);
    EXPECT_TRUE(e.Description.contains(S("STARTTLS"))) << e.Description.toStdString();
    c.ssl = false;

    // A closed port.
    c.servidor = S("127.0.0.1");
    // PuertoLibre gives a port with nothing listening, which must map to kSinConexion.
    c.puerto = QString::number(prueba::PuertoLibre());
    e = Envia(c, Simple());
    EXPECT_EQ(e.Number, correo::kSinConexion) << e.Description.toStdString();
    // No failed send above may have delivered a message.
    EXPECT_TRUE(s.Mensajes(0, 200).isEmpty());
}

// File names outside ASCII go in 7-bit headers that decode back to the name:
// RFC 2231 in the disposition, encoded words in the type's name.
TEST(CorreoSmtp, NonAsciiFileNamesTravelInSevenBitHeaders) {
    // ASCII names are quoted, with embedded quotes escaped by backslashes. Any non-ASCII character
    // switches to the filename* form with percent-encoded UTF-8, where blanks, ';' and '=' are
    // percent-encoded too.
    EXPECT_EQ(correo::ParametroArchivo(S("Repartos.PDF")), QByteArray("filename=\"Repartos.PDF\""));
    EXPECT_EQ(correo::ParametroArchivo(S("Peña1.PDF")), QByteArray("filename*=UTF-8''Pe%C3%B1a1.PDF"));
    EXPECT_EQ(correo::ParametroArchivo(S("a b;\"c\".pdf")), QByteArray("filename=\"a b;\\\"c\\\".pdf\""));
    EXPECT_EQ(correo::ParametroArchivo(S("ñ b;=.pdf")), QByteArray("filename*=UTF-8''%C3%B1%20b%3B%3D.pdf"));

    prueba::ServidorSmtp s;
    INICIA(s, prueba::ServidorSmtp::Opciones{});
    QTemporaryDir dir;
    const QString foto = dir.filePath(S("logoñ.png"));
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(foto, "PNG"));
    const QString pdf = dir.filePath(S("Peña1.PDF"));
    Escribe(pdf, "%PDF-1.4\n");
    // A long non-ASCII name with a blank and the euro sign, to check that length does not break
    // decoding on the server.
    const QString largo = dir.filePath(S("Año ") + QString(60, QChar(0x00E9)) + S(" €.txt"));
    Escribe(largo, "x");
    const correo::Configuracion c = Local(s);
    correo::Mensaje m = Simple();
    m.CuerpoHtml = S("<img src=\"cid:f0\">");
    m.relacionadas = {{foto, S("f0")}};
    m.adjuntos = {pdf, largo};
    const rt::ErrorEjecucion e = Envia(c, m);
    ASSERT_EQ(e.Number, 0) << e.Description.toStdString();
    const QList<QJsonObject> r = s.Mensajes(1);
    ASSERT_EQ(r.size(), 1);
    // The server must report the whole message as seven-bit.
    EXPECT_TRUE(r[0].value(S("siete_bits")).toBool());
    const QList<QJsonObject> p = prueba::ServidorSmtp::Partes(r[0]);
    ASSERT_EQ(p.size(), 4);
    const QStringList nombres{S("logoñ.png"), S("Peña1.PDF"), QFileInfo(largo).fileName()};
    // For the picture and both attachments, the name under both the archivo and nombre keys must
    // decode to the original file name.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p[i + 1].value(S("archivo")).toString(), nombres[i]);
        EXPECT_EQ(p[i + 1].value(S("nombre")).toString(), nombres[i]);
    }
    EXPECT_EQ(p[1].value(S("disposicion")).toString(), S("inline"));
    EXPECT_EQ(p[1].value(S("content_id")).toString(), S("<f0>"));
    EXPECT_EQ(p[2].value(S("disposicion")).toString(), S("attachment"));
}

// A server that stops answering after the message data: the send fails within
// the bound, saying what it waited for; the progress function saw each step
// and can cancel.
TEST(CorreoSmtp, ASilentServerFailsWithinTheBoundAndASendCanBeCancelled) {
    prueba::ServidorSmtp s;
    prueba::ServidorSmtp::Opciones o;
    // mudo makes the server go silent after the message data, and segundosSinRespuesta of 2 bounds
    // each wait.
    o.mudo = true;
    INICIA(s, o);
    correo::Configuracion c = Local(s);
    c.segundosSinRespuesta = 2;
    QStringList pasos;
    // avance is called with a description of each wait, often the same one repeatedly. Only
    // changes are recorded, and returning true lets the send go on.
    c.avance = [&](const QString& espera) {
        if (pasos.isEmpty() || pasos.last() != espera) pasos << espera;
        return true;
    };
    QElapsedTimer t;
    t.start();
    rt::ErrorEjecucion e = Envia(c, Simple());
    // 15 seconds leaves room beyond the 2-second limit for connecting and the earlier steps.
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_EQ(e.Number, correo::kFalloEnvio);
    // The description must name the step waited on, the amount sent and the limit in seconds.
    EXPECT_TRUE(e.Description.contains(S("dejó de responder (esperando la respuesta del servidor al mensaje (1 KB enviados), 2 segundos")))
        << e.Description.toStdString();
    ASSERT_FALSE(pasos.isEmpty());
    EXPECT_EQ(pasos.last(), S("Esperando la respuesta del servidor al mensaje (1 KB enviados)"));

    // Here the limit is long, but avance returns false once the wait for the reply to the message
    // begins. The send must therefore end quickly with the cancel message instead of a timeout.
    c.segundosSinRespuesta = 60;
    c.avance = [&](const QString& espera) { return !espera.startsWith(S("Esperando la respuesta del servidor al mensaje")); };
    t.restart();
    e = Envia(c, Simple());
    EXPECT_LT(t.elapsed(), 15000);
    EXPECT_EQ(e.Number, correo::kFalloEnvio);
    EXPECT_EQ(e.Description, S("Envío cancelado por el operador"));
}
