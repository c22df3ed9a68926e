#include "core/frmmsgbox.h"

#include "platform/dialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace core {

FrmMsgBox::FrmMsgBox(QWidget* padre) : QDialog(padre, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FrmMsgBox"));
    setModal(true);
    setFixedSize(404, 124);
    lblMensaje_ = new QLabel(this);
    lblMensaje_->setObjectName(QStringLiteral("LblMensaje"));
    lblMensaje_->setGeometry(8, 8, 385, 73);
    lblMensaje_->setAlignment(Qt::AlignCenter);
    lblMensaje_->setWordWrap(true);
    cmdAceptar_ = new QPushButton(QStringLiteral("&Aceptar"), this);
    cmdAceptar_->setObjectName(QStringLiteral("CmdAceptar"));
    cmdAceptar_->setGeometry(90, 88, 225, 33);
    cmdAceptar_->setDefault(true);
    connect(cmdAceptar_, &QPushButton::clicked, this, [this] { cmdAceptar_Click(); });
    // A timer, not a busy wait: events keep flowing and the monotonic clock
    // does not care about midnight.
    espera_.setSingleShot(true);
    connect(&espera_, &QTimer::timeout, this, [this] { cierreTemporizado(); });
}

void FrmMsgBox::Form_Load() {
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    cargado_ = true;
}

void FrmMsgBox::Mostrar() {
    if (!cargado_) Form_Load();
    // Each display shows the texts it was given, also after a timed close.
    ActualizarLeyenda();
    dlg::MostrarModal(*this);
    espera_.stop();
}

void FrmMsgBox::ActualizarLeyenda() {
    setWindowTitle(Titulo);
    lblMensaje_->setText(mensaje);
    lblMensaje_->repaint();
}

void FrmMsgBox::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (Espera > 0) espera_.start(Espera * (MilisegundosPorSegundo > 0 ? MilisegundosPorSegundo : 1000));
}

void FrmMsgBox::cierreTemporizado() {
    // Hidden, not unloaded: the modal display ends and the box keeps its texts.
    hide();
}

void FrmMsgBox::cmdAceptar_Click() {
    espera_.stop();
    setWindowTitle(QStringLiteral("ATENCION"));
    lblMensaje_->clear();
    cargado_ = false;
    done(QDialog::Accepted);
}

void FrmMsgBox::reject() {
    // Closing the window unloads the box like the button.
    espera_.stop();
    cargado_ = false;
    QDialog::reject();
}

FrmMsgBox& gFrmMsgBox() {
    static FrmMsgBox* f = new FrmMsgBox();
    return *f;
}

}  // namespace core
