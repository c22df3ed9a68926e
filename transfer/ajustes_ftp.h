#pragma once
// Deployment settings of file transfer, section [Transferencia] of
// "repartos.conf" in the program folder:
//   FTPS                 = SI      TLS (explicit FTPS) when the server offers it
//   VerificarCertificado = SI      check the server's certificate
//   ArchivoCA            = (empty) authorities to check it against (empty: the system's)

#include <QString>

struct AjustesFTP {
    bool ftps = true;
    bool verificarCertificado = true;
    QString archivoCA;
};

AjustesFTP LeeAjustesFTP(const QString& ruta);
// The settings in force, read from the program folder on first use; tests may change them.
AjustesFTP& AjustesTransferencia();
