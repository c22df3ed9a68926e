#include "platform/mail.h"

#include "platform/runtime.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace correo {

namespace {

void IniciaCurl() {
    static std::once_flag una;
    std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool EsAscii(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 126 || (c.unicode() < 32 && c != QLatin1Char('\t'))) return false;
    return true;
}

QByteArray TipoPorExtension(const QString& ruta) {
    const QString e = QFileInfo(ruta).suffix().toLower();
    if (e == QLatin1String("png")) return "image/png";
    if (e == QLatin1String("jpg") || e == QLatin1String("jpeg")) return "image/jpeg";
    if (e == QLatin1String("gif")) return "image/gif";
    if (e == QLatin1String("bmp")) return "image/bmp";
    if (e == QLatin1String("webp")) return "image/webp";
    if (e == QLatin1String("pdf")) return "application/pdf";
    if (e == QLatin1String("htm") || e == QLatin1String("html")) return "text/html";
    if (e == QLatin1String("css")) return "text/css";
    if (e == QLatin1String("txt")) return "text/plain";
    if (e == QLatin1String("xml")) return "application/xml";
    if (e == QLatin1String("zip")) return "application/zip";
    return "application/octet-stream";
}

// A header parameter in quotes, with quotes and backslashes escaped.
QByteArray Entrecomillado(const QString& s) {
    QByteArray b = SinSaltos(s).toUtf8();
    b.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + b + '"';
}

// Owners of libcurl's objects, released whatever happens.
struct Curl {
    CURL* h = curl_easy_init();
    ~Curl() { if (h) curl_easy_cleanup(h); }
};
struct Lista {
    curl_slist* l = nullptr;
    void Agrega(const QByteArray& s) { l = curl_slist_append(l, s.constData()); }
    ~Lista() { if (l) curl_slist_free_all(l); }
};
struct Mime {
    curl_mime* m = nullptr;
    ~Mime() { if (m) curl_mime_free(m); }
};

// libcurl's trace with the AUTH exchange hidden.
struct Traza {
    std::function<void(const QString&)> salida;
    bool enAuth = false;
};

int Depura(CURL*, curl_infotype tipo, char* datos, size_t largo, void* usuario) {
    auto* t = static_cast<Traza*>(usuario);
    const QByteArray linea = QByteArray(datos, qsizetype(largo)).trimmed();
    switch (tipo) {
    case CURLINFO_TEXT: t->salida(QStringLiteral("* ") + QString::fromUtf8(linea)); break;
    case CURLINFO_HEADER_OUT:
        if (linea.toUpper().startsWith("AUTH")) t->enAuth = true;
        if (t->enAuth) t->salida(QStringLiteral("> [autenticación oculta]"));
        else t->salida(QStringLiteral("> ") + QString::fromUtf8(linea));
        break;
    case CURLINFO_HEADER_IN:
        if (t->enAuth && (linea.startsWith("235") || linea.startsWith('4') || linea.startsWith('5'))) t->enAuth = false;
        t->salida(QStringLiteral("< ") + QString::fromUtf8(linea));
        break;
    default: break;  // message data and TLS records are not traced
    }
    return 0;
}

[[noreturn]] void Falla(long numero, const QString& texto) {
    throw rt::ErrorEjecucion(numero, texto, QStringLiteral("Correo"));
}

[[noreturn]] void FallaCurl(CURLcode r, const QByteArray& buffer, const QString& servidor, const QString& puerto) {
    const QString detalle = QString::fromUtf8(buffer.isEmpty() ? QByteArray(curl_easy_strerror(r)) : buffer);
    const QString destino = servidor + QLatin1Char(':') + puerto;
    switch (r) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        Falla(kSinConexion, QStringLiteral("No se pudo conectar con el servidor de correo ") + destino + QStringLiteral(" (") +
                                detalle + QLatin1Char(')'));
    case CURLE_LOGIN_DENIED:
        Falla(kRechazado, QStringLiteral("El servidor de correo rechazó el usuario o la contraseña (") + detalle + QLatin1Char(')'));
    case CURLE_USE_SSL_FAILED:
        Falla(kFalloEnvio, QStringLiteral("El servidor de correo ") + destino +
                               QStringLiteral(" no ofrece una conexión segura (STARTTLS)"));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        Falla(kFalloEnvio, QStringLiteral("El certificado del servidor de correo no es válido (") + detalle + QLatin1Char(')'));
    case CURLE_SSL_CONNECT_ERROR:
        Falla(kFalloEnvio, QStringLiteral("No se pudo establecer la conexión segura con ") + destino + QStringLiteral(" (") +
                               detalle + QLatin1Char(')'));
    case CURLE_READ_ERROR:
        Falla(kAdjuntoInexistente, QStringLiteral("No se pudo leer un archivo del mensaje (") + detalle + QLatin1Char(')'));
    default: break;
    }
    if (buffer.startsWith("MAIL failed"))
        Falla(kRechazado, QStringLiteral("El servidor de correo rechazó la dirección del remitente (") + detalle + QLatin1Char(')'));
    if (buffer.startsWith("RCPT failed"))
        Falla(kDestinatarioRechazado,
              QStringLiteral("El servidor de correo rechazó la dirección del destinatario (") + detalle + QLatin1Char(')'));
    Falla(kFalloEnvio, QStringLiteral("No se pudo enviar el correo (") + detalle + QLatin1Char(')'));
}

// A file part of the message: a regular file, read when the message is sent.
void ParteArchivo(curl_mimepart* p, const QString& ruta) {
    const QFileInfo fi(ruta);
    if (!fi.isFile() || !fi.isReadable())
        Falla(kAdjuntoInexistente, QStringLiteral("No se encontró el archivo: ") + ruta);
    curl_mime_filedata(p, QFile::encodeName(fi.absoluteFilePath()).constData());
    curl_mime_type(p, TipoPorExtension(ruta).constData());
    curl_mime_encoder(p, "base64");
}

}  // namespace

QString SinSaltos(const QString& s) {
    QString r = s;
    r.remove(QLatin1Char('\r'));
    r.remove(QLatin1Char('\n'));
    return r;
}

QString DireccionDe(const QString& s) {
    const QString t = SinSaltos(s);
    const qsizetype a = t.lastIndexOf(QLatin1Char('<'));
    const qsizetype b = t.lastIndexOf(QLatin1Char('>'));
    if (a >= 0 && b > a) return t.mid(a + 1, b - a - 1).trimmed();
    return t.trimmed();
}

QStringList Direcciones(const QString& lista) {
    QStringList r;
    QString l = SinSaltos(lista);
    l.replace(QLatin1Char(','), QLatin1Char(';'));
    for (const QString& p : l.split(QLatin1Char(';'))) {
        const QString d = DireccionDe(p);
        if (!d.isEmpty()) r << d;
    }
    return r;
}

QByteArray PalabrasCodificadas(const QString& s) {
    const QString t = SinSaltos(s);
    if (EsAscii(t)) return t.toUtf8();
    // Pieces of at most 45 bytes (60 in base64), never cutting a character.
    QByteArray r;
    QByteArray pieza;
    auto cierra = [&] {
        if (pieza.isEmpty()) return;
        if (!r.isEmpty()) r += ' ';
        r += "=?UTF-8?B?" + pieza.toBase64() + "?=";
        pieza.clear();
    };
    for (qsizetype i = 0; i < t.size(); ++i) {
        QString c(t.at(i));
        if (t.at(i).isHighSurrogate() && i + 1 < t.size()) c += t.at(++i);
        const QByteArray b = c.toUtf8();
        if (pieza.size() + b.size() > 45) cierra();
        pieza += b;
    }
    cierra();
    return r;
}

QByteArray CabeceraDireccion(const QString& s) {
    const QString t = SinSaltos(s);
    const QString direccion = DireccionDe(t);
    const qsizetype a = t.lastIndexOf(QLatin1Char('<'));
    QString nombre = a > 0 ? t.left(a).trimmed() : QString();
    if (nombre.size() >= 2 && nombre.startsWith(QLatin1Char('"')) && nombre.endsWith(QLatin1Char('"')))
        nombre = nombre.mid(1, nombre.size() - 2);
    if (nombre.isEmpty()) return '<' + direccion.toUtf8() + '>';
    const QByteArray n = EsAscii(nombre) ? Entrecomillado(nombre) : PalabrasCodificadas(nombre);
    return n + " <" + direccion.toUtf8() + '>';
}

void Enviar(const Configuracion& c, const Mensaje& m) {
    IniciaCurl();
    const QString servidor = c.servidor.trimmed();
    const QString puerto = c.puerto.trimmed().isEmpty() ? QStringLiteral("25") : c.puerto.trimmed();
    const QString remitente = DireccionDe(m.De);
    const QStringList destinatarios = Direcciones(m.Para);
    if (servidor.isEmpty()) Falla(kFaltanDatos, QStringLiteral("Falta el servidor de correo saliente (SMTP)"));
    if (remitente.isEmpty()) Falla(kFaltanDatos, QStringLiteral("Falta la dirección del remitente"));
    if (destinatarios.isEmpty()) Falla(kFaltanDatos, QStringLiteral("Falta la dirección del destinatario"));
    bool ok = false;
    const int nPuerto = puerto.toInt(&ok);
    if (!ok || nPuerto <= 0 || nPuerto > 65535) Falla(kFaltanDatos, QStringLiteral("El puerto del servidor de correo no es válido: ") + puerto);
    for (const QString& a : m.adjuntos)
        if (!QFileInfo(a).isFile()) Falla(kAdjuntoInexistente, QStringLiteral("No se encontró el archivo adjunto: ") + a);

    Curl curl;
    if (!curl.h) Falla(kFalloEnvio, QStringLiteral("No se pudo iniciar el componente de correo"));
    CURL* h = curl.h;
    const bool implicito = c.ssl && nPuerto == c.puertoTlsImplicito;
    const QByteArray url = (implicito ? "smtps://" : "smtp://") + servidor.toUtf8() + ':' + QByteArray::number(nPuerto);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(c.ssl ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    QByteArray ca, capath;
    if (!c.archivoCA.trimmed().isEmpty()) {
        // The site's own certificates join the system store.
        ca = QFile::encodeName(c.archivoCA.trimmed());
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
        char* ruta = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_CAPATH, &ruta) == CURLE_OK && ruta) capath = ruta;
        if (capath.isEmpty()) capath = "/etc/ssl/certs";
        curl_easy_setopt(h, CURLOPT_CAPATH, capath.constData());
    }
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(c.segundosConexion > 0 ? c.segundosConexion : 30));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 120L);
    const QByteArray usuario = c.usuario.toUtf8();
    const QByteArray clave = c.clave.toUtf8();
    QByteArray opcionesAuth;
    if (c.autenticar && !c.usuario.trimmed().isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, clave.constData());
        if (!c.mecanismoAuth.isEmpty()) {
            opcionesAuth = "AUTH=" + c.mecanismoAuth.toUtf8();
            curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, opcionesAuth.constData());
        }
    }
    Traza traza{c.traza};
    if (c.traza) {
        curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, Depura);
        curl_easy_setopt(h, CURLOPT_DEBUGDATA, &traza);
        curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    }

    const QByteArray desde = '<' + remitente.toUtf8() + '>';
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, desde.constData());
    Lista rcpt;
    for (const QString& d : destinatarios) rcpt.Agrega('<' + d.toUtf8() + '>');
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.l);

    Lista cabeceras;
    QByteArray para;
    for (const QString& d : destinatarios) para += (para.isEmpty() ? "" : ", ") + ('<' + d.toUtf8() + '>');
    const QString dominio = remitente.contains(QLatin1Char('@')) ? remitente.section(QLatin1Char('@'), -1) : QStringLiteral("localhost");
    cabeceras.Agrega("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8());
    cabeceras.Agrega("From: " + CabeceraDireccion(m.De));
    cabeceras.Agrega("To: " + para);
    cabeceras.Agrega("Subject: " + PalabrasCodificadas(m.Asunto));
    cabeceras.Agrega("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + '@' +
                     SinSaltos(dominio).toUtf8() + '>');
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabeceras.l);

    Mime mime;
    mime.m = curl_mime_init(h);
    const QByteArray html = m.CuerpoHtml.toUtf8();
    std::vector<std::unique_ptr<Lista>> cabecerasPartes;
    auto parteHtml = [&](curl_mime* dentro) {
        curl_mimepart* p = curl_mime_addpart(dentro);
        curl_mime_data(p, html.constData(), size_t(html.size()));
        curl_mime_type(p, "text/html; charset=UTF-8");
        curl_mime_encoder(p, "quoted-printable");
    };
    if (m.relacionadas.isEmpty()) {
        parteHtml(mime.m);
    } else {
        curl_mime* rel = curl_mime_init(h);
        parteHtml(rel);
        for (const ParteRelacionada& r : m.relacionadas) {
            curl_mimepart* p = curl_mime_addpart(rel);
            ParteArchivo(p, r.ruta);
            auto l = std::make_unique<Lista>();
            l->Agrega("Content-ID: <" + SinSaltos(r.contentId).toUtf8() + '>');
            l->Agrega("Content-Disposition: inline; filename=" + Entrecomillado(QFileInfo(r.ruta).fileName()));
            curl_mime_headers(p, l->l, 0);
            cabecerasPartes.push_back(std::move(l));
        }
        curl_mimepart* p = curl_mime_addpart(mime.m);
        if (curl_mime_subparts(p, rel) != CURLE_OK) {
            curl_mime_free(rel);
            Falla(kFalloEnvio, QStringLiteral("No se pudo armar el mensaje"));
        }
        curl_mime_type(p, "multipart/related; type=\"text/html\"");
    }
    for (const QString& a : m.adjuntos) ParteArchivo(curl_mime_addpart(mime.m), a);
    curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.m);

    char buffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, buffer);
    const CURLcode r = curl_easy_perform(h);
    if (r != CURLE_OK) FallaCurl(r, QByteArray(buffer), servidor, QString::number(nPuerto));
}

}  // namespace correo
