// The SQL Server to SQLite translation of the database layer, with the native
// connection's dialect and with the one of a SQLite reached over ODBC.
#include "comun.h"
#include "platform/database.h"
#include "platform/database_backend.h"
#include "platform/database_traduccion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    static const auto nativo = db::CrearDialecto(db::TipoBackend::SQLite);
    static const auto odbc = db::CrearDialecto(db::TipoBackend::SQLite, false);
    const QString sql = fuzz::Texto(d, n);
    fuzz::Tolera([&] { db::TraducirSQLite(sql, *nativo); });
    fuzz::Tolera([&] { db::TraducirSQLite(sql, *odbc); });
    fuzz::Tolera([&] {
        db::TraducirSQLite(sql, *nativo,
                           [](const QString&, const QString& columna) { return columna.contains(QLatin1String("fecha"), Qt::CaseInsensitive); });
    });
    return 0;
}
