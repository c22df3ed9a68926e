#include "voucher_lines/qr_afip.h"

// The QR picture comes with the electronic-invoice QR; until then a voucher
// with a CAE prints without it.
void GeneraQRAfip(const DatosQRAfip&, const QString&) {}
