/*
 * Implements the printing outputs on the program-wide report engine and the order printer. Every
 * setter writes straight into gMotorReportes(), so destination, printer and formulas persist on
 * that shared engine between calls. Imprimir spreads its lists over the engine's fixed argument
 * slots.
 */
#include "voucher_print/salidas.h"

#include "order_printer/imprime_comandera.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/report_engine/motor_reportes.h"

namespace impresion {

namespace {

class SalidasDelPrograma final : public Salidas {
public:
    int DestinoImpresion() const override { return gMotorReportes().DestinoImpresion; }
    void FijaDestino(int d) override { gMotorReportes().DestinoImpresion = d; }
    void FijaImpresora(const QString& nombre, const QString& driver, const QString& puerto) override {
        MotorReportes& m = gMotorReportes();
        m.ImpresoraNombre = nombre;
        m.ImpresoraDriver = driver;
        m.ImpresoraPuerto = puerto;
    }
    void AsignaFormulas(const QStringList& f, int n) override { gMotorReportes().AsignaFormulas(f, n); }
    void OpcionAsiento(bool v) override { gMotorReportes().OpcionAsiento(v); }
    void Imprimir(const QString& reporte, const QStringList& orden, const QString& seleccion, const QString& dsn,
                  const QStringList& f, const QStringList& s) override {
        MotorReportes& m = gMotorReportes();
        // The driver's own error handler tells the operator once.
        const bool mostrar = m.MostrarErrores;
        // Engine error display is switched off for the single print and restored once Imprimir
        // returns; a failure is then rethrown as the engine's last error.
        m.MostrarErrores = false;
        // Missing list entries become empty texts: a formula list of two items fills slots 0 and 1
        // and leaves 2 to 4 empty. Items beyond five formulas or three subreports are dropped.
        const auto de = [](const QStringList& l, int i) { return i < l.size() ? l.at(i) : QString(); };
        const bool ok = m.Imprimir(reporte, orden, seleccion, dsn, de(f, 0), de(f, 1), de(f, 2), de(f, 3), de(f, 4),
                                   de(s, 0), de(s, 1), de(s, 2));
        m.MostrarErrores = mostrar;
        if (!ok) throw m.UltimoError();
    }
    void FinTrabajo(int codigo) override { gMotorReportes().FinTrabajo(codigo); }
    QString CarpetaReportes() const override { return gUtilGeneral().BarraFinal(gMotorReportes().CarpetaReportes()); }
    void Comandera(const QString& TC, const QString& id, const QString& destino, bool cocina, bool barra) override {
        ImprimeEnComandera(TC, id, destino, cocina, barra);
    }
};

}  // namespace

std::shared_ptr<Salidas> CreaSalidasDelPrograma() { return std::make_shared<SalidasDelPrograma>(); }

}  // namespace impresion
