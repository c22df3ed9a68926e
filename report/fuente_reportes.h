#pragma once
// The report engine reads the program's own open connection: the business
// database's connection is registered as the engine's default data source.

namespace reporte {

// Registers gBaseDatos' connection with the report engine (after start-up).
void RegistraFuenteReportes();

}  // namespace reporte
