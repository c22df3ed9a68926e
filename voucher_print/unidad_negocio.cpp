/*
 * Fills the company name and tax id printed for a business unit. The values come from the unit's
 * row in v_ta_unidadNegocio when it has a tax id, and otherwise from the NOMBRE and cuit settings,
 * which fill whatever stays empty.
 */
#include "voucher_print/unidad_negocio.h"

#include "data/db_dll.h"
#include "data/servicios.h"
#include "platform/database.h"
#include "platform/inhouse/utilgeneral.h"

using data::Ajustes, data::DB_Dll, data::gBaseDatos;

namespace voucher_print {

void DatosUnidadNegocio(const QString& Codigo, QString& RazonSocial, QString& Cuit) {
    if (!Codigo.isEmpty()) {
        DB_Dll& base = gBaseDatos();
        db::Recordset rs;
        if (base.ExisteEnTabla(QStringLiteral("v_ta_unidadNegocio"), gUtilGeneral().FormatoCodigo(Codigo, 4),
                               QStringLiteral("codigo"), &rs, 8, QString(), true)) {
            RazonSocial = gUtilGeneral().NoNuloTexto(rs(QStringLiteral("razon_social")).Value());
            Cuit = gUtilGeneral().NoNuloTexto(rs(QStringLiteral("cuit")).Value());
            // A name without its tax id is not printed: the company's pair stands in.
            if (Cuit.isEmpty()) RazonSocial.clear();
        }
        // The recordset is closed whenever the look-up left it open, whether or not the row was
        // found.
        if (rs.State() != db::adStateClosed) base.CierraRecordset(rs);
    }
    // Example: a unit with a name but an empty cuit has its name cleared, so both outputs come
    // from the settings.
    if (RazonSocial.isEmpty()) RazonSocial = servicios::De<Ajustes>().Cfg(QStringLiteral("NOMBRE"));
    if (Cuit.isEmpty()) Cuit = servicios::De<Ajustes>().Cfg(QStringLiteral("cuit"));
}

}  // namespace voucher_print
