// The SQL translator's tokenizer and the split of a batch into statements.
#include "platform/database_traduccion_tokens.h"

#include "platform/database_backend.h"

#include <QRegularExpression>

namespace db::traduccion {

namespace {

// Besides letters and underscore, '@' and '#' may start a word, so a variable such as @x or a name
// such as #tmp is one token; '$' may only appear after the first character.
bool EsInicioPalabra(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#'); }
bool EsParteDePalabra(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') || c == QLatin1Char('$'); }

// Anchored at the start of the text it gets, so it only matches a literal that begins at the '#'.
// Examples: "#12/31/2020#" or "#1-2-2020 10:30#", with an optional time and blanks before the
// closing '#'.
const QRegularExpression& PatronFechaHash() {
    static const QRegularExpression re(QStringLiteral("^#[0-9]{1,4}[-/.][0-9]{1,2}[-/.][0-9]{1,4}(\\s+[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?)?\\s*#"));
    return re;
}

}  // namespace

// Marked noreturn, so callers can throw from any branch without returning a value. The description
// joins the reason with the trimmed statement.
[[noreturn]] void NoTraducible(const QString& motivo, const QString& sentencia) {
    throw rt::ErrorEjecucion(err::ErrorSintaxis,
                             QStringLiteral("%1 en la sentencia: %2").arg(motivo, sentencia.trimmed()),
                             QStringLiteral("SQLite"), err::NativoSintaxis, QStringLiteral("42000"));
}

QVector<Tok> Tokenizar(const QString& s) {
    QVector<Tok> v;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        const int ini = i;
        // A run of blanks becomes one token. `salto` records whether the run crossed a line break,
        // which is how Dividir finds the start of a line.
        if (c.isSpace()) {
            bool salto = false;
            while (i < n && s[i].isSpace()) {
                if (s[i] == QLatin1Char('\n') || s[i] == QLatin1Char('\r')) salto = true;
                ++i;
            }
            v.push_back({TT::Blanco, s.mid(ini, i - ini), salto});
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n') && s[i] != QLatin1Char('\r')) ++i;
            v.push_back({TT::Comentario, s.mid(ini, i - ini)});
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            // An unclosed block comment swallows the rest of the text.
            const int fin = s.indexOf(QLatin1String("*/"), i + 2);
            i = fin < 0 ? n : fin + 2;
            v.push_back({TT::Comentario, s.mid(ini, i - ini)});
        } else if (c == QLatin1Char('\'') || (c == QLatin1Char('N') && i + 1 < n && s[i + 1] == QLatin1Char('\''))) {
            if (c == QLatin1Char('N')) ++i;
            ++i;
            while (i < n) {
                if (s[i] == QLatin1Char('\'')) {
                    // A doubled quote is an escaped quote and stays inside the literal. A literal
                    // that is never closed runs to the end of the text.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            QString lit = s.mid(ini, i - ini);
            // Because the prefix is removed, the rebuilt text is one character shorter for each
            // N'...' literal.
            if (lit.startsWith(QLatin1Char('N'))) lit = lit.mid(1);   // N'...' is plain text here
            v.push_back({TT::Cadena, lit});
        } else if (c == QLatin1Char('[')) {
            ++i;
            while (i < n) {
                if (s[i] == QLatin1Char(']')) {
                    // "]]" is an escaped bracket inside the name. The token keeps its brackets, as
                    // a double-quoted name keeps its quotes.
                    if (i + 1 < n && s[i + 1] == QLatin1Char(']')) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            v.push_back({TT::Nombre, s.mid(ini, i - ini)});
        } else if (c == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (s[i] == QLatin1Char('"')) {
                    if (i + 1 < n && s[i + 1] == QLatin1Char('"')) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            v.push_back({TT::Nombre, s.mid(ini, i - ini)});
        } else if (c == QLatin1Char('#') && PatronFechaHash().match(s.mid(i, 40)).hasMatch()) {
            const auto m = PatronFechaHash().match(s.mid(i, 40));
            i += m.capturedLength();
            v.push_back({TT::FechaHash, s.mid(ini, i - ini)});
        } else if (EsInicioPalabra(c)) {
            while (i < n && EsParteDePalabra(s[i])) ++i;
            v.push_back({TT::Palabra, s.mid(ini, i - ini)});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.'))) ++i;
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E')) && i + 1 < n &&
                (s[i + 1].isDigit() || ((s[i + 1] == QLatin1Char('+') || s[i + 1] == QLatin1Char('-')) && i + 2 < n && s[i + 2].isDigit()))) {
                i += 2;
                while (i < n && s[i].isDigit()) ++i;
            }
            v.push_back({TT::Numero, s.mid(ini, i - ini)});
        } else {
            // These pairs become one symbol when they appear together; anything else is a single
            // character. For example "<>" is one token, while "=<" gives "=" then "<".
            static const char* dobles[] = {"<=", ">=", "<>", "!=", "||", "!<", "!>"};
            QString sim(c);
            for (const char* d : dobles) {
                if (i + 1 < n && c == QLatin1Char(d[0]) && s[i + 1] == QLatin1Char(d[1])) { sim = QString::fromLatin1(d); break; }
            }
            i += sim.size();
            v.push_back({TT::Simbolo, sim});
        }
    }
    return v;
}

QString Texto(const QVector<Tok>& v) {
    QString r;
    for (const auto& t : v) r += t.s;
    return r;
}

// Index of the ")" matching the "(" at i, -1 when unbalanced.
int Cierre(const QVector<Tok>& v, int i) {
    // Only symbol tokens count, so parentheses inside strings, names or comments are ignored.
    // Example: "f(a(b))" with i at the first "(" has depths 1, 2, 1, 0, and the last ")" is
    // returned.
    int prof = 0;
    for (int j = i; j < v.size(); ++j) {
        if (EsSim(v[j], "(")) ++prof;
        else if (EsSim(v[j], ")")) { if (--prof == 0) return j; }
    }
    return -1;
}

// ---- splitting a batch into statements ---------------------------------------------

const QSet<QString>& Encabezados() {
    // Dividir uses this set. When one of these words opens a line after the current statement
    // already has a first word, it starts a new statement.
    static const QSet<QString> s = {QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                    QStringLiteral("BEGIN"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
                                    QStringLiteral("CREATE"), QStringLiteral("DROP"), QStringLiteral("ALTER"),
                                    QStringLiteral("TRUNCATE"), QStringLiteral("EXEC"), QStringLiteral("EXECUTE"),
                                    QStringLiteral("DECLARE"), QStringLiteral("PRINT"), QStringLiteral("IF"),
                                    QStringLiteral("WHILE")};
    return s;
}

// A batch is cut at a ";" outside parentheses, at a GO that opens a line, and at a header word
// that opens a line. Blanks and comments stay with the statement in progress. A piece holding only
// blanks and comments is dropped, and so are the ";" and GO tokens themselves.
QVector<QVector<Tok>> Dividir(const QVector<Tok>& v) {
    QVector<QVector<Tok>> r;
    QVector<Tok> act;
    int prof = 0;
    QString primera;          // first word of the current statement
    bool conSet = false, conValues = false;
    // Besides storing the statement, this resets the per-statement state that the SELECT and SET
    // rules below rely on.
    auto cerrar = [&] {
        bool hay = false;
        for (const auto& t : act) if (Significativo(t)) { hay = true; break; }
        if (hay) r.push_back(act);
        act.clear();
        primera.clear();
        conSet = conValues = false;
    };
    bool inicioLinea = true;
    for (int i = 0; i < v.size(); ++i) {
        const Tok& t = v[i];
        if (t.t == TT::Blanco) {
            if (t.salto) inicioLinea = true;
            act.push_back(t);
            continue;
        }
        if (t.t == TT::Comentario) { act.push_back(t); continue; }
        // True for the first significant token after a line break or at the start of the batch.
        // Comments do not clear it, so a word after a block comment at the start of a line still
        // counts as opening the line.
        const bool alInicio = inicioLinea;
        inicioLinea = false;
        if (EsSim(t, "(")) ++prof;
        // Clamped at zero, so a stray ")" cannot leave the depth negative and stop later cuts.
        if (EsSim(t, ")")) prof = std::max(0, prof - 1);
        if (prof == 0 && EsSim(t, ";")) { cerrar(); continue; }
        // GO only cuts when the next token is a line break, a comment, or nothing. "GO 5" is
        // followed by a blank without a break, so it stays in the statement.
        if (prof == 0 && alInicio && Es(t, "GO")) {
            const int sig = i + 1 < v.size() ? i + 1 : -1;
            if (sig < 0 || (v[sig].t == TT::Blanco && v[sig].salto) || v[sig].t == TT::Comentario) { cerrar(); continue; }
        }
        // The first word of a statement never cuts. This stops a header word from closing an empty
        // statement.
        if (prof == 0 && t.t == TT::Palabra && !primera.isEmpty()) {
            const QString w = t.s.toUpper();
            bool corta = false;
            if (alInicio && Encabezados().contains(w)) corta = true;
            // A SELECT at the start of a line continues the statement in these cases: after UNION,
            // ALL, EXCEPT, INTERSECT or AS; in an INSERT that has not seen VALUES (INSERT ...
            // SELECT); and inside a CREATE, DECLARE or IF statement.
            if (alInicio && w == QLatin1String("SELECT")) {
                const int ant = Anterior(act, act.size());
                const bool compuesto = ant >= 0 && (Es(act[ant], "UNION") || Es(act[ant], "ALL") || Es(act[ant], "EXCEPT") ||
                                                    Es(act[ant], "INTERSECT") || Es(act[ant], "AS"));
                const bool insercion = primera == QLatin1String("INSERT") && !conValues;
                corta = !compuesto && !insercion && primera != QLatin1String("CREATE") && primera != QLatin1String("DECLARE") &&
                        primera != QLatin1String("IF");
            }
            // "UPDATE t\nSET a=1" stays one statement. In "UPDATE t SET a=1\nSET NOCOUNT ON" the
            // second SET opens a new statement, because conSet is already true.
            if (alInicio && w == QLatin1String("SET")) corta = !(primera == QLatin1String("UPDATE") && !conSet);
            if (corta) cerrar();
        }
        if (primera.isEmpty() && t.t == TT::Palabra) primera = t.s.toUpper();
        // Counted only outside parentheses, so a SET or VALUES inside a subquery does not change
        // the rules above.
        if (prof == 0 && Es(t, "SET")) conSet = true;
        if (prof == 0 && Es(t, "VALUES")) conValues = true;
        act.push_back(t);
    }
    // Flushes the last statement, which need not end with ";" or GO.
    cerrar();
    return r;
}

}  // namespace db::traduccion
