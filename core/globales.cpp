/*
 * Keeps one installed settings reader; until one is installed, each key reads " ", the missing-row
 * value.
 */
#include "core/globales.h"

static LectorConfiguracion& lector() {
    static LectorConfiguracion l;
    return l;
}

void InstalaLectorConfiguracion(LectorConfiguracion l) { lector() = std::move(l); }

QString LeeConfiguracion(const QString& clave) {
    if (const auto& l = lector()) return l(clave);
    return QStringLiteral(" ");
}
