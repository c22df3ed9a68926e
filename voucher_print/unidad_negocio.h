#pragma once
// The company data printed on a voucher of a business unit.

#include <QString>

namespace voucher_print {

// The company name and tax id to print on a voucher of business unit `Codigo`
// (any form; looked up in its 4-character form in v_ta_unidadNegocio): the
// unit's own pair when it has a tax id, else the settings' NOMBRE and cuit; a
// unit with a tax id but no name gets the settings' name. Only fills the two
// outputs where they are empty. No handler of its own: failures reach the caller.
void DatosUnidadNegocio(const QString& Codigo, QString& RazonSocial, QString& Cuit);

}  // namespace voucher_print
