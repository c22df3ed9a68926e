/*
 * Turns a report's selection formula into a parameterised SQL condition, and its sort items into
 * resolved columns. Traductor first cuts the whole formula into tokens ending in a Fin token. It
 * then parses them by recursive descent: expresion, conjuncion, negacion, comparacion and operando
 * share the cursor k_ and append each literal to params_ as its "?" is written. Every fault throws
 * rt::ErrorEjecucion with errrpt::SeleccionInvalida and a 1-based position. TraducirOrden checks
 * each +{..} or -{..} item on its own and resolves it through the same kind of resolver.
 */
#include "platform/report_engine/formula_seleccion.h"

#include "platform/runtime.h"

#include <QDate>
#include <QDateTime>

namespace rpt {

namespace {

// Nesting limit counted in negacion, where each NOT and each parenthesis adds one level.
constexpr int kProfundidadMaxima = 200;

// A formula as a message shows it: a very long one is cut.
QString Resumida(const QString& f) { return f.size() > 300 ? f.left(300) + QStringLiteral("…") : f; }

// Menos is kept apart from Op because a minus only ever prefixes a number; Fin is the sentinel
// that keeps actual() inside toks_.
enum class Tok { Campo, Texto, Numero, Palabra, Op, AbreP, CierraP, Coma, Menos, Fin };

struct Token {
    Tok tipo;
    QString texto;   // field "vista.campo", text value, number text, word, operator
    // The Fin token gets the formula's length plus one, so "expected ..." errors at the end point
    // just past the last character.
    int pos = 0;     // 1-based position in the formula
};

// Single use: Traducir tokenizes once and toks_, k_ and params_ are never reset.
class Traductor {
public:
    Traductor(const QString& formula, const ResolverCampo& resolver) : f_(formula), resolver_(resolver) {}

    CondicionSql Traducir() {
        tokenizar();
        // Only the Fin token means the formula held nothing but blanks, so there is no condition
        // and no parameters.
        if (toks_.size() == 1) return {};
        CondicionSql out;
        out.sql = expresion();
        // After a full expression only Fin may remain; "{v.a} = 1 2" fails here at the "2".
        if (actual().tipo != Tok::Fin) falla(QStringLiteral("sobra \"%1\" en la posición %2").arg(actual().texto).arg(actual().pos));
        out.parametros = params_;
        return out;
    }

    // Splits at the first dot. A missing resolver or an empty answer both mean the field is
    // unknown.
    QString Campo(const QString& vistaCampo, int pos) {
        const QString vista = vistaCampo.section(QLatin1Char('.'), 0, 0);
        const QString campo = vistaCampo.section(QLatin1Char('.'), 1);
        const QString sql = resolver_ ? resolver_(vista, campo) : QString();
        if (sql.isEmpty()) falla(QStringLiteral("el campo {%1} no existe en el reporte (posición %2)").arg(vistaCampo).arg(pos));
        return sql;
    }

    [[noreturn]] void falla(const QString& problema) const {
        throw rt::ErrorEjecucion(errrpt::SeleccionInvalida,
                                 QStringLiteral("La fórmula de selección \"%1\" no es válida: %2.").arg(Resumida(f_.trimmed()), problema),
                                 QStringLiteral("MotorReportes"));
    }

    void tokenizar() {
        const int n = f_.size();
        int i = 0;
        while (i < n) {
            const QChar c = f_[i];
            const int pos = i + 1;
            if (c.isSpace()) { ++i; continue; }
            if (c == QLatin1Char('{')) {
                // The name runs to the first '}'. It needs exactly one dot, and each part must
                // start with a letter or '_'. Any character above 127 is rejected, so accented
                // letters fail even though isLetter accepts them.
                const int fin = f_.indexOf(QLatin1Char('}'), i);
                if (fin < 0) falla(QStringLiteral("falta la llave de cierre del campo de la posición %1").arg(pos));
                QString nombre = f_.mid(i + 1, fin - i - 1).trimmed();
                const QStringList partes = nombre.split(QLatin1Char('.'));
                bool ok = partes.size() == 2;
                for (const QString& p : partes) {
                    const QString t = p.trimmed();
                    if (t.isEmpty() || !(t[0].isLetter() || t[0] == QLatin1Char('_'))) ok = false;
                    // Column names of the suite may hold blanks and dashes ({MV_ASIENTOS.NUMERO ASIENTO}).
                    for (QChar ch : t)
                        if (!(ch.isLetterOrNumber() || ch == QLatin1Char('_') || ch == QLatin1Char(' ') || ch == QLatin1Char('-')) ||
                            ch.unicode() > 127)
                            ok = false;
                }
                if (!ok) falla(QStringLiteral("el campo {%1} debe escribirse {vista.campo} (posición %2)").arg(nombre).arg(pos));
                // The stored text is the two trimmed parts rejoined, so "{ v . c }" becomes "v.c".
                toks_.push_back({Tok::Campo, partes[0].trimmed() + QLatin1Char('.') + partes[1].trimmed(), pos});
                i = fin + 1;
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                QString valor;
                int j = i + 1;
                bool cerrado = false;
                while (j < n) {
                    if (f_[j] == c) {
                        // Either quote delimits a text, and doubling it inside yields one quote:
                        // 'O''Brien' gives O'Brien.
                        if (j + 1 < n && f_[j + 1] == c) { valor += c; j += 2; continue; }
                        cerrado = true;
                        break;
                    }
                    valor += f_[j++];
                }
                if (!cerrado) falla(QStringLiteral("falta la comilla de cierre del texto de la posición %1").arg(pos));
                toks_.push_back({Tok::Texto, valor, pos});
                i = j + 1;
            } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && f_[i + 1].isDigit())) {
                int j = i;
                bool punto = false;
                while (j < n && (f_[j].isDigit() || (f_[j] == QLatin1Char('.') && !punto))) {
                    if (f_[j] == QLatin1Char('.')) punto = true;
                    ++j;
                }
                // A letter or '_' right after the digits, as in "12abc", is an error rather than a
                // number followed by a word.
                if (j < n && (f_[j].isLetter() || f_[j] == QLatin1Char('_')))
                    falla(QStringLiteral("número mal escrito en la posición %1").arg(pos));
                toks_.push_back({Tok::Numero, f_.mid(i, j - i), pos});
                i = j;
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                int j = i;
                while (j < n && (f_[j].isLetterOrNumber() || f_[j] == QLatin1Char('_'))) ++j;
                toks_.push_back({Tok::Palabra, f_.mid(i, j - i), pos});
                i = j;
            } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
                QString op(c);
                if (i + 1 < n && c == QLatin1Char('<') && (f_[i + 1] == QLatin1Char('>') || f_[i + 1] == QLatin1Char('='))) op += f_[i + 1];
                else if (i + 1 < n && c == QLatin1Char('>') && f_[i + 1] == QLatin1Char('=')) op += f_[i + 1];
                toks_.push_back({Tok::Op, op, pos});
                i += op.size();
            } else if (c == QLatin1Char('(')) { toks_.push_back({Tok::AbreP, QStringLiteral("("), pos}); ++i; }
            else if (c == QLatin1Char(')')) { toks_.push_back({Tok::CierraP, QStringLiteral(")"), pos}); ++i; }
            else if (c == QLatin1Char(',')) { toks_.push_back({Tok::Coma, QStringLiteral(","), pos}); ++i; }
            else if (c == QLatin1Char('-') && !(i + 1 < n && f_[i + 1] == QLatin1Char('-'))) { toks_.push_back({Tok::Menos, QStringLiteral("-"), pos}); ++i; }
            else falla(QStringLiteral("carácter inesperado \"%1\" en la posición %2").arg(f_.mid(i, c == QLatin1Char('-') ? 2 : 1)).arg(pos));
        }
        toks_.push_back({Tok::Fin, QStringLiteral("fin de la fórmula"), n + 1});
    }

    const Token& actual() const { return toks_[k_]; }
    bool esPalabra(const QString& w) const {
        return actual().tipo == Tok::Palabra && actual().texto.compare(w, Qt::CaseInsensitive) == 0;
    }
    // Consumes the current token only if it has kind t; otherwise fails, naming what was expected
    // and what was found.
    void espera(Tok t, const QString& que) {
        if (actual().tipo != t)
            falla(QStringLiteral("se esperaba %1 en la posición %2 y hay \"%3\"").arg(que).arg(actual().pos).arg(actual().texto));
        ++k_;
    }

    // Precedence goes OR, then AND, then NOT. The output keeps the formula's parentheses and
    // keyword order, so the SQL groups the same way.
    QString expresion() {
        QString s = conjuncion();
        while (esPalabra(QStringLiteral("OR"))) { ++k_; s += QStringLiteral(" OR "); s += conjuncion(); }
        return s;
    }
    QString conjuncion() {
        QString s = negacion();
        while (esPalabra(QStringLiteral("AND"))) { ++k_; s += QStringLiteral(" AND "); s += negacion(); }
        return s;
    }
    // Every recursion of the grammar (a parenthesis, a NOT) passes through here:
    // one depth limit keeps a hostile formula from exhausting the stack.
    QString negacion() {
        // Nested levels are counted cumulatively: "NOT (NOT x)" reaches 3. On failure the count is
        // not unwound, because the whole parse is abandoned.
        if (++profundidad_ > kProfundidadMaxima)
            falla(QStringLiteral("anida más de %1 paréntesis o NOT (posición %2)").arg(kProfundidadMaxima).arg(actual().pos));
        if (esPalabra(QStringLiteral("NOT"))) {
            ++k_;
            QString s = QStringLiteral("NOT ") + negacion();
            --profundidad_;
            return s;
        }
        QString s;
        if (actual().tipo == Tok::AbreP) {
            ++k_;
            s = QLatin1Char('(') + expresion() + QLatin1Char(')');
            espera(Tok::CierraP, QStringLiteral("\")\""));
        } else {
            s = comparacion();
        }
        --profundidad_;
        return s;
    }

    // One side of a comparison: either the field's SQL, or a literal value. esDia marks a
    // Date(...) value.
    struct Operando {
        bool esCampo = false;
        QString sql;      // field SQL
        QVariant valor;   // literal
        bool esDia = false;
        int pos = 0;
    };

    // Reads a possibly negative integer for a Date argument. Decimals are rejected, and text that
    // toInt cannot hold fails as out of range.
    int entero(const QString& que) {
        bool negativo = false;
        if (actual().tipo == Tok::Menos) { negativo = true; ++k_; }
        if (actual().tipo != Tok::Numero || actual().texto.contains(QLatin1Char('.')))
            falla(QStringLiteral("se esperaba %1 (un número entero) en la posición %2").arg(que).arg(actual().pos));
        bool ok = false;
        const int v = actual().texto.toInt(&ok);
        if (!ok) falla(QStringLiteral("número fuera de rango en la posición %1").arg(actual().pos));
        ++k_;
        return negativo ? -v : v;
    }

    Operando operando() {
        Operando o;
        o.pos = actual().pos;
        const Token t = actual();
        switch (t.tipo) {
        case Tok::Campo: ++k_; o.esCampo = true; o.sql = Campo(t.texto, t.pos); return o;
        case Tok::Texto: ++k_; o.valor = t.texto; return o;
        case Tok::Numero:
        case Tok::Menos: {
            bool negativo = false;
            if (t.tipo == Tok::Menos) {
                ++k_;
                negativo = true;
                if (actual().tipo != Tok::Numero) falla(QStringLiteral("se esperaba un número en la posición %1").arg(actual().pos));
            }
            const QString num = actual().texto;
            ++k_;
            // A number with a dot becomes a double; one without becomes a qlonglong, so "-5" gives
            // -5. Spaces between minus and digits are allowed because they are separate tokens.
            if (num.contains(QLatin1Char('.'))) o.valor = (negativo ? -1 : 1) * num.toDouble();
            else {
                bool ok = false;
                const qlonglong v = num.toLongLong(&ok);
                if (!ok) falla(QStringLiteral("número fuera de rango en la posición %1").arg(o.pos));
                o.valor = negativo ? -v : v;
            }
            return o;
        }
        // Date takes three integers and DateTime takes six, separated by commas and checked one by
        // one through espera.
        case Tok::Palabra: {
            const bool esFecha = t.texto.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0;
            const bool esFechaHora = t.texto.compare(QLatin1String("DateTime"), Qt::CaseInsensitive) == 0;
            if (!esFecha && !esFechaHora)
                falla(QStringLiteral("\"%1\" no se reconoce en la posición %2").arg(t.texto).arg(t.pos));
            ++k_;
            espera(Tok::AbreP, QStringLiteral("\"(\""));
            const int y = entero(QStringLiteral("el año"));
            espera(Tok::Coma, QStringLiteral("\",\""));
            const int m = entero(QStringLiteral("el mes"));
            espera(Tok::Coma, QStringLiteral("\",\""));
            const int d = entero(QStringLiteral("el día"));
            int h = 0, mi = 0, s = 0;
            if (esFechaHora) {
                espera(Tok::Coma, QStringLiteral("\",\""));
                h = entero(QStringLiteral("la hora"));
                espera(Tok::Coma, QStringLiteral("\",\""));
                mi = entero(QStringLiteral("los minutos"));
                espera(Tok::Coma, QStringLiteral("\",\""));
                s = entero(QStringLiteral("los segundos"));
            }
            espera(Tok::CierraP, QStringLiteral("\")\""));
            const QDate fecha(y, m, d);
            const QTime hora(h, mi, s);
            // QDate rejects impossible days such as Date(2024,2,30). Years below 100 are refused
            // too.
            if (!fecha.isValid() || y < 100) falla(QStringLiteral("la fecha de la posición %1 no existe").arg(t.pos));
            if (!hora.isValid()) falla(QStringLiteral("la hora de la posición %1 no existe").arg(t.pos));
            if (esFecha) { o.valor = fecha; o.esDia = true; }
            else o.valor = QDateTime(fecha, hora);
            return o;
        }
        default:
            falla(QStringLiteral("se esperaba un campo o un valor en la posición %1 y hay \"%2\"").arg(t.pos).arg(t.texto));
        }
    }

    // Exactly one operator joins two operands. Chains such as "a = b = c" leave an Op token that
    // Traducir reports as surplus.
    QString comparacion() {
        Operando a = operando();
        if (actual().tipo != Tok::Op)
            falla(QStringLiteral("se esperaba un operador de comparación en la posición %1 y hay \"%2\"").arg(actual().pos).arg(actual().texto));
        QString op = actual().texto;
        ++k_;
        Operando b = operando();
        // At least one side must be a field. Field against field needs no parameter.
        if (!a.esCampo && !b.esCampo) falla(QStringLiteral("la comparación de la posición %1 no nombra ningún campo").arg(a.pos));
        if (a.esCampo && b.esCampo) return a.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + b.sql;
        if (!a.esCampo) {
            // Value on the left: turn it around.
            std::swap(a, b);
            if (op == QLatin1String("<")) op = QStringLiteral(">");
            else if (op == QLatin1String(">")) op = QStringLiteral("<");
            else if (op == QLatin1String("<=")) op = QStringLiteral(">=");
            else if (op == QLatin1String(">=")) op = QStringLiteral("<=");
        }
        const QString f = a.sql;
        // Texts, numbers and DateTime values each add one parameter at the position of their "?".
        if (!b.esDia) {
            params_ << b.valor;
            return f + QLatin1Char(' ') + op + QStringLiteral(" ?");
        }
        // A day against a field that may carry a time: the whole day.
        const QDate d = b.valor.toDate();
        const QDate sig = d.addDays(1);
        if (op == QLatin1String("=")) { params_ << d << sig; return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(f); }
        if (op == QLatin1String("<>")) { params_ << d << sig; return QStringLiteral("(%1 < ? OR %1 >= ?)").arg(f); }
        if (op == QLatin1String("<")) { params_ << d; return f + QStringLiteral(" < ?"); }
        if (op == QLatin1String("<=")) { params_ << sig; return f + QStringLiteral(" < ?"); }
        if (op == QLatin1String(">")) { params_ << sig; return f + QStringLiteral(" >= ?"); }
        // Only >= is left: the day itself is the lower bound.
        params_ << d;
        return f + QStringLiteral(" >= ?");
    }

private:
    QString f_;
    // Held by reference, so the resolver must outlive the Traductor. TraducirSeleccion keeps both
    // within one call.
    const ResolverCampo& resolver_;
    std::vector<Token> toks_;
    size_t k_ = 0;
    int profundidad_ = 0;
    // Parameters are appended as the SQL text is built left to right, so their order matches the
    // "?" marks.
    QVariantList params_;
};

}  // namespace

// A blank formula returns an empty CondicionSql without parsing anything.
CondicionSql TraducirSeleccion(const QString& formula, const ResolverCampo& resolver) {
    if (formula.trimmed().isEmpty()) return {};
    Traductor t(formula, resolver);
    return t.Traducir();
}

std::vector<CampoOrden> TraducirOrden(const QStringList& campos, const ResolverCampo& resolver) {
    std::vector<CampoOrden> out;
    for (const QString& c : campos) {
        const QString s = c.trimmed();
        if (s.isEmpty()) continue;
        // Each item must start with '+' or '-', contain '{' and end with '}'; anything else
        // throws.
        if (!(s.startsWith(QLatin1Char('+')) || s.startsWith(QLatin1Char('-'))) || !s.endsWith(QLatin1Char('}')) ||
            s.indexOf(QLatin1Char('{')) < 0)
            throw rt::ErrorEjecucion(errrpt::SeleccionInvalida,
                                     QStringLiteral("El campo de orden \"%1\" no es válido: debe escribirse +{vista.campo} o -{vista.campo}.").arg(s),
                                     QStringLiteral("MotorReportes"));
        // dentro is the text between the first '{' and the final '}'. For "-{v.c}", dentro is
        // "v.c" and entre is empty; in "+x{v.c}", entre is "x", which fails below.
        const QString dentro = s.mid(s.indexOf(QLatin1Char('{')) + 1, s.size() - s.indexOf(QLatin1Char('{')) - 2).trimmed();
        const QString entre = s.mid(1, s.indexOf(QLatin1Char('{')) - 1);
        const QStringList partes = dentro.split(QLatin1Char('.'));
        if (!entre.trimmed().isEmpty() || partes.size() != 2)
            throw rt::ErrorEjecucion(errrpt::SeleccionInvalida,
                                     QStringLiteral("El campo de orden \"%1\" no es válido: debe escribirse +{vista.campo} o -{vista.campo}.").arg(s),
                                     QStringLiteral("MotorReportes"));
        const QString sql = resolver ? resolver(partes[0].trimmed(), partes[1].trimmed()) : QString();
        if (sql.isEmpty())
            throw rt::ErrorEjecucion(errrpt::SeleccionInvalida,
                                     QStringLiteral("El campo de orden \"%1\" no es válido: el campo {%2} no existe en el reporte.").arg(s, dentro),
                                     QStringLiteral("MotorReportes"));
        // The flag is true for a leading '-', the descending case. Items keep the order in which
        // they were listed.
        out.push_back({sql, s.startsWith(QLatin1Char('-'))});
    }
    return out;
}

}  // namespace rpt
