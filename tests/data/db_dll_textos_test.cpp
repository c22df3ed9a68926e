// The texts the database object builds, checked character by character.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "data/db_dll_textos.h"
#include "platform/database.h"
#include "platform/registro_errores.h"

using data::CadenaAccess, data::CadenaOracle, data::CadenaSQLServer, data::MensajeConexionPerdida, data::MensajeError,
      data::MensajeExplicacionConexion, data::OcultaClave, data::ParteRutina, data::SentenciaAddField,
      data::SentenciaDatosTabla, data::SentenciaExisteEnTabla, data::SentenciaMaximo, data::SentenciaMinimo,
      data::SentenciaUltimoCodigo, data::Sinonimos, data::TituloError, data::ValorClave;

using namespace data;

namespace {
// Converts UTF-8 source text to QString so accented expected texts compare correctly.
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

// The SQL Server and Access strings put a blank before '=' in "Database =" and "Data Source =".
// The last argument is appended verbatim after the fixed keys.
TEST(DbDllTextos, CadenasDeConexion) {
    EXPECT_EQ(CadenaOracle(S("ORCL"), S("u"), S("p")),
              S("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"));
    EXPECT_EQ(CadenaSQLServer(S("SRV\\INST"), S("DB"), S("u"), S("p"), QString()),
              S("PROVIDER=SQLOLEDB;Server=SRV\\INST;Database =DB;UId=u;Pwd=p;"));
    EXPECT_EQ(CadenaSQLServer(S("S"), S("D"), S("u"), S("p"), S("App=X;")),
              S("PROVIDER=SQLOLEDB;Server=S;Database =D;UId=u;Pwd=p;App=X;"));
    EXPECT_EQ(CadenaAccess(S("Microsoft.Jet.OLEDB.4.0"), S("C:\\B.MDB"), S("User Id"), S("adm"), S("Password"),
                           S("k"), QString()),
              S("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =C:\\B.MDB;User Id=adm;Password=k;"));
}

// A value holding ";" (or quotes, or outer blanks) is quoted so that it cannot
// add or change another key; the string reads back every value whole.
TEST(DbDllTextos, ValoresQueNoCambianOtrasClaves) {
    // The password holds ";Database=OTRA" yet must not override Database. Parsing the built string
    // back yields each value whole.
    const db::CadenaConexion ss(CadenaSQLServer(S("srv"), S("DEMO"), S("u"), S("x;Database=OTRA"), QString()));
    EXPECT_EQ(ss.Valor("Database"), "DEMO");
    EXPECT_EQ(ss.Valor("Pwd"), "x;Database=OTRA");
    EXPECT_EQ(ss.Valor("Server"), "srv");
    // A data source holding ";Provider=", a user in double quotes, and a password with outer
    // blanks and quotes all read back unchanged. The string is still seen as Oracle.
    const db::CadenaConexion ora(CadenaOracle(S("ORCL;Provider=SQLOLEDB"), S("\"u\""), S(" 'p'' ")));
    EXPECT_EQ(db::TipoDeCadena(ora), db::TipoBackend::Oracle);
    EXPECT_EQ(ora.Valor("Data Source"), "ORCL;Provider=SQLOLEDB");
    EXPECT_EQ(ora.Valor("User Id"), "\"u\"");
    EXPECT_EQ(ora.Valor("Password"), " 'p'' ");
    // An Access user id containing "Server=sqlite" must not create a Server key, so the backend
    // type stays Access.
    const db::CadenaConexion acc(CadenaAccess(S("Microsoft.Jet.OLEDB.4.0"), S("C:\\B.MDB"), S("User Id"), S("adm;Server=sqlite"),
                                              S("Password"), S("k;"), QString()));
    EXPECT_EQ(db::TipoDeCadena(acc), db::TipoBackend::Access);
    EXPECT_EQ(acc.Valor("User Id"), "adm;Server=sqlite");
    EXPECT_EQ(acc.Valor("Password"), "k;");
    EXPECT_FALSE(acc.Tiene("Server"));
    // the password stays hidden whole in messages
    EXPECT_EQ(OcultaClave(CadenaSQLServer(S("srv"), S("DEMO"), S("u"), S("x;Database=OTRA"), QString())),
              S("PROVIDER=SQLOLEDB;Server=srv;Database =DEMO;UId=u;Pwd=****;"));
}

TEST(DbDllTextos, ClavesOcultas) {
    // The password keys Pwd, PWD, Password and "Jet OLEDB:Database Password" are all recognised.
    // Quoted values (with doubled quotes), braced values (with "}}"), and values holding '=' are
    // masked whole. An unclosed quote masks to the end of the text, and text without a password
    // key is returned as is.
    struct Caso { const char* entrada; const char* salida; } casos[] = {
        {"PROVIDER=SQLOLEDB;Server=S;Database =D;UId=u;Pwd=secreta;", "PROVIDER=SQLOLEDB;Server=S;Database =D;UId=u;Pwd=****;"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=O;User Id=u;Password=oracle1;", "Provider=OraOLEDB.Oracle.1;Data Source=O;User Id=u;Password=****;"},
        {"Driver={FreeTDS};PWD={a;b};UID={x}", "Driver={FreeTDS};PWD=****;UID={x}"},
        {"x; Jet OLEDB:Database Password=zz;", "x; Jet OLEDB:Database Password=****;"},
        {"No existe la tabla MA_X", "No existe la tabla MA_X"},
        // The whole value as the syntax delimits it: quotes, braces with "}}", blanks.
        {"UId=u;Pwd=\"se;cret\";App=X", "UId=u;Pwd=****;App=X"},
        {"DRIVER={FreeTDS};PWD={ab}}cd};UID=sa", "DRIVER={FreeTDS};PWD=****;UID=sa"},
        {"Password='p;q2w';User Id=u", "Password=****;User Id=u"},
        {"Password='it''s;x'", "Password=****"},
        {"Pwd = \"abierta;sin cierre", "Pwd =****"},
        {"Pwd=se=cret;Server=S", "Pwd=****;Server=S"},
        {"Server=a=b;Password=zz", "Server=a=b;Password=****"},
        {"Fallo: x=1 Password='p;q2w' en SRV; Server=S", "Fallo: x=1 Password=****; Server=S"},
    };
    // Streams the input, so a failure names the case that broke.
    for (const auto& c : casos) EXPECT_EQ(OcultaClave(S(c.entrada)), S(c.salida)) << c.entrada;
    // The key is matched without regard to case, and blanks around '=' are dropped: "PROVIDER =
    // SQLOLEDB" yields "SQLOLEDB".
    EXPECT_EQ(ValorClave(S("PROVIDER = SQLOLEDB;Server=sqlite;Pwd=oracle1;"), S("provider")), S("SQLOLEDB"));
}

TEST(DbDllTextos, SentenciasDeExistencia) {
    // For type 8 with the first flag false, the column is wrapped in LTRIM(RTRIM()) and the value
    // trimmed, so " 12 " becomes ='12'. With the flag true, TOP 1 is dropped and the value
    // compared untrimmed. Types 3 and 4 keep leading digits or give 0, and type 7 inserts the
    // value unquoted with its blanks. A non-empty condition replaces the key comparison.
    struct Caso { bool st; const char* valor; QVariant tipo; const char* condicion; const char* esperada; } casos[] = {
        {false, " 12 ", 8, "", "SELECT TOP 1  * FROM T with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='12'"},
        {true, " 12 ", 8, "", "SELECT * FROM T with(nolock)   WHERE Codigo =' 12 '"},
        {false, "x", QString("8"), "", "SELECT TOP 1  * FROM T with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='x'"},
        {false, "O'Brien", 8, "", "SELECT TOP 1  * FROM T with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='O''Brien'"},
        {true, "O'Brien", 8, "", "SELECT * FROM T with(nolock)   WHERE Codigo ='O''Brien'"},
        {false, " 01/02/2024 ", 7, "", "SELECT TOP 1 * FROM T with(nolock)  WHERE Codigo = 01/02/2024 "},
        {true, " 01/02/2024 ", 7, "", "SELECT * FROM T with(nolock)   WHERE Codigo = 01/02/2024 "},
        {false, "12abc", 3, "", "SELECT TOP 1 * FROM T with(nolock)  WHERE Codigo = 12"},
        {false, "abc", 4, "", "SELECT TOP 1 * FROM T with(nolock)  WHERE Codigo = 0"},
        {false, "1.5", 5, "", "SELECT TOP 1 * FROM T with(nolock)  WHERE Codigo = 1.5"},
        {true, "12abc", 3, "", "SELECT * FROM T with(nolock)   WHERE Codigo = 12"},
        {false, " x ", 11, "", "SELECT TOP 1 * FROM T with(nolock)  WHERE Codigo =  x "},
        {false, "", 8, "Codigo = 'A'", "SELECT TOP 1 * FROM T with(nolock)  WHERE Codigo = 'A'"},
        {true, "", 8, "Codigo = 'A'", "SELECT * FROM T with(nolock)   WHERE Codigo = 'A'"},
        {false, "", 8, " where Codigo = 'A'", "SELECT TOP 1 * FROM T with(nolock)   where Codigo = 'A'"},
        {false, "", 8, "WHERE Codigo = 'A'", "SELECT TOP 1 * FROM T with(nolock)  WHERE WHERE Codigo = 'A'"},
        {false, "", 8, "   ", "SELECT TOP 1 * FROM T with(nolock)  WHERE    "},
    };
    // Streams both value and condition so a failing case can be identified.
    for (const auto& c : casos)
        EXPECT_EQ(SentenciaExisteEnTabla(c.st, S("T"), S(c.valor), S("Codigo"), c.tipo, S(c.condicion)), S(c.esperada))
            << c.valor << " / " << c.condicion;
}

TEST(DbDllTextos, SentenciasDeDatosTabla) {
    // The formatter passed in marks its output with F:, so the expected text shows that a date
    // value such as " 01/02/2024 " reaches it trimmed.
    auto fecha = [](const QString& v) { return QStringLiteral("'F:") + v + QStringLiteral("'"); };
    // A condition is joined with " AND " after the key test, while a blank-only one is appended
    // raw. Type 8 trims and wraps the column only when the trim flag is set, and apostrophes are
    // doubled. Type 200 inserts the value unquoted, so "Id2" compares two columns.
    struct Caso { const char* valor; QVariant tipo; const char* condicion; bool trim; const char* esperada; } casos[] = {
        {"5", 3, "", true, "SELECT TOP 1 * FROM T with(nolock)  WHERE Id = 5"},
        {"5", 3, "Activo = 1", true, "SELECT TOP 1 * FROM T with(nolock)  WHERE Id = 5 AND Activo = 1"},
        {"5", 3, "   ", true, "SELECT TOP 1 * FROM T with(nolock)  WHERE Id = 5   "},
        {" a ", 8, "", true, "SELECT TOP 1 * FROM T with(nolock)  WHERE LTRIM(RTRIM(Id)) ='a' "},
        {" a ", 8, "", false, "SELECT TOP 1 * FROM T with(nolock)  WHERE Id =' a ' "},
        {"D'Amico", 8, "X = 1", true, "SELECT TOP 1 * FROM T with(nolock)  WHERE LTRIM(RTRIM(Id)) ='D''Amico'  AND X = 1"},
        {" 01/02/2024 ", 7, "", true, "SELECT TOP 1 * FROM T with(nolock)  WHERE Id = 'F:01/02/2024' "},
        {"Id2", 200, "", true, "SELECT TOP 1 * FROM T with(nolock)  WHERE Id = Id2"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(SentenciaDatosTabla(S("T"), S(c.valor), S("Id"), c.tipo, S(c.condicion), c.trim, fecha), S(c.esperada))
            << c.valor;
}

TEST(DbDllTextos, MaximoMinimoYUltimoCodigo) {
    const QString cond = S("Numero > 5"), blancos = S("   "), vacia;
    // A null condition omits WHERE, but a pointer to an empty string still appends " WHERE ".
    EXPECT_EQ(SentenciaMaximo(S("T"), S("Numero"), nullptr), S("SELECT MAX(Numero) AS MAYOR FROM T"));
    EXPECT_EQ(SentenciaMaximo(S("T"), S("Numero"), &cond), S("SELECT MAX(Numero) AS MAYOR FROM T WHERE Numero > 5"));
    EXPECT_EQ(SentenciaMaximo(S("T"), S("Numero"), &vacia), S("SELECT MAX(Numero) AS MAYOR FROM T WHERE "));
    // Only the minimum adds with(nolock), with two blanks before it.
    EXPECT_EQ(SentenciaMinimo(S("T"), S("Numero"), &cond),
              S("SELECT MIN(Numero) AS MENOR FROM T  with(nolock)  WHERE Numero > 5"));
    EXPECT_EQ(SentenciaMinimo(S("T"), S("Numero"), nullptr), S("SELECT MIN(Numero) AS MENOR FROM T  with(nolock) "));
    // SentenciaUltimoCodigo treats a blank-only condition as absent, while " A = 1" is appended
    // after WHERE with its own leading blank.
    EXPECT_EQ(SentenciaUltimoCodigo(S("T"), S("C"), blancos), S("SELECT MAX(C) AS MAYOR FROM T"));
    EXPECT_EQ(SentenciaUltimoCodigo(S("T"), S("C"), S(" A = 1")), S("SELECT MAX(C) AS MAYOR FROM T WHERE  A = 1"));
}

TEST(DbDllTextos, AlterTable) {
    // A nullable column gets "Null " and no default. A non-null one with a default gets a
    // constraint named DF_ plus table and column, built from the trimmed names even though the
    // statement keeps their blanks.
    EXPECT_EQ(SentenciaAddField(S("T"), S("C"), S("varchar(10)"), true, QVariant()),
              S("ALTER TABLE dbo.T ADD C varchar(10) Null "));
    EXPECT_EQ(SentenciaAddField(S("T"), S("C"), S("int"), false, 0),
              S("ALTER TABLE dbo.T ADD C int Not Null  CONSTRAINT DF_T_C DEFAULT (0)"));
    EXPECT_EQ(SentenciaAddField(S(" T "), S(" C "), S("varchar(2)"), false, S("'SI'")),
              S("ALTER TABLE dbo. T  ADD  C  varchar(2) Not Null  CONSTRAINT DF_T_C DEFAULT ('SI')"));
    EXPECT_EQ(SentenciaAddField(S("T"), S("C"), QString(), false, QVariant()), S("ALTER TABLE dbo.T ADD C  Not Null "));
}

TEST(DbDllTextos, SinonimosParaUsuariosRestringidos) {
    // For non-administrators, a table is renamed only when followed by " WHERE" or written as a
    // qualified name, matched in any case. The @Admin_ prefix is removed for every user, and
    // literals are left alone. MV_ASIENTOS is renamed only when the third flag is set. The fourth
    // argument, for the names listed, leaves one of V_TA_FAMILIAS or V_TA_DEPOSITO unrenamed while
    // the other is still rewritten.
    struct Caso { const char* sql; bool admin; bool conf; const char* exe; const char* esperada; } casos[] = {
        {"SELECT * FROM MA_CUENTAS WHERE X=1", false, false, "", "SELECT * FROM SS_MA_CUENTAS WHERE X=1"},
        {"SELECT * FROM MA_CUENTAS", false, false, "", "SELECT * FROM MA_CUENTAS"},
        {"SELECT * FROM MA_CUENTAS,T", false, false, "", "SELECT * FROM MA_CUENTAS,T"},
        {"SELECT * FROM (MA_CUENTAS)", false, false, "", "SELECT * FROM (MA_CUENTAS)"},
        {"SELECT * FROM MA_CUENTAS\nWHERE 1=1", false, false, "", "SELECT * FROM MA_CUENTAS\nWHERE 1=1"},
        {"select * from ma_cuentas where 1=1", false, false, "", "select * from SS_MA_CUENTAS where 1=1"},
        {"SELECT MA_CUENTAS.Codigo FROM MA_CUENTAS WHERE 1=1", false, false, "",
         "SELECT SS_MA_CUENTAS.Codigo FROM SS_MA_CUENTAS WHERE 1=1"},
        {"{MA_CUENTAS.Codigo} = 'X'", false, false, "", "{SS_MA_CUENTAS.Codigo} = 'X'"},
        {"(MA_CUENTAS.Codigo,MA_CUENTAS.Nombre) (MA_CUENTAS x", false, false, "",
         "(SS_MA_CUENTAS.Codigo,SS_MA_CUENTAS.Nombre) (SS_MA_CUENTAS x"},
        {"{V_TA_CAJAS.Codigo} FROM V_TA_CAJAS WHERE", false, false, "", "{V_TA_CAJAS.Codigo} FROM SS_V_TA_CAJAS WHERE"},
        {"SELECT * FROM @Admin_MA_CUENTAS WHERE 1=1", false, false, "", "SELECT * FROM MA_CUENTAS WHERE 1=1"},
        {"SELECT * FROM @admin_MA_CUENTAS WHERE 1=1", true, false, "", "SELECT * FROM MA_CUENTAS WHERE 1=1"},
        {"SELECT * FROM @Admin_V_TA_CAJAS WHERE 1=1", false, false, "", "SELECT * FROM V_TA_CAJAS WHERE 1=1"},
        {"SELECT * FROM MA_CUENTAS WHERE 1=1", true, false, "", "SELECT * FROM MA_CUENTAS WHERE 1=1"},
        {"FROM AC_CUENTASDIARIO_CCOSTO WHERE", false, false, "", "FROM SS_AC_CUENTAS_DIARIO_CCOSTO WHERE"},
        {"FROM AC_CUENTASDIARIO WHERE", false, false, "", "FROM SS_AC_CUENTASDIARIO WHERE"},
        {"FROM MV_ASIENTOS A JOIN MA_CUENTAS ON", false, false, "", "FROM MV_ASIENTOS A JOIN MA_CUENTAS ON"},
        {"FROM MV_ASIENTOS A JOIN MA_CUENTAS ON", false, true, "", "FROM SS_MV_ASIENTOS A JOIN SS_MA_CUENTAS ON"},
        {"FROM SS_MA_CUENTAS WHERE", false, false, "", "FROM SS_MA_CUENTAS WHERE"},
        {"FROM V_TA_FAMILIAS WHERE", false, false, "ZQTRANS", "FROM V_TA_FAMILIAS WHERE"},
        {"FROM V_TA_FAMILIAS JOIN V_TA_DEPOSITO ON", false, false, "zov", "FROM V_TA_FAMILIAS JOIN SS_V_TA_DEPOSITO ON"},
        {"FROM V_TA_DEPOSITO JOIN V_TA_FAMILIAS ON", false, false, "RP_GALPON", "FROM V_TA_DEPOSITO JOIN SS_V_TA_FAMILIAS ON"},
        {"FROM V_TA_DEPOSITO WHERE", false, false, "V_CONS_PLANO_GALPON", "FROM V_TA_DEPOSITO WHERE"},
        // Texts inside literals are data: never rewritten, never stripped.
        {"SELECT * FROM MA_CUENTAS WHERE Nombre = ' MA_CUENTAS ' AND X = 'a @Admin_b'", false, false, "",
         "SELECT * FROM SS_MA_CUENTAS WHERE Nombre = ' MA_CUENTAS ' AND X = 'a @Admin_b'"},
        {"UPDATE T SET N = 'it''s MA_CUENTAS ' WHERE @Admin_X = 1", true, false, "",
         "UPDATE T SET N = 'it''s MA_CUENTAS ' WHERE X = 1"},
        {"SELECT * FROM MA_CUENTAS WHERE N = 'MV_ASIENTOS'", false, false, "",
         "SELECT * FROM SS_MA_CUENTAS WHERE N = 'MV_ASIENTOS'"},
    };
    // Streams the SQL so the failing case is named.
    for (const auto& c : casos)
        EXPECT_EQ(Sinonimos(S(c.sql), c.admin, c.conf, S(c.exe)), S(c.esperada)) << c.sql;
}

TEST(DbDllTextos, CajasYLineaDelRegistro) {
    EXPECT_EQ(MensajeConexionPerdida(S("DEMO"), S("SRV")),
              S("\r\n\r\n\r\nSe perdio la conexion con la base de datos DEMO\r\n Servidor SRV\r\n\r\n"
                "Elija SI para reintentar conectarse\r\nElija NO para cerrar la aplicacion\r\n\r\n\r\n"));
    // Lines are separated by "\r" or "\r\r\n" as shown, and the server name is reused in the
    // instance example.
    EXPECT_EQ(MensajeExplicacionConexion(S("28000"), -2147217843, S("Login failed"), 18456, S("repartos"), S("SRV"), S("sa")),
              S(" Estado de Sql: 28000\rNumero de Error: -2147217843\rDescripcion: Login failed\rCodigo Nativo: 18456\r\r\n"
                "Nombre de Proceso: repartos\r\r\n\r\n1. Verifique el Usuario, contraseña y base de datos\r\n"
                "2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la instancia, por ejemplo : "
                "SRV\\VEXADOR\r\n3. Verifique si el inicio de sesion para el usuario sa existe\r\n\r\n\r\n"
                " - Desea Intentarlo Nuevamente??? "));
    // The description is trimmed of outer blanks before being placed after the error number.
    EXPECT_EQ(MensajeError(-2147217900, S("  Sintaxis  ")), S("Ha ocurrido el Siguiente Error (-2147217900) Sintaxis"));
    // The third argument is appended as is, its leading blank serving as the separator. With
    // std::nullopt the " - routine" part disappears.
    EXPECT_EQ(TituloError(S("Proveedor"), S("VerificaCampos"), S(" Aviso al operador!!! - 5 ")),
              S("Proveedor - VerificaCampos Aviso al operador!!! - 5 "));
    EXPECT_EQ(TituloError(S("Proveedor"), std::nullopt, S(" Aviso al operador!!! - 5 ")),
              S("Proveedor Aviso al operador!!! - 5 "));

    const QDateTime t(QDate(2024, 3, 7), QTime(15, 4, 9));
    // The date is written month first (03-07 for March 7), and reply code 4 is spelled out after
    // "Respondió :".
    EXPECT_EQ(registro::Linea(t, ParteRutina(S("VerificaCampos")), S("Ha ocurrido el Siguiente Error (3704) X"), 4),
              S("03-07-2024 15:04:09 Rutina: - VerificaCampos Mensaje Ha ocurrido el Siguiente Error (3704) X "
                "Respondió : Reintentar"));
    EXPECT_EQ(registro::Linea(t, ParteRutina(std::nullopt), S("M"), 1), S("03-07-2024 15:04:09 Rutina:  Mensaje M Respondió : "));
    // Codes 0 and 1 map to empty text, and 2 to 7 map to the words listed.
    const char* palabras[] = {"", "", "Cancelar", "Abortar", "Reintentar", "Ignorar", "Sí", "No"};
    for (int r = 0; r <= 7; ++r) EXPECT_EQ(registro::PalabraRespuesta(r), S(palabras[r])) << r;
}

TEST(DbDllTextos, RegistroEnWindows1252ConCRLF) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("ZQERR.LOG"));
    ASSERT_TRUE(registro::Agrega(ruta, S("Respondió : Sí €")));
    ASSERT_TRUE(registro::Agrega(ruta, S("2")));
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds Windows-1252 bytes, each line ends in CR LF, and the second call appends
    // rather than overwriting.
    EXPECT_EQ(f.readAll(), QByteArray("Respondi\xF3 : S\xED \x80\r\n" "2\r\n"));
    // A missing directory is not created, and Agrega reports failure by returning false.
    EXPECT_FALSE(registro::Agrega(dir.filePath(QStringLiteral("no/existe/ZQERR.LOG")), S("x")));
}
