// Rewriting of SQL Server statements for Oracle: one table row per rule.
#include "data/oracle.h"
#include "impresion.h"
#include "platform/database_backend.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>

using data::ConvierteSQLOracle, data::LimpiaSentenciaOracle, data::ORACLE_Dicc;

namespace {

// Connections not opened: their backend (and dialect) is known from the string.
const db::Connection& Conexion(const char* cadena) {
    // The map is static, so each distinct connection string gets one Connection that lasts for the
    // whole run. std::map nodes stay put as entries are added, so references returned earlier,
    // such as kOracle, stay valid when later tests add strings.
    static std::map<std::string, std::unique_ptr<db::Connection>> conexiones;
    // On first use of a string, operator[] inserts an empty unique_ptr, so the null check tells a
    // new entry from a reused one. Calling Conexion twice with the same text returns the same
    // object.
    auto& c = conexiones[cadena];
    if (!c) {
        c = std::make_unique<db::Connection>();
        c->setConnectionString(QString::fromUtf8(cadena));
    }
    return *c;
}
// These references are bound during static initialization. The map is a function-local static, so
// it is built on the first call, whichever of these runs first.
const db::Connection& kOracle = Conexion("Provider=OraOLEDB.Oracle.1;Data Source=PROD;User ID=u");
// This is the non-Oracle backend: under it, the tests below expect every text to come back
// unchanged.
const db::Connection& kSqlServer = Conexion("Provider=SQLOLEDB;Data Source=srv;Initial Catalog=db");

// In each row, nombre names the generated test, entra is the SQL Server text and sale is the exact
// Oracle text expected, spaces included.
struct Caso {
    const char* nombre;
    const char* entra;
    const char* sale;
};
// With this overload, gtest prints a failing parameter by its name instead of dumping the struct's
// bytes.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nombre; }

class OracleDicc : public ::testing::TestWithParam<Caso> {};

TEST_P(OracleDicc, Reescribe) {
    const Caso& c = GetParam();
    // The comparison is exact, so the doubled spaces that an unwrapped TOP leaves behind are part
    // of the expected text. For example, "SELECT TOP 1 * FROM T" becomes "SELECT  * FROM T  WHERE
    // ROWNUM <= 1  ".
    EXPECT_EQ(ORACLE_Dicc(QString::fromUtf8(c.entra), kOracle), QString::fromUtf8(c.sale)) << c.nombre;
}

// The generator lambda at the end names each instance after nombre. gtest needs those names to be
// unique and made only of letters, digits and underscores, so a new row needs a fresh name of that
// form.
INSTANTIATE_TEST_SUITE_P(
    Reglas, OracleDicc,
    ::testing::Values(
        // a lone word
        Caso{"len_solo", "len", "LENGTH"},
        Caso{"len_mayusculas", "LEN", "LENGTH"},
        Caso{"length_queda", "LENGTH", "LENGTH"},
        Caso{"palabra_sola", "Nombre", "Nombre"},
        // TOP to ROWNUM
        Caso{"top_solo", "SELECT TOP 1 * FROM T", "SELECT  * FROM T  WHERE ROWNUM <= 1  "},
        // a ROWNUM beside a filter, sort or grouping would count the wrong rows: the query is wrapped
        Caso{"top_where_order", "SELECT TOP 10 * FROM T WHERE a = 1 ORDER BY b",
             "SELECT * FROM (SELECT * FROM T WHERE a = 1 ORDER BY b) WHERE ROWNUM <= 10"},
        Caso{"top_where_or", "SELECT TOP 1 * FROM T WHERE a = 1 OR b = 2",
             "SELECT * FROM (SELECT * FROM T WHERE a = 1 OR b = 2) WHERE ROWNUM <= 1"},
        Caso{"top_group", "SELECT TOP 5 a, COUNT(*) FROM T GROUP BY a",
             "SELECT * FROM (SELECT a, COUNT(*) FROM T GROUP BY a) WHERE ROWNUM <= 5"},
        Caso{"top_distinct", "SELECT DISTINCT TOP 3 a FROM T", "SELECT * FROM (SELECT DISTINCT a FROM T) WHERE ROWNUM <= 3"},
        Caso{"top_insert_select", "INSERT INTO X (a) SELECT TOP 5 a FROM T ORDER BY a",
             "INSERT INTO X (a) SELECT * FROM (SELECT a FROM T ORDER BY a) WHERE ROWNUM <= 5"},
        Caso{"top_where_en_subconsulta", "SELECT TOP 1 a FROM (SELECT a FROM T WHERE b = 1) x",
             "SELECT  a FROM (SELECT a FROM T WHERE b = 1) x  WHERE ROWNUM <= 1  "},
        // TOP of a subquery limits that subquery
        Caso{"top_subconsulta", "SELECT a FROM T WHERE b = (SELECT TOP 1 c FROM U)",
             "SELECT a FROM T WHERE b = (SELECT  c FROM U  WHERE ROWNUM <= 1  )"},
        Caso{"top_dos_niveles", "SELECT TOP 2 a FROM T WHERE b IN (SELECT TOP 1 c FROM U ORDER BY d)",
             "SELECT * FROM (SELECT a FROM T WHERE b IN (SELECT * FROM (SELECT c FROM U ORDER BY d) WHERE ROWNUM <= 1)) "
             "WHERE ROWNUM <= 2"},
        Caso{"top_minusculas", "select top 3 a from T", "select  a from T  WHERE ROWNUM <= 3  "},
        Caso{"top_dentro_de_nombre", "SELECT * FROM Laptop WHERE a = 1", "SELECT * FROM Laptop WHERE a = 1"},
        Caso{"top_en_literal", "SELECT * FROM T WHERE a = 'top 5'", "SELECT * FROM T WHERE a = 'top 5'"},
        // LEN to LENGTH
        Caso{"len_funcion", "SELECT a FROM T WHERE LEN(a) > 3", "SELECT a FROM T WHERE LENGTH(a) > 3"},
        Caso{"len_blancos", "SELECT LEN    (a), len (b) FROM T", "SELECT LENGTH(a), LENGTH(b) FROM T"},
        Caso{"len_tras_parentesis", "SELECT a FROM T WHERE (LEN(a)) > 3", "SELECT a FROM T WHERE (LEN(a)) > 3"},
        // brackets, CONVERT and style 103
        Caso{"corchetes_convert_103", "SELECT CONVERT(NVARCHAR,Fecha,103) FROM [Mi Tabla]",
             "SELECT TO_CHAR(Fecha,'DD/MM/YYYY') FROM \"Mi Tabla\""},
        Caso{"convert_int", "SELECT CONVERT(INT,Codigo) FROM T", "SELECT TO_NUMBER(Codigo) FROM T"},
        Caso{"103_en_condicion", "SELECT a FROM T WHERE Codigo = 103", "SELECT a FROM T WHERE Codigo = 103"},
        Caso{"103_de_otra_funcion", "SELECT CONVERT(NVARCHAR,ROUND(x,103)) FROM T",
             "SELECT TO_CHAR(ROUND(x,103)) FROM T"},
        Caso{"103_dentro_de_nombre", "SELECT CONVERT(NVARCHAR,Campo103) FROM T", "SELECT TO_CHAR(Campo103) FROM T"},
        // date literals
        Caso{"fecha_repetida", "SELECT * FROM T WHERE Fecha >= '01/02/2020' AND Fecha <= '01/02/2020'",
             "SELECT * FROM T WHERE Fecha >= TO_DATE('01/02/2020','DD/MM/YYYY') AND Fecha <= "
             "TO_DATE('01/02/2020','DD/MM/YYYY')"},
        Caso{"fecha_corta", "SELECT * FROM T WHERE Fecha = '1/2/2020'",
             "SELECT * FROM T WHERE Fecha = TO_DATE('01/02/2020','DD/MM/YYYY')"},
        Caso{"fecha_con_hora", "SELECT * FROM T WHERE Fecha < '01/02/2020 9:05'",
             "SELECT * FROM T WHERE Fecha < TO_DATE('01/02/2020 09:05:00','DD/MM/YYYY HH24:MI:SS')"},
        Caso{"no_fecha_dia_mes", "SELECT * FROM T WHERE Cuota = '1/2'", "SELECT * FROM T WHERE Cuota = '1/2'"},
        Caso{"no_fecha_invalida", "SELECT * FROM T WHERE a = '31/02/2020'", "SELECT * FROM T WHERE a = '31/02/2020'"},
        Caso{"no_fecha_codigo", "SELECT * FROM T WHERE a = '01-02-03'", "SELECT * FROM T WHERE a = '01-02-03'"},
        // Charindex: name and argument order
        Caso{"charindex", "SELECT Charindex('-', Codigo) FROM T", "SELECT InStr(Codigo,'-') FROM T"},
        Caso{"charindex_inicio", "SELECT CHARINDEX(' ', LTRIM(a), 2) FROM T", "SELECT InStr(LTRIM(a),' ',2) FROM T"},
        // empty texts after WHERE
        Caso{"vacio_where", "SELECT a = '' FROM T WHERE Nombre = ''", "SELECT a = '' FROM T WHERE Nombre  IS NULL "},
        Caso{"vacio_pegado", "SELECT a FROM T WHERE Nombre='' AND b = 1", "SELECT a FROM T WHERE Nombre IS NULL  AND b = 1"},
        Caso{"literal_con_apostrofe", "SELECT a FROM T WHERE Nombre = ''''", "SELECT a FROM T WHERE Nombre = ''''"},
        // function names
        Caso{"isnull_substring", "SELECT ISNULL(x,0), SUBSTRING(a,1,2) FROM T", "SELECT NVL(x,0), SUBSTR(a,1,2) FROM T"},
        // hints stay; literals keep every character
        Caso{"hint_queda", "SELECT a FROM T with(nolock) WHERE b = 1", "SELECT a FROM T with(nolock) WHERE b = 1"},
        Caso{"literal_intacto", "UPDATE T SET a = 'it''s [ok] LEN(x) ISNULL( Charindex 103' WHERE b = ''",
             "UPDATE T SET a = 'it''s [ok] LEN(x) ISNULL( Charindex 103' WHERE b  IS NULL "},
        Caso{"todo_junto",
             "SELECT TOP 5 [Codigo], ISNULL(Nombre,'') FROM [Clientes] WHERE Alta >= '5/3/2024' AND LEN(Cuit) = 11 "
             "ORDER BY [Codigo]",
             "SELECT * FROM (SELECT \"Codigo\", NVL(Nombre,'') FROM \"Clientes\" WHERE Alta >= "
             "TO_DATE('05/03/2024','DD/MM/YYYY') AND LENGTH(Cuit) = 11 ORDER BY \"Codigo\") WHERE ROWNUM <= 5"}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nombre); });

// Each input here is malformed: an unclosed quote, a TOP with no count, a TOP with a count but
// nothing after it, an unterminated literal in an UPDATE, and a subquery TOP with no select list.
// Each must raise an error whose number is ArgumentoInvalido.
TEST(OracleDiccErrores, ArgumentoInvalido) {
    for (const char* s : {"SELECT * FROM T WHERE a = 'x", "SELECT TOP ", "SELECT TOP 10", "UPDATE T SET x = '",
                          "SELECT a FROM T WHERE b = (SELECT TOP 1)"})
        EXPECT_EQ(NumeroError([&] { ORACLE_Dicc(QString::fromUtf8(s), kOracle); }), rt::err::ArgumentoInvalido) << s;
    // A lone word is returned before any quote is looked at.
    EXPECT_EQ(ORACLE_Dicc(QStringLiteral("'x"), kOracle), QStringLiteral("'x"));
}

// The same texts that rewrite or raise under kOracle pass through unchanged under a SQL Server
// connection. This holds for both entry points, including the unclosed quote.
TEST(OracleDiccConexion, OtrosMotoresSinCambios) {
    for (const char* s : {"SELECT TOP 1 * FROM [T] WHERE a = ''", "len", "SELECT * FROM T WHERE a = 'x"}) {
        const QString t = QString::fromUtf8(s);
        EXPECT_EQ(ORACLE_Dicc(t, kSqlServer), t);
        EXPECT_EQ(ConvierteSQLOracle(t, kSqlServer), t);
    }
    // The provider is matched regardless of case: a lowercase provider still selects the Oracle
    // rewriting, so "len" becomes "LENGTH".
    EXPECT_EQ(ORACLE_Dicc("len", Conexion("provider=oraoledb.oracle.1")), "LENGTH");
    // Letters "ORACLE" in a value (a password, a server's name) are no Oracle backend.
    for (const char* cadena : {"Provider=SQLOLEDB;Server=oracle-srv;Database=d;UId=u;Pwd=oracle1;",
                               "Server=sqlite;Database=/tmp/ORACLE.db"}) {
        // One string has a SQLOLEDB provider with "oracle" only in the server and password values;
        // the other has no provider and "ORACLE" only in a file path. Neither may turn on the
        // Oracle rewriting.
        EXPECT_EQ(ORACLE_Dicc("SELECT TOP 1 * FROM T", Conexion(cadena)), "SELECT TOP 1 * FROM T") << cadena;
        EXPECT_EQ(ConvierteSQLOracle("SELECT TOP 1 * FROM T", Conexion(cadena)), "SELECT TOP 1 * FROM T") << cadena;
    }
}

// ConvierteSQLOracle does less than ORACLE_Dicc. It rewrites a TOP and the lone word "len", but
// leaves LEN(...) as it is, which ORACLE_Dicc would change to LENGTH(...).
TEST(ConvierteSQLOracle, TopSimple) {
    // The output keeps the with(nolock) hint and appends the ROWNUM filter with spaces around the
    // count. This spacing differs from what ORACLE_Dicc produces for the same kind of input.
    EXPECT_EQ(ConvierteSQLOracle(QStringLiteral("Select TOP 1 * from Control_Acceso  with(nolock) "), kOracle),
              QStringLiteral("Select  *  from Control_Acceso  with(nolock)  WHERE ROWNUM <=  1 "));
    EXPECT_EQ(ConvierteSQLOracle(QStringLiteral("len"), kOracle), QStringLiteral("LENGTH"));
    EXPECT_EQ(ConvierteSQLOracle(QStringLiteral("SELECT LEN(a) FROM T"), kOracle), QStringLiteral("SELECT LEN(a) FROM T"));
    // "top" inside the table name Desktop is not taken as the keyword.
    EXPECT_EQ(ConvierteSQLOracle(QStringLiteral("SELECT * FROM Desktop"), kOracle), QStringLiteral("SELECT * FROM Desktop"));
    // This shape, a TOP followed by a column name, is refused here. ORACLE_Dicc rewrites the same
    // shape (see top_minusculas).
    EXPECT_EQ(NumeroError([] { ConvierteSQLOracle(QStringLiteral("SELECT TOP 1 a FROM T"), kOracle); }),
              rt::err::ArgumentoInvalido);
}

// The statement is passed by reference. For text that Oracle does not run, the function both
// returns an empty string and empties the caller's variable, as the next check shows.
TEST(LimpiaSentenciaOracle, VaciaLoQueOracleNoCorre) {
    QString s = QStringLiteral("IF NOT EXISTS (SELECT 1 FROM T)");
    EXPECT_EQ(LimpiaSentenciaOracle(s), QString());
    EXPECT_TRUE(s.isEmpty());
    s = QStringLiteral("set nocount on");
    // Case does not matter: the lowercase "set nocount on" is dropped too.
    EXPECT_EQ(LimpiaSentenciaOracle(s), QString());
    // A text value that merely mentions the words is data, not a statement to drop.
    s = QStringLiteral("INSERT INTO Notas VALUES ('IF NOT EXISTS aparece acá')");
    // Words inside a quoted literal do not count as the statement to drop, so the INSERT comes
    // back whole.
    EXPECT_EQ(LimpiaSentenciaOracle(s), QStringLiteral("INSERT INTO Notas VALUES ('IF NOT EXISTS aparece acá')"));
    s = QStringLiteral("UPDATE T SET a = 1");
    EXPECT_EQ(LimpiaSentenciaOracle(s), QStringLiteral("UPDATE T SET a = 1"));
}

}  // namespace
