/*
 * Builds the links messaging uses from the live subsystems and keeps one process-wide set of them,
 * made on the first call of enlaces(); tests replace single members of it, and Restablece
 * overwrites the whole set with fresh defaults.
 */
#include "messaging/enlaces.h"

#include "core/errores.h"
#include "core/globales.h"
#include "data/db_dll.h"
#include "lookup/lib_clscons3.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/inhouse/sistema.h"
#include "platform/runtime.h"

namespace mensajeria {

namespace {

Enlaces porDefecto() {
    Enlaces e;
    e.CarpetaTemporal = [] { return ::CarpetaTemporal(); };
    e.ExportaReporte = [](const QString& reporte, const QString& destino, long formato) {
        rpt::ExportarReporte(reporte, destino, int(formato));
    };
    e.Cfg = [](const QString& clave) { return LeeConfiguracion(clave); };
    e.UsuarioBase = [] { return gBaseDatos().gUsuario; };
    // Each call reconfigures the one shared lookup object and answers its Valores after the
    // search.
    e.ConsultaMultiple = [](const QString& sql, const QString& campo) {
        Lib_ClsCons3& c = gConsulta();
        c.Checks = true;
        c.CampoDevuelto = campo;
        c.ConsultaSearch(sql);
        return c.Valores;
    };
    e.AbrirConPrograma = [](const QString& ruta, bool mostrar) {
        gSistema().AbrirConPrograma(0, QString(), ruta, QString(), QString(), mostrar ? 6 : 0);
    };
    return e;
}

}  // namespace

Enlaces& enlaces() {
    static Enlaces e = porDefecto();
    return e;
}

void Restablece() { enlaces() = porDefecto(); }

}  // namespace mensajeria
