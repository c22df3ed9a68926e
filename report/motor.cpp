/*
 * Adapts the shared engine gMotorReportes to the Motor interface. Destinations are translated
 * between the two enumerations, and properties and formulas pass straight through. Imprimir wraps
 * one print: it turns the engine's error box off and chains a progress dialog after any progress
 * callback already set. It puts both back when the print returns.
 */
#include "report/motor.h"

#include "platform/report_engine/motor_reportes.h"
#include "platform/runtime.h"
#include "platform/report_engine/progreso.h"

namespace reporte {

namespace {

// The program's report engine. Its own failure box is kept quiet: the report
// form tells the operator once, with the engine's message.
class MotorDelPrograma : public Motor {
public:
    void FijaDestino(Destino d) override {
        gMotorReportes().DestinoImpresion = d == Destino::Impresora ? MotorReportes::DestinoImpresora
                                            : d == Destino::Archivo ? MotorReportes::DestinoArchivo
                                                                    : MotorReportes::DestinoPantalla;
    }
    Destino DestinoImpresion() const override {
        const int c = gMotorReportes().DestinoImpresion;
        if (c == MotorReportes::DestinoImpresora) return Destino::Impresora;
        // The e-mail destination reads back as Archivo, so passing DestinoImpresion back to
        // FijaDestino turns an e-mail destination into a plain file one.
        if (c == MotorReportes::DestinoArchivo || c == MotorReportes::DestinoEmail) return Destino::Archivo;
        return Destino::Pantalla;
    }
    void AsignaPropiedad(const QString& nombre, const QVariant& valor) override { gMotorReportes().AsignaPropiedad(nombre, valor); }
    void AsignaFormulas(const QStringList& formulas, int cantidad) override { gMotorReportes().AsignaFormulas(formulas, cantidad); }
    bool Imprimir(const QString& reporte, const QStringList& orden, const QString& seleccion, const QString& origenDatos,
                  const QStringList& f, const QStringList& s, rt::ErrorEjecucion& error) override {
        MotorReportes& m = gMotorReportes();
        const bool mostrar = m.MostrarErrores;
        m.MostrarErrores = false;
        // The run's progress, in a dialog of the form's own while it lasts.
        const auto anterior = m.AlProgresar;
        rpt::DialogoProgreso progreso(QStringLiteral("Repartos Pendientes"));
        // The earlier callback is asked first, and the dialog is asked only while it agrees. A
        // false from either stops the run.
        m.AlProgresar = [&](int etapa, qint64 n) {
            return (!anterior || anterior(etapa, n)) && progreso(etapa, n, m.PaginasUltimoReporte());
        };
        // A missing entry becomes an empty string, so lists shorter than five formulas or three
        // subreports are accepted.
        const auto de = [](const QStringList& l, int i) { return i < l.size() ? l.at(i) : QString(); };
        const bool impreso = m.Imprimir(reporte, orden, seleccion, origenDatos, de(f, 0), de(f, 1), de(f, 2), de(f, 3), de(f, 4),
                                        de(s, 0), de(s, 1), de(s, 2));
        // The callback must be put back before returning, because it holds the local dialog by
        // reference.
        m.AlProgresar = anterior;
        m.MostrarErrores = mostrar;
        if (!impreso) error = m.UltimoError();
        return impreso;
    }
};

}  // namespace

std::shared_ptr<Motor> CreaMotorDelPrograma() { return std::make_shared<MotorDelPrograma>(); }

}  // namespace reporte
