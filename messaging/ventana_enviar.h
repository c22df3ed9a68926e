#pragma once
// The window of the sending form. Its owner, FrmEnviar, keeps the public
// variables; the window and its controls live from a load to an unload. Only
// the files that define FrmEnviar (one per channel) include this header.

#include "messaging/frmenviar.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>

class CampoTexto;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextBrowser;
class QVBoxLayout;
class QWidget;

namespace messaging {

// The title of the form's notices.
inline const QString kAviso = QStringLiteral("Aviso");
class VentanaEnviar : public QDialog {
public:
    explicit VentanaEnviar(FrmEnviar& f);

    FrmEnviar& duenio;
    QList<QWidget*> txtfields;
    QRadioButton* optMetodoEnvio[2]{};
    QLabel* LblMailWSapp = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* frameWhatsapp = nullptr;
    QWidget* frmEspera = nullptr;
    QLineEdit* txtAttach = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;
    QListWidget* lstStatus = nullptr;
    QLabel* lblProgress = nullptr;
    QPushButton* cmdSend = nullptr;
    QLineEdit* txtParaWhatsapp = nullptr;
    QPlainTextEdit* txtMensajeWhatsapp = nullptr;
    QLabel* PicLogo = nullptr;
    QImage imglogo;  // the current picture, the source of every painting into PicLogo
    bool descargando = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The frames top to bottom, in this order: the fields' indices follow it.
    void ArmaMetodoEnvio(QVBoxLayout* raiz);    // Frame1
    void ArmaDatosEmail(QVBoxLayout* raiz);     // Frame5
    void ArmaDatosWhatsapp(QVBoxLayout* raiz);  // frameWhatsapp
    QLayout* ArmaImagenes();                    // the picture box of frameWhatsapp
    void ArmaAvisoSubida(QVBoxLayout* raiz);    // frmEspera
    void ArmaMensaje(QVBoxLayout* raiz);        // Frame3
    void ArmaEstado(QVBoxLayout* raiz);         // Frame4
    void ArmaAtajos();
    CampoTexto* campo(QWidget* padre, const QString& dataField, int indice, int largo);
    QPushButton* boton(QWidget* padre, const QString& nombre, const QString& texto);
};

}  // namespace messaging
