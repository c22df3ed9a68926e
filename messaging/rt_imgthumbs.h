#pragma once
// Pictures kept for the sending form: a copy of a picture in a picture folder
// beside the program (CarpetaDatosPrograma) and a reduced copy of it as a BMP
// file in the folder's "thumbs5"; the box-fitting rule that the thumbnail, the
// form's picture box and the picture viewer share.

#include <QString>

namespace messaging {

// Copies RutaOrigen to <data folder><CarpetaDestino><NombreNuevo trimmed>.<its
// extension> (NombreCopia receives that name relative to the data folder) and
// writes <data folder><CarpetaDestino>thumbs5/<NombreNuevo>.bmp, the picture
// fitted into AnchoMaximo x AltoMaximo pixels (never enlarged). False only when
// the copy failed (the operator is told); a thumbnail that could not be written
// is missing but the result is still true.
bool EscribeThumbnail(const QString& CarpetaDestino, const QString& RutaOrigen, const QString& NombreNuevo,
                      QString& NombreCopia, short AnchoMaximo, short AltoMaximo);

// Fits a width and height into a box keeping the proportion; a picture that
// fits keeps its size. Single precision, as the rounding of the thumbnail expects.
void CalculaEncuadre(float AnchoImagen, float AltoImagen, float AnchoCaja, float AltoCaja, float& AnchoFinal,
                     float& AltoFinal);
// Reduces Dimension by Exceso and rescales Otra in proportion.
void AjustaProporcion(float& Dimension, float& Otra, float& Exceso);

// The thumbnail's pixel size of a picture: CalculaEncuadre rounded to the
// nearest pixel, a half to the even neighbour.
void TamanioMiniatura(int ancho, int alto, int anchoMaximo, int altoMaximo, int& anchoFinal, int& altoFinal);

// A path given absolute or relative to the data folder, made full: a file
// (a "." after its first character) as it is or under the data folder; a folder
// with a trailing separator. A path shorter than 3 characters gives "".
QString RutaCompleta(const QString& ruta);

bool ExisteCarpeta(const QString& carpeta);
// One level: fails when the parent is missing.
bool CrearCarpeta(const QString& carpeta);

}  // namespace messaging
