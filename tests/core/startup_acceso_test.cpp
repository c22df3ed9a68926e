// The access-log row of Control_Acceso.
#include <QFile>

#include "core/acceso.h"
#include "platform/dialogs.h"
#include "startup_fixture.h"

using core::RegistraAcceso, core::TareaSinMenu, core::gUsuarioLogeado;
using data::AjustesInstalacion, data::Instalacion, data::LeeAjustesInstalacion;

using prueba_inicio::BaseDePrueba;

namespace {

// Adds two helpers to the shared start-up fixture for the access-log tests: one reads back
// Control_Acceso and one seeds the menu and the task grants.
class StartupAcceso : public BaseDePrueba {
protected:
    // Rows come in insert order (ORDER BY id). The first field is the SQL comparison Maquina <>
    // '', so "1" shows only that a machine name was written, which keeps the test independent of
    // the host's name.
    QStringList Accesos() const {
        return Consulta(QStringLiteral("SELECT Maquina <> '', Usuario, Formulario, Tarea, NombreUsuario FROM Control_Acceso ORDER BY id"));
    }
    // Adds two menu entries, one with a full Windows path and one bare, both granted to OPER1. The
    // expected rows show the path and ".EXE" are stripped, so T1 matches the program REPARTOS and
    // T2 matches FACTURA.
    void Menu() {
        prueba_inicio::EjecutaCrudo(ruta, {
            QStringLiteral("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('T1', 'C:\\SUITE\\REPARTOS.EXE', 'Repartos pendientes')"),
            QStringLiteral("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('T2', 'FACTURA.EXE', 'Facturación')"),
            QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('OPER1', 'T1')"),
            QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('OPER1', 'T2')"),
        });
    }
};

}  // namespace

// Connects as lower-case "oper1". The expected rows show Usuario upper-cased while NombreUsuario
// keeps the text as typed, and the NOCASE columns of TA_TAREAS still find OPER1's grants.
TEST_F(StartupAcceso, TareaDelMenu) {
    Menu();
    Conecta(QStringLiteral("oper1"));
    dlg::Respondedor r;
    // With no argument the row is for the fixture's executable "repartos"; with an argument, the
    // row is for that program, upper-cased.
    RegistraAcceso();
    RegistraAcceso(QStringLiteral("factura"));
    EXPECT_TRUE(r.Cajas().empty());
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("oper1"));
    EXPECT_EQ(Accesos(), (QStringList{QStringLiteral("1|OPER1|REPARTOS|REPARTOS PENDIENTES|oper1"),
                                      QStringLiteral("1|OPER1|FACTURA|FACTURACIÓN|oper1")}));
}

// Three cases without a matching grant, each giving a different Tarea. CAJERO is in ta_usuarios
// but holds no grant and gets a blank task. The next user, who is not in ta_usuarios, gets the
// program name as task. An executable with no menu entry gets MENU PRINCIPAL.
TEST_F(StartupAcceso, SinTareaDelMenu) {
    Menu();
    Conecta(QStringLiteral("CAJERO"));
    RegistraAcceso();
    // Closes the program-wide connection before the next Conecta. The database file is kept, so
    // all three rows end up in Control_Acceso.
    prueba_inicio::ReiniciaBases();
    Conecta(QStringLiteral("Supervisor Quillar HX"));
    RegistraAcceso();
    prueba_inicio::ReiniciaBases();
    // Changes the executable only for the third row, so its Formulario becomes HQ418TZ.
    proceso->nombreEjecutable = QStringLiteral("hq418tz");
    Conecta(QStringLiteral("CAJERO"));
    RegistraAcceso();
    EXPECT_EQ(Accesos(), (QStringList{QStringLiteral("1|CAJERO|REPARTOS||CAJERO"),
                                      QStringLiteral("1|SUPERVISOR QUILLAR HX|REPARTOS|REPARTOS|Supervisor Quillar HX"),
                                      QStringLiteral("1|CAJERO|HQ418TZ|MENU PRINCIPAL|CAJERO")}));
    // Called directly with the program name and two company texts that differ only in case, it
    // returns the program name unchanged.
    EXPECT_EQ(TareaSinMenu(QStringLiteral("REPARTOS"), QStringLiteral("empresa"), QStringLiteral("EMPRESA")),
              QStringLiteral("REPARTOS"));
}

TEST_F(StartupAcceso, ListasDeLaSuite) {
    Menu();
    // The lower- and mixed-case calls below show the three suite lists are matched without regard
    // to case. The alias maps REPARTOS2 to REPARTOS and its menu task. FACTURA, a program without
    // task, logs a blank Tarea even though OPER1 holds T2. OCULTO, a program without log, writes
    // no row at all.
    Instalacion().suite.aliasProgramas = {{QStringLiteral("REPARTOS2"), QStringLiteral("REPARTOS")}};
    Instalacion().suite.programasSinTarea = {QStringLiteral("FACTURA")};
    Instalacion().suite.programasSinRegistro = {QStringLiteral("OCULTO")};
    Conecta();
    RegistraAcceso(QStringLiteral("repartos2"));
    RegistraAcceso(QStringLiteral("Factura"));
    RegistraAcceso(QStringLiteral("oculto"));
    EXPECT_EQ(Accesos(), (QStringList{QStringLiteral("1|OPER1|REPARTOS|REPARTOS PENDIENTES|OPER1"),
                                      QStringLiteral("1|OPER1|FACTURA||OPER1")}));
}

// The user name holds a single quote, which the seed SQL escapes as ''.
TEST_F(StartupAcceso, ComillaEnElUsuarioNoRompeLasConsultas) {
    prueba_inicio::EjecutaCrudo(ruta, {
        QStringLiteral("INSERT INTO TA_MENU (Clave, Proceso, Nombre) VALUES ('T1', 'REPARTOS.EXE', 'Repartos')"),
        QStringLiteral("INSERT INTO TA_TAREAS (USUARIO, TAREA) VALUES ('O''NEIL', 'T1')"),
    });
    Conecta(QStringLiteral("O'NEIL"));
    dlg::Respondedor r;
    RegistraAcceso();
    EXPECT_TRUE(r.Cajas().empty());
    // The task is found for the user as typed; the row's texts lose their quotes.
    EXPECT_EQ(Accesos(), QStringList{QStringLiteral("1|ONEIL|REPARTOS|REPARTOS|ONEIL")});
}

// A missing installation file gives the built-in defaults. Each key present in a written file
// replaces its default, while keys left out keep theirs.
TEST(StartupInstalacion, LeeElArchivoDeLaInstalacion) {
    const QString ruta = QDir(qEnvironmentVariable("REPARTOS_TEST_DIR")).filePath(QStringLiteral("instalacion.conf"));
    // The ".falta" suffix names a file the test never creates.
    AjustesInstalacion a = LeeAjustesInstalacion(ruta + QStringLiteral(".falta"));
    EXPECT_EQ(a.baseDatos.usuarioPorDefecto, QStringLiteral("Quillar"));
    EXPECT_EQ(a.baseDatos.usuarioEstadisticas, QStringLiteral("ZQ_ESTADISTICAS"));
    EXPECT_TRUE(a.baseDatos.clavePorDefecto.isEmpty());
    EXPECT_TRUE(a.transferencia.ftps);
    EXPECT_TRUE(a.transferencia.verificarCertificado);
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The values exercise the parser: a comma stays inside a value, "|" splits lists, "a=b" items
    // make alias pairs, and spaces around "no" and the CA path are trimmed.
    f.write("[BaseDeDatos]\nClavePorDefecto=a,b\nUsuarioEstadisticas=EST\n"
            "UsuarioRegistro=reg\nClaveRegistro=c,1\n"
            "[Suite]\nProgramasVentas=FACTURA|REMITO\nAliasProgramas=REPARTOS2=REPARTOS|MALO\n"
            "[Transferencia]\nFTPS= no \nVerificarCertificado=SI\nArchivoCA= /etc/ca.pem \n");
    f.close();
    a = LeeAjustesInstalacion(ruta);
    // UsuarioPorDefecto is not in the written file, so its default survives the second read.
    EXPECT_EQ(a.baseDatos.usuarioPorDefecto, QStringLiteral("Quillar"));
    EXPECT_EQ(a.baseDatos.clavePorDefecto, QStringLiteral("a,b"));
    EXPECT_EQ(a.baseDatos.usuarioEstadisticas, QStringLiteral("EST"));
    EXPECT_EQ(a.suite.programasVentas, (QStringList{QStringLiteral("FACTURA"), QStringLiteral("REMITO")}));
    // "MALO" has no "=" and is dropped, so only one alias pair is kept.
    ASSERT_EQ(a.suite.aliasProgramas.size(), 1);
    EXPECT_EQ(a.suite.aliasProgramas[0].first, QStringLiteral("REPARTOS2"));
    EXPECT_EQ(a.suite.aliasProgramas[0].second, QStringLiteral("REPARTOS"));
    // Every section comes from the same reading.
    EXPECT_EQ(a.baseDatos.usuarioRegistro, QStringLiteral("reg"));
    EXPECT_EQ(a.baseDatos.claveRegistro, QStringLiteral("c,1"));
    EXPECT_FALSE(a.transferencia.ftps);
    EXPECT_TRUE(a.transferencia.verificarCertificado);
    EXPECT_EQ(a.transferencia.archivoCA, QStringLiteral("/etc/ca.pem"));
}
