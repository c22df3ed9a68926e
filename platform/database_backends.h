#pragma once
// Internal to the database layer: the standard backends behind the factory.
#include "platform/database.h"

namespace db {

std::unique_ptr<ConexionBackend> CrearBackendSQLite(TipoBackend tipo);   // SQLite or Access
std::unique_ptr<ConexionBackend> CrearBackendOdbc(TipoBackend tipo);     // SqlServer or Oracle

// Maps a SQLite failure to the platform's numbers (used by the SQLite backend and its tests).
Error ErrorSQLite(int codigoExtendido, const QString& mensaje, const QString& sentencia);

}  // namespace db
