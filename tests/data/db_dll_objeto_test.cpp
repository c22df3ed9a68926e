// The database object against the scriptable fake backend: connection,
// reconnection, recordsets, statements, look-ups, schema helpers and the error
// dialog with its log. Every box is answered by dlg::Respondedor.
#include <QDir>
#include "app/cableado.h"
#include "support/servicios_prueba.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "support/fake_database.h"

using data::DB_Dll, data::DatosAcceso, data::FinPrograma, data::FormularioAcceso, data::gBaseDatos,
      data::gBaseDatosEstadisticas;

using prueba::BaseFalsa;

namespace {

// Literals pass through UTF-8 so accented expected texts, such as "sesión" and "válido", compare
// equal to what the object produces.
QString S(const char* s) { return QString::fromUtf8(s); }

// Dialog titles are the provider source followed by this suffix; tests compare, for example,
// "Prov" + kTituloDialogo.
const QString kTituloDialogo = S(" - AbrirRecordset Aviso al operador!!! - 5 ");

// Puts an object back to its first state: a new, closed connection and empty variables.
void Reinicia(DB_Dll& o) {
    // A new Connection replaces the shared one, so an open state, a recorded error or an "already
    // open" flag from an earlier test cannot leak in.
    o.gCnn = std::make_shared<db::Connection>();
    o.gOpenFlag = false;
    // An empty QVariant, not false, is the unset state; BaseLocal relies on telling it apart from
    // true.
    o.gIgnoraPassWord = QVariant();
    o.gProveedor.clear();
    o.gServidor.clear();
    o.gDBName.clear();
    o.gUsuario.clear();
    o.gUserPassWord.clear();
    o.gConnString.clear();
    o.gExtended.clear();
    o.gLogErr.clear();
    o.gEsAdmin = false;
}

// A file that cannot be opened reads as an empty string, so "no log" and "empty log" look alike to
// the assertions. Latin-1 matches the expected lines, which are built with fromLatin1.
QString LeeArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readAll());
}

// Each test works on the two program-wide database objects, gBaseDatos and gBaseDatosEstadisticas,
// so SetUp and TearDown both put them back to their first state.
class DbDll : public ::testing::Test {
protected:
    // The process name and program folder set here show up in the error text as "Nombre de
    // Proceso: repartos". They also decide where the default ZQERR.LOG is written: inside the
    // temporary folder.
    prueba::ProcesoPropio proceso_;
    void SetUp() override {
        Reinicia(gBaseDatos());
        Reinicia(gBaseDatosEstadisticas());
        proceso_->nombreEjecutable = S("repartos");
        proceso_->carpetaPrograma = carpeta.path();
        // A cancelled connection form and a recorded end, unless a test says otherwise.
        fin->termina = [this](int) { ++salidas; };
        // The end-of-program and login-form services are looked up through servicios. Registering
        // the fakes sends an operator's "close" to the salidas counter and the login form to
        // forma, whose default answer is a cancel.
        servicios::Registra<FinPrograma>(fin);
        servicios::Registra<FormularioAcceso>(forma);
        // This schema feeds ExisteTablaDB: two tables and one view, each stored with its type.
        base->tablas = {{S("TA_USUARIOS"), S("TABLE")}, {S("MA_CUENTAS"), S("TABLE")}, {S("V_MA_CHOFERES"), S("VIEW")}};
    }
    // Both objects are reset again, and CableaPrograma puts the program's own services back in
    // place of fin and forma, so the next suite starts unwired from these fakes.
    void TearDown() override {
        Reinicia(gBaseDatos());
        Reinicia(gBaseDatosEstadisticas());
        app::CableaPrograma();
    }
    // The program-wide object connected to the fake as a user who is not an administrator.
    DB_Dll& Conectado(bool admin = false) {
        // The object is opened with the administrator lookup enabled, and gEsAdmin is then
        // overwritten with the requested value.
        DB_Dll& o = gBaseDatos();
        o.gServidor = S("SRV");
        o.gDBName = S("DEMO");
        o.gUsuario = S("oper");
        o.gUserPassWord = S("clave1");
        o.OpenServerADODB(false, 3, QString(), false, false);
        o.gEsAdmin = admin;
        // Clearing the statements drops the ta_usuarios lookup made while opening, so each test
        // sees only its own statements in sentencias.
        base->registro->sentencias.clear();
        return o;
    }
    // Reads the default log in the program folder. Tests that set gLogErr write somewhere else, so
    // this stays empty for them.
    QString Log() const { return LeeArchivo(QDir(carpeta.path()).filePath(S("ZQERR.LOG"))); }

    QTemporaryDir carpeta;
    // base is declared before uso, so it is built first and uso can hand it to the backend.
    std::shared_ptr<BaseFalsa> base = std::make_shared<BaseFalsa>();
    prueba::UsarBaseFalsa uso{base};
    dlg::Respondedor resp;
    // fin->termina increments this counter instead of ending the process, so a "No, close the
    // application" answer can be asserted.
    int salidas = 0;
    std::shared_ptr<prueba::FinDe> fin = std::make_shared<prueba::FinDe>();
    std::shared_ptr<prueba::FormularioDe> forma = std::make_shared<prueba::FormularioDe>();
};

// ---- connection --------------------------------------------------------------------------------

// A ";" in a value (a password typed at start-up) cannot change another setting.
TEST_F(DbDll, ValorConPuntoYComaNoCambiaLaConexion) {
    DB_Dll& o = gBaseDatos();
    o.gServidor = S("SRV");
    o.gDBName = S("DEMO");
    o.gUsuario = S("oper");
    o.gUserPassWord = S("x;Database=OTRA");
    o.OpenServerADODB(false, 3, QString(), false, false);
    ASSERT_TRUE(o.gOpenFlag);
    // Parsing the opened string back shows how the ";" was handled. Database is still DEMO, and
    // Pwd holds the whole typed text, ";Database=OTRA" included.
    const db::CadenaConexion abierta(base->registro->cadenas.last());
    EXPECT_EQ(abierta.Valor("Database"), S("DEMO"));
    EXPECT_EQ(abierta.Valor("Pwd"), S("x;Database=OTRA"));
    EXPECT_EQ(abierta.Valor("Server"), S("SRV"));
}

TEST_F(DbDll, ConectaDesdeParametrosYLeeElAdministrador) {
    // Only the string "1" and the integer 1 in the Administrador column make the user an
    // administrator. "0", an empty string, null, "abc" and a missing row all give false.
    struct Caso { QVariant valor; bool fila; bool admin; } casos[] = {
        {S("1"), true, true}, {1, true, true}, {S("0"), true, false}, {S(""), true, false},
        {rt::Null(), true, false}, {S("abc"), true, false}, {S("1"), false, false},
    };
    for (const auto& c : casos) {
        Reinicia(gBaseDatos());
        // Canned answers and statements are cleared for each row, or the previous row's reply for
        // "FROM ta_usuarios" would also match.
        base->respuestas.clear();
        base->registro->sentencias.clear();
        if (c.fila) base->Responder(S("FROM ta_usuarios"), BaseFalsa::Filas({S("nombre"), S("Administrador")}, {{S("sa"), c.valor}}));
        else base->Responder(S("FROM ta_usuarios"), BaseFalsa::Filas({S("nombre"), S("Administrador")}, {}));
        DB_Dll& o = gBaseDatos();
        o.gServidor = S("SRV\\INST");
        o.gDBName = S("DEMO");
        o.gUsuario = S("sa");
        o.gUserPassWord = S("oracle1");
        o.OpenServerADODB();
        EXPECT_TRUE(o.gOpenFlag);
        EXPECT_EQ(o.gEsAdmin, c.admin) << c.valor.toString().toStdString();
        EXPECT_EQ(o.gProveedor, S("SQLOLEDB"));
        // The built string is compared exactly, including the space in "Database =" and the
        // closing ";".
        EXPECT_EQ(o.gConnString, S("PROVIDER=SQLOLEDB;Server=SRV\\INST;Database =DEMO;UId=sa;Pwd=oracle1;"));
        EXPECT_EQ(base->registro->cadenas.last(), o.gConnString);
        // A password holding the letters "oracle" does not switch dialects.
        EXPECT_FALSE(o.EsOracle());
        ASSERT_FALSE(base->registro->sentencias.isEmpty());
        // The lookup takes the first row, reads without locks and compares the trimmed name.
        EXPECT_EQ(base->registro->sentencias.last(),
                  S("SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE LTRIM(RTRIM(nombre)) ='sa' "));
    }
    EXPECT_TRUE(resp.Cajas().empty());
}

TEST_F(DbDll, OracleSeReconocePorElProveedorNoPorElTexto) {
    // The backend type comes from the provider alone. This string spells "oracle" in the server,
    // database, user and password, yet it is still SQL Server.
    db::Connection c;
    c.setConnectionString(S("PROVIDER=SQLOLEDB;Server=oracle;Database =ORACLE;UId=oracle;Pwd=oracle1;"));
    EXPECT_EQ(c.Tipo(), db::TipoBackend::SqlServer);
    DB_Dll& o = gBaseDatos();
    o.gCnn->setConnectionString(S("Provider=OraOLEDB.Oracle.1;Data Source=X;User Id=u;Password=p;"));
    EXPECT_TRUE(o.EsOracle());
}

TEST_F(DbDll, SinAdministracionOConErroresOcultosEsAdministrador) {
    DB_Dll& o = gBaseDatos();
    o.gServidor = S("SRV");
    o.gDBName = S("DEMO");
    // With the last argument true, no query is sent and the object counts as administrator.
    o.OpenServerADODB(false, 3, QString(), false, true);
    EXPECT_TRUE(o.gEsAdmin);
    EXPECT_TRUE(base->registro->sentencias.isEmpty());

    // The statistics object opened with the fourth argument true is connected and also counts as
    // administrator.
    DB_Dll& e = gBaseDatosEstadisticas();
    e.gProveedor = S("SQLOLEDB");
    e.gServidor = S("SRV");
    e.gDBName = S("ESTADISTICAS");
    e.OpenServerADODB(false, 3, QString(), true, false);
    EXPECT_TRUE(e.gOpenFlag);
    EXPECT_TRUE(e.gEsAdmin);

    // A blank database name leaves the flag as it was.
    Reinicia(o);
    o.gServidor = S("SRV");
    o.gDBName = S("  ");
    o.OpenServerADODB();
    EXPECT_TRUE(o.gOpenFlag);
    EXPECT_FALSE(o.gEsAdmin);
}

// A complete connection string is used as given, even with the extra "App=Z" item; nothing is
// rebuilt from the g* fields.
TEST_F(DbDll, CadenaDadaSeAbreTalCual) {
    DB_Dll& o = gBaseDatos();
    const QString cadena = S("PROVIDER=SQLOLEDB;Server=X;Database =Y;UId=a;Pwd=b;App=Z");
    o.OpenServerADODB(false, 3, cadena, false, true);
    EXPECT_EQ(o.gConnString, cadena);
    EXPECT_EQ(base->registro->cadenas.last(), cadena);
}

TEST_F(DbDll, FormularioDeAcceso) {
    DB_Dll& o = gBaseDatos();
    // The form cancelled: no attempt, nothing shown.
    o.OpenServerADODB(true);
    EXPECT_FALSE(o.gOpenFlag);
    EXPECT_EQ(base->registro->aperturas, 0);
    EXPECT_TRUE(resp.Cajas().empty());

    DatosAcceso visto;
    // The form receives the object's current values, seen here as "ANTES" and "k". What it writes
    // back is used to open. Plataforma 1 gives the Oracle provider and string, and the server is
    // stored with a "#" in front.
    forma->muestra = [&](DatosAcceso& d) {
        visto = d;
        d.Servidor = S("ORASRV");
        d.DbName = S("ORCL");
        d.UserId = S("u");
        d.UserPassword = S("p");
        d.Plataforma = 1;
        return true;
    };
    o.gServidor = S("ANTES");
    o.gUserPassWord = S("k");
    o.OpenServerADODB(true, 3, QString(), false);
    EXPECT_EQ(visto.Servidor, S("ANTES"));
    EXPECT_EQ(visto.UserPassword, S("k"));
    EXPECT_TRUE(o.gOpenFlag);
    EXPECT_EQ(o.gServidor, S("#ORASRV"));
    EXPECT_EQ(o.gProveedor, S("OraOLEDB.Oracle.1"));
    EXPECT_EQ(o.gConnString, S("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"));

    // A server that already starts with "#" gets no second "#".
    forma->muestra = [](DatosAcceso& d) {
        d.Servidor = S("#YA");
        d.Plataforma = 1;
        return true;
    };
    // A new connection is set so this open starts from a closed object, not from the Oracle
    // connection opened just above.
    o.gCnn = std::make_shared<db::Connection>();
    o.OpenServerADODB(true, 3, QString(), false);
    EXPECT_EQ(o.gServidor, S("#YA"));
}

TEST_F(DbDll, FallaDeConexionConExplicacion) {
    const db::Error e{-2147217843, S("Error de inicio de sesión del usuario 'sa'. Pwd=clave1;"), S("28000"), 18456, S("Proveedor")};
    // The count 2 lets the open fail on both OpenServerADODB calls in this test.
    base->FallarEn(db::Operacion::Abrir, QVector<db::Error>{e}, 2);
    DB_Dll& o = gBaseDatos();
    o.gServidor = S("SRV");
    o.gDBName = S("DEMO");
    o.gUsuario = S("sa");
    o.gUserPassWord = S("clave1");
    int formas = 0;
    forma->muestra = [&](DatosAcceso& d) {
        ++formas;
        EXPECT_EQ(d.UserPassword, S("clave1"));   // the data that failed
        return false;
    };
    // No gives up straight away: one box, no form, and the object stays unconnected.
    resp.Responde(dlg::vbNo);
    o.OpenServerADODB();
    EXPECT_FALSE(o.gOpenFlag);
    ASSERT_EQ(resp.Cajas().size(), 1u);
    const dlg::Caja c = resp.Cajas()[0];
    EXPECT_EQ(c.titulo, S(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(c.estilo, 20);
    EXPECT_TRUE(c.texto.startsWith(S(" Estado de Sql: 28000\rNumero de Error: -2147217843\rDescripcion: ")));
    // A password value inside the provider's description is masked up to its ";", so "clave1"
    // never reaches the operator.
    EXPECT_TRUE(c.texto.contains(S("Pwd=****;"))) << c.texto.toStdString();
    EXPECT_FALSE(c.texto.contains(S("clave1")));
    EXPECT_TRUE(c.texto.contains(S("Nombre de Proceso: repartos\r")));
    EXPECT_TRUE(c.texto.contains(S("por ejemplo : SRV\\VEXADOR")));
    EXPECT_EQ(formas, 0);

    // Yes shows the form again with the failed data; cancelling it gives up.
    resp.Limpiar();
    // With Yes the form is shown once, carrying the password that failed. The form's cancel then
    // stops any further attempt, so still only one box appears.
    resp.Responde(dlg::vbYes);
    o.OpenServerADODB();
    EXPECT_EQ(formas, 1);
    EXPECT_FALSE(o.gOpenFlag);
    EXPECT_EQ(resp.Cajas().size(), 1u);
}

TEST_F(DbDll, YaAbiertaSeCierraYReabreUnaVez) {
    DB_Dll& o = gBaseDatos();
    o.gServidor = S("SRV");
    // One "already open" answer leads to a close and a single counted real open, after which the
    // object is connected.
    base->YaAbierta(1);
    o.OpenServerADODB(false, 3, QString(), false, false);
    EXPECT_TRUE(o.gOpenFlag);
    EXPECT_EQ(base->registro->aperturas, 1);

    // A second 3705 in the same call is a silent failure.
    Reinicia(o);
    o.gServidor = S("SRV");
    base->YaAbierta(2);
    o.OpenServerADODB(false, 3, QString(), false, false);
    EXPECT_FALSE(o.gOpenFlag);
    EXPECT_TRUE(resp.Cajas().empty());
}

// A failure that carries no provider errors shows only its description, with style 0, and leaves
// gOpenFlag false.
TEST_F(DbDll, FallaSinErroresDelProveedorDejaLaBanderaEnFalso) {
    DB_Dll& o = gBaseDatos();
    o.gServidor = S("SRV");
    base->FallarEn(db::Operacion::Abrir, rt::ErrorEjecucion(3001, S("Argumentos incorrectos")));
    o.OpenServerADODB();
    EXPECT_FALSE(o.gOpenFlag);
    ASSERT_EQ(resp.Cajas().size(), 1u);
    EXPECT_EQ(resp.Cajas()[0].texto, S("Argumentos incorrectos"));
    // The text is the bare description, with no SQL state or error-number lines as in the
    // provider-error box.
    EXPECT_EQ(resp.Cajas()[0].estilo, 0);
}

// ReintentaConectar reopens with the object's own stored user. The statistics object comes back as
// "zqstat", not as the main object's "oper".
TEST_F(DbDll, ReconectaConSuPropioUsuarioYRestauraElTiempo) {
    DB_Dll& o = Conectado();
    DB_Dll& e = gBaseDatosEstadisticas();
    e.gServidor = S("SRV");
    e.gDBName = S("ZQ");
    e.gUsuario = S("zqstat");
    e.gUserPassWord = S("zqclave");
    e.OpenServerADODB(false, 3, QString(), true, false);
    // This timeout, set before the retry, must survive the reconnection.
    e.gCnn->setCommandTimeout(120);
    e.ReintentaConectar();
    EXPECT_TRUE(e.gOpenFlag);
    EXPECT_EQ(base->registro->usuarios.last(), S("zqstat"));
    EXPECT_EQ(e.gCnn->CommandTimeout(), 120);

    o.gCnn->Close();   // closed: the close is skipped
    o.ReintentaConectar();
    EXPECT_TRUE(o.gOpenFlag);
    EXPECT_EQ(base->registro->usuarios.last(), S("oper"));

    // E_FAIL on the reopen: silent, not connected.
    base->PerderConexion(db::Operacion::Abrir);
    o.ReintentaConectar();
    EXPECT_FALSE(o.gOpenFlag);
    EXPECT_TRUE(resp.Cajas().empty());

    // Another failure goes to the dialog; Ignore leaves the object truthfully unconnected.
    base->FallarEn(db::Operacion::Abrir, rt::ErrorEjecucion(-2147217843, S("Login failed"), S("Prov")));
    resp.Responde(dlg::vbIgnore);
    o.ReintentaConectar();
    EXPECT_FALSE(o.gOpenFlag);
    ASSERT_EQ(resp.Cajas().size(), 1u);
    // The title is the error's source followed by the same suffix used for AbrirRecordset
    // failures.
    EXPECT_EQ(resp.Cajas()[0].titulo, S("Prov") + kTituloDialogo);
}

// ---- recordsets ----------------------------------------------------------------------------------

TEST_F(DbDll, AbrirRecordsetReescribeLaVariableDelLlamador) {
    // For this non-administrator connection, reads of MA_CUENTAS are rewritten to SS_MA_CUENTAS,
    // which is why the canned answer is keyed on the SS_ name.
    DB_Dll& o = Conectado();
    base->Responder(S("SS_MA_CUENTAS"), BaseFalsa::Filas({S("Codigo")}, {{S("1")}}));
    QString sql = S("SELECT * FROM MA_CUENTAS WHERE Codigo = '1'");
    db::Recordset rs;
    o.AbrirRecordset(sql, rs);
    // The sql argument is taken by reference and rewritten, so the caller ends up holding the
    // statement that was actually sent.
    EXPECT_EQ(sql, S("SELECT * FROM SS_MA_CUENTAS WHERE Codigo = '1'"));
    EXPECT_EQ(base->registro->sentencias.last(), sql);
    EXPECT_EQ(rs.State(), db::adStateOpen);
    o.CierraRecordset(rs);
    EXPECT_EQ(rs.State(), db::adStateClosed);
    o.CierraRecordset(rs);   // already closed: nothing
    EXPECT_TRUE(resp.Cajas().empty());
}

// A first lost connection during execution is repaired by a silent reopen, and the statement runs
// again.
TEST_F(DbDll, PrimeraPerdidaSeRecuperaSinCaja) {
    DB_Dll& o = Conectado();
    base->Responder(S("FROM T"), BaseFalsa::Filas({S("A")}, {{1}}));
    base->PerderConexion(db::Operacion::Ejecutar, 1);
    QString sql = S("SELECT * FROM T");
    db::Recordset rs;
    o.AbrirRecordset(sql, rs);
    EXPECT_EQ(rs.State(), db::adStateOpen);
    EXPECT_TRUE(resp.Cajas().empty());
    // Two opens are counted: the one in Conectado and the silent reconnection.
    EXPECT_EQ(base->registro->aperturas, 2);
    EXPECT_TRUE(o.gOpenFlag);
}

TEST_F(DbDll, SegundaPerdidaVaAlDialogo) {
    DB_Dll& o = Conectado();
    // With gLogErr set, the dialog writes its line to this file only.
    o.gLogErr = QDir(carpeta.path()).filePath(S("propio.log"));
    base->Responder(S("FROM T"), BaseFalsa::Filas({S("A")}, {{1}}));
    base->PerderConexion(db::Operacion::Ejecutar, 2);
    resp.Responde(dlg::vbIgnore);
    QString sql = S("SELECT * FROM T");
    db::Recordset rs;
    o.AbrirRecordset(sql, rs);
    ASSERT_EQ(resp.Cajas().size(), 1u);
    const dlg::Caja c = resp.Cajas()[0];
    EXPECT_EQ(c.titulo, S("Microsoft OLE DB Provider for SQL Server") + kTituloDialogo);
    EXPECT_TRUE(c.texto.startsWith(S("Ha ocurrido el Siguiente Error (-2147467259) ")));
    EXPECT_EQ(c.estilo, 18);
    EXPECT_EQ(rs.State(), db::adStateClosed);
    const QString log = LeeArchivo(o.gLogErr);
    EXPECT_TRUE(log.contains(S(" Rutina: - AbrirRecordset Mensaje Ha ocurrido el Siguiente Error (-2147467259) ")));
    // Each log line ends with the operator's answer in words, here the one for Ignore.
    EXPECT_TRUE(log.endsWith(QString::fromLatin1(" Respondi\xF3 : Ignorar\r\n"))) << log.toStdString();
    EXPECT_TRUE(Log().isEmpty());   // only the named file
}

// The reopen keeps failing, so the operator is asked each time. Yes retries and No ends the
// program, giving two identical boxes and one recorded end.
TEST_F(DbDll, ReconexionQueSigueFallandoPreguntaAlOperador) {
    DB_Dll& o = Conectado();
    base->Responder(S("FROM T"), BaseFalsa::Filas({S("A")}, {{1}}));
    base->PerderConexion(db::Operacion::Ejecutar, 1);
    base->PerderConexion(db::Operacion::Abrir, 3);
    resp.Responde(dlg::vbYes).Responde(dlg::vbNo);
    QString sql = S("SELECT * FROM T");
    db::Recordset rs;
    o.AbrirRecordset(sql, rs);
    const auto cajas = resp.CajasDe(S("MsgBox"));
    ASSERT_EQ(cajas.size(), 2u);
    for (const auto& c : cajas) {
        EXPECT_EQ(c.titulo, S("AVISO AL OPERADOR"));
        EXPECT_EQ(c.estilo, 20);
        EXPECT_EQ(c.texto, S("\r\n\r\n\r\nSe perdio la conexion con la base de datos DEMO\r\n Servidor SRV\r\n\r\n"
                             "Elija SI para reintentar conectarse\r\nElija NO para cerrar la aplicacion\r\n\r\n\r\n"));
    }
    EXPECT_EQ(salidas, 1);

    // Yes while the server is back: the statement runs.
    resp.Limpiar();
    // A freshly opened connection brings the object back without going through the fixture again.
    o.gCnn = std::make_shared<db::Connection>();
    o.gCnn->Open(o.gConnString);
    base->PerderConexion(db::Operacion::Ejecutar, 1);
    base->PerderConexion(db::Operacion::Abrir, 2);
    resp.Responde(dlg::vbYes);
    o.AbrirRecordset(sql, rs);
    EXPECT_EQ(resp.Cajas().size(), 1u);
    EXPECT_EQ(salidas, 1);
    EXPECT_EQ(rs.State(), db::adStateOpen);
}

// A SELECT that fails for a reason other than a lost connection goes straight to the dialog.
// Ignore leaves the recordset closed, and the line goes to the default log.
TEST_F(DbDll, SelectFallidoConIgnorarDejaElRecordsetCerrado) {
    DB_Dll& o = Conectado();
    base->FallarEn(db::Operacion::Ejecutar, rt::ErrorEjecucion(-2147217904, S("Nombre de columna no válido 'X'."), S("Prov")));
    resp.Responde(dlg::vbIgnore);
    db::Recordset rs;
    o.AbrirRecordset(S("SELECT X FROM T"), rs);
    EXPECT_EQ(rs.State(), db::adStateClosed);
    EXPECT_EQ(resp.Cajas().size(), 1u);
    EXPECT_TRUE(Log().contains(S("Rutina: - AbrirRecordset")));
}

// Opened as administrator with extra open arguments. EdicionPendiente leaves an edit unsaved, and
// CierraRecordset must still close without a box.
TEST_F(DbDll, CierraRecordsetConEdicionPendiente) {
    DB_Dll& o = Conectado(true);
    base->Responder(S("FROM T"), BaseFalsa::Filas({S("A")}, {{1}}));
    db::Recordset rs;
    o.AbrirRecordset(S("SELECT * FROM T"), rs, nullptr, 2, 3);
    base->EdicionPendiente();
    o.CierraRecordset(rs);
    EXPECT_EQ(rs.State(), db::adStateClosed);
    EXPECT_TRUE(resp.Cajas().empty());
}

// ---- statements ----------------------------------------------------------------------------------

TEST_F(DbDll, SentenciasSinFilas) {
    // In statements, "@Admin_" is stripped from table names but not from a quoted value. A view
    // defined over MA_CUENTAS gets the SS_ synonym, unless the same batch also holds DELETE, in
    // which case it is sent unchanged.
    DB_Dll& o = Conectado();
    struct Caso { const char* sql; const char* enviada; } casos[] = {
        {"UPDATE @Admin_MA_CUENTAS SET A = 1", "UPDATE MA_CUENTAS SET A = 1"},
        {"UPDATE MA_CUENTAS SET A = 1 WHERE 1=1", "UPDATE MA_CUENTAS SET A = 1 WHERE 1=1"},
        {"DROP VIEW V CREATE VIEW V AS SELECT * FROM MA_CUENTAS WHERE 1=1", "DROP VIEW V CREATE VIEW V AS SELECT * FROM SS_MA_CUENTAS WHERE 1=1"},
        {"DROP VIEW V CREATE VIEW V AS SELECT * FROM MA_CUENTAS WHERE 1=1 DELETE", "DROP VIEW V CREATE VIEW V AS SELECT * FROM MA_CUENTAS WHERE 1=1 DELETE"},
        {"INSERT INTO T (A) VALUES ('@Admin_x')", "INSERT INTO T (A) VALUES ('@Admin_x')"},
    };
    // Every statement in the table reports 3 affected rows, so n shows that the count is passed
    // back each time.
    base->afectadosPorDefecto = 3;
    for (const auto& c : casos) {
        QString sql = S(c.sql);
        long n = 0;
        o.EjecutaConsultaSQL(sql, &n);
        EXPECT_EQ(sql, S(c.enviada));
        EXPECT_EQ(base->registro->sentencias.last(), S(c.enviada));
        EXPECT_EQ(n, 3);
    }
    // A statement with rows hands them back.
    base->Responder(S("SELECT"), BaseFalsa::Filas({S("A")}, {{7}}));
    db::Recordset rs;
    // With a recordset pointer, the rows of a statement that returns some are left open in rs.
    o.EjecutaConsultaSQL(S("SELECT 7 AS A"), nullptr, &rs);
    ASSERT_EQ(rs.State(), db::adStateOpen);
    EXPECT_EQ(rs(S("A")).Value().toInt(), 7);
    EXPECT_TRUE(resp.Cajas().empty());
}

TEST_F(DbDll, FallasDeSentencias) {
    DB_Dll& o = Conectado();
    long n = 42;
    // A duplicate-key failure in EjecutaConsultaRSQL shows no box, and n keeps its 42.
    base->Duplicado();
    o.EjecutaConsultaRSQL(S("INSERT INTO T VALUES (1)"), &n);
    EXPECT_TRUE(resp.Cajas().empty());
    EXPECT_EQ(n, 42);

    // The same conversion error behaves differently by method: EjecutaConsultaSQL stays silent,
    // while EjecutaConsultaRSQL shows a box with style 16.
    base->FallarEn(db::Operacion::Ejecutar, rt::ErrorEjecucion(-2147217913, S("Error al convertir el tipo de datos."), S("Prov")));
    o.EjecutaConsultaSQL(S("INSERT INTO T VALUES ('x')"));
    EXPECT_TRUE(resp.Cajas().empty());

    base->FallarEn(db::Operacion::Ejecutar, rt::ErrorEjecucion(-2147217913, S("Error al convertir el tipo de datos."), S("Prov")));
    o.EjecutaConsultaRSQL(S("INSERT INTO T VALUES ('x')"));
    ASSERT_EQ(resp.Cajas().size(), 1u);
    EXPECT_EQ(resp.Cajas()[0].titulo, S("Aviso al operador!!!"));
    EXPECT_EQ(resp.Cajas()[0].texto, S("Error al convertir el tipo de datos."));
    EXPECT_EQ(resp.Cajas()[0].estilo, 16);

    // "TRANS" inside a name skips the box.
    resp.Limpiar();
    base->FallarEn(db::Operacion::Ejecutar, rt::ErrorEjecucion(-2147217913, S("Error al convertir."), S("Prov")));
    o.EjecutaConsultaRSQL(S("INSERT INTO MV_TRANSPORTES VALUES ('x')"));
    EXPECT_TRUE(resp.Cajas().empty());
}

// A failure EjecutaConsultaSQL keeps from its caller still leaves a line with
// the statement (passwords masked) in the log, and stays in Errors, where a
// caller that writes the operator's data looks for it.
TEST_F(DbDll, FallaSilenciosaQuedaEnElRegistroYEnErrors) {
    // Each silent failure leaves n at 42 and shows no box. The error keeps its number as Item(0)
    // of Errors, and a log line holds the statement. Passwords are masked both in the description
    // and in the statement: "p;q2w" is hidden past its inner ";".
    DB_Dll& o = Conectado();
    struct Caso { long numero; const char* descripcion; } casos[] = {
        {-2147467259, "database is locked"},
        {-2147217887, "attempt to write a readonly database"},
        {-2147217900, "Sintaxis incorrecta; Pwd=secreto"},
    };
    for (const auto& c : casos) {
        // Errors is cleared first, so Item(0) is always this row's error.
        o.Cnn().errors().Clear();
        base->FallarEn(db::Operacion::Ejecutar, rt::ErrorEjecucion(c.numero, S(c.descripcion), S("Prov")));
        long n = 42;
        // "Rutina: - EjecutaConsultaSQL" must appear exactly three times afterwards, one line per
        // row.
        o.EjecutaConsultaSQL(S("INSERT INTO V_MV_FALTANTES (IdArticulo) VALUES ('A1') -- Password='p;q2w'"), &n);
        EXPECT_EQ(n, 42);
        EXPECT_TRUE(resp.Cajas().empty());
        ASSERT_GE(o.Cnn().errors().Count(), 1) << c.descripcion;
        EXPECT_EQ(o.Cnn().errors().Item(0).Number, c.numero);
    }
    const QString log = Log();
    EXPECT_EQ(log.count(S("Rutina: - EjecutaConsultaSQL")), 3);
    EXPECT_TRUE(log.contains(S("database is locked")));
    EXPECT_TRUE(log.contains(S("INSERT INTO V_MV_FALTANTES (IdArticulo) VALUES ('A1')")));
    EXPECT_FALSE(log.contains(S("secreto")));
    EXPECT_FALSE(log.contains(S("q2w")));

    // A connection that is closed fails with a number of the layer's own, which
    // the provider never lists: it is put into Errors all the same.
    o.Cnn().Close();
    o.Cnn().errors().Clear();
    // On a closed connection, the layer's own failure is added to Errors as the only entry and
    // logged with its statement.
    o.EjecutaConsultaSQL(S("UPDATE T SET A = 1"));
    EXPECT_EQ(o.Cnn().errors().Count(), 1);
    EXPECT_TRUE(Log().contains(S("UPDATE T SET A = 1")));
}

// A truncation failure is removed from Errors, so the count is 0, but it is still logged with its
// number and statement.
TEST_F(DbDll, TruncadoSeLimpiaPeroQuedaEnElRegistro) {
    DB_Dll& o = Conectado();
    base->Truncado(true);
    o.EjecutaConsultaSQL(S("INSERT INTO T (N) VALUES ('muy largo')"));
    EXPECT_EQ(o.gCnn->errors().Count(), 0);
    QString log = Log();
    EXPECT_TRUE(log.contains(S("Rutina: - EjecutaConsultaSQL Mensaje Ha ocurrido el Siguiente Error (-2147217833)")));
    EXPECT_TRUE(log.contains(S("INSERT INTO T (N) VALUES ('muy largo')")));

    // With Truncado(false), EjecutaConsultaRSQL also ends with empty Errors and no box, and its
    // statement still reaches the log.
    base->Truncado(false);
    o.EjecutaConsultaRSQL(S("UPDATE T SET N = 'otro'"));
    EXPECT_EQ(o.gCnn->errors().Count(), 0);
    EXPECT_TRUE(resp.Cajas().empty());
    EXPECT_TRUE(Log().contains(S("UPDATE T SET N = 'otro'")));
}

// ---- look-ups ------------------------------------------------------------------------------------

TEST_F(DbDll, ExisteEnTablaConApostrofe) {
    // Any SELECT gets an empty answer, except the one naming O''Brien, which returns a row.
    DB_Dll& o = Conectado();
    base->Responder(S("^SELECT"), BaseFalsa::Filas({S("Codigo")}, {}));
    base->Responder(S("O''Brien"), BaseFalsa::Filas({S("Codigo"), S("Apellido")}, {{S("O'Brien"), S("Brien")}}));
    db::Recordset rs;
    // The value is trimmed and its apostrophe doubled, " O'Brien " giving 'O''Brien'. The match is
    // compared with LTRIM(RTRIM()) and limited to TOP 1.
    EXPECT_TRUE(o.ExisteEnTabla(S("MA_CHOFERES"), S(" O'Brien "), S("Codigo"), &rs));
    EXPECT_EQ(base->registro->sentencias.last(),
              S("SELECT TOP 1  * FROM MA_CHOFERES with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='O''Brien'"));
    EXPECT_EQ(rs(S("Apellido")).Value().toString(), S("Brien"));
    // Reused recordset: closed and reopened; no match leaves it open and empty.
    EXPECT_FALSE(o.ExisteEnTabla(S("MA_CHOFERES"), S("ZZ"), S("Codigo"), &rs));
    // ExisteEnTablaST sends the value untrimmed, with no TOP and a plain column comparison. "x'"
    // becomes 'x'''.
    EXPECT_FALSE(o.ExisteEnTablaST(S("MA_CHOFERES"), S("x'"), S("Codigo")));
    EXPECT_EQ(base->registro->sentencias.last(), S("SELECT * FROM MA_CHOFERES with(nolock)   WHERE Codigo ='x'''"));
    // Synonyms apply to ExisteEnTabla, not to ExisteEnTablaST.
    o.ExisteEnTabla(S("MA_CUENTAS"), S("1"));
    EXPECT_EQ(base->registro->sentencias.last(), S("SELECT TOP 1  * FROM SS_MA_CUENTAS with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='1'"));
    o.ExisteEnTablaST(S("MA_CUENTAS"), S("1"));
    EXPECT_EQ(base->registro->sentencias.last(), S("SELECT * FROM MA_CUENTAS with(nolock)   WHERE Codigo ='1'"));
    EXPECT_TRUE(resp.Cajas().empty());
}

TEST_F(DbDll, ExisteEnTablaMuestraSuCaja) {
    DB_Dll& o = Conectado();
    // The first two executions fail with a missing-object error. Retry runs the query again, and
    // Abort gives up with false.
    base->FallarEn(db::Operacion::Ejecutar, rt::ErrorEjecucion(-2147217865, S("El nombre de objeto 'X' no es válido."), S("Prov")), 2);
    base->Responder(S("FROM X"), BaseFalsa::Filas({S("Codigo")}, {{S("1")}}));
    resp.Responde(dlg::vbRetry).Responde(dlg::vbAbort);
    EXPECT_FALSE(o.ExisteEnTabla(S("X"), S("1")));
    ASSERT_EQ(resp.Cajas().size(), 2u);
    EXPECT_EQ(resp.Cajas()[0].titulo, S("Aviso al Operador"));
    EXPECT_EQ(resp.Cajas()[0].estilo, 18);
    EXPECT_EQ(resp.Cajas()[0].texto, S("El nombre de objeto 'X' no es válido."));
    EXPECT_TRUE(Log().isEmpty());
    // Retry after the failure clears finds the row.
    resp.Limpiar();
    // With a single failure, one Retry reaches the row and the call returns true.
    base->FallarEn(db::Operacion::Ejecutar, rt::ErrorEjecucion(-2147217865, S("No."), S("Prov")), 1);
    resp.Responde(dlg::vbRetry);
    EXPECT_TRUE(o.ExisteEnTabla(S("X"), S("1")));
}

// DatosTabla returns one column of the first row whose Codigo matches the key.
TEST_F(DbDll, DatosTabla) {
    DB_Dll& o = Conectado();
    base->Responder(S("FROM V_TA_CPTE"), BaseFalsa::Filas({S("Codigo"), S("Nombre"), S("Nada")}, {{S("FA"), S("Factura"), rt::Null()}}));
    base->Responder(S("FROM V_VACIA"), BaseFalsa::Filas({S("Codigo")}, {}));
    EXPECT_EQ(o.DatosTabla(S("V_TA_CPTE"), S("FA"), S("Nombre")).toString(), S("Factura"));
    EXPECT_EQ(base->registro->sentencias.last(), S("SELECT TOP 1 * FROM V_TA_CPTE with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='FA' "));
    const QVariant nulo = o.DatosTabla(S("V_TA_CPTE"), S("FA"), S("Nada"));
    // A null column comes back as a valid, empty value. A missing row also gives "", so only the
    // unconnected case gives an invalid QVariant.
    EXPECT_TRUE(nulo.isValid());
    EXPECT_EQ(nulo.toString(), S(""));
    EXPECT_EQ(o.DatosTabla(S("V_VACIA"), S("x"), S("Codigo")).toString(), S(""));

    // A date key is written as the backend's literal.
    o.DatosTabla(S("V_TA_CPTE"), S(" 07/03/2024 "), S("Nombre"), S("Fecha"), 7);
    // Type 7 turns the trimmed key into a quoted yyyymmdd literal, compared without LTRIM/RTRIM.
    // Here " 07/03/2024 " is read day first, giving '20240307'.
    EXPECT_EQ(base->registro->sentencias.last(), S("SELECT TOP 1 * FROM V_TA_CPTE with(nolock)  WHERE Fecha = '20240307' "));

    // A missing column: silent with IgnoraError, else the box.
    EXPECT_EQ(o.DatosTabla(S("V_TA_CPTE"), S("FA"), S("NoEsta"), S("Codigo"), 8, QString(), true, true).toString(), S(""));
    EXPECT_TRUE(resp.Cajas().empty());
    // Without the ignore flags, a missing column raises the dialog, answered here with Abort.
    resp.Responde(dlg::vbAbort);
    o.DatosTabla(S("V_TA_CPTE"), S("FA"), S("NoEsta"));
    ASSERT_EQ(resp.Cajas().size(), 1u);
    EXPECT_EQ(resp.Cajas()[0].titulo, S("Aviso al Operador"));

    // Not connected: no value at all.
    o.gOpenFlag = false;
    EXPECT_FALSE(o.DatosTabla(S("V_TA_CPTE"), S("FA"), S("Nombre")).isValid());
}

// BuscaMaximo and BuscaMinimo return MAX or MIN of a column. The canned answers are regular
// expressions, and "$" keeps "FROM T" from also matching statements that go on after T.
TEST_F(DbDll, MaximoMinimoYUltimoCodigo) {
    DB_Dll& o = Conectado();
    base->Responder(S("MAX\\(Numero\\) AS MAYOR FROM T$"), BaseFalsa::Filas({S("MAYOR")}, {{12.5}}));
    base->Responder(S("MAX\\(Numero\\) AS MAYOR FROM V$"), BaseFalsa::Filas({S("MAYOR")}, {{rt::Null()}}));
    base->Responder(S("MAX\\(Fecha\\)"), BaseFalsa::Filas({S("MAYOR")}, {{QDateTime(QDate(2024, 3, 7), QTime(0, 0))}}));
    base->Responder(S("MIN\\(Numero\\)"), BaseFalsa::Filas({S("MENOR")}, {{S("0003")}}));
    EXPECT_EQ(o.BuscaMaximo(S("T"), S("Numero")).toDouble(), 12.5);
    EXPECT_EQ(base->registro->sentencias.last(), S("SELECT MAX(Numero) AS MAYOR FROM T"));
    // A null maximum is returned as 0.
    EXPECT_EQ(o.BuscaMaximo(S("V"), S("Numero")).toDouble(), 0.0);
    EXPECT_EQ(o.BuscaMaximo(S("T"), S("Fecha"), 7).toDateTime().date(), QDate(2024, 3, 7));
    const QString cond = S("Numero > 5");
    EXPECT_EQ(o.BuscaMinimo(S("T"), S("Numero"), QVariant(), &cond).toDouble(), 3.0);
    EXPECT_EQ(base->registro->sentencias.last(), S("SELECT MIN(Numero) AS MENOR FROM T  with(nolock)  WHERE Numero > 5"));
    // A blank condition of spaces adds no WHERE, giving the same 12.5 as the plain maximum on T.
    EXPECT_EQ(o.BuscaUltimoCodigo(S("T"), S("Numero"), 8, S("   ")).toDouble(), 12.5);

    // Article codes beginning with zero are left out, once.
    base->Responder(S("FROM V_MA_ARTICULOS"), BaseFalsa::Filas({S("MAYOR")}, {{S("0999")}}));
    // This rule matches only the statement that carries the "not starting with zero" clause. The
    // 500 proves the clause was sent, since without it the answer would be 0999.
    base->Responder(S("FROM V_MA_ARTICULOS WHERE .*<>'0'"), BaseFalsa::Filas({S("MAYOR")}, {{S("500")}}));
    QString c2 = S("Activo = 1");
    EXPECT_EQ(o.BuscaMaximo(S("V_MA_ARTICULOS"), S("idarticulo"), QVariant(), &c2).toDouble(), 500.0);
    // The clause is joined to the caller's condition with "and" and written back into c2.
    EXPECT_EQ(c2, S("Activo = 1 and substring(ltrim(idarticulo),1,1)<>'0'"));
    EXPECT_EQ(base->registro->sentencias.last(),
              S("SELECT MAX(idarticulo) AS MAYOR FROM V_MA_ARTICULOS WHERE Activo = 1 and substring(ltrim(idarticulo),1,1)<>'0'"));
    o.BuscaMaximo(S("V_MA_ARTICULOS"), S("idarticulo"));
    EXPECT_EQ(base->registro->sentencias.last(),
              S("SELECT MAX(idarticulo) AS MAYOR FROM V_MA_ARTICULOS WHERE substring(ltrim(idarticulo),1,1)<>'0'"));
}

// ---- schema ------------------------------------------------------------------------------------

TEST_F(DbDll, EsquemaYColumnas) {
    // ExisteTablaDB trims and ignores case, and counts views too. ExisteCampoDB checks the fake's
    // column list in the same way.
    DB_Dll& o = Conectado();
    base->columnas[S("MA_CUENTAS")] = {{S("Codigo")}, {S("Nombre")}};
    EXPECT_TRUE(o.ExisteTablaDB(S("  ma_cuentas ")));
    EXPECT_TRUE(o.ExisteTablaDB(S("V_MA_CHOFERES")));
    EXPECT_FALSE(o.ExisteTablaDB(S("NO_ESTA")));
    EXPECT_TRUE(o.ExisteCampoDB(S("MA_CUENTAS"), S(" nombre ")));
    EXPECT_FALSE(o.ExisteCampoDB(S("MA_CUENTAS"), S("Saldo")));

    // A missing column is added with ALTER TABLE dbo.<table> ADD <column> <type> Null.
    EXPECT_TRUE(o.VerCampoDB(S("MA_CUENTAS"), S("Saldo"), true, S("money"), true));
    EXPECT_EQ(base->registro->sentencias.last(), S("ALTER TABLE dbo.MA_CUENTAS ADD Saldo money Null "));
    base->registro->sentencias.clear();
    EXPECT_TRUE(o.VerCampoDB(S("MA_CUENTAS"), S("Nombre")));
    // An existing column, a missing table, and a missing column with the second flag false all
    // return true without sending anything.
    EXPECT_TRUE(o.VerCampoDB(S("NO_ESTA"), S("X")));
    EXPECT_TRUE(o.VerCampoDB(S("MA_CUENTAS"), S("Saldo"), false));
    EXPECT_TRUE(base->registro->sentencias.isEmpty());

    gBaseDatos().gProveedor = S("OraOLEDB.Oracle.1");
    // With the Oracle provider, ExisteCampoDB returns true even for a table that does not exist.
    EXPECT_TRUE(o.ExisteCampoDB(S("NO_ESTA"), S("X")));
}

// ---- error dialog --------------------------------------------------------------------------------

TEST_F(DbDll, DialogoDeErroresYRegistro) {
    // An empty error returns 0 without a box and without creating the log file.
    DB_Dll& o = gBaseDatos();
    EXPECT_EQ(o.TratamientoErrores(rt::ErrorEjecucion()), 0);
    EXPECT_TRUE(resp.Cajas().empty());
    EXPECT_FALSE(QFile::exists(QDir(carpeta.path()).filePath(S("ZQERR.LOG"))));

    // The fixed clock makes the log's timestamp predictable, written as month-day-year with the
    // time.
    proceso_->ahora = QDateTime(QDate(2024, 12, 1), QTime(9, 5, 0));
    resp.Responde(dlg::vbRetry);
    EXPECT_EQ(o.TratamientoErrores(rt::ErrorEjecucion(3704, S(" Cerrado. Pwd=secreta; "), S("ADODB")), QVariant(),
                                   S("VerificaCampos")),
              dlg::vbRetry);
    ASSERT_EQ(resp.Cajas().size(), 1u);
    EXPECT_EQ(resp.Cajas()[0].titulo, S("ADODB - VerificaCampos Aviso al operador!!! - 5 "));
    // The description is trimmed and its password masked before being shown and logged.
    EXPECT_EQ(resp.Cajas()[0].texto, S("Ha ocurrido el Siguiente Error (3704) Cerrado. Pwd=****;"));
    EXPECT_EQ(resp.Cajas()[0].estilo, 18);
    EXPECT_EQ(Log(), QString::fromLatin1("12-01-2024 09:05:00 Rutina: - VerificaCampos Mensaje Ha ocurrido el Siguiente "
                                         "Error (3704) Cerrado. Pwd=****; Respondi\xF3 : Reintentar\r\n"));

    // Buttons with OK: the line ends after the colon; no routine: nothing between the parts.
    resp.Responde(dlg::vbOK);
    o.ArchivoErrores(QDir(carpeta.path()).filePath(S("otro.log")));
    EXPECT_EQ(o.ArchivoErrores().toString(), QDir(carpeta.path()).filePath(S("otro.log")));
    // The answer is passed back even when no routine is named. The log then has "Rutina:" followed
    // by two spaces, and nothing after "Respondió :" for OK.
    EXPECT_EQ(o.TratamientoErrores(rt::ErrorEjecucion(-5, S("X"), S("S")), 0), dlg::vbOK);
    EXPECT_EQ(resp.Cajas()[1].titulo, S("S Aviso al operador!!! - 5 "));
    EXPECT_EQ(LeeArchivo(QDir(carpeta.path()).filePath(S("otro.log"))),
              QString::fromLatin1("12-01-2024 09:05:00 Rutina:  Mensaje Ha ocurrido el Siguiente Error (-5) X Respondi\xF3 : \r\n"));
    // A log that cannot be opened loses its line; the answer still comes back.
    o.ArchivoErrores(QDir(carpeta.path()).filePath(S("no/existe.log")));
    resp.Responde(dlg::vbIgnore);
    // The folder does not exist, so the line cannot be written, yet the call still returns the
    // operator's Ignore.
    EXPECT_EQ(o.TratamientoErrores(rt::ErrorEjecucion(1, S("X"))), dlg::vbIgnore);
}

// ---- values, types and names ---------------------------------------------------------------------

TEST_F(DbDll, ValoresTiposYNombres) {
    // The regional reset comes before the literals, whose "@" case must turn "1.234,5" into
    // 1234.5.
    DB_Dll& o = gBaseDatos();
    rt::RestablecerRegional();
    // With "'", text is quoted and apostrophes doubled, and null becomes NULL. With "@", the value
    // is numeric, and null or empty becomes 0. With "" or "#", the text is left as it is.
    struct Literal { QVariant valor; const char* tipo; const char* esperado; } literales[] = {
        {S("abc"), "'", "'abc'"}, {S("O'Brien"), "'", "'O''Brien'"}, {rt::Null(), "'", "NULL"},
        {S("1.234,5"), "@", "1234.5"}, {1234.5, "@", "1234.5"}, {rt::Null(), "@", "0"}, {S(""), "@", "0"},
        {S("abc"), "", "abc"}, {S("x'y"), "#", "x'y"},
    };
    for (const auto& l : literales)
        EXPECT_EQ(o.SQLValue(l.valor, S(l.tipo)).toString(), S(l.esperado)) << l.esperado;

    // These type-code checks accept a numeric string such as "133" or "200". A string that is not
    // a number makes ADONumeric throw error 13, and an empty QVariant is neither text nor quoted.
    EXPECT_TRUE(o.adodate(135));
    EXPECT_TRUE(o.adodate(7));
    EXPECT_TRUE(o.adodate(S("133")));
    EXPECT_FALSE(o.adodate(8));
    EXPECT_EQ(o.ADOComilla(202), S("'"));
    EXPECT_EQ(o.ADOComilla(7), S("'"));
    for (int t : {3, 6, 11}) EXPECT_EQ(o.ADOComilla(t), QString()) << t;
    EXPECT_FALSE(o.ADONumeric(6));
    EXPECT_FALSE(o.ADONumeric(11));
    EXPECT_TRUE(o.ADONumeric(131));
    EXPECT_TRUE(o.ADONumeric(21));
    EXPECT_TRUE(o.ADOCurrency(6));
    EXPECT_TRUE(o.ADOBoolean(11));
    EXPECT_TRUE(o.ADOText(S("200")));
    EXPECT_FALSE(o.ADOText(QVariant()));
    EXPECT_EQ(o.ADOComilla(QVariant()), QString());
    try {
        o.ADONumeric(S("texto"));
        ADD_FAILURE();
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, 13);
    }

    // stSTF returns part 0 (owner) or part 1 (name) of a dotted name.
    QString n = S("dbo.MA_CUENTAS");
    EXPECT_EQ(o.stSTF(n, 0), S("dbo"));
    EXPECT_EQ(o.stSTF(n, 1), S("MA_CUENTAS"));
    n = S("db.dbo.MA_CUENTAS");
    // For a three-part name, the first part is dropped from the caller's string itself and the
    // rest is returned.
    EXPECT_EQ(o.stSTF(n, 0), S("dbo.MA_CUENTAS"));
    EXPECT_EQ(n, S("dbo.MA_CUENTAS"));
    n = S("TABLA");
    EXPECT_EQ(o.stSTF(n, 1), S("TABLA"));
    // A name without a dot has a part 1, itself, but asking for part 0 throws.
    EXPECT_THROW(o.stSTF(n, 0), rt::ErrorEjecucion);
    n = S("dbo.TABLA");
    EXPECT_EQ(o.StripOwner(n), S("TABLA"));
    EXPECT_EQ(n, S("TABLA"));
    EXPECT_EQ(o.StripOwner(n), S("TABLA"));

    // AddBrackets adds brackets only when the name has a space. StripBrackets removes the first
    // and last characters of a name starting with "[", so "[Tabla" loses its final "a". A lone "["
    // throws.
    struct Nombre { const char* entrada; const char* corchetes; const char* sinCorchetes; } nombres[] = {
        {"Mi Tabla", "[Mi Tabla]", "Mi Tabla"}, {"[Mi Tabla]", "[Mi Tabla]", "Mi Tabla"},
        {"Tabla", "Tabla", "Tabla"}, {"[Tabla", "[Tabla", "Tabl"},
    };
    for (const auto& x : nombres) {
        EXPECT_EQ(o.AddBrackets(S(x.entrada)), S(x.corchetes));
        EXPECT_EQ(o.StripBrackets(S(x.entrada)), S(x.sinCorchetes));
    }
    EXPECT_THROW(o.StripBrackets(S("[")), rt::ErrorEjecucion);
    // StripConnect keeps what comes before the character just ahead of "->". "TABLA ->CONEXION"
    // gives "TABLA", "TABLA->CONEXION" gives "TABL", and "->X" at the start throws.
    EXPECT_EQ(o.StripConnect(S("TABLA ->CONEXION")), S("TABLA"));
    EXPECT_EQ(o.StripConnect(S("TABLA->CONEXION")), S("TABL"));
    EXPECT_EQ(o.StripConnect(S("T->X")), S(""));
    EXPECT_EQ(o.StripConnect(S("TABLA")), S("TABLA"));
    EXPECT_THROW(o.StripConnect(S("->X")), rt::ErrorEjecucion);
    // StripFileName keeps everything before the last backslash; a name with none gives "".
    EXPECT_EQ(o.StripFileName(S("C:\\DATOS\\BASE.MDB")), S("C:\\DATOS"));
    EXPECT_EQ(o.StripFileName(S("BASE.MDB")), S(""));
    EXPECT_EQ(o.StripFileName(S("C:\\DATOS\\")), S("C:\\DATOS"));
    EXPECT_EQ(o.pJETOLEDB40(), S("Microsoft.Jet.OLEDB.4.0"));
    EXPECT_EQ(o.pJETOLEDB35(), S("Microsoft.Jet.OLEDB.3.51"));
    EXPECT_EQ(o.pSQLOLEDB(), S("SQLOLEDB"));
}

}  // namespace

namespace {

// The fake reports an Oracle backend, and a server starting with "#" opens with the Oracle
// provider string.
TEST_F(DbDll, OracleReescribeSegunElBackend) {
    base->tipo = db::TipoBackend::Oracle;
    DB_Dll& o = gBaseDatos();
    o.gServidor = S("#ORA");
    o.gDBName = S("ORCL");
    o.gUsuario = S("u");
    o.gUserPassWord = S("p");
    o.OpenServerADODB(false, 3, QString(), false, false);
    ASSERT_TRUE(o.gOpenFlag);
    EXPECT_EQ(o.gConnString, S("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;"));
    ASSERT_TRUE(o.EsOracle());
    o.gEsAdmin = true;

    QString sql = S("SELECT TOP 1 * FROM T");
    db::Recordset rs;
    o.AbrirRecordset(sql, rs);
    EXPECT_EQ(sql, S("SELECT TOP 1 * FROM T"));   // the caller's text keeps the server dialect
    // The statement sent is the Oracle form, limited with ROWNUM, while sql keeps the server
    // dialect.
    EXPECT_NE(base->registro->sentencias.last(), sql);
    EXPECT_TRUE(base->registro->sentencias.last().contains(S("ROWNUM")));
    // With the seventh argument false, the text is sent with no dialect rewrite.
    o.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, false);
    EXPECT_EQ(base->registro->sentencias.last(), S("SELECT TOP 1 * FROM T"));

    base->afectadosPorDefecto = 1;
    long n = 0;
    QString lote = S("INSERT INTO T VALUES (1)\r\nINSERT INTO T VALUES (2)");
    // The batch is split at CRLF and each line is run. One affected row each adds up to n = 2, and
    // the caller's variable is left empty.
    o.EjecutaConsultaSQL(lote, &n);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(lote.isEmpty());

    // A guarded statement is skipped, and the object's own log says so.
    QString guardada = S("IF NOT EXISTS (SELECT 1 FROM T WHERE A = 3) INSERT INTO T VALUES (3)");
    // The statement count taken before the call shows that the guarded statement was never sent.
    const int antes = base->registro->sentencias.size();
    o.EjecutaConsultaSQL(guardada, &n);
    EXPECT_EQ(base->registro->sentencias.size(), antes);
    const QString log = Log();
    EXPECT_TRUE(log.contains(S("no se ejecut"))) << log.toStdString();
    EXPECT_TRUE(log.contains(S("INSERT INTO T VALUES (3)")));
}

}  // namespace

namespace {

// Every Jet error shares its number and description, so only the SQL state passed in decides which
// branch OpenLocalADODB takes.
db::Error ErrorJet(const char* estado) {
    return db::Error{-2147467259, S("Error de Jet"), S(estado), 0, S("Microsoft JET Database Engine")};
}

// OpenLocalADODB opens a local database file through the provider set in gProveedor.
TEST_F(DbDll, BaseLocal) {
    DB_Dll& o = gBaseDatos();
    // The Jet 4.0 provider set here gives both the file filter shown below and the PROVIDER item
    // in the string.
    o.gProveedor = o.pJETOLEDB40();
    // No file: browse; cancelling ends without connecting.
    o.OpenLocalADODB();
    ASSERT_EQ(resp.CajasDe(S("AbrirArchivo")).size(), 1u);
    EXPECT_EQ(resp.Cajas()[0].titulo, S("Buscar Base de Datos"));
    // CmdDlg is created by the browse and keeps the Access filter. The box's text is that filter
    // turned into Qt's form.
    ASSERT_TRUE(o.CmdDlg);
    EXPECT_EQ(o.CmdDlg->Filtro, S("Base de Datos de Microsoft Access |*.MDB"));
    EXPECT_EQ(resp.Cajas()[0].texto, DialogoArchivos::FiltroQt(o.CmdDlg->Filtro));
    EXPECT_EQ(base->registro->aperturas, 0);
    EXPECT_FALSE(o.gOpenFlag);

    // Chosen file, then a wrong password: the stored one once, then the operator.
    resp.Limpiar();
    resp.EligeArchivo(S("/datos/base.mdb")).Escribe(S("tecleada"));
    o.gUsuario = S("Admin");
    o.gUserPassWord = S("guardada");
    o.gIgnoraPassWord = true;
    // Two wrong-password failures: the first retry uses the stored password, and the second uses
    // the one typed in the input box.
    base->FallarEn(db::Operacion::Abrir, QVector<db::Error>{ErrorJet("3031")}, 2);
    o.OpenLocalADODB();
    EXPECT_TRUE(o.gOpenFlag);
    EXPECT_EQ(o.gDBName, S("/datos/base.mdb"));
    const QString cadena = S("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =/datos/base.mdb;User Id=Admin;Password=guardada;");
    // Only the last attempt opens; the clause stands once, at the end.
    ASSERT_EQ(base->registro->cadenas.size(), 1);
    // The typed password is appended once as a Jet database-password clause, after the string
    // built from the stored data.
    EXPECT_EQ(base->registro->cadenas[0], cadena + S(" Jet OLEDB:Database Password=tecleada;"));
    EXPECT_EQ(o.gConnString, base->registro->cadenas[0]);
    const auto entradas = resp.CajasDe(S("InputBox"));
    ASSERT_EQ(entradas.size(), 1u);
    EXPECT_EQ(entradas[0].titulo, S("Password Access"));
    EXPECT_EQ(entradas[0].texto, S("ingrese el password:"));

    // Any other failure: number and description, critical icon; not connected.
    resp.Limpiar();
    o.gCnn = std::make_shared<db::Connection>();
    // Any other state shows the number and description, with two spaces between them, style 16,
    // and leaves the object unconnected.
    base->FallarEn(db::Operacion::Abrir, QVector<db::Error>{ErrorJet("3343")});
    o.OpenLocalADODB(S("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =x.mdb;Jet OLEDB:Database Password=k;"));
    EXPECT_FALSE(o.gOpenFlag);
    ASSERT_EQ(resp.Cajas().size(), 1u);
    EXPECT_EQ(resp.Cajas()[0].texto, S("-2147467259  Error de Jet"));
    EXPECT_EQ(resp.Cajas()[0].estilo, 16);

    // A file that cannot be found: browse again; cancelling the password box ends.
    resp.Limpiar();
    o.gIgnoraPassWord = QVariant();
    // State 3024 makes it browse again. The next open fails with 3031, and cancelling the password
    // box then stops the retries.
    base->FallarEn(db::Operacion::Abrir, QVector<db::Error>{ErrorJet("3024")});
    base->FallarEn(db::Operacion::Abrir, QVector<db::Error>{ErrorJet("3031")});
    resp.EligeArchivo(S("/otra/base.mdb")).CancelaEntrada();
    o.OpenLocalADODB();
    EXPECT_FALSE(o.gOpenFlag);
    // The file chosen in the second browse stays in gDBName even though the open failed.
    EXPECT_EQ(o.gDBName, S("/otra/base.mdb"));
    EXPECT_EQ(resp.CajasDe(S("InputBox")).size(), 1u);
}

}  // namespace
