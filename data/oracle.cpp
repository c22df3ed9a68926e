#include "data/oracle.h"

#include "data/sql_texto.h"
#include "platform/runtime.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

using sqltexto::EsCaracterNombre;

namespace {

rt::ErrorEjecucion ArgumentoInvalido() {
    return rt::ErrorEjecucion(rt::err::ArgumentoInvalido,
                              QStringLiteral("Llamada a procedimiento o argumento no válido"));
}

int CantidadPalabras(const QString& s) {
    return static_cast<int>(s.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size());
}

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

// TOP n to a ROWNUM condition, the GROUP BY or ORDER BY tail kept last.
QString TopARownum(const QString& w) {
    const int i = PosicionTop(w);
    if (i < 0) return w;
    const QString antes = w.left(i);
    const QString resto = rt::Trim(w.mid(i + 3));
    const int blanco = static_cast<int>(resto.indexOf(QLatin1Char(' ')));
    if (blanco < 0) throw ArgumentoInvalido();
    const QString limite = resto.left(blanco);
    QString cuerpo = resto.mid(blanco + 1);
    QString grupo, orden;
    if (const int g = rt::InStr(w, QStringLiteral(" GROUP BY ")); g > 0) grupo = w.mid(g - 1);
    else if (const int o = rt::InStr(w, QStringLiteral("ORDER BY ")); o > 0) orden = w.mid(o - 1);
    const QString clausula = rt::InStr(w, QStringLiteral(" WHERE ")) == 0
                                 ? QStringLiteral(" WHERE ROWNUM <= ") + limite
                                 : QStringLiteral(" AND ROWNUM <= ") + limite;
    cuerpo = rt::Replace(cuerpo, rt::Trim(grupo), QStringLiteral(" "));
    cuerpo = rt::Replace(cuerpo, rt::Trim(orden), QStringLiteral(" "));
    return antes + QLatin1Char(' ') + cuerpo + QLatin1Char(' ') + clausula + QLatin1Char(' ') + grupo +
           QLatin1Char(' ') + orden;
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

bool EsConexionOracle(const QString& connString) { return rt::InStr(connString, QStringLiteral("ORACLE")) > 0; }

QString ORACLE_Dicc(const QString& Valor, const QString& connString) {
    if (!EsConexionOracle(connString)) return Valor;
    return ORACLE_Dicc(Valor);
}

QString ORACLE_Dicc(const QString& Valor) {
    if (CantidadPalabras(Valor) <= 1) return EsPalabraLen(Valor) ? QStringLiteral("LENGTH") : Valor;

    const sqltexto::Enmascarado m = sqltexto::Enmascara(Valor, true);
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
    return sqltexto::Restaura(w, m.literales, &FechaATodate);
}

QString ConvierteSQLOracle(const QString& Sentencia, const QString& connString) {
    if (!EsConexionOracle(connString)) return Sentencia;
    if (CantidadPalabras(Sentencia) <= 1) return EsPalabraLen(Sentencia) ? QStringLiteral("LENGTH") : Sentencia;
    const sqltexto::Enmascarado m = sqltexto::Enmascara(Sentencia, false);
    const int i = PosicionTop(m.texto);
    if (i < 0) return Sentencia;
    const QString resto = m.texto.mid(i + 3);
    const int asterisco = static_cast<int>(resto.indexOf(QLatin1Char('*')));
    if (asterisco < 0) throw ArgumentoInvalido();
    const QString w = m.texto.left(i) + QStringLiteral(" * ") + resto.mid(asterisco + 1) +
                      QStringLiteral(" WHERE ROWNUM <= ") + resto.left(asterisco);
    return sqltexto::Restaura(w, m.literales);
}

QString LimpiaSentenciaOracle(QString& Sentencia) {
    const QString codigo = sqltexto::Enmascara(Sentencia, false).texto;
    if (rt::InStr(codigo, QStringLiteral("SET NOCOUNT")) > 0 || rt::InStr(codigo, QStringLiteral("IF NOT EXIST")) > 0)
        Sentencia.clear();
    return Sentencia;
}
