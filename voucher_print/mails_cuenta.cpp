/*
 * Collects an account's e-mail addresses for a voucher type. Each contact with mailPGCB = 1 and a
 * non-empty email is read, and for OT and OC only those whose MAILOT or MAILOC flag is set are
 * kept, each followed by ';'. When none remains, the mail field of ma_cuentasadic is used instead.
 */
#include "voucher_print/mails_cuenta.h"

#include "data/db_dll.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"
#include "voucher_print/reportes.h"

using data::DB_Dll, data::gBaseDatos;

namespace voucher_print {

namespace {

// Set means a nonzero number or the text "true" in any letter case; Null or an invalid value is
// unset.
bool Marcado(const QVariant& v) {
    if (rt::IsNull(v) || !v.isValid()) return false;
    return rt::IsNumeric(v) ? rt::CDbl(v) != 0 : rt::IgualTexto(rt::Trim(v.toString()), QStringLiteral("true"));
}

}  // namespace

QString ObtieneMailsCuenta(const QString& TC, const QString& Cuenta) {
    QString lista;
    DB_Dll& base = gBaseDatos();
    db::Recordset rs;
    base.AbrirRecordset(QStringLiteral("SELECT * FROM ma_contactos with(nolock) WHERE mailPGCB = 1 AND CuentaRel = ") +
                            voucher_print::Comillas(Cuenta) + QStringLiteral(" AND email <> ''"),
                        rs);
    for (; !rs.Eof(); rs.MoveNext()) {
        bool toma = true;
        if (EsTipo(TC, {"OT"})) toma = Marcado(rs.Fields()["MAILOT"].Value());
        else if (EsTipo(TC, {"OC"})) toma = Marcado(rs.Fields()["MAILOC"].Value());
        if (toma) lista += gUtilGeneral().NoNuloTexto(rs.Fields()["EMail"].Value()) + QLatin1Char(';');
    }
    base.CierraRecordset(rs);
    if (rt::Trim(lista).isEmpty())
        lista = rt::CStr(gUtilGeneral().NoNulo(base.DatosTabla(QStringLiteral("ma_cuentasadic"), Cuenta, QStringLiteral("mail"),
                                                               QStringLiteral("Codigo"), 8, QString(), true)));
    // Cuts one trailing ';': "a@x;b@y;" gives "a@x;b@y".
    if (!rt::Trim(lista).isEmpty() && rt::Trim(lista).endsWith(QLatin1Char(';'))) return rt::Trim(lista).chopped(1);
    return lista;
}

}  // namespace voucher_print
