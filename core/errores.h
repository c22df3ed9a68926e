#pragma once
// The operator error dialog and the error log ZQERR.LOG, and the temporary
// folder that every file the program puts aside shares.

#include "platform/runtime.h"

#include <QString>

namespace core {

// The temporary folder, with a trailing separator: the value of TMP when TEMP
// is set, else (or when that is blank) the library's per-user working folder.
QString CarpetaTemporal();

// The error log's path: the temporary folder and "ZQERR.LOG".
QString RutaLogErrores();

// Shows the error to the operator (title: the error's source, " - " and the
// routine when one is given, then " Aviso al operador!!! - 2 "), appends one
// line with the error and the answer to the log, and returns the answer.
// Error number 0: no box, no line (the log is still created) and answer 0.
// Its own failures are ignored: a log that cannot be written loses its line.
int GTratamientoErrores(const rt::ErrorEjecucion& CodErr, int Botones = 18, const QString& Rutina = QString());

// One line in the error log for a failure that shows no box (nobody was asked).
// Error number 0 writes nothing.
void AnotaFallo(const rt::ErrorEjecucion& e, const QString& rutina);

// The handler of a guarded procedure: a failing step goes to GTratamientoErrores
// with the routine name, then is retried (4), skipped (5) or the procedure leaves.
//   auto h = ManejadorErrores("GrabaDfg");
//   if (!h([&] { ... })) return;
rt::Manejador ManejadorErrores(const QString& rutina = QString());

}  // namespace core
