#pragma once
// The sending form back to how a program finds it: unloaded, its calling protocol empty.
#include "messaging/frmenviar.h"

#include <QCoreApplication>
#include <QEvent>

namespace prueba {

inline void LimpiaFormularioEnvio() {
    messaging::FrmEnviar& f = messaging::FrmEnviar::Instancia();
    f.Descargar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.archAdjunto.clear();
    f.ArchivoWeb.clear();
    f.MostrarAntes = false;
    f.IdEvento.clear();
    f.TC.clear();
    f.IdComprobante.clear();
    f.cuenta.clear();
    f.pSalir = false;
}

}  // namespace prueba
