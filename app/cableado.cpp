/*
 * Registers one implementation for each service interface in the service pool and then checks the
 * whole set with a single Exige call. The only type defined here, FinProgramaReal, ends the
 * process for the FinPrograma service. The report engine's default data source is a FuenteConexion
 * whose lambda calls gBaseDatos().Cnn() each time it is used. Registration must finish before
 * Exige runs, so every Registra call comes first.
 */
#include "app/cableado.h"

#include "core/configuracion.h"
#include "core/inicio.h"
#include "core/notificacion.h"
#include "core/servicios.h"
#include "data/bases.h"
#include "data/db_dll.h"
#include "data/frmacceso.h"
#include "data/servicios.h"
#include "lookup/acceso_consultas.h"
#include "lookup/lib_clscons3.h"
#include "messaging/servicios.h"
#include "platform/report_engine/fuente_conexion.h"
#include "platform/database_backend.h"
#include "platform/proceso.h"
#include "platform/report_engine/fuente_datos.h"
#include "platform/servicios.h"
#include "platform/shell.h"
#include "platform/report_engine/servicio.h"
#include "voucher_print/comandera.h"

#include <QCoreApplication>
#include <cstdlib>

using core::AjustesPrograma, core::Arranque, core::ArranquePrograma, core::Consultas, core::ObservadorNotificacion,
      core::ObservadorNotificacionPrograma, core::PantallaNotificacion, core::PantallaNotificacionPrograma;
using data::Ajustes, data::EntornoRegistro, data::EntornoRegistroPrograma, data::FinPrograma, data::FormularioAcceso,
      data::FormularioAccesoPrograma, data::gBaseDatos;
using lookup::ConsultasPrograma;

namespace app {

namespace {

// FinPrograma as the running program needs it: one way ends the process at once, the other leaves
// through the Qt event loop.
class FinProgramaReal final : public FinPrograma {
public:
    // std::_Exit skips atexit handlers and static destructors and does not flush stdio, so the
    // process ends with the given status right here.
    void Termina(int codigo) override { std::_Exit(codigo); }
    // This only takes effect when control returns to the event loop; exec then returns 0 to main.
    void Cierra() override { QCoreApplication::exit(0); }
};

}  // namespace

// Adding a service means a Registra call here and its type in the Exige list, or its absence goes
// unchecked.
void CableaPrograma() {
    using servicios::Registra;
    Registra<Proceso>(std::make_shared<ProcesoPrograma>());
    Registra<Ajustes>(std::make_shared<AjustesPrograma>());
    Registra<FormularioAcceso>(std::make_shared<FormularioAccesoPrograma>());
    Registra<FinPrograma>(std::make_shared<FinProgramaReal>());
    Registra<Arranque>(std::make_shared<ArranquePrograma>());
    Registra<Consultas>(std::make_shared<ConsultasPrograma>());
    Registra<lookup::AccesoConsultas>(lookup::CreaAccesoPrograma());
    Registra<lookup::DialogoArbol>(std::make_shared<lookup::DialogoArbolPrograma>());
    Registra<messaging::ExportacionReportes>(std::make_shared<messaging::ExportacionPrograma>());
    Registra<rpt::ServicioReportes>(rpt::CreaServicioDelPrograma());
    Registra<Escritorio>(std::make_shared<EscritorioPrograma>());
    Registra<voucher_print::Comandera>(voucher_print::CreaComanderaDelPrograma());
    Registra<db::FabricaBackends>(std::make_shared<db::FabricaBackendsEstandar>());
    Registra<ObservadorNotificacion>(std::make_shared<ObservadorNotificacionPrograma>());
    Registra<PantallaNotificacion>(std::make_shared<PantallaNotificacionPrograma>());
    Registra<EntornoRegistro>(std::make_shared<EntornoRegistroPrograma>());
    // The report engine reads every print's data through the program's connection
    // (asked for on each use, so a connection re-created after a lost link is read).
    auto fuentes = std::make_shared<rpt::RegistroFuentes>();
    fuentes->RegistrarPredeterminada(
        std::make_shared<rpt::FuenteConexion>([]() -> db::Connection& { return gBaseDatos().Cnn(); }));
    // The pool receives the registry only after its default source is set, so no reader ever finds
    // it empty.
    Registra<rpt::RegistroFuentes>(fuentes);

    // These 17 types match the 17 Registra calls above, one for one.
    servicios::Exige<Proceso, Ajustes, FormularioAcceso, FinPrograma, Arranque, Consultas, lookup::AccesoConsultas, lookup::DialogoArbol,
                     messaging::ExportacionReportes, rpt::ServicioReportes, Escritorio, voucher_print::Comandera, db::FabricaBackends,
                     ObservadorNotificacion, PantallaNotificacion, rpt::RegistroFuentes, EntornoRegistro>();
}

}  // namespace app
