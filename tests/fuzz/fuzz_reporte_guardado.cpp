// Saved reports (export type 7): the header, the rows and subreport rows, and
// the replay of the template they carry through the layout.
#include "comun.h"
#include "platform/report_engine/datos_reporte.h"
#include "platform/report_engine/maquetador.h"
#include "support/maquetado_prueba.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    fuzz::Aplicacion();
    const QString ruta = fuzz::Archivo(QStringLiteral("guardado.rpt"), fuzz::Bytes(d, n));
    rpt::DatosGuardados::EsReporteGuardado(ruta);
    fuzz::Tolera([&] {
        rpt::DatosGuardados datos(ruta);
        rpt::Trabajo t;
        t.plantilla = rpt::LeerPlantilla(datos.Cabecera().plantilla, ruta);
        // Subreports as the engine takes them: each readable, none calling another.
        for (const auto& [nombre, json] : datos.Cabecera().subplantillas) {
            rpt::Plantilla sub = rpt::LeerPlantilla(json, nombre);
            if (!prueba::SubreportesLlamados(sub).isEmpty()) return;
            t.subplantillas.emplace(rpt::ClaveSubreporte(nombre), std::move(sub));
        }
        t.fechaImpresion = datos.Cabecera().fechaImpresion;
        prueba::SalidaContada salida;
        rpt::Maquetador(t, datos, &salida, 1).Ejecutar();
    });
    return 0;
}
