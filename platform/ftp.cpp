/*
 * Runs FTP over one reused libcurl easy handle. Conectar logs in and reads the login directory;
 * every later call resets the handle through Preparar, sets its own URL and callbacks, and runs
 * one curl_easy_perform. Server replies arrive line by line through Impl's header callback, which
 * joins multi-line replies and keeps the last reply and its code. Resultado maps curl's result and
 * that code to the internet-API numbers, and Falla stores them for UltimoCodigo. Listings try
 * MLSD, remember whether the server knows it, and otherwise parse LIST as Unix or DOS lines.
 * Transfers run through Movimiento, whose callbacks buffer downloads, watch free disk space and
 * carry progress exceptions past curl.
 */
#include "platform/ftp.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>
#include <exception>
#include <memory>
#include <sys/statvfs.h>
#include <mutex>

namespace ftp {

// Codes with no case here, such as codigo::NoHayMasArchivos, get an empty string. Code 29 is what
// Bajar reports when the local device refuses bytes, and 30 is what Subir reports when the local
// device gives none.
QString MensajeCodigo(long codigo) {
    switch (codigo) {
    case 2: return QStringLiteral("El sistema no puede encontrar el archivo especificado.");
    case 5: return QStringLiteral("Acceso denegado.");
    case codigo::ManejadorInvalido: return QStringLiteral("Controlador no válido.");
    case codigo::SinMemoria: return QStringLiteral("No hay suficiente espacio de almacenamiento para procesar este comando.");
    case codigo::DiscoLleno: return QStringLiteral("No hay espacio suficiente en el disco.");
    case 29: return QStringLiteral("No se puede escribir en el dispositivo especificado.");
    case 30: return QStringLiteral("No se puede leer desde el dispositivo especificado.");
    case codigo::NombreInvalido:
        return QStringLiteral("La sintaxis del nombre de archivo, de directorio o de etiqueta del volumen no es correcta.");
    case codigo::TiempoAgotado: return QStringLiteral("Se ha agotado el tiempo de espera para la operación.");
    case codigo::ErrorExtendido: return QStringLiteral("El servidor ha devuelto información de error extendida.");
    case codigo::ErrorInterno: return QStringLiteral("Se ha producido un error interno.");
    case codigo::NombreNoResuelto: return QStringLiteral("No se puede resolver el nombre o la dirección del servidor.");
    case codigo::OperacionCancelada: return QStringLiteral("Se canceló la operación.");
    case codigo::NoSePuedeConectar: return QStringLiteral("No se puede establecer una conexión con el servidor.");
    case codigo::ConexionAbortada: return QStringLiteral("Se ha terminado la conexión con el servidor.");
    case codigo::TransferenciaEnCurso:
        return QStringLiteral("No se puede realizar la operación solicitada porque hay una transferencia en curso.");
    case codigo::CanalSeguro: return QStringLiteral("Error en el canal seguro con el servidor.");
    default: return QString();
    }
}

// ---- listings ---------------------------------------------------------------

namespace {

// Month abbreviation to number, ignoring case: "Jan" and "JAN" give 1. An unknown name gives
// indexOf's -1 plus 1, that is 0, so the QDate built from it is invalid and the entry keeps no
// time.
int Mes(const QString& m) {
    static const QStringList meses = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                      QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                      QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                      QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    return int(meses.indexOf(m.toLower())) + 1;
}

bool EsPuntoOPuntos(const QString& n) { return n == QLatin1String(".") || n == QLatin1String(".."); }

}  // namespace

// Tries the Unix pattern first, then the DOS one. A line matching neither, such as "total 12",
// gives nullopt, and so does a match whose name is empty, "." or "..".
std::optional<Entrada> AnalizaLineaLIST(const QString& linea, const QDateTime& ahora) {
    // Unix: "-rw-r--r--  1 owner group  510 Jan  1  2024 name" (group optional).
    static const QRegularExpression estiloUnix(QStringLiteral(
        R"(^([-dlbcps])([-rwxsStT]{9})\S*\s+\d+\s+\S+\s+(?:\S+\s+)?(\d+)\s+([A-Za-z]{3})\s+(\d{1,2})\s+(\d{1,2}:\d{2}|\d{4})\s(.*)$)"));
    // DOS: "01-01-24  10:00PM  <DIR>  name" or "01-01-2024  22:00  510 name".
    static const QRegularExpression dos(QStringLiteral(
        R"(^(\d{2})-(\d{2})-(\d{2}|\d{4})\s+(\d{1,2}):(\d{2})\s*([AaPp][Mm])?\s+(<DIR>|\d+)\s+(.*)$)"));
    // Trailing CR and LF are dropped so that CRLF listings match the `$` anchors and names carry
    // no stray '\r'.
    QString l = linea;
    while (l.endsWith(QLatin1Char('\r')) || l.endsWith(QLatin1Char('\n'))) l.chop(1);
    Entrada e;
    if (const auto m = estiloUnix.match(l); m.hasMatch()) {
        const QChar tipo = m.captured(1).at(0);
        e.directorio = tipo == QLatin1Char('d');
        // Index 1 of the nine permission letters is the owner's write bit. "rw-r--r--" has a 'w'
        // there and stays writable; "r--r--r--" is read-only. Directories are never marked
        // read-only.
        e.soloLectura = !e.directorio && m.captured(2).at(1) != QLatin1Char('w');
        e.tamano = m.captured(3).toLongLong();
        const int mes = Mes(m.captured(4));
        const int dia = m.captured(5).toInt();
        const QString hora = m.captured(6);
        QDate fecha;
        QTime t(0, 0);
        if (hora.contains(QLatin1Char(':'))) {
            // A one-digit hour is padded for the "hh:mm" format: "9:05" becomes "09:05".
            t = QTime::fromString(hora.rightJustified(5, QLatin1Char('0')), QStringLiteral("hh:mm"));
            // No year: the most recent such date that is not in the future.
            const QDate hoy = ahora.toUTC().date();
            fecha = QDate(hoy.year(), mes, dia);
            // A date more than one day after today is moved back a year, so a line for a later
            // month than today's is taken as last year's. The single day of slack allows for a
            // server whose clock is ahead of UTC. An impossible date, such as the 29th of February
            // in a non-leap year, stays invalid and leaves `modificado` unset.
            if (fecha.isValid() && fecha > hoy.addDays(1)) fecha = QDate(hoy.year() - 1, mes, dia);
        } else {
            fecha = QDate(hora.toInt(), mes, dia);
        }
        // Listing times carry no zone, so they are stored as UTC with no conversion.
        if (fecha.isValid()) e.modificado = QDateTime(fecha, t, Qt::UTC);
        e.nombre = m.captured(7);
        if (tipo == QLatin1Char('l')) {
            const qsizetype flecha = e.nombre.indexOf(QLatin1String(" -> "));
            // A symbolic link is listed as "name -> target", and only the part before the arrow is
            // kept as its name.
            if (flecha >= 0) e.nombre.truncate(flecha);
        }
    } else if (const auto d = dos.match(l); d.hasMatch()) {
        int anio = d.captured(3).toInt();
        // Two-digit years pivot at 70: "05" becomes 2005 and "85" becomes 1985.
        if (d.captured(3).size() == 2) anio += anio < 70 ? 2000 : 1900;
        int h = d.captured(4).toInt();
        const QString ampm = d.captured(6).toUpper();
        // Twelve-hour clock to 24-hour: "10:00PM" gives 22, "12:30AM" gives 0, and "12:30PM" stays
        // 12. With no AM/PM suffix the hour is taken as given.
        if (ampm == QLatin1String("PM") && h < 12) h += 12;
        if (ampm == QLatin1String("AM") && h == 12) h = 0;
        const QDate fecha(anio, d.captured(1).toInt(), d.captured(2).toInt());
        if (fecha.isValid()) e.modificado = QDateTime(fecha, QTime(h, d.captured(5).toInt()), Qt::UTC);
        e.directorio = d.captured(7) == QLatin1String("<DIR>");
        e.tamano = e.directorio ? 0 : d.captured(7).toLongLong();
        e.nombre = d.captured(8);
    } else {
        return std::nullopt;
    }
    if (e.nombre.isEmpty() || EsPuntoOPuntos(e.nombre)) return std::nullopt;
    // Any size a directory line shows is dropped, so directories always report 0.
    if (e.directorio) e.tamano = 0;
    return e;
}

// Each line is decoded as UTF-8 on its own, so a bad byte spoils only its own entry. `ahora` is
// used only for Unix lines that give no year.
QList<Entrada> AnalizaLIST(const QByteArray& texto, const QDateTime& ahora) {
    QList<Entrada> r;
    for (const QByteArray& l : texto.split('\n'))
        if (auto e = AnalizaLineaLIST(QString::fromUtf8(l), ahora)) r.append(*e);
    return r;
}

// Each MLSD line has facts up to the first blank and the name after it, so a name containing
// spaces survives whole. For example, "type=file;size=510; a b.txt" gives the name "a b.txt". Fact
// keys are compared in lower case.
QList<Entrada> AnalizaMLSD(const QByteArray& texto) {
    QList<Entrada> r;
    for (QByteArray l : texto.split('\n')) {
        while (l.endsWith('\r')) l.chop(1);
        // "fact=value;fact=value; name": the name follows the first blank.
        const qsizetype blanco = l.indexOf(' ');
        // A line with no blank, such as an empty last line, has no name and is skipped.
        if (blanco < 0) continue;
        const QString nombre = QString::fromUtf8(l.mid(blanco + 1));
        Entrada e;
        e.nombre = nombre;
        QString tipo;
        QString permisos;
        bool conPermisos = false;
        for (const QByteArray& hecho : l.left(blanco).split(';')) {
            const qsizetype igual = hecho.indexOf('=');
            // Skips an empty fact (the one after the trailing ';') and any fact with no key.
            if (igual <= 0) continue;
            const QByteArray clave = hecho.left(igual).toLower();
            const QString valor = QString::fromUtf8(hecho.mid(igual + 1));
            if (clave == "type") tipo = valor.toLower();
            else if (clave == "size" || clave == "sizd") {
                // A size that is not a count is unknown (0), never a negative code.
                bool ok = false;
                const qint64 t = valor.toLongLong(&ok);
                e.tamano = ok && t >= 0 ? t : 0;
            }
            else if (clave == "modify") {
                // Only the first 14 digits are read, so fractional seconds like
                // "20240101120000.123" are dropped. A malformed value leaves an invalid time.
                QDateTime t = QDateTime::fromString(valor.left(14), QStringLiteral("yyyyMMddHHmmss"));
                t.setTimeSpec(Qt::UTC);
                e.modificado = t;
            } else if (clave == "perm") {
                permisos = valor.toLower();
                conPermisos = true;
            }
        }
        // The "cdir" and "pdir" entries describe the listed directory and its parent, not its
        // contents, so they are left out.
        if (tipo == QLatin1String("cdir") || tipo == QLatin1String("pdir") || nombre.isEmpty() || EsPuntoOPuntos(nombre))
            continue;
        e.directorio = tipo == QLatin1String("dir");
        if (e.directorio) e.tamano = 0;
        // Read-only only when a "perm" fact was sent and it grants neither 'w' nor 'a'. Without
        // that fact, nothing is known and the file counts as writable.
        e.soloLectura = !e.directorio && conPermisos && !permisos.contains(QLatin1Char('w')) &&
                        !permisos.contains(QLatin1Char('a'));
        r.append(e);
    }
    return r;
}

// A CR, LF or NUL inside a path or command would split it into more than one command line on the
// control connection.
bool NombreRemotoValido(const QString& ruta) {
    return !ruta.contains(QLatin1Char('\r')) && !ruta.contains(QLatin1Char('\n')) && !ruta.contains(QChar(0));
}

// ---- connection -----------------------------------------------------------

namespace {

// The global libcurl setup runs once per process, however many Conexion objects are built or from
// which threads.
void IniciaCurl() {
    static std::once_flag una;
    std::call_once(una, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Per-handle state that the header callback fills. Every caller zeroes `ultimoCodigo` before a
// perform, so after it the value belongs to that operation (0 when no reply came).
struct Conexion::Impl {
    CURL* curl = nullptr;
    // The server's responses: a multi-line one is gathered until its last line.
    QStringList enCurso;
    QString codigoMulti;
    QString ultima;
    int ultimoCodigo = 0;
    bool vioAuthTLS = false;

    // curl's header callback. Returning anything other than tam*n makes curl abort the transfer,
    // which is how an exception in Linea becomes an ordinary failure.
    static size_t Cabecera(char* b, size_t tam, size_t n, void* ud) noexcept {
        try {
            static_cast<Impl*>(ud)->Linea(b, tam * n);
        } catch (...) {
            return 0;  // nothing may be thrown through curl: the transfer fails instead
        }
        return tam * n;
    }
    void Linea(const char* b, size_t largo) {
        Impl* d = this;
        // Only the first 4096 bytes of a reply line are decoded.
        QString linea = QString::fromUtf8(b, qsizetype(qMin<size_t>(largo, 4096)));
        while (linea.endsWith(QLatin1Char('\n')) || linea.endsWith(QLatin1Char('\r'))) linea.chop(1);
        // A reply line starts with three digits and then a space (final line) or '-' (more lines
        // follow).
        const bool conCodigo = linea.size() >= 4 && linea.at(0).isDigit() && linea.at(1).isDigit() &&
                               linea.at(2).isDigit() && (linea.at(3) == QLatin1Char(' ') || linea.at(3) == QLatin1Char('-'));
        // Inside a multi-line reply, every line is collected. It ends only at the same three-digit
        // code followed by a space: "230-Welcome", "text", "230 OK" become one reply with code
        // 230.
        if (!d->codigoMulti.isEmpty()) {
            d->enCurso << linea;
            if (conCodigo && linea.left(3) == d->codigoMulti && linea.at(3) == QLatin1Char(' ')) {
                d->Termina(d->enCurso.join(QStringLiteral("\r\n")));
                d->enCurso.clear();
                d->codigoMulti.clear();
            }
        } else if (conCodigo) {
            if (linea.at(3) == QLatin1Char('-')) {
                d->codigoMulti = linea.left(3);
                d->enCurso = {linea};
            } else {
                d->Termina(linea);
            }
        }
        // A reply of endless lines is kept to its last ones.
        if (d->enCurso.size() > 64) d->enCurso.remove(1, d->enCurso.size() - 64);
    }
    // `ultima` is capped at 2048 characters, and the code is taken from its first three. Code 234
    // is the acceptance of AUTH TLS, so seeing it means the control connection switched to TLS.
    void Termina(const QString& respuesta) {
        ultima = respuesta.left(2048);
        ultimoCodigo = respuesta.left(3).toInt();
        if (ultimoCodigo == 234) vioAuthTLS = true;
    }
};

Conexion::Conexion() : d_(std::make_unique<Impl>()) {
    IniciaCurl();
    // If curl_easy_init fails, `curl` stays null, and the destructor checks for that before
    // cleanup.
    d_->curl = curl_easy_init();
}

Conexion::~Conexion() {
    if (d_->curl) curl_easy_cleanup(d_->curl);
}

QString Conexion::Url(const QString& ruta, bool directorio) const {
    QString host = op_.servidor.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('['))) host = QLatin1Char('[') + host + QLatin1Char(']');
    QString camino = ruta;
    if (!camino.startsWith(QLatin1Char('/'))) camino.prepend(QLatin1Char('/'));
    if (directorio && !camino.endsWith(QLatin1Char('/'))) camino += QLatin1Char('/');
    // The path goes whole to the server (no CWD), so it starts with a second "/".
    return QStringLiteral("ftp://%1:%2/").arg(host).arg(op_.puerto) +
           QString::fromLatin1(QUrl::toPercentEncoding(camino, "/"));
}

// curl_easy_reset clears whatever the previous operation set (NOBODY, UPLOAD, QUOTE,
// CUSTOMREQUEST, callbacks). Each operation therefore starts from these shared options and adds
// only its own.
void Conexion::Preparar(void* c) {
    CURL* curl = static_cast<CURL*>(c);
    curl_easy_reset(curl);
    const QByteArray usuario = op_.usuario.toUtf8();
    const QByteArray clave = op_.clave.toUtf8();
    curl_easy_setopt(curl, CURLOPT_USERNAME, usuario.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, clave.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
    // Together with NOCWD, the path is sent exactly as built by Url, with no "." or ".." folding
    // and no CWD steps.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    // A null FTPPORT keeps passive mode, and "-" asks curl for active mode on its default address.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, op_.pasivo ? nullptr : "-");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(op_.segundosConexion));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, 60L);
    // A transfer that moves nothing for a minute has stalled.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl::Cabecera);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, d_.get());
    if (op_.usarTLS) {
        // CURLUSESSL_TRY carries on in plain text if the server refuses AUTH TLS. Conectar records
        // which case happened in tls_.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, op_.verificarCertificado ? 1L : 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, op_.verificarCertificado ? 2L : 0L);
        if (!op_.archivoCA.isEmpty()) {
            const QByteArray ca = op_.archivoCA.toLocal8Bit();
            curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
        }
    }
    // curl copies every string option, so the buffers may go now.
}

// Always returns false, so callers can report a failure with `return Falla(...)`. A later success
// does not clear `codigo_`.
bool Conexion::Falla(long codigo) {
    codigo_ = codigo;
    return false;
}

// The server's last reply is copied only on failure. curl errors with a clear meaning get their
// own code. Any other error becomes ErrorExtendido when the server's last reply was 400 or above,
// and `codigoPorDefecto` otherwise.
bool Conexion::Resultado(int rc, long codigoPorDefecto) {
    if (rc == CURLE_OK) return true;
    respuesta_ = d_->ultima;
    switch (rc) {
    case CURLE_COULDNT_CONNECT: return Falla(codigo::NoSePuedeConectar);
    case CURLE_COULDNT_RESOLVE_HOST: return Falla(codigo::NombreNoResuelto);
    case CURLE_OPERATION_TIMEDOUT: return Falla(codigo::TiempoAgotado);
    case CURLE_ABORTED_BY_CALLBACK: return Falla(codigo::OperacionCancelada);
    case CURLE_USE_SSL_FAILED: case CURLE_SSL_CONNECT_ERROR: case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return Falla(codigo::CanalSeguro);
    case CURLE_SEND_ERROR: case CURLE_RECV_ERROR: case CURLE_GOT_NOTHING: case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
        return Falla(codigo::ConexionAbortada);
    case CURLE_URL_MALFORMAT: return Falla(codigo::NombreInvalido);
    default:
        // Refusals the server explained (530, 550, 553 ...).
        if (d_->ultimoCodigo >= 400) return Falla(codigo::ErrorExtendido);
        return Falla(codigoPorDefecto);
    }
}

// Logs in with NOBODY on the root directory URL, so nothing is listed or transferred. mlsd_ is
// reset because the new server may or may not know MLSD.
bool Conexion::Conectar(const Opciones& o) {
    Cerrar();
    op_ = o;
    mlsd_ = -1;
    dirInicial_ = QStringLiteral("/");
    d_->vioAuthTLS = false;
    Preparar(d_->curl);
    const QByteArray url = Url(QStringLiteral("/"), true).toUtf8();
    curl_easy_setopt(d_->curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(d_->curl, CURLOPT_NOBODY, 1L);
    d_->ultimoCodigo = 0;
    if (!Resultado(curl_easy_perform(d_->curl), codigo::NoSePuedeConectar)) {
        // A server that answered with an error did so at the login.
        Cerrar();
        return false;
    }
    // The login directory, from the answer to PWD: 257 "/home/u" ...
    static const QRegularExpression pwd(QStringLiteral(R"x(^257 "((?:[^"]|"")*)")x"));
    // Reads the quoted path from a 257 reply, turning doubled quotes back into one: `257 "/a""b"`
    // gives /a"b. When the last reply is not a 257, the login directory stays "/".
    if (const auto m = pwd.match(d_->ultima); m.hasMatch()) dirInicial_ = m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    tls_ = d_->vioAuthTLS;
    conectada_ = true;
    return true;
}

// The handle is replaced, not just reset, so the next Conectar opens a fresh control connection
// instead of reusing the old one.
void Conexion::Cerrar() {
    if (conectada_ && d_->curl) {
        // Dropping the handle ends the control connection (QUIT).
        curl_easy_cleanup(d_->curl);
        d_->curl = curl_easy_init();
    }
    conectada_ = false;
    tls_ = false;
}

// Sends raw commands after login through CURLOPT_QUOTE, with NOBODY so that no transfer follows.
// Every command is checked before any is sent.
bool Conexion::Comandos(const QStringList& comandos) {
    if (!conectada_) return Falla(codigo::ManejadorInvalido);
    for (const QString& c : comandos)
        if (!NombreRemotoValido(c)) return Falla(codigo::NombreInvalido);
    Preparar(d_->curl);
    const QByteArray url = Url(QStringLiteral("/"), true).toUtf8();
    curl_easy_setopt(d_->curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(d_->curl, CURLOPT_NOBODY, 1L);
    QList<QByteArray> textos;
    curl_slist* lista = nullptr;
    for (const QString& c : comandos) {
        textos << c.toUtf8();
        lista = curl_slist_append(lista, textos.last().constData());
    }
    curl_easy_setopt(d_->curl, CURLOPT_QUOTE, lista);
    d_->ultimoCodigo = 0;
    const int rc = curl_easy_perform(d_->curl);
    // The quote option is cleared before the list is freed, so the handle never keeps a pointer to
    // freed memory.
    curl_easy_setopt(d_->curl, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(lista);
    // CURLE_QUOTE_ERROR means one of the commands got an error reply. That reply text is kept for
    // UltimaRespuesta.
    if (rc == CURLE_QUOTE_ERROR) {
        respuesta_ = d_->ultima;
        return Falla(codigo::ErrorExtendido);
    }
    return Resultado(rc, codigo::ErrorInterno);
}

// CWD succeeds only on an existing, enterable directory, and any refusal reports ErrorExtendido.
// Because the server's current directory is never relied on elsewhere, changing it here does no
// harm.
bool Conexion::ExisteDirectorio(const QString& ruta) { return Comandos({QStringLiteral("CWD ") + ruta}); }
bool Conexion::CrearDirectorio(const QString& ruta) { return Comandos({QStringLiteral("MKD ") + ruta}); }
bool Conexion::BorrarDirectorio(const QString& ruta) { return Comandos({QStringLiteral("RMD ") + ruta}); }
bool Conexion::BorrarArchivo(const QString& ruta) { return Comandos({QStringLiteral("DELE ") + ruta}); }
// RNFR and RNTO go out in one run on the same connection, as the rename needs them back to back.
bool Conexion::Renombrar(const QString& de, const QString& a) {
    return Comandos({QStringLiteral("RNFR ") + de, QStringLiteral("RNTO ") + a});
}

namespace {

// Collects listing bytes up to `maximo`. `excedido` tells a size overflow apart from other write
// failures, since curl reports both the same way.
struct Listado {
    QByteArray texto;
    qint64 maximo = 0;
    bool excedido = false;
};

// Returning 0 instead of tam*n makes curl stop with a write error. Both a listing that would pass
// `maximo` and a failed append end here.
size_t AgregaTexto(char* b, size_t tam, size_t n, void* ud) noexcept {
    auto* l = static_cast<Listado*>(ud);
    if (l->texto.size() + qint64(tam * n) > l->maximo) {
        l->excedido = true;
        return 0;
    }
    try {
        l->texto.append(b, qsizetype(tam * n));
    } catch (...) {
        l->excedido = true;
        return 0;
    }
    return tam * n;
}

}  // namespace

// MLSD is tried first unless the server is already known not to support it (mlsd_ is 0) or the
// test hook forces LIST.
std::optional<QList<Entrada>> Conexion::Listar(const QString& directorio) {
    if (!conectada_) {
        Falla(codigo::ManejadorInvalido);
        return std::nullopt;
    }
    if (!NombreRemotoValido(directorio)) {
        Falla(codigo::NombreInvalido);
        return std::nullopt;
    }
    const auto lista = [&](const char* comando, Listado& l) {
        Preparar(d_->curl);
        const QByteArray url = Url(directorio, true).toUtf8();
        curl_easy_setopt(d_->curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(d_->curl, CURLOPT_CUSTOMREQUEST, comando);
        curl_easy_setopt(d_->curl, CURLOPT_WRITEFUNCTION, &AgregaTexto);
        curl_easy_setopt(d_->curl, CURLOPT_WRITEDATA, &l);
        // A listing that keeps coming never trips the low-speed check.
        curl_easy_setopt(d_->curl, CURLOPT_TIMEOUT, long(qMax(1, op_.segundosListado)));
        l.maximo = op_.maximoListado;
        d_->ultimoCodigo = 0;
        return curl_easy_perform(d_->curl);
    };
    Listado texto;
    if (!soloLIST_ && mlsd_ != 0) {
        const int rc = lista("MLSD", texto);
        if (rc == CURLE_OK) {
            // Remembers that MLSD works, so later listings go straight to it.
            mlsd_ = 1;
            return AnalizaMLSD(texto.texto);
        }
        if (texto.excedido) {
            Falla(codigo::SinMemoria);
            return std::nullopt;
        }
        // 500/502: the server does not know MLSD; anything else is a real failure.
        const bool desconocido = d_->ultimoCodigo == 500 || d_->ultimoCodigo == 502 || d_->ultimoCodigo == 504;
        if (!desconocido) {
            Resultado(rc, codigo::ErrorInterno);
            return std::nullopt;
        }
        // Remembers the refusal so later listings skip MLSD. Any partial MLSD output is discarded
        // so it cannot mix with the LIST text.
        mlsd_ = 0;
        texto = Listado{};
    }
    const int rc = lista("LIST", texto);
    if (texto.excedido) {
        Falla(codigo::SinMemoria);
        return std::nullopt;
    }
    if (!Resultado(rc, codigo::ErrorInterno)) return std::nullopt;
    // The current UTC time dates the Unix lines that give no year.
    return AnalizaLIST(texto.texto, QDateTime::currentDateTimeUtc());
}

// SIZE is asked after TYPE I, so the count is in bytes as stored. The reply "213 1234" yields
// 1234, and an unparsable number gives -2.
qint64 Conexion::Tamano(const QString& ruta) {
    if (!Comandos({QStringLiteral("TYPE I"), QStringLiteral("SIZE ") + ruta})) {
        // A 550 refusal is taken as "no such file". Any reply other than 500 or 502 counts as a
        // failure.
        if (d_->ultimoCodigo == 550) return -1;
        if (d_->ultimoCodigo != 500 && d_->ultimoCodigo != 502) return -2;
        // No SIZE: the parent directory's listing gives it.
        const qsizetype barra = ruta.lastIndexOf(QLatin1Char('/'));
        // Splits the path at its last '/': "/docs/a.txt" gives parent "/docs" and name "a.txt",
        // while "/a.txt" and "a.txt" both list "/".
        const QString padre = barra <= 0 ? QStringLiteral("/") : ruta.left(barra);
        const QString nombre = ruta.mid(barra + 1);
        const auto entradas = Listar(padre);
        if (!entradas) return -2;
        for (const Entrada& e : *entradas)
            if (e.nombre == nombre && !e.directorio) return e.tamano;
        return -1;
    }
    bool ok = false;
    const qint64 t = d_->ultima.mid(4).trimmed().toLongLong(&ok);
    return ok ? t : -2;
}

namespace {

// State shared between one transfer and its curl callbacks. The first four fields are set by brace
// initialisation in Subir and Bajar; the flags tell Subir and Bajar why curl stopped.
struct Movimiento {
    QIODevice* dispositivo = nullptr;
    qint64 total = 0;
    qint64 movidos = 0;
    const Conexion::Avance* avance = nullptr;
    bool cancelado = false;
    bool falloLocal = false;
    // Downloads: the most bytes accepted (-1: any) and the free space to keep.
    qint64 maximo = -1;
    qint64 reserva = 0;
    // The free space when last looked at, and the bytes written since.
    qint64 libre = -1;
    qint64 escritosDesdeControl = 0;
    qint64 proximoControl = 0;
    bool excedido = false;
    bool sinEspacio = false;
    // What the caller's progress function threw, thrown again once curl is out of the way.
    std::exception_ptr excepcion;
    // Downloads: bytes accepted but not yet handed to the device. Few large
    // writes instead of one per network read.
    std::unique_ptr<char[]> pendiente;
    // Invariant: the buffer never holds more than kPendiente bytes.
    qint64 enPendiente = 0;
    // Hands the pending bytes to the device; false when it took fewer.
    bool Vuelca() {
        if (enPendiente == 0) return true;
        const qint64 n = enPendiente;
        enPendiente = 0;
        return dispositivo->write(pendiente.get(), n) == n;
    }
};

// Download buffer size, 1 MiB. Chunks this size or larger skip the buffer.
constexpr qint64 kPendiente = qint64(1) << 20;

// The free space of the destination's disk is looked at every few megabytes.
constexpr qint64 kControlDisco = qint64(4) << 20;

// The disk's own count is read every few megabytes; in between (and when the
// disk reports more than that, its writes not yet counted or another program
// freeing space) what this download wrote is taken off the last count.
bool QuedaEspacio(Movimiento& m, qint64 mas) {
    // The disk is read again only once four more megabytes have gone by. Between reads, the bytes
    // written are taken off the last figure.
    if (m.movidos + mas > m.proximoControl) {
        m.proximoControl = m.movidos + mas + kControlDisco;
        // Only a named file device has a disk to ask. For any other device, or when statvfs fails,
        // `libre` stays -1 and space is never checked.
        const auto* archivo = qobject_cast<const QFileDevice*>(m.dispositivo);
        struct statvfs disco;
        if (archivo && !archivo->fileName().isEmpty() &&
            ::statvfs(QFile::encodeName(QFileInfo(archivo->fileName()).absolutePath()).constData(), &disco) == 0) {
            const qint64 ahora = qint64(disco.f_bavail) * qint64(disco.f_frsize);
            // Takes the lower of the fresh count and the old count minus what was written since.
            // For example, 100 MiB at the last look, 4 MiB written since, and a disk now reporting
            // 99 MiB leaves 96 MiB.
            m.libre = m.libre < 0 ? ahora : qMin(ahora, m.libre - m.escritosDesdeControl);
            m.escritosDesdeControl = 0;
        }
    }
    if (m.libre < 0) return true;
    m.escritosDesdeControl += mas;
    // With a 64 MiB reserve and 96 MiB free, a chunk is refused once this download has written
    // more than 32 MiB since the last disk read.
    return m.libre - m.escritosDesdeControl >= m.reserva;
}

size_t Lee(char* b, size_t tam, size_t n, void* ud) noexcept {
    auto* m = static_cast<Movimiento*>(ud);
    try {
        // Never reads past `total`. Once it is reached, returning 0 tells curl the upload is
        // complete.
        const qint64 quiere = qMin<qint64>(qint64(tam * n), m->total - m->movidos);
        if (quiere <= 0) return 0;
        const qint64 leidos = m->dispositivo->read(b, quiere);
        // The device ending early or failing before `total` aborts the upload as a local read
        // failure.
        if (leidos <= 0) {
            m->falloLocal = true;
            return CURL_READFUNC_ABORT;
        }
        m->movidos += leidos;
        if (m->avance && *m->avance && !(*m->avance)(m->movidos)) {
            m->cancelado = true;
            return CURL_READFUNC_ABORT;
        }
        return size_t(leidos);
    } catch (...) {
        // Nothing may be thrown through curl's C code. The exception is stored and rethrown by
        // Subir after curl_easy_perform returns.
        m->excepcion = std::current_exception();
        return CURL_READFUNC_ABORT;
    }
}

size_t Escribe(char* b, size_t tam, size_t n, void* ud) noexcept {
    auto* m = static_cast<Movimiento*>(ud);
    try {
        const qint64 cuantos = qint64(tam * n);
        // Any chunk that would pass `maximo` stops the download before any of its bytes are kept.
        if (m->maximo >= 0 && m->movidos + cuantos > m->maximo) {
            m->excedido = true;
            return 0;
        }
        if (!QuedaEspacio(*m, cuantos)) {
            m->sinEspacio = true;
            return 0;
        }
        // Flushes when the chunk would not fit in the buffer. This also empties the buffer before
        // any direct write below, so bytes reach the device in order.
        if (m->enPendiente + cuantos > kPendiente && !m->Vuelca()) {
            m->falloLocal = true;
            return 0;
        }
        if (cuantos >= kPendiente) {
            if (m->dispositivo->write(b, cuantos) != cuantos) {
                m->falloLocal = true;
                return 0;
            }
        } else {
            // Fits in the buffer: without a flush, enPendiente plus cuantos is at most kPendiente,
            // and after one the chunk is under kPendiente.
            std::memcpy(m->pendiente.get() + m->enPendiente, b, size_t(cuantos));
            m->enPendiente += cuantos;
        }
        // Counts bytes accepted, including those still buffered. Both `maximo` and progress use
        // this figure.
        m->movidos += cuantos;
        if (m->avance && *m->avance && !(*m->avance)(m->movidos)) {
            m->cancelado = true;
            return 0;
        }
        return tam * n;
    } catch (...) {
        m->excepcion = std::current_exception();
        return 0;
    }
}

}  // namespace

bool Conexion::Subir(QIODevice& origen, qint64 total, const QString& ruta, bool binario, const Avance& avance) {
    if (!conectada_) return Falla(codigo::ManejadorInvalido);
    if (!NombreRemotoValido(ruta)) return Falla(codigo::NombreInvalido);
    // Only the device, total and progress function are set; downloads use the remaining fields.
    Movimiento m{&origen, total, 0, &avance};
    Preparar(d_->curl);
    const QByteArray url = Url(ruta, false).toUtf8();
    curl_easy_setopt(d_->curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(d_->curl, CURLOPT_UPLOAD, 1L);
    // TRANSFERTEXT asks for ASCII mode, in which line endings may change on the way.
    curl_easy_setopt(d_->curl, CURLOPT_TRANSFERTEXT, binario ? 0L : 1L);
    curl_easy_setopt(d_->curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(total));
    curl_easy_setopt(d_->curl, CURLOPT_READFUNCTION, &Lee);
    curl_easy_setopt(d_->curl, CURLOPT_READDATA, &m);
    d_->ultimoCodigo = 0;
    const int rc = curl_easy_perform(d_->curl);
    // The progress function's exception is thrown first, ahead of any failure code.
    if (m.excepcion) std::rethrow_exception(m.excepcion);
    // The local cause is checked before Resultado, because curl reports any callback abort only in
    // its own generic terms.
    if (rc != CURLE_OK && m.falloLocal) return Falla(30);
    if (rc != CURLE_OK && m.cancelado) return Falla(codigo::OperacionCancelada);
    return Resultado(rc, codigo::ConexionAbortada);
}

bool Conexion::Bajar(QIODevice& destino, const QString& ruta, bool binario, const Avance& avance, qint64* movidos,
                     qint64 maximo) {
    if (!conectada_) return Falla(codigo::ManejadorInvalido);
    if (!NombreRemotoValido(ruta)) return Falla(codigo::NombreInvalido);
    Movimiento m{&destino, 0, 0, &avance};
    // The 1 MiB buffer exists only for downloads. Escribe copies into it without checking that it
    // is there.
    m.pendiente.reset(new char[size_t(kPendiente)]);
    m.maximo = maximo;
    m.reserva = op_.reservaDisco;
    Preparar(d_->curl);
    const QByteArray url = Url(ruta, false).toUtf8();
    curl_easy_setopt(d_->curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(d_->curl, CURLOPT_TRANSFERTEXT, binario ? 0L : 1L);
    curl_easy_setopt(d_->curl, CURLOPT_WRITEFUNCTION, &Escribe);
    curl_easy_setopt(d_->curl, CURLOPT_WRITEDATA, &m);
    d_->ultimoCodigo = 0;
    int rc = curl_easy_perform(d_->curl);
    // What came before a failure is written too, as it would have been unbuffered.
    if (!m.Vuelca()) {
        m.falloLocal = true;
        if (rc == CURLE_OK) rc = CURLE_WRITE_ERROR;
    }
    // The count is given even when the download fails, including bytes that were accepted but
    // could not be written.
    if (movidos) *movidos = m.movidos;
    if (m.excepcion) std::rethrow_exception(m.excepcion);
    // Precedence: disk reserve, then the `maximo` limit, then local write failure, then
    // cancellation. Only after these is curl's own result mapped.
    if (m.sinEspacio) return Falla(codigo::DiscoLleno);
    if (m.excedido) return Falla(codigo::ConexionAbortada);
    if (rc != CURLE_OK && m.falloLocal) return Falla(29);
    if (rc != CURLE_OK && m.cancelado) return Falla(codigo::OperacionCancelada);
    return Resultado(rc, codigo::ConexionAbortada);
}

}  // namespace ftp
