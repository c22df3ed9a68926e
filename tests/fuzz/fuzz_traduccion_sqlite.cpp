// The SQL Server to SQLite translation of the database layer.
#include "comun.h"
#include "platform/database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QString sql = fuzz::Texto(d, n);
    fuzz::Tolera([&] { db::TraducirSQLite(sql); });
    fuzz::Tolera([&] {
        db::TraducirSQLite(sql, [](const QString&, const QString& columna) { return columna.contains(QLatin1String("fecha"), Qt::CaseInsensitive); });
    });
    return 0;
}
