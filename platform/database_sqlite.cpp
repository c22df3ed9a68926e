// SQLite backend: a file opened through Qt's QSQLITE driver; statements run
// through the sqlite3 handle the driver exposes, so that errors keep their
// extended codes and columns their declared types.
#include "platform/database_backend.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace db {

// ---- error mapping -----------------------------------------------------------------------

Error ErrorSQLite(int codigo, const QString& mensaje, const QString& sentencia) {
    Error e;
    e.Source = QStringLiteral("SQLite");
    const int primario = codigo & 0xff;
    auto conSentencia = [&](const QString& d) {
        return sentencia.isEmpty() ? d : QStringLiteral("%1 en la sentencia: %2").arg(d, sentencia.trimmed());
    };
    switch (primario) {
        case SQLITE_CONSTRAINT:
            e.Number = err::Integridad;
            e.SQLState = QStringLiteral("23000");
            switch (codigo) {
                case SQLITE_CONSTRAINT_UNIQUE:
                case SQLITE_CONSTRAINT_PRIMARYKEY:
                case SQLITE_CONSTRAINT_ROWID:
                    e.NativeError = err::NativoDuplicado;
                    e.Description = QStringLiteral("Infracción de la restricción de clave única: no se puede insertar una clave duplicada (%1).").arg(mensaje);
                    break;
                case SQLITE_CONSTRAINT_NOTNULL:
                    e.NativeError = err::NativoNulo;
                    e.Description = QStringLiteral("No se puede insertar el valor NULL en la columna (%1).").arg(mensaje);
                    break;
                default:
                    e.NativeError = err::NativoRestriccion;
                    e.Description = QStringLiteral("Conflicto con una restricción de la base de datos (%1).").arg(mensaje);
            }
            return e;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            e.Number = err::TiempoAgotado;
            e.SQLState = QStringLiteral("HYT00");
            e.Description = QStringLiteral("Tiempo de espera agotado: la base de datos está bloqueada (%1).").arg(mensaje);
            return e;
        case SQLITE_TOOBIG:
            e.Number = -2147217833;
            e.SQLState = QStringLiteral("22001");
            e.NativeError = err::NativoTruncado;
            e.Description = QStringLiteral("Los datos de cadena o binarios se truncarían.");
            return e;
        case SQLITE_ERROR:
            if (mensaje.startsWith(QLatin1String("no such table"), Qt::CaseInsensitive) ||
                mensaje.startsWith(QLatin1String("no such view"), Qt::CaseInsensitive)) {
                e.Number = err::TablaInexistente;
                e.SQLState = QStringLiteral("42S02");
                e.NativeError = err::NativoSinTabla;
                e.Description = conSentencia(QStringLiteral("El nombre de objeto no es válido (%1)").arg(mensaje));
            } else if (mensaje.startsWith(QLatin1String("no such column"), Qt::CaseInsensitive)) {
                e.Number = err::ErrorSintaxis;
                e.SQLState = QStringLiteral("42S22");
                e.NativeError = err::NativoSinColumna;
                e.Description = conSentencia(QStringLiteral("El nombre de columna no es válido (%1)").arg(mensaje));
            } else {
                e.Number = err::ErrorSintaxis;
                e.SQLState = QStringLiteral("42000");
                e.NativeError = err::NativoSintaxis;
                e.Description = conSentencia(QStringLiteral("Error en el texto del comando (%1)").arg(mensaje));
            }
            return e;
        default:
            e.Number = err::Fallo;
            e.SQLState = QStringLiteral("08S01");
            e.NativeError = codigo;
            e.Description = QStringLiteral("Error en la base de datos (%1).").arg(mensaje);
            return e;
    }
}

namespace {

[[noreturn]] void LanzaSQLite(sqlite3* h, int rc, const QString& sentencia) {
    const int ext = h ? sqlite3_extended_errcode(h) : rc;
    const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw ErrorDe(ErrorSQLite(ext, msg, sentencia));
}

// ---- collation and functions --------------------------------------------------------------

// The next character of UTF-8 text when it lies in Latin-1 and folds to one
// UTF-16 unit, case folded; -1 for any other character (full folding needed).
inline int SiguienteLatin1Plegado(const unsigned char* p, int n, int& i) {
    int c = p[i];
    if (c < 0x80) {
        ++i;
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    }
    if ((c != 0xC2 && c != 0xC3) || i + 1 >= n || (p[i + 1] & 0xC0) != 0x80) return -1;
    c = ((c & 0x1F) << 6) | (p[i + 1] & 0x3F);
    if (c == 0xDF) return -1;                 // ß folds to "ss"
    i += 2;
    if (c == 0xB5) return 0x3BC;              // µ folds to Greek mu
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
}

// Case folded, trailing blanks ignored (SQL Server's default comparison).
int CompararCI(void*, int n1, const void* p1, int n2, const void* p2) {
    auto a = static_cast<const unsigned char*>(p1);
    auto b = static_cast<const unsigned char*>(p2);
    while (n1 > 0 && a[n1 - 1] == ' ') --n1;
    while (n2 > 0 && b[n2 - 1] == ' ') --n2;
    // Most texts are Latin-1: folded character by character without building
    // strings. The first difference decides, as in the folded comparison.
    int i = 0, j = 0;
    bool completo = false;
    while (i < n1 && j < n2) {
        const int x = SiguienteLatin1Plegado(a, n1, i);
        const int y = SiguienteLatin1Plegado(b, n2, j);
        if (x < 0 || y < 0) { completo = true; break; }
        if (x != y) return x < y ? -1 : 1;
    }
    if (!completo) return i < n1 ? 1 : (j < n2 ? -1 : 0);
    const QString x = QString::fromUtf8(reinterpret_cast<const char*>(a), n1).toCaseFolded();
    const QString y = QString::fromUtf8(reinterpret_cast<const char*>(b), n2).toCaseFolded();
    return x.compare(y);
}

QString TextoArg(sqlite3_value* v) {
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void ResultadoTexto(sqlite3_context* ctx, const QString& s) {
    const QByteArray b = s.toUtf8();
    sqlite3_result_text(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
}

// LIKE with % _ and [set] / [^set], case folded. The pattern is read into
// tokens that each match one character, apart from "%"; the match keeps only
// the last "%" to fall back to, so it runs in text length times pattern length
// whatever the pattern (a recursive match is exponential in the number of "%").
struct FichaLike {
    enum Tipo { Cualquiera, Uno, Conjunto, Literal } tipo;
    QChar c;            // Literal
    QString conjunto;   // Conjunto, without brackets and "^"
    bool negado = false;
};

QVector<FichaLike> FichasLike(const QString& p, QChar esc) {
    QVector<FichaLike> f;
    int j = 0;
    while (j < p.size()) {
        const QChar c = p[j];
        if (!esc.isNull() && c == esc && j + 1 < p.size()) {
            f.push_back({FichaLike::Literal, p[j + 1], {}, false});
            j += 2;
            continue;
        }
        if (c == QLatin1Char('%')) {
            if (f.isEmpty() || f.back().tipo != FichaLike::Cualquiera) f.push_back({FichaLike::Cualquiera, {}, {}, false});
            ++j;
            continue;
        }
        if (c == QLatin1Char('_')) { f.push_back({FichaLike::Uno, {}, {}, false}); ++j; continue; }
        if (c == QLatin1Char('[')) {
            const int fin = p.indexOf(QLatin1Char(']'), j + 1);
            if (fin > j + 1) {
                QString conj = p.mid(j + 1, fin - j - 1);
                const bool negado = conj.startsWith(QLatin1Char('^'));
                if (negado) conj = conj.mid(1);
                f.push_back({FichaLike::Conjunto, {}, conj, negado});
                j = fin + 1;
                continue;
            }
        }
        f.push_back({FichaLike::Literal, c, {}, false});
        ++j;
    }
    return f;
}

bool CoincideFicha(const FichaLike& f, QChar t) {
    switch (f.tipo) {
    case FichaLike::Uno: return true;
    case FichaLike::Literal: return t == f.c;
    case FichaLike::Conjunto: {
        const QString& conj = f.conjunto;
        bool dentro = false;
        for (int k = 0; k < conj.size(); ++k) {
            if (k + 2 < conj.size() && conj[k + 1] == QLatin1Char('-')) {
                if (t >= conj[k] && t <= conj[k + 2]) dentro = true;
                k += 2;
            } else if (t == conj[k]) {
                dentro = true;
            }
        }
        return dentro != f.negado;
    }
    case FichaLike::Cualquiera: break;
    }
    return false;
}

bool ParecidoLike(const QString& t, const QString& patron, QChar esc) {
    const QVector<FichaLike> f = FichasLike(patron, esc);
    int i = 0, k = 0;
    int estrella = -1, desde = 0;   // the last "%" seen and the text position it now covers up to
    while (i < t.size()) {
        if (k < f.size() && f[k].tipo != FichaLike::Cualquiera && CoincideFicha(f[k], t[i])) {
            ++i;
            ++k;
        } else if (k < f.size() && f[k].tipo == FichaLike::Cualquiera) {
            estrella = k++;
            desde = i;
        } else if (estrella >= 0) {
            k = estrella + 1;
            i = ++desde;
        } else {
            return false;
        }
    }
    while (k < f.size() && f[k].tipo == FichaLike::Cualquiera) ++k;
    return k == f.size();
}

void FuncionLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString patron = TextoArg(argv[0]).toCaseFolded();
    const QString texto = TextoArg(argv[1]).toCaseFolded();
    QChar esc;
    if (argc > 2) { const QString e = TextoArg(argv[2]).toCaseFolded(); if (!e.isEmpty()) esc = e[0]; }
    sqlite3_result_int(ctx, ParecidoLike(texto, patron, esc) ? 1 : 0);
}

void FuncionUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    ResultadoTexto(ctx, TextoArg(argv[0]).toUpper());
}
void FuncionLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    ResultadoTexto(ctx, TextoArg(argv[0]).toLower());
}

// A stored or written date as ISO text; empty when it is not one.
QString FechaDeValor(sqlite3_value* v) {
    const QString s = TextoArg(v).trimmed();
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[ T]([0-9]{2}):([0-9]{2})(?::([0-9]{2}))?)?"));
    auto m = iso.match(s);
    if (m.hasMatch()) {
        return QStringLiteral("%1-%2-%3 %4:%5:%6").arg(m.captured(1), m.captured(2), m.captured(3),
                                                          m.capturedLength(4) ? m.captured(4) : QStringLiteral("00"),
                                                          m.capturedLength(5) ? m.captured(5) : QStringLiteral("00"),
                                                          m.capturedLength(6) ? m.captured(6) : QStringLiteral("00"));
    }
    if (!rt::IsDate(s)) return QString();
    return rt::CDate(s).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// FN_SOLO_FECHA(x): the date part of a date-time (time 00:00:00).
void FuncionSoloFecha(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString f = FechaDeValor(argv[0]);
    if (f.isEmpty()) { sqlite3_result_null(ctx); return; }
    ResultadoTexto(ctx, f.left(10) + QStringLiteral(" 00:00:00"));
}

// FN_FECHA(x): a date written in any accepted form, as stored (ISO text).
void FuncionFecha(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString f = FechaDeValor(argv[0]);
    if (f.isEmpty()) { sqlite3_result_null(ctx); return; }
    ResultadoTexto(ctx, f);
}

void FuncionParte(sqlite3_context* ctx, sqlite3_value* v, int desde, int largo) {
    if (sqlite3_value_type(v) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QString f = FechaDeValor(v);
    if (f.isEmpty()) { sqlite3_result_null(ctx); return; }
    sqlite3_result_int(ctx, f.mid(desde, largo).toInt());
}
void FuncionAnio(sqlite3_context* ctx, int, sqlite3_value** a) { FuncionParte(ctx, a[0], 0, 4); }
void FuncionMes(sqlite3_context* ctx, int, sqlite3_value** a) { FuncionParte(ctx, a[0], 5, 2); }
void FuncionDia(sqlite3_context* ctx, int, sqlite3_value** a) { FuncionParte(ctx, a[0], 8, 2); }

void FuncionAhora(sqlite3_context* ctx, int, sqlite3_value**) {
    ResultadoTexto(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void Registrar(sqlite3* h) {
    sqlite3_create_collation(h, "CI", SQLITE_UTF8, nullptr, CompararCI);
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(h, "like", 2, det, nullptr, FuncionLike, nullptr, nullptr);
    sqlite3_create_function(h, "like", 3, det, nullptr, FuncionLike, nullptr, nullptr);
    sqlite3_create_function(h, "upper", 1, det, nullptr, FuncionUpper, nullptr, nullptr);
    sqlite3_create_function(h, "lower", 1, det, nullptr, FuncionLower, nullptr, nullptr);
    sqlite3_create_function(h, "FN_SOLO_FECHA", 1, det, nullptr, FuncionSoloFecha, nullptr, nullptr);
    sqlite3_create_function(h, "FN_FECHA", 1, det, nullptr, FuncionFecha, nullptr, nullptr);
    sqlite3_create_function(h, "YEAR", 1, det, nullptr, FuncionAnio, nullptr, nullptr);
    sqlite3_create_function(h, "MONTH", 1, det, nullptr, FuncionMes, nullptr, nullptr);
    sqlite3_create_function(h, "DAY", 1, det, nullptr, FuncionDia, nullptr, nullptr);
    sqlite3_create_function(h, "GETDATE", 0, SQLITE_UTF8, nullptr, FuncionAhora, nullptr, nullptr);
}

// ---- column types ----------------------------------------------------------------------------

enum class Conv { Dinamico, Entero, Real, Texto, Fijo, Fecha, Logico, Binario };

struct Declarado {
    Conv conv = Conv::Dinamico;
    int tipo = adVarWChar;
    long tamano = 0;
};

Declarado DeTipo(const char* decl) {
    Declarado d;
    if (!decl || !*decl) return d;
    const QString t = QString::fromLatin1(decl).trimmed().toUpper();
    long n = 0;
    const int par = t.indexOf(QLatin1Char('('));
    if (par >= 0) n = t.mid(par + 1).section(QLatin1Char(','), 0, 0).remove(QLatin1Char(')')).trimmed().toLong();
    const QString base = (par >= 0 ? t.left(par) : t).trimmed();
    auto es = [&](const char* x) { return base == QLatin1String(x); };
    if (es("INT") || es("INTEGER") || es("MEDIUMINT")) { d.conv = Conv::Entero; d.tipo = adInteger; d.tamano = 4; }
    else if (es("BIGINT")) { d.conv = Conv::Entero; d.tipo = adBigInt; d.tamano = 8; }
    else if (es("SMALLINT")) { d.conv = Conv::Entero; d.tipo = adSmallInt; d.tamano = 2; }
    else if (es("TINYINT")) { d.conv = Conv::Entero; d.tipo = adTinyInt; d.tamano = 1; }
    else if (es("BIT") || es("BOOLEAN") || es("BOOL")) { d.conv = Conv::Logico; d.tipo = adBoolean; d.tamano = 2; }
    else if (es("REAL") || es("FLOAT") || es("DOUBLE") || es("DOUBLE PRECISION")) { d.conv = Conv::Real; d.tipo = adDouble; d.tamano = 8; }
    else if (es("MONEY") || es("SMALLMONEY")) { d.conv = Conv::Real; d.tipo = adCurrency; d.tamano = 8; }
    else if (es("DECIMAL") || es("NUMERIC")) { d.conv = Conv::Real; d.tipo = adNumeric; d.tamano = 19; }
    else if (base.contains(QLatin1String("DATE")) || es("TIMESTAMP")) { d.conv = Conv::Fecha; d.tipo = adDBTimeStamp; d.tamano = 16; }
    else if (es("CHAR") || es("NCHAR") || es("CHARACTER")) {
        d.conv = n > 0 ? Conv::Fijo : Conv::Texto;
        d.tipo = es("NCHAR") ? adWChar : adChar;
        d.tamano = n > 0 ? n : 1;
    } else if (es("VARCHAR") || es("NVARCHAR") || es("VARYING CHARACTER") || es("NATIONAL VARYING CHARACTER")) {
        d.conv = Conv::Texto;
        d.tipo = n > 0 ? (es("VARCHAR") ? adVarChar : adVarWChar) : adLongVarWChar;
        d.tamano = n > 0 ? n : 1073741823;
    } else if (es("TEXT") || es("NTEXT") || es("CLOB")) { d.conv = Conv::Texto; d.tipo = adLongVarWChar; d.tamano = 1073741823; }
    else if (es("BLOB") || es("IMAGE")) { d.conv = Conv::Binario; d.tipo = adLongVarBinary; d.tamano = 2147483647; }
    else if (es("VARBINARY") || es("BINARY")) { d.conv = Conv::Binario; d.tipo = n > 0 ? adVarBinary : adLongVarBinary; d.tamano = n > 0 ? n : 2147483647; }
    else if (base.contains(QLatin1String("INT"))) { d.conv = Conv::Entero; d.tipo = adInteger; d.tamano = 4; }
    else if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("TEXT"))) { d.conv = Conv::Texto; d.tipo = adVarWChar; d.tamano = n > 0 ? n : 255; }
    return d;
}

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
bool ParseFecha(const unsigned char* p, int n, QDateTime& out, CacheFechas* cache) {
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
QVariant Convertir(int tipo, qint64 entero, double real, const unsigned char* p, int n, const Declarado& d, CacheFechas* cache) {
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

QVariant Leer(sqlite3_stmt* st, int i, const Declarado& d, CacheFechas* cache) {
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

// A read-only result kept as SQLite gave it (numbers inline, texts and blobs in
// one buffer); values are made when the recordset reads them.
class FilasSQLite : public FilasDiferidas {
public:
    struct Celda {
        qint64 v;        // integer, double bits, or block << 32 | offset of the bytes
        quint32 largo;
        quint8 tipo;
    };
    explicit FilasSQLite(QVector<Declarado> d) : decl_(std::move(d)), nc_(int(decl_.size())) {}
    int Filas() const override { return nc_ ? int(total_ / nc_) : 0; }
    QVariant Valor(int fila, int col) const override { return valor(fila, col, cache_); }
    QVariant ValorSinZona(int fila, int col) const override { return valor(fila, col, sinZona_); }
    QVariant valor(int fila, int col, CacheFechas& cache) const {
        const qsizetype i = qsizetype(fila) * nc_ + col;
        const Celda& c = celdas_[size_t(i >> kBitsBloque)][size_t(i & (kCeldasBloque - 1))];
        const Declarado& d = decl_[col];
        switch (c.tipo) {
            case SQLITE_INTEGER: return Convertir(c.tipo, c.v, 0, nullptr, 0, d, &cache);
            case SQLITE_FLOAT: { double x; memcpy(&x, &c.v, sizeof x); return Convertir(c.tipo, 0, x, nullptr, 0, d, &cache); }
            case SQLITE_NULL: return rt::Null();
            default: {
                auto p = reinterpret_cast<const unsigned char*>(datos_[size_t(c.v >> 32)].get()) + (c.v & 0xffffffff);
                return Convertir(c.tipo, 0, 0, p, int(c.largo), d, &cache);
            }
        }
    }
    void Agregar(sqlite3_stmt* st) {
        for (int i = 0; i < nc_; ++i) {
            if ((total_ & (kCeldasBloque - 1)) == 0) celdas_.emplace_back(new Celda[kCeldasBloque]);
            Celda& c = celdas_.back()[size_t(total_ & (kCeldasBloque - 1))];
            ++total_;
            c = Celda{0, 0, quint8(sqlite3_column_type(st, i))};
            switch (c.tipo) {
                case SQLITE_INTEGER: c.v = sqlite3_column_int64(st, i); break;
                case SQLITE_FLOAT: { const double x = sqlite3_column_double(st, i); memcpy(&c.v, &x, sizeof x); break; }
                case SQLITE_NULL: break;
                default: {
                    const char* p = c.tipo == SQLITE_BLOB ? static_cast<const char*>(sqlite3_column_blob(st, i))
                                                          : reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    const size_t n = size_t(sqlite3_column_bytes(st, i));
                    if (datos_.empty() || usado_ + n > capacidad_) {
                        capacidad_ = std::max<size_t>(kBytesBloque, n);
                        datos_.emplace_back(new char[capacidad_]);
                        usado_ = 0;
                    }
                    if (n) memcpy(datos_.back().get() + usado_, p, n);
                    c.largo = quint32(n);
                    c.v = (qint64(datos_.size() - 1) << 32) | qint64(usado_);
                    usado_ += n;
                }
            }
        }
    }
private:
    // Fixed blocks: growing never copies what was already read.
    static constexpr int kBitsBloque = 12;
    static constexpr qsizetype kCeldasBloque = qsizetype(1) << kBitsBloque;
    static constexpr size_t kBytesBloque = 64 * 1024;   // below malloc's mmap threshold: freed blocks get reused
    QVector<Declarado> decl_;
    int nc_;
    std::vector<std::unique_ptr<Celda[]>> celdas_;
    qsizetype total_ = 0;
    std::vector<std::unique_ptr<char[]>> datos_;
    size_t usado_ = 0, capacidad_ = 0;
    mutable CacheFechas cache_;
    mutable CacheFechas sinZona_{{}, true};
};

void Enlazar(sqlite3_stmt* st, int i, const QVariant& v) {
    if (rt::IsEmpty(v) || rt::IsNull(v)) { sqlite3_bind_null(st, i); return; }
    switch (v.typeId()) {
        case QMetaType::Bool: sqlite3_bind_int(st, i, v.toBool() ? 1 : 0); return;
        case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::UInt:
        case QMetaType::Long: case QMetaType::LongLong: case QMetaType::ULong: case QMetaType::ULongLong:
        case QMetaType::Char: case QMetaType::UChar: case QMetaType::SChar:
            sqlite3_bind_int64(st, i, v.toLongLong());
            return;
        case QMetaType::Double: case QMetaType::Float: sqlite3_bind_double(st, i, v.toDouble()); return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDateTime: {
            const QByteArray b = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDate: {
            const QByteArray b = v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QString: {
            const QByteArray b = static_cast<const QString*>(v.constData())->toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        default: {
            const QByteArray b = v.toString().toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
    }
}

QAtomicInt contadorConexiones;

// Cursors' statements at rest, by text: a subreport's query, run once per row
// of its report, is prepared once and bound again each time.
struct SentenciasLibres {
    QHash<QByteArray, sqlite3_stmt*> libres;
    sqlite3_stmt* Tomar(const QByteArray& texto) { return libres.take(texto); }
    void Dejar(const QByteArray& texto, sqlite3_stmt* st) {
        if (libres.size() >= 16 || libres.contains(texto)) { sqlite3_finalize(st); return; }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        libres.insert(texto, st);
    }
    ~SentenciasLibres() {
        for (sqlite3_stmt* st : std::as_const(libres)) sqlite3_finalize(st);
    }
};

// A statement stepped as its rows are asked for. Done, it goes back to the
// connection's resting ones; the connection finalizes it when it closes first,
// so a cursor never reads a closed database.
struct SentenciaAbierta {
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    QByteArray texto;
    std::weak_ptr<SentenciasLibres> libres;
    void Finalizar() {
        if (!st) return;
        if (auto l = libres.lock()) l->Dejar(texto, st);
        else sqlite3_finalize(st);
        st = nullptr;
    }
    ~SentenciaAbierta() { Finalizar(); }
};

class CursorSQLite : public CursorFilas {
public:
    CursorSQLite(std::shared_ptr<SentenciaAbierta> s, QVector<Columna> columnas, QVector<Declarado> decl, QString sql)
        : s_(std::move(s)), columnas_(std::move(columnas)), decl_(std::move(decl)), sql_(std::move(sql)) {
        fechas_.sinZona = true;
    }
    const QVector<Columna>& Columnas() const override { return columnas_; }
    bool Siguiente(QVariantList& fila) override {
        if (fin_) return false;
        if (!s_->st) throw ErrorDe(Error{err::Fallo, QStringLiteral("La conexión con la base de datos no está abierta."), QStringLiteral("08003"), 0, QStringLiteral("SQLite")});
        const int rc = sqlite3_step(s_->st);
        if (rc == SQLITE_DONE) {
            fin_ = true;
            s_->Finalizar();
            return false;
        }
        if (rc != SQLITE_ROW) {
            fin_ = true;
            s_->Finalizar();
            LanzaSQLite(s_->h, rc, sql_);
        }
        const int n = int(decl_.size());
        fila.resize(n);
        for (int i = 0; i < n; ++i) fila[i] = Leer(s_->st, i, decl_[i], &fechas_);
        return true;
    }
private:
    std::shared_ptr<SentenciaAbierta> s_;
    QVector<Columna> columnas_;
    QVector<Declarado> decl_;
    QString sql_;
    CacheFechas fechas_;
    bool fin_ = false;
};

class BackendSQLite : public ConexionBackend {
public:
    explicit BackendSQLite(TipoBackend tipo) : tipo_(tipo), dialecto_(CrearDialecto(tipo)) {}
    ~BackendSQLite() override { Soltar(); }

    TipoBackend Tipo() const override { return tipo_; }
    const Dialecto& Dialect() const override { return *dialecto_; }

    void Abrir(const CadenaConexion& c, const QString&, const QString&) override {
        Soltar();
        const QString ruta = RutaSQLite(c);
        catalogo_ = c.Valor({"Database", "Initial Catalog", "Data Source", "DBQ"}).trimmed();
        if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) {
            // Never creates a database: a wrong name must not leave an empty file behind.
            throw ErrorDe(Error{err::Fallo, QStringLiteral("No se encuentra el archivo de base de datos '%1'.").arg(ruta),
                                QStringLiteral("3024"), 3024, QStringLiteral("SQLite")});
        }
        if (AjustesBaseDatos().carpetaBaseDatos.isEmpty()) AjustesBaseDatos().carpetaBaseDatos = QFileInfo(ruta).absolutePath();
        nombre_ = QStringLiteral("db-layer-%1").arg(contadorConexiones.fetchAndAddRelaxed(1));
        {
            QSqlDatabase base = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre_);
            base.setDatabaseName(ruta);
            if (!base.open()) {
                const QString msg = base.lastError().text();
                base = QSqlDatabase();
                QSqlDatabase::removeDatabase(nombre_);
                nombre_.clear();
                throw ErrorDe(Error{err::Fallo, QStringLiteral("No se puede abrir la base de datos '%1' (%2).").arg(ruta, msg),
                                    QStringLiteral("3051"), 3051, QStringLiteral("SQLite")});
            }
            const QVariant h = base.driver()->handle();
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) h_ = *static_cast<sqlite3* const*>(h.data());
        }
        if (!h_) {
            Soltar();
            throw ErrorDe(Error{err::Fallo, QStringLiteral("El controlador SQLite no da acceso a la base."), QString(), 0, QStringLiteral("SQLite")});
        }
        Registrar(h_);
        Directo("PRAGMA foreign_keys = ON");
        nivel_ = 0;
    }

    void Cerrar() override { Soltar(); }
    bool Abierta() const override { return h_ != nullptr; }

    // SQLite's transactions are serialisable; reading uncommitted rows is the one
    // level it can lower to (between connections sharing a cache).
    void NivelAislamiento(long nivel) override {
        Usable();
        Directo(nivel <= adXactReadUncommitted ? "PRAGMA read_uncommitted = 1" : "PRAGMA read_uncommitted = 0");
    }

    Resultado Ejecutar(const QString& sql, int tiempo) override {
        Usable();
        sqlite3_busy_timeout(h_, tiempo > 0 ? tiempo * 1000 : 0);
        const auto sentencias = dialecto_->Preparar(sql, [this](const QString& t, const QString& c) { return EsFecha(t, c); });
        Resultado total;
        bool hayAfectados = false;
        long afectados = 0;
        for (const auto& s : sentencias) {
            switch (s.clase) {
                case SentenciaTraducida::Iniciar: IniciarTransaccion(); continue;
                case SentenciaTraducida::Confirmar: ConfirmarTransaccion(); continue;
                case SentenciaTraducida::Deshacer: DeshacerTransaccion(); continue;
                case SentenciaTraducida::Normal: break;
            }
            if (s.texto.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive) || s.texto.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive) ||
                s.texto.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive))
                fechas_.clear(), todasLasFechas_ = false;
            Resultado r = Correr(s.texto, nullptr, s.original, true);
            if (r.ConFilas) {
                if (!total.ConFilas) {
                    total.ConFilas = true;
                    total.Columnas = std::move(r.Columnas);
                    total.Valores = std::move(r.Valores);
                    total.Diferidas = std::move(r.Diferidas);
                }
            } else if (r.RegistrosAfectados >= 0) {
                hayAfectados = true;
                afectados += r.RegistrosAfectados;
            }
        }
        total.RegistrosAfectados = hayAfectados ? afectados : -1;
        return total;
    }

    Resultado EjecutarParametros(const QString& sql, const QVector<QVariant>& p) override {
        Usable();
        return Correr(sql, &p, sql);
    }

    std::unique_ptr<CursorFilas> AbrirCursor(const QString& sql, const QVector<QVariant>& p) override {
        Usable();
        const QByteArray texto = sql.toUtf8();
        auto s = std::make_shared<SentenciaAbierta>();
        s->h = h_;
        s->texto = texto;
        if (!libres_) libres_ = std::make_shared<SentenciasLibres>();
        s->st = libres_->Tomar(texto);
        if (!s->st) {
            const char* resto = nullptr;
            const int rc = sqlite3_prepare_v2(h_, texto.constData(), int(texto.size()), &s->st, &resto);
            if (rc != SQLITE_OK) LanzaSQLite(h_, rc, sql);
            if (!s->st || HaySentencia(resto, texto.constData() + texto.size()) || sqlite3_column_count(s->st) == 0)
                return ConexionBackend::AbrirCursor(sql, p);   // not one SELECT: run it as any other text
        }
        s->libres = libres_;
        for (int i = 0; i < p.size(); ++i) Enlazar(s->st, i + 1, p[i]);
        const int nc = sqlite3_column_count(s->st);
        QVector<Columna> columnas(nc);
        QVector<Declarado> decl(nc);
        for (int i = 0; i < nc; ++i) {
            decl[i] = DeTipo(sqlite3_column_decltype(s->st, i));
            columnas[i].Nombre = QString::fromUtf8(sqlite3_column_name(s->st, i));
            columnas[i].Tipo = decl[i].tipo;
            columnas[i].Tamano = decl[i].tamano;
        }
        abiertas_.erase(std::remove_if(abiertas_.begin(), abiertas_.end(), [](const auto& w) { return w.expired(); }), abiertas_.end());
        abiertas_.push_back(s);
        return std::make_unique<CursorSQLite>(std::move(s), std::move(columnas), std::move(decl), sql);
    }

    void IniciarTransaccion() override {
        Usable();
        Sincronizar();
        if (nivel_ == 0) Directo("BEGIN");
        ++nivel_;
    }
    void ConfirmarTransaccion() override {
        Usable();
        Sincronizar();
        if (nivel_ == 0)
            throw ErrorDe(Error{err::ErrorSintaxis, QStringLiteral("La solicitud COMMIT TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."),
                                QStringLiteral("25000"), 3902, QStringLiteral("SQLite")});
        if (nivel_ == 1) Directo("COMMIT");
        --nivel_;
    }
    void DeshacerTransaccion() override {
        Usable();
        Sincronizar();
        if (nivel_ == 0)
            throw ErrorDe(Error{err::ErrorSintaxis, QStringLiteral("La solicitud ROLLBACK TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."),
                                QStringLiteral("25000"), 3903, QStringLiteral("SQLite")});
        Directo("ROLLBACK");
        nivel_ = 0;
    }

    QVector<Tabla> Tablas() override {
        Usable();
        QVector<Tabla> r;
        const Resultado res = Correr(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                                                    "AND name NOT LIKE 'sqlite_%' ORDER BY name"), nullptr, QString());
        for (int i = 0; i < res.Filas(); ++i)
            r.push_back({res.Valores[i * 2].toString(), res.Valores[i * 2 + 1].toString().toUpper()});
        return r;
    }

    QVector<ColumnaEsquema> Columnas(const QString& tabla) override {
        Usable();
        QVector<ColumnaEsquema> r;
        const QVector<QVariant> p{tabla};
        const Resultado res = Correr(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"), &p, QString());
        int claves = 0;
        for (int i = 0; i < res.Filas(); ++i) if (res.Valores[i * 4 + 3].toInt() > 0) ++claves;
        for (int i = 0; i < res.Filas(); ++i) {
            ColumnaEsquema c;
            c.Nombre = res.Valores[i * 4].toString();
            const QString tipo = res.Valores[i * 4 + 1].toString();
            const Declarado d = DeTipo(tipo.toLatin1().constData());
            c.Tipo = d.conv == Conv::Dinamico ? adVarWChar : d.tipo;
            c.Tamano = d.tamano;
            c.Nulos = res.Valores[i * 4 + 2].toInt() == 0;
            c.Clave = res.Valores[i * 4 + 3].toInt() > 0;
            c.AutoIncremento = c.Clave && claves == 1 && tipo.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
            r.push_back(c);
        }
        return r;
    }

    QVariant UltimaIdentidad() override {
        Usable();
        const qint64 id = sqlite3_last_insert_rowid(h_);
        if (id == 0) return rt::Null();
        if (id >= INT_MIN && id <= INT_MAX) return QVariant(int(id));
        return QVariant(qlonglong(id));
    }
    QString Catalogo() const override { return catalogo_; }
    void CambiarCatalogo(const QString&) override {}   // one database per file

private:
    // Declared date columns, per table (read once per connection).
    bool EsFecha(const QString& tabla, const QString& columna) {
        if (tabla.isEmpty()) {
            if (!todasLasFechas_) {
                QSet<QString> todas, otras;
                try {
                    for (const auto& t : Tablas())
                        for (const auto& c : Columnas(t.Nombre))
                            (c.Tipo == adDBTimeStamp ? todas : otras).insert(c.Nombre.toCaseFolded());
                } catch (const rt::ErrorEjecucion&) {
                }
                fechasEnAlguna_ = todas;
                columnasConocidas_ = todas + otras;
                todasLasFechas_ = true;
            }
            const QString c = columna.toCaseFolded();
            // an unknown name (an alias, an expression) may hold a date
            return fechasEnAlguna_.contains(c) || !columnasConocidas_.contains(c);
        }
        const QString t = tabla.toCaseFolded();
        auto it = fechas_.find(t);
        if (it == fechas_.end()) {
            QSet<QString> cols;
            try {
                for (const auto& c : Columnas(tabla))
                    if (c.Tipo == adDBTimeStamp) cols.insert(c.Nombre.toCaseFolded());
            } catch (const rt::ErrorEjecucion&) {
            }
            it = fechas_.insert(t, cols);
        }
        return it->contains(columna.toCaseFolded());
    }

    void Usable() const {
        if (!h_) throw ErrorDe(Error{err::Fallo, QStringLiteral("La conexión con la base de datos no está abierta."), QStringLiteral("08003"), 0, QStringLiteral("SQLite")});
    }
    // SQLite undoes a whole transaction on some failures: follow it.
    void Sincronizar() {
        if (nivel_ > 0 && sqlite3_get_autocommit(h_)) nivel_ = 0;
    }
    void Directo(const char* sql) {
        char* msg = nullptr;
        const int rc = sqlite3_exec(h_, sql, nullptr, nullptr, &msg);
        if (msg) sqlite3_free(msg);
        if (rc != SQLITE_OK) LanzaSQLite(h_, rc, QString::fromLatin1(sql));
    }

    // Runs every statement SQLite finds in the text, in order (a boundary the
    // batch splitter missed never drops a statement): the first row set is kept,
    // the counts of the others are summed. A text with parameters holds one
    // statement only, and is kept prepared: the same text runs again without
    // being parsed (rows written or read one by one in a loop).
    Resultado Correr(const QString& sql, const QVector<QVariant>* params, const QString& original, bool diferir = false) {
        const bool conParametros = params && !params->isEmpty();
        // Rows written in a loop repeat one text: its UTF-8 is kept, not made again.
        const bool repetido = conParametros && sql.size() == ultimoTexto_.size() &&
                              std::memcmp(sql.constData(), ultimoTexto_.constData(), size_t(sql.size()) * sizeof(QChar)) == 0;
        if (conParametros && !repetido) {
            ultimoTexto_ = QString(sql.constData(), sql.size());   // its own copy: the caller's text may change
            ultimoUtf8_ = sql.toUtf8();
        }
        const QByteArray texto = conParametros ? ultimoUtf8_ : sql.toUtf8();
        if (conParametros) {
            auto it = preparadas_.find(texto);
            if (it != preparadas_.end()) return Paso(it->st, params, original, diferir, &it.value());
        }
        const char* p = texto.constData();
        const char* const finTexto = p + texto.size();
        Resultado total;
        bool hayAfectados = false;
        long afectados = 0;
        while (p < finTexto) {
            sqlite3_stmt* st = nullptr;
            const char* resto = nullptr;
            const int rc = sqlite3_prepare_v2(h_, p, int(finTexto - p), &st, &resto);
            if (rc != SQLITE_OK) LanzaSQLite(h_, rc, original);
            if (!st) break;   // only blanks or comments left
            Preparada* guardada = nullptr;
            if (conParametros) {
                if (HaySentencia(resto, finTexto)) {
                    sqlite3_finalize(st);
                    throw ErrorDe(ErrorSQLite(SQLITE_ERROR, QStringLiteral("un texto con parámetros lleva una sola sentencia"), original));
                }
                if (preparadas_.size() >= 32) SoltarPreparadas();
                guardada = &preparadas_.insert(texto, Preparada{st, -1, {}, {}}).value();
            }
            Resultado r = Paso(st, params, original, diferir, guardada);
            if (r.ConFilas) {
                if (!total.ConFilas) total = std::move(r);
            } else if (r.RegistrosAfectados >= 0) {
                hayAfectados = true;
                afectados += r.RegistrosAfectados;
            }
            p = resto;
        }
        total.RegistrosAfectados = hayAfectados ? afectados : -1;
        return total;
    }

    // Whether the rest of a text holds one more statement (not only blanks or comments).
    bool HaySentencia(const char* desde, const char* hasta) {
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(h_, desde, int(hasta - desde), &st, nullptr);
        if (st) sqlite3_finalize(st);
        return rc != SQLITE_OK || st != nullptr;
    }

    // A kept statement, with its columns described once: read again only when
    // SQLite prepared it anew (the schema changed under it).
    struct Preparada {
        sqlite3_stmt* st = nullptr;
        int preparaciones = -1;
        QVector<Columna> columnas;
        QVector<Declarado> decl;
    };

    static void Describir(sqlite3_stmt* st, QVector<Columna>& columnas, QVector<Declarado>& decl) {
        const int nc = sqlite3_column_count(st);
        columnas.resize(nc);
        decl.resize(nc);
        for (int i = 0; i < nc; ++i) {
            Columna& c = columnas[i];
            c.Nombre = QString::fromUtf8(sqlite3_column_name(st, i));
            decl[i] = DeTipo(sqlite3_column_decltype(st, i));
            c.Tipo = decl[i].tipo;
            c.Tamano = decl[i].tamano;
            if (const char* t = sqlite3_column_table_name(st, i)) c.Tabla = QString::fromUtf8(t);
            if (const char* o = sqlite3_column_origin_name(st, i)) c.ColumnaBase = QString::fromUtf8(o);
        }
    }

    // Steps one prepared statement to its end; a kept one (`guardada`) is reset
    // (so it holds no lock), any other finalized.
    Resultado Paso(sqlite3_stmt* st, const QVector<QVariant>* params, const QString& original, bool diferir,
                   Preparada* guardada = nullptr) {
        Resultado r;
        int rc;
        struct Fin {
            sqlite3_stmt* s;
            bool guardada;
            ~Fin() {
                if (!guardada) sqlite3_finalize(s);
                else sqlite3_reset(s);
            }
        } fin{st, guardada != nullptr};
        if (params) {
            // A kept statement still holds the last run's values: every one is bound again.
            if (guardada && params->size() < sqlite3_bind_parameter_count(st)) sqlite3_clear_bindings(st);
            for (int i = 0; i < params->size(); ++i) Enlazar(st, i + 1, (*params)[i]);
        }
        // The first step comes before the columns: a statement SQLite had to prepare
        // anew (the schema changed under it) shows its new columns only then.
        rc = sqlite3_step(st);
        const int nc = sqlite3_column_count(st);
        QVector<Declarado> decl;
        if (guardada) {
            const int veces = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
            if (guardada->preparaciones != veces || guardada->columnas.size() != nc) {
                Describir(st, guardada->columnas, guardada->decl);
                guardada->preparaciones = veces;
            }
            r.Columnas = guardada->columnas;
            decl = guardada->decl;
        } else {
            Describir(st, r.Columnas, decl);
        }
        r.ConFilas = nc > 0;
        bool primera = true;
        CacheFechas cache;
        std::shared_ptr<FilasSQLite> diferidas;
        if (diferir && nc > 0) diferidas = std::make_shared<FilasSQLite>(decl);
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
            if (primera && nc > 0) {
                primera = false;
                for (int i = 0; i < nc; ++i) {
                    if (decl[i].conv != Conv::Dinamico) continue;
                    switch (sqlite3_column_type(st, i)) {
                        case SQLITE_INTEGER: r.Columnas[i].Tipo = adInteger; r.Columnas[i].Tamano = 4; break;
                        case SQLITE_FLOAT: r.Columnas[i].Tipo = adDouble; r.Columnas[i].Tamano = 8; break;
                        case SQLITE_BLOB: r.Columnas[i].Tipo = adLongVarBinary; r.Columnas[i].Tamano = 2147483647; break;
                        default: r.Columnas[i].Tipo = adVarWChar; r.Columnas[i].Tamano = 255;
                    }
                }
            }
            if (diferidas) diferidas->Agregar(st);
            else for (int i = 0; i < nc; ++i) r.Valores.append(Leer(st, i, decl[i], &cache));
        }
        if (rc != SQLITE_DONE) LanzaSQLite(h_, rc, original);
        r.Diferidas = std::move(diferidas);
        if (nc == 0) r.RegistrosAfectados = sqlite3_stmt_readonly(st) ? -1 : sqlite3_changes(h_);
        Sincronizar();
        return r;
    }

    void SoltarPreparadas() {
        for (const Preparada& p : std::as_const(preparadas_)) sqlite3_finalize(p.st);
        preparadas_.clear();
    }

    void Soltar() {
        libres_.reset();   // first: statements of open cursors are then finalized, not kept
        for (const auto& w : abiertas_)
            if (auto s = w.lock()) s->Finalizar();
        abiertas_.clear();
        SoltarPreparadas();
        if (!nombre_.isEmpty()) {
            {
                QSqlDatabase base = QSqlDatabase::database(nombre_, false);
                base.close();
            }
            QSqlDatabase::removeDatabase(nombre_);
            nombre_.clear();
        }
        h_ = nullptr;
        nivel_ = 0;
    }

    TipoBackend tipo_;
    std::unique_ptr<Dialecto> dialecto_;
    QString nombre_;
    QString catalogo_;
    sqlite3* h_ = nullptr;
    long nivel_ = 0;
    QHash<QString, QSet<QString>> fechas_;
    QHash<QByteArray, Preparada> preparadas_;   // parameterised statements kept prepared
    QString ultimoTexto_;                       // the last parameterised text, and its UTF-8
    QByteArray ultimoUtf8_;
    std::vector<std::weak_ptr<SentenciaAbierta>> abiertas_;   // cursors' statements
    std::shared_ptr<SentenciasLibres> libres_;                 // cursors' statements at rest
    bool todasLasFechas_ = false;
    QSet<QString> fechasEnAlguna_, columnasConocidas_;
};

}  // namespace

std::unique_ptr<ConexionBackend> CrearBackendSQLite(TipoBackend tipo) { return std::make_unique<BackendSQLite>(tipo); }

void RegistrarFuncionesSQLite(void* h) {
    if (h) Registrar(static_cast<sqlite3*>(h));
}

void CrearBaseSQLite(const QString& ruta, const QString& script) {
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(ruta.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    struct Cierre { sqlite3* h; ~Cierre() { sqlite3_close(h); } } cierre{h};
    if (rc != SQLITE_OK) LanzaSQLite(h, rc, QString());
    Registrar(h);
    char* msg = nullptr;
    rc = sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, &msg);
    if (msg) sqlite3_free(msg);
    if (rc != SQLITE_OK) LanzaSQLite(h, rc, QString());
}

}  // namespace db
