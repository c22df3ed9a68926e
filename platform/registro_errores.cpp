#include "platform/registro_errores.h"

#include <QFile>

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
    const auto dos = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QDate d = momento.date();
    const QTime t = momento.time();
    return dos(d.month()) + QLatin1Char('-') + dos(d.day()) + QLatin1Char('-') +
           QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ') + dos(t.hour()) +
           QLatin1Char(':') + dos(t.minute()) + QLatin1Char(':') + dos(t.second()) + QStringLiteral(" Rutina: ") +
           rt::Trim(parteRutina) + QStringLiteral(" Mensaje ") + rt::Trim(mensaje) + QStringLiteral(" Respondió : ") +
           PalabraRespuesta(respuesta);
}

bool Agrega(const QString& ruta, const QString& linea) {
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const QByteArray b = w1252::Codifica(linea + QStringLiteral("\r\n"));
    const bool ok = f.write(b) == b.size();
    f.close();
    return ok;
}

}  // namespace registro
