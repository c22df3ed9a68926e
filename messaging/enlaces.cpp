#include "messaging/enlaces.h"

#include "platform/runtime.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

namespace mensajeria {

namespace {

// Until the application core's folder rule is in place: TMP when TEMP is set,
// else a per-user working folder that only its owner can enter.
QString carpetaTemporal() {
    if (!qEnvironmentVariable("TEMP").isEmpty()) {
        const QString tmp = qEnvironmentVariable("TMP").trimmed();
        if (!tmp.isEmpty()) return tmp;
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache/repartos");
    const QString carpeta = base + QStringLiteral("/tmp");
    QDir().mkpath(carpeta);
    QFile::setPermissions(carpeta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return carpeta;
}

Enlaces porDefecto() {
    Enlaces e;
    e.CarpetaTemporal = carpetaTemporal;
    e.ExportaReporte = [](const QString&, const QString&, long) {
        throw rt::ErrorEjecucion(rt::err::Fallo, QStringLiteral("El motor de reportes no está disponible."),
                                 QStringLiteral("ExportarArchivo"));
    };
    e.Cfg = [](const QString&) { return QStringLiteral(" "); };
    e.UsuarioBase = [] { return QString(); };
    e.AbrirConPrograma = [](const QString& ruta, bool) { QDesktopServices::openUrl(QUrl::fromLocalFile(ruta)); };
    return e;
}

}  // namespace

Enlaces& enlaces() {
    static Enlaces e = porDefecto();
    return e;
}

void Restablece() { enlaces() = porDefecto(); }

}  // namespace mensajeria
