// SQL Server text -> SQLite: one row per rule, statement in and statements out.
#include "platform/database.h"
#include "platform/database_backend.h"

#include <gtest/gtest.h>

namespace {

// The dialect is created on the first call and then kept. Every translation in this file that uses
// the default dialect shares this one object.
const db::Dialecto& SQLite() {
    static const auto d = db::CrearDialecto(db::TipoBackend::SQLite);
    return *d;
}

// The translated statements joined with ";\n" (BEGIN/COMMIT/ROLLBACK for the transaction kinds).
QString TraducirSQLiteTexto(const QString& sqlServer, const db::Dialecto& d = SQLite()) {
    // Transaction statements carry their meaning in clase rather than in texto, so they are
    // written out as fixed words. Any other kind adds its translated text as it is. For example,
    // "BEGIN TRAN\nDELETE T\nCOMMIT TRAN" yields "BEGIN;\nDELETE FROM T;\nCOMMIT".
    QStringList l;
    for (const auto& s : db::TraducirSQLite(sqlServer, d)) {
        switch (s.clase) {
            case db::SentenciaTraducida::Iniciar: l << QStringLiteral("BEGIN"); break;
            case db::SentenciaTraducida::Confirmar: l << QStringLiteral("COMMIT"); break;
            case db::SentenciaTraducida::Deshacer: l << QStringLiteral("ROLLBACK"); break;
            default: l << s.texto;
        }
    }
    // A single statement comes back with no separator, which is why most expected outputs have no
    // trailing ";".
    return l.join(QStringLiteral(";\n"));
}

// One table row: the SQL Server input and the expected translation, joined the same way the helper
// joins it.
struct Caso {
    const char* entrada;
    const char* salida;   // statements joined with ";\n" (BEGIN/COMMIT/ROLLBACK for the transaction words)
};

// gtest calls this to show a failing parameter by its input text instead of the raw bytes of the
// struct.
void PrintTo(const Caso& c, std::ostream* os) { *os << '"' << c.entrada << '"'; }

class Traduccion : public ::testing::TestWithParam<Caso> {};

TEST_P(Traduccion, Regla) {
    const Caso& c = GetParam();
    // Both sides are compared as std::string so a mismatch prints readable text. The input is
    // streamed again so the failing rule can be identified.
    EXPECT_EQ(TraducirSQLiteTexto(QString::fromUtf8(c.entrada)).toStdString(), std::string(c.salida)) << c.entrada;
}

// Each Caso is one rule, and the lambda names the instances Caso0, Caso1 and so on by position, so
// adding a row in the middle renames every later case. In the PERCENT row, LIMIT is rounded up:
// the integer part is taken with CAST, and the comparison adds 1 when a fraction remains. For 5
// rows at 50 the value is 2.5, CAST gives 2, the comparison adds 1, and the limit is 3.
INSTANTIATE_TEST_SUITE_P(
    Reglas, Traduccion,
    ::testing::Values(
        // table hints, any case and blanks; old form without WITH
        Caso{"SELECT * FROM T with(nolock) WHERE A = 1", "SELECT * FROM T WHERE A = 1"},
        Caso{"SELECT * FROM T WITH  ( NOLOCK , ROWLOCK ) WHERE A = 1", "SELECT * FROM T WHERE A = 1"},
        Caso{"SELECT * FROM T (NOLOCK) JOIN U with (nolock) ON T.A = U.A", "SELECT * FROM T JOIN U ON T.A = U.A"},
        Caso{"SELECT * FROM T WITH (INDEX(IX_A), NOLOCK)", "SELECT * FROM T"},
        // owner and brackets
        Caso{"SELECT [Razon Social] FROM dbo.VT_CLIENTES", "SELECT \"Razon Social\" FROM VT_CLIENTES"},
        Caso{"SELECT DBO.FN_SOLO_FECHA(Fecha) FROM [dbo].[MV]", "SELECT FN_SOLO_FECHA(Fecha) FROM \"MV\""},
        // TOP, also in subqueries, and PERCENT
        Caso{"SELECT TOP 10 * FROM T ORDER BY A", "SELECT * FROM T ORDER BY A LIMIT 10"},
        Caso{"SELECT DISTINCT TOP 1 A FROM T", "SELECT DISTINCT A FROM T LIMIT 1"},
        Caso{"SELECT TOP 0 * FROM AUX_MV_CPTEQR", "SELECT * FROM AUX_MV_CPTEQR LIMIT 0"},
        Caso{"SELECT A FROM T WHERE B = (SELECT TOP 1 B FROM U ORDER BY C DESC) -- fin",
             "SELECT A FROM T WHERE B = (SELECT B FROM U ORDER BY C DESC LIMIT 1) -- fin"},
        Caso{"SELECT TOP 50 PERCENT A FROM T ORDER BY A",
             "SELECT A FROM T ORDER BY A LIMIT (SELECT CAST((COUNT(*) * 50 / 100.0) AS INTEGER) + ((COUNT(*) * 50 / 100.0) > "
             "CAST((COUNT(*) * 50 / 100.0) AS INTEGER)) FROM (SELECT A FROM T))"},
        // functions
        Caso{"SELECT ISNULL(A, '') , LEN(B) FROM T", "SELECT IFNULL(A, '') , LENGTH(RTRIM(B)) FROM T"},
        // compared text functions keep the column's collation
        Caso{"SELECT Apellido FROM MA_CHOFERES WHERE lTRIM(rTRIM(CODIGO)) = '99'",
             "SELECT Apellido FROM MA_CHOFERES WHERE (lTRIM(rTRIM(CODIGO)) COLLATE CI) = '99'"},
        Caso{"SELECT A FROM T WHERE 'X' <> UPPER(B) AND LTRIM(C) > 'a'",
             "SELECT A FROM T WHERE 'X' <> (UPPER(B) COLLATE CI) AND (LTRIM(C) COLLATE CI) > 'a'"},
        Caso{"SELECT A FROM T WHERE B = (SELECT TOP 1 B FROM U WHERE LTRIM(C) = 'x' AND LEN(D) > 2) AND E = 1",
             "SELECT A FROM T WHERE B = (SELECT B FROM U WHERE (LTRIM(C) COLLATE CI) = 'x' AND LENGTH(RTRIM(D)) > 2 LIMIT 1) AND E = 1"},
        Caso{"UPDATE T SET F = getDate()", "UPDATE T SET F = datetime('now','localtime')"},
        Caso{"SELECT CHARINDEX('-', A) FROM T", "SELECT INSTR(A, '-') FROM T"},
        Caso{"SELECT CONVERT(NVARCHAR, Fecha, 103) FROM T", "SELECT strftime('%d/%m/%Y', Fecha) FROM T"},
        // identity
        Caso{"SELECT @@IDENTITY AS ID FROM AUX_MV_CPTE", "SELECT last_insert_rowid() AS ID FROM AUX_MV_CPTE"},
        Caso{"SELECT SCOPE_IDENTITY ( ) AS ID", "SELECT last_insert_rowid() AS ID"},
        // dates: #...# always, quoted d/m/y only where compared
        Caso{"SELECT * FROM T with(nolock)  WHERE F = #16/12/2026# ", "SELECT * FROM T  WHERE F = '2026-12-16 00:00:00'"},
        Caso{"SELECT * FROM T WHERE F >= '01/02/2020' AND F <= '1/2/2020 23:59:59'",
             "SELECT * FROM T WHERE F >= '2020-02-01 00:00:00' AND F <= '2020-02-01 23:59:59'"},
        Caso{"SELECT * FROM T WHERE F BETWEEN '01/12/26' AND '31/12/26'",
             "SELECT * FROM T WHERE F BETWEEN '2026-12-01 00:00:00' AND '2026-12-31 00:00:00'"},
        Caso{"SELECT * FROM T WHERE F <= '2026-12-01'", "SELECT * FROM T WHERE F <= '2026-12-01 00:00:00'"},
        Caso{"INSERT INTO AUX (COLUMNA3) VALUES ('16/12/2026')", "INSERT INTO AUX (COLUMNA3) VALUES ('16/12/2026')"},
        // literals are never edited
        Caso{"SELECT 'TOP 5 with(nolock) dbo.x ISNULL(' FROM T WHERE A = 'O''Neil'",
             "SELECT 'TOP 5 with(nolock) dbo.x ISNULL(' FROM T WHERE A = 'O''Neil'"},
        Caso{"SELECT A FROM T -- dbo.x TOP 3\n", "SELECT A FROM T -- dbo.x TOP 3"},
        // DELETE without FROM
        Caso{"DELETE AUX_MV_CPTE WHERE USUARIO = 'X'", "DELETE FROM AUX_MV_CPTE WHERE USUARIO = 'X'"},
        Caso{"DELETE FROM T WHERE A = 1", "DELETE FROM T WHERE A = 1"},
        // session options, GO, batches on CR / LF / CRLF
        Caso{"SET NOCOUNT ON\nUPDATE T SET A = 1\nSET NOCOUNT OFF", "UPDATE T SET A = 1"},
        Caso{"INSERT INTO T VALUES (1)\r\nGO\r\nINSERT INTO T VALUES (2)", "INSERT INTO T VALUES (1);\nINSERT INTO T VALUES (2)"},
        Caso{"BEGIN TRANSACTION \r\r\rINSERT INTO T VALUES (1)\rUPDATE T\rSET A = 2\rWHERE A = 1\r",
             "BEGIN;\nINSERT INTO T VALUES (1);\nUPDATE T\rSET A = 2\rWHERE A = 1"},
        Caso{"BEGIN TRAN\nDELETE T\nCOMMIT TRAN", "BEGIN;\nDELETE FROM T;\nCOMMIT"},
        Caso{"ROLLBACK TRANSACTION", "ROLLBACK"},
        // multi-line statements stay whole
        Caso{"INSERT INTO T (A)\nSELECT A FROM U\nUNION\nSELECT A FROM V", "INSERT INTO T (A)\nSELECT A FROM U\nUNION\nSELECT A FROM V"},
        Caso{"SELECT A\nFROM T\nWHERE A IN (\nSELECT A FROM U)", "SELECT A\nFROM T\nWHERE A IN (\nSELECT A FROM U)"},
        Caso{"SELECT 1\nSELECT 2", "SELECT 1;\nSELECT 2"},
        // text joined with + is left as written
        Caso{"SELECT TC + IDCOMPROBANTE FROM T", "SELECT TC + IDCOMPROBANTE FROM T"},
        // text columns the program defines get the collation of SQL Server's comparison
        Caso{"CREATE TABLE dbo.T (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, N INT, Nom nvarchar (20), Obs TEXT, "
             "CONSTRAINT FK FOREIGN KEY (Codigo) REFERENCES U (Codigo))",
             "CREATE TABLE T (Codigo VARCHAR(10) COLLATE CI NOT NULL PRIMARY KEY, N INT, Nom nvarchar (20) COLLATE CI, "
             "Obs TEXT COLLATE CI, CONSTRAINT FK FOREIGN KEY (Codigo) REFERENCES U (Codigo))"},
        Caso{"ALTER TABLE dbo.T ADD Campo varchar(5) Null CONSTRAINT DF_T_Campo DEFAULT ('x')",
             "ALTER TABLE T ADD Campo varchar(5) COLLATE CI Null CONSTRAINT DF_T_Campo DEFAULT ('x')"},
        Caso{"CREATE TABLE T (A CHAR(2) COLLATE CI, B INT)", "CREATE TABLE T (A CHAR(2) COLLATE CI, B INT)"},
        Caso{"ALTER TABLE T ADD B INT", "ALTER TABLE T ADD B INT"}),
    [](const ::testing::TestParamInfo<Caso>& i) { return "Caso" + std::to_string(i.index); });

// Every input here is either unbalanced or uses a construct that has no translation. Each one must
// raise an error and must not return partial SQL.
TEST(TraduccionFalla, ConstruccionesSinTraduccionFallanConLaSentencia) {
    for (const char* s : {"SELECT GETDATE(", "SELECT SCOPE_IDENTITY(", "SELECT LEN(A FROM T", "SELECT CONVERT(INT, A",
                          "SELECT CHARINDEX('-', A FROM T", "SELECT A FROM T WHERE (B = 1", "SELECT A) FROM T",
                          "SELECT * FROM T WITH (NOLOCK", "SELECT TOP (5 A FROM T","SELECT TOP 5 WITH TIES A FROM T ORDER BY A", "IF EXISTS (SELECT 1 FROM T) DELETE T",
                          "SELECT DATEADD(d, 1, F) FROM T", "SELECT TOP 1 A FROM T UNION SELECT B FROM U",
                          "DECLARE @x INT", "SET @x = 1", "DELETE T FROM T JOIN U ON T.A = U.A",
                          "SELECT * FROM T WHERE TC + '-' + IDCOMPROBANTE = 'FC-0001'"}) {
        try {
            db::TraducirSQLite(QString::fromUtf8(s), SQLite());
            // Reaching this line means the input was accepted. That counts as a failure, and the
            // statement is named in the message.
            ADD_FAILURE() << s;
        } catch (const rt::ErrorEjecucion& e) {
            // The error must be ErrorSintaxis, and its description must quote the whole original
            // statement, so whoever reads it sees which SQL was refused.
            EXPECT_EQ(e.Number, db::err::ErrorSintaxis) << s;
            EXPECT_TRUE(e.Description.contains(QString::fromUtf8(s))) << e.Description.toStdString();
        }
    }
}

// A connection without the layer's collation is never handed SQL that names it.
TEST(TraduccionDialecto, SinIntercalacionPropiaUsaLaDelMotor) {
    // The false argument builds the dialect without the layer's collation. The expected texts show
    // NOCASE taking the place of CI, both around compared functions and in column definitions.
    const auto odbc = db::CrearDialecto(db::TipoBackend::SQLite, false);
    EXPECT_EQ(TraducirSQLiteTexto("SELECT A FROM T WHERE LTRIM(RTRIM(C)) = 'x'", *odbc).toStdString(),
              "SELECT A FROM T WHERE (LTRIM(RTRIM(C)) COLLATE NOCASE) = 'x'");
    EXPECT_EQ(TraducirSQLiteTexto("CREATE TABLE T (C VARCHAR(4))", *odbc).toStdString(), "CREATE TABLE T (C VARCHAR(4) COLLATE NOCASE)");
    // a day-month-year text read as a date needs the layer's own function: refused, not guessed
    EXPECT_EQ(TraducirSQLiteTexto("SELECT CONVERT(DATETIME, F, 103) FROM T").toStdString(), "SELECT FN_FECHA(F) FROM T");
    try {
        db::TraducirSQLite("SELECT CONVERT(DATETIME, F, 103) FROM T", *odbc);
        ADD_FAILURE();
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, db::err::ErrorSintaxis);
    }
}

}  // namespace

TEST(TraduccionFechas, TextoDeFechaEnColumnasDeFecha) {
    // The callback decides, for each table and column pair, whether a quoted literal is a date.
    // Here only Control_Acceso.Ingreso qualifies, compared case-insensitively. So '16/12/26' stays
    // as typed in Usuario, while '16/12/26 08:15' in Ingreso becomes '2026-12-16 08:15:00': the
    // two-digit year is read as 2026 and seconds are filled with 00.
    const db::EsColumnaFecha esFecha = [](const QString& t, const QString& c) {
        return t.compare("Control_Acceso", Qt::CaseInsensitive) == 0 && c.compare("Ingreso", Qt::CaseInsensitive) == 0;
    };
    auto traduce = [&](const char* s) {
        QStringList l;
        // Only texto is collected, and the statements are joined with ";" rather than the ";\n"
        // used by the helper above.
        for (const auto& x : db::TraducirSQLite(QString::fromUtf8(s), SQLite(), esFecha)) l << x.texto;
        return l.join(";").toStdString();
    };
    EXPECT_EQ(traduce("INSERT INTO Control_Acceso (Maquina,Usuario,Ingreso) VALUES ('PC1','16/12/26','16/12/26 08:15')"),
              "INSERT INTO Control_Acceso (Maquina,Usuario,Ingreso) VALUES ('PC1','16/12/26','2026-12-16 08:15:00')");
    // The dbo. owner is dropped and the column is matched regardless of case. A date without a
    // time, such as '1/2/2026', is stored at midnight.
    EXPECT_EQ(traduce("UPDATE dbo.Control_Acceso SET Usuario = '1/2/2026', INGRESO = '1/2/2026' WHERE Maquina = 'x'"),
              "UPDATE Control_Acceso SET Usuario = '1/2/2026', INGRESO = '2026-02-01 00:00:00' WHERE Maquina = 'x'");
    // comparisons: a column known only as text keeps the literal; the literal may stand on the left
    const db::EsColumnaFecha conocidas = [](const QString& t, const QString& c) {
        // Only calls with an empty table name can answer true. The a.Fecha conversion expected
        // below therefore shows that comparisons ask the callback without a table.
        if (!t.isEmpty()) return false;
        return c.compare("COLUMNA3", Qt::CaseInsensitive) != 0;   // every other name may be a date
    };
    auto compara = [&](const char* s) {
        QStringList l;
        for (const auto& x : db::TraducirSQLite(QString::fromUtf8(s), SQLite(), conocidas)) l << x.texto;
        return l.join(";").toStdString();
    };
    // COLUMNA3 is known only as text, so its literal stays as written. The literal on the left of
    // <= against a.Fecha is converted.
    EXPECT_EQ(compara("SELECT * FROM AUX WHERE COLUMNA3 = '16/12/2026' AND '01/12/2026' <= a.Fecha"),
              "SELECT * FROM AUX WHERE COLUMNA3 = '16/12/2026' AND '2026-12-01 00:00:00' <= a.Fecha");
    // not a date: stored as written
    EXPECT_EQ(traduce("INSERT INTO Control_Acceso (Ingreso) VALUES ('mañana')"), "INSERT INTO Control_Acceso (Ingreso) VALUES ('mañana')");
}
