#pragma once
// Amounts in Spanish words, as vouchers print their totals:
// "mil doscientos treinta y cuatro Pesos con 50/100".

#include <QString>
#include <QVariant>

namespace core {

// The amount text (regional decimal mark) in words, then the currency word,
// then "con NN/100" when it has cents (the first two decimals, not rounded),
// or " con 00/100" when it has no decimal mark at all. A negative amount reads
// "menos ...", also between -1 and 0. Ancho > 0 left-justifies in that width.
// The minor-unit word callers pass (`Centavos`) is accepted and not printed.
// Amounts of one million millions or more raise run-time error 6.
QString NumeroALetras(const QString& Numero, int Ancho = 0, const QVariant& Moneda = QVariant(),
                      const QVariant& Centavos = QVariant());

// A whole number in words, lower case, single blanks ("cero" below 1, also for
// negatives above -1; "menos " in front of negatives). A text that is not a
// number gives "cero". One million millions or more: run-time error 6.
QString EnteroALetras(const QString& Numero);

// Fills the word tables (done by EnteroALetras on first use).
void CargaTablasLetras();

}  // namespace core
