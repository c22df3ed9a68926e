#pragma once
// QR pictures (libqrencode): a text as a QR code, drawn black on white with
// its quiet zone, and written as a PNG picture into a private temporary file.

#include <QImage>
#include <QString>

namespace qr {

// The QR code of the text (UTF-8, error correction level M), `modulo` pixels per
// module and a quiet zone of four modules. Throws rt::ErrorEjecucion when the
// text cannot be encoded (too long).
QImage Imagen(const QString& texto, int modulo = 4);

// Writes the PNG picture of the text's QR code into a new file of the folder
// (created with a unique name, readable by its owner only) and returns its path.
// The caller removes the file. Throws rt::ErrorEjecucion on failure.
QString CrearArchivoPng(const QString& texto, const QString& carpeta, int modulo = 4);

}  // namespace qr
