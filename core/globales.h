#pragma once
// Program-wide values that several modules read. The run-time settings are
// written once by the settings load; until then they hold what a settings
// table without those keys gives. The start-up values are written by start-up.

#include <QString>

namespace core {

// ---- run-time settings ------------------------------------------------------
inline QString gTablaConfig = QStringLiteral("ta_configuracion");
inline QString gCantidadDecimales = QStringLiteral(" ");  // as read, untrimmed
inline bool gSSConfidencialidad = false;
inline long gColorFondo = 16777215;  // white until the settings load
inline long gColorLetra = 0;
inline bool gMaderera = false;
inline bool gUtilizarFechaDia = false;

// ---- start-up values --------------------------------------------------------
inline QString gUsuarioLogeado;
inline QString gCaja = QStringLiteral("1");

// The environment variable through which a sibling program started by this one
// receives the database password (never on its command line).
inline constexpr char kVariableClaveBaseDatos[] = "REPARTOS_DB_PASSWORD";

// Settings are read through the Ajustes service (data/servicios.h); the core
// registers its Cfg there (AjustesPrograma, core/configuracion.h).

}  // namespace core
