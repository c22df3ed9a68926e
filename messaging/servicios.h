#pragma once
// What the sending subsystem asks of the program through the object pool
// (platform/servicios.h); the wiring of app/ registers the implementation.

#include <QString>

#include "platform/servicios.h"

namespace messaging {

// The report runtime's export of a saved report.
class ExportacionReportes {
public:
    static constexpr char kServicio[] = "exportación de reportes";
    virtual ~ExportacionReportes() = default;
    // Exports the saved report file `reporte` to `destino` in the export format
    // (the number of an rpt::Formato); throws rt::ErrorEjecucion.
    virtual void Exporta(const QString& reporte, const QString& destino, long formato) = 0;
};

// The program's: the report engine's export (platform/report_engine).
class ExportacionPrograma final : public ExportacionReportes {
public:
    void Exporta(const QString& reporte, const QString& destino, long formato) override;
};

}  // namespace messaging
