#pragma once
// The column-width file "CONSULTASLEN.QRK": one line per looked-up table,
// "TABLA","w1|w2|...|" with CR LF, widths in twips, Windows-1252.

#include <QString>
#include <QVector>

namespace lookup {

// Applies the saved widths of `tabla` (letter case ignored) over `anchos`, line
// by line, so a later line wins. A damaged line or a list shorter than the grid
// ends the reading, keeping what was applied. A missing file changes nothing.
void AplicaAnchosGuardados(const QString& ruta, const QString& tabla, QVector<double>& anchos);

// Replaces the line of `tabla` (it moves to the end) and keeps every other line.
// The file is written whole under a new name and then renamed over the old one.
// Throws rt::ErrorEjecucion when it cannot be written.
void GrabaAnchosColumnas(const QString& ruta, const QString& tabla, const QVector<double>& anchos);

// A width as stored: whole twips as digits, otherwise with the regional decimal separator.
QString TextoAncho(double ancho);
// A stored width back as a number (either decimal mark; blank gives 0).
double ValorAncho(const QString& texto);

}  // namespace lookup
