#pragma once
// The ODBC drivers the setup script installs, found as unixODBC knows them.
#include <QString>

namespace prueba {

// True when unixODBC has a driver registered under `nombre` (odbcinst -q -d -n).
bool ControladorOdbcRegistrado(const QString& nombre);

}  // namespace prueba
