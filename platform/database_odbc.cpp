// ODBC backend (stub while the real one is written).
#include "platform/database_backends.h"

namespace db {

std::unique_ptr<ConexionBackend> CrearBackendOdbc(TipoBackend) {
    throw rt::ErrorEjecucion(err::Fallo, QStringLiteral("ODBC no disponible todavía"));
}

}  // namespace db
