#pragma once
// A field's value as the database object's procedures read it as text.

#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <QString>
#include <QVariant>

namespace data::detalle {

// Null (and Empty) as the empty text, anything else as its text.
inline QString NoNuloTexto(const QVariant& v) {
    const QVariant r = gUtilGeneral().NoNulo(v);
    return r.isValid() ? rt::CStr(r) : QString();
}

}  // namespace data::detalle
