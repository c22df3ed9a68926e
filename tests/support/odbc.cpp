#include "odbc.h"

#include <QProcess>

namespace prueba {

bool ControladorOdbcRegistrado(const QString& nombre) {
    QProcess p;
    p.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d"), QStringLiteral("-n"), nombre});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    // odbcinst answers the section's keys; an unknown name gives an error line and no "Driver=".
    const QString salida = QString::fromLocal8Bit(p.readAllStandardOutput());
    return salida.contains(QStringLiteral("Driver="), Qt::CaseInsensitive);
}

}  // namespace prueba
