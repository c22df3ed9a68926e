#include "voucher_print/comprobante_guardado.h"

#include "core/globales.h"
#include "data/db_dll.h"
#include "platform/runtime.h"
#include "receipt_lines/recibo_lineas.h"
#include "voucher_lines/lineas_comprobante.h"
#include "voucher_print/imprimir_comprobante.h"
#include "voucher_print/reportes.h"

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

// Accounting vouchers live in their entries, the others in the voucher table.
void CompruebaComprobante(const QString& TC, const QString& IdComprobante) {
    if (rt::Trim(TC).isEmpty())
        throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido, QStringLiteral("Falta el tipo de comprobante."));
    if (IdComprobante.size() != 13)
        throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido,
                                 QStringLiteral("El comprobante \"%1\" debe tener 13 caracteres (sucursal, número y letra).").arg(IdComprobante));
    bool existe = false;
    if (EsTipoContable(TC)) {
        const PartesId p = PartesDeId(IdComprobante);
        existe = Existe(QStringLiteral("@ADMIN_MV_ASIENTOS"), QStringLiteral("TC = ") + Comillas(TC) + QStringLiteral(" AND SUCURSAL = ") +
                                                                   Comillas(p.sucursal) + QStringLiteral(" AND NUMERO = ") +
                                                                   Comillas(p.numero) + QStringLiteral(" AND LETRA = ") + Comillas(p.letra));
    } else {
        existe = Existe(QStringLiteral("V_MV_CPTE"),
                        QStringLiteral("TC = ") + Comillas(TC) + QStringLiteral(" AND IDCOMPROBANTE = ") + Comillas(IdComprobante));
    }
    if (existe) return;
    if (!Existe(QStringLiteral("V_TA_CPTE"), QStringLiteral("CODIGO = ") + Comillas(TC)))
        throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido,
                                 QStringLiteral("El tipo de comprobante \"%1\" no existe: no se imprime nada.").arg(rt::Trim(TC)));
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
        GeneraAuxiliarComprobantes(r.TC, p.sucursal, p.numero, p.letra, QStringLiteral("0"), 3, QString(), QString(), QString(),
                                   QString(), QString(), QString(), QString(), false);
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
