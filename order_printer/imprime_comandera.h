#pragma once
// Prints a restaurant order on the workstation's serial order printer
// (Comanderas.cfg): the full ticket, or the kitchen or bar ticket.

#include <QString>

namespace order_printer {

// Destino: "Comandera :" followed by the printer's name (empty name: the
// workstation's first printer). Cocina / Barra: kitchen or bar ticket. The
// ticket is built whole and written in one go; the port is closed on return.
void ImprimeEnComandera(const QString& TC, const QString& IdComprobante, const QString& Destino, bool Cocina,
                        bool Barra);

}  // namespace order_printer
