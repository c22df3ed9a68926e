#pragma once
// The report engine as the report form uses it: a destination kept between
// prints, file properties, formula assignments and one print call that says
// whether it worked. Tests install their own engine to see the calls.

#include "platform/runtime.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace reporte {

enum class Destino { Pantalla, Impresora, Archivo };

class Motor {
public:
    virtual ~Motor() = default;
    virtual void FijaDestino(Destino d) = 0;
    virtual Destino DestinoImpresion() const = 0;
    // "PrintFileName" (path), "PrintFileType" (7: saved report).
    virtual void AsignaPropiedad(const QString& nombre, const QVariant& valor) = 0;
    virtual void AsignaFormulas(const QStringList& formulas, int cantidad) = 0;
    // One print of `reporte` to the current destination. `formulas` holds the
    // five company formulas, `subreportes` three names. False and `error`
    // (number and message) set when the print failed or was cancelled.
    virtual bool Imprimir(const QString& reporte, const QStringList& orden, const QString& seleccion,
                          const QString& origenDatos, const QStringList& formulas,
                          const QStringList& subreportes, rt::ErrorEjecucion& error) = 0;
};

// The engine in force (the program's report engine unless a test set another).
Motor& motor();
// Sets the engine in force; null goes back to the program's one.
void FijaMotor(Motor* m);

}  // namespace reporte
