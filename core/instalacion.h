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
//   [Suite]
//   ProgramasVentas      = (empty)          sales programs that use "CantidadDecimalesVentas"
//   AliasProgramas       = (empty)          "VARIANTE=NOMBRE" pairs separated by "|": program
//                                           variants logged under their menu program's name
//   ProgramasSinTarea    = (empty)          programs whose start is logged with no task
//   ProgramasSinRegistro = (empty)          programs whose start is not logged
//   [Correo]
//   CuentaRespaldo       = (empty)          fallback sender account when no login is known: address
//   ServidorRespaldo     = (empty)          its SMTP host
//   ClaveRespaldo        = (empty)          its password
//   ServidorHotmail      = smtp.live.com    SMTP host of the provider "Hotmail"
//   ServidorGmail        = smtp.gmail.com   SMTP host of the provider "Gmail"
//   ArchivoCA            = (empty)          extra trusted certificates (PEM) for sites with their own
//   ProgramaCierreCaja   = CierreCaja       executable whose mails carry the page without the typed text
//   PieEnlace            = https://example.com/  link of the mail footer
//   PieTexto             = Enviado con Repartos Pendientes  its text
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
    struct Correo {
        QString cuentaRespaldo;
        QString servidorRespaldo;
        QString claveRespaldo;
        QString servidorHotmail = QStringLiteral("smtp.live.com");
        QString servidorGmail = QStringLiteral("smtp.gmail.com");
        QString archivoCA;
        QString programaCierreCaja = QStringLiteral("CierreCaja");
        QString pieEnlace = QStringLiteral("https://example.com/");
        QString pieTexto = QStringLiteral("Enviado con Repartos Pendientes");
    } correo;
};

// The file's name in the program folder.
QString ArchivoInstalacion();

// Reads the file at `ruta`; missing keys (or a missing file) keep the defaults.
AjustesInstalacion LeeAjustesInstalacion(const QString& ruta);

// The settings in force: read by start-up; tests may change them.
AjustesInstalacion& Instalacion();

// Hands the database layer its part (drivers, port, SQLite folder).
void AplicaAjustesBaseDatos(const AjustesInstalacion& a);
