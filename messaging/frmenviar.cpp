#include "messaging/frmenviar.h"

#include "core/archivos.h"
#include "core/configuracion.h"
#include "core/errores.h"
#include "core/frmmsgbox.h"
#include "core/globales.h"
#include "data/instalacion.h"
#include "data/db_dll.h"
#include "messaging/emailaux.h"
#include "messaging/envio_en_curso.h"
#include "messaging/frmimgnew.h"
#include "messaging/rt_imgthumbs.h"
#include "platform/inhouse/dialogoerror.h"
#include "transfer/ejecutacomandoftp.h"
#include "messaging/documento_envio.h"
#include "voucher_print/mails_cuenta.h"
#include "voucher_print/reportes.h"
#include <QEventLoop>
#include "core/servicios.h"
#include "data/db_dll.h"
#include "data/servicios.h"
#include "platform/inhouse/sistema.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/dialogoarchivos.h"
#include "platform/inhouse/formulario.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/teclas.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/inhouse/windows1252.h"
#include "platform/database.h"
#include "platform/documento_html.h"
#include "platform/mail.h"
#include "platform/runtime.h"

#include <QApplication>
#include <optional>
#include <QClipboard>
#include <QPainter>
#include <QRandomGenerator>
#include <QDir>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextStream>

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
    gw->addLayout(imagenes, 2, 0, 1, 2);
    connect(cmdPegar, &QPushButton::clicked, this, [this] { duenio.cmdPegar_Click(); });
    connect(CmdBuscar, &QPushButton::clicked, this, [this] { duenio.CmdBuscar_Click(); });
    connect(cmdAbrirImg, &QPushButton::clicked, this, [this] { duenio.cmdAbrirImg_Click(); });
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
    // Closing during a send cancels the send first.
    if (EnvioEnCurso* envio = EnvioEnCurso::Actual()) {
        envio->Cancelar();
        e->ignore();
        return;
    }
    e->accept();
    if (!descargando) duenio.Descargar();
}

void VentanaEnviar::reject() {
    if (EnvioEnCurso* envio = EnvioEnCurso::Actual()) return envio->Cancelar();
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
                // A PDF that could not be made is neither left behind empty nor named
                // as the attachment (the export has told the operator, and the report
                // form does not show the form without a document).
                if (!exportado) {
                    if (QFileInfo(pdf).size() == 0) QFile::remove(pdf);
                    pdf.clear();
                }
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
    rt::Ignorar([&] {
        QWidget* de = campo(QStringLiteral("De"));
        if (Controles::Texto(de).trimmed().isEmpty()) Controles::FijaTexto(de, CuentaCorreo_.De);
    });
}

// The operator's account: the user row, the company settings for what it leaves
// blank, the installation's fallback account when no login is known at all.
void FrmEnviar::CargarCuentaCorreo() {
    CuentaCorreoT& c = CuentaCorreo_;
    c.Servidor.clear();
    c.Usuario.clear();
    c.Password.clear();
    c.Nombre.clear();
    c.ServidorOtro.clear();
    c.De.clear();
    // The port of an earlier load never carries over to another account.
    c.Puerto.clear();
    const auto cfg = [](const char* clave) { return servicios::De<Ajustes>().Cfg(QString::fromLatin1(clave)).trimmed(); };
    // Without a connection there is no user row to read.
    if (gBaseDatos().gOpenFlag) {
        db::Recordset rs;
        if (gBaseDatos().ExisteEnTabla(QStringLiteral("ta_usuarios"), gUsuarioLogeado, QStringLiteral("nombre"), &rs)) {
            const auto col = [&](const char* n) { return gUtilGeneral().NoNuloTexto(rs(QString::fromLatin1(n)).Value()); };
            c.Servidor = col("eMail_Server");
            c.Usuario = col("email_usuario");
            c.Password = col("email_Password");
            c.Nombre = col("Email_Nombre");
            c.ServidorOtro = col("email_ServerOtro");
            c.De = col("email_De");
            if (rt::IgualTexto(c.Servidor, QStringLiteral("OTRO"))) c.Puerto = QStringLiteral("25");
            else if (rt::IgualTexto(c.Servidor, QStringLiteral("Gmail"))) c.Puerto = QStringLiteral("465");
            else if (rt::IgualTexto(c.Servidor, QStringLiteral("Hotmail"))) c.Puerto = QStringLiteral("25");
        }
        gBaseDatos().CierraRecordset(rs);
    }
    if (c.Servidor.trimmed().isEmpty()) c.Servidor = cfg("email_server");
    if (c.Usuario.trimmed().isEmpty()) c.Usuario = cfg("email_usuario");
    if (c.Password.trimmed().isEmpty()) c.Password = cfg("email_password");
    if (c.Nombre.trimmed().isEmpty()) c.Nombre = cfg("email_nombre");
    if (c.ServidorOtro.trimmed().isEmpty()) c.ServidorOtro = cfg("eMail_OtroServer");
    if (c.Puerto.trimmed().isEmpty()) c.Puerto = cfg("email_puerto");
    if (c.Usuario.trimmed().isEmpty()) {
        const AjustesInstalacion::Correo& r = Instalacion().correo;
        c.Usuario = r.cuentaRespaldo;
        c.Servidor = QStringLiteral("Otro");
        c.Password = r.claveRespaldo;
        if (c.Nombre.trimmed().isEmpty()) c.Nombre = QStringLiteral("Envio Automatico");
        c.ServidorOtro = r.servidorRespaldo;
        c.Puerto = QStringLiteral("25");
    }
    if (c.De.trimmed().isEmpty()) c.De = cfg("eMail_De");
    DisenoMensaje();
}

void FrmEnviar::DisenoMensaje() {
    VentanaEnviar& f = *forma_;
    rt::IgnorarCadaPaso({
        [&] { PreparaFormulario(f, false); },
        [&] { gDestinatarios = QStringList{QString()}; },
        [&] { f.WebBrowser1->setAcceptDrops(false); },
        [&] {
            htmlVista_.clear();
            if (!ArchivoWeb.isEmpty() && MostrarAntes) {
                f.WebBrowser1->show();
                htmlVista_ = DocumentoHtml::LeeArchivo(ArchivoWeb);
                f.WebBrowser1->setSearchPaths({QFileInfo(ArchivoWeb).absolutePath()});
                f.WebBrowser1->setHtml(htmlVista_);
            }
        },
        [&] {
            if (ArchivoWeb.isEmpty() || EnvioManual) f.WebBrowser1->hide();
        },
        [&] {
            QWidget* mensaje = Controles::Campo(f.txtfields, 3);
            const bool vista = !f.WebBrowser1->isHidden();
            if (rt::IgualTexto(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), QStringLiteral("QuenMar"))) {
                if (vista) f.WebBrowser1->setMinimumHeight(364);
            } else {
                mensaje->setMinimumHeight(vista ? 84 : 250);
                mensaje->setMaximumHeight(vista ? 84 : QWIDGETSIZE_MAX);
            }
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
    AvisaSalida();
}

void FrmEnviar::Form_KeyDown(int KeyCode, int) {
    if (!forma_) return;
    // During a send only Esc counts: it cancels the send.
    if (EnvioEnCurso* envio = EnvioEnCurso::Actual()) {
        if (KeyCode == teclas::vbKeyEscape) envio->Cancelar();
        return;
    }
    const bool email = forma_->optMetodoEnvio[0]->isChecked();
    switch (KeyCode) {
    case teclas::vbKeyF2: email ? cmdSend_Click() : cmdEnviarWhatsapp_Click(); break;
    case teclas::vbKeyF5: email ? CmdConsultar_Click() : cmdConsultarContacto_Click(); break;
    case teclas::vbKeyEscape: email ? cmdExit_Click() : cmdSalir_Click(); break;
    default: break;
    }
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

void FrmEnviar::cmdExit_Click() {
    if (EnvioEnCurso* envio = EnvioEnCurso::Actual()) return envio->Cancelar();
    pSalir = true;
    EnvioManual = false;
    Descargar();
}

void FrmEnviar::cmdSalir_Click() { cmdExit_Click(); }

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
        // One file, or a folder followed by several names, separated by NUL.
        const QStringList partes = d.NombreArchivo.split(QChar(0));
        if (d.NombreArchivo.isEmpty() || partes.isEmpty()) return;
        QStringList rutas;
        if (partes.size() == 1) {
            rutas << partes[0];
        } else {
            const QString carpeta = gUtilGeneral().BarraFinal(partes[0]);
            for (int i = 1; i < partes.size(); ++i) rutas << carpeta + partes[i];
        }
        QLineEdit* adjunto = forma_->txtAttach;
        for (const QString& r : rutas) adjunto->setText(adjunto->text().isEmpty() ? r : adjunto->text() + QLatin1Char(';') + r);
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
    // Each file of the list on its own; the desktop opens the path itself, no
    // shell sees it, so it needs no quotes.
    for (const QString& pieza : QueArchivo.split(QLatin1Char(';'))) {
        const QString ruta = pieza.trimmed();
        if (!ruta.isEmpty()) servicios::De<Escritorio>().AbrirArchivo(ruta, MostrarVentana);
    }
}

QString FrmEnviar::ColorARGB(const QString& Color) { return ::ColorARGB(Color); }

QWidget* FrmEnviar::CampoDe(const QString& dataField) {
    const QList<QWidget*> c = txtfields();
    return Controles::Campo(c, gControles().IndiceControl(dataField, c));
}

void FrmEnviar::MostrarProgreso(int n) {
    if (forma_) forma_->lblProgress->setText(QString::number(n) + QLatin1Char('%'));
}

void FrmEnviar::AgregarEstado(const QString& texto) {
    if (!forma_) return;
    QListWidget* l = forma_->lstStatus;
    l->addItem(texto);
    l->setCurrentRow(l->count() - 1);
    l->scrollToItem(l->item(l->count() - 1));
    l->clearSelection();
}

void FrmEnviar::EnviarMail_Especial(const QString& cuenta_, const QString& Arch) {
    CarpetaEstilo = gUtilGeneral().BarraFinal(gSistema().CarpetaTrabajo());
    MostrarAntes = true;
    ArchivoWeb = Arch;
    QString destinatario;
    {
        db::Recordset rs;
        if (gBaseDatos().ExisteEnTabla(QStringLiteral("MA_CUENTASADIC"), cuenta_, QStringLiteral("CODIGO"), &rs))
            destinatario = gUtilGeneral().NoNuloTexto(rs(QStringLiteral("Mail")).Value());
        gBaseDatos().CierraRecordset(rs);
    }
    {
        db::Recordset rs;
        if (gBaseDatos().ExisteEnTabla(QStringLiteral("ta_usuarios"), gBaseDatos().gUsuario, QStringLiteral("nombre"), &rs)) {
            const QString de = gUtilGeneral().NoNuloTexto(rs(QStringLiteral("email_usuario")).Value());
            Controles::FijaTexto(CampoDe(QStringLiteral("De")), de);
        }
        gBaseDatos().CierraRecordset(rs);
    }
    if (Arch.isEmpty()) return;
    QFile f(Arch);
    if (!f.open(QIODevice::ReadOnly))
        throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se encontró el archivo: ") + Arch);
    QString texto = DocumentoHtml::LeeArchivo(Arch);
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    GeneraEstiloCSS(CarpetaEstilo);
    txtAttach()->setText(Arch);
    Controles::FijaTexto(CampoDe(QStringLiteral("Mensaje")), texto);
    Controles::FijaTexto(CampoDe(QStringLiteral("Para")), destinatario);
    forma_->setModal(false);
    forma_->show();
}

// ---- the e-mail send --------------------------------------------------------

namespace {

// The typed message as HTML: its own "<", ">" and "&" escaped first, then
// blanks and line breaks.
QString MensajeComoHtml(const QString& texto) {
    QString t = texto.toHtmlEscaped();
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("<br />"));
    t.replace(QLatin1Char('\n'), QStringLiteral("<br />"));
    t.replace(QLatin1Char('\r'), QStringLiteral("<br />"));
    return t;
}

// A URL as the shell's test sees one: a scheme of two or more letters and ":".
bool EsURL(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return re.match(s.trimmed()).hasMatch();
}

QString Pie() {
    const AjustesInstalacion::Correo& c = Instalacion().correo;
    return QStringLiteral("<style type=\"text/css\">.style1 {text-align: center;color: #FFFFFF;}.style2 {background-color: #C0C0C0;}"
                          "</style><br /><br /><br /><br /><br /><br /><table style=\"width: 100%\" class=\"style2\"><tr>"
                          "<td class=\"style1\"><a href=\"") +
           c.pieEnlace.toHtmlEscaped() + QStringLiteral("\"><strong>") + c.pieTexto.toHtmlEscaped() +
           QStringLiteral("</strong></a></td></tr></table>");
}

QString NombrePrograma() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().trimmed(); }

// The hourglass while a message goes out: set once, taken back once, whoever
// (the message, the failure handler, the failure outcome) takes it back first.
bool gRelojPuesto = false;
void PonReloj() {
    if (gRelojPuesto) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    gRelojPuesto = true;
}
void QuitaReloj() {
    if (!gRelojPuesto) return;
    QApplication::restoreOverrideCursor();
    gRelojPuesto = false;
}
struct Reloj {
    void Pon() { PonReloj(); }
    void Quita() { QuitaReloj(); }
    ~Reloj() { QuitaReloj(); }
};

}  // namespace

QString FrmEnviar::GetStringFile(QString& Value, bool Force) {
    QString t = Value;
    if (Force) t.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QChar marca(0);
    t.replace(QStringLiteral("%25"), QString(marca));
    qsizetype p;
    while ((p = t.indexOf(QLatin1Char('%'))) >= 0) {
        const QString hex = t.mid(p + 1, 2);
        bool ok = false;
        const uint codigo = hex.toUInt(&ok, 16);
        if (!ok || hex.isEmpty() || hex.contains(QLatin1Char('+')) || hex.contains(QLatin1Char('-')) || hex.contains(QLatin1Char(' ')))
            throw rt::ErrorEjecucion(rt::err::TipoNoCoincide, QStringLiteral("No coinciden los tipos"));
        t.replace(QLatin1Char('%') + hex, w1252::Decodifica(QByteArray(1, char(codigo))));
    }
    t.replace(marca, QLatin1Char('%'));
    t.replace(QLatin1Char('/'), QLatin1Char('\\'));
    Value = t;
    return QString(t).replace(QLatin1Char(' '), QLatin1Char('_'));
}

void FrmEnviar::NombreArchivoDeURL(const QString& URL, QString& resultado) {
    const qsizetype p = URL.lastIndexOf(QLatin1Char('/'));
    if (p < 0) { resultado.clear(); return; }
    QString v = URL.mid(p + 1);
    resultado = GetStringFile(v, true);
}

// A picture the message may carry: a regular picture file in the preview's folder
// (or below it). Anything else (another folder, a device, a link out, a URL) is
// neither read nor mailed: empty.
QString FrmEnviar::RutaImagenLocal(const QString& fuente) const {
    if (ArchivoWeb.isEmpty()) return QString();
    const QString base = QFileInfo(QFileInfo(ArchivoWeb).absolutePath()).canonicalFilePath();
    if (base.isEmpty()) return QString();
    QString ruta;
    if (fuente.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) ruta = QUrl(fuente).toLocalFile();
    else if (EsURL(fuente)) return QString();
    else ruta = QDir(base).filePath(fuente);
    if (ruta.isEmpty()) return QString();
    const QFileInfo fi(ruta);
    const QString real = fi.canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(base + QLatin1Char('/'))) return QString();
    const QFileInfo fr(real);
    if (!fr.isFile() || !fr.isReadable()) return QString();
    static const QStringList kTipos{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                    QStringLiteral("bmp"), QStringLiteral("webp")};
    if (!kTipos.contains(fr.suffix().toLower())) return QString();
    if (QImageReader::imageFormat(real).isEmpty()) return QString();
    return real;
}

QString FrmEnviar::CuerpoHtml(QList<correo::ParteRelacionada>& partes) {
    VentanaEnviar& f = *forma_;
    if (f.WebBrowser1->isHidden()) return MensajeHtml;
    DocumentoHtml doc;
    doc.Cargar(htmlVista_);
    const QString guardado = doc.HtmlInterior();
    const QString fondoGuardado = doc.FondoCuerpo();
    const QString fondo = doc.FondoCuerpo();
    if (!fondo.trimmed().isEmpty() && !EsURL(fondo)) {
        const QString ruta = RutaImagenLocal(fondo.trimmed());
        if (!ruta.isEmpty()) {
            doc.FijaFondoCuerpo(QStringLiteral("cid:BackGround"));
            partes.append({ruta, QStringLiteral("BackGround")});
        }
    }
    for (int i = 0; i < doc.CantidadImagenes(); ++i) {
        const QString fuente = doc.FuenteImagen(i);
        if (!fuente.startsWith(QStringLiteral("file:///"), Qt::CaseInsensitive)) continue;
        QString nombre;
        NombreArchivoDeURL(fuente, nombre);
        if (nombre.trimmed().isEmpty()) continue;
        const QString ruta = RutaImagenLocal(fuente);
        if (ruta.isEmpty()) continue;
        const QString cid = nombre + QString::number(i);
        doc.FijaFuenteImagen(i, QStringLiteral("cid:") + cid);
        partes.append({ruta, cid});
    }
    QString html = doc.HtmlExterior();
    doc.FijaHtmlInterior(guardado);
    doc.FijaFondoCuerpo(fondoGuardado);
    if (!rt::IgualTexto(NombrePrograma(), Instalacion().correo.programaCierreCaja))
        html = MensajeHtml + QStringLiteral("<br /><br />") + html;
    return html + QStringLiteral("<BR /><BR /><BR />") + Pie();
}

// The send's failure handler: the box of the failure, then the operator error
// dialog, whose answer the step runner acts on.
int FrmEnviar::FalloEnvio(const rt::ErrorEjecucion& e) {
    switch (e.Number) {
    case 3749:
        dlg::MsgBox(QStringLiteral("Los datos de cuenta no son correctos. Por favor verifique la configuración de su Cuenta"),
                    dlg::vbCritical, QStringLiteral("Aviso al Operador"));
        break;
    case correo::kSinConexion:
        dlg::MsgBox(QStringLiteral(" No hay conexión a internet. Proceso cancelado."), dlg::vbCritical,
                    QStringLiteral("Error al enviar correo"));
        break;
    case correo::kFaltanDatos:
        dlg::MsgBox(QStringLiteral("Faltan Datos. Verifique su Configuracion"), dlg::vbCritical, QStringLiteral("Error al enviar correo"));
        break;
    case correo::kRechazado:
        dlg::MsgBox(QStringLiteral("La dirección de correo y/o la contraseña\r\nno son correctas."), dlg::vbCritical,
                    QStringLiteral(" No se envió el correo "));
        break;
    default:
        dlg::MsgBox(e.Description, dlg::vbCritical, QStringLiteral(" No se envió el correo. "));
        break;
    }
    QuitaReloj();
    return GTratamientoErrores(e);
}

void FrmEnviar::cmdSend_Click() {
    Cargar();
    rt::Manejador h([this](const rt::ErrorEjecucion& e) { return FalloEnvio(e); });
    if (!h([&] {
            GrabaDfg(QStringLiteral("UM_") + gBaseDatos().gUsuario.trimmed() + NombrePrograma(),
                     Controles::Texto(CampoDe(QStringLiteral("Mensaje"))), QString(), false, QStringLiteral("DATOS"), true);
        }))
        return;
    QWidget* para = CampoDe(QStringLiteral("Para"));
    if (Controles::Texto(para).trimmed().isEmpty()) {
        dlg::MsgBox(QStringLiteral("Debe informar la cuenta del destinatario"), dlg::vbCritical, QStringLiteral("Aviso al Operador"));
        return;
    }
    if (!rt::IgualTexto(Controles::Texto(para).trimmed(), QStringLiteral("Seleccion Multiple"))) {
        if (!EnviarMensaje(h)) return;
    } else {
        const QStringList lista = gDestinatarios;
        for (const QString& d : lista) {
            Controles::FijaTexto(para, d);
            if (!Controles::Texto(para).trimmed().isEmpty())
                if (!EnviarMensaje(h)) return;
        }
    }
    EnvioManual = false;
    if (forma_) forma_->cmdSend->setEnabled(true);
    pSalir = true;
    AvisaSalida();
    if (MostrarAntes && forma_) {
        const QString de = Controles::Texto(CampoDe(QStringLiteral("De"))).trimmed();
        if (!de.isEmpty() && servicios::De<Ajustes>().Cfg(QStringLiteral("email_de")).trimmed().isEmpty())
            GrabaDfg(QStringLiteral("email_de"), de, QString(), false, QStringLiteral("DATOS"), true);
        Descargar();
    }
}

// One message to the address in "Para". False when the operator ended the send.
bool FrmEnviar::EnviarMensaje(rt::Manejador& h) {
    VentanaEnviar& f = *forma_;
    Reloj reloj;
    correo::Configuracion conf;
    correo::Mensaje m;
    QWidget* para = CampoDe(QStringLiteral("Para"));
    bool enviado = false;
    QString host, puerto;
    bool zov = false;
    // The form answers during the send: what it waits for, Esc to cancel.
    std::optional<EnvioEnCurso> envio;
    const bool seguir = h.Todos({
        [&] {
            f.cmdSend->setEnabled(false);
            f.lstStatus->clear();
            reloj.Pon();
        },
        [&] {
            const QString t = Controles::Texto(para).trimmed();
            if (t.endsWith(QLatin1Char(';'))) Controles::FijaTexto(para, t.left(t.size() - 1).trimmed());
        },
        [&] { MensajeHtml = MensajeComoHtml(Controles::Texto(CampoDe(QStringLiteral("Mensaje")))); },
        [&] {
            const CuentaCorreoT& c = CuentaCorreo_;
            puerto = c.Puerto;
            const bool blanco = puerto.trimmed().isEmpty();
            if (rt::IgualTexto(c.Servidor, QStringLiteral("Hotmail"))) {
                host = Instalacion().correo.servidorHotmail;
                if (blanco) puerto = QStringLiteral("25");
                zov = true;
            } else if (rt::IgualTexto(c.Servidor, QStringLiteral("Gmail"))) {
                host = Instalacion().correo.servidorGmail;
                if (blanco) puerto = QStringLiteral("465");
                zov = true;
            } else if (rt::IgualTexto(c.Servidor, QStringLiteral("Otro"))) {
                host = c.ServidorOtro;
                if (blanco) puerto = QStringLiteral("25");
                zov = false;
            } else {
                host.clear();
                zov = false;
            }
        },
        [&] {
            conf.servidor = host;
            conf.puerto = puerto;
            conf.autenticar = true;
            conf.usuario = CuentaCorreo_.Usuario;
            conf.clave = CuentaCorreo_.Password;
            conf.ssl = zov;
            conf.archivoCA = Instalacion().correo.archivoCA;
            conf.segundosSinRespuesta = Instalacion().correo.segundosSinRespuesta;
            if (!qEnvironmentVariableIsEmpty("REPARTOS_TRAZA_SMTP"))
                conf.traza = [](const QString& l) { qInfo("%s", qPrintable(l)); };
            conf.avance = envio.emplace(f.lstStatus, f.lblProgress).Avance();
        },
        [&] { m.Para = correo::SinSaltos(Controles::Texto(para)); },
        [&] {
            const CuentaCorreoT& c = CuentaCorreo_;
            if (c.Usuario.trimmed().isEmpty()) m.De = Controles::Texto(CampoDe(QStringLiteral("De")));
            else m.De = c.Nombre + QLatin1Char('<') + (c.De.trimmed().isEmpty() ? c.Usuario : c.De) + QLatin1Char('>');
            m.De = correo::SinSaltos(m.De);
        },
        [&] { m.Asunto = correo::SinSaltos(Controles::Texto(CampoDe(QStringLiteral("Asunto")))); },
        [&] {
            m.relacionadas.clear();
            m.CuerpoHtml = CuerpoHtml(m.relacionadas);
        },
        [&] {
            // Every piece trimmed, empty ones skipped. A missing file fails the send
            // step itself, before anything leaves: ignoring it never mails without it.
            m.adjuntos.clear();
            for (const QString& pieza : f.txtAttach->text().split(QLatin1Char(';'))) {
                const QString ruta = pieza.trimmed();
                if (!ruta.isEmpty()) m.adjuntos << ruta;
            }
        },
        [&] {
            correo::Enviar(conf, m);
            enviado = true;
        },
        [&] { envio.reset(); },
        [&] { reloj.Quita(); },
    });
    envio.reset();
    if (!seguir) return false;
    if (enviado) {
        if (!h.Todos({
                [&] {
                    f.lstStatus->clear();
                    AgregarEstado(QStringLiteral("Mensaje enviado!"));
                },
                [&] { ActualizaContestado(gBaseDatos().gUsuario, gUIDL, gCuentaEmail); },
                [&] { seEnvio = true; },
                [&] { EnvioExitoso(); },
            }))
            return false;
    } else {
        const QString texto = h.UltimoError().Description;
        if (!h.Todos({
                [&] { seEnvio = false; },
                [&] { dlg::MsgBox(texto, dlg::vbCritical, QStringLiteral(" Error al enviar el amil ")); },
                [&] { EnvioFallido(texto); },
            }))
            return false;
    }
    reloj.Quita();
    return true;
}

void FrmEnviar::EnvioExitoso() {
    RegistrarEnvio(false, QString(), QString(), false);
    if (!IdEvento.isEmpty()) {
        if (forma_) {
            forma_->lblProgress->clear();
            forma_->hide();
        }
        return;
    }
    if (gDestinatarios.size() - 1 <= 1) {
        FrmMsgBox& aviso = gFrmMsgBox();
        aviso.mensaje = QStringLiteral("Mensaje Enviado correctamente");
        aviso.Titulo = QStringLiteral("Aviso del mail");
        aviso.Espera = 3;
        aviso.Mostrar();
    }
    if (forma_) forma_->lblProgress->clear();
}

void FrmEnviar::EnvioFallido(const QString& TextoError) {
    if (MostrarAntes)
        dlg::MsgBox(QStringLiteral("El envío del Email falló por las posibles razones:: \r\n") + TextoError, dlg::vbOKOnly,
                    QGuiApplication::applicationDisplayName());
    if (forma_) forma_->lblProgress->clear();
    QuitaReloj();
    if (forma_) forma_->cmdSend->setEnabled(true);
    RegistrarEnvio(true, TextoError, QString(), false);
}

void FrmEnviar::RegistrarEnvio(bool HayError, const QString& TextoError, const QString& CodigoActivador, bool esWhatsapp) {
    db::Recordset rs;
    rt::Manejador h = ManejadorErrores();
    const auto texto = [&](const char* campo) { return Controles::Texto(CampoDe(QString::fromLatin1(campo))); };
    QString paraWhatsapp, mensajeWhatsapp;
    if (esWhatsapp && forma_) {
        paraWhatsapp = forma_->txtParaWhatsapp->text();
        for (const char* c : {" ", "-", "/"}) paraWhatsapp.remove(QString::fromLatin1(c));
        paraWhatsapp = gUtilGeneral().LimpiaTexto(paraWhatsapp);
        mensajeWhatsapp = forma_->txtMensajeWhatsapp->toPlainText();
    }
    // A failure is logged as one, with its text (the column holds 250 characters).
    const QString estado = HayError ? (QStringLiteral("ERROR: ") + TextoError).left(250) : QStringLiteral("OK");
    h.Todos({
        [&] { gBaseDatos().AbrirRecordset(QStringLiteral("select top 1 * from v_ma_emailmov"), rs, nullptr, 2, 3, -1); },
        [&] { rs.AddNew(); },
        [&] { rs(QStringLiteral("De")) = esWhatsapp ? gUsuarioLogeado : texto("De"); },
        [&] { rs(QStringLiteral("Para")) = esWhatsapp ? paraWhatsapp : texto("Para"); },
        [&] { rs(QStringLiteral("Asunto")) = esWhatsapp ? QStringLiteral("Enviado Via Whatsapp") : texto("Asunto"); },
        [&] { rs(QStringLiteral("mensaje")) = esWhatsapp ? mensajeWhatsapp : texto("Mensaje"); },
        [&] { rs(QStringLiteral("Adjunto")) = esWhatsapp ? QString() : (forma_ ? forma_->txtAttach->text() : QString()); },
        [&] { rs(QStringLiteral("CodigoActivador")) = CodigoActivador; },
        [&] { rs(QStringLiteral("FechaHora")) = FechaServidor(); },
        [&] { rs(QStringLiteral("Usuario")) = gUsuarioLogeado; },
        [&] { rs(QStringLiteral("TC")) = TC; },
        [&] { rs(QStringLiteral("IdComprobante")) = IdComprobante; },
        [&] { rs(QStringLiteral("Status")) = estado; },
        [&] { rs(QStringLiteral("cuenta")) = cuenta; },
        [&] { rs(QStringLiteral("CuentaEmail")) = esWhatsapp ? QStringLiteral("Whatsapp") : CuentaCorreo_.Usuario; },
        [&] { rs(QStringLiteral("Tipo")) = QStringLiteral("E"); },
        [&] { rs.Update(); },
    });
    rt::Ignorar([&] { gBaseDatos().CierraRecordset(rs); });
}

void FrmEnviar::ActualizaContestado(const QString& Usuario, const QString& UIDL, const QString&) {
    if (UIDL.trimmed().isEmpty()) return;
    DB_Dll& b = gBaseDatos();
    b.EjecutaConsultaSQL(QStringLiteral("UPDATE V_MA_EMAILMOV SET STATUS = 'HTML', contestadopor = ") +
                         b.SQLValue(Usuario.trimmed()).toString() + QStringLiteral(" WHERE uidl = ") + b.SQLValue(UIDL).toString());
}

// ---- document upload and public link ----------------------------------------

namespace {

const QString kListaSubida = QStringLiteral("ComandosI.txt");
const QString kCarpetaImagenes = QStringLiteral("IMAGENES/");

// A new file `carpeta`/prefijo + SelloUnico + sufijo, created exclusively (never
// over another file, never through a link); its path, or empty when none could be made.
QString CreaArchivoUnico(const QString& carpeta, const QString& prefijo, const QString& sufijo, const QDateTime& momento,
                         QString* sello = nullptr) {
    for (int intento = 0; intento < 8; ++intento) {
        const QString s = FrmEnviar::SelloUnico(momento);
        const QString ruta = QDir(carpeta).filePath(prefijo + s + sufijo);
        QFile f(ruta);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (sello) *sello = s;
            return ruta;
        }
        if (!f.exists()) break;  // not a clash: the folder cannot be written
    }
    return QString();
}

}  // namespace

QString FrmEnviar::SelloUnico(const QDateTime& momento) {
    return momento.toString(QStringLiteral("yyyyMMddhhmmss")) + QLatin1Char('_') +
           QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

QString FrmEnviar::CarpetaRemota(const QString& codigo, const QDate& dia) {
    return QStringLiteral("DOC_ONLINE/") + codigo + QLatin1Char('/') + dia.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/');
}

bool FrmEnviar::CodigoClienteValido(const QString& codigo) {
    if (codigo.isEmpty() || codigo.contains(QLatin1String(".."))) return false;
    for (const QChar c : codigo)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isSpace() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return false;
    return true;
}

QString FrmEnviar::EnlacePublico(const QString& host, const QString& codigo, const QDate& dia, const QString& nombre) {
    return QStringLiteral("http://") + host + QStringLiteral("/Clientes/") + codigo + QLatin1Char('/') +
           dia.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/') + nombre;
}

void FrmEnviar::crearArchivo(const QString& Ruta, const QString& dato, bool NoAgrega) {
    rt::Ignorar([&] {
        QFile f(Ruta);
        if (!f.open(QIODevice::WriteOnly | (NoAgrega ? QIODevice::Truncate : QIODevice::Append))) return;
        f.write(w1252::Codifica(dato + QStringLiteral("\r\n")));
    });
}

void FrmEnviar::uploadAdjuntoWeb(QString& archivoOriginal, QString& NombreArchivo, QString& ext) {
    const AjustesInstalacion::Documentos& doc = Instalacion().documentos;
    QString codigo;
    rt::Ignorar([&] { codigo = CfgZQ(QStringLiteral("FTP_CODIGOCTA")); });
    if (rt::Trim(codigo).isEmpty()) {
        dlg::MsgBox(QStringLiteral("Debe configurar el codigo de cliente!\r\nComuniquese con Vexa Dor Plus."), dlg::vbInformation,
                    kAviso);
        return;
    }
    // The code becomes a folder of the server and a part of the public link.
    if (!CodigoClienteValido(codigo)) {
        dlg::MsgBox(QStringLiteral("El codigo de cliente no es valido!\r\nComuniquese con Vexa Dor Plus."), dlg::vbInformation,
                    kAviso);
        return;
    }
    if (rt::Trim(doc.servidorPublico).isEmpty()) {
        dlg::MsgBox(QStringLiteral("Debe configurar el servidor de documentos (repartos.conf, sección [Documentos])."),
                    dlg::vbInformation, kAviso);
        return;
    }
    if (NombreArchivo.isEmpty()) NombreArchivo = QStringLiteral("DOCUMENTO_TMP");
    ext.remove(QLatin1Char('.'));
    const QString carpeta = CarpetaDatosPrograma();
    // A new name every time, made exclusively: a later upload never replaces a
    // document whose link has already gone out.
    QString copia;
    rt::Ignorar([&] {
        copia = CreaArchivoUnico(carpeta, NombreArchivo + QLatin1Char('_'), QLatin1Char('.') + ext, FechaServidor());
        if (copia.isEmpty()) return;
        QFile origen(archivoOriginal), destino(copia);
        bool ok = origen.open(QIODevice::ReadOnly) && destino.open(QIODevice::WriteOnly | QIODevice::Truncate);
        while (ok && !origen.atEnd()) {
            const QByteArray bloque = origen.read(1 << 20);
            ok = !bloque.isEmpty() ? destino.write(bloque) == bloque.size() : origen.atEnd();
        }
        if (!ok) {
            destino.remove();
            copia.clear();
        }
    });
    const QString nombreCopia = QFileInfo(copia).fileName();
    QString host = doc.servidorPublico.trimmed();
    const QString servidorBase = gBaseDatos().gServidor;
    for (const QString& interno : doc.servidoresBaseInternos)
        if (rt::IgualTexto(interno, servidorBase) && !doc.servidorInterno.trimmed().isEmpty()) host = doc.servidorInterno.trimmed();
    const QDate hoy = QDate::currentDate();
    const QString lista = carpeta + kListaSubida;
    rt::Ignorar([&] { if (ExisteArchivo(lista)) QFile::remove(lista); });
    QCoreApplication::processEvents();
    if (!nombreCopia.isEmpty()) crearArchivo(lista, nombreCopia, false);
    // By its values, not the command string: a ";" of the password survives.
    TrabajoFTP trabajo;
    trabajo.DOWNLOAD = QStringLiteral("NO");
    trabajo.PUERTO = doc.puertoFTP;
    trabajo.SERVER = host;
    trabajo.USUARIO = doc.usuarioFTP;
    trabajo.PASSWORD = doc.claveFTP;
    trabajo.ARCHIVO = kListaSubida;
    trabajo.DIRWEB = CarpetaRemota(codigo, hoy);
    trabajo.DIRDESTINO = carpeta;
    bool bError = true;
    if (!nombreCopia.isEmpty()) rt::Ignorar([&] { EjecutaComandoFTP(trabajo, bError); });
    QCoreApplication::processEvents();
    if (bError) {
        LinkDocumento_.clear();
        return;
    }
    QFile::remove(copia);
    LinkDocumento_ = EnlacePublico(doc.servidorPublico.trimmed(), codigo, hoy, nombreCopia);
}

// ---- WhatsApp channel -----------------------------------------------------------

QString FrmEnviar::NumeroWhatsapp(const QString& numero) {
    QString n = numero;
    for (const char* c : {" ", "-", "/", "+"}) n.remove(QString::fromLatin1(c));
    n = gUtilGeneral().LimpiaTexto(n);
    if (!n.startsWith(QStringLiteral("549"))) n.prepend(QStringLiteral("549"));
    return QLatin1Char('+') + n;
}

QUrl FrmEnviar::EnlaceWhatsapp(const QString& host, const QString& numero, const QString& mensaje) {
    QString texto = mensaje;
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    texto.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    texto.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // Everything but the unreserved characters is encoded, so "&", "#", "+" and
    // "%" reach the message as typed.
    const QByteArray url = QByteArrayLiteral("https://") + QUrl::toAce(host) + QByteArrayLiteral("/send?phone=") +
                           QUrl::toPercentEncoding(numero) + QByteArrayLiteral("&text=") + QUrl::toPercentEncoding(texto);
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

void FrmEnviar::MuestraEspera(bool visible) {
    if (!forma_) return;
    forma_->frmEspera->setVisible(visible);
    if (visible) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FrmEnviar::AgregaLinkAlMensaje() {
    if (!forma_ || LinkDocumento_.isEmpty()) return;
    QPlainTextEdit* m = forma_->txtMensajeWhatsapp;
    m->setPlainText(m->toPlainText() + QStringLiteral("\nLink del documento : ") + LinkDocumento_);
}

void FrmEnviar::optMetodoEnvio_Click(int Index) {
    Cargar();
    VentanaEnviar& f = *forma_;
    f.optMetodoEnvio[Index == 1 ? 1 : 0]->setChecked(true);
    if (Index != 1) {
        f.setWindowTitle(QStringLiteral("Formulario Envio de eMail"));
        f.frameWhatsapp->hide();
        f.Frame5->show();
        f.Frame3->show();
        f.Frame4->show();
        return;
    }
    f.frameWhatsapp->show();
    f.Frame5->hide();
    f.Frame3->hide();
    f.Frame4->hide();
    f.setWindowTitle(QStringLiteral("Formulario Envio de Whatsapp"));
    MuestraEspera(true);
    if (!rt::Trim(archAdjunto).isEmpty()) {
        const QString fecha = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QString nombre, ext;
        if (!TC.isEmpty()) {
            nombre = TC + IdComprobante;
            ext = QStringLiteral("PDF");
        } else if (rt::InStr(rt::Trim(archAdjunto), QStringLiteral(".pdf")) > 0) {
            nombre = fecha;
            ext = QStringLiteral("PDF");
        } else {
            const qsizetype p = archAdjunto.indexOf(QLatin1Char(';'));
            if (p >= 0) archAdjunto = archAdjunto.left(p);
            nombre = fecha;
            ext = QStringLiteral("HTML");
        }
        uploadAdjuntoWeb(archAdjunto, nombre, ext);
    }
    if (!forma_) return;  // closed while the upload let events through
    MuestraEspera(false);
    forma_->txtMensajeWhatsapp->setPlainText(rt::Trim(Controles::Texto(CampoDe(QStringLiteral("Asunto")))));
    AgregaLinkAlMensaje();
}

void FrmEnviar::cmdConsultarContacto_Click() {
    if (!forma_) return;
    QString valor;
    try {
        valor = servicios::De<Consultas>().Una(
            QStringLiteral("select nombre_y_apellido,telefono From ma_contactos where cuentarel=") +
                gBaseDatos().SQLValue(cuenta).toString() + QStringLiteral(" order by nombre_y_apellido "),
            QStringLiteral("telefono"));
    } catch (...) {
        GTratamientoErrores(rt::ComoError(std::current_exception()), 18, QStringLiteral("cmdConsultarContacto_Click"));
        return;
    }
    if (forma_) forma_->txtParaWhatsapp->setText(valor);
}

void FrmEnviar::cmdEnviarWhatsapp_Click() {
    if (!forma_) return;
    const QString numero = forma_->txtParaWhatsapp->text();
    const QString mensaje = forma_->txtMensajeWhatsapp->toPlainText();
    if (rt::Trim(numero).isEmpty()) {
        dlg::MsgBox(QStringLiteral("Debe informar el número de contacto"), dlg::vbInformation, kAviso);
        return;
    }
    if (rt::Trim(mensaje).isEmpty()) {
        dlg::MsgBox(QStringLiteral("Debe informar el mensaje a enviar"), dlg::vbInformation, kAviso);
        return;
    }
    const QUrl url = EnlaceWhatsapp(Instalacion().documentos.servidorWhatsapp, NumeroWhatsapp(numero), mensaje);
    bool abierto = false;
    rt::Ignorar([&] { abierto = servicios::De<Escritorio>().AbrirURL(url); });
    if (!abierto) {
        // Nothing was opened: the operator is told and the log says so, instead
        // of recording a send that never happened.
        const QString motivo = QStringLiteral("No se pudo abrir WhatsApp Web en el navegador.");
        dlg::MsgBox(motivo + QStringLiteral("\r\nVerifique que haya un navegador predeterminado."), dlg::vbCritical, kAviso);
        RegistrarEnvio(true, motivo, QString(), true);
        return;
    }
    RegistrarEnvio(false, QString(), QString(), true);
    pSalir = true;
}

// ---- pictures -------------------------------------------------------------------

void FrmEnviar::Escalar_Imagen(const QImage& Img1, QLabel* Destino) {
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
    if (!ArchivoAccesible(Imagen)) return;
    QImageReader lector(Imagen);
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
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !f.imglogo.save(&archivo, "JPG", 92)) {
        archivo.remove();
        throw rt::ErrorEjecucion(75, QStringLiteral("No se pudo guardar la imagen en ") + ruta);
    }
    archivo.close();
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
    Tmp = QDir::toNativeSeparators(carpeta + QStringLiteral("thumbs5/") + id + QStringLiteral(".bmp"));
    if (!ExisteArchivo(Tmp)) return falla();
    QString nombre = QStringLiteral("DOCUMENTO_IMAGEN"), ext = QStringLiteral("bmp");
    QString subir = Tmp;
    uploadAdjuntoWeb(subir, nombre, ext);
    if (!forma_) return;
    Controles::FijaTexto(CampoDe(QStringLiteral("RutaImagen")), Tmp);
    QFile::remove(carpeta + QStringLiteral("TMP_") + id + QStringLiteral(".jpg"));
    MuestraEspera(false);
}

void FrmEnviar::cmdPegar_Click() {
    Cargar();
    QString id, ruta;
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

void FrmEnviar::imglogo_DblClick() {
    if (!forma_) return;
    const QString ruta = Controles::Texto(CampoDe(QStringLiteral("RutaImagen")));
    if (ruta.isEmpty()) return;
    FrmImgNew visor(forma_);
    visor.pImagen = ruta;
    visor.Cargar();
    dlg::MostrarModal(visor);
}

// ---- voucher mailing --------------------------------------------------------

struct FrmEnviar::ReglaEnvio {
    QVariant De, Para, Asunto, mensaje;
};

void FrmEnviar::AvisaSalida() {
    if (espera_) espera_->quit();
}

bool FrmEnviar::PreparaNavegador(rt::Manejador& h) {
    QString pie;
    return h.Todos({
        [&] { Cargar(); },
        [&] { forma_->WebBrowser1->show(); },
        [&] {
            GeneraPiePagHtm(pie);
            htmlVista_ = DocumentoHtml::LeeArchivo(pie);
            forma_->WebBrowser1->setSearchPaths({QFileInfo(pie).absolutePath()});
            forma_->WebBrowser1->setHtml(htmlVista_);
        },
        [&] { forma_->update(); },
    });
}

// Waits in Qt's event loop until the form is done (sent, closed or unloaded),
// showing it again whenever the loop wakes while it is not.
bool FrmEnviar::EsperaSalida(rt::Manejador& h) {
    while (!pSalir) {
        if (!h([&] {
                Cargar();
                forma_->setModal(false);
                forma_->show();
            }))
            return false;
        if (pSalir) break;
        QEventLoop bucle;
        espera_ = &bucle;
        bucle.exec();
        espera_ = nullptr;
    }
    return true;
}

bool FrmEnviar::CargaFormularioEnvio(rt::Manejador& h, const DocumentoEnvio& d, const ReglaEnvio* regla, bool EnvioAutomatico) {
    QString pie;
    const auto texto = [&](const char* campo) { return Controles::Texto(CampoDe(QString::fromLatin1(campo))); };
    const auto fija = [&](const char* campo, const QString& valor) { Controles::FijaTexto(CampoDe(QString::fromLatin1(campo)), valor); };
    const auto noNulo = [](const QVariant& v) { return gUtilGeneral().NoNuloTexto(v); };
    // The contacts are chosen by the type as the suite names it, without the blanks of its 4-character form.
    const auto mailsCuenta = [&] { return ObtieneMailsCuenta(rt::Trim(d.TC), d.cuenta); };
    const QString clave = d.TC + QLatin1Char(' ') + d.IdComprobante;
    if (!h.Todos({
            [&] { GeneraPiePagHtm(pie); },
            [&] {
                ArchivoWeb = pie;
                TC = d.TC;
                IdComprobante = d.IdComprobante;
                cuenta = d.cuenta;
            },
            [&] {
                txtAttach()->setText(d.ArchivoAdjunto);
                archAdjunto = d.ArchivoAdjunto;
            },
            [&] {
                if (rt::Trim(d.cuenta).isEmpty()) return;
                const QString numero = rt::Trim(rt::CStr(gUtilGeneral().NoNulo(gBaseDatos().DatosTabla(
                    QStringLiteral("vt_clientes"), d.cuenta, QStringLiteral("fax"), QStringLiteral("Codigo"), 8, QString(), true))));
                Cargar();
                forma_->txtParaWhatsapp->setText(numero);
                forma_->LblMailWSapp->setText(numero);
            },
        }))
        return false;
    bool ok;
    if (!regla) {
        ok = h.Todos({
            [&] { fija("Mensaje", QString()); },
            [&] {
                if (texto("De").trimmed().isEmpty()) fija("De", servicios::De<Ajustes>().Cfg(QStringLiteral("email_de")).trimmed());
            },
            [&] {
                if (!rt::Trim(d.cuenta).isEmpty() && texto("Para").trimmed().isEmpty()) fija("Para", mailsCuenta());
            },
            [&] { if (texto("Asunto").trimmed().isEmpty()) fija("Asunto", clave); },
        });
    } else {
        ok = h.Todos({
            [&] { fija("De", noNulo(regla->De)); },
            [&] {
                fija("Para", mailsCuenta());
                if (texto("Para").trimmed().isEmpty()) fija("Para", noNulo(regla->Para));
            },
            [&] { fija("Asunto", noNulo(regla->Asunto) + QLatin1Char('(') + clave + QLatin1Char(')')); },
            [&] { fija("Mensaje", rt::IsNull(regla->mensaje) ? QString() : noNulo(regla->mensaje)); },
        });
    }
    if (!ok) return false;
    if (!h([&] { MostrarAntes = false; })) return false;
    if (EnvioAutomatico) {
        if (!h.Todos({[&] { cmdSend_Click(); }, [&] { Descargar(); }})) return false;
    } else {
        if (!h.Todos({[&] { pSalir = false; }, [&] { MostrarAntes = true; }})) return false;
        if (!EsperaSalida(h)) return false;
    }
    // The engine may have written no page: nothing to remove is no failure.
    return h([&] {
        if (QFileInfo::exists(d.ArchivoHtm) && !QFile::remove(d.ArchivoHtm))
            throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se pudo borrar el archivo ") + d.ArchivoHtm);
    });
}

void FrmEnviar::VerificaeMail(QString& cuenta_, QString& TC_, const QString& IdComprobante_, bool& PorPantalla, bool ForzarEnvio) {
    if (enVerificaeMail_) {
        dlg::MsgBox(QStringLiteral("Hay otro comprobante esperando en el formulario de envío. Termine ese envío antes de empezar otro."),
                    dlg::vbExclamation, kAviso);
        return;
    }
    enVerificaeMail_ = true;
    struct Libera {
        bool& b;
        ~Libera() { b = false; }
    } libera{enVerificaeMail_};

    rt::Manejador h = ManejadorErrores(QStringLiteral("VerificaeMail"));
    DocumentoEnvio d;
    d.cuenta = cuenta_;
    d.TC = TC_;
    d.IdComprobante = IdComprobante_;
    const auto prepara = [&] {
        const bool ok = d.PreparaDocumento(h);
        cuenta_ = d.cuenta;
        TC_ = d.TC;
        return ok;
    };
    if (ForzarEnvio) {
        PorPantalla = false;
        d.PorPantalla = false;
        if (!prepara() || !PreparaNavegador(h) || !CargaFormularioEnvio(h, d, nullptr, false)) return;
    } else {
        db::Recordset rs;
        bool hay = false;
        bool EnvioAutomatico = false;
        ReglaEnvio regla;
        // The type goes into the pattern with its wildcards escaped: it names itself only.
        if (!h.Todos({
                [&] {
                    gBaseDatos().AbrirRecordset(QStringLiteral("SELECT * FROM v_ma_email WHERE codigoactivador LIKE ") +
                                                    impresion::Comillas(envio::PatronContiene(TC_)) +
                                                    QStringLiteral(" ESCAPE '\\' AND baja = 0"),
                                                rs, nullptr, 0, 1);
                },
                [&] { hay = !rs.Eof(); },
            }))
            return;
        if (hay) {
            if (!h.Todos({
                    [&] {
                        const QVariant sin = rs(QStringLiteral("SinConfirmacion")).Value();
                        if (!rt::IsNull(sin) && sin.isValid())
                            EnvioAutomatico = rt::IsNumeric(sin) ? rt::CDbl(sin) != 0
                                                                 : rt::IgualTexto(rt::Trim(sin.toString()), QStringLiteral("true"));
                    },
                    [&] {
                        regla.De = rs(QStringLiteral("De")).Value();
                        regla.Para = rs(QStringLiteral("Para")).Value();
                        regla.Asunto = rs(QStringLiteral("Asunto")).Value();
                        regla.mensaje = rs(QStringLiteral("mensaje")).Value();
                    },
                }))
                return;
            d.PorPantalla = PorPantalla;
            if (!prepara()) return;
            if (PorPantalla) {
                rt::Ignorar([&] { gBaseDatos().CierraRecordset(rs); });
                return;
            }
            if (!PreparaNavegador(h) || !CargaFormularioEnvio(h, d, &regla, EnvioAutomatico)) return;
        }
        if (!h([&] { gBaseDatos().CierraRecordset(rs); })) return;
    }
    h([&] { Descargar(); });
}
