#pragma once
// Internal helpers of the SQL text rewriting: hiding quoted literals from the
// text rules and putting them back afterwards.

#include <QString>
#include <QStringList>

namespace data {

// A statement with every non-empty single-quoted literal replaced by a marker
// that no rule can match. The empty literal '' stays as it is, because the
// rules about empty texts look for it. Doubled quotes inside a literal belong
// to the literal.
struct Enmascarado {
    QString texto;
    QStringList literales;  // each with its quotes, as written (or one marker character the statement itself held)
};

// Strict: an unpaired quote throws rt::ErrorEjecucion 5. Lenient: an unpaired
// quote opens a literal that runs to the end of the text.
Enmascarado Enmascara(const QString& sql, bool estricto);

// Puts the literals back; transforma (when given) may change each literal.
QString Restaura(const QString& texto, const QStringList& literales,
                 QString (*transforma)(const QString& literal) = nullptr);

// True for characters that can continue a name (letters, digits, _ @ # $ . and
// the markers of hidden literals).
bool EsCaracterNombre(QChar c);

}  // namespace data
