#include "platform/mail.h"

#include "platform/runtime.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <curl/curl.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>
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

}  // namespace

QByteArray ParametroArchivo(const QString& nombre) {
    const QString n = SinSaltos(nombre);
    if (EsAscii(n)) return "filename=" + Entrecomillado(n);
    // RFC 2231: charset, empty language, then the UTF-8 bytes, those outside
    // the token characters percent-encoded.
    return "filename*=UTF-8''" + n.toUtf8().toPercentEncoding("!#$&+.^_`|~-");
}

namespace {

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

// The state of a send, followed through libcurl's trace on the thread that
// runs it: the AUTH exchange hidden in the trace given to the caller, what the
// send waits for, and when the server last answered or took data. The
// caller's thread reads it to show progress and to watch for a hung server.
struct Traza {
    std::function<void(const QString&)> salida;
    bool enAuth = false;
    QElapsedTimer reloj;
    std::atomic<qint64> ultimoAvance{0};  // ms of `reloj`
    std::atomic<curl_off_t> enviados{0};
    std::atomic<bool> cancelar{false};
    std::atomic<bool> sinRespuesta{false};
    std::exception_ptr excepcion;  // from the trace function, thrown again on the caller's thread
    mutable std::mutex m;
    QString espera = QStringLiteral("Conectando con el servidor de correo");
    curl_socket_t socket = CURL_SOCKET_BAD;

    void Espera(const QString& texto) {
        {
            std::lock_guard<std::mutex> l(m);
            espera = texto;
        }
        Avanza();
    }
    QString Esperando() const {
        std::lock_guard<std::mutex> l(m);
        // Message data that stopped moving: all of it is out, or the server
        // takes no more; either way the send waits for the server.
        if (espera.startsWith(QLatin1String("Enviando el mensaje")) && reloj.elapsed() - ultimoAvance > 1000)
            return QStringLiteral("Esperando la respuesta del servidor al mensaje (%1 KB enviados)").arg((enviados + 1023) / 1024);
        return espera;
    }
    void Avanza() { ultimoAvance = reloj.elapsed(); }
    // What the send waits for once `comando` has gone to the server.
    void Enviado(const QByteArray& comando) {
        const QByteArray c = comando.left(10).toUpper();
        if (c.startsWith("EHLO") || c.startsWith("HELO")) Espera(QStringLiteral("Esperando la presentación del servidor"));
        else if (c.startsWith("STARTTLS")) Espera(QStringLiteral("Estableciendo la conexión segura"));
        else if (c.startsWith("AUTH")) Espera(QStringLiteral("Esperando la validación del usuario"));
        else if (c.startsWith("MAIL")) Espera(QStringLiteral("Esperando que el servidor acepte el remitente"));
        else if (c.startsWith("RCPT")) Espera(QStringLiteral("Esperando que el servidor acepte el destinatario"));
        else if (c.startsWith("DATA")) Espera(QStringLiteral("Esperando que el servidor reciba el mensaje"));
        else if (c.startsWith("QUIT")) Espera(QStringLiteral("Cerrando la conexión"));
        else Avanza();
    }
    // Ends the connection under the send: libcurl waits for the server's last
    // answer without calling back, so a cancel or a hung server needs this.
    void Corta() {
        std::lock_guard<std::mutex> l(m);
        if (socket != CURL_SOCKET_BAD) ::shutdown(socket, SHUT_RDWR);
    }
};

int Depura(CURL*, curl_infotype tipo, char* datos, size_t largo, void* usuario) noexcept {
    auto* t = static_cast<Traza*>(usuario);
    try {
        const QByteArray linea = QByteArray(datos, qsizetype(qMin<size_t>(largo, 4096))).trimmed();
        switch (tipo) {
        case CURLINFO_TEXT:
            if (linea.startsWith("Connected to")) t->Espera(QStringLiteral("Esperando el saludo del servidor"));
            if (t->salida) t->salida(QStringLiteral("* ") + QString::fromUtf8(linea));
            break;
        case CURLINFO_HEADER_OUT:
            t->Enviado(linea);
            if (linea.toUpper().startsWith("AUTH")) t->enAuth = true;
            if (!t->salida) break;
            if (t->enAuth) t->salida(QStringLiteral("> [autenticación oculta]"));
            else t->salida(QStringLiteral("> ") + QString::fromUtf8(linea));
            break;
        case CURLINFO_HEADER_IN:
            t->Avanza();
            if (t->enAuth && (linea.startsWith("235") || linea.startsWith('4') || linea.startsWith('5'))) t->enAuth = false;
            if (t->salida) t->salida(QStringLiteral("< ") + QString::fromUtf8(linea));
            break;
        default: break;  // message data and TLS records are not traced
        }
    } catch (...) {
        if (!t->excepcion) t->excepcion = std::current_exception();
    }
    return 0;
}

// Called by libcurl as data moves and about once a second otherwise.
int Progreso(void* usuario, curl_off_t, curl_off_t, curl_off_t, curl_off_t subidos) noexcept {
    auto* t = static_cast<Traza*>(usuario);
    if (subidos != t->enviados) {
        t->enviados = subidos;
        try {
            t->Espera(QStringLiteral("Enviando el mensaje (%1 KB)").arg((subidos + 1023) / 1024));
        } catch (...) {
            return 1;
        }
    }
    return t->cancelar ? 1 : 0;
}

// The socket of the connection is kept so that the caller's thread can end it.
curl_socket_t AbreSocket(void* usuario, curlsocktype, curl_sockaddr* d) noexcept {
    auto* t = static_cast<Traza*>(usuario);
    const curl_socket_t s = ::socket(d->family, d->socktype, d->protocol);
    std::lock_guard<std::mutex> l(t->m);
    t->socket = s;
    return s;
}

int CierraSocket(void* usuario, curl_socket_t s) noexcept {
    auto* t = static_cast<Traza*>(usuario);
    std::lock_guard<std::mutex> l(t->m);
    if (t->socket == s) t->socket = CURL_SOCKET_BAD;
    return ::close(s);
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
// Its name goes in 7-bit headers (the message never asks for SMTPUTF8): the
// disposition's filename by RFC 2231, the type's name as encoded words for the
// clients that read only that one. `disposicion` is "attachment" or "inline";
// `cabeceras` receives the part's own header lines.
void ParteArchivo(curl_mimepart* p, const QString& ruta, const char* disposicion, Lista& cabeceras) {
    const QFileInfo fi(ruta);
    if (!fi.isFile() || !fi.isReadable())
        Falla(kAdjuntoInexistente, QStringLiteral("No se encontró el archivo: ") + ruta);
    curl_mime_filedata(p, QFile::encodeName(fi.absoluteFilePath()).constData());
    // curl would write the file's name raw; ours goes in the headers below.
    curl_mime_filename(p, nullptr);
    const QString nombre = SinSaltos(fi.fileName());
    const QByteArray tipo = TipoPorExtension(ruta) + "; name=" +
                            (EsAscii(nombre) ? Entrecomillado(nombre) : '"' + PalabrasCodificadas(nombre) + '"');
    curl_mime_type(p, tipo.constData());
    curl_mime_encoder(p, "base64");
    cabeceras.Agrega(QByteArray("Content-Disposition: ") + disposicion + "; " + ParametroArchivo(nombre));
    curl_mime_headers(p, cabeceras.l, 0);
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

namespace {

// Where the message goes, checked before anything is sent.
struct Destino {
    QString servidor;
    int puerto = 25;
    QString remitente;
    QStringList destinatarios;
};

int SegundosSinRespuesta(const Configuracion& c) { return c.segundosSinRespuesta > 0 ? c.segundosSinRespuesta : 60; }

Destino Valida(const Configuracion& c, const Mensaje& m) {
    Destino d;
    d.servidor = c.servidor.trimmed();
    const QString puerto = c.puerto.trimmed().isEmpty() ? QStringLiteral("25") : c.puerto.trimmed();
    d.remitente = DireccionDe(m.De);
    d.destinatarios = Direcciones(m.Para);
    if (d.servidor.isEmpty()) Falla(kFaltanDatos, QStringLiteral("Falta el servidor de correo saliente (SMTP)"));
    if (d.remitente.isEmpty()) Falla(kFaltanDatos, QStringLiteral("Falta la dirección del remitente"));
    if (d.destinatarios.isEmpty()) Falla(kFaltanDatos, QStringLiteral("Falta la dirección del destinatario"));
    bool ok = false;
    d.puerto = puerto.toInt(&ok);
    if (!ok || d.puerto <= 0 || d.puerto > 65535) Falla(kFaltanDatos, QStringLiteral("El puerto del servidor de correo no es válido: ") + puerto);
    for (const QString& a : m.adjuntos)
        if (!QFileInfo(a).isFile()) Falla(kAdjuntoInexistente, QStringLiteral("No se encontró el archivo adjunto: ") + a);
    return d;
}

// The server, TLS with verified certificates, the time bounds and the login.
// libcurl copies every text option, so none of them has to outlive this.
void ConfiguraConexion(CURL* h, const Configuracion& c, const Destino& d) {
    const bool implicito = c.ssl && d.puerto == c.puertoTlsImplicito;
    const QByteArray url = (implicito ? "smtps://" : "smtp://") + d.servidor.toUtf8() + ':' + QByteArray::number(d.puerto);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(c.ssl ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!c.archivoCA.trimmed().isEmpty()) {
        // The site's own certificates join the system store.
        const QByteArray ca = QFile::encodeName(c.archivoCA.trimmed());
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
        QByteArray capath;
        char* ruta = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_CAPATH, &ruta) == CURLE_OK && ruta) capath = ruta;
        if (capath.isEmpty()) capath = "/etc/ssl/certs";
        curl_easy_setopt(h, CURLOPT_CAPATH, capath.constData());
    }
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(c.segundosConexion > 0 ? c.segundosConexion : 30));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(SegundosSinRespuesta(c)));
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(SegundosSinRespuesta(c)));
    if (c.autenticar && !c.usuario.trimmed().isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, c.usuario.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, c.clave.toUtf8().constData());
        if (!c.mecanismoAuth.isEmpty())
            curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, ("AUTH=" + c.mecanismoAuth.toUtf8()).constData());
    }
}

// The trace is always followed (it tells what the send waits for); it is
// handed on only when the caller asked for it.
void SigueTraza(CURL* h, Traza& traza) {
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, Depura);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &traza);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progreso);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &traza);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, AbreSocket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &traza);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, CierraSocket);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, &traza);
}

// The envelope (MAIL FROM, RCPT TO) and the message's own headers; the lists
// must live until the send ends.
void ConfiguraSobre(CURL* h, const Destino& d, const Mensaje& m, Lista& rcpt, Lista& cabeceras) {
    const QByteArray desde = '<' + d.remitente.toUtf8() + '>';
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, desde.constData());
    for (const QString& a : d.destinatarios) rcpt.Agrega('<' + a.toUtf8() + '>');
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.l);

    QByteArray para;
    for (const QString& a : d.destinatarios) para += (para.isEmpty() ? "" : ", ") + ('<' + a.toUtf8() + '>');
    const QString dominio =
        d.remitente.contains(QLatin1Char('@')) ? d.remitente.section(QLatin1Char('@'), -1) : QStringLiteral("localhost");
    cabeceras.Agrega("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toUtf8());
    cabeceras.Agrega("From: " + CabeceraDireccion(m.De));
    cabeceras.Agrega("To: " + para);
    cabeceras.Agrega("Subject: " + PalabrasCodificadas(m.Asunto));
    cabeceras.Agrega("Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + '@' +
                     SinSaltos(dominio).toUtf8() + '>');
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabeceras.l);
}

// The body: the HTML part (inside multipart/related with its pictures when it
// has any), then the attachments. What it is built from must live until the
// send ends: `html` and the parts' header lists.
struct Cuerpo {
    Mime mime;
    QByteArray html;
    std::vector<std::unique_ptr<Lista>> cabecerasPartes;
};

void ArmaCuerpo(CURL* h, const Mensaje& m, Cuerpo& cuerpo) {
    cuerpo.mime.m = curl_mime_init(h);
    cuerpo.html = m.CuerpoHtml.toUtf8();
    auto parteHtml = [&](curl_mime* dentro) {
        curl_mimepart* p = curl_mime_addpart(dentro);
        curl_mime_data(p, cuerpo.html.constData(), size_t(cuerpo.html.size()));
        curl_mime_type(p, "text/html; charset=UTF-8");
        curl_mime_encoder(p, "quoted-printable");
    };
    if (m.relacionadas.isEmpty()) {
        parteHtml(cuerpo.mime.m);
    } else {
        curl_mime* rel = curl_mime_init(h);
        parteHtml(rel);
        for (const ParteRelacionada& r : m.relacionadas) {
            auto l = std::make_unique<Lista>();
            l->Agrega("Content-ID: <" + SinSaltos(r.contentId).toUtf8() + '>');
            ParteArchivo(curl_mime_addpart(rel), r.ruta, "inline", *l);
            cuerpo.cabecerasPartes.push_back(std::move(l));
        }
        curl_mimepart* p = curl_mime_addpart(cuerpo.mime.m);
        if (curl_mime_subparts(p, rel) != CURLE_OK) {
            curl_mime_free(rel);
            Falla(kFalloEnvio, QStringLiteral("No se pudo armar el mensaje"));
        }
        curl_mime_type(p, "multipart/related; type=\"text/html\"");
    }
    for (const QString& a : m.adjuntos) {
        cuerpo.cabecerasPartes.push_back(std::make_unique<Lista>());
        ParteArchivo(curl_mime_addpart(cuerpo.mime.m), a, "attachment", *cuerpo.cabecerasPartes.back());
    }
    curl_easy_setopt(h, CURLOPT_MIMEPOST, cuerpo.mime.m);
}

// Runs the send on a thread of its own while this one watches it: the caller's
// progress (and cancel) about ten times a second, and a step that waits longer
// than the bound without the server answering or taking data. `esperaAlCortar`
// receives what the send waited for when it was cut.
CURLcode EnviaVigilado(CURL* h, const Configuracion& c, Traza& traza, QString& esperaAlCortar) {
    const int segundosSinRespuesta = SegundosSinRespuesta(c);
    CURLcode r = CURLE_OK;
    std::mutex mFin;
    std::condition_variable fin;
    bool terminado = false;
    std::thread envio([&] {
        const CURLcode resultado = curl_easy_perform(h);
        std::lock_guard<std::mutex> l(mFin);
        r = resultado;
        terminado = true;
        fin.notify_all();
    });
    const auto corta = [&](bool porTiempo) {
        if (traza.cancelar) return;
        esperaAlCortar = traza.Esperando();
        traza.sinRespuesta = porTiempo;
        traza.cancelar = true;
        traza.Corta();
    };
    std::exception_ptr delLlamador;
    std::unique_lock<std::mutex> l(mFin);
    while (!fin.wait_for(l, std::chrono::milliseconds(100), [&] { return terminado; })) {
        l.unlock();
        if (traza.reloj.elapsed() - traza.ultimoAvance > qint64(segundosSinRespuesta) * 1000) corta(true);
        if (c.avance && !traza.cancelar) {
            try {
                if (!c.avance(traza.Esperando())) corta(false);
            } catch (...) {
                delLlamador = std::current_exception();
                corta(false);
            }
        }
        l.lock();
    }
    l.unlock();
    envio.join();
    if (delLlamador) std::rethrow_exception(delLlamador);
    return r;
}

// The outcome of the send: nothing when the server took the message, else the failure.
void InformaResultado(CURLcode r, const Traza& traza, const QString& esperaAlCortar, const char* buffer,
                      const Configuracion& c, const Destino& d) {
    if (traza.excepcion) std::rethrow_exception(traza.excepcion);
    if (r == CURLE_OK && !traza.cancelar) return;
    if (traza.sinRespuesta || r == CURLE_OPERATION_TIMEDOUT) {
        const QString espera = esperaAlCortar.isEmpty() ? traza.Esperando() : esperaAlCortar;
        // A connection that never came up is reported as such.
        if (!traza.sinRespuesta && espera.startsWith(QLatin1String("Conectando")))
            FallaCurl(r, QByteArray(buffer), d.servidor, QString::number(d.puerto));
        Falla(kFalloEnvio, QStringLiteral("El servidor de correo %1:%2 dejó de responder (%3, %4 segundos sin respuesta)")
                               .arg(d.servidor)
                               .arg(d.puerto)
                               .arg(espera.left(1).toLower() + espera.mid(1))
                               .arg(SegundosSinRespuesta(c)));
    }
    if (traza.cancelar) Falla(kFalloEnvio, QStringLiteral("Envío cancelado por el operador"));
    FallaCurl(r, QByteArray(buffer), d.servidor, QString::number(d.puerto));
}

}  // namespace

void Enviar(const Configuracion& c, const Mensaje& m) {
    IniciaCurl();
    const Destino d = Valida(c, m);
    Curl curl;
    if (!curl.h) Falla(kFalloEnvio, QStringLiteral("No se pudo iniciar el componente de correo"));
    ConfiguraConexion(curl.h, c, d);
    Traza traza;
    traza.salida = c.traza;
    traza.reloj.start();
    SigueTraza(curl.h, traza);
    Lista rcpt, cabeceras;
    ConfiguraSobre(curl.h, d, m, rcpt, cabeceras);
    Cuerpo cuerpo;
    ArmaCuerpo(curl.h, m, cuerpo);
    char buffer[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(curl.h, CURLOPT_ERRORBUFFER, buffer);
    QString esperaAlCortar;
    const CURLcode r = EnviaVigilado(curl.h, c, traza, esperaAlCortar);
    InformaResultado(r, traza, esperaAlCortar, buffer, c, d);
}

}  // namespace correo
