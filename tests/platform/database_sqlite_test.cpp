// The database layer against real SQLite files.
#include "platform/database.h"
#include "platform/database_backend.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>

using db::Connection;
using db::Recordset;

namespace {

// A fresh database file with a small schema (text columns COLLATE CI, as the demo's).
class BaseSQLite : public ::testing::Test {
protected:
    // Every test gets its own file in a fresh temporary folder, so writes never carry over between
    // tests.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        ruta_ = dir_.filePath("prueba.db");
        // The schema gives the error tests a primary key on nombre, a foreign key from
        // MV_CPTE.chofer, an AUTOINCREMENT identity and a BLOB column, and seeds two users, two
        // drivers and one voucher.
        const char* esquema = R"(
            PRAGMA foreign_keys = ON;
            CREATE TABLE ta_usuarios (nombre VARCHAR(30) COLLATE CI PRIMARY KEY, Administrador INT, CuentaMail VARCHAR(100) COLLATE CI);
            CREATE TABLE MA_CHOFERES (Codigo CHAR(4) COLLATE CI PRIMARY KEY, Nombre VARCHAR(60) COLLATE CI);
            CREATE TABLE MV_CPTE (TC CHAR(4) COLLATE CI, IDCOMPROBANTE CHAR(13) COLLATE CI, Fecha DATETIME,
                                  chofer CHAR(4) COLLATE CI REFERENCES MA_CHOFERES(Codigo), Importe MONEY,
                                  PRIMARY KEY (TC, IDCOMPROBANTE));
            CREATE TABLE AUX_MV_CPTE (ID INTEGER PRIMARY KEY AUTOINCREMENT, USUARIO VARCHAR(254) COLLATE CI,
                                      Encabezado TEXT COLLATE CI, COLUMNA1 VARCHAR(255) COLLATE CI);
            CREATE TABLE AUX_MV_CPTEQR (Usuario VARCHAR(50) COLLATE CI, TC CHAR(4) COLLATE CI, IdComprobante CHAR(13) COLLATE CI, QR_AFIP BLOB);
            CREATE VIEW v_choferes AS SELECT Codigo, Nombre FROM MA_CHOFERES;
            INSERT INTO ta_usuarios VALUES ('oper1', 1, 'oper1@example.com');
            INSERT INTO ta_usuarios VALUES ('Ñandú', 0, NULL);
            INSERT INTO MA_CHOFERES VALUES ('CH1', 'Juan Pérez');
            INSERT INTO MA_CHOFERES VALUES ('CH2', 'Ángel Gómez');
            INSERT INTO MV_CPTE VALUES ('FC', '0001000012A', '2026-12-01 10:30:00', 'CH1', 1500.5);
        )";
        db::CrearBaseSQLite(ruta_, QString::fromUtf8(esquema));
        // Server=SQLite selects the SQLite backend, and Database takes the full path, with the
        // blank before the "=".
        cadena_ = QStringLiteral("Provider=SQLOLEDB;Server=SQLite;Database = %1;UId=sa;Pwd=x;").arg(ruta_);
        cn_.Open(cadena_);
    }

    // Reads the first column of the first row as an int. It suits COUNT queries, which always
    // return one row.
    long Contar(const QString& sql) {
        Recordset rs;
        rs.Open(sql, cn_);
        return rs.Fields().Item(0).Value().toInt();
    }

    // Runs f and returns the ErrorEjecucion it throws, so a test can check Number, NativeError or
    // SQLState in one expression.
    template <class F>
    rt::ErrorEjecucion Falla(F f) {
        try {
            f();
        } catch (const rt::ErrorEjecucion& e) {
            return e;
        }
        ADD_FAILURE() << "no falló";
        // If nothing was thrown the test is already marked failed, and a default error is returned
        // so the caller's check can still run.
        return {};
    }

    QTemporaryDir dir_;
    QString ruta_, cadena_;
    Connection cn_;
};

// Each misuse must raise its number: 3705 for opening something already open, 3704 for closing
// something closed, and 3709 for using a closed connection.
TEST_F(BaseSQLite, EstadosDeLaConexion) {
    EXPECT_EQ(cn_.State(), db::adStateOpen);
    EXPECT_EQ(cn_.Tipo(), db::TipoBackend::SQLite);
    EXPECT_EQ(Falla([&] { cn_.Open(cadena_); }).Number, 3705);
    cn_.Close();
    EXPECT_EQ(cn_.State(), db::adStateClosed);
    EXPECT_EQ(Falla([&] { cn_.Close(); }).Number, 3704);
    EXPECT_EQ(Falla([&] { cn_.Execute("SELECT 1"); }).Number, 3709);
    Recordset rs;
    // A recordset on a closed connection fails with the same 3709 as the connection itself.
    EXPECT_EQ(Falla([&] { rs.Open("SELECT 1", cn_); }).Number, 3709);
    // reopened with its own string
    cn_.Open();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM ta_usuarios"), 2);
}

// The Jet string points at a missing file. Open must fail with SQLState 3024 both in the thrown
// error and in Errors, and must not create the file.
TEST_F(BaseSQLite, ArchivoInexistenteNoSeCrea) {
    Connection c;
    const QString otra = dir_.filePath("no_existe.db");
    auto e = Falla([&] { c.Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source =" + otra + ";User Id=admin;Password=;"); });
    EXPECT_EQ(e.Number, db::err::Fallo);
    EXPECT_EQ(e.SQLState, "3024");
    ASSERT_EQ(c.errors().Count(), 1);
    EXPECT_EQ(c.errors()[0].SQLState, "3024");
    // SQLite's default open would create the file, so this check shows the layer opens existing
    // files only.
    EXPECT_FALSE(QFile::exists(otra));
}

// A Database value with no folder or extension resolves to estadisticas.db inside
// carpetaBaseDatos, and the copy gives it a real file to open.
TEST_F(BaseSQLite, NombreSinCarpetaJuntoALaBasePrincipal) {
    QFile::copy(ruta_, dir_.filePath("estadisticas.db"));
    const QString previa = db::AjustesBaseDatos().carpetaBaseDatos;
    db::AjustesBaseDatos().carpetaBaseDatos = dir_.path();
    Connection c;
    c.Open("Provider=SQLOLEDB;Server=sqlite;Database=estadisticas;UId=u;Pwd=p;");
    EXPECT_EQ(c.State(), db::adStateOpen);
    db::AjustesBaseDatos().carpetaBaseDatos = previa;
}

// Constraint errors carry SQL Server's native numbers: 2627 for the duplicate, which is found
// without regard to case ('OPER1' against 'oper1'), with SQLState 23000 in Errors.
TEST_F(BaseSQLite, ErroresConNumerosDelProveedor) {
    auto dup = Falla([&] { cn_.Execute("INSERT INTO ta_usuarios (nombre) VALUES ('OPER1')"); });
    EXPECT_EQ(dup.Number, db::err::Integridad);
    EXPECT_EQ(dup.NativeError, 2627);
    ASSERT_EQ(cn_.errors().Count(), 1);
    EXPECT_EQ(cn_.errors()[0].NativeError, 2627);
    EXPECT_EQ(cn_.errors()[0].SQLState, "23000");

    // 'ZZZ' has no row in MA_CHOFERES, so the foreign key gives native 547.
    auto fk = Falla([&] { cn_.Execute("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, chofer) VALUES ('FC','X','ZZZ')"); });
    EXPECT_EQ(fk.Number, db::err::Integridad);
    EXPECT_EQ(fk.NativeError, 547);

    auto tabla = Falla([&] { cn_.Execute("SELECT * FROM NO_EXISTE"); });
    EXPECT_EQ(tabla.Number, db::err::TablaInexistente);

    // The description includes the statement's text, so the failing SQL can be seen.
    const QString mala = "SELEC nombre FORM ta_usuarios";
    auto sintaxis = Falla([&] { cn_.Execute(mala); });
    EXPECT_EQ(sintaxis.Number, db::err::ErrorSintaxis);
    EXPECT_TRUE(sintaxis.Description.contains(mala));
    // errors stay until cleared; the layer's own numbers never enter the list
    EXPECT_EQ(cn_.errors().Count(), 1);
    Recordset rs;
    rs.Open("SELECT * FROM ta_usuarios", cn_);
    // 3265 means no such field.
    EXPECT_EQ(Falla([&] { rs.Fields().Item("NoHay"); }).Number, 3265);
    // The one entry left is the syntax error, the last provider failure, because each Execute
    // began a new list.
    EXPECT_EQ(cn_.errors()[0].Number, db::err::ErrorSintaxis);
    cn_.errors().Clear();
    EXPECT_EQ(cn_.errors().Count(), 0);
}

// Fields by name: case and blanks around ignored (accented letters folded too),
// the first of two equal names, and an absent name an error whatever its spelling.
TEST_F(BaseSQLite, CamposPorNombre) {
    Recordset rs;
    // The aliases test name folding: "Año" with ñ, "𝐌ail" with a character outside the BMP, NOMBRE
    // repeating nombre, and "a b" with an inner blank.
    rs.Open("SELECT nombre, Administrador AS \"Año\", CuentaMail AS \"𝐌ail\", nombre AS NOMBRE, 7 AS \"a b\" FROM ta_usuarios "
            "WHERE nombre = 'oper1'", cn_);
    const struct {
        const char* nombre;
        int indice;   // -1: error 3265
    } casos[] = {{"nombre", 0}, {"NOMBRE", 0}, {"  Nombre ", 0}, {"año", 1}, {"AÑO", 1}, {"𝐌ail", 2}, {"𝐌AIL", 2},
                 {"A B", 4},    {"a  b", -1},  {"ano", -1},       {"", -1},   {"nombres", -1}, {"𝐌ai", -1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        if (c.indice < 0) {
            EXPECT_EQ(Falla([&] { rs(QString::fromUtf8(c.nombre)); }).Number, 3265);
        } else {
            EXPECT_EQ(rs(QString::fromUtf8(c.nombre)).Index(), c.indice);
        }
    }
    EXPECT_EQ(rs("nombre").Value().toString(), "oper1");
    // the look-ups survive reopening on other columns
    rs.Close();
    rs.Open("SELECT Codigo AS nombre FROM MA_CHOFERES", cn_);
    // After reopening, the alias nombre now names Codigo, which comes back padded.
    EXPECT_EQ(rs("NOMBRE").Value().toString(), "CH1 ");   // CHAR(4)
    // A name found in the earlier column set must now fail, so no look-up carries across Close.
    EXPECT_EQ(Falla([&] { rs("Año"); }).Number, 3265);
}

// Names read on every row are remembered by where their text lies; a text
// changed in its place (its own buffer or raw data) is looked up again.
TEST_F(BaseSQLite, NombreCambiadoEnSuLugarSeBuscaDeNuevo) {
    Recordset rs;
    rs.Open("SELECT 1 AS uno, 2 AS dos", cn_);
    QString propio = QStringLiteral("uno");
    // detach gives propio its own buffer, which replace later edits in place. ajeno wraps crudo
    // without a copy, so writing to crudo changes its text.
    propio.detach();
    char16_t crudo[] = u"uno";
    const QString ajeno = QString::fromRawData(reinterpret_cast<const QChar*>(crudo), 3);
    for (int i = 0; i < 100; ++i) {   // past the point where names are remembered
        ASSERT_EQ(rs(propio).Index(), 0);
        ASSERT_EQ(rs(ajeno).Index(), 0);
    }
    // Both names keep their address but now read "dos", and the expected index becomes 1.
    propio.replace(0, 3, QStringLiteral("dos"));
    std::copy_n(u"dos", 3, crudo);
    EXPECT_EQ(rs(propio).Index(), 1);
    EXPECT_EQ(rs(ajeno).Index(), 1);
}

TEST_F(BaseSQLite, LoteConTransaccionYDeshacerAparte) {
    // Statements are split by CR, including a run of CRs and a trailing one. The BEGIN stays open
    // after Execute returns, so a later ROLLBACK or COMMIT decides the two inserts.
    const QString lote = "BEGIN TRANSACTION \r\r\rINSERT INTO MA_CHOFERES VALUES ('CH3', 'Uno')\rINSERT INTO MA_CHOFERES VALUES ('CH4', 'Dos')\r";
    cn_.Execute(lote);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM MA_CHOFERES"), 4);
    cn_.Execute("ROLLBACK TRANSACTION");
    // The rollback undoes both inserts: 4 rows fall back to the 2 seeded ones.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM MA_CHOFERES"), 2);

    cn_.Execute(lote);
    cn_.Execute("COMMIT TRANSACTION");
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM MA_CHOFERES"), 4);

    // a failing batch leaves the transaction open for the caller's rollback
    EXPECT_EQ(Falla([&] { cn_.Execute("BEGIN TRANSACTION \r\r\rINSERT INTO MA_CHOFERES VALUES ('CH5','x')\rINSERT INTO MA_CHOFERES VALUES ('CH1','dup')\r"); }).NativeError, 2627);
    cn_.Execute("ROLLBACK TRANSACTION");
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM MA_CHOFERES WHERE Codigo = 'CH5'"), 0);

    // the connection's own calls share the same transaction
    cn_.BeginTrans();
    cn_.Execute("DELETE MA_CHOFERES WHERE Codigo = 'CH4'");
    cn_.RollbackTrans();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM MA_CHOFERES"), 4);
    // With nothing left open, a COMMIT fails with ErrorSintaxis, which shows RollbackTrans really
    // ended the transaction.
    EXPECT_EQ(Falla([&] { cn_.Execute("COMMIT TRANSACTION"); }).Number, db::err::ErrorSintaxis);
}

// The affected count counts rows the statement touched, so an UPDATE that changes no value still
// gives 2.
TEST_F(BaseSQLite, RegistrosAfectados) {
    long n = 0;
    cn_.Execute("UPDATE MA_CHOFERES SET Nombre = Nombre", &n);
    EXPECT_EQ(n, 2);
    // The SET NOCOUNT lines are accepted around the DELETE, and its count of 1 still comes back.
    cn_.Execute("SET NOCOUNT ON\nDELETE MA_CHOFERES WHERE Codigo = 'CH2'\nSET NOCOUNT OFF", &n);
    EXPECT_EQ(n, 1);
    auto rs = cn_.Execute("SELECT * FROM MA_CHOFERES", &n);
    EXPECT_EQ(rs->State(), db::adStateOpen);
    // A statement that returns rows gives an open recordset and -1 as its affected count.
    EXPECT_EQ(n, -1);
    auto vacio = cn_.Execute("DELETE MA_CHOFERES WHERE 1 = 0");
    // A statement without rows still returns a recordset object, but a closed one.
    EXPECT_EQ(vacio->State(), db::adStateClosed);
}

TEST_F(BaseSQLite, ComparacionSinMayusculasNiBlancosFinales) {
    // A trailing blank, different case and accented upper case (ñANDÚ against Ñandú) are all
    // ignored by CI.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM ta_usuarios WHERE nombre = 'OPER1 '"), 1);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM ta_usuarios WHERE nombre = 'ñANDÚ'"), 1);
    // LIKE folds accented letters as well as ASCII ones.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM ta_usuarios WHERE nombre LIKE 'ñan%'"), 1);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM MA_CHOFERES WHERE Nombre LIKE '%ÁNGEL%'"), 1);
    // The SQL Server range [A-J] matches only "Juan Pérez": Á is not taken as A inside the range.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM MA_CHOFERES WHERE Nombre LIKE '[A-J]%'"), 1);
    // UPPER of a column with ñ and ú must still compare equal to the upper-case literal.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM ta_usuarios WHERE UPPER(nombre) = 'ÑANDÚ'"), 1);
    // A prefix is not equal: 'oper' does not match 'oper1'.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM ta_usuarios WHERE nombre = 'oper'"), 0);
    // trimmed columns keep comparing like the column
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM ta_usuarios WHERE lTRIM(rTRIM(nombre)) = 'OPER1'"), 1);
}

// The LIKE of the embedded database: its wildcards, and a pattern full of "%"
// and "_" (as the lookups' search writes "*_*_*...") answered at once instead
// of backtracking over every split of the text.
TEST_F(BaseSQLite, LikeComodinesYPatronesLargos) {
    // The cases follow SQL Server's LIKE: no case, "_" for exactly one character, [a-b] and [^a]
    // sets, "]" and "[" taken literally when they form no set, and "!" as ESCAPE, so "ab!%"
    // matches only a literal "%".
    struct Caso { const char* texto; const char* patron; bool coincide; } casos[] = {
        {"abc", "abc", true},          {"abc", "ABC", true},         {"abc", "ab", false},
        {"abc", "a%", true},           {"abc", "%c", true},          {"abc", "%b%", true},
        {"abc", "%%%", true},          {"", "%", true},              {"", "_", false},
        {"abc", "a_c", true},          {"abc", "a__c", false},       {"abc", "___", true},
        {"abc", "[a-b]%", true},       {"abc", "[^a]%", false},      {"a]c", "a]c", true},
        {"a[c", "a[c", true},          {"aXbXc", "%X%X%", true},     {"mississippi", "%s_s%pi", true},
        {"mississippi", "m%ss%ss%ss%", false}, {"mississippi", "%iss%iss%", true},
        {"ab%", "ab!%", true},         {"abc", "ab!%", false},
    };
    for (const auto& c : casos) {
        const QString sql = QStringLiteral("SELECT CASE WHEN '%1' LIKE '%2' ESCAPE '!' THEN 1 ELSE 0 END")
                                .arg(QString::fromUtf8(c.texto), QString::fromUtf8(c.patron));
        EXPECT_EQ(Contar(sql), c.coincide ? 1 : 0) << sql.toStdString();
    }
    QString patron;
    // 40 "%_" pairs need at least 40 characters, which the 200 "a"s supply, so only the final
    // [0-9] decides: 0 without the trailing 7, and 1 with it.
    for (int i = 0; i < 40; ++i) patron += QStringLiteral("%_");
    patron += QStringLiteral("%[0-9]");
    const QString texto(200, QLatin1Char('a'));
    EXPECT_EQ(Contar(QStringLiteral("SELECT CASE WHEN '%1' LIKE '%2' THEN 1 ELSE 0 END").arg(texto, patron)), 0);
    EXPECT_EQ(Contar(QStringLiteral("SELECT CASE WHEN '%1' LIKE '%2' THEN 1 ELSE 0 END").arg(texto + QLatin1Char('7'), patron)), 1);
}

TEST_F(BaseSQLite, RecordsetLecturaYMovimientos) {
    Recordset rs;
    rs.Open("SELECT * FROM MA_CHOFERES WHERE 1 = 0", cn_);
    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.RecordCount(), 0);
    // On an empty set Bof and Eof are both true and reading a value raises 3021, no current row;
    // opening a set already open raises 3705.
    EXPECT_EQ(Falla([&] { rs.Fields().Item("Nombre").Value(); }).Number, 3021);
    EXPECT_EQ(Falla([&] { rs.Open("SELECT 1", cn_); }).Number, 3705);
    rs.Close();
    EXPECT_EQ(Falla([&] { rs.Close(); }).Number, 3704);

    // Although the set is forward-only and read-only, the MoveLast and MovePrevious calls below
    // still work.
    rs.Open("SELECT Codigo, Nombre, NULL AS Nada FROM MA_CHOFERES ORDER BY Codigo", cn_, db::adOpenForwardOnly, db::adLockReadOnly);
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs("codigo").Value().toString(), "CH1 ");   // CHAR(4) comes back blank-padded
    // DefinedSize comes from the declared CHAR(4).
    EXPECT_EQ(rs("CODIGO").DefinedSize(), 4);
    EXPECT_EQ(rs(1).Name(), "Nombre");
    EXPECT_TRUE(rs("Nada").IsNull());
    // A SQL NULL is rt::IsNull but not rt::IsEmpty; the two are separate states.
    EXPECT_TRUE(rt::IsNull(rs("Nada").Value()));
    EXPECT_FALSE(rt::IsEmpty(rs("Nada").Value()));
    rs.MoveLast();
    EXPECT_EQ(rs("Nombre").Value().toString(), QString::fromUtf8("Ángel Gómez"));
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    // MoveNext past the end raises 3021. From Eof, the first MovePrevious reaches the last row,
    // the second reaches CH1, and a third reaches Bof.
    EXPECT_EQ(Falla([&] { rs.MoveNext(); }).Number, 3021);
    rs.MovePrevious();
    rs.MovePrevious();
    EXPECT_EQ(rs("Codigo").Value().toString().trimmed(), "CH1");
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    rs.Close();

    // The dbo. prefix, with(nolock) and a dd/mm/yyyy literal are SQL Server forms. The literal
    // must compare as 1 Dec 2026 with the stored '2026-12-01 10:30:00'.
    rs.Open("SELECT Fecha, Importe, FN_SOLO_FECHA(Fecha) AS Dia FROM dbo.MV_CPTE with(nolock) WHERE Fecha >= '01/12/2026'", cn_);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs("Fecha").Value().typeId(), QMetaType::QDateTime);
    EXPECT_EQ(rs("Fecha").Value().toDateTime(), QDateTime(QDate(2026, 12, 1), QTime(10, 30)));
    // A DATETIME column reports adDBTimeStamp.
    EXPECT_EQ(rs("Fecha").Type(), db::adDBTimeStamp);
    EXPECT_DOUBLE_EQ(rs("Importe").Value().toDouble(), 1500.5);
    // FN_SOLO_FECHA returns the day at midnight as text.
    EXPECT_EQ(rs("Dia").Value().toString(), "2026-12-01 00:00:00");
}

TEST_F(BaseSQLite, RecordsetActualizableConApostrofesYBinarios) {
    // The PNG header holds CR, LF, 0x1A and NUL bytes, and the explicit length 17 keeps everything
    // after the first NUL.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff", 17);
    Recordset rs;
    // TOP 0 returns the columns with no rows, which is enough for an updatable set to add to.
    rs.Open("SELECT TOP 0 * FROM AUX_MV_CPTEQR", cn_, db::adOpenDynamic, db::adLockOptimistic);
    EXPECT_TRUE(rs.Eof());
    rs.AddNew();
    // The apostrophe must be stored as given, whatever SQL the Update builds.
    rs("Usuario") = QString("PC1|O'NEIL");
    rs("TC") = QString("FC");
    rs("IdComprobante") = QString("0001000012A");
    rs("QR_AFIP") = png;
    rs.Update();
    rs.Close();

    cn_.Execute("INSERT INTO AUX_MV_CPTE (USUARIO, Encabezado) VALUES ('PC1', '')");
    Recordset id;
    // @@IDENTITY is SQL Server's spelling, and on SQLite it must give the id of the last insert.
    id.Open("SELECT @@IDENTITY AS ID FROM AUX_MV_CPTE", cn_);
    const int nuevo = id("ID").Value().toInt();
    EXPECT_GT(nuevo, 0);
    rs.Open("SELECT * FROM AUX_MV_CPTE WHERE ID=" + QString::number(nuevo), cn_, db::adOpenDynamic, db::adLockOptimistic);
    // Editing the current row, then calling Update, writes the apostrophe, semicolon and double
    // quotes unchanged, as the read below checks.
    rs("Encabezado") = QString("Entregar a O'Neil; \"urgente\"");
    rs.Update();
    // AddNew on the same set after an Update adds a second row next to the edited one.
    rs.AddNew();
    rs("USUARIO") = QString("PC2");
    rs("Encabezado") = QString("Pie");
    rs.Update();
    EXPECT_GT(rs("ID").Value().toInt(), nuevo);   // the identity the database gave it
    rs.Close();

    Recordset lee;
    // Lower-case 'pc1|o''neil' finds the row stored as "PC1|O'NEIL" because the column uses CI.
    lee.Open("SELECT * FROM AUX_MV_CPTEQR WHERE Usuario = 'pc1|o''neil'", cn_);
    ASSERT_FALSE(lee.Eof());
    EXPECT_EQ(lee("QR_AFIP").Value().toByteArray(), png);
    // A BLOB column reports adLongVarBinary.
    EXPECT_EQ(lee("QR_AFIP").Type(), db::adLongVarBinary);
    lee.Close();
    lee.Open("SELECT Encabezado FROM AUX_MV_CPTE WHERE ID = " + QString::number(nuevo), cn_);
    EXPECT_EQ(lee("Encabezado").Value().toString(), "Entregar a O'Neil; \"urgente\"");
    lee.Close();

    // delete, and a pending edit at Close
    rs.Open("SELECT * FROM AUX_MV_CPTE WHERE USUARIO = 'PC2'", cn_, db::adOpenDynamic, db::adLockOptimistic);
    // Delete removes the current row. It was the only row, so MoveNext reaches Eof.
    rs.Delete();
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    rs.Close();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE USUARIO = 'PC2'"), 0);
    rs.Open("SELECT * FROM AUX_MV_CPTE", cn_, db::adOpenDynamic, db::adLockOptimistic);
    rs("COLUMNA1") = QString("x");
    // A changed but unsaved field makes Close fail with 3219. CancelUpdate throws the change away,
    // so Close then works and nothing is written.
    EXPECT_EQ(Falla([&] { rs.Close(); }).Number, 3219);
    rs.CancelUpdate();
    rs.Close();
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE COLUMNA1 = 'x'"), 0);

    // read-only recordsets refuse writes
    rs.Open("SELECT * FROM AUX_MV_CPTE", cn_);
    // Opened without a lock type, the set is read-only, and AddNew raises NoActualizable.
    EXPECT_EQ(Falla([&] { rs.AddNew(); }).Number, db::err::NoActualizable);
}

TEST_F(BaseSQLite, ListasDeEsquemaVenVistas) {
    // The table list includes views, marked with TABLE_TYPE "VIEW".
    auto t = cn_.OpenSchema(db::adSchemaTables);
    QStringList nombres;
    QString tipoVista;
    for (; !t->Eof(); t->MoveNext()) {
        nombres << t->Fields()["TABLE_NAME"].Value().toString();
        if (nombres.last() == "v_choferes") tipoVista = (*t)("TABLE_TYPE").Value().toString();
    }
    EXPECT_TRUE(nombres.contains("ta_usuarios"));
    EXPECT_TRUE(nombres.contains("v_choferes"));
    EXPECT_EQ(tipoVista, "VIEW");

    // Restrictions are catalog, schema, table and column, with the file path as the catalog.
    // Columns come back in their declared order.
    auto c = cn_.OpenSchema(db::adSchemaColumns, {QVariant(ruta_), rt::Empty(), QVariant("MA_CHOFERES"), rt::Empty()});
    QStringList cols;
    for (; !c->Eof(); c->MoveNext()) {
        EXPECT_EQ((*c)("TABLE_NAME").Value().toString(), "MA_CHOFERES");
        cols << (*c)("COLUMN_NAME").Value().toString();
    }
    EXPECT_EQ(cols, QStringList({"Codigo", "Nombre"}));
    // A view's columns are listed too: Codigo and Nombre.
    auto v = cn_.OpenSchema(db::adSchemaColumns, {rt::Empty(), rt::Empty(), QVariant("v_choferes")});
    EXPECT_EQ(v->RecordCount(), 2);
}

TEST_F(BaseSQLite, RecordsetConCadenaDeConexionPropia) {
    Recordset rs;
    // Opened with a string instead of a Connection, the recordset makes its own connection to the
    // same file.
    rs.Open("SELECT nombre FROM ta_usuarios ORDER BY nombre", cadena_);
    EXPECT_EQ(rs.RecordCount(), 2);
    rs.Close();
}

// Keys match without regard to case or surrounding blanks, and values are trimmed: "Database =Demo
// " gives "Demo".
TEST(CadenaConexion, ClavesSinMayusculasYBlancos) {
    db::CadenaConexion c("PROVIDER=SQLOLEDB;Server=srv\\INST;Database =Demo ; UId=sa;Pwd=a;b");
    EXPECT_EQ(c.Valor("provider"), "SQLOLEDB");
    EXPECT_EQ(c.Valor("DATABASE"), "Demo");
    EXPECT_EQ(c.Valor("uid"), "sa");
    EXPECT_EQ(c.Valor("pwd"), "a");   // a ";" in a value splits the string, as pasted
    EXPECT_EQ(db::TipoDeCadena(c), db::TipoBackend::SqlServer);
    // Only Server=SQLITE, in any case, selects SQLite; the Jet and Oracle providers select their
    // own backends.
    EXPECT_EQ(db::TipoDeCadena(db::CadenaConexion("Provider=SQLOLEDB;Server=SQLITE;Database=x")), db::TipoBackend::SQLite);
    EXPECT_EQ(db::TipoDeCadena(db::CadenaConexion("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =c:\\a.mdb")), db::TipoBackend::Access);
    EXPECT_EQ(db::TipoDeCadena(db::CadenaConexion("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;")), db::TipoBackend::Oracle);
    // a value never selects the backend
    EXPECT_EQ(db::TipoDeCadena(db::CadenaConexion("Provider=SQLOLEDB;Server=srv;Database=sqlite")), db::TipoBackend::SqlServer);
}

TEST(CadenaOdbc, FreeTDSConValoresEntreLlaves) {
    const db::CadenaConexion c("PROVIDER=SQLOLEDB;Server=srv01\\VEXADOR;Database =Demo;UId=sa;Pwd=x;");
    // Every value is wrapped in braces with "}" doubled, so "p}w;d" becomes {p}}w;d}. A "\" splits
    // Server from Instance, and a "," splits Server from Port.
    EXPECT_EQ(db::CadenaOdbcSqlServer(c, QString(), "p}w;d"),
              "Driver={FreeTDS};Server={srv01};Instance={VEXADOR};Database={Demo};UID={sa};PWD={p}}w;d};ClientCharset=UTF-8");
    EXPECT_EQ(db::CadenaOdbcSqlServer(db::CadenaConexion("Provider=SQLOLEDB;Server=10.0.0.5,1433;Database=D"), "u", "p"),
              "Driver={FreeTDS};Server={10.0.0.5};Port={1433};Database={D};UID={u};PWD={p};ClientCharset=UTF-8");
    try {
        // A CR/LF in a value is refused with ArgumentoInvalido instead of being quoted.
        db::CadenaOdbcSqlServer(c, "u", "a\r\nDriver=otro");
        ADD_FAILURE();
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, db::err::ArgumentoInvalido);
    }
    // The Oracle driver name comes from the global settings.
    db::AjustesBaseDatos().controladorOracle = "Oracle 19";
    EXPECT_EQ(db::CadenaOdbcOracle(db::CadenaConexion("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"), QString(), QString()),
              "Driver={Oracle 19};DBQ={ORCL};UID={u};PWD={p}");
}

TEST(Dialectos, FragmentosPorBackend) {
    const QDateTime f(QDate(2026, 12, 16), QTime(8, 5, 0));
    auto ss = db::CrearDialecto(db::TipoBackend::SqlServer);
    auto ora = db::CrearDialecto(db::TipoBackend::Oracle);
    auto sl = db::CrearDialecto(db::TipoBackend::SQLite);
    // Date-only literals differ: SQL Server uses an unseparated yyyymmdd, while SQLite uses the
    // full timestamp at midnight.
    EXPECT_EQ(ss->LiteralFecha(f, false), "'20261216'");
    EXPECT_EQ(sl->LiteralFecha(f, false), "'2026-12-16 00:00:00'");
    // With the time, Oracle gets a TO_DATE with an explicit format.
    EXPECT_EQ(ora->LiteralFecha(f, true), "TO_DATE('2026-12-16 08:05:00','YYYY-MM-DD HH24:MI:SS')");
    // Concatenation uses + on SQL Server and || on SQLite.
    EXPECT_EQ(ss->Concatenar({"TC", "IDCOMPROBANTE"}), "(TC + IDCOMPROBANTE)");
    EXPECT_EQ(sl->Concatenar({"TC", "IDCOMPROBANTE"}), "(TC || IDCOMPROBANTE)");
    EXPECT_EQ(ss->CitarNombre("Mi Tabla"), "[Mi Tabla]");
    EXPECT_EQ(ora->CitarNombre("Mi Tabla"), "\"Mi Tabla\"");
    // CitarTexto doubles quotes the same way on every backend.
    EXPECT_EQ(db::CitarTexto("O'Neil"), "'O''Neil'");
    EXPECT_EQ(ss->SoloFecha("F"), "CAST(F AS DATE)");
    EXPECT_EQ(ora->SoloFecha("F"), "TRUNC(F)");
    EXPECT_EQ(sl->SoloFecha("F"), "substr(F,1,10)");
    // On SQLite a date parameter becomes ISO text; on SQL Server it stays a date.
    EXPECT_EQ(sl->ValorParametro(QDate(2026, 12, 16)).toString(), "2026-12-16");
    EXPECT_EQ(ss->ValorParametro(QDate(2026, 12, 16)).toDate(), QDate(2026, 12, 16));
    EXPECT_EQ(sl->Intercalacion(), "CI");
    // Passing false gives SQLite's built-in NOCASE instead of CI.
    EXPECT_EQ(db::CrearDialecto(db::TipoBackend::SQLite, false)->Intercalacion(), "NOCASE");
    EXPECT_TRUE(sl->BaseEnArchivo());
    EXPECT_FALSE(ss->BaseEnArchivo());
    EXPECT_TRUE(ora->ReescrituraOracle());
    EXPECT_FALSE(ss->ReescrituraOracle());
    EXPECT_EQ(ss->UltimaIdentidad(), "@@IDENTITY");
    EXPECT_EQ(sl->UltimaIdentidad(), "last_insert_rowid()");
}

}  // namespace

namespace {

// Whatever SQLite finds after the first statement of a text runs too, never
// dropped in silence; a text with parameters holds one statement only.
TEST_F(BaseSQLite, TextoConVariasSentenciasNoPierdeNinguna) {
    // Backend() exposes the backend under the Connection, and EjecutarParametros runs SQL with
    // bound values directly.
    auto* b = cn_.Backend();
    ASSERT_NE(b, nullptr);
    // The trailing "-- fin" comments out nothing that matters. Both inserts run and their counts
    // add up to 2.
    const db::Resultado r = b->EjecutarParametros(
        "INSERT INTO MA_CHOFERES VALUES ('CH3', 'a'); INSERT INTO MA_CHOFERES VALUES ('CH4', 'b') -- fin", {});
    EXPECT_EQ(r.RegistrosAfectados, 2);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM MA_CHOFERES"), 4);
    const auto e = Falla([&] {
        // With parameters, a second statement is refused as a whole: ErrorSintaxis, and the count
        // stays 4, so the INSERT did not run either.
        b->EjecutarParametros("INSERT INTO MA_CHOFERES VALUES (?, 'c'); DELETE FROM MA_CHOFERES", {QVariant("CH5")});
    });
    EXPECT_EQ(e.Number, db::err::ErrorSintaxis);
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM MA_CHOFERES"), 4);
}

// A statement kept prepared describes its columns once, and anew when the
// schema changes under it; a run with fewer values leaves the others empty.
TEST_F(BaseSQLite, SentenciaGuardadaSigueAlEsquemaYNoArrastraValores) {
    auto* b = cn_.Backend();
    ASSERT_NE(b, nullptr);
    const QString sql = QStringLiteral("SELECT * FROM MA_CHOFERES WHERE CODIGO = ?");
    // The first run describes 2 columns. The ALTER then changes the schema under the kept
    // statement, so the next run must list 3, with Movil last as adVarChar.
    const db::Resultado antes = b->EjecutarParametros(sql, {QVariant("CH1")});
    const int columnas = int(antes.Columnas.size());
    b->EjecutarParametros(QStringLiteral("ALTER TABLE MA_CHOFERES ADD COLUMN Movil VARCHAR(10)"), {});
    const db::Resultado despues = b->EjecutarParametros(sql, {QVariant("CH1")});
    ASSERT_EQ(int(despues.Columnas.size()), columnas + 1);
    EXPECT_EQ(despues.Columnas.last().Nombre, QStringLiteral("Movil"));
    EXPECT_EQ(despues.Columnas.last().Tipo, db::adVarChar);
    // The row count is unchanged: still the one CH1 row.
    EXPECT_EQ(despues.Filas(), antes.Filas());

    // Texts are bound where the run keeps them: none may outlive it.
    const QString dos = QStringLiteral("SELECT ?, ?");
    // Each pass first binds two values, then runs the same SQL with only one. The second slot must
    // read NULL, not the 2 or "dos ñ" left by the earlier run.
    for (const QVector<QVariant>& primera : {QVector<QVariant>{QVariant(1), QVariant(2)},
                                             QVector<QVariant>{QStringLiteral("uno"), QStringLiteral("dos ñ")}}) {
        b->EjecutarParametros(dos, primera);
        const db::Resultado r = b->EjecutarParametros(dos, {QVariant(3)});
        ASSERT_EQ(r.Filas(), 1);
        EXPECT_EQ(r.Valor(0, 0).toInt(), 3);
        EXPECT_TRUE(rt::IsNull(r.Valor(0, 1)));
    }
}

// Texts bound as parameters come back as they went, whatever their characters
// and length (short ones are made UTF-8 apart from long ones and surrogate pairs).
TEST_F(BaseSQLite, TextosEnlazadosVuelvenIguales) {
    auto* b = cn_.Backend();
    ASSERT_NE(b, nullptr);
    // The cases cover empty, ASCII, Latin-1 letters, other BMP signs, a surrogate pair, and texts
    // of 256 and 257 characters with characters of different UTF-8 widths.
    const QString casos[] = {QString(), QStringLiteral("abc"), QStringLiteral("Artículo ñandú Ü"), QStringLiteral("€ ₲ 中文"),
                             QStringLiteral("a😀b"), QString(256, QChar(0x20AC)), QString(257, QLatin1Char('x')),
                             QString(256, QChar(0x00E9))};
    for (const QString& c : casos) {
        const db::Resultado r = b->EjecutarParametros(QStringLiteral("SELECT ?, length(?)"), {QVariant(c), QVariant(c)});
        ASSERT_EQ(r.Filas(), 1);
        EXPECT_EQ(r.Valor(0, 0).toString(), c) << c.left(20).toStdString();
        // length() counts characters, so the expected value is the code point count: "a😀b" gives
        // 3, not its 4 UTF-16 units.
        EXPECT_EQ(r.Valor(0, 1).toLongLong(), c.toUcs4().size()) << c.left(20).toStdString();
    }
}

// The provider's error list starts anew with each Open and Execute.
TEST_F(BaseSQLite, ErroresSeVacianAlEjecutarYAlAbrir) {
    Falla([&] { cn_.Execute("SELECT * FROM NO_EXISTE"); });
    ASSERT_EQ(cn_.errors().Count(), 1);
    cn_.Execute("SELECT 1");
    // A successful Execute empties the list left by the failure.
    EXPECT_EQ(cn_.errors().Count(), 0);
    Falla([&] { cn_.Execute("SELEC 1"); });
    ASSERT_EQ(cn_.errors().Count(), 1);
    cn_.Close();
    cn_.Open(cadena_);
    // Open also starts a new list, even though the last Execute before Close had failed.
    EXPECT_EQ(cn_.errors().Count(), 0);
}

// SQLite is serialisable; reading uncommitted rows is the one level it can lower to.
TEST_F(BaseSQLite, NivelDeAislamientoSeAplica) {
    auto lectura = [&] { return cn_.Execute("PRAGMA read_uncommitted")->Fields().Item(0).Value().toInt(); };
    EXPECT_EQ(lectura(), 0);
    cn_.setIsolationLevel(db::adXactReadUncommitted);
    EXPECT_EQ(lectura(), 1);
    cn_.setIsolationLevel(db::adXactReadCommitted);
    // Read committed turns it back off, since SQLite has no level between the two.
    EXPECT_EQ(lectura(), 0);
}

}  // namespace
