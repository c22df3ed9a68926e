// SQLite backend (stub while the real one is written).
#include "platform/database_backends.h"

namespace db {

std::unique_ptr<ConexionBackend> CrearBackendSQLite(TipoBackend) {
    throw rt::ErrorEjecucion(err::Fallo, QStringLiteral("SQLite no disponible todavía"));
}

Error ErrorSQLite(int, const QString& mensaje, const QString&) {
    return Error{err::Fallo, mensaje, QString(), 0, QString()};
}

QVector<SentenciaTraducida> TraducirSQLite(const QString& sql) {
    SentenciaTraducida s;
    s.texto = sql;
    s.original = sql;
    return {s};
}

QString TraducirSQLiteTexto(const QString& sql) {
    QStringList l;
    for (const auto& s : TraducirSQLite(sql)) l << s.texto;
    return l.join(QStringLiteral(";\n"));
}

}  // namespace db
