#pragma once
// The report engine as the report form uses it: a destination kept between
// prints, file properties, formula assignments and one print call that says
// whether it worked. A service of the object pool (platform/servicios.h): the
// wiring of app/ registers the program's, tests put their own in its place.

#include "platform/runtime.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/servicios.h"

namespace reporte {

enum class Destino { Pantalla, Impresora, Archivo };

class Motor {
public:
    static constexpr char kServicio[] = "motor de reportes";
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

// The program's report engine (gMotorReportes), its own failure box kept quiet.
std::shared_ptr<Motor> CreaMotorDelPrograma();

}  // namespace reporte
