#pragma once
// The in-house library's error dialog: a run-time error shown to the operator
// with Abort / Retry / Ignore. Callers act on the answer as everywhere else:
// 4 retries the failing step, 5 goes on with the next, any other leaves.

#include "platform/runtime.h"

#include <QString>

// Shows the error and returns the answer (3, 4 or 5 with the default buttons).
// `botones` is a message-box style; the title is the error's source, or
// "Aviso al operador" when it has none.
int DialogoError(const rt::ErrorEjecucion& error, int botones = 2 /* vbAbortRetryIgnore */ + 16 /* vbCritical */);

// The box's text: "Error N: description" (the number left out when it is 0).
QString TextoDialogoError(const rt::ErrorEjecucion& error);
