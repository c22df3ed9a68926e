/*
 * One boolean expression: an empty name, or a forbidden piece anywhere in it, fails the check.
 */
#include "transfer/nombre_local.h"

namespace transfer {

bool NombreLocalSeguro(const QString& nombre) {
    return !nombre.isEmpty() && !nombre.contains(QLatin1Char('/')) && !nombre.contains(QLatin1Char('\\')) &&
           !nombre.contains(QLatin1String("..")) && !nombre.contains(QChar(0));
}

}  // namespace transfer
