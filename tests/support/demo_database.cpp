/*
 * Builds test databases from the demo schema. EsquemaDemo joins the base script with the subsystem
 * scripts, and CrearBaseDemo replaces the file with an empty SQLite database of that schema plus
 * extra statements. GenerarBaseDemo instead runs the Python generator with a fixed day to produce
 * a filled file. Both builders answer with the same connection string, or with an empty string on
 * failure.
 */
#include "demo_database.h"
#include "platform/database_backend.h"

#include "platform/database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace prueba {

QString EsquemaDemo() {
    QStringList partes{QStringLiteral(REPARTOS_SOURCE_DIR "/demo/schema.sql")};
    const QDir sub(QStringLiteral(REPARTOS_SOURCE_DIR "/demo/subsistemas"));
    // Sorting by name makes the subsystem scripts run in the same order on every machine.
    for (const QString& n : sub.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        partes << sub.filePath(n);
    QString texto;
    for (const QString& p : partes) {
        QFile f(p);
        // One unreadable script empties the whole answer, which CrearBaseDemo treats as failure
        // before touching the file.
        if (!f.open(QIODevice::ReadOnly)) return QString();
        texto += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
    }
    return texto;
}

QString CrearBaseDemo(const QString& ruta, const QString& extra) {
    const QString esquema = EsquemaDemo();
    if (esquema.isEmpty()) return QString();
    // Any earlier file at the path is removed so the database starts with no rows.
    QFile::remove(ruta);
    db::CrearBaseSQLite(ruta, esquema + extra);
    return QStringLiteral("Provider=SQLOLEDB;Server=sqlite;Database=%1;UId=oper1;Pwd=;").arg(ruta);
}

QString GenerarBaseDemo(const QString& ruta, int comprobantes) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(REPARTOS_SOURCE_DIR "/demo/generate_demo.py"), QStringLiteral("--out"), ruta,
             QStringLiteral("--comprobantes"), QString::number(comprobantes), QStringLiteral("--hoy"),
             QString::fromLatin1(kDiaDemo)});
    // A generator still running after 120 seconds counts as a failure, just like a nonzero exit.
    const bool termino = p.waitForFinished(120000);
    if (!termino || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // The reason goes to the test's output: a broken generator fails the test that needed it.
        std::fprintf(stderr, "demo/generate_demo.py failed: %s\n%s\n", qPrintable(p.errorString()),
                     p.readAllStandardError().constData());
        return QString();
    }
    return QStringLiteral("Provider=SQLOLEDB;Server=sqlite;Database=%1;UId=oper1;Pwd=;").arg(ruta);
}

}  // namespace prueba
