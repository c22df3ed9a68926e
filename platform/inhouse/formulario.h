#pragma once
// Visual services of the in-house library: form set-up and the date picker
// (the error dialog is in dialogoerror.h).

#include "platform/runtime.h"

#include <QString>

class QWidget;

// Date last chosen in the picker, as dd/mm/yyyy. Program-wide.
extern QString gFechaElegida;

// Common set-up of a form at load: centred on its screen; with `soloLectura`
// its text fields do not take typing.
void PreparaFormulario(QWidget& forma, bool soloLectura);

// Modal date picker opening on the date `variable` holds (today when it holds
// none). On a choice, `variable` and gFechaElegida receive the date and the
// result is true; on cancel nothing changes and the result is false.
bool PideFecha(QString& variable, QWidget* padre = nullptr);
