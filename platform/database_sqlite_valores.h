// SQLite values as the program sees them: the declared type of a column, the
// conversion of a stored value and the binding of a parameter.
#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QHash>
#include <sqlite3.h>

namespace db::sqlite {

enum class Conv { Dinamico, Entero, Real, Texto, Fijo, Fecha, Logico, Binario };

struct Declarado {
    Conv conv = Conv::Dinamico;
    int tipo = adVarWChar;
    long tamano = 0;
};

Declarado DeTipo(const char* decl);

// Building a local-time QDateTime asks the C library for the zone each time;
// result sets repeat their dates, so each statement keeps the ones it built.
// Readers that only show dates (the report engine) take them without a zone:
// the same day and time, no look-up at all.
struct CacheFechas {
    QHash<qint64, QDateTime> m;
    bool sinZona = false;
    QDateTime Obtener(int y, int mo, int d, int h, int mi, int s) {
        if (sinZona) return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
        const qint64 k = ((((qint64(y) * 13 + mo) * 32 + d) * 24 + h) * 60 + mi) * 60 + s;
        auto it = m.constFind(k);
        if (it != m.constEnd()) return *it;
        if (m.size() > 8192) m.clear();
        QDateTime f(QDate(y, mo, d), QTime(h, mi, s));
        m.insert(k, f);
        return f;
    }
};

// "yyyy-mm-dd[ hh:mm[:ss]]" without QDateTime::fromString's cost.
bool ParseFecha(const unsigned char* p, int n, QDateTime& out, CacheFechas* cache);

// One stored value as the program sees it, from its storage class and the
// column's declared type.
QVariant Convertir(int tipo, qint64 entero, double real, const unsigned char* p, int n, const Declarado& d, CacheFechas* cache);

inline QVariant Leer(sqlite3_stmt* st, int i, const Declarado& d, CacheFechas* cache) {
    const int tipo = sqlite3_column_type(st, i);
    switch (tipo) {
        case SQLITE_INTEGER: return Convertir(tipo, sqlite3_column_int64(st, i), 0, nullptr, 0, d, cache);
        case SQLITE_FLOAT: return Convertir(tipo, 0, sqlite3_column_double(st, i), nullptr, 0, d, cache);
        case SQLITE_BLOB: {
            auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st, i));
            return Convertir(tipo, 0, 0, p, sqlite3_column_bytes(st, i), d, cache);
        }
        case SQLITE_TEXT: {
            auto p = sqlite3_column_text(st, i);
            return Convertir(tipo, 0, 0, p, sqlite3_column_bytes(st, i), d, cache);
        }
        default: return rt::Null();
    }
}

void Enlazar(sqlite3_stmt* st, int i, const QVariant& v);

}  // namespace db::sqlite
