#include "core/errores.h"

#include "platform/dialogs.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/inhouse/windows1252.h"

#include <QDir>
#include <QFile>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

QString CarpetaTemporal() {
    QString c = !rt::Environ(QStringLiteral("TEMP")).isEmpty() ? rt::Environ(QStringLiteral("TMP")) : QString();
    c = rt::Trim(c);
    if (c.isEmpty()) c = gSistema().CarpetaTrabajo();
    c = gUtilGeneral().BarraFinal(c);
    if (!c.endsWith(QDir::separator())) c += QDir::separator();
    return c;
}

QString RutaLogErrores() { return CarpetaTemporal() + QStringLiteral("ZQERR.LOG"); }

// Opens the log for appending, created when missing; a link at its place is
// not followed (the folder may be a shared one named by TMP).
static int abreLog(const QString& ruta) {
#ifndef Q_OS_WIN
    return ::open(QFile::encodeName(ruta).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
#else
    return -1;
#endif
}

static QString palabraRespuesta(int r) {
    switch (r) {
        case rt::vbRetry: return QStringLiteral("Reintentar");
        case rt::vbIgnore: return QStringLiteral("Ignorar");
        case rt::vbAbort: return QStringLiteral("Abortar");
        case rt::vbCancel: return QStringLiteral("Cancelar");
        case rt::vbYes: return QStringLiteral("Sí");
        case rt::vbNo: return QStringLiteral("No");
        default: return QString();
    }
}

int GTratamientoErrores(const rt::ErrorEjecucion& CodErr, int Botones, const QString& Rutina) {
    int respuesta = 0;
    QString ruta;
    int fd = -1;
    rt::IgnorarCadaPaso({
        [&] { ruta = RutaLogErrores(); },
        [&] { fd = abreLog(ruta); },
    });
#ifdef Q_OS_WIN
    QFile log(ruta);
    rt::Ignorar([&] { log.open(QIODevice::Append); });
#endif
    const QString mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(CodErr.Number) +
                            QStringLiteral(") ") + rt::Trim(CodErr.Description);
    const QString parteRutina = Rutina.isEmpty() ? QString() : QStringLiteral(" - ") + Rutina;
    const QString titulo = CodErr.Source + parteRutina + QStringLiteral(" Aviso al operador!!! - 2 ");
    if (CodErr.Number != 0) {
        respuesta = dlg::MsgBox(mensaje, Botones, titulo);
        const QDateTime ahora = rt::Now();
        const auto dos = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
        const QDate d = ahora.date();
        const QTime t = ahora.time();
        const QString linea = dos(d.month()) + QLatin1Char('-') + dos(d.day()) + QLatin1Char('-') +
                              QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QLatin1Char(' ') +
                              dos(t.hour()) + QLatin1Char(':') + dos(t.minute()) + QLatin1Char(':') + dos(t.second()) +
                              QStringLiteral(" Rutina: ") +
                              rt::Trim(parteRutina) + QStringLiteral(" Mensaje ") + rt::Trim(mensaje) +
                              QStringLiteral(" Respondió : ") + palabraRespuesta(respuesta) + QStringLiteral("\r\n");
        const QByteArray bytes = w1252::Codifica(linea);
#ifndef Q_OS_WIN
        if (fd >= 0) rt::Ignorar([&] { (void)!::write(fd, bytes.constData(), static_cast<size_t>(bytes.size())); });
#else
        rt::Ignorar([&] { log.write(bytes); });
#endif
    }
#ifndef Q_OS_WIN
    if (fd >= 0) ::close(fd);
#endif
    return respuesta;
}

rt::Manejador ManejadorErrores(const QString& rutina) {
    return rt::Manejador([rutina](const rt::ErrorEjecucion& e) { return GTratamientoErrores(e, 18, rutina); });
}
