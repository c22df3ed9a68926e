#include "messaging/enlaces.h"

#include "core/errores.h"
#include "core/globales.h"
#include "platform/inhouse/sistema.h"
#include "platform/runtime.h"

namespace mensajeria {

namespace {

Enlaces porDefecto() {
    Enlaces e;
    e.CarpetaTemporal = [] { return ::CarpetaTemporal(); };
    e.ExportaReporte = [](const QString&, const QString&, long) {
        throw rt::ErrorEjecucion(rt::err::Fallo, QStringLiteral("El motor de reportes no está disponible."),
                                 QStringLiteral("ExportarArchivo"));
    };
    e.Cfg = [](const QString& clave) { return LeeConfiguracion(clave); };
    e.UsuarioBase = [] { return QString(); };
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
