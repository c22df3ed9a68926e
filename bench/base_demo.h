/*
 * Builds the demo database under a temporary name and renames it only once it is complete. Later
 * runs reuse any file that already has the final name.
 */
#pragma once
// The demo database of a benchmark: demo/generate_demo.py with `n` vouchers,
// every one pending, built once into ~/.cache/repartos/bench (XDG_CACHE_HOME
// honoured) and reused by later runs.

#include "platform/database_backend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace bench {

// An unset or empty XDG_CACHE_HOME falls back to home, for example /home/u/.cache/repartos/bench.
inline QString CarpetaCache() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/repartos/bench");
}

inline QString BaseDemo(int n) {
    const QString carpeta = CarpetaCache();
    QDir().mkpath(carpeta);
    // For example, n = 1000 gives repartos-1000.db, one file per size.
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("repartos-%1.db").arg(n));
    // The file's existence alone decides reuse; its contents are not checked.
    if (QFileInfo::exists(ruta)) return ruta;
    const QString tmp = ruta + QStringLiteral(".tmp");
    // This clears a leftover from an interrupted run, so the generator starts from nothing.
    QFile::remove(tmp);
    std::fprintf(stderr, "Generando la base de %d comprobantes en %s...\n", n, qPrintable(ruta));
    const int rc = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral(REPARTOS_SOURCE_DIR "/demo/generate_demo.py"), QStringLiteral("--out"), tmp,
                                      QStringLiteral("--comprobantes"), QString::number(n), QStringLiteral("--hoy"), QStringLiteral("2026-12-16")});
    // A generator failure aborts, so no half-built base is renamed into place.
    if (rc != 0) std::abort();
    sqlite3* h = nullptr;
    sqlite3_open(tmp.toUtf8().constData(), &h);
    db::RegistrarFuncionesSQLite(h);
    sqlite3_exec(h, "UPDATE MV_CPTE SET EstadoReparto = 'PENDIENTE'", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    QFile::rename(tmp, ruta);
    return ruta;
}

}  // namespace bench
