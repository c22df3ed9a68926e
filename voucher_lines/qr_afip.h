#pragma once
// The QR of an electronically authorised voucher (its CAE), stored as a picture
// in the workstation's row of AUX_MV_CPTEQR for the voucher's template. The QR
// holds the tax authority's link: "https://www.afip.gob.ar/fe/qr/?p=" and the
// base64 of a JSON object with the voucher's thirteen values.

#include <QDate>
#include <QString>
#include <QVariant>

namespace voucher_lines {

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

// Adds the voucher's QR row under the workstation key; the picture's private
// temporary file is deleted once stored. Failures throw rt::ErrorEjecucion for
// the caller's error handling.
void GeneraQRAfip(const DatosQRAfip& datos, const QString& claveImpresion);

// The thirteen values, in the authority's order.
struct ValoresQR {
    int ver = 1;
    QDate fecha;
    qint64 cuit = 0;
    qint64 ptoVta = 0;
    int tipoCmp = 0;
    qint64 nroCmp = 0;
    QString importe;     // decimal text: a point, at most 2 decimals
    QString moneda;      // "PES", "DOL", ...
    QString ctz;         // decimal text, at most 6 decimals
    int tipoDocRec = 0;
    qint64 nroDocRec = 0;
    QString tipoCodAut = QStringLiteral("E");
    qint64 codAut = 0;
};

// The authority's codes, from the deployment settings ([Afip] of repartos.conf).
// An unknown type or currency throws rt::ErrorEjecucion 5 with a Spanish message.
int TipoCpteAfip(const QString& TC, const QString& Letra, bool EsFCE);
int TipoDocAfip(int TipoDocumento);
QString MonedaAfip(const QString& Moneda);   // "PES" for the local currency (or a blank code)

// A number with a point, at most `decimales` decimals (trailing zeros dropped),
// never in exponent form; more than `enteros` integer digits throws error 6.
QString FormatoDecimalAfip(double valor, int enteros, int decimales);

// Only the digits of a text, as a number ("30-12345678-9" gives 30123456789);
// 0 for a text without digits; error 13 when other characters than digits,
// "-", " " and "/" are in it.
qint64 NumeroSinSeparadores(const QString& texto);

// The JSON object (keys in the authority's order, compact) and the QR's link.
QString JsonQR(const ValoresQR& v);
QString UrlQR(const ValoresQR& v);

}  // namespace voucher_lines
