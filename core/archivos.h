#pragma once
// File helpers: existence tests, a byte copy, the output text file that a
// caller fills line by line and then opens or deletes, opening a file with its
// program, and the mail footer page PiePag.htm.

#include <QDateTime>
#include <QString>

namespace core {

// True when the file opens for reading; double quotes in the path are ignored.
bool ExisteArchivo(const QString& Ruta);
// True when the file opens for reading, the path taken as it is.
bool ArchivoAccesible(const QString& Ruta);
// Copies Origen over Destino byte for byte. False, with nothing touched, when
// Origen does not exist; false when the copy failed (what was written stays).
bool CopiaArchivo(const QString& Origen, const QString& Destino);

// The output file, one at a time for the whole run.
//   1: start a new file (Texto, when not blank, is its first line). With an
//      empty Ruta the file is made in the temporary folder with a name from the
//      time of day, "hhmmss" and Extension (a "." is put in front of Extension,
//      in the caller's variable too); the name is unique (a suffix "_n" is added
//      when it is taken) and the file is created anew, never through a link.
//      With a Ruta, that file is created or replaced.
//   2: write Texto as a line.
//   3: close the file and open it with its program.
//   4: close the file and delete it.
// Lines end CR CR LF, or CR LF when the path ends in "xls". Windows-1252 text.
// Ruta receives the current path after every action. A failure goes to the
// operator error dialog: 4 retries, 5 goes on, anything else leaves without
// setting Ruta.
void ArchivoSalida(int Accion, const QString& Texto, QString& Extension, QString& Ruta);

// Opens a file with its program (MostrarVentana: shown in front).
void AbreArchivo(const QString& Archivo, bool MostrarVentana);

// Writes PiePag.htm, the company name (setting NOMBRE) in bold, into the
// temporary folder, replacing an earlier one, and sets Ruta to its path.
// A failure goes to the operator error dialog; when given up Ruta keeps its value.
void GeneraPiePagHtm(QString& Ruta);

// The database server's date and time to the second ("select getDate()" on the
// program-wide database object). When the server gives none: the setting
// FECHAOPERHASTA when UTILIZARFECHADIA is on and it holds a valid date, else
// the workstation's clock. Never reports.
QDateTime FechaServidor();

}  // namespace core
