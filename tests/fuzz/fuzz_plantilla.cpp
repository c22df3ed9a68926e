// The template reader and, for every template it accepts, both passes of the
// layout over a few made-up rows: as a main report whose subreports are the
// demo's items report, and, when it calls none itself, as the subreport of the
// demo's detailed report.
#include "comun.h"
#include "platform/report_engine/plantilla.h"
#include "support/maquetado_prueba.h"

namespace {
rpt::Plantilla Demo(const char* nombre) {
    QFile f(QStringLiteral(REPARTOS_SOURCE_DIR "/demo/reports/") + QLatin1String(nombre) + QStringLiteral(".rpt"));
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    return rpt::LeerPlantilla(f.readAll(), f.fileName());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    fuzz::Aplicacion();
    static const rpt::Plantilla items = Demo("Rp_VIAJE_ITEMSP");
    static const rpt::Plantilla detallado = Demo("Rp_VIAJE_DETALLADOP");
    fuzz::Tolera([&] {
        const rpt::Plantilla p = rpt::LeerPlantilla(fuzz::Bytes(d, n), QStringLiteral("Rp_FUZZ.rpt"));
        const QStringList llamados = prueba::SubreportesLlamados(p);
        std::map<QString, rpt::Plantilla> subs;
        for (const QString& s : llamados) subs.emplace(s, items);
        prueba::MaquetarConFilas(p, 7, nullptr, subs);
        if (llamados.isEmpty()) prueba::MaquetarConFilas(detallado, 3, nullptr, {{QStringLiteral("Rp_VIAJE_ITEMSP"), p}});
    });
    return 0;
}
