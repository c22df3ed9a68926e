#include "report/motor.h"

namespace reporte {

namespace {

// Stand-in until the program's report engine is linked: keeps the settings
// and tells every print that it cannot run.
class MotorAusente : public Motor {
public:
    void FijaDestino(Destino d) override { destino_ = d; }
    Destino DestinoImpresion() const override { return destino_; }
    void AsignaPropiedad(const QString&, const QVariant&) override {}
    void AsignaFormulas(const QStringList&, int) override {}
    bool Imprimir(const QString&, const QStringList&, const QString&, const QString&, const QStringList&,
                  const QStringList&, QString& error) override {
        error = QStringLiteral("El motor de reportes no está disponible.");
        return false;
    }
private:
    Destino destino_ = Destino::Pantalla;
};

Motor*& actual() {
    static Motor* m = nullptr;
    return m;
}

Motor& delPrograma() {
    static MotorAusente m;
    return m;
}

}  // namespace

Motor& motor() { return actual() ? *actual() : delPrograma(); }
void FijaMotor(Motor* m) { actual() = m; }

}  // namespace reporte
