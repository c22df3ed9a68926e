/*
 * Starts the program. InicioSistema reads the installation settings and picks the command text:
 * the one given, else the process's, else one built from the INI section. When not yet connected,
 * it parses that text and opens the main and statistics databases; it then prepares the session
 * when a database name is set and registers the access. Every step runs through PasosInicio, so
 * the first failure other than error 5 tells the operator, ends the program and turns all later
 * steps into no-ops. The steps share the connections from gBaseDatos and gBaseDatosEstadisticas
 * and the globals defined here, and the statistics database must be opened before the main
 * connection takes gTimeOut.
 */
#include "core/inicio.h"
#include "platform/database_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>

#include "core/acceso.h"
#include "core/configuracion.h"
#include "core/errores.h"
#include "core/globales.h"
#include "platform/inhouse/lectorini.h"
#include "platform/inhouse/sistema.h"
#include "platform/proceso.h"
#include "platform/inhouse/utilgeneral.h"
#include "data/instalacion.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/report_engine/servicio.h"

using data::AjustesInstalacion, data::AplicaAjustesBaseDatos, data::ArchivoInstalacion, data::DB_Dll,
      data::FinPrograma, data::Instalacion, data::LeeAjustesInstalacion, data::gBaseDatos,
      data::gBaseDatosEstadisticas;

namespace core {

QString gSeccionIni;
QVariant gFlatToolbars;
QString gParametroAdicional;
QString gMenu;
QString gCadenaDSN;
// 360 is the command timeout until the statistics database gives its TimeOut; ConectaEstadisticas
// also falls back to it.
qint16 gTimeOut = 360;
QString gArchivoAyuda;

namespace {

const QString kArchivoIni = QStringLiteral("hq418tz.ini");
const QString kEstadisticas = QStringLiteral("ZQ_ESTADISTICAS");

void TerminaPrograma(int codigo) { servicios::De<FinPrograma>().Termina(codigo); }

// On the embedded backend the statistics database is a file beside the main one,
// created with its settings table when missing (the backend never creates one).
void PreparaArchivoEstadisticas() {
    if (!gBaseDatos().Cnn().Dialect().BaseEnArchivo()) return;
    const QString ruta = db::RutaSQLite(db::CadenaConexion(QStringLiteral("Server=sqlite;Database=") + kEstadisticas));
    // An empty path means the connection text gave no file, and nothing is created.
    if (ruta.isEmpty()) return;
    db::CrearBaseSQLite(ruta, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS TA_CONFIGURACION (Grupo VARCHAR(50) COLLATE CI, "
        "Clave VARCHAR(50) COLLATE CI NOT NULL PRIMARY KEY, Valor VARCHAR(255) COLLATE CI, "
        "PoliticaNegocio BIT NOT NULL DEFAULT 0, ValorAux VARCHAR(255) COLLATE CI)"));
}

qint16 Entero16(double v) {
    const double r = rt::Round(v, 0);
    // A value outside the 16-bit range raises error 6: a TimeOut of 40000 fails here, and gTimeOut
    // keeps the 360 set by the first step of ConectaEstadisticas.
    if (r < -32768.0 || r > 32767.0) throw rt::ErrorEjecucion(6, QStringLiteral("Desbordamiento"));
    return qint16(r);
}

}  // namespace

QString ClaveEstacion() {
    // Example: machine "caja1" and user "ventas" give "CAJA1|VENTAS", which names this
    // workstation's INI sections.
    return rt::UCase(gSistema().NombreEquipo()) + QLatin1Char('|') + rt::UCase(gSistema().UsuarioWindows());
}

namespace {
struct ArgumentosProceso {
    int argc = 0;
    char** argv = nullptr;
};
// Holds the process's argv so that a command-line password can be erased later; until
// RegistraArgumentosProceso runs, it holds 0 and null.
ArgumentosProceso& argumentosProceso() {
    static ArgumentosProceso a;
    return a;
}
}  // namespace

void RegistraArgumentosProceso(int argc, char** argv) { argumentosProceso() = {argc, argv}; }

QString SeccionIniDe(const QString& claveEstacion) {
    const QString clave = rt::Trim(claveEstacion);
    // Trimmed, then cut to 50 characters: a 60-character key keeps its first 50.
    return clave.size() > 50 ? clave.left(50) : clave;
}

QString LineaComandoProceso() { return servicios::De<Proceso>().LineaComando(); }

void ConectaEstadisticas() {
    DB_Dll& base = gBaseDatos();
    DB_Dll& est = gBaseDatosEstadisticas();
    const AjustesInstalacion& inst = Instalacion();
    // Declared outside the steps so that a failed read leaves 0, which then follows the TimeOut-0
    // path below.
    double valor = 0;
    rt::IgnorarCadaPaso({
        [&] { gTimeOut = 360; },
        [&] { if (est.Cnn().State() != db::adStateClosed) est.Cnn().Close(); },
        [&] { est.gProveedor = base.pSQLOLEDB(); },
        [&] { est.gServidor = base.gServidor; },
        [&] { est.gDBName = kEstadisticas; },
        [&] { est.gUsuario = inst.baseDatos.usuarioEstadisticas; },
        [&] { est.gUserPassWord = inst.baseDatos.claveEstadisticas; },
        [&] { PreparaArchivoEstadisticas(); },
        [&] { est.OpenServerADODB(false, 3, QString(), true, false); },
    });
    if (est.gOpenFlag && est.Cnn().State() != db::adStateClosed) {
        rt::IgnorarCadaPaso({
            [&] { est.Cnn().setDefaultDatabase(kEstadisticas); },
            [&] { valor = rt::Val(CfgZQ(QStringLiteral("TimeOut"))); },
            [&] { gTimeOut = Entero16(valor); },
            [&] {
                // A TimeOut that reads as 0 is stored as 0, and the run then uses 360 from the
                // line after this block.
                if (gTimeOut == 0)
                    GrabaCfgZQ(QStringLiteral("TimeOut"), 0, QString(), false, QStringLiteral("BaseDeDatos"), true);
            },
        });
    }
    if (gTimeOut == 0) gTimeOut = 360;
}

namespace {

// The steps of start-up: error 5 is passed over; any other failure is told to the
// operator and ends the program, and no later step runs.
class PasosInicio {
public:
    void operator()(const rt::Paso& p) {
        // Once a step has ended the program, every later call does nothing, so callers may keep
        // calling and check terminado only where they branch.
        if (terminado) return;
        try {
            p();
        } catch (...) {
            const rt::ErrorEjecucion e = rt::ComoError(std::current_exception());
            // Error 5 only cuts the failing step short; the next step still runs.
            if (e.Number == rt::err::ArgumentoInvalido) return;
            terminado = true;
            rt::Ignorar([&] { GTratamientoErrores(e, dlg::vbOKOnly | dlg::vbCritical, QStringLiteral("InicioSistema")); });
            rt::Ignorar([&] {
                dlg::MsgBox(QStringLiteral("El programa no pudo iniciarse correctamente y se cerrará."),
                            dlg::vbCritical, QStringLiteral("Aviso al operador"));
            });
            TerminaPrograma(1);
        }
    }
    bool terminado = false;
};

// The INI fallback: the command text made of the workstation's connection section.
QString LineaComandoDelIni() {
    const QString seccion = ClaveEstacion() + QStringLiteral("BaseDeDatos");
    const AjustesInstalacion& inst = Instalacion();
    QString servidor = gLectorIni().LeeIni(kArchivoIni, seccion, QStringLiteral("Servidor"), QString());
    QString dbName = gLectorIni().LeeIni(kArchivoIni, seccion, QStringLiteral("DbName"), QString());
    QString usuario = gUtilGeneral().Desencripta(
        gLectorIni().LeeIni(kArchivoIni, seccion, QStringLiteral("Usuario"), gUtilGeneral().Encripta(inst.baseDatos.usuarioPorDefecto)));
    QString clave = gUtilGeneral().Desencripta(
        gLectorIni().LeeIni(kArchivoIni, seccion, QStringLiteral("UserPassWord"), gUtilGeneral().Encripta(inst.baseDatos.clavePorDefecto)));
    for (QString* v : {&servidor, &dbName, &usuario, &clave}) v->remove(QLatin1Char('|'));
    // Built in the layout that ConectaBaseDatos hands to ParseaLineaComando; the additional
    // parameter is fixed blank and the cash box to 1.
    return QStringLiteral("@server=") + servidor + QStringLiteral("; @dbname= ") + dbName + QStringLiteral("; @usuario= ") +
           usuario + QStringLiteral("; @Password= ") + clave + QStringLiteral("; @ParametroAdicional=; @Caja=1;vexa@");
}

// The command text parsed and the program-wide connection opened with it, then
// the statistics database and the connection's settings. Ends the program when
// it cannot connect.
void ConectaBaseDatos(PasosInicio& paso, const QString& texto, const QString& ConnString, long lCursor) {
    DB_Dll& base = gBaseDatos();
    LineaComandoSuite linea;
    paso([&] {
        linea = ParseaLineaComando(texto);
        gParametroAdicional = linea.parametroAdicional;
        gMenu = linea.menu;
        gUsuarioLogeado = linea.usuarioLogeado;
        gCaja = linea.caja;
        // A sibling program gets the password through its environment, not its command line.
        // It leaves the environment once read, so that programs started later do not inherit it.
        const QByteArray variable = QString::fromLatin1(kVariableClaveBaseDatos).toLocal8Bit();
        if (!linea.hayPassword) linea.password = qEnvironmentVariable(variable.constData());
        qunsetenv(variable.constData());
    });
    paso([&] {
        // Once parsed, the password is already in linea, so it is erased from the registered argv.
        if (linea.hayPassword) BorraClaveEnArgumentos(argumentosProceso().argc, argumentosProceso().argv);
    });
    paso([&] {
        base.gUsuario = linea.usuario;
        base.gDBName = linea.dbName;
        base.gUserPassWord = linea.password;
        base.gServidor = ExtraeServidor(linea.servidor);
    });
    paso([&] {
        // The connection dialog is requested when the server or the user is blank.
        const bool pide = rt::Trim(base.gServidor).isEmpty() || rt::Trim(base.gUsuario).isEmpty();
        base.OpenServerADODB(pide, lCursor, ConnString, true, true);
    });
    if (paso.terminado) return;
    // An open that failed without raising still ends the program, without the operator box of
    // PasosInicio.
    if (!base.gOpenFlag) {
        TerminaPrograma(1);
        return;
    }
    // Statistics come first because they set gTimeOut, which the command timeout two steps later
    // uses.
    paso([&] { ConectaEstadisticas(); });
    paso([&] { gUsuarioLogeado = base.gUsuario; });
    paso([&] { base.Cnn().setCommandTimeout(gTimeOut); });
    paso([&] { base.Cnn().setIsolationLevel(db::adXactReadUncommitted); });
}

// With a database: the report data source, the report folder, the default
// database, the lookup definitions and the settings.
void PreparaSesion(PasosInicio& paso, const QString& carpeta) {
    DB_Dll& base = gBaseDatos();
    paso([&] {
        gCadenaDSN = QStringLiteral("DSN=") + base.gDBName + QStringLiteral("; UID=") + base.gUsuario +
                     QStringLiteral("; PWD=") + base.gUserPassWord;
    });
    paso([&] { rpt::Reportes().FijaCarpetaPrograma(carpeta); });
    paso([&] { base.Cnn().setDefaultDatabase(base.gDBName); });
    paso([&] { servicios::De<Consultas>().Prepara(base.gConnString, carpeta + QStringLiteral("consultas.qrk")); });
    // The settings load runs last, after the default database is set on the connection.
    paso([&] { CargaConfiguracion(carpeta); });
}

}  // namespace

void InicioSistema(bool UsarIni, const QString& LineaComando, const QString& ConnString, long lCursor) {
    DB_Dll& base = gBaseDatos();
    PasosInicio paso;
    QString carpeta;
    QString texto;
    paso([&] {
        carpeta = ::CarpetaPrograma();
        // Installation settings come first because the INI fallback and the statistics login read
        // Instalacion().
        Instalacion() = LeeAjustesInstalacion(carpeta + ArchivoInstalacion());
        AplicaAjustesBaseDatos(Instalacion().baseDatos);
    });
    paso([&] { gArchivoAyuda = carpeta + QStringLiteral("htmlhelp") + QDir::separator() + QStringLiteral("viredodaror.chm"); });
    paso([&] {
        // The background is white and the text black until CargaConfiguracion reads CFondo and
        // CLetra.
        gColorLetra = 0;
        gColorFondo = 16777215;
    });
    paso([&] { texto = LineaComando.isEmpty() ? LineaComandoProceso() : LineaComando; });
    paso([&] {
        // An explicit LineaComando wins over the process's own; the INI is read only when the text
        // is still blank and UsarIni is set.
        if (rt::Trim(texto).isEmpty() && UsarIni) texto = LineaComandoDelIni();
    });
    paso([&] { gSeccionIni = SeccionIniDe(ClaveEstacion()); });
    paso([&] {
        gFlatToolbars = rt::Val(gLectorIni().LeeIni(kArchivoIni, gSeccionIni, QStringLiteral("FlatToolbars"), QStringLiteral("1")));
    });
    if (paso.terminado) return;

    // When a connection is already open, parsing and opening are skipped and start-up goes
    // straight to the session.
    if (!base.gOpenFlag) {
        ConectaBaseDatos(paso, texto, ConnString, lCursor);
        if (paso.terminado || !base.gOpenFlag) return;
    }
    // With no database name there is no session, but the access is still registered.
    if (!base.gDBName.isEmpty()) PreparaSesion(paso, carpeta);
    paso([&] { RegistraAcceso(QString()); });
}

}  // namespace core
