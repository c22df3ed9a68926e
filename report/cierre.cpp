/*
 * Ends the program in a fixed order of steps and runs main's body so that no exception escapes it.
 * Each shutdown step is its own entry in rt::IgnorarCadaPaso. SinExcepcionSuelta turns any
 * escaping exception into a message on the standard error and exit status 1.
 */
#include "report/cierre.h"

#include "data/db_dll.h"
#include "messaging/frmenviar.h"
#include "platform/report_engine/fuente_datos.h"
#include "platform/report_engine/servicio.h"
#include "platform/servicios.h"
#include "platform/runtime.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTextStream>
#include <exception>

using data::gBaseDatos, data::gBaseDatosEstadisticas;
using messaging::FrmEnviar;

namespace report {

void TerminaPrograma() {
    // The registration checks let these steps run even when the report services were never
    // registered, as on an early way out of main.
    rt::IgnorarCadaPaso({
        [] { if (servicios::Registrado<rpt::ServicioReportes>()) rpt::Reportes().CierraVistasPrevias(); },
        [] { FrmEnviar::Instancia().Descargar(); },
        [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); },
        [] { if (servicios::Registrado<rpt::RegistroFuentes>()) servicios::De<rpt::RegistroFuentes>().Limpiar(); },
        [] { gBaseDatos().Termina(); },
        [] { gBaseDatosEstadisticas().Termina(); },
    });
}

int SinExcepcionSuelta(const std::function<int()>& cuerpo) {
    try {
        return cuerpo();
    } catch (...) {
        const std::exception_ptr e = std::current_exception();
        // Writing the message is itself wrapped in rt::Ignorar, so the handler still returns 1 if
        // reporting the error fails.
        rt::Ignorar([&] { QTextStream(stderr) << QStringLiteral("Error no tratado: ") << rt::ComoError(e).Description << '\n'; });
        return 1;
    }
}

}  // namespace report
