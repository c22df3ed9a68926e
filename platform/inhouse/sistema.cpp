/*
 * Supplies workstation facts and folders. The names come from the Proceso service, and the working
 * folder is made under the user's cache folder. The data folder is the program folder when a file
 * can be created there, otherwise a per-installation folder under the user's data folder. Files
 * are opened by starting the desktop's opener detached.
 */
#include "platform/inhouse/sistema.h"

#include "platform/inhouse/utilgeneral.h"
#include "platform/proceso.h"
#include "platform/servicios.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

QString Sistema::NombreEquipo() const { return servicios::De<Proceso>().NombreEquipo(); }

QString Sistema::UsuarioWindows() const { return servicios::De<Proceso>().UsuarioSistema(); }

QString Sistema::CarpetaTrabajo() const {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Without a cache location, .cache in the home folder is used.
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache");
    const QString carpeta = QDir::cleanPath(base + QStringLiteral("/repartos/trabajo"));
    // mkpath does nothing for an existing folder, but the mode is set on every call, so an
    // existing folder is made private too.
    QDir().mkpath(carpeta);
#ifndef Q_OS_WIN
    ::chmod(QFile::encodeName(carpeta).constData(), S_IRWXU);
#endif
    return QDir::toNativeSeparators(carpeta);
}

bool Sistema::AbrirConPrograma(long, const QString&, const QString& archivo, const QString&, const QString&,
                               int) const {
    QString destino = archivo.trimmed();
    // Quotes are removed only when they enclose the whole name; an empty name after trimming
    // returns false without starting anything.
    if (destino.size() >= 2 && destino.startsWith(QLatin1Char('"')) && destino.endsWith(QLatin1Char('"')))
        destino = destino.mid(1, destino.size() - 2);
    if (destino.isEmpty()) return false;
    // A relative name that begins with "-" must not read as an option.
    if (destino.startsWith(QLatin1Char('-'))) destino.prepend(QStringLiteral("./"));
    return QProcess::startDetached(servicios::De<Proceso>().Abridor(), {destino});
}

Sistema& gSistema() {
    static Sistema s;
    return s;
}

QString CarpetaPrograma() { return servicios::De<Proceso>().CarpetaPrograma(); }

QString CarpetaDatosPrograma() {
    const QString programa = CarpetaPrograma();
    {
        // Writable means a file can really be made there (a read-only mount, an
        // administrator's folder); the probe leaves nothing behind.
        QTemporaryFile prueba(QDir(programa).filePath(QStringLiteral(".repartos-escritura-XXXXXX")));
        if (prueba.open()) return programa;
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    // The key is the first 16 hex digits of the SHA-1 of the cleaned program path, so each
    // installation folder maps to its own data folder, the same one on every run.
    const QByteArray clave =
        QCryptographicHash::hash(QDir::cleanPath(QDir::fromNativeSeparators(programa)).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    const QString raiz = QDir::cleanPath(base + QStringLiteral("/repartos"));
    const QString carpeta = raiz + QStringLiteral("/instalaciones/") + QString::fromLatin1(clave);
    QDir().mkpath(carpeta);
#ifndef Q_OS_WIN
    // Every level created here is made owner-only, not just the last one.
    for (const QString& c : {raiz, raiz + QStringLiteral("/instalaciones"), carpeta})
        ::chmod(QFile::encodeName(c).constData(), S_IRWXU);
#endif
    return gUtilGeneral().BarraFinal(QDir::toNativeSeparators(carpeta));
}
