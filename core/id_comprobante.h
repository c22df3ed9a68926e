#pragma once
// The parts of a 13-character voucher id, split in one place for everyone who
// reads them: print lines, the print driver, the voucher road.

#include <QString>

namespace core {

// Branch (4), number (8), letter (1).
struct PartesId {
    QString sucursal, numero, letra;
};
PartesId PartesDeId(const QString& IdComprobante);

}  // namespace core
