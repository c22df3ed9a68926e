/*
 * Builds the temporary folder path and the error log path inside it, and reports run-time errors.
 * GTratamientoErrores asks the operator through a message box and logs the answer, AnotaFallo only
 * logs, and ManejadorErrores wraps GTratamientoErrores for guarded procedures. Both log writers
 * build the same message text.
 */
#include "core/errores.h"

#include "platform/dialogs.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/registro_errores.h"

#include <QDir>
#include <QFile>

namespace core {

QString CarpetaTemporal() {
    QString c = !rt::Environ(QStringLiteral("TEMP")).isEmpty() ? rt::Environ(QStringLiteral("TMP")) : QString();
    c = rt::Trim(c);
    if (c.isEmpty()) c = gSistema().CarpetaTrabajo();
    c = gUtilGeneral().BarraFinal(c);
    if (!c.endsWith(QDir::separator())) c += QDir::separator();
    return c;
}

QString RutaLogErrores() { return CarpetaTemporal() + QStringLiteral("ZQERR.LOG"); }

int GTratamientoErrores(const rt::ErrorEjecucion& CodErr, int Botones, const QString& Rutina) {
    int respuesta = 0;
    int fd = -1;
    // A failed open leaves fd at -1; the box is still shown, and the later write is wrapped in
    // Ignorar as well.
    rt::Ignorar([&] { fd = registro::AbreParaAgregar(RutaLogErrores()); });
    const QString mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(CodErr.Number) +
                            QStringLiteral(") ") + rt::Trim(CodErr.Description);
    const QString parteRutina = Rutina.isEmpty() ? QString() : QStringLiteral(" - ") + Rutina;
    const QString titulo = CodErr.Source + parteRutina + QStringLiteral(" Aviso al operador!!! - 2 ");
    if (CodErr.Number != 0) {
        respuesta = dlg::MsgBox(mensaje, Botones, titulo);
        rt::Ignorar([&] { registro::EscribeLinea(fd, registro::Linea(rt::Now(), parteRutina, mensaje, respuesta)); });
    }
    registro::Cierra(fd);
    return respuesta;
}

rt::Manejador ManejadorErrores(const QString& rutina) {
    // The routine name is captured by value, so the handler keeps it after the caller's string is
    // gone; 18 is also the default button code of GTratamientoErrores.
    return rt::Manejador([rutina](const rt::ErrorEjecucion& e) { return GTratamientoErrores(e, 18, rutina); });
}

void AnotaFallo(const rt::ErrorEjecucion& e, const QString& rutina) {
    // Unlike GTratamientoErrores, nothing is opened for error 0, and the logged line's answer is
    // always 0.
    if (e.Number == 0) return;
    rt::Ignorar([&] {
        const QString mensaje = QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(e.Number) +
                                QStringLiteral(") ") + rt::Trim(e.Description);
        const QString parte = rutina.isEmpty() ? QString() : QStringLiteral(" - ") + rutina;
        registro::Agrega(RutaLogErrores(), registro::Linea(rt::Now(), parte, mensaje, 0));
    });
}

}  // namespace core
