#pragma once
// The voucher print driver: one stored voucher through its report template to
// the screen, a printer or a file, copy by copy with its labels, or to the
// order printer; accounting vouchers print their accounting entries instead.
// Its outputs go through the report-engine service (platform/report_engine/servicio.h)
// and the order printer (voucher_print/comandera.h).

#include "platform/report_engine/servicio.h"

#include <QString>
#include <QStringList>

namespace voucher_print {

// Prints one voucher whose print lines are already in the print table.
// OrdenCampos (element 0 written), Formula (extended or replaced), Destino (-1:
// the configured default; on return the code used) and EsContable are in/out.
// Opcion: "Todos" or empty prints the configured copies, any other text is the
// path of one report printed once ("Asientos con Centro de Costo" for accounting
// types). Failures go to the operator error dialog ("ImprimirComprobante"). A
// print to a file needs its file: the overload below takes it.
void ImprimirComprobante(const QString& TC, const QString& IdComprobante, const QString& Complemento,
                         const QString& Variante, QStringList& OrdenCampos, QString& Formula,
                         const QStringList& FormulasExtra, int& Destino, bool SoloTipo, const QString& FechaAsiento,
                         const QString& Opcion, bool& EsContable, bool UnaCopia);
// The same run with the outputs of `Salida`: its file and format (copy n of a
// print to a file goes to rpt::ArchivoDeCopia(file, n)) and its progress hook;
// the driver sets the destination, printer and formulas. True when the run
// reached its end of job, or printed the entries of an accounting type.
bool ImprimirComprobante(const QString& TC, const QString& IdComprobante, const QString& Complemento,
                         const QString& Variante, QStringList& OrdenCampos, QString& Formula,
                         const QStringList& FormulasExtra, int& Destino, bool SoloTipo, const QString& FechaAsiento,
                         const QString& Opcion, bool& EsContable, bool UnaCopia, const rpt::TrabajoImpresion& Salida);

// The cash and card totals of the receipt that paid an invoice (FC: CBCT
// receipts, FP: CBFP), with their account descriptions. No handler of its own.
void ObtieneMediosDePago(const QString& TC, const QString& IdComprobante, double& Efectivo, double& Tarjeta,
                         QString& DescEfectivo, QString& DescTarjeta);
// The footer formula "PieDePagina = 'Su pago: …'" of an invoice.
QString FormulaPieDePagina(const QString& TC, const QString& IdComprobante);

// The SQL condition of one additional printer's business units and item groups
// (codes in their 4-character form); empty when both lists hold no code.
QString ArmaCondicionUnidadRubro(const QStringList& Rubros, const QStringList& Unidades);

// The accounting entries of a voucher on a date, each printed to the screen.
void ImprimirAsientosComprobante(const QString& TC, const QString& IdComprobante, const QString& FechaAsiento,
                                 bool ConCentroCosto);
void ImprimirAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                     const QString& MesOperativo, const QString& NumeroAsiento, const QVariant& Periodo,
                     bool ConCentroCosto, bool EnPantalla, bool Formato80mm);
// The selection formula of one entry (operating month and entry number checked to be numbers).
QString SeleccionAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                         const QString& MesOperativo, const QString& NumeroAsiento, const QVariant& Periodo);

}  // namespace voucher_print
