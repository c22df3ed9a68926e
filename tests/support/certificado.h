#pragma once
// A self-signed certificate for 127.0.0.1 (openssl), for the test servers that
// speak TLS on loopback: the certificate and its key as PEM files.
//   QString error;
//   if (!prueba::CertificadoLocal(cert, clave, &error)) FAIL() << error;

#include <QString>

namespace prueba {

bool CertificadoLocal(const QString& certificado, const QString& clave, QString* error = nullptr);

}  // namespace prueba
