#pragma once
// A stand-in for the running process (platform/proceso.h) that answers as the
// real one except for what the test sets.

#include "platform/proceso.h"
#include "platform/servicios.h"

#include <memory>

namespace prueba {

// The running process as the program reads it, except for each value the test
// sets (a null text or an invalid time: the real one).
class ProcesoDe final : public Proceso {
public:
    QString NombreEjecutable() override { return nombreEjecutable.isNull() ? real_.NombreEjecutable() : nombreEjecutable; }
    QString CarpetaPrograma() override {
        if (carpetaPrograma.isNull()) return real_.CarpetaPrograma();
        return carpetaPrograma.endsWith(QLatin1Char('/')) ? carpetaPrograma : carpetaPrograma + QLatin1Char('/');
    }
    QString LineaComando() override { return lineaComando.isNull() ? real_.LineaComando() : lineaComando; }
    QString NombreEquipo() override { return equipo.isNull() ? real_.NombreEquipo() : equipo; }
    QString UsuarioSistema() override { return usuario.isNull() ? real_.UsuarioSistema() : usuario; }
    QDateTime Ahora() override { return ahora.isValid() ? ahora : real_.Ahora(); }
    QString Abridor() override { return abridor.isNull() ? real_.Abridor() : abridor; }
    QString nombreEjecutable, carpetaPrograma, lineaComando, equipo, usuario, abridor;
    QDateTime ahora;

private:
    ProcesoPrograma real_;
};

// A ProcesoDe in place of the program's while it lives (a fixture's member):
//     prueba::ProcesoPropio proceso;  proceso->ahora = QDateTime(...);
class ProcesoPropio {
public:
    ProcesoDe* operator->() const { return p_.get(); }

private:
    std::shared_ptr<ProcesoDe> p_ = std::make_shared<ProcesoDe>();
    servicios::Sustituto<Proceso> en_{p_};
};

}  // namespace prueba
