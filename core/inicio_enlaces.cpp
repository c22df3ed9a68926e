/*
 * Thin forwarders give start-up and its neighbours one place to reach the operator error dialog,
 * the error log and the in-house system, INI and utility objects. Each wrapper only delegates,
 * except AnotaFallo, which builds its own log line for failures that show no box.
 */
#include "core/inicio_enlaces.h"


#include "core/errores.h"
#include "core/globales.h"
#include "platform/inhouse/lectorini.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/registro_errores.h"

namespace enlace {

int DialogoOperador(const rt::ErrorEjecucion& e, int botones, const QString& rutina) {
    // A negative button code is replaced by 18 before the call; any other value goes through as
    // given, and the dialog's answer code comes back unchanged.
    return GTratamientoErrores(e, botones < 0 ? 18 : botones, rutina);
}

// The error log's line, with no answer: nobody was asked.
void AnotaFallo(const rt::ErrorEjecucion& e, const QString& rutina) {
    // Error number 0 means there was no error, so nothing is written.
    if (e.Number == 0) return;
    rt::Ignorar([&] {
        const QString mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(e.Number) +
                                QStringLiteral(") ") + rt::Trim(e.Description);
        const QString parte = rutina.isEmpty() ? QString() : QStringLiteral(" - ") + rutina;
        registro::Agrega(RutaLogErrores(), registro::Linea(rt::Now(), parte, mensaje, 0));
    });
}

QString NombreEquipo() { return gSistema().NombreEquipo(); }
QString UsuarioWindows() { return gSistema().UsuarioWindows(); }
QString CarpetaPrograma() { return ::CarpetaPrograma(); }

QString LeeIni(const QString& archivo, const QString& seccion, const QString& clave, const QString& porDefecto) {
    return gLectorIni().LeeIni(archivo, seccion, clave, porDefecto);
}

QString Encripta(const QString& texto) { return gUtilGeneral().Encripta(texto); }
QString Desencripta(const QString& texto) { return gUtilGeneral().Desencripta(texto); }
QString NoNulo(const QVariant& v) { return gUtilGeneral().NoNuloTexto(v); }
double ValorMoneda(const QString& texto) { return gUtilGeneral().ValorMoneda(texto); }
QString AlineaIzquierda(const QString& texto, int ancho) { return gUtilGeneral().AlineaIzquierda(texto, ancho); }
// MenuExes in core/lanzador.cpp sets this same variable name in the sibling's environment to carry
// the password.
QString VariableClave() { return QString::fromLatin1(kVariableClaveBaseDatos); }

}  // namespace enlace
