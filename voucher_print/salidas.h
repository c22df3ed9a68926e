#pragma once
// Where voucher printing sends its output: the report engine (destination,
// printer, formulas, one print, end of job) and the serial order printer. A
// service of the object pool (platform/servicios.h): the wiring of app/
// registers the program's, on gMotorReportes(), so that the destination and
// printer stay set on the program-wide engine after a print; tests put a
// recorder in its place.

#include "platform/servicios.h"

#include <QString>
#include <QStringList>

namespace impresion {

class Salidas {
public:
    static constexpr char kServicio[] = "salidas de la impresión de comprobantes";
    virtual ~Salidas() = default;

    // Destination codes of the engine (MotorReportes::Destino...).
    virtual int DestinoImpresion() const = 0;
    virtual void FijaDestino(int destino) = 0;
    // The printer of the next prints: name, driver and port, set in this order.
    virtual void FijaImpresora(const QString& nombre, const QString& driver, const QString& puerto) = 0;
    virtual void AsignaFormulas(const QStringList& formulas, int cantidad) = 0;
    virtual void OpcionAsiento(bool valor) = 0;
    // One print to the current destination. `formulas`: up to five assignments
    // (an empty text is left out), `subreportes`: up to three names. A failed
    // print throws rt::ErrorEjecucion with the engine's number and message.
    virtual void Imprimir(const QString& reporte, const QStringList& orden, const QString& seleccion,
                          const QString& origenDatos, const QStringList& formulas, const QStringList& subreportes) = 0;
    virtual void FinTrabajo(int codigo) = 0;
    // The folder of the report templates, with a trailing separator.
    virtual QString CarpetaReportes() const = 0;
    // An order ticket on the workstation's serial order printer.
    virtual void Comandera(const QString& TC, const QString& IdComprobante, const QString& destino, bool cocina,
                           bool barra) = 0;
};

// The program's outputs: gMotorReportes() and the order printer.
std::shared_ptr<Salidas> CreaSalidasDelPrograma();

}  // namespace impresion
