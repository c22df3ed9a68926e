#pragma once
// The one road from a stored voucher to its outputs: the voucher is checked to
// exist, its print lines are written (voucher or receipt family, decided here),
// then ImprimirComprobante prints it once per output asked for. Commands and
// voucher mailing ask for the road; nobody else writes the print tables before
// printing.

#include "core/id_comprobante.h"
#include "platform/report_engine/servicio.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace voucher_print {

// "FC 0003-00000101-A", for messages.
QString NombreComprobante(const QString& TC, const QString& IdComprobante);

struct PedidoImpresion {
    QString TC;             // as the suite holds it ("FC", "CB"...)
    QString IdComprobante;  // 13 characters
    QString Complemento = QStringLiteral("0");
    // "Todos" or empty: the copies of the type; any other text: one report file printed once.
    QString Opcion = QStringLiteral("Todos");
    bool UnaCopia = false;
    // The caller's selection formula (a filter on the account for purchase vouchers).
    QString Formula;
    // Payments: the supplier's account of their lines.
    QString Cuenta;
    // Receipt lines: copies per page and lines padded to (-1 none).
    long CopiasPorPagina = 1;
    long Items = -1;
    // One driver run per output, in this order. Each gives the destination
    // (-1: the type's configured one), the file and format of the file
    // destinations, and the progress hook; the driver sets the rest.
    std::vector<rpt::TrabajoImpresion> Salidas{rpt::TrabajoImpresion{}};
};

struct ResultadoImpresion {
    // The last run reached its end of job (or printed accounting entries).
    bool Impreso = false;
    bool EsContable = false;
    // The destination code the last run used.
    int Destino = -1;
    // The type as the print lines left it, the selection as the driver left it.
    QString TC, Formula;
};

// Accounting types (the type's system is CONTABLE, and NCPE and RN): they
// print their accounting entries.
bool EsTipoContable(const QString& TC);
// Stock types (the type's system is STOCK): they read the stock view.
bool EsTipoStock(const QString& TC);

// Throws rt::ErrorEjecucion with a Spanish message naming the voucher (or its
// type) when it is not stored where its print reads it; the first step of the
// road.
void CompruebaComprobante(const QString& TC, const QString& IdComprobante);

// The whole road. A voucher that does not exist, or a type that does not,
// throws rt::ErrorEjecucion with a Spanish message naming it, before anything
// is written or printed. Failures of the lines and of the driver go to their
// own error handlers, as always.
ResultadoImpresion ImprimeComprobanteGuardado(const PedidoImpresion& pedido);

}  // namespace voucher_print
