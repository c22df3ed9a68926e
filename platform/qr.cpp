/*
 * Encodes the text's UTF-8 bytes with libqrencode and paints each dark module as a square of
 * pixels on a one-bit image. CrearArchivoPng renders through Imagen, then saves the picture as PNG
 * into a uniquely named file that outlives the call.
 */
#include "platform/qr.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QTemporaryFile>
#include <memory>
#include <qrencode.h>

#include "platform/runtime.h"

namespace qr {

QImage Imagen(const QString& texto, int modulo) {
    const QByteArray datos = texto.toUtf8();
    // QRcode_free runs on every exit, including the throw below. Version 0 lets the library choose
    // the smallest symbol that holds the data.
    std::unique_ptr<QRcode, void (*)(QRcode*)> c(QRcode_encodeData(int(datos.size()), reinterpret_cast<const unsigned char*>(datos.constData()),
                                                                   0, QR_ECLEVEL_M),
                                                 QRcode_free);
    if (!c)
        throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido, QStringLiteral("No se pudo generar el código QR del texto (%1 bytes).").arg(datos.size()),
                                 QStringLiteral("QR"));
    const int margen = 4;
    // Worked: a 21-module code with modulo 4 gives (21 + 2 × 4) × 4 = 116 pixels a side.
    const int lado = (c->width + 2 * margen) * modulo;
    QImage img(lado, lado, QImage::Format_Mono);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    // Index 0 is white, so filling with 0 clears the whole picture, quiet zone included. Only the
    // low bit of each module byte marks it dark.
    img.fill(0);
    for (int y = 0; y < c->width; ++y)
        for (int x = 0; x < c->width; ++x)
            if (c->data[y * c->width + x] & 1)
                for (int dy = 0; dy < modulo; ++dy)
                    for (int dx = 0; dx < modulo; ++dx) img.setPixel((x + margen) * modulo + dx, (y + margen) * modulo + dy, 1);
    return img;
}

QString CrearArchivoPng(const QString& texto, const QString& carpeta, int modulo) {
    const QImage img = Imagen(texto, modulo);
    QTemporaryFile f(QDir(carpeta.isEmpty() ? QDir::tempPath() : carpeta).filePath(QStringLiteral("qr_XXXXXX.png")));
    // Otherwise the file would be deleted when f leaves scope, and the returned path would name
    // nothing.
    f.setAutoRemove(false);
    if (!f.open())
        throw rt::ErrorEjecucion(rt::err::RutaNoEncontrada, QStringLiteral("No se pudo crear el archivo del código QR en %1.").arg(carpeta),
                                 QStringLiteral("QR"));
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!img.save(&f, "PNG")) {
        // The partly written file is removed before throwing.
        f.remove();
        throw rt::ErrorEjecucion(rt::err::RutaNoEncontrada, QStringLiteral("No se pudo escribir el código QR en %1.").arg(f.fileName()),
                                 QStringLiteral("QR"));
    }
    f.close();
    return f.fileName();
}

}  // namespace qr
