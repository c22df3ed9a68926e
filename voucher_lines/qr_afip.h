#pragma once
// The QR of an electronically authorised voucher (its CAE), stored as a picture
// in the workstation's row of AUX_MV_CPTEQR for the voucher's template.

#include <QString>
#include <QVariant>

// What the QR step takes from the current voucher.
struct DatosQRAfip {
    QString TC;          // 4-character form
    QString Sucursal;    // point of sale, 4 characters
    QString Numero;      // 8 characters
    QString Letra;
    QString CAE;         // as read
    bool EsFCE = false;
    QString Moneda;      // currency code as text
    QVariant fecha, importe, documentotipo, DOCUMENTONUMERO;   // columns of V_MV_CPTE
};

// Adds the voucher's QR row under the workstation key. Failures throw
// rt::ErrorEjecucion for the caller's error handling.
void GeneraQRAfip(const DatosQRAfip& datos, const QString& claveImpresion);
