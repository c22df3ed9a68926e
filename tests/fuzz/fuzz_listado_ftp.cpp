// The FTP listings a server sends: LIST lines (Unix and DOS styles) and MLSD
// facts. No entry names "." or "..", sizes are never negative (the size
// query keeps -1 and -2 for its own answers), a folder has no size.
#include "comun.h"
#include "platform/ftp.h"

namespace {

void Revisa(const QList<ftp::Entrada>& entradas) {
    for (const ftp::Entrada& e : entradas) {
        fuzz::Exige(!e.nombre.isEmpty() && e.nombre != QLatin1String(".") && e.nombre != QLatin1String(".."));
        fuzz::Exige(e.tamano >= 0);
        fuzz::Exige(!e.directorio || e.tamano == 0);
        fuzz::Exige(!e.modificado.isValid() || e.modificado.timeSpec() == Qt::UTC);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QByteArray b = fuzz::Bytes(d, n);
    const QDateTime ahora(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC);
    Revisa(ftp::AnalizaLIST(b, ahora));
    Revisa(ftp::AnalizaMLSD(b));
    if (auto e = ftp::AnalizaLineaLIST(fuzz::Texto(d, n), ahora)) Revisa({*e});
    return 0;
}
