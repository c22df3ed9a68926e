#pragma once
// Visual services of the in-house library: form set-up, the date picker and
// the error dialog with the retry / go-on / leave answers.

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

// The library's error dialog: the error with Abort, Retry and Ignore.
// Returns the answer: 4 retry, 5 go on, anything else leave.
int DialogoError(const rt::ErrorEjecucion& error);
