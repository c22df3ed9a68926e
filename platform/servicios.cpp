#include "platform/servicios.h"

#include <QtGlobal>
#include <cstdlib>

namespace servicios {
namespace detalle {

std::map<std::type_index, Entrada>& Tabla() {
    static std::map<std::type_index, Entrada> t;
    return t;
}

// qFatal, not an exception: a step runner that ignores failures must not hide a wiring fault.
void Falta(const char* nombre) {
    qFatal("Servicio sin registrar: \"%s\". Regístrelo en app::CableaPrograma (app/cableado.cpp).", nombre);
    std::abort();
}

}  // namespace detalle

void Vacia() { detalle::Tabla().clear(); }

}  // namespace servicios
