#include "data/sql_texto.h"

#include "platform/runtime.h"

namespace sqltexto {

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
    const int n = static_cast<int>(texto.size());
    for (int i = 0; i < n; ++i) {
        if (texto[i] != QChar(kAbre)) {
            r += texto[i];
            continue;
        }
        int j = i + 1;
        int indice = 0;
        while (j < n && texto[j] != QChar(kCierra)) {
            indice = indice * 10 + (texto[j].unicode() - kDigito0);
            ++j;
        }
        if (indice >= 0 && indice < literales.size()) {
            const QString& lit = literales[indice];
            r += transforma ? transforma(lit) : lit;
        }
        i = j;
    }
    return r;
}

}  // namespace sqltexto
