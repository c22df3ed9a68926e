#pragma once
// Account look-ups of the receipt and payment print lines: the means of payment
// of an account of the chart of accounts (MA_CUENTAS.MedioDePago: EF cash, RI/RG/
// RB/RO retentions, CH cheque, DB debit, TJ card; TipoVista "BC" a bank account)
// and the retention and discount accounts of TA_CUENTASIVA.
//
// Codes go into statements as text literals with their quotes doubled. Failures
// reach the caller, except in CuentaIVADF, which has its own error dialog.

#include "platform/database.h"

#include <QString>

namespace receipt_lines {

// Finds an account by Codigo, or by CodigoOpcional first when AlternativoPrimero;
// when the first search finds nothing the other column is tried. Found: true,
// Codigo takes the account's code as stored, and a find by the alternative code
// in the second search sets AlternativoPrimero. Rs stays open on the row found.
bool BuscaCuenta(QString& Codigo, db::Recordset& Rs, bool SoloLectura, bool& AlternativoPrimero);

// Whether the account has the means of payment; Descripcion takes its name,
// trimmed, when the account is found. The code is looked up when given, else the
// alternative code; only one key is searched.
bool EsCuentaEfectivoRetencion(const QString& CodigoAlternativo, QString& Descripcion, const QString& Codigo);
bool EsCuentaCheque(const QString& CodigoAlternativo, QString& Descripcion, const QString& Codigo);
bool EsCuentaTarjeta(const QString& CodigoAlternativo, QString& Descripcion, const QString& Codigo);
// The alternative code is looked up when given, else the code. A found account
// also gives back its Codigo, trimmed. ChequeBanco: a bank account (TipoVista BC)
// for cheques; Debito: means DB.
bool EsCuentaChequeBanco(const QString& CodigoAlternativo, QString& Codigo, const QString& NoUsado,
                         QString& Descripcion);
bool EsCuentaDebito(const QString& CodigoAlternativo, QString& Codigo, const QString& NoUsado, QString& Descripcion);

// The code as passed when the account is a retention account of that kind
// (MedioDePago RI, RG, RB, RO), else the empty text (always for an empty code).
QString CuentaRetIVA(const QString& Codigo);
QString CuentaRetGanancias(const QString& Codigo);
QString CuentaRetIBrutos(const QString& Codigo);
QString CuentaRetOtra(const QString& Codigo);

// The IVA, gross-receipts and income-tax retention accounts and the discount
// account of receipts (EsRecibo) or payment orders, from the first row of
// TA_CUENTASIVA; the discount falls back on the setting CuentaDesCuentosObtenidos.
void CuentaIVADF(QString& CuentaRetIVA, QString& CuentaRetIB, QString& CuentaRetGan, QString& CuentaDescuento,
                 bool EsRecibo);

}  // namespace receipt_lines
