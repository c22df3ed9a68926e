/*
 * Splits a voucher id at fixed offsets; short ids give shorter or empty parts.
 */
#include "core/id_comprobante.h"

namespace core {

PartesId PartesDeId(const QString& IdComprobante) {
    return {IdComprobante.mid(0, 4), IdComprobante.mid(4, 8), IdComprobante.mid(12, 1)};
}

}  // namespace core
