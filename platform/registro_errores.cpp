/*
 * Formats and appends lines of the error log. Linea builds the text, and Agrega makes one open,
 * write and close per line through AbreParaAgregar, EscribeLinea and Cierra. Those three steps can
 * also be called separately, to write several lines through one descriptor.
 */
#include "platform/registro_errores.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include "platform/inhouse/windows1252.h"
#include "platform/runtime.h"

namespace registro {

QString PalabraRespuesta(int respuesta) {
    switch (respuesta) {
        case rt::vbRetry: return QStringLiteral("Reintentar");
        case rt::vbIgnore: return QStringLiteral("Ignorar");
        case rt::vbAbort: return QStringLiteral("Abortar");
        case rt::vbCancel: return QStringLiteral("Cancelar");
        case rt::vbYes: return QStringLiteral("Sí");
        case rt::vbNo: return QStringLiteral("No");
        default: return QString();
    }
}

QString Linea(const QDateTime& momento, const QString& parteRutina, const QString& mensaje, int respuesta) {
    // Pads to two digits: month 3 and hour 9 print as 03 and 09. The year is padded to four
    // digits.
    const auto dos = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QDate d = momento.date();
    const QTime t = momento.time();
    return dos(d.month()) + QLatin1Char('-') + dos(d.day()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ') + dos(t.hour()) +
           QLatin1Char(':') + dos(t.minute()) + QLatin1Char(':') + dos(t.second()) + QStringLiteral(" Rutina: ") +
           rt::Trim(parteRutina) + QStringLiteral(" Mensaje ") + rt::Trim(mensaje) + QStringLiteral(" Respondió : ") +
           PalabraRespuesta(respuesta);
}

int AbreParaAgregar(const QString& ruta) {
    // O_APPEND places every write at the end of the file, even when other processes append too.
    // O_CLOEXEC keeps the descriptor from passing to programs this process launches.
    return ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool EscribeLinea(int fd, const QString& linea) {
    if (fd < 0) return false;
    // Success means the whole encoded line went out in one write; a short write counts as failure.
    const QByteArray b = w1252::Codifica(linea + QStringLiteral("\r\n"));
    return ::write(fd, b.constData(), static_cast<size_t>(b.size())) == b.size();
}

void Cierra(int fd) {
    if (fd >= 0) ::close(fd);
}

bool Agrega(const QString& ruta, const QString& linea) {
    const int fd = AbreParaAgregar(ruta);
    // A failed open yields -1, which EscribeLinea turns into false and Cierra ignores.
    const bool ok = EscribeLinea(fd, linea);
    Cierra(fd);
    return ok;
}

}  // namespace registro
