#pragma once
// Voucher print lines: the printable lines of one voucher, a range or a list of
// vouchers of one type, written into the workstation's rows of the print table
// AUX_MV_CPTE (header, tasks, items with their batch row, pending order items,
// other concepts, footer, the header text and the total in words on every row),
// and the QR picture of an electronically authorised voucher into AUX_MV_CPTEQR.
// The voucher templates read those rows afterwards.
//
// Every row goes in through one parameterised INSERT whose failure reaches the
// operator error dialog (retry, go on, leave); the workstation's earlier rows are
// deleted first and a refused delete stops the run. One run is one transaction.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace voucher_lines {

// Writes the print lines. TC is normalised in place to its 4-character form.
// ListaIdComprobante ("'0001000000123A','0001...'" ids of 13 characters) takes
// precedence over ListaID (whole numbers of V_MV_CPTE.ID), which takes precedence
// over the range. IdTarea: only that task's lines (or its diary entries).
// NoBorrar keeps the workstation's earlier rows.
void GeneraAuxiliarComprobantes(QString& TC, const QString& SucursalDesde, const QString& NumeroDesde,
                                const QString& LetraDesde, const QString& ComplementoDesde, qint16 LineasSeccion,
                                const QString& SucursalHasta, const QString& NumeroHasta, const QString& LetraHasta,
                                const QString& ComplementoHasta, const QString& ListaID,
                                const QString& ListaIdComprobante, const QString& IdTarea, bool NoBorrar = false);

// The workstation key of every row of both print tables: gSeccionIni (the
// machine and user names upper-cased, at most 50 characters).
QString ClaveImpresion();

// The voucher selection: a WHERE text over V_MV_CPTE and, for the list modes,
// the values of its "?" placeholders. An unusable list or complement throws
// rt::ErrorEjecucion 5 with a Spanish message.
struct Seleccion {
    QString texto;
    QVector<QVariant> parametros;
};
Seleccion ArmaSeleccion(const QString& TC, const QString& SucursalDesde, const QString& NumeroDesde,
                        const QString& LetraDesde, const QString& ComplementoDesde, const QString& SucursalHasta,
                        const QString& NumeroHasta, const QString& LetraHasta, const QString& ComplementoHasta,
                        const QString& ListaID, const QString& ListaIdComprobante);

// Electronic credit invoice: the tax authority's voucher code is one of 201-203, 206-208, 211-213.
bool EsFCE(const QVariant& CodCpteAfip);

// The task text of a line (description and additional text): the description
// alone when the additional text is blank, else rich text with "\", "{" and "}"
// escaped and its group closed.
QString TextoTarea(const QString& Descripcion, const QString& Adicional);

// The title of a section by voucher type: tasks and items "a Realizar"/"a Utilizar"
// for quotes and work orders (PR, OT).
QString TituloTareas(const QString& TC);
QString TituloInsumos(const QString& TC);

// The batch text of an item (COLUMNA8): the selected batches, or for a credit
// note the stored batch list without separators, cut to 50 characters.
QString TextoLotesItem(const QString& TC, const QString& NroLote, const QString& NroSerie);

// A number in the plain form of a currency value: no thousands separator, no
// trailing zeros, the regional decimal mark.
QString NumeroPlano(double valor);

}  // namespace voucher_lines
