/*
 * A dialog that shows one picture, named by pImagen. Cargar reads the file by its content from the
 * path RutaCompleta gives and fits it into the label Picture1_ with FrmEnviar::Escalar_Imagen.
 * resizeEvent stretches the label over the window and fits the same image again, so Cargar must
 * run first for anything to show. The background is white.
 */
#include "messaging/frmimgnew.h"

#include "core/skin.h"
#include "messaging/frmenviar.h"
#include "messaging/rt_imgthumbs.h"
#include "platform/inhouse/dialogoerror.h"
#include "platform/runtime.h"

#include <QImageReader>
#include <QLabel>
#include <QResizeEvent>

using core::IconoFormulario;

namespace messaging {

FrmImgNew::FrmImgNew(QWidget* padre) : QDialog(padre) {
    setObjectName(QStringLiteral("FrmImgNew"));
    setWindowTitle(QStringLiteral("Ver imagen"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    Picture1_ = new QLabel(this);
    Picture1_->setObjectName(QStringLiteral("Picture1"));
    Picture1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resize(506, 481);
    // The label covers the whole client area, so a fitted picture starts at the top-left corner.
    Picture1_->setGeometry(0, 0, width(), height());
}

void FrmImgNew::Cargar() {
    rt::Manejador h([](const rt::ErrorEjecucion& e) { return DialogoError(e); });
    h.Todos({
        [&] { IconoFormulario(*this); },
        [&] { setWindowTitle(pImagen); },
        [&] {
            const QString ruta = RutaCompleta(pImagen);
            QImageReader lector(ruta);
            lector.setDecideFormatFromContent(true);
            // An unreadable file, including one whose content is not a picture, becomes an error
            // that carries the full path.
            Image1_ = lector.read();
            if (Image1_.isNull())
                throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se pudo leer la imagen ") + ruta);
        },
        [&] { FrmEnviar::Escalar_Imagen(Image1_, Picture1_); },
    });
}

void FrmImgNew::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // The label is resized before fitting, so the picture follows the new window size.
    Picture1_->setGeometry(0, 0, width(), height());
    FrmEnviar::Escalar_Imagen(Image1_, Picture1_);
}

}  // namespace messaging
