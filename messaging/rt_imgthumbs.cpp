/*
 * Shared picture arithmetic and files. CalculaEncuadre shrinks a size into a box through repeated
 * AjustaProporcion steps. TamanioMiniatura rounds that size to pixels. EscribeThumbnail copies a
 * picture into the data folder and writes its reduced BMP. RutaCompleta and the folder helpers
 * turn relative paths into paths under CarpetaDatosPrograma.
 */
#include "messaging/rt_imgthumbs.h"

#include "core/archivos.h"
#include "platform/dialogs.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <cmath>

using core::CopiaArchivo;

namespace messaging {

void AjustaProporcion(float& Dimension, float& Otra, float& Exceso) {
    // The other side is kept as a percentage of this one. With Dimension 1000, Otra 500 and Exceso
    // 200, the percentage is 50, Dimension becomes 800 and Otra 400. A Dimension of zero or less
    // gives a percentage of 0, so Otra becomes 0.
    const float porcentaje = Dimension > 0 ? Otra * 100.0f / Dimension : 0.0f;
    Dimension = Dimension - Exceso;
    Otra = Dimension * porcentaje / 100.0f;
}

void CalculaEncuadre(float AnchoImagen, float AltoImagen, float AnchoCaja, float AltoCaja, float& AnchoFinal,
                     float& AltoFinal) {
    float ancho = AnchoImagen, alto = AltoImagen;
    // With exact arithmetic two reductions suffice; rounding may ask for a few more.
    for (int vuelta = 0; vuelta < 16; ++vuelta) {
        const bool anchoExcede = ancho > AnchoCaja, altoExcede = alto > AltoCaja;
        if (!anchoExcede && !altoExcede) break;
        // When both sides exceed, a portrait picture is reduced by height first and any other
        // picture by width. For 800x1000 in a 400x300 box, height goes to 300 and width to 240,
        // and the next pass finds it fits. For 1000x500 in the same box, only width exceeds,
        // giving 400x200.
        const bool primeroAlto = anchoExcede && altoExcede ? ancho < alto : altoExcede;
        if (primeroAlto) {
            float exceso = alto - AltoCaja;
            AjustaProporcion(alto, ancho, exceso);
        } else {
            float exceso = ancho - AnchoCaja;
            AjustaProporcion(ancho, alto, exceso);
        }
    }
    AnchoFinal = ancho;
    AltoFinal = alto;
}

void TamanioMiniatura(int ancho, int alto, int anchoMaximo, int altoMaximo, int& anchoFinal, int& altoFinal) {
    float a = 0, h = 0;
    CalculaEncuadre(float(ancho), float(alto), float(anchoMaximo), float(altoMaximo), a, h);
    // nearbyint rounds a half to the even neighbour in the default rounding mode.
    anchoFinal = int(std::nearbyint(a));
    altoFinal = int(std::nearbyint(h));
}

bool ExisteCarpeta(const QString& carpeta) { return !carpeta.isEmpty() && QFileInfo(carpeta).isDir(); }

bool CrearCarpeta(const QString& carpeta) {
    QString c = QDir::cleanPath(QDir::fromNativeSeparators(carpeta));
    // Separators are made forward and the path is cleaned before creating it. An empty result
    // fails without calling mkdir.
    return !c.isEmpty() && QDir().mkdir(c);
}

QString RutaCompleta(const QString& ruta) {
    // The first "." after the first character makes the path a file, even when that dot sits in a
    // folder name. For example, "fotos" becomes a folder with a trailing separator, while
    // "a.b/fotos" stays as it is.
    if (ruta.size() < 3) return QString();
    const QString r = QDir::fromNativeSeparators(ruta);
    const bool absoluta = QDir::isAbsolutePath(r);
    const qsizetype punto = r.indexOf(QLatin1Char('.'));
    const QString base = CarpetaDatosPrograma();
    if (punto >= 1) return QDir::toNativeSeparators(absoluta ? r : QDir::fromNativeSeparators(base) + r);
    return gUtilGeneral().BarraFinal(QDir::toNativeSeparators(absoluta ? r : QDir::fromNativeSeparators(base) + r));
}

bool EscribeThumbnail(const QString& CarpetaDestino, const QString& RutaOrigen, const QString& NombreNuevo,
                      QString& NombreCopia, short AnchoMaximo, short AltoMaximo) {
    const QString base = QDir::fromNativeSeparators(CarpetaDatosPrograma());
    QString unidad, carpeta, extension, nombre;
    rt::Ignorar([&] { gUtilGeneral().SeparaRuta(RutaOrigen, unidad, carpeta, extension, nombre); });
    const QString destino = QDir::fromNativeSeparators(CarpetaDestino);
    NombreCopia = QDir::toNativeSeparators(destino + rt::Trim(NombreNuevo) + QLatin1Char('.') + extension);
    const QString copia = base + QDir::fromNativeSeparators(NombreCopia);
    const QString origen = QDir::fromNativeSeparators(RutaOrigen);
    // The copy is skipped when the source already is the target, given relative to the data folder
    // or in full, so a picture is never copied onto itself.
    const bool esLaCopia = origen == QDir::fromNativeSeparators(NombreCopia) || origen == copia;

    const QString carpetaFotos = base + destino;
    const QString carpetaMiniaturas = carpetaFotos + QStringLiteral("thumbs5");
    // Folder creation is one level at a time, parent first. Its errors are ignored, and a folder
    // that could not be made shows up as a failed copy.
    rt::Ignorar([&] { if (!ExisteCarpeta(carpetaFotos)) CrearCarpeta(carpetaFotos); });
    rt::Ignorar([&] { if (!ExisteCarpeta(carpetaMiniaturas)) CrearCarpeta(carpetaMiniaturas); });

    if (!esLaCopia && !CopiaArchivo(RutaOrigen, copia)) {
        dlg::MsgBox(QStringLiteral("No se pudo cargar la imagen ") + RutaOrigen + QStringLiteral("\r\nen ") + NombreCopia,
                    dlg::vbOKOnly, QGuiApplication::applicationDisplayName());
        return false;
    }
    rt::Ignorar([&] {
        QImageReader lector(copia);
        lector.setDecideFormatFromContent(true);
        const QImage imagen = lector.read();
        if (imagen.isNull()) return;
        int ancho = 0, alto = 0;
        TamanioMiniatura(imagen.width(), imagen.height(), AnchoMaximo, AltoMaximo, ancho, alto);
        // A picture whose fitted size rounds to zero on either side gets no thumbnail, and the
        // result is still true.
        if (ancho <= 0 || alto <= 0) return;
        // Area-averaging reduction of the whole picture, 24-bit colour as a screen shows it.
        const QImage miniatura = imagen.convertToFormat(QImage::Format_RGB888)
                                     .scaled(ancho, alto, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QString ruta = carpetaMiniaturas + QLatin1Char('/') + NombreNuevo + QStringLiteral(".bmp");
        // An earlier thumbnail of the same name is removed before saving.
        QFile::remove(ruta);
        miniatura.save(ruta, "BMP");
    });
    return true;
}

}  // namespace messaging
