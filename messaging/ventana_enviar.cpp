/*
 * Builds the modal, fixed-size sending window, stacked top to bottom from method choice, e-mail
 * data, WhatsApp data, upload notice, message and status. It holds no sending logic: every button,
 * radio and shortcut calls its owner duenio, and FrmEnviar::optMetodoEnvio_Click swaps
 * frameWhatsapp with Frame5, Frame3 and Frame4. The text fields are gathered in txtfields in build
 * order, which differs from their index order. Closing while an EnvioEnCurso is active only
 * cancels it.
 */
#include "messaging/ventana_enviar.h"

#include "messaging/envio_en_curso.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/teclas.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace messaging {

// The index names the object txtfields_<indice> and marks its data field. The list order follows
// the build order: indices 0, 1, 74, 2, then the message with 3. A largo of 0 leaves the default
// maximum length.
CampoTexto* VentanaEnviar::campo(QWidget* padre, const QString& dataField, int indice, int largo) {
    auto* c = new CampoTexto(padre);
    c->setObjectName(QStringLiteral("txtfields_%1").arg(indice));
    Controles::Marca(c, dataField, QString(), indice);
    if (largo > 0) c->setMaxLength(largo);
    txtfields << c;
    return c;
}

QPushButton* VentanaEnviar::boton(QWidget* padre, const QString& nombre, const QString& texto) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    // With auto-default off, a focused button does not become the dialog's default, so Enter does
    // not press it.
    b->setAutoDefault(false);
    return b;
}

VentanaEnviar::VentanaEnviar(FrmEnviar& f) : duenio(f) {
    setObjectName(QStringLiteral("FrmEnviar"));
    setWindowTitle(QStringLiteral("Formulario Envio de eMail"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    ArmaMetodoEnvio(raiz);
    ArmaDatosEmail(raiz);
    ArmaDatosWhatsapp(raiz);
    ArmaAvisoSubida(raiz);
    ArmaMensaje(raiz);
    ArmaEstado(raiz);
    ArmaAtajos();
    resize(800, 680);
    // The size is fixed after the layout is filled, so it stays 800 by 680 whichever frames are
    // shown.
    setFixedSize(size());
}

void VentanaEnviar::ArmaMetodoEnvio(QVBoxLayout* raiz) {
    Frame1 = new QGroupBox(QStringLiteral("Método de envío"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* l1 = new QHBoxLayout(Frame1);
    optMetodoEnvio[0] = new QRadioButton(QStringLiteral("Email"), Frame1);
    optMetodoEnvio[1] = new QRadioButton(QStringLiteral("Whatsapp"), Frame1);
    optMetodoEnvio[0]->setObjectName(QStringLiteral("optMetodoEnvio_0"));
    optMetodoEnvio[1]->setObjectName(QStringLiteral("optMetodoEnvio_1"));
    // E-mail is the initial method, matching the hidden frameWhatsapp and the initial window
    // title.
    optMetodoEnvio[0]->setChecked(true);
    LblMailWSapp = new QLabel(Frame1);
    LblMailWSapp->setObjectName(QStringLiteral("LblMailWSapp"));
    l1->addWidget(optMetodoEnvio[0]);
    l1->addWidget(optMetodoEnvio[1]);
    l1->addSpacing(20);
    l1->addWidget(LblMailWSapp, 1);
    raiz->addWidget(Frame1);
    // Each lambda captures its own index i. clicked comes only from the operator, not from
    // setChecked.
    for (int i = 0; i < 2; ++i)
        connect(optMetodoEnvio[i], &QRadioButton::clicked, this, [this, i] { duenio.optMetodoEnvio_Click(i); });
}

void VentanaEnviar::ArmaDatosEmail(QVBoxLayout* raiz) {
    Frame5 = new QGroupBox(QStringLiteral("Datos de email"), this);
    Frame5->setObjectName(QStringLiteral("Frame5_0"));
    auto* g5 = new QGridLayout(Frame5);
    g5->addWidget(new QLabel(QStringLiteral("De:"), Frame5), 0, 0);
    g5->addWidget(campo(Frame5, QStringLiteral("De"), 0, 150), 0, 1);
    g5->addWidget(new QLabel(QStringLiteral("Para:"), Frame5), 1, 0);
    g5->addWidget(campo(Frame5, QStringLiteral("Para"), 1, 150), 1, 1);
    auto* b5 = new QHBoxLayout;
    cmdSend = boton(Frame5, QStringLiteral("cmdSend"), QStringLiteral("[F2] Enviar Email"));
    auto* CmdConsultar = boton(Frame5, QStringLiteral("CmdConsultar"), QStringLiteral("[F5] Consultar"));
    auto* cmdExit = boton(Frame5, QStringLiteral("cmdExit"), QStringLiteral("[ESC] Salir"));
    b5->addStretch(1);
    b5->addWidget(cmdSend);
    b5->addWidget(CmdConsultar);
    b5->addWidget(cmdExit);
    g5->addLayout(b5, 2, 0, 1, 2);
    connect(cmdSend, &QPushButton::clicked, this, [this] { duenio.cmdSend_Click(); });
    connect(CmdConsultar, &QPushButton::clicked, this, [this] { duenio.CmdConsultar_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { duenio.cmdExit_Click(); });
    raiz->addWidget(Frame5);
}

// WhatsApp data, in the e-mail frame's place while that method is chosen.
void VentanaEnviar::ArmaDatosWhatsapp(QVBoxLayout* raiz) {
    frameWhatsapp = new QGroupBox(QStringLiteral("Datos de Whatsapp"), this);
    frameWhatsapp->setObjectName(QStringLiteral("frameWhatsapp"));
    auto* gw = new QGridLayout(frameWhatsapp);
    gw->addWidget(new QLabel(QStringLiteral("Número:"), frameWhatsapp), 0, 0);
    txtParaWhatsapp = new QLineEdit(frameWhatsapp);
    txtParaWhatsapp->setObjectName(QStringLiteral("txtParaWhatsapp"));
    // txtMensajeWhatsapp is also marked with the data field "Para", as txtParaWhatsapp is.
    txtParaWhatsapp->setProperty(Controles::kDataField, QStringLiteral("Para"));
    txtParaWhatsapp->setMaxLength(150);
    gw->addWidget(txtParaWhatsapp, 0, 1);
    gw->addWidget(new QLabel(QStringLiteral("Mensaje:"), frameWhatsapp), 1, 0, Qt::AlignTop);
    txtMensajeWhatsapp = new QPlainTextEdit(frameWhatsapp);
    txtMensajeWhatsapp->setObjectName(QStringLiteral("txtMensajeWhatsapp"));
    txtMensajeWhatsapp->setProperty(Controles::kDataField, QStringLiteral("Para"));
    txtMensajeWhatsapp->setMaximumHeight(90);
    gw->addWidget(txtMensajeWhatsapp, 1, 1);
    gw->addLayout(ArmaImagenes(), 2, 0, 1, 2);
    // A hidden field that exists only to carry index 74 and the data field RutaImagen in
    // txtfields.
    auto* rutaImagen = campo(frameWhatsapp, QStringLiteral("RutaImagen"), 74, 0);
    rutaImagen->hide();
    auto* bw = new QHBoxLayout;
    auto* cmdEnviarWhatsapp = boton(frameWhatsapp, QStringLiteral("cmdEnviarWhatsapp"), QStringLiteral("[F2] Enviar Mensaje"));
    auto* cmdConsultarContacto = boton(frameWhatsapp, QStringLiteral("cmdConsultarContacto"), QStringLiteral("[F5] Consultar"));
    auto* cmdSalir = boton(frameWhatsapp, QStringLiteral("cmdSalir"), QStringLiteral("[ESC] Salir"));
    bw->addStretch(1);
    bw->addWidget(cmdEnviarWhatsapp);
    bw->addWidget(cmdConsultarContacto);
    bw->addWidget(cmdSalir);
    gw->addLayout(bw, 3, 0, 1, 2);
    connect(cmdEnviarWhatsapp, &QPushButton::clicked, this, [this] { duenio.cmdEnviarWhatsapp_Click(); });
    connect(cmdConsultarContacto, &QPushButton::clicked, this, [this] { duenio.cmdConsultarContacto_Click(); });
    connect(cmdSalir, &QPushButton::clicked, this, [this] { duenio.cmdSalir_Click(); });
    frameWhatsapp->hide();
    raiz->addWidget(frameWhatsapp);
}

// The picture box with its notes and buttons (pasting, picking, opening a picture).
QLayout* VentanaEnviar::ArmaImagenes() {
    auto* imagenes = new QHBoxLayout;
    PicLogo = new QLabel(frameWhatsapp);
    PicLogo->setObjectName(QStringLiteral("PicLogo"));
    PicLogo->setFixedSize(500, 250);
    PicLogo->setFrameShape(QFrame::Box);
    PicLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* imglogo = new QLabel(frameWhatsapp);
    imglogo->setObjectName(QStringLiteral("imglogo"));
    imglogo->hide();
    auto* notas = new QVBoxLayout;
    for (const char* t : {"Si lo desea, puede pegar una imagen.", "Al pegar o buscar una imagen, se adjuntara automáticamente al mensaje."}) {
        auto* l = new QLabel(QString::fromUtf8(t), frameWhatsapp);
        l->setWordWrap(true);
        notas->addWidget(l);
    }
    auto* cmdPegar = boton(frameWhatsapp, QStringLiteral("cmdPegar"), QStringLiteral("Pegar imagen"));
    auto* CmdBuscar = boton(frameWhatsapp, QStringLiteral("CmdBuscar"), QStringLiteral("Buscar"));
    auto* cmdAbrirImg = boton(frameWhatsapp, QStringLiteral("cmdAbrirImg"), QStringLiteral("Abrir"));
    cmdAbrirImg->setToolTip(QStringLiteral("Abrir URL"));
    notas->addWidget(cmdPegar);
    notas->addWidget(CmdBuscar);
    notas->addWidget(cmdAbrirImg);
    notas->addStretch(1);
    imagenes->addWidget(PicLogo);
    imagenes->addWidget(imglogo);
    imagenes->addLayout(notas, 1);
    connect(cmdPegar, &QPushButton::clicked, this, [this] { duenio.cmdPegar_Click(); });
    connect(CmdBuscar, &QPushButton::clicked, this, [this] { duenio.CmdBuscar_Click(); });
    connect(cmdAbrirImg, &QPushButton::clicked, this, [this] { duenio.cmdAbrirImg_Click(); });
    return imagenes;
}

// Upload notice, shown while a document goes up.
void VentanaEnviar::ArmaAvisoSubida(QVBoxLayout* raiz) {
    frmEspera = new QFrame(this);
    frmEspera->setObjectName(QStringLiteral("frmEspera"));
    // The selector names frmEspera itself, so its QLabel children, which are also QFrames, keep
    // their own background.
    frmEspera->setStyleSheet(QStringLiteral("QFrame#frmEspera { background: #FFFFE0; }"));
    auto* le = new QVBoxLayout(frmEspera);
    for (const char* t : {"SUBIENDO ARCHIVO", "Aguarde por favor", "Al enviar mensaje, el sistema pedirá que tenga abierto WhatsApp Web"}) {
        auto* l = new QLabel(QString::fromUtf8(t), frmEspera);
        l->setAlignment(Qt::AlignCenter);
        le->addWidget(l);
    }
    // Stays hidden until MuestraEspera(true) shows it during an upload.
    frmEspera->hide();
    raiz->addWidget(frmEspera);
}

// Subject, message, preview and attachments.
void VentanaEnviar::ArmaMensaje(QVBoxLayout* raiz) {
    Frame3 = new QGroupBox(QStringLiteral("Mensaje"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* g3 = new QGridLayout(Frame3);
    g3->addWidget(new QLabel(QStringLiteral("Asunto:"), Frame3), 0, 0);
    g3->addWidget(campo(Frame3, QStringLiteral("Asunto"), 2, 150), 0, 1, 1, 3);
    auto* mensaje = new QPlainTextEdit(Frame3);
    // A QPlainTextEdit cannot come from campo, which makes a CampoTexto, so it is named, marked
    // and appended to txtfields by hand.
    mensaje->setObjectName(QStringLiteral("txtfields_3"));
    mensaje->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Controles::Marca(mensaje, QStringLiteral("Mensaje"), QString(), 3);
    txtfields << mensaje;
    g3->addWidget(new QLabel(QStringLiteral("Mensaje:"), Frame3), 1, 0, Qt::AlignTop);
    g3->addWidget(mensaje, 1, 1, 1, 3);
    WebBrowser1 = new QTextBrowser(Frame3);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->hide();
    g3->addWidget(WebBrowser1, 2, 0, 1, 4);
    g3->addWidget(new QLabel(QStringLiteral("Adjunto:"), Frame3), 3, 0);
    txtAttach = new QLineEdit(Frame3);
    txtAttach->setObjectName(QStringLiteral("txtAttach"));
    txtAttach->setProperty(Controles::kDataField, QStringLiteral("Adjunto"));
    g3->addWidget(txtAttach, 3, 1);
    auto* cmdBrowse = boton(Frame3, QStringLiteral("cmdBrowse"), QStringLiteral("..."));
    cmdBrowse->setToolTip(QStringLiteral("Buscar"));
    cmdBrowse->setFixedWidth(32);
    auto* CmdAbrir = boton(Frame3, QStringLiteral("CmdAbrir"), QStringLiteral("Abrir"));
    g3->addWidget(cmdBrowse, 3, 2);
    g3->addWidget(CmdAbrir, 3, 3);
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { duenio.cmdBrowse_Click(); });
    connect(CmdAbrir, &QPushButton::clicked, this, [this] { duenio.CmdAbrir_Click(); });
    // Stretch factor 1 gives this frame all the extra height.
    raiz->addWidget(Frame3, 1);
}

void VentanaEnviar::ArmaEstado(QVBoxLayout* raiz) {
    Frame4 = new QGroupBox(QStringLiteral("Estado"), this);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto* l4 = new QHBoxLayout(Frame4);
    lstStatus = new QListWidget(Frame4);
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    lstStatus->setStyleSheet(QStringLiteral("QListWidget { background: #808080; color: white; }"));
    lstStatus->setMaximumHeight(80);
    lblProgress = new QLabel(QStringLiteral("%"), Frame4);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    l4->addWidget(lstStatus, 1);
    l4->addWidget(lblProgress);
    raiz->addWidget(Frame4);
}

void VentanaEnviar::ArmaAtajos() {
    // The form sees these keys before the focused control.
    for (int tecla : {teclas::vbKeyF2, teclas::vbKeyF5, teclas::vbKeyEscape}) {
        auto* atajo = new QShortcut(QKeySequence(teclas::TeclaQt(tecla)), this);
        atajo->setContext(Qt::WindowShortcut);
        // Every key is reported with a shift state of 0.
        connect(atajo, &QShortcut::activated, this, [this, tecla] { duenio.Form_KeyDown(tecla, 0); });
    }
}

void VentanaEnviar::closeEvent(QCloseEvent* e) {
    // Closing during a send cancels the send first.
    if (EnvioEnCurso* envio = EnvioEnCurso::Actual()) {
        envio->Cancelar();
        // Ignoring the event keeps the window open while the send winds down.
        e->ignore();
        return;
    }
    e->accept();
    // Descargar runs only when the owner is not already unloading, so the unload is not started
    // twice.
    if (!descargando) duenio.Descargar();
}

void VentanaEnviar::reject() {
    // During a send, reject only cancels it and the window stays open. Otherwise it unloads
    // through the owner, and it falls to QDialog::reject only while that unload is already
    // running.
    if (EnvioEnCurso* envio = EnvioEnCurso::Actual()) return envio->Cancelar();
    if (!descargando) duenio.Descargar();
    else QDialog::reject();
}

void VentanaEnviar::keyPressEvent(QKeyEvent* e) {
    // Esc reaches Form_KeyDown through its shortcut; nothing else closes the form.
    if (e->key() == Qt::Key_Escape) { e->accept(); return; }
    QDialog::keyPressEvent(e);
}

}  // namespace messaging
