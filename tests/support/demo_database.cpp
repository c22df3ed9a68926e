#include "demo_database.h"

#include "platform/database.h"

#include <QFile>
#include <QProcess>

namespace prueba {

QString CrearBaseDemo(const QString& ruta, const QString& extra) {
    QFile f(QStringLiteral(REPARTOS_SOURCE_DIR "/demo/schema.sql"));
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QFile::remove(ruta);
    db::CrearBaseSQLite(ruta, QString::fromUtf8(f.readAll()) + QLatin1Char('\n') + extra);
    return QStringLiteral("Provider=SQLOLEDB;Server=sqlite;Database=%1;UId=oper1;Pwd=;").arg(ruta);
}

QString GenerarBaseDemo(const QString& ruta, int comprobantes) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(REPARTOS_SOURCE_DIR "/demo/generate_demo.py"), QStringLiteral("--out"), ruta,
             QStringLiteral("--comprobantes"), QString::number(comprobantes)});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) return QString();
    return QStringLiteral("Provider=SQLOLEDB;Server=sqlite;Database=%1;UId=oper1;Pwd=;").arg(ruta);
}

}  // namespace prueba
