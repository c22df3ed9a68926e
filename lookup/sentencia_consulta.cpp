/*
 * Builds the text of a lookup's SQL statement by one of three routes. A whole statement from the
 * caller gets the condition spliced in, a definition found by the BuscadorMascara supplies table,
 * columns and condition, or the column builder reads the table's field names through the
 * ListadorCampos. AgregaCondicion relies on BuscaClausulas, a single pass that finds the top-level
 * WHERE, GROUP BY and ORDER BY while skipping quotes, brackets, line comments and parenthesised
 * text. Keyword tests go through palabraEn, which rejects a match touching an identifier
 * character. ArmaSentenciaConsulta writes the wrapped Where and the chosen search column back into
 * the request.
 */
#include "lookup/sentencia_consulta.h"

#include "platform/runtime.h"

namespace lookup {

namespace {

// Besides letters and digits, _, @, # and $ count as identifier characters, so "@where" or
// "where#x" is not taken as the keyword.
bool esIdent(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('@') || c == QLatin1Char('#') || c == QLatin1Char('$'); }

// Whole word at i (case ignored), not inside a longer identifier.
bool palabraEn(const QString& s, int i, QLatin1StringView w) {
    // Too few characters are left for the word, so "whe" at the end of the text never matches
    // "where".
    if (i + w.size() > s.size()) return false;
    if (QStringView(s).mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
    // The character before the word must not belong to an identifier, so the "where" inside
    // "nowhere" is rejected.
    if (i > 0 && esIdent(s[i - 1])) return false;
    const int fin = i + int(w.size());
    return fin >= s.size() || !esIdent(s[fin]);
}

// The word after the blanks that follow position i is `w`.
bool sigueBy(const QString& s, int i) {
    while (i < s.size() && s[i].isSpace()) ++i;
    // Any whitespace, newlines included, may separate the keyword from BY, so "ORDER\r\n  BY x" is
    // found.
    return palabraEn(s, i, QLatin1StringView("by"));
}

}  // namespace

int TopDesdeValor(const QString& valor) {
    const double v = rt::Round(rt::Val(valor), 0);
    // Zero, negatives and values beyond the int range all give 1000, so the cast below cannot
    // overflow: "3000000000" gives 1000 and "25" gives 25.
    if (v <= 0 || v > 2147483647.0) return 1000;
    return static_cast<int>(v);
}

bool EsSentenciaCompleta(const QString& sql) {
    // Every position is scanned, quoted text included, so a whole-word select anywhere makes the
    // text a statement.
    for (int i = 0; i + 6 <= sql.size(); ++i)
        if (palabraEn(sql, i, QLatin1StringView("select"))) return true;
    return false;
}

QString EnvuelveWhere(const QString& where) {
    // A single character or a blank passes through unchanged. The "(" test is on the untrimmed
    // text, so " (a=1)" with a leading blank is wrapped again.
    if (rt::Trim(where).size() > 1 && !where.startsWith(QLatin1Char('(')))
        return QStringLiteral(" (") + where + QStringLiteral(") ");
    return where;
}

Clausulas BuscaClausulas(const QString& s) {
    Clausulas c;
    int prof = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        // Inside a quote, a doubled quote is an escaped one. The inner loop leaves i on the
        // closing quote and the outer ++i steps past it; an unclosed quote swallows the rest of
        // the text.
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            const QChar fin = ch;
            for (++i; i < s.size(); ++i) {
                if (s[i] == fin) {
                    if (i + 1 < s.size() && s[i + 1] == fin) { ++i; continue; }
                    break;
                }
            }
            continue;
        }
        if (ch == QLatin1Char('[')) {
            while (i < s.size() && s[i] != QLatin1Char(']')) ++i;
            continue;
        }
        if (ch == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
            while (i < s.size() && s[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (ch == QLatin1Char('(')) { ++prof; continue; }
        // A stray ")" never drives the depth negative, so it cannot hide the clauses that follow
        // it.
        if (ch == QLatin1Char(')')) { if (prof > 0) --prof; continue; }
        // Words inside parentheses are never taken, such as a subquery's WHERE: "SELECT * FROM
        // (SELECT a FROM t WHERE b=1) x" gives where = -1.
        if (prof != 0 || !ch.isLetter()) continue;
        // A later top-level WHERE overwrites an earlier one, GROUP BY keeps its first position and
        // ORDER BY its last. UNION starts over, so only the final branch counts.
        if (palabraEn(s, i, QLatin1StringView("where"))) c.where = i;
        else if (palabraEn(s, i, QLatin1StringView("group")) && sigueBy(s, i + 5)) { if (c.groupBy < 0) c.groupBy = i; }
        else if (palabraEn(s, i, QLatin1StringView("order")) && sigueBy(s, i + 5)) c.orderBy = i;
        else if (palabraEn(s, i, QLatin1StringView("union"))) c = Clausulas{};  // clauses of the last branch only
        // skip the rest of the word
        while (i + 1 < s.size() && esIdent(s[i + 1])) ++i;
    }
    return c;
}

QString AgregaCondicion(const QString& sentencia, const QString& where) {
    // A blank condition leaves the statement untouched.
    if (rt::Trim(where).isEmpty()) return sentencia;
    // The condition is appended as it stands, without scanning the statement.
    if (rt::InStr(where, QStringLiteral("WHERE")) > 0) return sentencia + where;  // the caller wrote the clause
    const Clausulas c = BuscaClausulas(sentencia);
    int cola = -1;
    // The tail starts at GROUP BY when it follows the WHERE, else at ORDER BY; cutting at GROUP BY
    // carries a later ORDER BY along. For example, "SELECT a FROM t WHERE x=1 GROUP BY a ORDER BY
    // a" with " (y=2) " becomes "SELECT a FROM t WHERE x=1 AND (y=2) GROUP BY a ORDER BY a".
    if (c.groupBy >= 0 && (c.where < 0 || c.groupBy > c.where)) cola = c.groupBy;
    else if (c.orderBy >= 0 && (c.where < 0 || c.orderBy > c.where)) cola = c.orderBy;
    if (c.where < 0 && cola < 0) return sentencia + QStringLiteral(" WHERE ") + where;
    const QString base = cola >= 0 ? sentencia.left(cola) : sentencia;
    const QString resto = cola >= 0 ? sentencia.mid(cola) : QString();
    QString r = rt::RTrim(base) + (c.where >= 0 ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + rt::Trim(where);
    if (!resto.isEmpty()) r += QLatin1Char(' ') + resto;
    return r;
}

SentenciaArmada ArmaSentenciaConsulta(PedidoSentencia& p, const BuscadorMascara& buscador, const ListadorCampos& listador) {
    SentenciaArmada r;
    // The Where is wrapped before any route is chosen, and the wrapped form is what the caller
    // gets back in p.
    p.Where = EnvuelveWhere(p.Where);
    const QString n = QString::number(p.Top);

    // The caller's own statement keeps its own row limit, because Top is not applied on this
    // route.
    if (EsSentenciaCompleta(p.SQL)) {
        r.via = SentenciaArmada::Via::Completa;
        QString sql = p.SQL;
        if (rt::InStr(sql, QStringLiteral("V_MA_ARTICULOS")) > 0)
            sql = rt::Replace(sql, QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("VT_MA_ARTICULOS"));
        r.sentencia = AgregaCondicion(sql, p.Where);
        return r;
    }
    if (p.UsarMascaras) {
        bool existe = false;
        std::optional<RegMascaraConsulta> reg;
        // Without a BuscadorMascara, or when it finds no definition, the column builder below
        // runs.
        if (buscador) reg = buscador(p.SQL, existe);
        // No definition, or no file at all: the column builder.
        if (reg) {
            r.via = SentenciaArmada::Via::Mascara;
            QString tabla = LimpiaCampoMascara(reg->Tabla);
            // Pipe-separated field lists become comma lists with one leading and one trailing
            // comma removed, so "|Codigo|Nombre|" becomes "Codigo,Nombre".
            QString columnas = rt::Trim(rt::Replace(reg->Campos, QStringLiteral("|"), QStringLiteral(",")));
            if (columnas.startsWith(QLatin1Char(','))) columnas.remove(0, 1);
            if (columnas.endsWith(QLatin1Char(','))) columnas.chop(1);
            if (rt::Trim(columnas).isEmpty()) columnas = QStringLiteral("*");
            if (p.CampoBusqueda.isEmpty()) {
                const int coma = columnas.indexOf(QLatin1Char(','));
                // With no search column given, the first listed field is taken. A single field, or
                // "*", has no comma, so the statement stays empty and faltaConfigurar is raised.
                if (coma < 0) { r.faltaConfigurar = true; return r; }
                p.CampoBusqueda = columnas.left(coma);
            }
            QString condicion = LimpiaCampoMascara(reg->Condicion);
            // The definition's own condition wins; the caller's Where is used only when the
            // definition has none.
            if (rt::Trim(condicion).isEmpty() && !rt::Trim(p.Where).isEmpty()) condicion = p.Where;
            QString porDefecto;
            // The default filters apply only when both conditions are blank. The V_MA_ARTICULOS
            // view is read as VT_MA_ARTICULOS in either case.
            if (rt::IgualTexto(tabla, QStringLiteral("VT_PROVEEDORES")) || rt::IgualTexto(tabla, QStringLiteral("VT_CLIENTES"))) {
                porDefecto = QStringLiteral("Dada_De_Baja = 0");
            } else if (rt::IgualTexto(tabla, QStringLiteral("V_MA_ARTICULOS"))) {
                porDefecto = QStringLiteral("SUSPENDIDO = 0");
                tabla = QStringLiteral("VT_MA_ARTICULOS");
            }
            if (rt::Trim(condicion).isEmpty()) condicion = porDefecto;
            const QString w = rt::Trim(condicion).isEmpty() ? QString() : QStringLiteral(" WHERE ");
            if (!p.CampoBusqueda.isEmpty())
                r.sentencia = QStringLiteral("SELECT TOP ") + n + QLatin1Char(' ') + columnas + QStringLiteral(" FROM ") + tabla +
                              QStringLiteral("  with(nolock) ") + w + condicion + QStringLiteral(" ORDER BY ") + p.CampoBusqueda;
            else
                r.sentencia = QStringLiteral("SELECT TOP ") + n + QLatin1Char(' ') + columnas + QStringLiteral(" FROM ") + tabla +
                              QStringLiteral(" with(nolock) ") + w + condicion;
            return r;
        }
    }

    // Column builder.
    r.via = SentenciaArmada::Via::Columnas;
    // A non-empty SentenciaOpcional is returned as it is, without the Where or the row limit.
    if (!p.SentenciaOpcional.isEmpty()) {
        r.sentencia = p.SentenciaOpcional;
        return r;
    }
    QString columnas;
    if (rt::IgualTexto(p.SQL, QStringLiteral("V_TA_DEPOSITO"))) {
        columnas = QStringLiteral("Descripcion,IdDeposito,UnidadNegocio,");
        p.CampoBusqueda = QStringLiteral("IDDEPOSITO");
    } else if (listador) {
        QStringList campos;
        rt::Ignorar([&] { campos = listador(QStringLiteral("select top 1 * from ") + p.SQL); });
        const bool conIdentidad = rt::IgualTexto(p.SQL, QStringLiteral("v_mv_mutuales")) || rt::IgualTexto(p.SQL, QStringLiteral("V_MV_TROPA_STOCK"));
        // Each kept name is put in front, so the list comes out reversed, and descriptive names
        // take over the search column. For example, {ID, Codigo, Descripcion, Precio} outside the
        // two identity views gives "Precio,Descripcion,Codigo" searched by Descripcion, and ID is
        // dropped.
        for (const QString& nombre : campos) {
            const bool apartado = rt::IgualTexto(nombre, QStringLiteral("ID")) || rt::IgualTexto(nombre, QStringLiteral("FECHAHORA_MODIFICACION")) ||
                                  rt::IgualTexto(nombre, QStringLiteral("FECHAHORA_GRABACION"));
            const bool descriptivo = rt::IgualTexto(nombre, QStringLiteral("DESCRIPCION")) || rt::IgualTexto(nombre, QStringLiteral("NOMBRE")) ||
                                     rt::IgualTexto(nombre, QStringLiteral("DETALLE"));
            if (apartado) {
                // On the two identity views, ID and the stamp columns are kept and become the
                // search column.
                if (conIdentidad) { columnas = nombre + QLatin1Char(',') + columnas; p.CampoBusqueda = nombre; }
            } else if (descriptivo) {
                columnas = nombre + QLatin1Char(',') + columnas;
                p.CampoBusqueda = nombre;
            } else if (rt::Trim(columnas).isEmpty()) {
                columnas = nombre + QLatin1Char(',');
                p.CampoBusqueda = nombre;
            } else {
                columnas = nombre + QLatin1Char(',') + columnas;
            }
        }
    }
    // When no field is usable, all columns are read; otherwise the trailing comma is removed.
    if (rt::Trim(columnas).isEmpty()) columnas = QStringLiteral(" * ");
    else columnas.chop(1);
    const QString condicion = QLatin1Char(' ') + p.Where;
    const QString w = rt::Trim(condicion).isEmpty() ? QString() : QStringLiteral(" WHERE ");
    r.sentencia = QStringLiteral("SELECT TOP ") + n + QLatin1Char(' ') + columnas + QStringLiteral(" FROM ") + p.SQL + w + condicion +
                  QStringLiteral(" ORDER BY ") + p.CampoBusqueda;
    return r;
}

}  // namespace lookup
