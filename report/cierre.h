#pragma once
// The program's end in order, while the application object still lives:
// windows first (previews, the sending form), then the report engine's data
// sources, then the database objects and their connections. Nothing of Qt or
// of the database layer is left to the exit handlers, where Qt has already
// shut down. main() calls it after the event loop returns.

namespace reporte {

void TerminaPrograma();

}  // namespace reporte
