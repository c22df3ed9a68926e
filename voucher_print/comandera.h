#pragma once
// The serial order printer as voucher printing reaches it. A service of the
// object pool (platform/servicios.h): the wiring of app/ registers the
// program's, tests put a recorder in its place.

#include "platform/servicios.h"

#include <QString>
#include <memory>

namespace voucher_print {

class Comandera {
public:
    static constexpr char kServicio[] = "impresora de comandas";
    virtual ~Comandera() = default;
    // An order ticket on the workstation's serial order printer.
    virtual void Imprime(const QString& TC, const QString& IdComprobante, const QString& destino, bool cocina, bool barra) = 0;
};

// The program's: order_printer/.
std::shared_ptr<Comandera> CreaComanderaDelPrograma();

}  // namespace voucher_print
