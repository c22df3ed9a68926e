// SQL Server text -> SQLite statements: the table of rules at the end of this
// file applied to the tokens of each statement (database_traduccion_tokens.h). Text inside quotes is only
// ever replaced whole (a date literal in a comparison), never edited.
#include "platform/database_traduccion.h"
#include "platform/database_backend.h"
#include "platform/database_traduccion_tokens.h"

#include <QRegularExpression>
#include <QSet>

namespace db {

namespace {

using namespace traduccion;

// ---- rules on the tokens of one statement ----------------------------------------------

const QSet<QString>& Sugerencias() {
    static const QSet<QString> s = {
        QStringLiteral("NOLOCK"), QStringLiteral("ROWLOCK"), QStringLiteral("UPDLOCK"), QStringLiteral("HOLDLOCK"),
        QStringLiteral("READPAST"), QStringLiteral("TABLOCK"), QStringLiteral("TABLOCKX"), QStringLiteral("PAGLOCK"),
        QStringLiteral("XLOCK"), QStringLiteral("NOWAIT"), QStringLiteral("READUNCOMMITTED"), QStringLiteral("READCOMMITTED"),
        QStringLiteral("REPEATABLEREAD"), QStringLiteral("SERIALIZABLE"), QStringLiteral("NOEXPAND"), QStringLiteral("FASTFIRSTROW"),
        QStringLiteral("INDEX")};
    return s;
}

// When the tokens from "(" at i form a table hint list, the index of its ")".
int FinSugerencia(const QVector<Tok>& v, int i) {
    const int fin = Cierre(v, i);
    if (fin < 0) return -1;
    bool alguna = false;
    for (int j = i + 1; j < fin; ++j) {
        const Tok& t = v[j];
        if (!Significativo(t) || EsSim(t, ",")) continue;
        if (t.t == TT::Palabra && Sugerencias().contains(t.s.toUpper())) {
            alguna = true;
            if (Es(t, "INDEX")) {   // INDEX(name) or INDEX = name
                const int k = Siguiente(v, j);
                if (k > 0 && EsSim(v[k], "(")) { j = Cierre(v, k); if (j < 0) return -1; }
                else if (k > 0 && EsSim(v[k], "=")) { j = Siguiente(v, k); }
            }
            continue;
        }
        return -1;
    }
    return alguna ? fin : -1;
}

void Borrar(QVector<Tok>& v, int desde, int hasta) {   // inclusive; also the blank before
    if (desde > 0 && v[desde - 1].t == TT::Blanco && !v[desde - 1].salto) --desde;
    v.remove(desde, hasta - desde + 1);
}

QString Iso(int y, int m, int d, int h, int mi, int s) {
    return QStringLiteral("'%1-%2-%3 %4:%5:%6'")
        .arg(y, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'))
        .arg(h, 2, 10, QLatin1Char('0')).arg(mi, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

// A day-month-year (or ISO) text as ISO date-time text; empty when it is not a date.
QString FechaIso(const QString& texto) {
    static const QRegularExpression dmy(QStringLiteral("^\\s*([0-9]{1,2})[-/.]([0-9]{1,2})[-/.]([0-9]{4}|[0-9]{2})(?:\\s+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?\\s*$"));
    static const QRegularExpression ymd(QStringLiteral("^\\s*([0-9]{4})[-/.]([0-9]{1,2})[-/.]([0-9]{1,2})(?:[ T]([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?\\s*$"));
    int y, m, d, h = 0, mi = 0, s = 0;
    auto m1 = dmy.match(texto);
    if (m1.hasMatch()) {
        d = m1.captured(1).toInt();
        m = m1.captured(2).toInt();
        y = m1.captured(3).toInt();
        if (m1.captured(3).size() == 2) y += y <= rt::ConfiguracionRegional().corteSiglo ? 2000 : 1900;
        if (m1.capturedLength(4)) { h = m1.captured(4).toInt(); mi = m1.captured(5).toInt(); s = m1.captured(6).toInt(); }
    } else {
        auto m2 = ymd.match(texto);
        if (!m2.hasMatch()) return QString();
        y = m2.captured(1).toInt();
        m = m2.captured(2).toInt();
        d = m2.captured(3).toInt();
        if (m2.capturedLength(4)) { h = m2.captured(4).toInt(); mi = m2.captured(5).toInt(); s = m2.captured(6).toInt(); }
    }
    if (!QDate::isValid(y, m, d) || !QTime::isValid(h, mi, s)) return QString();
    return Iso(y, m, d, h, mi, s);
}

QString Contenido(const QString& literal) {   // 'a''b' -> a'b
    QString t = literal.mid(1, literal.size() - 2);
    t.replace(QLatin1String("''"), QLatin1String("'"));
    return t;
}

QString CitarIdentificador(const QString& nombre) {
    QString t = nombre;
    t.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Splits the arguments of the call whose "(" is at i: token ranges [a, b).
QVector<QPair<int, int>> Argumentos(const QVector<Tok>& v, int i, int fin) {
    QVector<QPair<int, int>> r;
    int prof = 0, ini = i + 1;
    for (int j = i + 1; j < fin; ++j) {
        if (EsSim(v[j], "(")) ++prof;
        else if (EsSim(v[j], ")")) --prof;
        else if (prof == 0 && EsSim(v[j], ",")) { r.push_back({ini, j}); ini = j + 1; }
    }
    r.push_back({ini, fin});
    return r;
}

QString Rango(const QVector<Tok>& v, QPair<int, int> r) {
    QString s;
    for (int j = r.first; j < r.second; ++j) s += v[j].s;
    return s.trimmed();
}

void Reemplazar(QVector<Tok>& v, int desde, int hasta, const QString& texto) {   // inclusive
    Q_ASSERT(hasta >= desde);   // the parentheses were checked before any rule ran
    v.remove(desde, hasta - desde + 1);
    v.insert(desde, Tok{TT::Palabra, texto});
}

// TOP n [PERCENT] of the SELECT whose TOP word is at i -> LIMIT at the end of its scope.
void ReglaTop(QVector<Tok>& v, int i, const QString& sentencia) {
    int j = Siguiente(v, i);
    if (j < 0) NoTraducible(QStringLiteral("TOP sin cantidad"), sentencia);
    QString cantidad;
    int finCantidad;
    if (v[j].t == TT::Numero) {
        cantidad = v[j].s;
        finCantidad = j;
    } else if (EsSim(v[j], "(")) {
        finCantidad = Cierre(v, j);
        if (finCantidad < 0) NoTraducible(QStringLiteral("Paréntesis sin cerrar"), sentencia);
        for (int k = j; k <= finCantidad; ++k) cantidad += v[k].s;
    } else {
        NoTraducible(QStringLiteral("TOP sin cantidad"), sentencia);
    }
    bool porciento = false;
    int k = Siguiente(v, finCantidad);
    if (k >= 0 && Es(v[k], "PERCENT")) { porciento = true; finCantidad = k; k = Siguiente(v, k); }
    if (k >= 0 && Es(v[k], "WITH")) {
        const int t2 = Siguiente(v, k);
        if (t2 >= 0 && Es(v[t2], "TIES")) NoTraducible(QStringLiteral("TOP WITH TIES no se puede traducir"), sentencia);
    }
    // the scope: up to the ")" that closes the enclosing level, or the end
    int prof = 0, fin = v.size();
    int ordenPor = -1;
    for (int m = finCantidad + 1; m < v.size(); ++m) {
        if (EsSim(v[m], "(")) ++prof;
        else if (EsSim(v[m], ")")) { if (prof == 0) { fin = m; break; } --prof; }
        else if (prof == 0 && (Es(v[m], "UNION") || Es(v[m], "EXCEPT") || Es(v[m], "INTERSECT")))
            NoTraducible(QStringLiteral("TOP en una consulta compuesta no se puede traducir"), sentencia);
        else if (prof == 0 && Es(v[m], "ORDER") && ordenPor < 0) ordenPor = m;
        else if (prof == 0 && Es(v[m], "LIMIT")) NoTraducible(QStringLiteral("TOP con LIMIT"), sentencia);
    }
    int ultimo = Anterior(v, fin);   // last meaningful token of the scope
    QString limite;
    if (!porciento) {
        limite = QStringLiteral(" LIMIT ") + cantidad;
    } else {
        // ceiling(count * n / 100) over the same rows
        QString cuerpo = QStringLiteral("SELECT");
        for (int m = finCantidad + 1; m < (ordenPor >= 0 ? ordenPor : fin); ++m) cuerpo += v[m].s;
        const QString x = QStringLiteral("(COUNT(*) * %1 / 100.0)").arg(cantidad);
        limite = QStringLiteral(" LIMIT (SELECT CAST(%1 AS INTEGER) + (%1 > CAST(%1 AS INTEGER)) FROM (%2))").arg(x, cuerpo.trimmed());
    }
    v.insert(ultimo + 1, Tok{TT::Palabra, limite});
    Borrar(v, i, finCantidad);
}

QString NombreSimple(const Tok& t) {
    if (t.t == TT::Nombre) return t.s.mid(1, t.s.size() - 2);
    return t.s;
}

// Date texts written into date columns: INSERT INTO T (cols) VALUES (...) and UPDATE T SET c = '...'.
void FechasEnColumnas(QVector<Tok>& v, const EsColumnaFecha& esFecha) {
    QVector<int> sig;
    for (int i = 0; i < v.size(); ++i) if (Significativo(v[i])) sig << i;
    if (sig.size() < 4) return;
    auto convierte = [&](int idx) {
        const QString iso = FechaIso(Contenido(v[idx].s));
        if (!iso.isEmpty()) v[idx].s = iso;
    };
    int k = 0;
    if (Es(v[sig[0]], "INSERT")) {
        k = 1;
        if (Es(v[sig[k]], "INTO")) ++k;
        while (k + 2 < sig.size() && EsSim(v[sig[k + 1]], ".")) k += 2;   // owner.table
        if (k >= sig.size()) return;
        const QString tabla = NombreSimple(v[sig[k]]);
        ++k;
        if (k >= sig.size() || !EsSim(v[sig[k]], "(")) return;
        QStringList cols;
        ++k;
        while (k < sig.size() && !EsSim(v[sig[k]], ")")) {
            if (!EsSim(v[sig[k]], ",")) cols << NombreSimple(v[sig[k]]);
            ++k;
        }
        ++k;
        if (k >= sig.size() || !Es(v[sig[k]], "VALUES")) return;
        ++k;
        if (k >= sig.size() || !EsSim(v[sig[k]], "(")) return;
        const int fin = Cierre(v, sig[k]);
        if (fin < 0) return;
        const auto args = Argumentos(v, sig[k], fin);
        for (int a = 0; a < args.size() && a < cols.size(); ++a) {
            int unico = -1, cuenta = 0;
            for (int j = args[a].first; j < args[a].second; ++j)
                if (Significativo(v[j])) { unico = j; ++cuenta; }
            if (cuenta == 1 && v[unico].t == TT::Cadena && esFecha(tabla, cols[a])) convierte(unico);
        }
    } else if (Es(v[sig[0]], "UPDATE")) {
        k = 1;
        while (k + 2 < sig.size() && EsSim(v[sig[k + 1]], ".")) k += 2;
        const QString tabla = NombreSimple(v[sig[k]]);
        int prof = 0;
        bool enSet = false;
        for (int m = k + 1; m < sig.size(); ++m) {
            const Tok& t = v[sig[m]];
            if (EsSim(t, "(")) ++prof;
            else if (EsSim(t, ")")) --prof;
            if (prof != 0) continue;
            if (Es(t, "SET")) { enSet = true; continue; }
            if (Es(t, "WHERE") || Es(t, "FROM")) break;
            // col = 'text' followed by "," or the end of the list
            if (enSet && EsSim(t, "=") && m >= 1 && m + 1 < sig.size() && v[sig[m + 1]].t == TT::Cadena) {
                const bool solo = m + 2 >= sig.size() || EsSim(v[sig[m + 2]], ",") || Es(v[sig[m + 2]], "WHERE") || Es(v[sig[m + 2]], "FROM");
                if (solo && esFecha(tabla, NombreSimple(v[sig[m - 1]]))) convierte(sig[m + 1]);
            }
        }
    }
}

// ---- the rule table ------------------------------------------------------------------------

// What the rules of one statement share.
struct Contexto {
    QVector<Tok>& v;
    const QString& orig;          // the SQL Server statement, for error messages
    const Dialecto& d;
    const EsColumnaFecha& esFecha;
    QString w0, w1;               // its first two words, upper case
    SentenciaTraducida& r;
};

// A statement rule runs once on the whole statement; returning true ends the
// translation (the statement is a transaction word or runs nothing).
using ReglaSentencia = bool (*)(Contexto&);
// A token rule looks at the token at i; returning true means it handled the
// token (it may have moved i) and no later token rule looks at it.
using ReglaToken = bool (*)(Contexto&, int& i);

bool EsLlamada(const QVector<Tok>& v, int i, int* abre = nullptr) {
    const int k = Siguiente(v, i);
    if (abre) *abre = k;
    return k >= 0 && EsSim(v[k], "(");
}

// Unbalanced parentheses cannot be translated (nor run on the server).
bool ReglaParentesis(Contexto& c) {
    int prof = 0;
    for (const Tok& t : c.v) {
        if (EsSim(t, "(")) ++prof;
        else if (EsSim(t, ")") && --prof < 0) break;
    }
    if (prof != 0) NoTraducible(QStringLiteral("Paréntesis sin cerrar"), c.orig);
    return false;
}

// BEGIN TRAN, COMMIT, ROLLBACK [TRAN|TRANSACTION|WORK] become kinds of their own.
bool ReglaTransaccion(Contexto& c) {
    int n = 0;
    for (const Tok& t : c.v) if (Significativo(t)) ++n;
    const bool tranWord = c.w1 == QLatin1String("TRAN") || c.w1 == QLatin1String("TRANSACTION") || c.w1 == QLatin1String("WORK") || c.w1.isEmpty();
    if (c.w0 == QLatin1String("BEGIN") && (c.w1 == QLatin1String("TRAN") || c.w1 == QLatin1String("TRANSACTION")) && n <= 3) {
        c.r.clase = SentenciaTraducida::Iniciar;
        return true;
    }
    if ((c.w0 == QLatin1String("COMMIT") || c.w0 == QLatin1String("ROLLBACK")) && tranWord && n <= 3) {
        c.r.clase = c.w0 == QLatin1String("COMMIT") ? SentenciaTraducida::Confirmar : SentenciaTraducida::Deshacer;
        return true;
    }
    return false;
}

// SET of a session option runs nothing; any other SET has no translation.
bool ReglaOpcionesSesion(Contexto& c) {
    if (c.w0 != QLatin1String("SET")) return false;
    static const QSet<QString> opciones = {QStringLiteral("NOCOUNT"), QStringLiteral("ANSI_NULLS"), QStringLiteral("ANSI_WARNINGS"),
                                           QStringLiteral("ANSI_PADDING"), QStringLiteral("QUOTED_IDENTIFIER"), QStringLiteral("XACT_ABORT"),
                                           QStringLiteral("DATEFORMAT"), QStringLiteral("LANGUAGE"), QStringLiteral("ARITHABORT"),
                                           QStringLiteral("CONCAT_NULL_YIELDS_NULL"), QStringLiteral("LOCK_TIMEOUT"), QStringLiteral("DEADLOCK_PRIORITY")};
    if (opciones.contains(c.w1)) return true;
    if (c.w1 == QLatin1String("TRANSACTION")) return true;   // the isolation level goes through the connection
    NoTraducible(QStringLiteral("SET no se puede traducir"), c.orig);
}

// Procedural statements have no SQLite form.
bool ReglaSinTraduccion(Contexto& c) {
    static const QSet<QString> sinTraduccion = {QStringLiteral("IF"), QStringLiteral("WHILE"), QStringLiteral("DECLARE"),
                                                QStringLiteral("EXEC"), QStringLiteral("EXECUTE"), QStringLiteral("PRINT"),
                                                QStringLiteral("USE"), QStringLiteral("MERGE"), QStringLiteral("GRANT")};
    if (sinTraduccion.contains(c.w0)) NoTraducible(QStringLiteral("%1 no se puede traducir").arg(c.w0), c.orig);
    return false;
}

// DELETE table WHERE -> DELETE FROM table WHERE; DELETE t FROM t JOIN ... has no SQLite form.
bool ReglaDeleteSinFrom(Contexto& c) {
    if (c.w0 != QLatin1String("DELETE")) return false;
    QVector<int> sig;
    for (int i = 0; i < c.v.size(); ++i) if (Significativo(c.v[i])) sig << i;
    if (sig.size() <= 1 || Es(c.v[sig[1]], "FROM")) return false;
    int k = 1;
    while (k + 1 < sig.size() && (EsSim(c.v[sig[k + 1]], ".") || (k >= 2 && EsSim(c.v[sig[k]], ".")))) ++k;
    if (k + 1 < sig.size() && Es(c.v[sig[k + 1]], "FROM")) NoTraducible(QStringLiteral("DELETE con FROM adicional no se puede traducir"), c.orig);
    c.v.insert(sig[1], Tok{TT::Palabra, QStringLiteral("FROM ")});
    return false;
}

// The values of an UPDATE's SET list are marked, so that a date-like text
// assigned to a column is not taken for a comparison.
bool ReglaMarcaAsignaciones(Contexto& c) {
    if (c.w0 != QLatin1String("UPDATE")) return false;
    QVector<int> sig;
    for (int i = 0; i < c.v.size(); ++i) if (Significativo(c.v[i])) sig << i;
    int prof = 0;
    bool enSet = false;
    for (int m = 0; m < sig.size(); ++m) {
        const Tok& t = c.v[sig[m]];
        if (EsSim(t, "(")) ++prof;
        else if (EsSim(t, ")")) --prof;
        if (prof != 0) continue;
        if (Es(t, "SET")) enSet = true;
        else if (Es(t, "WHERE") || Es(t, "FROM")) break;
        else if (enSet && EsSim(t, "=") && m + 1 < sig.size()) c.v[sig[m + 1]].asignacion = true;
    }
    return false;
}

// The owner "dbo." is removed.
bool ReglaPropietario(Contexto& c, int& i) {
    const Tok& t = c.v[i];
    if (t.t != TT::Palabra && t.t != TT::Nombre) return false;
    if (NombreSimple(t).compare(QLatin1String("dbo"), Qt::CaseInsensitive) != 0) return false;
    if (i + 1 >= c.v.size() || !EsSim(c.v[i + 1], ".")) return false;
    c.v.remove(i, 2);
    --i;
    return true;
}

// [name] -> "name".
bool ReglaCorchetes(Contexto& c, int& i) {
    Tok& t = c.v[i];
    if (t.t != TT::Nombre || !t.s.startsWith(QLatin1Char('['))) return false;
    QString n = t.s.mid(1, t.s.size() - 2);
    n.replace(QLatin1String("]]"), QLatin1String("]"));
    t.s = CitarIdentificador(n);
    return true;
}

// #date# -> ISO text.
bool ReglaFechaNumeral(Contexto& c, int& i) {
    Tok& t = c.v[i];
    if (t.t != TT::FechaHash) return false;
    const QString iso = FechaIso(t.s.mid(1, t.s.size() - 2).trimmed());
    if (iso.isEmpty()) NoTraducible(QStringLiteral("Fecha no válida %1").arg(t.s), c.orig);
    t = Tok{TT::Cadena, iso};
    return true;
}

// A date written day-month-year in a comparison: ISO text, as dates are stored.
// A column known only as text keeps its text; other texts are never edited.
bool ReglaFechaComparada(Contexto& c, int& i) {
    QVector<Tok>& v = c.v;
    if (v[i].t != TT::Cadena) return false;
    auto esOperador = [](const Tok& p) {
        return p.t == TT::Simbolo && (p.s == QLatin1String("=") || p.s == QLatin1String("<") || p.s == QLatin1String(">") ||
                                      p.s == QLatin1String("<=") || p.s == QLatin1String(">=") || p.s == QLatin1String("<>") ||
                                      p.s == QLatin1String("!="));
    };
    auto columna = [&](int k) -> QString {   // the plain column name at k, if it is one
        if (k < 0 || (v[k].t != TT::Palabra && v[k].t != TT::Nombre)) return QString();
        return NombreSimple(v[k]);
    };
    const int a = Anterior(v, i);
    const int d = Siguiente(v, i);
    bool comparacion = false;
    QString otro;   // the column compared with the literal
    if (a >= 0) {
        const Tok& p = v[a];
        if (esOperador(p)) { comparacion = true; otro = columna(Anterior(v, a)); }
        if (Es(p, "BETWEEN")) { comparacion = true; otro = columna(Anterior(v, a)); }
        if (Es(p, "AND")) {
            // the upper bound of a BETWEEN
            const int b = Anterior(v, a);
            const int c2 = b >= 0 ? Anterior(v, b) : -1;
            if (b >= 0 && c2 >= 0 && Es(v[c2], "BETWEEN")) { comparacion = true; otro = columna(Anterior(v, c2)); }
        }
    }
    if (!comparacion && d >= 0 && esOperador(v[d])) { comparacion = true; otro = columna(Siguiente(v, d)); }
    if (comparacion && c.esFecha && !otro.isEmpty() && !c.esFecha(QString(), otro)) comparacion = false;
    if (comparacion && !v[i].asignacion) {
        const QString iso = FechaIso(Contenido(v[i].s));
        if (!iso.isEmpty()) v[i].s = iso;
    }
    return true;
}

// SQLite adds texts as numbers: a join of texts with + must be written another way.
bool ReglaSumaDeTextos(Contexto& c, int& i) {
    if (!EsSim(c.v[i], "+")) return false;
    const int a = Anterior(c.v, i), b = Siguiente(c.v, i);
    if ((a >= 0 && c.v[a].t == TT::Cadena) || (b >= 0 && c.v[b].t == TT::Cadena))
        NoTraducible(QStringLiteral("Concatenación de textos con + (use la concatenación del dialecto)"), c.orig);
    return true;
}

// Table hints WITH (NOLOCK, ...) are removed.
bool ReglaSugerenciaWith(Contexto& c, int& i) {
    int k;
    if (!Es(c.v[i], "WITH") || !EsLlamada(c.v, i, &k)) return false;
    const int fin = FinSugerencia(c.v, k);
    if (fin < 0) return false;
    Borrar(c.v, i, fin);
    --i;
    return true;
}

// @@IDENTITY and SCOPE_IDENTITY() -> the dialect's last identity.
bool ReglaIdentidad(Contexto& c, int& i) {
    if (Es(c.v[i], "@@IDENTITY")) {
        c.v[i].s = c.d.UltimaIdentidad();
        return true;
    }
    int k;
    if (!Es(c.v[i], "SCOPE_IDENTITY") || !EsLlamada(c.v, i, &k)) return false;
    Reemplazar(c.v, i, Cierre(c.v, k), c.d.UltimaIdentidad());
    return true;
}

// ISNULL( -> the dialect's.
bool ReglaSiNulo(Contexto& c, int& i) {
    if (!Es(c.v[i], "ISNULL") || !EsLlamada(c.v, i)) return false;
    c.v[i].s = c.d.SiNulo();
    return true;
}

// GETDATE() -> the dialect's local time.
bool ReglaAhora(Contexto& c, int& i) {
    int k;
    if (!Es(c.v[i], "GETDATE") || !EsLlamada(c.v, i, &k)) return false;
    Reemplazar(c.v, i, Cierre(c.v, k), c.d.Ahora());
    return true;
}

// LEN(x) -> the dialect's length of RTRIM(x): LEN ignores trailing blanks.
bool ReglaLongitud(Contexto& c, int& i) {
    int k;
    if (!Es(c.v[i], "LEN") || !EsLlamada(c.v, i, &k)) return false;
    const int fin = Cierre(c.v, k);
    c.v[i].s = c.d.Longitud();
    c.v.insert(fin, Tok{TT::Simbolo, QStringLiteral(")")});
    // separate tokens, so that later rules (TOP's scope) count this parenthesis
    c.v.insert(k + 1, Tok{TT::Simbolo, QStringLiteral("(")});
    c.v.insert(k + 1, Tok{TT::Palabra, QStringLiteral("RTRIM")});
    return true;
}

// CHARINDEX(a, b) -> the dialect's position of a in b.
bool ReglaCharindex(Contexto& c, int& i) {
    int k;
    if (!Es(c.v[i], "CHARINDEX") || !EsLlamada(c.v, i, &k)) return false;
    const int fin = Cierre(c.v, k);
    const auto args = Argumentos(c.v, k, fin);
    if (args.size() != 2) NoTraducible(QStringLiteral("CHARINDEX con posición inicial no se puede traducir"), c.orig);
    Reemplazar(c.v, i, fin, c.d.Posicion(Rango(c.v, args[1]), Rango(c.v, args[0])));
    return true;
}

// CONVERT(type, x[, style]) -> CAST, strftime or the dialect's date from text; other styles fail.
bool ReglaConvert(Contexto& c, int& i) {
    int k;
    if (!Es(c.v[i], "CONVERT") || !EsLlamada(c.v, i, &k)) return false;
    const int fin = Cierre(c.v, k);
    const auto args = Argumentos(c.v, k, fin);
    const QString tipo = args.isEmpty() ? QString() : Rango(c.v, args[0]).toUpper();
    const QString expr = args.size() > 1 ? Rango(c.v, args[1]) : QString();
    const QString estilo = args.size() > 2 ? Rango(c.v, args[2]) : QString();
    QString txt;
    const bool texto = tipo.contains(QLatin1String("CHAR"));
    const bool fecha = tipo.contains(QLatin1String("DATE"));
    if (args.size() == 2 && !fecha) txt = QStringLiteral("CAST(%1 AS %2)").arg(expr, tipo);
    else if (texto && estilo == QLatin1String("103")) txt = QStringLiteral("strftime('%d/%m/%Y', %1)").arg(expr);
    else if (texto && estilo == QLatin1String("108")) txt = QStringLiteral("strftime('%H:%M:%S', %1)").arg(expr);
    else if (texto && estilo == QLatin1String("112")) txt = QStringLiteral("strftime('%Y%m%d', %1)").arg(expr);
    else if (fecha && (args.size() == 2 || estilo == QLatin1String("103"))) txt = c.d.FechaDeTexto(expr);
    if (txt.isEmpty()) NoTraducible(QStringLiteral("CONVERT no se puede traducir"), c.orig);
    Reemplazar(c.v, i, fin, txt);
    return true;
}

// Date arithmetic and text surgery have no translation.
bool ReglaFuncionesSinTraduccion(Contexto& c, int& i) {
    static const QSet<QString> funciones = {QStringLiteral("DATEADD"), QStringLiteral("DATEDIFF"), QStringLiteral("DATEPART"),
                                            QStringLiteral("DATENAME"), QStringLiteral("STUFF"), QStringLiteral("PATINDEX")};
    if (c.v[i].t != TT::Palabra || !funciones.contains(c.v[i].s.toUpper()) || !EsLlamada(c.v, i)) return false;
    NoTraducible(QStringLiteral("%1 no se puede traducir").arg(c.v[i].s.toUpper()), c.orig);
}

// Old-style hint "T (NOLOCK)" after a table name is removed.
bool ReglaSugerenciaAntigua(Contexto& c, int& i) {
    int k;
    if (c.v[i].t != TT::Palabra || Encabezados().contains(c.v[i].s.toUpper()) || !EsLlamada(c.v, i, &k)) return false;
    const int fin = FinSugerencia(c.v, k);
    if (fin < 0) return false;
    Borrar(c.v, k, fin);
    return true;
}

// Date texts written into date columns are stored as ISO text.
bool ReglaFechasEnColumnas(Contexto& c) {
    if (c.esFecha && (c.w0 == QLatin1String("INSERT") || c.w0 == QLatin1String("UPDATE"))) FechasEnColumnas(c.v, c.esFecha);
    return false;
}

// Text columns that a CREATE TABLE or ALTER TABLE ... ADD defines get the
// dialect's collation, as the demo schema declares on its own: the program
// relies on SQL Server's comparison that ignores case and trailing blanks.
bool ReglaColumnasDeTexto(Contexto& c) {
    const QString col = c.d.Intercalacion();
    if (col.isEmpty() || (c.w0 != QLatin1String("CREATE") && c.w0 != QLatin1String("ALTER")) || c.w1 != QLatin1String("TABLE")) return false;
    QVector<Tok>& v = c.v;
    static const QSet<QString> textos = {QStringLiteral("CHAR"), QStringLiteral("VARCHAR"), QStringLiteral("NCHAR"),
                                         QStringLiteral("NVARCHAR"), QStringLiteral("TEXT"), QStringLiteral("NTEXT"),
                                         QStringLiteral("CHARACTER"), QStringLiteral("CLOB")};
    static const QSet<QString> restricciones = {QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"), QStringLiteral("FOREIGN"),
                                                QStringLiteral("UNIQUE"), QStringLiteral("CHECK"), QStringLiteral("INDEX")};
    // The column definitions: [from, to) token ranges.
    QVector<QPair<int, int>> definiciones;
    if (c.w0 == QLatin1String("CREATE")) {
        int abre = -1;
        for (int i = 0; i < v.size(); ++i) if (EsSim(v[i], "(")) { abre = i; break; }
        if (abre < 0) return false;   // CREATE TABLE ... AS SELECT
        definiciones = Argumentos(v, abre, Cierre(v, abre));
    } else {
        int add = -1;
        for (int i = 0; i < v.size(); ++i) if (Es(v[i], "ADD")) { add = i; break; }
        if (add < 0) return false;
        int desde = Siguiente(v, add);
        if (desde >= 0 && Es(v[desde], "COLUMN")) desde = Siguiente(v, desde);
        if (desde < 0) return false;
        definiciones.push_back({desde, int(v.size())});
    }
    // Right to left, so that the insertions do not move the ranges still to do.
    for (int n = definiciones.size() - 1; n >= 0; --n) {
        const auto [desde, hasta] = definiciones[n];
        QVector<int> sig;
        for (int j = desde; j < hasta; ++j) if (Significativo(v[j])) sig << j;
        if (sig.size() < 2 || (v[sig[0]].t == TT::Palabra && restricciones.contains(v[sig[0]].s.toUpper()))) continue;
        if (v[sig[1]].t != TT::Palabra || !textos.contains(v[sig[1]].s.toUpper())) continue;
        bool yaTiene = false;
        for (int j : sig) if (Es(v[j], "COLLATE")) yaTiene = true;
        if (yaTiene) continue;
        int fin = sig[1];   // after the type and its length
        const int k = Siguiente(v, fin);
        if (k >= 0 && k < hasta && EsSim(v[k], "(")) fin = Cierre(v, k);
        v.insert(fin + 1, Tok{TT::Palabra, QStringLiteral(" COLLATE ") + col});
    }
    return false;
}

// A text function over a column loses the column's collation in SQLite, so
// "LTRIM(RTRIM(CODIGO)) = 'ab'" would compare case-sensitively; on the suite's
// server it keeps the column's. Compared results get the dialect's collation.
bool ReglaIntercalacionComparada(Contexto& c) {
    const QString col = c.d.Intercalacion();
    if (col.isEmpty()) return false;
    QVector<Tok>& v = c.v;
    static const QSet<QString> funcionesTexto = {QStringLiteral("LTRIM"), QStringLiteral("RTRIM"), QStringLiteral("TRIM"),
                                                 QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("IFNULL"),
                                                 QStringLiteral("COALESCE"), QStringLiteral("SUBSTR"), QStringLiteral("SUBSTRING"),
                                                 QStringLiteral("REPLACE")};
    auto comparacion = [&](int j) {
        if (j < 0 || v[j].t != TT::Simbolo) return false;
        static const QSet<QString> ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
                                          QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
        return ops.contains(v[j].s);
    };
    for (int i = 0; i < v.size(); ++i) {
        int k;
        if (v[i].t != TT::Palabra || !funcionesTexto.contains(v[i].s.toUpper()) || !EsLlamada(v, i, &k)) continue;
        const int fin = Cierre(v, k);
        if (comparacion(Anterior(v, i)) || comparacion(Siguiente(v, fin))) {
            // separate tokens, so that later rules still see the parenthesis
            v.insert(fin + 1, Tok{TT::Simbolo, QStringLiteral(")")});
            v.insert(fin + 1, Tok{TT::Palabra, col});
            v.insert(fin + 1, Tok{TT::Blanco, QStringLiteral(" ")});
            v.insert(fin + 1, Tok{TT::Palabra, QStringLiteral("COLLATE")});
            v.insert(fin + 1, Tok{TT::Blanco, QStringLiteral(" ")});
            v.insert(i, Tok{TT::Simbolo, QStringLiteral("(")});
            i = fin + 6;
        } else {
            i = fin;
        }
    }
    return false;
}

// TOP n [PERCENT] -> LIMIT, innermost (rightmost) first so each scope is already translated.
bool ReglaTopALimit(Contexto& c) {
    QVector<Tok>& v = c.v;
    for (int i = v.size() - 1; i >= 0; --i) {
        if (!Es(v[i], "TOP")) continue;
        int a = Anterior(v, i);
        if (a >= 0 && (Es(v[a], "DISTINCT") || Es(v[a], "ALL"))) a = Anterior(v, a);
        if (a < 0 || !Es(v[a], "SELECT")) {
            if (a >= 0 && (Es(v[a], "UPDATE") || Es(v[a], "DELETE") || Es(v[a], "INSERT")))
                NoTraducible(QStringLiteral("TOP fuera de un SELECT no se puede traducir"), c.orig);
            continue;
        }
        ReglaTop(v, i, c.orig);
    }
    return false;
}

// The table: statement rules before the tokens, token rules in order, statement rules after.
const ReglaSentencia kReglasAntes[] = {ReglaParentesis, ReglaTransaccion, ReglaOpcionesSesion, ReglaSinTraduccion,
                                       ReglaDeleteSinFrom, ReglaMarcaAsignaciones};
const ReglaToken kReglasToken[] = {ReglaPropietario, ReglaCorchetes, ReglaFechaNumeral, ReglaFechaComparada,
                                   ReglaSumaDeTextos, ReglaSugerenciaWith, ReglaIdentidad, ReglaSiNulo, ReglaAhora,
                                   ReglaLongitud, ReglaCharindex, ReglaConvert, ReglaFuncionesSinTraduccion,
                                   ReglaSugerenciaAntigua};
const ReglaSentencia kReglasDespues[] = {ReglaFechasEnColumnas, ReglaColumnasDeTexto, ReglaIntercalacionComparada, ReglaTopALimit};

// Applies the rules to one statement; returns the kind and the SQLite text.
SentenciaTraducida TraducirUna(QVector<Tok> v, const Dialecto& d, const EsColumnaFecha& esFecha) {
    SentenciaTraducida r;
    r.original = Texto(v).trimmed();
    QStringList palabras;
    for (const Tok& t : v) {
        if (!Significativo(t)) continue;
        palabras << (t.t == TT::Palabra ? t.s.toUpper() : QString());
        if (palabras.size() == 2) break;
    }
    if (palabras.isEmpty()) return r;
    Contexto c{v, r.original, d, esFecha, palabras.value(0), palabras.value(1), r};
    for (ReglaSentencia regla : kReglasAntes)
        if (regla(c)) return r;
    for (int i = 0; i < v.size(); ++i)
        for (ReglaToken regla : kReglasToken)
            if (regla(c, i)) break;
    for (ReglaSentencia regla : kReglasDespues)
        if (regla(c)) return r;
    r.texto = Texto(v).trimmed();
    return r;
}

}  // namespace

QVector<SentenciaTraducida> TraducirSQLite(const QString& sqlServer, const Dialecto& dialecto, const EsColumnaFecha& esFecha) {
    QVector<SentenciaTraducida> r;
    for (const auto& s : Dividir(Tokenizar(sqlServer))) {
        SentenciaTraducida t = TraducirUna(s, dialecto, esFecha);
        if (t.clase == SentenciaTraducida::Normal && t.texto.isEmpty()) continue;
        r.push_back(std::move(t));
    }
    return r;
}

}  // namespace db
