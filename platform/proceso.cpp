/*
 * Answers the Proceso service from the live process through Qt and the operating system. Where the
 * first source of a value is empty, the method falls back to another.
 */
#include "platform/proceso.h"

#include "platform/inhouse/utilgeneral.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

QString ProcesoPrograma::NombreEjecutable() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

QString ProcesoPrograma::CarpetaPrograma() {
    // An environment value made only of blanks is treated as unset. The fallbacks are then the
    // executable's folder and after that the working directory, before BarraFinal adds the
    // trailing separator.
    QString c = qEnvironmentVariable("REPARTOS_CARPETA_PROGRAMA").trimmed();
    if (c.isEmpty()) c = QCoreApplication::applicationDirPath();
    if (c.isEmpty()) c = QDir::currentPath();
    return gUtilGeneral().BarraFinal(QDir::toNativeSeparators(c));
}

QString ProcesoPrograma::LineaComando() {
    // With no QCoreApplication there are no arguments to read. mid(1) drops the program's own
    // path.
    if (!QCoreApplication::instance()) return QString();
    return QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
}

QString ProcesoPrograma::NombreEquipo() {
    const QString n = QSysInfo::machineHostName();
    return n.isEmpty() ? QStringLiteral("localhost") : n;
}

QString ProcesoPrograma::UsuarioSistema() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERNAME");
#else
    // The effective user's password entry comes first; USER and then LOGNAME are used only when
    // that entry gives no name.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
    const QString u = qEnvironmentVariable("USER");
    return u.isEmpty() ? qEnvironmentVariable("LOGNAME") : u;
#endif
}

QDateTime ProcesoPrograma::Ahora() {
    const QDateTime n = QDateTime::currentDateTime();
    // Rebuilt from hour, minute and second to drop the milliseconds, so 10:15:30.750 becomes
    // 10:15:30.
    return QDateTime(n.date(), QTime(n.time().hour(), n.time().minute(), n.time().second()));
}

QString ProcesoPrograma::Abridor() { return QStringLiteral("xdg-open"); }
