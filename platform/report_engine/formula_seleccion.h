#pragma once
// Selection formulas ("{vista.campo} >= 'texto' AND {vista.campo} <= Date(2024,5,31)")
// parsed into a parameterised WHERE: every value becomes a "?" parameter, so
// nothing the operator typed can change the statement that runs.

#include "platform/report_engine/plantilla.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

namespace rpt {

struct CondicionSql {
    QString sql;                // empty: no condition
    QVariantList parametros;    // one per "?", in order
};

// Gives the SQL name of {vista.campo} ("vista.campo" as the database spells
// it), or an empty text when the field does not exist.
using ResolverCampo = std::function<QString(const QString& vista, const QString& campo)>;

// Parses a selection formula. Grammar: comparisons of a field with a value
// ('text' with '' for a quote, "text", numbers, Date(y,m,d),
// DateTime(y,m,d,h,n,s)) by = <> < <= > >=, joined by AND, OR, NOT and
// parentheses (any case). A Date compared with a field covers its whole day.
// A blank formula gives no condition. A malformed formula or an unknown
// field throws rt::ErrorEjecucion (errrpt::SeleccionInvalida) naming it.
CondicionSql TraducirSeleccion(const QString& formula, const ResolverCampo& resolver);

// Sort fields "+{vista.campo}" (ascending) or "-{vista.campo}"; blank items
// are skipped. Malformed or unknown fields throw like a selection.
std::vector<CampoOrden> TraducirOrden(const QStringList& campos, const ResolverCampo& resolver);

}  // namespace rpt
