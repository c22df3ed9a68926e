#include "messaging/frmenviar.h"

#include "core/errores.h"
#include "messaging/emailaux.h"
#include "core/servicios.h"
#include "data/db_dll.h"
#include "data/servicios.h"
#include "platform/inhouse/sistema.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/dialogoarchivos.h"
#include "platform/inhouse/formulario.h"
#include "platform/inhouse/teclas.h"
#include "platform/runtime.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString kAviso = QStringLiteral("Aviso");
}

// The window of the sending form. Its owner, FrmEnviar, keeps the public
// variables; the window and its controls live from a load to an unload.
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
    QLineEdit* txtParaWhatsapp = nullptr;
    QPlainTextEdit* txtMensajeWhatsapp = nullptr;
    bool descargando = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    CampoTexto* campo(QWidget* padre, const QString& dataField, int indice, int largo);
    QPushButton* boton(QWidget* padre, const QString& nombre, const QString& texto);
};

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

    // Method of sending.
    Frame1 = new QGroupBox(QStringLiteral("Método de envío"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* l1 = new QHBoxLayout(Frame1);
    optMetodoEnvio[0] = new QRadioButton(QStringLiteral("Email"), Frame1);
    optMetodoEnvio[1] = new QRadioButton(QStringLiteral("Whatsapp"), Frame1);
    optMetodoEnvio[0]->setObjectName(QStringLiteral("optMetodoEnvio_0"));
    optMetodoEnvio[1]->setObjectName(QStringLiteral("optMetodoEnvio_1"));
    optMetodoEnvio[0]->setChecked(true);
    LblMailWSapp = new QLabel(Frame1);
    LblMailWSapp->setObjectName(QStringLiteral("LblMailWSapp"));
    l1->addWidget(optMetodoEnvio[0]);
    l1->addWidget(optMetodoEnvio[1]);
    l1->addSpacing(20);
    l1->addWidget(LblMailWSapp, 1);
    raiz->addWidget(Frame1);
    for (int i = 0; i < 2; ++i)
        connect(optMetodoEnvio[i], &QRadioButton::clicked, this, [this, i] { duenio.optMetodoEnvio_Click(i); });

    // E-mail data.
    Frame5 = new QGroupBox(QStringLiteral("Datos de email"), this);
    Frame5->setObjectName(QStringLiteral("Frame5_0"));
    auto* g5 = new QGridLayout(Frame5);
    g5->addWidget(new QLabel(QStringLiteral("De:"), Frame5), 0, 0);
    g5->addWidget(campo(Frame5, QStringLiteral("De"), 0, 150), 0, 1);
    g5->addWidget(new QLabel(QStringLiteral("Para:"), Frame5), 1, 0);
    g5->addWidget(campo(Frame5, QStringLiteral("Para"), 1, 150), 1, 1);
    auto* b5 = new QHBoxLayout;
    auto* cmdSend = boton(Frame5, QStringLiteral("cmdSend"), QStringLiteral("[F2] Enviar Email"));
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

    // WhatsApp data, in the e-mail frame's place while that method is chosen.
    frameWhatsapp = new QGroupBox(QStringLiteral("Datos de Whatsapp"), this);
    frameWhatsapp->setObjectName(QStringLiteral("frameWhatsapp"));
    auto* gw = new QGridLayout(frameWhatsapp);
    gw->addWidget(new QLabel(QStringLiteral("Número:"), frameWhatsapp), 0, 0);
    txtParaWhatsapp = new QLineEdit(frameWhatsapp);
    txtParaWhatsapp->setObjectName(QStringLiteral("txtParaWhatsapp"));
    txtParaWhatsapp->setProperty(Controles::kDataField, QStringLiteral("Para"));
    txtParaWhatsapp->setMaxLength(150);
    gw->addWidget(txtParaWhatsapp, 0, 1);
    gw->addWidget(new QLabel(QStringLiteral("Mensaje:"), frameWhatsapp), 1, 0, Qt::AlignTop);
    txtMensajeWhatsapp = new QPlainTextEdit(frameWhatsapp);
    txtMensajeWhatsapp->setObjectName(QStringLiteral("txtMensajeWhatsapp"));
    txtMensajeWhatsapp->setProperty(Controles::kDataField, QStringLiteral("Para"));
    txtMensajeWhatsapp->setMaximumHeight(90);
    gw->addWidget(txtMensajeWhatsapp, 1, 1);
    auto* imagenes = new QHBoxLayout;
    auto* PicLogo = new QLabel(frameWhatsapp);
    PicLogo->setObjectName(QStringLiteral("PicLogo"));
    PicLogo->setFixedSize(64, 64);
    PicLogo->setFrameShape(QFrame::Box);
    auto* imglogo = new QLabel(frameWhatsapp);
    imglogo->setObjectName(QStringLiteral("imglogo"));
    imglogo->hide();
    auto* notas = new QVBoxLayout;
    notas->addWidget(new QLabel(QStringLiteral("Si lo desea, puede pegar una imagen."), frameWhatsapp));
    notas->addWidget(new QLabel(QStringLiteral("Al pegar o buscar una imagen, se adjuntara automáticamente al mensaje."), frameWhatsapp));
    imagenes->addWidget(PicLogo);
    imagenes->addWidget(imglogo);
    imagenes->addLayout(notas, 1);
    imagenes->addWidget(boton(frameWhatsapp, QStringLiteral("cmdPegar"), QStringLiteral("Pegar imagen")));
    imagenes->addWidget(boton(frameWhatsapp, QStringLiteral("CmdBuscar"), QStringLiteral("Buscar")));
    imagenes->addWidget(boton(frameWhatsapp, QStringLiteral("cmdAbrirImg"), QStringLiteral("Abrir")));
    gw->addLayout(imagenes, 2, 0, 1, 2);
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

    // Upload notice, shown while a document goes up.
    frmEspera = new QFrame(this);
    frmEspera->setObjectName(QStringLiteral("frmEspera"));
    frmEspera->setStyleSheet(QStringLiteral("QFrame#frmEspera { background: #FFFFE0; }"));
    auto* le = new QVBoxLayout(frmEspera);
    for (const char* t : {"SUBIENDO ARCHIVO", "Aguarde por favor", "Al enviar mensaje, el sistema pedirá que tenga abierto WhatsApp Web"}) {
        auto* l = new QLabel(QString::fromUtf8(t), frmEspera);
        l->setAlignment(Qt::AlignCenter);
        le->addWidget(l);
    }
    frmEspera->hide();
    raiz->addWidget(frmEspera);

    // Message.
    Frame3 = new QGroupBox(QStringLiteral("Mensaje"), this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto* g3 = new QGridLayout(Frame3);
    g3->addWidget(new QLabel(QStringLiteral("Asunto:"), Frame3), 0, 0);
    g3->addWidget(campo(Frame3, QStringLiteral("Asunto"), 2, 150), 0, 1, 1, 3);
    auto* mensaje = new QPlainTextEdit(Frame3);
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
    raiz->addWidget(Frame3, 1);

    // Status.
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

    // The form sees these keys before the focused control.
    for (int tecla : {teclas::vbKeyF2, teclas::vbKeyF5, teclas::vbKeyEscape}) {
        auto* atajo = new QShortcut(QKeySequence(teclas::TeclaQt(tecla)), this);
        atajo->setContext(Qt::WindowShortcut);
        connect(atajo, &QShortcut::activated, this, [this, tecla] { duenio.Form_KeyDown(tecla, 0); });
    }
    resize(800, 680);
    setFixedSize(size());
}

void VentanaEnviar::closeEvent(QCloseEvent* e) {
    e->accept();
    if (!descargando) duenio.Descargar();
}

void VentanaEnviar::reject() {
    if (!descargando) duenio.Descargar();
    else QDialog::reject();
}

void VentanaEnviar::keyPressEvent(QKeyEvent* e) {
    // Esc reaches Form_KeyDown through its shortcut; nothing else closes the form.
    if (e->key() == Qt::Key_Escape) { e->accept(); return; }
    QDialog::keyPressEvent(e);
}

// ---- FrmEnviar --------------------------------------------------------------

FrmEnviar& FrmEnviar::Instancia() {
    static FrmEnviar f;
    return f;
}

void FrmEnviar::Cargar() {
    if (forma_) return;
    forma_ = new VentanaEnviar(*this);
    Form_Load();
}

QList<QWidget*> FrmEnviar::txtfields() {
    Cargar();
    return forma_->txtfields;
}

QLineEdit* FrmEnviar::txtAttach() {
    Cargar();
    return forma_->txtAttach;
}

QDialog& FrmEnviar::Ventana() {
    Cargar();
    return *forma_;
}

int FrmEnviar::MostrarModal() {
    Cargar();
    QPointer<VentanaEnviar> v(forma_);
    const int r = dlg::MostrarModal(*forma_);
    // A responder or a window manager may end the dialog without the unload.
    if (v && v == forma_ && !v->isVisible()) Descargar();
    return r;
}

void FrmEnviar::Form_Load() {
    VentanaEnviar& f = *forma_;
    const auto campo = [&](const QString& nombre) {
        return Controles::Campo(f.txtfields, gControles().IndiceControl(nombre, f.txtfields));
    };
    if (rt::InStr(archAdjunto, QStringLiteral(".RPT")) > 0) {
        QString pdf;
        bool exportado = false;
        rt::IgnorarCadaPaso({
            [&] {
                QString extension = QStringLiteral("PDF");
                pdf = ArchivoTemporal(QString(), extension);
            },
            [&] { exportado = ExportarArchivo(archAdjunto, pdf, kFormatoPDF); },
            [&] {
                // The name reserved for a PDF that could not be made is not left behind empty.
                if (!exportado && QFileInfo(pdf).size() == 0) QFile::remove(pdf);
                archAdjunto = pdf;
                f.txtAttach->setText(pdf);
            },
            [&] {
                QWidget* mensaje = campo(QStringLiteral("Mensaje"));
                if (Controles::Texto(mensaje).trimmed().isEmpty()) {
                    const QString programa = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().trimmed();
                    Controles::FijaTexto(mensaje, servicios::De<Ajustes>().Cfg(QStringLiteral("UM_") +
                                                                          gBaseDatos().gUsuario.trimmed() + programa));
                }
            },
            [&] {
                QWidget* mensaje = campo(QStringLiteral("Mensaje"));
                if (Controles::Texto(mensaje).trimmed().isEmpty())
                    Controles::FijaTexto(mensaje, QStringLiteral("\r\n\r\n") + servicios::De<Ajustes>().Cfg(QStringLiteral("Nombre")).trimmed());
            },
        });
    }
    rt::Ignorar([&] { CargarCuentaCorreo(); });
}

// The sender account comes with the mail channel; for now only the layout of
// the message area, which is the routine's last part.
void FrmEnviar::CargarCuentaCorreo() { DisenoMensaje(); }

void FrmEnviar::DisenoMensaje() {
    VentanaEnviar& f = *forma_;
    rt::IgnorarCadaPaso({
        [&] { PreparaFormulario(f, false); },
        [&] { gDestinatarios = QStringList{QString()}; },
        [&] { f.WebBrowser1->setAcceptDrops(false); },
        [&] {
            if (!ArchivoWeb.isEmpty() && MostrarAntes) {
                f.WebBrowser1->show();
                f.WebBrowser1->setSource(QUrl::fromLocalFile(ArchivoWeb));
            }
        },
        [&] {
            if (ArchivoWeb.isEmpty() || EnvioManual) f.WebBrowser1->hide();
        },
        [&] {
            QWidget* mensaje = Controles::Campo(f.txtfields, 3);
            mensaje->setMinimumHeight(f.WebBrowser1->isVisibleTo(&f) ? 84 : 250);
        },
    });
}

void FrmEnviar::Descargar() {
    pSalir = true;
    EnvioManual = false;
    rt::Ignorar([&] { Rtf_Html_EliminarTemp(ArchivoWeb); });
    if (!forma_) return;
    VentanaEnviar* f = forma_;
    forma_ = nullptr;
    f->descargando = true;
    f->done(QDialog::Rejected);
    f->hide();
    f->deleteLater();
}

void FrmEnviar::Form_KeyDown(int KeyCode, int) {
    if (!forma_) return;
    const bool email = forma_->optMetodoEnvio[0]->isChecked();
    switch (KeyCode) {
    case teclas::vbKeyF2: email ? cmdSend_Click() : cmdEnviarWhatsapp_Click(); break;
    case teclas::vbKeyF5: email ? CmdConsultar_Click() : cmdConsultarContacto_Click(); break;
    case teclas::vbKeyEscape: email ? cmdExit_Click() : cmdSalir_Click(); break;
    default: break;
    }
}

// The mail and WhatsApp channels are not part of this version: the buttons say
// so and leave the document where it is, instead of pretending to send.
void FrmEnviar::cmdSend_Click() {
    seEnvio = false;
    dlg::MsgBox(QStringLiteral("El envío por correo electrónico todavía no está disponible en esta versión.\r\n"
                               "El documento quedó guardado en:\r\n") + archAdjunto,
                dlg::vbInformation, kAviso);
}

void FrmEnviar::cmdEnviarWhatsapp_Click() {
    dlg::MsgBox(QStringLiteral("El envío por WhatsApp todavía no está disponible en esta versión.\r\n"
                               "El documento quedó guardado en:\r\n") + archAdjunto,
                dlg::vbInformation, kAviso);
}

// Recipients from the mail list, several at once.
void FrmEnviar::CmdConsultar_Click() {
    if (!forma_) return;
    std::optional<QStringList> valores;
    try {
        valores = servicios::De<Consultas>().Varias(QStringLiteral("Select * from vt_e_mail order by razonsocial"),
                                                         QStringLiteral("email"));
    } catch (...) {
        // The form stays open; the operator learns why the list did not come up.
        GTratamientoErrores(rt::ComoError(std::current_exception()), 18, QStringLiteral("CmdConsultar_Click"));
        return;
    }
    QWidget* para = Controles::Campo(forma_->txtfields, 1);
    if (valores && !valores->isEmpty()) {
        gDestinatarios = QStringList{QString()} + *valores;
        Controles::FijaTexto(para, valores->size() == 1 ? valores->first() : QStringLiteral("Seleccion Multiple"));
    } else {
        Controles::FijaTexto(para, QString());
    }
}

void FrmEnviar::cmdConsultarContacto_Click() {
    dlg::MsgBox(QStringLiteral("La consulta de contactos todavía no está disponible en esta versión."),
                dlg::vbInformation, kAviso);
}

void FrmEnviar::cmdExit_Click() {
    pSalir = true;
    EnvioManual = false;
    Descargar();
}

void FrmEnviar::cmdSalir_Click() { cmdExit_Click(); }

void FrmEnviar::optMetodoEnvio_Click(int Index) {
    if (!forma_) return;
    forma_->Frame5->setVisible(Index == 0);
    forma_->frameWhatsapp->setVisible(Index == 1);
}

void FrmEnviar::cmdBrowse_Click() {
    if (!forma_) return;
    try {
        DialogoArchivos d;
        d.Filtro = QStringLiteral("All Files (*.*)|*.*|HTML Files (*.htm;*.html;*.shtml)|*.htm;*.html;*.shtml|"
                                  "Images (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif");
        d.IndiceFiltro = 1;
        d.TituloDialogo = QStringLiteral("Select File Attachment(s)");
        d.CancelaError = true;
        d.MostrarAbrir(forma_);
        if (d.NombreArchivo.isEmpty()) return;
        QLineEdit* adjunto = forma_->txtAttach;
        adjunto->setText(adjunto->text().isEmpty() ? d.NombreArchivo : adjunto->text() + QLatin1Char(';') + d.NombreArchivo);
    } catch (...) {
        const rt::ErrorEjecucion e = rt::ComoError(std::current_exception());
        dlg::MsgBox(e.Description, dlg::vbCritical, QStringLiteral("Error"));
    }
}

void FrmEnviar::CmdAbrir_Click() {
    if (!forma_) return;
    try {
        AbrirAdjunto(forma_->txtAttach->text(), true);
    } catch (...) {
        const rt::ErrorEjecucion e = rt::ComoError(std::current_exception());
        dlg::MsgBox(e.Description, dlg::vbCritical, QStringLiteral("Error"));
    }
}

void FrmEnviar::AbrirAdjunto(const QString& QueArchivo, bool MostrarVentana) {
    // The desktop opens the path itself; no shell sees it, so it needs no quotes.
    gSistema().AbrirConPrograma(0, QString(), QueArchivo, QString(), QString(), MostrarVentana ? 6 : 0);
}
