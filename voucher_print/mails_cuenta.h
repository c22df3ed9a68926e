#pragma once
// To whom a voucher of a type for an account goes by e-mail: the account's
// contacts chosen by their mail flags, else the account's own mail field.

#include <QString>

namespace voucher_print {

// The addresses joined by ";" (no trailing ";"), or an empty text. No handler
// of its own: a failed contact read reaches the caller.
QString ObtieneMailsCuenta(const QString& TC, const QString& Cuenta);

}  // namespace voucher_print
