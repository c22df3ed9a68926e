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

// A demo database with generated data (demo/generate_demo.py, fixed seed);
// empty string when the generator could not run.
QString GenerarBaseDemo(const QString& ruta, int comprobantes = 200);

}  // namespace prueba
