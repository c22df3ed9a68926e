#pragma once
// The line of the error log ZQERR.LOG, shared by the operator error dialog and
// the data-access object's twin: date mm-dd-yyyy, 24-hour time, the routine
// part, the message and the answer's word. Written in Windows-1252 with CR LF.

#include <QDateTime>
#include <QString>

namespace registro {

// The Spanish word of an answer code (4 "Reintentar", 5 "Ignorar", 3 "Abortar",
// 2 "Cancelar", 6 "Sí", 7 "No"); empty for any other.
QString PalabraRespuesta(int respuesta);

// One log line without its line end. `parteRutina` is " - " and the routine,
// or empty; it is written trimmed, and so is the message.
QString Linea(const QDateTime& momento, const QString& parteRutina, const QString& mensaje, int respuesta);

// Opens the log for appending, created when missing (mode 0600); a link at its
// place is not followed, since the folder may be a shared one. -1 on failure.
int AbreParaAgregar(const QString& ruta);
// Writes the line and CR LF in Windows-1252 to a log opened above.
bool EscribeLinea(int fd, const QString& linea);
void Cierra(int fd);

// Appends the line and CR LF in Windows-1252, the file created when missing;
// false when it cannot be written.
bool Agrega(const QString& ruta, const QString& linea);

}  // namespace registro
