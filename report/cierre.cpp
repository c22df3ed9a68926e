#include "report/cierre.h"

#include "data/db_dll.h"
#include "messaging/frmenviar.h"
#include "platform/report_engine/fuente_datos.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/runtime.h"

#include <QCoreApplication>
#include <QEvent>

namespace reporte {

void TerminaPrograma() {
    rt::IgnorarCadaPaso({
        [] { gMotorReportes().CierraVistasPrevias(); },
        [] { FrmEnviar::Instancia().Descargar(); },
        [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); },
        [] { servicios::De<rpt::RegistroFuentes>().Limpiar(); },
        [] { gBaseDatos().Termina(); },
        [] { gBaseDatosEstadisticas().Termina(); },
    });
}

}  // namespace reporte
