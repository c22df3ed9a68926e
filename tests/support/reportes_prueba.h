#pragma once
// The engine service's questions answered as a recorder needs them: no
// folders, no preview, no end of job. Recorders derive from it and keep
// only what they record.

#include "platform/report_engine/servicio.h"

namespace prueba {

class ReportesInertes : public rpt::ServicioReportes {
public:
    void FinTrabajo(int) override {}
    QString CarpetaReportes() const override { return QString(); }
    QString CarpetaPrograma() const override { return QString(); }
    void FijaCarpetaPrograma(const QString&) override {}
    void EsperaVistasPrevias(bool) override {}
    void CierraVistasPrevias() override {}
    rpt::VistaPrevia* UltimaVistaPrevia() const override { return nullptr; }
    int UltimoFinTrabajo() const override { return 0; }
};

}  // namespace prueba
