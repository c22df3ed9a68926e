#include "order_printer/imprime_comandera.h"

#include "order_printer/comanderas.h"
#include "data/servicios.h"
#include "core/errores.h"
#include "data/instalacion.h"
#include "data/db_dll.h"
#include "order_printer/ticket_comanda.h"
#include "platform/dialogs.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"
#include "platform/serial.h"

using core::ManejadorErrores;
using data::Ajustes, data::DB_Dll, data::Instalacion, data::gBaseDatos;

namespace order_printer {

namespace {

const QString kRutina = QStringLiteral("ImprimeEnComandera");

// Builds the WHERE clause on TC and IDCOMPROBANTE, with values quoted by SQLValue. prefijo
// qualifies the columns: "V_MV_CPTEINSUMOS." gives " WHERE V_MV_CPTEINSUMOS.TC = …", which the
// join query needs to name the item table's columns.
QString Filtro(DB_Dll& base, const QString& prefijo, const QString& TC, const QString& IdComprobante) {
    return QStringLiteral(" WHERE ") + prefijo + QStringLiteral("TC = ") + base.SQLValue(TC).toString() +
           QStringLiteral(" AND ") + prefijo + QStringLiteral("IDCOMPROBANTE = ") +
           base.SQLValue(IdComprobante).toString();
}

}  // namespace

void ImprimeEnComandera(const QString& TC, const QString& IdComprobante, const QString& Destino, bool Cocina,
                        bool Barra) {
    const UtilGeneral& u = gUtilGeneral();
    DB_Dll& base = gBaseDatos();
    rt::Manejador paso = ManejadorErrores(kRutina);

    // Strips the "Comandera :" prefix and the blanks: "Comandera : Cocina" gives "Cocina". A bare
    // "Comandera :" gives the empty name, which ExisteComandera takes as any printer of this
    // workstation.
    const QString nombre = rt::Trim(rt::Replace(Destino, QStringLiteral("Comandera :"), QString()));
    bool existe = false;
    ExisteComandera(existe, nombre);
    if (!existe) {
        dlg::MsgBox(QStringLiteral("No se ha configurado una comandera en este equipo, verifiquelo y vuelva a intentarlo!!!"),
                    dlg::vbCritical | dlg::vbOKOnly, QStringLiteral("Aviso al operador!!! - 7"));
        return;
    }
    // A copy, so the ticket keeps using this record even if gComandera is looked up again.
    const ConfigComandera config = gComandera;

    serie::Puerto puerto;
    QString dispositivo;
    // The port number comes from text such as "COM1 ": removing "COM" and trimming gives "1". When
    // paso reports this step as failed, no port is opened and the routine returns.
    if (!paso([&] {
            const int numero = rt::CInt(rt::Trim(rt::Replace(config.Puerto, QStringLiteral("COM"), QString())));
            dispositivo = serie::Dispositivo(numero, Instalacion().puertosSerie);
        }))
        return;
    // A failure to open is reported to the operator as the voucher not printed, and nothing is
    // read from the database.
    try {
        puerto.Abrir(dispositivo);
    } catch (const rt::ErrorEjecucion&) {
        dlg::MsgBox(QStringLiteral("Error de Comunicacion con el Puerto seleccionado (") + config.Puerto +
                        QStringLiteral(") verifiquelo y vuelva a intentarlo. EL COMPROBANTE NO SE HA IMPRESO"),
                    dlg::vbCritical | dlg::vbOKOnly, QStringLiteral("Aviso al operador!!"));
        return;
    }

    PedidoComanda pedido;
    pedido.TC = TC;
    pedido.IdComprobante = IdComprobante;
    pedido.cocina = Cocina;
    pedido.barra = Barra;
    // The ticket's date and time are taken here, once, not when the bytes are built.
    pedido.ahora = rt::Now();
    db::Recordset cab, items;
    QString idVendedor;
    // The steps run in the listed order. Their overall result is not used; the cleanup below runs
    // either way.
    const bool completo = paso.Todos({
        [&] {
            // The order's header row; the next four steps read its fields.
            base.AbrirRecordset(QStringLiteral("SELECT * FROM V_MV_CPTE WITH(NOLOCK)") +
                                    Filtro(base, QString(), TC, IdComprobante),
                                cab, nullptr, 0, 1, -1, true);
        },
        [&] { pedido.cabecera.transporte = u.NoNuloTexto(cab(QStringLiteral("transporte")).Value()); },
        [&] { idVendedor = u.NoNuloTexto(cab(QStringLiteral("IdVendedor")).Value()); },
        [&] { pedido.cabecera.nombre = u.NoNuloTexto(cab(QStringLiteral("nombre")).Value()); },
        [&] { pedido.cabecera.importe = u.NoNuloTexto(cab(QStringLiteral("importe")).Value()); },
        [&] {
            // The waiter's name is looked up in V_TA_VENDEDORES by the IdVendedor read from the
            // header.
            pedido.cabecera.mozo = u.NoNuloTexto(base.DatosTabla(QStringLiteral("V_TA_VENDEDORES"), rt::Trim(idVendedor),
                                                                 QStringLiteral("NOMBRE"), QStringLiteral("IdVendedor"),
                                                                 8, QString(), true, false));
        },
        [&] {
            // Items come in ID order. The left join keeps items whose article is missing; their
            // talledefault and Pesable then come back Null.
            base.AbrirRecordset(
                QStringLiteral("SELECT V_MV_CPTEINSUMOS.DESCRIPCION, V_MV_CPTEINSUMOS.CANTIDAD, "
                               "V_MV_CPTEINSUMOS.Cantidadpreparada, V_MV_CPTEINSUMOS.CANTIDADAFACTURAR, "
                               "V_MV_CPTEINSUMOS.IMPORTE, V_MA_ARTICULOS.talledefault, V_MA_ARTICULOS.Pesable "
                               "FROM V_MV_CPTEINSUMOS LEFT OUTER JOIN dbo.V_MA_ARTICULOS "
                               "ON V_MV_CPTEINSUMOS.IDARTICULO = V_MA_ARTICULOS.IDARTICULO") +
                    Filtro(base, QStringLiteral("V_MV_CPTEINSUMOS."), TC, IdComprobante) +
                    QStringLiteral(" ORDER BY V_MV_CpteInsumos.ID"),
                items, nullptr, 0, 1, -1, true);
        },
        [&] {
            // Values are kept as the raw column QVariants so the ticket can tell Null from zero.
            for (; !items.Eof(); items.MoveNext()) {
                ItemComanda it;
                it.descripcion = items(QStringLiteral("DESCRIPCION")).Value();
                it.cantidad = items(QStringLiteral("CANTIDAD")).Value();
                it.cantidadPreparada = items(QStringLiteral("Cantidadpreparada")).Value();
                it.cantidadAFacturar = items(QStringLiteral("CANTIDADAFACTURAR")).Value();
                it.importe = items(QStringLiteral("IMPORTE")).Value();
                it.talleDefault = items(QStringLiteral("talledefault")).Value();
                it.pesable = items(QStringLiteral("Pesable")).Value();
                pedido.items.append(it);
            }
        },
        [&] {
            // The company's data only where the record leaves a header line empty.
            if (FlagComandera(config.ImprimeEncabezado1) && rt::Trim(u.TextoFijo(config.Encabezado1)).isEmpty())
                pedido.empresa.nombre = servicios::De<Ajustes>().Cfg(QStringLiteral("NOMBRE"));
            // Street, number and locality are read only when the second header prints and the
            // record leaves it empty.
            if (FlagComandera(config.ImprimeEncabezado2) && rt::Trim(u.TextoFijo(config.Encabezado2)).isEmpty()) {
                pedido.empresa.calle = servicios::De<Ajustes>().Cfg(QStringLiteral("CALLE"));
                pedido.empresa.numero = servicios::De<Ajustes>().Cfg(QStringLiteral("NUMERO"));
                pedido.empresa.localidad = servicios::De<Ajustes>().Cfg(QStringLiteral("LOCALIDAD"));
            }
        },
        [&] { puerto.Escribir(ArmaTicketComanda(pedido, config)); },
    });
    // Each recordset is closed only if it is open, since a failed step may have left it unopened.
    if (cab.State() != db::adStateClosed) base.CierraRecordset(cab);
    if (items.State() != db::adStateClosed) base.CierraRecordset(items);
    (void)completo;
    // Every path that opened the port ends here.
    puerto.Cerrar();
}

}  // namespace order_printer
