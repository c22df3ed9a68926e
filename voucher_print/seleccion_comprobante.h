#pragma once
// The selection formula, first sort field and report files of one voucher, by
// its type: a pure function of the driver's values and of the report-file
// look-up it is given, so that every type can be checked without a database.

#include "voucher_print/reportes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace voucher_print {

// What the step reads.
struct DatosSeleccion {
    QString TC;              // as passed; the case is chosen on its trimmed value
    QString IdComprobante;
    QString Complemento;     // a whole number (checked: it goes into the formula unquoted)
    bool SoloTipo = false;
    bool EsStock = false;
    QString Letra;
    QString DestinoDefault;
    QString ClaveEstacion;   // key of the rows of the voucher print lines
    QString SeccionIni;      // key of the rows of the receipt and payment print lines
};

// What the step reads and writes.
struct EstadoSeleccion {
    QString Reporte;                 // in: the print variant; out: the report
    ArchivosCopias Archivos;
    QStringList OrdenCampos{QString()};
    QString Formula;
    int Destino = 0;
    std::optional<int> DestinoMotor; // set when the engine's destination must change (PEC)
};

// Where the print of a type reads its stored voucher. The print table
// (receipts and payments) is filled from the voucher where the type's system
// keeps it: purchases in C_MV_CPTE, the rest in V_MV_CPTE.
enum class TablaComprobante { Ninguna, Ventas, Compras, Stock, PorSistema };

struct OrigenComprobante {
    TablaComprobante tabla = TablaComprobante::PorSistema;
    QString tipo;           // the type it is stored under, trimmed ("PE" for PECO)
    bool nombrado = false;  // a case of the selection names the type
};

// The case the selection takes for the type (trimmed, any case), as a place to
// read. Stock types read V_MV_STOCK besides (the stock step); accounting types
// print their entries and never reach the selection.
OrigenComprobante OrigenDeTipo(const QString& TC);

// "V_MV_CPTE", "C_MV_CPTE", "V_MV_STOCK"; empty for the others.
QString VistaDe(TablaComprobante tabla);

// NombreReporte(name, prefix, copy files, voucher id).
using BuscaReporte = std::function<QString(const QString&, const QString&, ArchivosCopias*, const QString&)>;

// The withholding variants of payment vouchers.
bool EsVarianteRetencion(const QString& variante);

// Throws rt::ErrorEjecucion 13 when a value that goes into a formula unquoted is
// not a whole number.
QString NumeroFormula(const QString& valor, const QString& que);

void SeleccionComprobante(const DatosSeleccion& d, EstadoSeleccion& e, const BuscaReporte& nombreReporte);

}  // namespace voucher_print
