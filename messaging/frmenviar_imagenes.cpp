// The pictures of the sending form's WhatsApp frame: paste, pick, thumbnail and viewer.
#include "messaging/frmenviar.h"

#include "core/archivos.h"
#include "messaging/frmimgnew.h"
#include "messaging/rt_imgthumbs.h"
#include "messaging/ventana_enviar.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/dialogoarchivos.h"
#include "platform/inhouse/dialogoerror.h"
#include "platform/inhouse/sistema.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QPainter>

using core::ArchivoAccesible, core::ExisteArchivo, core::FechaServidor;

namespace messaging {

namespace {
// Handles the WhatsApp frame's picture. A pasted or picked image becomes forma_->imglogo and is
// saved as a temporary JPEG under IMAGENES in the program's data folder. It is then drawn scaled
// into PicLogo, made into an uploaded thumbnail, and linked into the message. cmdPegar_Click and
// CmdBuscar_Click run the same order: GuardaImagenTemporal, Escalar_Imagen, GeneraThumb,
// AgregaLinkAlMensaje. GeneraThumb stores the thumbnail path in "RutaImagen", which the viewer
// opened by imglogo_DblClick reads.
const QString kCarpetaImagenes = QStringLiteral("IMAGENES/");
}  // namespace

// ---- pictures -------------------------------------------------------------------

void FrmEnviar::Escalar_Imagen(const QImage& Img1, QLabel* Destino) {
    // The size CalculaEncuadre gives is drawn centred on a label-sized canvas filled with the
    // label's background colour, e.g. a 100x50 fit in a 100x100 label starts at y 25.
    if (Img1.isNull() || !Destino) return;
    Destino->clear();
    const QSize caja = Destino->size();
    float ancho = 0, alto = 0;
    CalculaEncuadre(float(Img1.width()), float(Img1.height()), float(caja.width()), float(caja.height()), ancho, alto);
    QPixmap lienzo(caja);
    lienzo.fill(Destino->palette().color(QPalette::Window));
    QPainter p(&lienzo);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF donde((caja.width() - ancho) / 2.0, (caja.height() - alto) / 2.0, ancho, alto);
    p.drawImage(donde, Img1);
    p.end();
    Destino->setPixmap(lienzo);
}

QImage FrmEnviar::ImagenActual() const { return forma_ ? forma_->imglogo : QImage(); }

void FrmEnviar::AsignarFoto(const QString& Imagen) {
    Cargar();
    VentanaEnviar& f = *forma_;
    // An unreachable file changes nothing; an unreadable one clears the picture after the box.
    if (!ArchivoAccesible(Imagen)) return;
    QImageReader lector(Imagen);
    // The format comes from the content, so a file with a wrong extension is still read.
    lector.setDecideFormatFromContent(true);
    const QImage img = lector.read();
    if (img.isNull()) {
        dlg::MsgBox(QStringLiteral("No se pudo leer la imagen ") + Imagen + QStringLiteral(": ") + lector.errorString(),
                    dlg::vbCritical, QStringLiteral("Aviso al operador!!!"));
        f.imglogo = QImage();
        return;
    }
    f.imglogo = img;
    Escalar_Imagen(f.imglogo, f.PicLogo);
}

// The form's picture saved as IMAGENES/TMP_<id>.jpg beside the program (the
// folder made when missing), then read back into the form. Throws on failure.
QString FrmEnviar::GuardaImagenTemporal(const QString& id) {
    VentanaEnviar& f = *forma_;
    const QString carpeta = CarpetaDatosPrograma() + kCarpetaImagenes;
    QDir().mkpath(carpeta);
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("TMP_") + id + QStringLiteral(".jpg"));
    QFile archivo(ruta);
    // NewOnly refuses a file that already exists; the JPEG is written at quality 92.
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !f.imglogo.save(&archivo, "JPG", 92)) {
        archivo.remove();
        throw rt::ErrorEjecucion(75, QStringLiteral("No se pudo guardar la imagen en ") + ruta);
    }
    archivo.close();
    // The form then holds the picture as stored, not the pasted or picked original.
    f.imglogo = QImage(ruta);
    return ruta;
}

void FrmEnviar::GeneraThumb(QString& Tmp, QString& id) {
    Cargar();
    MuestraEspera(true);
    QString copia;
    const bool hecho = EscribeThumbnail(kCarpetaImagenes, Tmp, id, copia, 1100, 950);
    const auto falla = [&] {
        MuestraEspera(false);
        dlg::MsgBox(QStringLiteral("Error al subir la imagen. Intente nuevamente."), dlg::vbInformation, kAviso);
    };
    if (!hecho) return falla();
    LinkDocumento_.clear();
    const QString carpeta = CarpetaDatosPrograma() + kCarpetaImagenes;
    // The thumbnail is looked for at thumbs5/<id>.bmp; if it is missing, the failure box shows.
    Tmp = QDir::toNativeSeparators(carpeta + QStringLiteral("thumbs5/") + id + QStringLiteral(".bmp"));
    if (!ExisteArchivo(Tmp)) return falla();
    QString nombre = QStringLiteral("DOCUMENTO_IMAGEN"), ext = QStringLiteral("bmp");
    QString subir = Tmp;
    uploadAdjuntoWeb(subir, nombre, ext);
    // The form can be gone after the upload; nothing more is done then.
    if (!forma_) return;
    Controles::FijaTexto(CampoDe(QStringLiteral("RutaImagen")), Tmp);
    // The temporary JPEG is removed only after the upload.
    QFile::remove(carpeta + QStringLiteral("TMP_") + id + QStringLiteral(".jpg"));
    MuestraEspera(false);
}

void FrmEnviar::cmdPegar_Click() {
    Cargar();
    QString id, ruta;
    // Error 380 comes from an empty clipboard and aborts with "Imagen no válida"; other errors go
    // to DialogoError.
    rt::Manejador h([this](const rt::ErrorEjecucion& e) {
        MuestraEspera(false);
        if (e.Number == 380) {
            dlg::MsgBox(QStringLiteral("Imagen no válida"), dlg::vbCritical, kAviso);
            return int(rt::vbAbort);
        }
        return DialogoError(e);
    });
    h.Todos({
        [&] { MuestraEspera(true); },
        [&] {
            // The stamp's unique part keeps two pastes of one second apart; the
            // saved file is created exclusively by GuardaImagenTemporal.
            id = SelloUnico(FechaServidor());
        },
        [&] {
            const QImage img = QGuiApplication::clipboard()->image();
            if (img.isNull()) throw rt::ErrorEjecucion(380, QStringLiteral("El valor de la propiedad no es válido"));
            forma_->imglogo = img;
        },
        [&] { ruta = GuardaImagenTemporal(id); },
        [&] { Escalar_Imagen(forma_->imglogo, forma_->PicLogo); },
        [&] { GeneraThumb(ruta, id); },
        [&] { AgregaLinkAlMensaje(); },
        [&] { MuestraEspera(false); },
    });
}

// After the thumbnail and link, AsignarFoto runs again, so the picture held and shown ends up as
// the chosen file's own rather than the reloaded JPEG.
void FrmEnviar::CmdBuscar_Click() {
    Cargar();
    try {
        DialogoArchivos d;
        d.Filtro = QStringLiteral("Archivos de Imagenes|*.Bmp;*.Wmf;*.Jpg;*.Gif;*.ico");
        d.IndiceFiltro = 1;
        d.TituloDialogo = QStringLiteral("Buscar Archivos");
        d.CancelaError = true;
        d.MostrarAbrir(forma_);
        const QString elegido = d.NombreArchivo;
        if (elegido.isEmpty()) return;
        Controles::FijaTexto(CampoDe(QStringLiteral("RutaImagen")), rt::Trim(elegido));
        AsignarFoto(elegido);
        // An unreadable picked file stops the pick before anything is saved.
        if (forma_->imglogo.isNull()) return;
        QString id = SelloUnico(FechaServidor());
        QString ruta = GuardaImagenTemporal(id);
        Escalar_Imagen(forma_->imglogo, forma_->PicLogo);
        GeneraThumb(ruta, id);
        if (!forma_) return;
        AgregaLinkAlMensaje();
        AsignarFoto(elegido);
    } catch (...) {
        // A cancelled dialog or any failure ends the pick without a word.
        MuestraEspera(false);
    }
}

void FrmEnviar::cmdAbrirImg_Click() { imglogo_DblClick(); }

// Opens the picture named in "RutaImagen" in a modal viewer; an empty path does nothing.
void FrmEnviar::imglogo_DblClick() {
    if (!forma_) return;
    const QString ruta = Controles::Texto(CampoDe(QStringLiteral("RutaImagen")));
    if (ruta.isEmpty()) return;
    FrmImgNew visor(forma_);
    visor.pImagen = ruta;
    visor.Cargar();
    dlg::MostrarModal(visor);
}

}  // namespace messaging
