// The template reader and, for every template it accepts, both passes of the
// layout over a few made-up rows.
#include "comun.h"
#include "platform/report_engine/plantilla.h"
#include "support/maquetado_prueba.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    fuzz::Aplicacion();
    fuzz::Tolera([&] {
        const rpt::Plantilla p = rpt::LeerPlantilla(fuzz::Bytes(d, n), QStringLiteral("Rp_FUZZ.rpt"));
        prueba::MaquetarConFilas(p, 7);
    });
    return 0;
}
