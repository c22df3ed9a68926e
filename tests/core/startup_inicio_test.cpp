// Start-up against a SQLite business database: command line, INI fallback,
// statistics database, start-up values, settings load and access-log row.
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "core/acceso.h"
#include "platform/dialogs.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/report_engine/servicio.h"
#include "startup_fixture.h"

using core::ClaveEstacion, core::ConectaEstadisticas, core::InicioSistema, core::RegistraArgumentosProceso,
      core::gCadenaDSN, core::gCaja, core::gColorFondo, core::gMenu, core::gParametroAdicional, core::gSeccionIni,
      core::gTablaConfig, core::gTimeOut, core::gUsuarioLogeado;
using data::DB_Dll, data::DatosAcceso, data::gBaseDatos, data::gBaseDatosEstadisticas;

using prueba_inicio::BaseDePrueba;

namespace {

// Every test starts with an empty process command line and no password in the environment.
// Preparing the lookups only records its two arguments, the connection string and the lookups file
// path, in consultas.
class StartupInicio : public BaseDePrueba {
protected:
    void SetUp() override {
        BaseDePrueba::SetUp();
        // Keeps the test runner's real arguments out of start-up.
        proceso->lineaComando = QStringLiteral("");
        qunsetenv("REPARTOS_DB_PASSWORD");
        lookups->prepara = [this](const QString& cadena, const QString& ruta) {
            consultas << cadena << ruta;
        };
    }
    void TearDown() override {
        qunsetenv("REPARTOS_DB_PASSWORD");
        BaseDePrueba::TearDown();
    }
    // The line is the program name followed by "@key=value" pairs separated by ";". This one
    // already names the SQLite server and the test's business database.
    QString Linea(const QString& resto) const {
        return QStringLiteral("repartos ; @server=sqlite; @dbname=") + ruta + QStringLiteral("; ") + resto;
    }
    QString Estadisticas() const { return carpeta + QStringLiteral("/ZQ_ESTADISTICAS.db"); }
    QStringList Accesos() const {
        return Consulta(QStringLiteral("SELECT Usuario, Formulario, Tarea, NombreUsuario FROM Control_Acceso"));
    }
    // Writes into the test folder, which the fixture makes the program folder, so start-up finds
    // the files there.
    void Escribe(const QString& nombre, const QString& texto) {
        QFile f(carpeta + QLatin1Char('/') + nombre);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
    }

    QStringList consultas;
};

}  // namespace

// The line also holds spaces around "=", a stray "vexa@" token and a trailing ";", and start-up
// still reads the keys around them.
TEST_F(StartupInicio, ArrancaDesdeLaLineaDeComando) {
    dlg::Respondedor r;
    InicioSistema(false, Linea(QStringLiteral("@usuario=OPER1; @Password=cl4ve; @ParametroAdicional=X; vexa@ ; "
                                              "@UsuarioLogeado = OPER1; @Caja=2;")));
    EXPECT_TRUE(r.Cajas().empty());
    EXPECT_TRUE(salidas.isEmpty());
    DB_Dll& b = gBaseDatos();
    ASSERT_TRUE(b.gOpenFlag);
    EXPECT_EQ(b.gServidor, QStringLiteral("sqlite"));
    EXPECT_EQ(b.gUsuario, QStringLiteral("OPER1"));
    EXPECT_EQ(gParametroAdicional, QStringLiteral("X"));
    EXPECT_EQ(gMenu, QString());
    EXPECT_EQ(gCaja, QStringLiteral("2"));
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("OPER1"));
    // The DSN is the database path, and the user and password come from the line.
    EXPECT_EQ(gCadenaDSN, QStringLiteral("DSN=") + ruta + QStringLiteral("; UID=OPER1; PWD=cl4ve"));
    EXPECT_EQ(gColorFondo, 16776960);  // settings loaded: no CFondo gives cyan
    EXPECT_EQ(gTablaConfig, QStringLiteral("ta_configuracion"));
    EXPECT_EQ(b.Cnn().IsolationLevel(), long(db::adXactReadUncommitted));
    // The statistics row below holds TIMEOUT 0, and the time-out stays at 360.
    EXPECT_EQ(b.Cnn().CommandTimeout(), 360);
    EXPECT_EQ(gTimeOut, 360);
    // Lookups are prepared once, with the connection's string and consultas.qrk in the program
    // folder.
    EXPECT_EQ(consultas, (QStringList{b.gConnString, QDir(carpeta).filePath(QStringLiteral("consultas.qrk"))}));
    EXPECT_EQ(rpt::Reportes().CarpetaPrograma(), carpeta + QLatin1Char('/'));
    EXPECT_TRUE(gSeccionIni.contains(QLatin1Char('|')));
    EXPECT_LE(gSeccionIni.size(), 50);
    // The statistics database: created beside the main one, with its settings table
    // and the TimeOut row, so that the time-out can be set there.
    EXPECT_TRUE(gBaseDatosEstadisticas().gOpenFlag);
    EXPECT_TRUE(QFileInfo::exists(Estadisticas()));
    EXPECT_EQ(prueba_inicio::Filas(Estadisticas(), QStringLiteral("SELECT Grupo, Clave, trim(Valor) FROM TA_CONFIGURACION")),
              QStringList{QStringLiteral("BaseDeDatos|TIMEOUT|0")});
    // One access-log row, its date a date.
    EXPECT_EQ(Accesos(), QStringList{QStringLiteral("OPER1|REPARTOS||OPER1")});
    // The first 19 characters of Ingreso are read as an ISO date and time, which must fall within
    // two minutes of now.
    const QStringList ingreso = Consulta(QStringLiteral("SELECT Ingreso FROM Control_Acceso"));
    const QDateTime f = QDateTime::fromString(ingreso.value(0).left(19), Qt::ISODate);
    EXPECT_TRUE(f.isValid()) << ingreso.value(0).toStdString();
    EXPECT_LE(qAbs(f.secsTo(QDateTime::currentDateTime())), 120);
}

// Started by the suite with the password on its command line: once read, the
// program blanks it in its own arguments, and connects with it all the same.
TEST_F(StartupInicio, LaClaveDesapareceDeLosArgumentosDelProceso) {
    const std::string linea = Linea(QStringLiteral("@usuario=OPER1; @Password=cl4ve; @Caja=2;")).toStdString();
    // Writable, nul-terminated argument buffers, as a real main would receive them; the +1 copies
    // the terminator.
    std::vector<char> programa{'r', 'e', 'p', 'a', 'r', 't', 'o', 's', '\0'};
    std::vector<char> argumento(linea.c_str(), linea.c_str() + linea.size() + 1);
    char* argv[] = {programa.data(), argumento.data(), nullptr};
    // Registers the buffers so start-up can overwrite the password inside them. The later call
    // with (0, nullptr) unregisters them before the vectors go out of scope.
    RegistraArgumentosProceso(2, argv);
    proceso->lineaComando = QString::fromStdString(linea);
    InicioSistema(false, QString());
    RegistraArgumentosProceso(0, nullptr);
    ASSERT_TRUE(gBaseDatos().gOpenFlag);
    EXPECT_EQ(gBaseDatos().gUserPassWord, QStringLiteral("cl4ve"));
    const std::string queda(argv[1]);
    EXPECT_EQ(queda.find("cl4ve"), std::string::npos) << queda;
    // The five characters of "cl4ve" become five spaces, so the rest of the argument keeps its
    // length and position.
    EXPECT_NE(queda.find("@Password=     ; @Caja=2;"), std::string::npos) << queda;
}

TEST_F(StartupInicio, UsuarioLogeadoSoloNoEsElUsuario) {
    DatosAcceso recibidos;
    // Keeps a copy of what start-up hands the form, then answers with a connection that works.
    forma->muestra = [&](DatosAcceso& d) {
        recibidos = d;
        d.Servidor = QStringLiteral("sqlite");
        d.DbName = ruta;
        d.UserId = QStringLiteral("OPER1");
        d.UserPassword = QStringLiteral("x");
        return true;
    };
    InicioSistema(false, QStringLiteral("@UsuarioLogeado = OPER1;"));
    // No server or user on the line: the connection form asks, with an empty user.
    EXPECT_EQ(recibidos.UserId, QString());
    ASSERT_TRUE(gBaseDatos().gOpenFlag);
    EXPECT_EQ(gUsuarioLogeado, QStringLiteral("OPER1"));
    // Usuario comes from the form, and NombreUsuario from @UsuarioLogeado.
    EXPECT_EQ(Accesos(), QStringList{QStringLiteral("OPER1|REPARTOS||OPER1")});
}

// The first run takes the password from the environment, and start-up removes the variable once
// read. After the reset the variable is gone, so @Password on the line is used.
TEST_F(StartupInicio, ClaveDelEntornoSinPasswordEnLaLinea) {
    qputenv("REPARTOS_DB_PASSWORD", "s3creta");
    InicioSistema(false, Linea(QStringLiteral("@usuario=OPER1; @Caja=3")));
    EXPECT_EQ(gBaseDatos().gUserPassWord, QStringLiteral("s3creta"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("REPARTOS_DB_PASSWORD"));
    EXPECT_EQ(gCaja, QStringLiteral("3"));
    prueba_inicio::ReiniciaBases();
    InicioSistema(false, Linea(QStringLiteral("@usuario=OPER1; @Password=otra;")));
    EXPECT_EQ(gBaseDatos().gUserPassWord, QStringLiteral("otra"));
}

// A cancelled connection form ends the program with code 1. This happens before the statistics
// database, the lookups or any message box.
TEST_F(StartupInicio, SinConexionTerminaElPrograma) {
    forma->muestra = [](DatosAcceso&) { return false; };
    dlg::Respondedor r;
    InicioSistema(false, QString());
    EXPECT_EQ(salidas, QList<int>{1});
    EXPECT_FALSE(gBaseDatos().gOpenFlag);
    EXPECT_FALSE(gBaseDatosEstadisticas().gOpenFlag);
    EXPECT_TRUE(consultas.isEmpty());
    EXPECT_TRUE(r.Cajas().empty());
}

// A step that throws shows two boxes. The first holds error 13 and its text, with the error's
// source "Consultas" leading the title. The second says the program will close, and it ends with
// code 1.
TEST_F(StartupInicio, FalloDeUnPasoSeInformaYTermina) {
    lookups->prepara = [](const QString&, const QString&) {
        throw rt::ErrorEjecucion(13, QStringLiteral("No coinciden los tipos"), QStringLiteral("Consultas"));
    };
    dlg::Respondedor r;
    InicioSistema(false, Linea(QStringLiteral("@usuario=OPER1; @Password=x;")));
    EXPECT_EQ(salidas, QList<int>{1});
    const auto cajas = r.CajasDe(QStringLiteral("MsgBox"));
    ASSERT_EQ(cajas.size(), 2u);
    EXPECT_EQ(cajas[0].texto, QStringLiteral("Ha ocurrido el Siguiente Error (13) No coinciden los tipos"));
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("Consultas - InicioSistema Aviso al operador!!! - 2 "));
    EXPECT_EQ(cajas[1].texto, QStringLiteral("El programa no pudo iniciarse correctamente y se cerrará."));
    // The steps after the failing one did not run: no settings load, no access row.
    EXPECT_TRUE(Accesos().isEmpty());
}

// Error 5 from a step is passed over: no box, no exit, and the later steps still write the access
// row.
TEST_F(StartupInicio, ErrorCincoSeSaltea) {
    lookups->prepara = [](const QString&, const QString&) {
        throw rt::ErrorEjecucion(5, QStringLiteral("Llamada a procedimiento no válida"));
    };
    dlg::Respondedor r;
    InicioSistema(false, Linea(QStringLiteral("@usuario=OPER1; @Password=x;")));
    EXPECT_TRUE(salidas.isEmpty());
    EXPECT_TRUE(r.Cajas().empty());
    EXPECT_EQ(Accesos().size(), 1);
}

// Prepares a statistics database in advance with TimeOut 90. Start-up uses it for both gTimeOut
// and the main connection's command timeout, and leaves the row as it was.
TEST_F(StartupInicio, TiempoDeEsperaDeLaBaseDeEstadisticas) {
    prueba_inicio::EjecutaCrudo(Estadisticas(), {prueba_inicio::EsquemaBase().first(),
                                                 QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) "
                                                                "VALUES ('BaseDeDatos', 'TimeOut', '90')")});
    InicioSistema(false, Linea(QStringLiteral("@usuario=OPER1; @Password=x;")));
    EXPECT_EQ(gTimeOut, 90);
    EXPECT_EQ(gBaseDatos().Cnn().CommandTimeout(), 90);
    EXPECT_EQ(prueba_inicio::Filas(Estadisticas(), QStringLiteral("SELECT Valor FROM TA_CONFIGURACION")),
              QStringList{QStringLiteral("90")});
    // A value that does not fit 16 bits leaves 360 and writes nothing.
    gBaseDatosEstadisticas().Cnn().Close();
    prueba_inicio::EjecutaCrudo(Estadisticas(), {QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = '70000'")});
    ConectaEstadisticas();
    EXPECT_EQ(gTimeOut, 360);
    gBaseDatosEstadisticas().Cnn().Close();
    EXPECT_EQ(prueba_inicio::Filas(Estadisticas(), QStringLiteral("SELECT Valor FROM TA_CONFIGURACION")),
              QStringList{QStringLiteral("70000")});
}

// A true first argument lets start-up read the connection from the INI file in the program folder.
// The section is named by ClaveEstacion() followed by BaseDeDatos.
TEST_F(StartupInicio, ConexionDelIniCuandoSeLaPide) {
    // Usuario and UserPassWord missing in the INI file: the installation's defaults.
    Escribe(QStringLiteral("repartos.conf"), QStringLiteral("[BaseDeDatos]\nUsuarioPorDefecto=OPER1\nClavePorDefecto=pw\n"));
    Escribe(QStringLiteral("hq418tz.ini"), QStringLiteral("[") + ClaveEstacion() + QStringLiteral("BaseDeDatos]\nServidor=sqlite\nDbName=") +
                                               ruta + QStringLiteral("\n"));
    InicioSistema(true, QString());
    ASSERT_TRUE(gBaseDatos().gOpenFlag);
    EXPECT_EQ(gBaseDatos().gUsuario, QStringLiteral("OPER1"));
    EXPECT_EQ(gBaseDatos().gUserPassWord, QStringLiteral("pw"));
    // No @Caja is given anywhere, and gCaja is "1".
    EXPECT_EQ(gCaja, QStringLiteral("1"));
    prueba_inicio::ReiniciaBases();
    // Stored scrambled: read back in the clear.
    Escribe(QStringLiteral("hq418tz.ini"), QStringLiteral("[") + ClaveEstacion() + QStringLiteral("BaseDeDatos]\nServidor=sqlite\nDbName=") +
                                               ruta + QStringLiteral("\nUsuario=") + gUtilGeneral().Encripta(QStringLiteral("CAJERO")) +
                                               QStringLiteral("\nUserPassWord=") + gUtilGeneral().Encripta(QStringLiteral("c|aj")) +
                                               QStringLiteral("\n"));
    InicioSistema(true, QString());
    EXPECT_EQ(gBaseDatos().gUsuario, QStringLiteral("CAJERO"));
    EXPECT_EQ(gBaseDatos().gUserPassWord, QStringLiteral("caj"));
    prueba_inicio::ReiniciaBases();
    // Without UsarIni the form asks.
    bool pidio = false;
    forma->muestra = [&](DatosAcceso&) { pidio = true; return false; };
    // false leaves the INI file unused, so the connection form is shown even though the file is
    // still in place.
    InicioSistema(false, QString());
    EXPECT_TRUE(pidio);
}

// With the main connection already open, the line's server and user are ignored. The connection
// stays on sqlite, one access row is written, and the lookups are prepared once (two recorded
// arguments).
TEST_F(StartupInicio, YaConectadoSoloRegistraYCarga) {
    Conecta();
    InicioSistema(false, QStringLiteral("@server=otro; @usuario=NADIE;"));
    EXPECT_EQ(gBaseDatos().gServidor, QStringLiteral("sqlite"));
    EXPECT_EQ(Accesos().size(), 1);
    EXPECT_EQ(consultas.size(), 2);
}
