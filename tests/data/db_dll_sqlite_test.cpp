// The database object on the embedded SQLite database: connect from
// parameters, read the administrator flag, read and write.
#include <QDir>
#include "platform/database_backend.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "support/demo_database.h"

using data::DB_Dll, data::gBaseDatos;

namespace {

// Converts UTF-8 source text to QString so accented literals such as 'Pérez' keep their characters
// when compared with database values.
QString S(const char* s) { return QString::fromUtf8(s); }

// Each test gets a new temporary directory holding a SQLite file with users, drivers, and an
// account table paired with an SS_ table. TearDown resets the program-wide object so the next test
// starts disconnected and not marked administrator.
class DbDllSQLite : public ::testing::Test {
protected:
    void SetUp() override {
        ruta = QDir(dir.path()).filePath(S("demo.db"));
        // Codigo values are stored padded ('1   ') or with an apostrophe so that look-ups exercise
        // trimming and quote doubling. SS_MA_CUENTAS holds a different Nombre, so a test can tell
        // which of the two tables was read.
        db::CrearBaseSQLite(ruta, S(
            "CREATE TABLE ta_usuarios (nombre varchar(30) COLLATE CI, Administrador int, email varchar(60));"
            "INSERT INTO ta_usuarios VALUES ('admin', 1, 'a@x.com');"
            "INSERT INTO ta_usuarios VALUES ('oper', 0, 'o@x.com');"
            "CREATE TABLE MA_CHOFERES (Codigo varchar(4) COLLATE CI, Apellido varchar(40) COLLATE CI, Alta datetime);"
            "INSERT INTO MA_CHOFERES VALUES ('1   ', 'Pérez', '2024-03-07 00:00:00');"
            "INSERT INTO MA_CHOFERES VALUES ('O''B', 'O''Brien', '2024-03-08 00:00:00');"
            "CREATE TABLE MA_CUENTAS (Codigo varchar(10), Nombre varchar(40));"
            "CREATE TABLE SS_MA_CUENTAS (Codigo varchar(10), Nombre varchar(40));"
            "INSERT INTO MA_CUENTAS VALUES ('1', 'Caja');"
            "INSERT INTO SS_MA_CUENTAS VALUES ('1', 'Caja restringida');"));
    }
    void TearDown() override {
        // gBaseDatos hands back one shared object. Without this reset, a later test would find an
        // open connection and a stale administrator flag.
        gBaseDatos().gCnn = std::make_shared<db::Connection>();
        gBaseDatos().gOpenFlag = false;
        gBaseDatos().gEsAdmin = false;
    }
    // Connects the program-wide object as the given user.
    DB_Dll& Conecta(const QString& usuario) {
        DB_Dll& o = gBaseDatos();
        // A fresh connection replaces the previous one, so connecting again as another user opens
        // a new session.
        o.gCnn = std::make_shared<db::Connection>();
        o.gProveedor.clear();
        // With server "sqlite" and gDBName holding the file path, the object opens the SQLite
        // backend (checked through Tipo()), yet gConnString is still built in the SQL Server form.
        o.gServidor = S("sqlite");
        o.gDBName = ruta;
        o.gUsuario = usuario;
        o.gUserPassWord = S("x");
        // On success this sets gOpenFlag and reads the user's Administrador value into gEsAdmin,
        // which the tests check before going on.
        o.OpenServerADODB(false, 3, QString(), true, true);
        return o;
    }

    // When the fixture is destroyed, the directory and the database file inside it are deleted.
    QTemporaryDir dir;
    QString ruta;
    // Collects the message boxes raised during the test. An empty Cajas() shows that no error
    // reached the operator.
    dlg::Respondedor resp;
};

TEST_F(DbDllSQLite, ConectaYLeeElAdministrador) {
    DB_Dll& o = Conecta(S("admin"));
    ASSERT_TRUE(o.gOpenFlag);
    EXPECT_EQ(o.gCnn->Tipo(), db::TipoBackend::SQLite);
    EXPECT_TRUE(o.gEsAdmin);
    // The password appears in plain text here because this field holds the full string; only the
    // texts built by OcultaClave hide it.
    EXPECT_EQ(o.gConnString, S("PROVIDER=SQLOLEDB;Server=sqlite;Database =") + ruta + S(";UId=admin;Pwd=x;"));
    o.gCnn->Close();
    // Blanks and upper case still match the stored 'oper' row, whose Administrador value is 0, so
    // the flag drops back to false.
    Conecta(S(" OPER "));
    EXPECT_TRUE(o.gOpenFlag);
    EXPECT_FALSE(o.gEsAdmin);
    o.gCnn->Close();
    // " ADMIN " matches 'admin' through the column's CI collation plus trimming, and the row's
    // Administrador value of 1 sets the flag.
    Conecta(S(" ADMIN "));   // the user table is compared as text
    EXPECT_TRUE(o.gEsAdmin);
    EXPECT_TRUE(resp.Cajas().empty());
}

TEST_F(DbDllSQLite, LeeYEscribe) {
    DB_Dll& o = Conecta(S("oper"));
    ASSERT_TRUE(o.gOpenFlag);

    // A restricted user reads the synonym, and the caller's variable says so.
    QString sql = S("SELECT Nombre FROM MA_CUENTAS WHERE Codigo = '1'");
    db::Recordset rs;
    // The statement is passed by reference and rewritten for this non-administrator. MA_CUENTAS
    // followed by WHERE becomes SS_MA_CUENTAS, so the value read is 'Caja restringida'.
    o.AbrirRecordset(sql, rs);
    EXPECT_EQ(sql, S("SELECT Nombre FROM SS_MA_CUENTAS WHERE Codigo = '1'"));
    ASSERT_EQ(rs.State(), db::adStateOpen);
    EXPECT_EQ(rs(S("Nombre")).Value().toString(), S("Caja restringida"));
    o.CierraRecordset(rs);

    // Only the @Admin_ prefix outside the quotes is removed. The one inside the literal is data
    // and stays, and n receives the affected row count of 1.
    QString ins = S("INSERT INTO @Admin_MA_CUENTAS (Codigo, Nombre) VALUES ('2', 'Banco @Admin_ O''Higgins')");
    long n = 0;
    o.EjecutaConsultaSQL(ins, &n);
    EXPECT_EQ(ins, S("INSERT INTO MA_CUENTAS (Codigo, Nombre) VALUES ('2', 'Banco @Admin_ O''Higgins')"));
    EXPECT_EQ(n, 1);
    // The doubled apostrophe was stored as a single one. DatosTabla strips the @Admin_ prefix, so
    // it reads the table written above.
    EXPECT_EQ(o.DatosTabla(S("@Admin_MA_CUENTAS"), S("2"), S("Nombre")).toString(), S("Banco @Admin_ O'Higgins"));

    QString upd = S("UPDATE MA_CUENTAS SET Nombre = 'Caja Central' WHERE Codigo = '1'");
    // The UPDATE text comes back unchanged for this user, and the one matching row in MA_CUENTAS
    // is counted.
    o.EjecutaConsultaRSQL(upd, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(upd, S("UPDATE MA_CUENTAS SET Nombre = 'Caja Central' WHERE Codigo = '1'"));

    // Through an updatable recordset.
    QString sel = S("SELECT * FROM MA_CHOFERES WHERE Codigo = 'ZZ'");
    // The Codigo 'ZZ' matches nothing, so the recordset opens empty. With these extra arguments it
    // accepts AddNew and Update, and the only row written is the new one.
    o.AbrirRecordset(sel, rs, nullptr, 2, 3);
    ASSERT_EQ(rs.State(), db::adStateOpen);
    rs.AddNew();
    rs(S("Codigo")) = S("7");
    rs(S("Apellido")) = S("Gómez");
    rs.Update();
    o.CierraRecordset(rs);

    // Look-ups: trimmed keys, apostrophes, text compare, dates.
    db::Recordset r2;
    // The key " 1 " is trimmed and matches the stored '1   '. r2 stays open on the found row until
    // CierraRecordset.
    EXPECT_TRUE(o.ExisteEnTabla(S("MA_CHOFERES"), S(" 1 "), S("Codigo"), &r2));
    EXPECT_EQ(r2(S("Apellido")).Value().toString(), S("Pérez"));
    o.CierraRecordset(r2);
    // 'o'b' is quoted with its apostrophe doubled and matches 'O''B' without regard to case.
    EXPECT_TRUE(o.ExisteEnTabla(S("MA_CHOFERES"), S("o'b"), S("Codigo")));   // text compare
    // The whole text becomes one quoted value, so the OR clause inside it cannot widen the search
    // and nothing matches.
    EXPECT_FALSE(o.ExisteEnTabla(S("MA_CHOFERES"), S("O'Brien' OR '1'='1"), S("Codigo")));
    // Without a column name the look-up uses Codigo and finds the row added through the recordset
    // above.
    EXPECT_TRUE(o.ExisteEnTabla(S("MA_CHOFERES"), S("7")));
    // With type 7 the key is a date: "08/03/2024" is read day first and matches Alta 2024-03-08,
    // the O'Brien row.
    EXPECT_EQ(o.DatosTabla(S("MA_CHOFERES"), S("08/03/2024"), S("Apellido"), S("Alta"), 7).toString(), S("O'Brien"));
    EXPECT_EQ(o.DatosTabla(S("ta_usuarios"), S("oper"), S("email"), S("nombre")).toString(), S("o@x.com"));
    EXPECT_EQ(o.BuscaMaximo(S("ta_usuarios"), S("Administrador")).toDouble(), 1.0);
    EXPECT_TRUE(o.ExisteTablaDB(S("ma_choferes")));
    EXPECT_TRUE(o.ExisteCampoDB(S("MA_CHOFERES"), S("alta")));
    EXPECT_FALSE(o.ExisteCampoDB(S("MA_CHOFERES"), S("Baja")));
    // The column does not exist yet, so VerCampoDB adds it as a datetime; the next check confirms
    // this.
    o.VerCampoDB(S("MA_CHOFERES"), S("Baja"), true, S("datetime"), true);
    EXPECT_TRUE(o.ExisteCampoDB(S("MA_CHOFERES"), S("Baja")));

    // A duplicate on a unique key and an unknown table show nothing.
    o.EjecutaConsultaRSQL(S("INSERT INTO NO_EXISTE VALUES (1)"));
    // The streamed text is evaluated only when the expectation fails, that is, when at least one
    // box exists, so indexing [0] is in range.
    EXPECT_TRUE(resp.Cajas().empty()) << resp.Cajas()[0].texto.toStdString();
}

}  // namespace


namespace {

// The same round on the demo schema, as start-up and the report form use it.
TEST(DbDllDemo, ConectaLeeYEscribeSobreElEsquemaDemo) {
    QTemporaryDir dir;
    const QString ruta = QDir(dir.path()).filePath(S("demo.db"));
    // CrearBaseDemo builds the demo schema, and these inserts add rows with padded driver codes.
    prueba::CrearBaseDemo(ruta, S("INSERT INTO ta_usuarios (nombre, Administrador) VALUES ('admin', 1);"
                                  "INSERT INTO ta_usuarios (nombre, Administrador) VALUES ('oper', 0);"
                                  "INSERT INTO MA_CHOFERES (CODIGO, Apellido) VALUES ('1   ', 'Pérez');"
                                  "INSERT INTO MA_CHOFERES (CODIGO, Apellido) VALUES ('OB  ', 'O''Brien');"));
    dlg::Respondedor resp;
    DB_Dll& o = gBaseDatos();
    o.gCnn = std::make_shared<db::Connection>();
    o.gProveedor.clear();
    // Written with a different case from the fixture's "sqlite", and the connection must still
    // open.
    o.gServidor = S("SQLite");
    o.gDBName = ruta;
    o.gUsuario = S("admin");
    o.gUserPassWord = S("x");
    o.OpenServerADODB();
    ASSERT_TRUE(o.gOpenFlag);
    EXPECT_TRUE(o.gEsAdmin);

    // The report form's driver check: its own recordset and condition.
    db::Recordset rs;
    const QString codigo = S("1");
    // The caller supplies its own WHERE clause using LTRIM and RTRIM in SQL Server style. The row
    // must come back on SQLite with Apellido readable from rs.
    EXPECT_TRUE(o.ExisteEnTabla(S("MA_CHOFERES"), codigo, S("Apellido"), &rs, 8,
                                S(" WHERE lTRIM(rTRIM(CODIGO)) = '") + codigo + S("'"), true));
    EXPECT_EQ(rs(S("Apellido")).Value().toString(), S("Pérez"));
    o.CierraRecordset(rs);
    // An operator's apostrophe finds nothing and breaks nothing.
    EXPECT_FALSE(o.ExisteEnTabla(S("MA_CHOFERES"), S("O'B"), S("CODIGO")));
    // With the default Codigo column, 'OB' matches the padded 'OB  '.
    EXPECT_TRUE(o.ExisteEnTabla(S("MA_CHOFERES"), S("OB")));

    // getDate() in SQL Server style must run on SQLite for this insert to count one row.
    QString ins = S("INSERT INTO Control_Acceso (Maquina, Usuario, Formulario, Tarea, Ingreso, NombreUsuario) "
                    "VALUES ('PC1', 'admin', 'RP_Tolvanes', 'Ingreso', getDate(), 'admin')");
    long n = 0;
    o.EjecutaConsultaRSQL(ins, &n);
    EXPECT_EQ(n, 1);
    // TOP 1 and with(nolock) are accepted, and 'ADMIN' finds the row stored as 'admin'.
    QString sel = S("SELECT TOP 1 * FROM Control_Acceso with(nolock) WHERE Usuario = 'ADMIN'");
    o.AbrirRecordset(sel, rs);
    ASSERT_EQ(rs.State(), db::adStateOpen);
    EXPECT_EQ(rs(S("Maquina")).Value().toString(), S("PC1"));
    o.CierraRecordset(rs);
    EXPECT_TRUE(resp.Cajas().empty());
    // This test has no fixture, so it resets the shared object itself as TearDown would.
    o.gCnn = std::make_shared<db::Connection>();
    o.gOpenFlag = false;
    o.gEsAdmin = false;
}

}  // namespace

// Tables and columns the program creates with its own SQL Server text compare as
// the suite's server compares: case and trailing blanks ignored.
TEST_F(DbDllSQLite, TablasCreadasPorElProgramaComparanComoElServidor) {
    DB_Dll& o = Conecta(S("admin"));
    ASSERT_TRUE(o.gOpenFlag);
    // SQL Server DDL with the dbo. prefix and NVARCHAR must run on SQLite. The tables and columns
    // it creates then compare text without regard to case or trailing blanks.
    o.EjecutaConsultaSQL(S("CREATE TABLE dbo.NUEVA (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, Nombre NVARCHAR (30), N INT)"));
    o.EjecutaConsultaSQL(S("INSERT INTO NUEVA (Codigo, Nombre, N) VALUES ('ab', 'Pérez', 1)"));
    o.EjecutaConsultaSQL(S("ALTER TABLE dbo.NUEVA ADD Zona VARCHAR(5) NULL"));
    o.AddField(S("NUEVA"), S("Obs"), S("varchar(20)"), true);
    o.EjecutaConsultaSQL(S("UPDATE NUEVA SET Zona = 'Sur', Obs = 'x'"));
    // The count is 1 only if every compared column, including Zona from ALTER TABLE and Obs from
    // AddField, ignores case and trailing blanks.
    auto rs = o.gCnn->Execute(S("SELECT COUNT(*) FROM NUEVA WHERE Codigo = 'AB  ' AND Nombre = 'PÉREZ' AND Zona = 'SUR ' AND Obs = 'X'"));
    EXPECT_EQ(rs->Fields().Item(0).Value().toInt(), 1);
    // the key is unique as the server sees it
    try {
        // 'AB ' equals the stored 'ab' under that comparison, so the primary key must reject it.
        o.gCnn->Execute(S("INSERT INTO NUEVA (Codigo, N) VALUES ('AB ', 2)"));
        ADD_FAILURE() << "clave repetida aceptada";
    } catch (const rt::ErrorEjecucion& e) {
        // The error carries native code 2627, the value the test expects for a repeated key.
        EXPECT_EQ(e.NativeError, 2627);
    }
    EXPECT_TRUE(o.ExisteEnTabla(S("NUEVA"), S("AB"), S("Codigo")));
}

// A SQLite file reached through the SQLite ODBC driver has neither the layer's
// collation nor its functions: the look-ups and the administrator check still work.
TEST_F(DbDllSQLite, ConsultasPorOdbcSinLaIntercalacionPropia) {
    const char* controlador = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
    // Skips the test rather than failing it when the SQLite ODBC driver is absent.
    if (!QFile::exists(S(controlador))) GTEST_SKIP() << "Falta el controlador ODBC de SQLite";
    const QString odbc = QDir(dir.path()).filePath(S("odbc.db"));
    // These columns have no COLLATE CI, so any match against differing case or blanks has to come
    // from the look-up code itself.
    db::CrearBaseSQLite(odbc, S("CREATE TABLE ta_usuarios (nombre varchar(30), Administrador int);"
                               "INSERT INTO ta_usuarios VALUES ('Admin', 1);"
                               "CREATE TABLE MA_CHOFERES (Codigo varchar(4), Apellido varchar(40));"
                               "INSERT INTO MA_CHOFERES VALUES ('ch1 ', 'Pérez');"));
    DB_Dll& o = gBaseDatos();
    o.gCnn = std::make_shared<db::Connection>();
    o.gDBName = odbc;
    // Differs in case from the stored 'Admin' but must still yield the administrator flag.
    o.gUsuario = S("ADMIN");
    // Passing an explicit connection string opens the file through the ODBC driver instead of the
    // built-in backend.
    o.OpenServerADODB(false, 3, S("Driver=%1;Database=%2;").arg(S(controlador), odbc), true, true);
    ASSERT_TRUE(o.gOpenFlag);
    EXPECT_TRUE(o.gEsAdmin);
    EXPECT_TRUE(o.ExisteEnTabla(S("MA_CHOFERES"), S("CH1"), S("Codigo")));
    EXPECT_EQ(o.DatosTabla(S("MA_CHOFERES"), S("ch1"), S("Apellido"), S("Codigo"), 8).toString(), S("Pérez"));
    // Only boxes of kind MsgBox are required to be absent here.
    EXPECT_TRUE(resp.CajasDe(S("MsgBox")).empty());
}
