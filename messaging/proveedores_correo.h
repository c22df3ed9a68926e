#pragma once
// The mail providers the sending form knows, in one table: where each one's
// SMTP host comes from, the port when the account gives none, and whether the
// connection must be encrypted.

#include "data/instalacion.h"

#include <QString>

namespace messaging {

struct CuentaCorreoT;

struct ProveedorCorreo {
    const char* nombre;  // as the account names it, compared without regard to case
    // The host among the installation's mail settings; null: the account's own
    // host (CuentaCorreoT::ServidorOtro).
    QString data::AjustesInstalacion::Correo::*servidor;
    const char* puertoPorDefecto;
    // On: TLS or no send. Off: TLS when the server offers it. (The account's "ZOV".)
    bool tlsObligatorio;
};

// The provider of that name, or null for a name the form does not know.
const ProveedorCorreo* BuscaProveedor(const QString& nombre);

struct ServidorSmtp {
    QString host;
    QString puerto;
    bool tlsObligatorio = false;
};

// Where an account's mail goes: its provider's host, the account's port (the
// provider's when blank) and TLS mode. An unknown provider gives no host, TLS
// off and the port unchanged.
ServidorSmtp ServidorDeCuenta(const CuentaCorreoT& cuenta);

}  // namespace messaging
