// SQLite collation and functions that the program's SQL expects: case-insensitive
// text, LIKE, UPPER/LOWER beyond ASCII and the date functions.
#include "platform/database_backend.h"

#include <QDateTime>
#include <QRegularExpression>
#include <sqlite3.h>

#include <algorithm>

namespace db {

namespace {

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
    // Index keys share long runs (one workstation's key, one voucher kind): the
    // bytes both have in common compare equal folded too, back to a character's start.
    const int comun = std::min(n1, n2);
    int igual = 0;
    while (igual < comun && a[igual] == b[igual]) ++igual;
    if (igual == n1 && igual == n2) return 0;
    while (igual > 0 && (a[igual] & 0xC0) == 0x80) --igual;
    int i = igual, j = igual;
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

}  // namespace

void RegistrarFuncionesSQLite(void* h) {
    if (h) Registrar(static_cast<sqlite3*>(h));
}

}  // namespace db
