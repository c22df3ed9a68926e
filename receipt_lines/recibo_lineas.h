#pragma once
// Print lines of receipts (CB, CBCT, CBFP), payment orders (PG, PGFP, OPG) and
// withholding certificates (IBR, IVA, GAN): the applied documents (MV_APLICACION)
// on the left of each line, the means of payment (MV_ASIENTOS) on the right,
// then the other credits applied with the voucher, filler lines and copies, in
// the workstation's rows of AUX_MV_CPTE (USUARIO = gSeccionIni). The totals go
// to the caller's report formulas ("Prm_..." assignments).

#include <QString>
#include <QStringList>

namespace receipt_lines {

// The voucher types whose print lines are these (any letter case, as given):
// receipts CB, CBCT, CBFP; payments PG, PGFP, OPG and the withholding
// certificates IBR, IVA, GAN.
bool EsTipoRecibo(const QString& TC);
bool EsTipoPago(const QString& TC);

// Clears the workstation's rows and writes the voucher's lines. Cuenta: the
// supplier's account of a payment order (empty for receipts). FormulasExtra gets
// items 1 to 11 (item 0 is left as passed). Items: lines the voucher is padded to
// (-1 none); CopiasPorPagina: copies of the lines (TIPO "2", "3", ...).
void GeneraAuxiliarRecibo_PagoCobranza(const QString& TC, const QString& Sucursal, const QString& Numero,
                                       const QString& Letra, const QString& Cuenta, QStringList& FormulasExtra,
                                       long CopiasPorPagina, long Items);

// A report formula assignment: the name, " = '", the value with its quotes
// doubled (the formula rule for a quote inside a text) and "'".
QString AsignacionFormula(const QString& nombre, const QString& valor);

// Every word with its first letter in capitals and the rest in small letters.
QString TextoPropio(const QString& texto);

}  // namespace receipt_lines
