/*
 * Adapts the Comandera service to order_printer: CreaComanderaDelPrograma returns a shared
 * instance whose Imprime passes its five arguments unchanged to ImprimeEnComandera.
 */
#include "voucher_print/comandera.h"

#include "order_printer/imprime_comandera.h"

using order_printer::ImprimeEnComandera;

namespace voucher_print {

namespace {

class ComanderaDelPrograma final : public Comandera {
public:
    void Imprime(const QString& TC, const QString& id, const QString& destino, bool cocina, bool barra) override {
        ImprimeEnComandera(TC, id, destino, cocina, barra);
    }
};

}  // namespace

std::shared_ptr<Comandera> CreaComanderaDelPrograma() { return std::make_shared<ComanderaDelPrograma>(); }

}  // namespace voucher_print
