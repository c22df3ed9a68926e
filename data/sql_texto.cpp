#include "data/sql_texto.h"

#include "platform/runtime.h"

namespace data {

namespace {
// Unicode noncharacters: never part of interchanged text, so a marker cannot
// collide with anything a statement holds.
constexpr char16_t kAbre = 0xFDD0;
constexpr char16_t kCierra = 0xFDD1;
constexpr char16_t kDigito0 = 0xFDE0;

QString Marca(int indice) {
    QString m{QChar(kAbre)};
    for (QChar c : QString::number(indice)) m += QChar(char16_t(kDigito0 + (c.unicode() - u'0')));
    m += QChar(kCierra);
    return m;
}

bool EsDeMarca(QChar c) {
    return c.unicode() == kAbre || c.unicode() == kCierra || (c.unicode() >= kDigito0 && c.unicode() <= kDigito0 + 9);
}
}  // namespace

bool EsCaracterNombre(QChar c) {
    if (c.isLetterOrNumber()) return true;
    switch (c.unicode()) {
        case u'_': case u'@': case u'#': case u'$': case u'.':
        case kAbre: case kCierra:
            return true;
        default:
            return c.unicode() >= kDigito0 && c.unicode() <= kDigito0 + 9;
    }
}

Enmascarado Enmascara(const QString& sql, bool estricto) {
    Enmascarado r;
    r.texto.reserve(sql.size());
    const int n = static_cast<int>(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (EsDeMarca(c)) {
            // The statement itself holds a character of the markers: it is hidden
            // like a literal, so that every marker in the text is one of ours.
            r.texto += Marca(static_cast<int>(r.literales.size()));
            r.literales << QString(c);
            ++i;
            continue;
        }
        if (c != QLatin1Char('\'')) {
            r.texto += c;
            ++i;
            continue;
        }
        // A literal: up to the next quote that is not doubled.
        int j = i + 1;
        bool cerrado = false;
        while (j < n) {
            if (sql[j] == QLatin1Char('\'')) {
                if (j + 1 < n && sql[j + 1] == QLatin1Char('\'')) {
                    j += 2;
                    continue;
                }
                cerrado = true;
                break;
            }
            ++j;
        }
        if (!cerrado) {
            if (estricto)
                throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido,
                                         QStringLiteral("Llamada a procedimiento o argumento no válido"));
            j = n - 1;
        }
        const QString literal = sql.mid(i, j - i + 1);
        if (literal == QLatin1String("''")) {
            r.texto += literal;
        } else {
            r.texto += Marca(static_cast<int>(r.literales.size()));
            r.literales << literal;
        }
        i = j + 1;
    }
    return r;
}

QString Restaura(const QString& texto, const QStringList& literales, QString (*transforma)(const QString&)) {
    QString r;
    r.reserve(texto.size());
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (texto[i] != QChar(kAbre)) {
            r += texto[i];
            continue;
        }
        // A marker: digits up to its closing character. Anything else (a rule cut
        // it) is kept as it stands.
        qsizetype j = i + 1;
        qsizetype indice = 0;
        bool valido = true;
        while (j < n && texto[j] != QChar(kCierra)) {
            const int d = texto[j].unicode() - kDigito0;
            if (d < 0 || d > 9 || indice > literales.size()) { valido = false; break; }
            indice = indice * 10 + d;
            ++j;
        }
        if (!valido || j >= n || j == i + 1 || indice >= literales.size()) {
            r += texto[i];
            continue;
        }
        const QString& lit = literales[indice];
        r += (transforma && lit.startsWith(QLatin1Char('\''))) ? transforma(lit) : lit;
        i = j;
    }
    return r;
}

}  // namespace data
