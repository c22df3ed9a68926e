#include "voucher_print/comprobante_guardado.h"

#include "core/globales.h"
#include "data/db_dll.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"
#include "receipt_lines/recibo_lineas.h"
#include "voucher_lines/lineas_comprobante.h"
#include "voucher_print/imprimir_comprobante.h"
#include "voucher_print/reportes.h"
#include "voucher_print/seleccion_comprobante.h"

using core::PartesDeId, core::PartesId;
using data::gBaseDatos;
using receipt_lines::EsTipoPago, receipt_lines::EsTipoRecibo, receipt_lines::GeneraAuxiliarRecibo_PagoCobranza;
using voucher_lines::GeneraAuxiliarComprobantes;

namespace voucher_print {

QString NombreComprobante(const QString& TC, const QString& IdComprobante) {
    const PartesId p = PartesDeId(IdComprobante);
    return rt::Trim(TC) + QLatin1Char(' ') + p.sucursal + QLatin1Char('-') + p.numero + QLatin1Char('-') + p.letra;
}

namespace {

bool Existe(const QString& tabla, const QString& condicion) {
    return gBaseDatos().ExisteEnTabla(tabla, QString(), QString(), nullptr, 8, condicion, true);
}

}  // namespace

bool EsTipoContable(const QString& TC) {
    return Existe(QStringLiteral("V_TA_CPTE"), QStringLiteral("CODIGO = ") + Comillas(TC) + QStringLiteral(" AND SISTEMA = 'CONTABLE'")) ||
           EsTipo(TC, {"NCPE", "RN"});
}

bool EsTipoStock(const QString& TC) {
    return Existe(QStringLiteral("V_TA_CPTE"), QStringLiteral("CODIGO = ") + Comillas(TC) + QStringLiteral(" AND SISTEMA = 'STOCK'"));
}

namespace {

// The view that holds the type's vouchers by its system: purchases apart.
QString VistaPorSistema(const QString& tipo) {
    return VistaDe(TipoDeCompras(tipo) ? TablaComprobante::Compras : TablaComprobante::Ventas);
}

bool EnVista(const QString& vista, const QString& tipo, const QString& id) {
    return Existe(vista, QStringLiteral("TC = ") + Comillas(tipo) + QStringLiteral(" AND IDCOMPROBANTE = ") + Comillas(id));
}

}  // namespace

// Asks where the print reads: accounting vouchers in their entries, stock
// movements in the stock view, the others where their selection case (or,
// for the print table, the type's system) keeps them. A case that reads no
// voucher has nothing to check.
void CompruebaComprobante(const QString& TC, const QString& IdComprobante) {
    if (rt::Trim(TC).isEmpty())
        throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido, QStringLiteral("Falta el tipo de comprobante."));
    if (IdComprobante.size() != 13)
        throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido,
                                 QStringLiteral("El comprobante \"%1\" debe tener 13 caracteres (sucursal, número y letra).").arg(IdComprobante));
    const OrigenComprobante origen = OrigenDeTipo(TC);
    const QString tipo = rt::Trim(TC);
    bool existe = true;
    // Typed as the driver gets it: trimmed.
    if (EsTipoContable(tipo)) {
        const PartesId p = PartesDeId(IdComprobante);
        existe = Existe(QStringLiteral("@ADMIN_MV_ASIENTOS"), QStringLiteral("TC = ") + Comillas(tipo) + QStringLiteral(" AND SUCURSAL = ") +
                                                                   Comillas(p.sucursal) + QStringLiteral(" AND NUMERO = ") +
                                                                   Comillas(p.numero) + QStringLiteral(" AND LETRA = ") + Comillas(p.letra));
    } else {
        if (EsTipoStock(tipo)) existe = EnVista(VistaDe(TablaComprobante::Stock), tipo, IdComprobante);
        const QString vista = origen.tabla == TablaComprobante::PorSistema ? VistaPorSistema(origen.tipo) : VistaDe(origen.tabla);
        if (existe && !vista.isEmpty()) existe = EnVista(vista, origen.tipo, IdComprobante);
    }
    if (existe) return;
    const bool conocido = origen.nombrado || EsTipoRecibo(tipo) || EsTipoPago(tipo) || EsTipo(tipo, {"NCPE", "RN"});
    if (!conocido && !Existe(QStringLiteral("V_TA_CPTE"), QStringLiteral("CODIGO = ") + Comillas(tipo)))
        throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido,
                                 QStringLiteral("El tipo de comprobante \"%1\" no existe: no se imprime nada.").arg(tipo));
    throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido, QStringLiteral("El comprobante %1 no existe: no se imprime nada.")
                                                             .arg(NombreComprobante(TC, IdComprobante)));
}

ResultadoImpresion ImprimeComprobanteGuardado(const PedidoImpresion& pedido) {
    const QString& id = pedido.IdComprobante;
    CompruebaComprobante(pedido.TC, id);

    ResultadoImpresion r;
    r.TC = pedido.TC;
    r.Formula = pedido.Formula;
    const PartesId p = PartesDeId(id);
    QStringList extra{QString()};
    if (EsTipoRecibo(pedido.TC) || EsTipoPago(pedido.TC)) {
        GeneraAuxiliarRecibo_PagoCobranza(pedido.TC, p.sucursal, p.numero, p.letra, EsTipoPago(pedido.TC) ? pedido.Cuenta : QString(),
                                          extra, pedido.CopiasPorPagina, pedido.Items);
    } else {
        // The lines of the voucher the selection reads: a work-order authorisation
        // prints its work order's lines. The type stays the caller's, in its code form.
        QString lineas = OrigenDeTipo(pedido.TC).tipo;
        const bool propio = rt::IgualTexto(lineas, rt::Trim(pedido.TC));
        GeneraAuxiliarComprobantes(propio ? r.TC : lineas, p.sucursal, p.numero, p.letra, QStringLiteral("0"), 3, QString(), QString(),
                                   QString(), QString(), QString(), QString(), QString(), false);
        if (!propio) r.TC = gUtilGeneral().FormatoCodigo(r.TC, 4);
    }

    // The driver gets the type trimmed: the print lines leave it in its
    // 4-character form, and a report name "FC  -A" would match no report row.
    const QString tipo = rt::Trim(pedido.TC);
    QStringList orden{QString()};
    for (const rpt::TrabajoImpresion& salida : pedido.Salidas) {
        r.Destino = salida.destino;
        r.Impreso = ImprimirComprobante(tipo, id, pedido.Complemento, tipo, orden, r.Formula, extra, r.Destino, false, QString(),
                                        pedido.Opcion, r.EsContable, pedido.UnaCopia, salida);
        if (!r.Impreso) break;
    }
    return r;
}

}  // namespace voucher_print
