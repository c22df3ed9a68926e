// Start-up over the demo schema, from the command line a sibling program gets.
#include "platform/report_engine/fuente_datos.h"
#include <QFileInfo>

#include "core/lanzador.h"
#include "support/demo_database.h"
#include "platform/dialogs.h"
#include "startup_fixture.h"

using core::ComandoSuite, core::DatosConexion, core::InicioSistema, core::gCadenaDSN, core::gCaja, core::gColorFondo;
using data::gBaseDatos;

using prueba_inicio::BaseDePrueba;

namespace {

// Only adds clean-up of the password variable, so a password a test puts in the environment cannot
// reach the next test.
class StartupDemo : public BaseDePrueba {
protected:
    void TearDown() override {
        qunsetenv("REPARTOS_DB_PASSWORD");
        BaseDePrueba::TearDown();
    }
};

// Reads a database file through the program's own db::Connection layer rather than Qt's driver. It
// stops at the end of the rows and yields an empty list when Execute gives no recordset or one
// that is not open.
QStringList Filas(const QString& ruta, const QString& sql) {
    QStringList r;
    db::Connection c;
    c.Open(QStringLiteral("Server=sqlite;Database=") + ruta);
    auto rs = c.Execute(sql);
    while (rs && rs->State() == db::adStateOpen && !rs->Eof()) {
        QStringList v;
        for (int i = 0; i < rs->Fields().Count(); ++i) v << rs->Fields().Item(i).Value().toString();
        r << v.join(QLatin1Char('|'));
        rs->MoveNext();
    }
    c.Close();
    return r;
}

}  // namespace

TEST_F(StartupDemo, ArrancaConLaLineaDelLanzador) {
    const QString demo = carpeta + QStringLiteral("/demo.db");
    // The demo builder must return a non-empty text. The extra rows grant OPER1 the REPARTOS task
    // and set the background colour to 255.
    ASSERT_FALSE(prueba::CrearBaseDemo(demo, QStringLiteral(
        "INSERT INTO ta_usuarios (nombre, Administrador) VALUES ('OPER1', 1);"
        "INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('RP01', 'REPARTOS.EXE', 'Repartos pendientes');"
        "INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('OPER1', 'RP01');"
        "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'CFondo', '255');")).isEmpty());
    // Undoes the database folder the fixture set, so start-up runs with no database folder
    // configured.
    db::AjustesBaseDatos().carpetaBaseDatos.clear();
    // What the launcher of a sibling program hands over: the password goes in the environment.
    const QString linea = QStringLiteral("REPARTOS") +
        ComandoSuite(DatosConexion{QStringLiteral("sqlite"), demo, QStringLiteral("oper1"), QStringLiteral("s3creta")},
                     QStringLiteral("X"), QStringLiteral("oper1"), QStringLiteral("4"));
    // The launcher's line leaves the password out; it travels in REPARTOS_DB_PASSWORD instead,
    // which TearDown clears.
    qputenv("REPARTOS_DB_PASSWORD", "s3creta");
    proceso->lineaComando = linea;
    dlg::Respondedor r;
    // No line is passed, so start-up takes the one placed in the process.
    InicioSistema(false, QString(), QString(), 3);
    EXPECT_TRUE(r.Cajas().empty());
    EXPECT_TRUE(salidas.isEmpty());
    ASSERT_TRUE(gBaseDatos().gOpenFlag);
    EXPECT_EQ(gBaseDatos().gUserPassWord, QStringLiteral("s3creta"));
    EXPECT_FALSE(linea.contains(QStringLiteral("s3creta")));
    EXPECT_EQ(gCaja, QStringLiteral("4"));
    // The demo's CFondo row of 255 replaces the cyan default, which shows the settings were loaded
    // from the demo database.
    EXPECT_EQ(gColorFondo, 255);
    EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/ZQ_ESTADISTICAS.db")));
    // The report engine reads through the program's connection.
    auto fuente = servicios::De<rpt::RegistroFuentes>().Resolver(gCadenaDSN);
    // The report engine's source registry resolves gCadenaDSN and reads the columns of v_mv_cpte
    // in the demo database.
    ASSERT_TRUE(fuente);
    EXPECT_FALSE(fuente->ColumnasDe(QStringLiteral("v_mv_cpte")).isEmpty());
    // Closes the program's connection before Filas opens a second one on the same file.
    gBaseDatos().Cnn().Close();
    // NombreUsuario keeps the user in lower case, as the launcher wrote it.
    EXPECT_EQ(Filas(demo, QStringLiteral("SELECT Usuario, Formulario, Tarea, NombreUsuario FROM Control_Acceso")),
              QStringList{QStringLiteral("OPER1|REPARTOS|REPARTOS PENDIENTES|oper1")});
}
