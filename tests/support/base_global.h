#pragma once
// The program-wide database object (gBaseDatos) opened on a SQLite test file, and
// a demo database generated once per test program. Header only: it needs the
// data folder, which only the test programs that include it link.

#include "data/db_dll.h"
#include "support/demo_database.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

namespace prueba {

// Opens the file as start-up opens the business database (server "sqlite", user oper1).
inline bool ConectaBaseGlobal(const QString& ruta) {
    DB_Dll& o = gBaseDatos();
    o.gCnn = std::make_shared<db::Connection>();
    o.gProveedor.clear();
    o.gServidor = QStringLiteral("sqlite");
    o.gDBName = ruta;
    o.gUsuario = QStringLiteral("oper1");
    o.gUserPassWord = QStringLiteral("x");
    o.OpenServerADODB(false, 3, QString(), false, true);
    return o.gOpenFlag;
}

inline void DesconectaBaseGlobal() {
    gBaseDatos().gCnn = std::make_shared<db::Connection>();
    gBaseDatos().gOpenFlag = false;
}

// The path of a demo database with generated data (fixed seed), built on first use
// and shared by the tests of the program; empty when the generator could not run.
inline QString BaseDemoGenerada() {
    static QTemporaryDir carpeta;
    static const QString ruta = [] {
        const QString r = QDir(carpeta.path()).filePath(QStringLiteral("demo.db"));
        return GenerarBaseDemo(r, 200).isEmpty() ? QString() : r;
    }();
    return ruta;
}

}  // namespace prueba
