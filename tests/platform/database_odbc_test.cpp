// The ODBC backend through unixODBC with the SQLite ODBC driver.
#include "platform/database.h"
#include "platform/database_backend.h"
#include "support/odbc.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using db::Connection;
using db::Recordset;

namespace {

// The driver names scripts/setup registers with unixODBC (libsqliteodbc, tdsodbc).
const QString kDriver = QStringLiteral("SQLite3");

// Each test gets a new SQLite file that is opened through unixODBC with a Driver= string instead
// of the layer's own SQLite path.
class BaseOdbc : public ::testing::Test {
protected:
    void SetUp() override {
        // A missing driver fails the test instead of skipping it.
        ASSERT_TRUE(prueba::ControladorOdbcRegistrado(kDriver)) << "unixODBC no conoce el controlador " << kDriver.toStdString();
        ASSERT_TRUE(dir_.isValid());
        ruta_ = dir_.filePath("odbc.db");
        // The schema and seed row are written straight into the file before the ODBC connection
        // opens it.
        db::CrearBaseSQLite(ruta_, QStringLiteral(
            "CREATE TABLE MA_CHOFERES (Codigo VARCHAR(4) PRIMARY KEY, Nombre VARCHAR(60));"
            "CREATE TABLE AUX_MV_CPTEQR (ID INTEGER PRIMARY KEY AUTOINCREMENT, Usuario VARCHAR(50), QR_AFIP BLOB);"
            "CREATE VIEW v_choferes AS SELECT * FROM MA_CHOFERES;"
            "INSERT INTO MA_CHOFERES VALUES ('CH1', 'Juan Pérez');"));
        // The driver name and the file path make up the whole ODBC string.
        cadena_ = QStringLiteral("Driver=%1;Database=%2;").arg(kDriver, ruta_);
        cn_.Open(cadena_);
    }
    QTemporaryDir dir_;
    QString ruta_, cadena_;
    Connection cn_;
};

TEST_F(BaseOdbc, LeeEscribeYMapeaErrores) {
    EXPECT_EQ(cn_.State(), db::adStateOpen);
    long n = 0;
    // The doubled quote must reach the table as a single apostrophe, and n must receive the one
    // inserted row.
    cn_.Execute("INSERT INTO MA_CHOFERES VALUES ('CH2', 'O''Neil')", &n);
    EXPECT_EQ(n, 1);
    Recordset rs;
    rs.Open("SELECT Codigo, Nombre FROM MA_CHOFERES ORDER BY Codigo", cn_);
    // RecordCount is already known after Open: 2, CH1 and CH2.
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs("nombre").Value().toString(), QString::fromUtf8("Juan Pérez"));
    rs.MoveNext();
    EXPECT_EQ(rs("NOMBRE").Value().toString(), "O'Neil");
    rs.Close();

    try {
        // CH1 already exists. The duplicate is reported with SQL Server's numbers although the
        // driver is SQLite, and it leaves one entry in Errors.
        cn_.Execute("INSERT INTO MA_CHOFERES VALUES ('CH1', 'dup')");
        ADD_FAILURE();
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, db::err::Integridad);
        EXPECT_EQ(e.NativeError, 2627);
    }
    EXPECT_EQ(cn_.errors().Count(), 1);
    try {
        cn_.Execute("SELECT * FROM NO_EXISTE");
        ADD_FAILURE();
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, db::err::TablaInexistente);
    }
    try {
        cn_.Execute("SELEC 1");
        ADD_FAILURE();
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, db::err::ErrorSintaxis);
        // The description carries the failing statement's text.
        EXPECT_TRUE(e.Description.contains("SELEC 1"));
    }
}

TEST_F(BaseOdbc, RecordsetActualizableYTransacciones) {
    // The bytes include a NUL and 0xFF, and the explicit length 7 keeps everything after the NUL,
    // so the value has to travel as binary.
    const QByteArray bin("\0\x01\xff\x89PNG", 7);
    Recordset rs;
    // WHERE 1 = 0 gives an empty updatable set that is used only for adding a row; ID is left to
    // AUTOINCREMENT.
    rs.Open("SELECT * FROM AUX_MV_CPTEQR WHERE 1 = 0", cn_, db::adOpenDynamic, db::adLockOptimistic);
    rs.AddNew();
    rs("Usuario") = QString("PC|O'Neil");
    rs("QR_AFIP") = bin;
    rs.Update();
    rs.Close();
    rs.Open("SELECT Usuario, QR_AFIP FROM AUX_MV_CPTEQR", cn_);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs("Usuario").Value().toString(), "PC|O'Neil");
    EXPECT_EQ(rs("QR_AFIP").Value().toByteArray(), bin);
    rs.Close();

    cn_.BeginTrans();
    cn_.Execute("DELETE FROM MA_CHOFERES");
    // The rollback brings back the deleted row, so the count returns to 1.
    cn_.RollbackTrans();
    rs.Open("SELECT COUNT(*) FROM MA_CHOFERES", cn_);
    EXPECT_EQ(rs(0).Value().toInt(), 1);
    rs.Close();

    // Restrictions come in the order catalog, schema, table. V_CHOFERES in upper case finds the
    // view v_choferes, so the look-up ignores case.
    auto t = cn_.OpenSchema(db::adSchemaTables, {rt::Empty(), rt::Empty(), QVariant("V_CHOFERES")});
    ASSERT_EQ(t->RecordCount(), 1);
    EXPECT_EQ((*t)("TABLE_TYPE").Value().toString(), "VIEW");
}

// The driver knows nothing of the layer's CI collation: compared text functions
// use SQLite's own, and a batch's counts add up.
TEST_F(BaseOdbc, TextoRecortadoSinIntercalacionPropiaYLotes) {
    Recordset rs;
    // The comparison uses SQLite's own rules here, and 'ch1' still matches the stored 'CH1'.
    rs.Open("SELECT Nombre FROM MA_CHOFERES WHERE lTRIM(rTRIM(Codigo)) = 'ch1'", cn_);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs("Nombre").Value().toString(), QString::fromUtf8("Juan Pérez"));
    rs.Close();
    long n = 0;
    // A batch separated by newlines: two inserts of one row each plus an UPDATE of all three rows
    // gives 1 + 1 + 3 = 5.
    cn_.Execute("INSERT INTO MA_CHOFERES VALUES ('CH2', 'a')\nINSERT INTO MA_CHOFERES VALUES ('CH3', 'b')\nUPDATE MA_CHOFERES SET Nombre = 'x'", &n);
    EXPECT_EQ(n, 5);
    try {
        cn_.Execute("SELECT * FROM NO_EXISTE");
        ADD_FAILURE();
    } catch (const rt::ErrorEjecucion&) {
    }
    EXPECT_EQ(cn_.errors().Count(), 1);
    cn_.Execute("SELECT 1");
    // A successful Execute empties the list left by the failure.
    EXPECT_EQ(cn_.errors().Count(), 0);
}

}  // namespace

// No SQL Server is started here: a FreeTDS connection to a closed local port must
// fail as an unusable link (the lost-connection sign), with an entry in Errors.
TEST(OdbcFreeTDS, ServidorAusenteEsFalloConEntrada) {
    // The FreeTDS driver must be registered; its absence fails the test.
    ASSERT_TRUE(prueba::ControladorOdbcRegistrado(QStringLiteral("FreeTDS"))) << "unixODBC no conoce FreeTDS (tdsodbc)";
    const QString previo = db::AjustesBaseDatos().controladorSqlServer;
    // controladorSqlServer is global, so it is saved and restored around the test.
    db::AjustesBaseDatos().controladorSqlServer = QStringLiteral("FreeTDS");
    Connection c;
    // A 2-second connect time-out keeps the refused attempt short.
    c.setConnectionTimeout(2);
    try {
        // Port 1 on the local address is used as a port with nothing listening.
        c.Open("PROVIDER=SQLOLEDB;Server=127.0.0.1,1;Database =Demo;UId=sa;Pwd=x;");
        ADD_FAILURE() << "conectó";
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, db::err::Fallo);
        EXPECT_GE(c.errors().Count(), 1);
    }
    EXPECT_EQ(c.State(), db::adStateClosed);
    // Tipo is still SqlServer, worked out from the string, even though Open failed.
    EXPECT_EQ(c.Tipo(), db::TipoBackend::SqlServer);
    db::AjustesBaseDatos().controladorSqlServer = previo;
}
