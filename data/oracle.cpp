#include "data/oracle.h"

#include "platform/database_backend.h"

#include "data/sql_texto.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace data {

namespace {

rt::ErrorEjecucion ArgumentoInvalido() {
    return rt::ErrorEjecucion(rt::err::ArgumentoInvalido,
                              QStringLiteral("Llamada a procedimiento o argumento no válido"));
}

int CantidadPalabras(const QString& s) { return gUtilGeneral().CantidadPalabras(s); }

bool EsPalabraLen(const QString& s) { return rt::IgualTexto(s, QStringLiteral("LEN")); }

// Position of the first TOP keyword followed by a blank, -1 when none. A "top"
// that ends a longer name (Laptop, T.top) is not the keyword.
int PosicionTop(const QString& w) {
    int desde = 0;
    while (true) {
        const int i = static_cast<int>(w.indexOf(QLatin1String("top "), desde, Qt::CaseInsensitive));
        if (i < 0) return -1;
        if (i == 0 || !EsCaracterNombre(w[i - 1])) return i;
        desde = i + 1;
    }
}

// The query text with everything inside parentheses blanked out, so that a
// search sees only the query's own level; positions stay the same.
QString NivelPropio(const QString& q) {
    QString r = q;
    int nivel = 0;
    for (int k = 0; k < r.size(); ++k) {
        const QChar c = r[k];
        if (c == QLatin1Char('(')) ++nivel;
        if (nivel > 0) r[k] = QLatin1Char(' ');
        if (c == QLatin1Char(')') && nivel > 0) --nivel;
    }
    return r;
}

bool Contiene(const QString& s, const char* patron) {
    return QRegularExpression(QString::fromLatin1(patron), QRegularExpression::CaseInsensitiveOption).match(s).hasMatch();
}

// TOP n of one query (the text from its SELECT to its end, i the position of
// TOP). A plain SELECT TOP n ... FROM ... gets WHERE ROWNUM <= n at its end.
// With a WHERE, ORDER BY, GROUP BY or DISTINCT a ROWNUM condition beside
// them would count rows before the filter, sort or grouping, so the query is
// wrapped instead: SELECT * FROM (query) WHERE ROWNUM <= n.
QString TopDeConsulta(const QString& q, int i) {
    const QString antes = q.left(i);
    const QString resto = rt::Trim(q.mid(i + 3));
    const int blanco = static_cast<int>(resto.indexOf(QLatin1Char(' ')));
    if (blanco < 0) throw ArgumentoInvalido();
    const QString limite = resto.left(blanco);
    const QString cuerpo = resto.mid(blanco + 1);

    static const QRegularExpression select(QStringLiteral("\\bSELECT\\s+(?:ALL\\s+|DISTINCT\\s+)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QString propio = NivelPropio(q);
    const bool sencilla = !Contiene(propio, "\\bWHERE\\b") && !Contiene(propio, "\\bORDER\\s+BY\\b") &&
                          !Contiene(propio, "\\bGROUP\\s+BY\\b") && !Contiene(propio, "\\bDISTINCT\\b");
    const auto m = select.match(antes);
    if (sencilla || !m.hasMatch())
        return antes + QLatin1Char(' ') + cuerpo + QStringLiteral("  WHERE ROWNUM <= ") + limite + QStringLiteral("  ");
    const int s = static_cast<int>(m.capturedStart());
    return antes.left(s) + QStringLiteral("SELECT * FROM (") + antes.mid(s) + rt::Trim(cuerpo) +
           QStringLiteral(") WHERE ROWNUM <= ") + limite;
}

// Every TOP n to ROWNUM, each within its own query: the whole statement, or
// the parenthesised subquery that holds it.
QString TopARownum(QString w) {
    int i;
    while ((i = PosicionTop(w)) >= 0) {
        int desde = 0, hasta = static_cast<int>(w.size());
        QList<int> abiertos;
        for (int k = 0; k < i; ++k) {
            if (w[k] == QLatin1Char('(')) abiertos << k;
            else if (w[k] == QLatin1Char(')') && !abiertos.isEmpty()) abiertos.removeLast();
        }
        if (!abiertos.isEmpty()) {
            desde = abiertos.last() + 1;
            int nivel = 1;
            for (int k = desde; k < w.size(); ++k) {
                if (w[k] == QLatin1Char('(')) ++nivel;
                else if (w[k] == QLatin1Char(')') && --nivel == 0) { hasta = k; break; }
            }
        }
        w = w.left(desde) + TopDeConsulta(w.mid(desde, hasta - desde), i - desde) + w.mid(hasta);
    }
    return w;
}

// Charindex(buscado, texto[, inicio]) is InStr(texto, buscado[, inicio]) in
// Oracle: the name changes and the first two arguments swap places.
QString CharindexAInstr(QString w) {
    int desde = 0;
    while (true) {
        const int i = static_cast<int>(w.indexOf(QLatin1String("Charindex"), desde, Qt::CaseInsensitive));
        if (i < 0) return w;
        w.replace(i, 9, QStringLiteral("InStr"));
        desde = i + 5;
        int p = desde;
        while (p < w.size() && w[p].isSpace()) ++p;
        if (p >= w.size() || w[p] != QLatin1Char('(')) continue;
        QStringList args;
        int nivel = 0, inicioArg = p + 1, fin = -1;
        for (int k = p; k < w.size() && fin < 0; ++k) {
            const QChar c = w[k];
            if (c == QLatin1Char('(')) {
                ++nivel;
            } else if (c == QLatin1Char(')')) {
                if (--nivel == 0) {
                    args << w.mid(inicioArg, k - inicioArg);
                    fin = k;
                }
            } else if (c == QLatin1Char(',') && nivel == 1) {
                args << w.mid(inicioArg, k - inicioArg);
                inicioArg = k + 1;
            }
        }
        if (fin < 0 || args.size() < 2 || args.size() > 3) continue;
        QString nuevos = rt::Trim(args[1]) + QLatin1Char(',') + rt::Trim(args[0]);
        if (args.size() == 3) nuevos += QLatin1Char(',') + rt::Trim(args[2]);
        w.replace(p + 1, fin - p - 1, nuevos);
    }
}

// "= ''" to " IS NULL " from the first WHERE on; the select list keeps its texts.
QString VacioANulo(QString w) {
    for (const char* patron : {"= ''", "=''"}) {
        const int i = rt::InStr(w, QStringLiteral("WHERE "));
        if (i == 0) return w;
        w = w.left(i - 1) + rt::Replace(w.mid(i - 1), QLatin1String(patron), QStringLiteral(" IS NULL "));
    }
    return w;
}

// Style 103 of a TO_CHAR (a former CONVERT(NVARCHAR,x,103)) to its date mask.
QString Estilo103(QString w) {
    int k = 0;
    while ((k = static_cast<int>(w.indexOf(QLatin1String("103"), k))) >= 0) {
        const bool suelto = (k == 0 || !EsCaracterNombre(w[k - 1])) &&
                            (k + 3 >= w.size() || !EsCaracterNombre(w[k + 3]));
        const int p = static_cast<int>(w.lastIndexOf(QLatin1Char('('), k));
        if (suelto && p >= 7 && w.mid(p - 7, 8).compare(QLatin1String("TO_CHAR("), Qt::CaseInsensitive) == 0)
            w.replace(k, 3, QStringLiteral("'DD/MM/YYYY'"));
        k += 3;
    }
    return w;
}

// A literal that holds a date written day/month/four-digit year (with or
// without a time) becomes TO_DATE; anything else is left as written.
QString FechaATodate(const QString& literal) {
    static const QRegularExpression fecha(QStringLiteral(
        "^'(\\d{1,2})/(\\d{1,2})/(\\d{4})(?: +(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?'$"));
    const auto m = fecha.match(literal);
    if (!m.hasMatch()) return literal;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid()) return literal;
    const QString dia = d.toString(QStringLiteral("dd/MM/yyyy"));
    if (m.captured(4).isEmpty())
        return QStringLiteral("TO_DATE('") + dia + QStringLiteral("','DD/MM/YYYY')");
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!t.isValid()) return literal;
    return QStringLiteral("TO_DATE('") + dia + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss")) +
           QStringLiteral("','DD/MM/YYYY HH24:MI:SS')");
}

}  // namespace

QString ORACLE_Dicc(const QString& Valor, const db::Connection& conexion) {
    if (!conexion.Dialect().ReescrituraOracle()) return Valor;
    return ORACLE_Dicc(Valor);
}

QString ORACLE_Dicc(const QString& Valor) {
    if (CantidadPalabras(Valor) <= 1) return EsPalabraLen(Valor) ? QStringLiteral("LENGTH") : Valor;

    const data::Enmascarado m = data::Enmascara(Valor, true);
    QString w = TopARownum(m.texto);
    for (const char* len : {" LEN(", " LEN (", " LEN  (", " LEN   (", " LEN    ("})
        w = rt::Replace(w, QLatin1String(len), QStringLiteral(" LENGTH("));
    w.replace(QLatin1Char('['), QLatin1Char('"')).replace(QLatin1Char(']'), QLatin1Char('"'));
    w = CharindexAInstr(w);
    w = rt::Replace(w, QStringLiteral("CONVERT(NVARCHAR,"), QStringLiteral("TO_CHAR("));
    w = rt::Replace(w, QStringLiteral("CONVERT(INT,"), QStringLiteral("TO_NUMBER("));
    w = VacioANulo(w);
    w = Estilo103(w);
    w = rt::Replace(w, QStringLiteral("SUBSTRING("), QStringLiteral("SUBSTR("));
    w = rt::Replace(w, QStringLiteral("ISNULL("), QStringLiteral("NVL("));
    return data::Restaura(w, m.literales, &FechaATodate);
}

QString ConvierteSQLOracle(const QString& Sentencia, const db::Connection& conexion) {
    if (!conexion.Dialect().ReescrituraOracle()) return Sentencia;
    if (CantidadPalabras(Sentencia) <= 1) return EsPalabraLen(Sentencia) ? QStringLiteral("LENGTH") : Sentencia;
    const data::Enmascarado m = data::Enmascara(Sentencia, false);
    const int i = PosicionTop(m.texto);
    if (i < 0) return Sentencia;
    const QString resto = m.texto.mid(i + 3);
    const int asterisco = static_cast<int>(resto.indexOf(QLatin1Char('*')));
    if (asterisco < 0) throw ArgumentoInvalido();
    const QString w = m.texto.left(i) + QStringLiteral(" * ") + resto.mid(asterisco + 1) +
                      QStringLiteral(" WHERE ROWNUM <= ") + resto.left(asterisco);
    return data::Restaura(w, m.literales);
}

QString LimpiaSentenciaOracle(QString& Sentencia) {
    const QString codigo = data::Enmascara(Sentencia, false).texto;
    if (rt::InStr(codigo, QStringLiteral("SET NOCOUNT")) > 0 || rt::InStr(codigo, QStringLiteral("IF NOT EXIST")) > 0)
        Sentencia.clear();
    return Sentencia;
}

}  // namespace data
