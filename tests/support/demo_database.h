#pragma once
// Test databases built from the demo schema (demo/schema.sql plus demo/subsistemas/*.sql).
#include <QString>

namespace prueba {

// demo/schema.sql and then each demo/subsistemas/*.sql, in name order.
QString EsquemaDemo();

// A new SQLite file at `ruta` with the demo schema and no rows, then `extraSQLite`
// (native SQLite statements, e.g. fixture INSERTs) run in it. Returns the
// connection string that opens it ("Server=sqlite;Database=<ruta>").
QString CrearBaseDemo(const QString& ruta, const QString& extraSQLite = QString());

// The day the generated demo data of the tests lead up to (the program's own
// demo follows the day it is built).
inline constexpr char kDiaDemo[] = "2026-12-16";

// A demo database with generated data (demo/generate_demo.py, fixed seed, as of
// kDiaDemo); empty string, with the generator's message on stderr, when it failed.
// Callers fail on an empty answer: the generator is our own fixture.
QString GenerarBaseDemo(const QString& ruta, int comprobantes = 200);

}  // namespace prueba
