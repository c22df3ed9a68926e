#pragma once
// Deployment settings of the installation, read from "repartos.conf" in the
// program folder (INI format). Logins and passwords that the suite's programs
// share live here, never in the code. Keys (section/key = default):
//
//   [BaseDeDatos]
//   UsuarioPorDefecto    = Quillar          user when the INI connection section has none
//   ClavePorDefecto      = (empty)          password when the INI connection section has none
//   UsuarioEstadisticas  = ZQ_ESTADISTICAS  login of the statistics database
//   ClaveEstadisticas    = (empty)          its password
//   ControladorSqlServer = FreeTDS          ODBC driver for SQL Server
//   ControladorOracle    = Oracle           ODBC driver for Oracle
//   PuertoSqlServer      = (empty)          port for SQL Server (empty: driver default)
//   CarpetaBaseDatos     = (empty)          folder of SQLite databases named without a folder
//   UsuarioRegistro      = (empty)          login the connection form tests a connection with
//   ClaveRegistro        = (empty)          before registering it (read by data/bases.h; no user:
//                                           no test)
//   [Suite]
//   ProgramasVentas      = (empty)          sales programs that use "CantidadDecimalesVentas"
//   AliasProgramas       = (empty)          "VARIANTE=NOMBRE" pairs separated by "|": program
//                                           variants logged under their menu program's name
//   ProgramasSinTarea    = (empty)          programs whose start is logged with no task
//   ProgramasSinRegistro = (empty)          programs whose start is not logged
// Lists are names separated by "|". The file holds passwords: it must be readable
// only by the accounts that run the suite.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

struct AjustesInstalacion {
    QString usuarioPorDefecto = QStringLiteral("Quillar");
    QString clavePorDefecto;
    QString usuarioEstadisticas = QStringLiteral("ZQ_ESTADISTICAS");
    QString claveEstadisticas;
    QString controladorSqlServer = QStringLiteral("FreeTDS");
    QString controladorOracle = QStringLiteral("Oracle");
    QString puertoSqlServer;
    QString carpetaBaseDatos;
    QStringList programasVentas;
    QList<QPair<QString, QString>> aliasProgramas;
    QStringList programasSinTarea;
    QStringList programasSinRegistro;
};

// The file's name in the program folder.
QString ArchivoInstalacion();

// Reads the file at `ruta`; missing keys (or a missing file) keep the defaults.
AjustesInstalacion LeeAjustesInstalacion(const QString& ruta);

// The settings in force: read by start-up; tests may change them.
AjustesInstalacion& Instalacion();

// Hands the database layer its part (drivers, port, SQLite folder).
void AplicaAjustesBaseDatos(const AjustesInstalacion& a);
