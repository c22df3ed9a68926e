#pragma once
// Start-up: from the suite's command line (or the workstation's INI file) to a
// program connected to its business and statistics databases, with its
// start-up values set, its settings loaded and its access-log row written.

#include <QString>
#include <QVariant>

#include "core/configuracion.h"
#include "core/linea_comando.h"
#include "core/servicios.h"

// ---- start-up values: written here, only read elsewhere ---------------------
// Also gUsuarioLogeado (the signed-on user: the connected database user) and
// gCaja ("@Caja", "1" when absent), in core/globales.h.

namespace core {

extern QString gSeccionIni;          // workstation key "MACHINE|USER", at most 50 characters
extern QVariant gFlatToolbars;       // INI "FlatToolbars" of gSeccionIni, as a number
extern QString gParametroAdicional;  // "@ParametroAdicional"
extern QString gMenu;                // "@Menu"
extern QString gCadenaDSN;           // report data source; holds the password: never log or show it
extern qint16 gTimeOut;              // command time-out of the main connection, seconds

// The help file of the program: <program folder>htmlhelp/viredodaror.chm.
extern QString gArchivoAyuda;

// ---- operations ---------------------------------------------------------------

// Starts the program. UsarIni: read the INI file's connection section when there
// is no command line. LineaComando: the command line to parse (empty: the
// process's own arguments). ConnString and lCursor go to OpenServerADODB.
// Ends the program (the FinPrograma service) when no connection can be
// made, or, after telling the operator, when a step fails with an error other than 5.
void InicioSistema(bool UsarIni = false, const QString& LineaComando = QString(),
                   const QString& ConnString = QString(), long lCursor = 3);

// Start-up as the pool's service.
class ArranquePrograma final : public Arranque {
public:
    void Inicia(bool usarIni, const QString& linea, const QString& conexion, long cursor) override {
        InicioSistema(usarIni, linea, conexion, cursor);
    }
};

// Opens the statistics connection and sets gTimeOut (360 unless it says otherwise).
void ConectaEstadisticas();

// The workstation key "MACHINE|USER" upper-cased, uncut.
QString ClaveEstacion();
// gSeccionIni of a workstation key: trimmed, cut to its first 50 characters.
QString SeccionIniDe(const QString& claveEstacion);

// The process's own argument memory, registered by main(): once start-up has
// read "@Password=" it blanks the value there (BorraClaveEnArgumentos), so that
// the password is not visible in the process list for the whole run.
void RegistraArgumentosProceso(int argc, char** argv);

// The process's own command line: its arguments after the program, joined by
// blanks (the service Proceso of platform/proceso.h).
QString LineaComandoProceso();

}  // namespace core
