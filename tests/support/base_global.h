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

struct Ingreso {
    QString usuario = QStringLiteral("oper1");
    QString clave = QStringLiteral("x");
    bool validaAdmin = false;
    bool muestraError = true;
};

// Opens the file as start-up opens the business database (server "sqlite"), on the
// program-wide object unless another is given.
inline bool ConectaBaseGlobal(const QString& ruta, const Ingreso& i = Ingreso(), data::DB_Dll& o = data::gBaseDatos()) {
    o.gCnn = std::make_shared<db::Connection>();
    o.gProveedor.clear();
    o.gServidor = QStringLiteral("sqlite");
    o.gDBName = ruta;
    o.gUsuario = i.usuario;
    o.gUserPassWord = i.clave;
    o.OpenServerADODB(false, 3, QString(), i.validaAdmin, i.muestraError);
    return o.gOpenFlag;
}

// The first column of the first row a statement gives on the program-wide database (empty: no row).
inline QString ValorConsulta(const QString& sql) {
    db::Recordset rs;
    data::gBaseDatos().AbrirRecordset(sql, rs);
    const QString v = rs.Eof() ? QString() : rs.Fields()[0].Value().toString();
    data::gBaseDatos().CierraRecordset(rs);
    return v;
}

inline void DesconectaBaseGlobal() {
    data::gBaseDatos().gCnn = std::make_shared<db::Connection>();
    data::gBaseDatos().gOpenFlag = false;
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
