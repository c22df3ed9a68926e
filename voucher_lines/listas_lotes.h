#pragma once
// Batch and serial-number lists of item lines: texts whose entries are
// separated by "|". Splitting, and the batches whose paired quantity is above 0.

#include <QString>
#include <QStringList>

namespace voucher_lines {

// Splits a list text into its entries, each trimmed, followed by one empty
// element (an empty or blank text gives one empty element). One leading "|" is
// ignored; a trailing "|" adds no entry.
void Cuenta_Series_Y_Lotes(const QString& Lista, QStringList& Entradas);

// The batches of `Lotes` whose entry of `Cantidades` at the same position is a
// number above 0, each followed by one blank. Characters of code 255 are
// dropped from the batch list first.
QString Cuenta_Series_Lotes(const QString& Lotes, const QString& Cantidades);

}  // namespace voucher_lines
