// SQLite values as the program sees them: the declared type of a column, the
// conversion of a stored value and the binding of a parameter.
#pragma once

#include "platform/database.h"

#include <QDateTime>
#include <QHash>
#include <QVarLengthArray>
#include <sqlite3.h>

#include <climits>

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
inline bool ParseFecha(const unsigned char* p, int n, QDateTime& out, CacheFechas* cache) {
    if (n < 10) return false;
    auto dig = [&](int i) { return p[i] >= '0' && p[i] <= '9'; };
    auto num = [&](int i, int k) { int r = 0; for (int j = 0; j < k; ++j) r = r * 10 + (p[i + j] - '0'); return r; };
    if (!(dig(0) && dig(1) && dig(2) && dig(3) && p[4] == '-' && dig(5) && dig(6) && p[7] == '-' && dig(8) && dig(9))) return false;
    const int y = num(0, 4), mo = num(5, 2), d = num(8, 2);
    if (!QDate::isValid(y, mo, d)) return false;
    int h = 0, mi = 0, s = 0;
    if (n >= 16 && (p[10] == ' ' || p[10] == 'T') && dig(11) && dig(12) && p[13] == ':' && dig(14) && dig(15)) {
        h = num(11, 2);
        mi = num(14, 2);
        if (n >= 19 && p[16] == ':' && dig(17) && dig(18)) s = num(17, 2);
    }
    if (!QTime::isValid(h, mi, s)) return false;
    out = cache ? cache->Obtener(y, mo, d, h, mi, s) : QDateTime(QDate(y, mo, d), QTime(h, mi, s));
    return out.isValid();
}

// One stored value as the program sees it, from its storage class and the
// column's declared type.
inline QVariant Convertir(int tipo, qint64 entero, double real, const unsigned char* p, int n, const Declarado& d, CacheFechas* cache) {
    switch (tipo) {
        case SQLITE_NULL: return rt::Null();
        case SQLITE_INTEGER: {
            const qint64 v = entero;
            if (d.conv == Conv::Logico) return QVariant(v != 0);
            if (d.conv == Conv::Real) return QVariant(double(v));
            if (d.conv == Conv::Texto || d.conv == Conv::Fijo) return QVariant(QString::number(v));
            if (v >= INT_MIN && v <= INT_MAX && d.tipo != adBigInt) return QVariant(int(v));
            return QVariant(qlonglong(v));
        }
        case SQLITE_FLOAT: {
            if (d.conv == Conv::Entero && real == double(qint64(real))) return QVariant(qlonglong(real));
            return QVariant(real);
        }
        case SQLITE_BLOB: return QVariant(QByteArray(reinterpret_cast<const char*>(p), n));
        default: {
            if (d.conv == Conv::Fecha) {
                QDateTime f;
                if (ParseFecha(p, n, f, cache)) return QVariant(f);
            }
            QString s = QString::fromUtf8(reinterpret_cast<const char*>(p), n);
            if (d.conv == Conv::Fijo && s.size() < d.tamano) s = s.leftJustified(int(d.tamano), QLatin1Char(' '));
            return QVariant(s);
        }
    }
}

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
// Binds p as parameters 1..n for one run of the statement: texts are written
// as UTF-8 into `textos` and bound there without a copy, so `textos` must
// outlive the run and the statement's bindings must be cleared before it goes.
void EnlazarTodos(sqlite3_stmt* st, const QVector<QVariant>& p, QVarLengthArray<char, 8192>& textos);

}  // namespace db::sqlite
