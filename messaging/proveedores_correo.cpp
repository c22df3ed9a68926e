/*
 * Resolves an account's SMTP host, port and TLS rule from a fixed table of providers.
 * BuscaProveedor finds the row by a case-blind name. ServidorDeCuenta takes the host from the
 * installation's mail settings through the row's member pointer, or from the account itself for a
 * null pointer.
 */
#include "messaging/proveedores_correo.h"

#include "messaging/frmenviar.h"
#include "platform/runtime.h"

using data::AjustesInstalacion, data::Instalacion;

namespace messaging {

namespace {

// Matched in this order, and the first equal name wins. "Otro" has no member pointer, so
// ServidorDeCuenta reads cuenta.ServidorOtro.
const ProveedorCorreo kProveedores[] = {
    {"Hotmail", &AjustesInstalacion::Correo::servidorHotmail, "25", true},
    {"Gmail", &AjustesInstalacion::Correo::servidorGmail, "465", true},
    {"Otro", nullptr, "25", false},
};

}  // namespace

const ProveedorCorreo* BuscaProveedor(const QString& nombre) {
    for (const ProveedorCorreo& p : kProveedores)
        if (rt::IgualTexto(nombre, QString::fromLatin1(p.nombre))) return &p;
    return nullptr;
}

ServidorSmtp ServidorDeCuenta(const CuentaCorreoT& cuenta) {
    ServidorSmtp s;
    s.puerto = cuenta.Puerto;
    const ProveedorCorreo* p = BuscaProveedor(cuenta.Servidor);
    if (!p) return s;
    s.host = p->servidor ? Instalacion().correo.*(p->servidor) : cuenta.ServidorOtro;
    // A blank or whitespace-only port takes the provider's: Gmail gives "465", Hotmail and Otro
    // give "25".
    if (s.puerto.trimmed().isEmpty()) s.puerto = QString::fromLatin1(p->puertoPorDefecto);
    s.tlsObligatorio = p->tlsObligatorio;
    return s;
}

}  // namespace messaging
