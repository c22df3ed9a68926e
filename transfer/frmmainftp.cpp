/*
 * Builds an FTP operator dialog in code, wires each control to a handler, and keeps one
 * program-wide instance in a guarded pointer. The constructor lays out the connection frame, the
 * mode frames, the server list and the action buttons in that order. Form_Load runs last because
 * it fills those controls and creates the cFTP client that every handler calls. Each list row
 * stores a Tipo value in Qt::UserRole, which Seleccion, lv_DblClick and cmdDelete_Click read to
 * tell the ".." row, folders and files apart. A successful connect moves to "/", fills the list
 * and only then saves the server, user and password.
 */
#include "transfer/frmmainftp.h"

#include "core/notificacion.h"
#include "platform/dialogs.h"
#include "platform/runtime.h"
#include "platform/secrets.h"
#include "transfer/cftp.h"
#include "transfer/nombre_local.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <tuple>

using core::FijaBarra;

namespace transfer {

namespace {

// Window sizes are given in twips and divided by this with integer division: 8925/15 = 595 and
// 7185/15 = 479 pixels, and the position 2400/15, 480/15 = 160, 32.
constexpr int kTwips = 15;
const QString kSeccion = QStringLiteral("Settings");
// The secret store key for the password; the service is AplicacionAjustes(), the same name the
// settings file uses.
const QString kClaveSecreta = QStringLiteral("Password");

// Returns a fresh INI-format, user-scope settings object on each call. Form_Load reads Server and
// User from it and GuardaAjustes writes them.
QSettings AjustesVentana() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("repartos"), frmMainFTP::AplicacionAjustes());
}

// Builds nine three-character slots in the fixed order A C D H N O R S T, using the letter when
// the flag is set and " - " otherwise. With only Archive and ReadOnly set, the result is " A "
// followed by five " - ", then " R " and two " - ", for 27 characters in all.
QString Atributos(const cDirItem& e) {
    const std::pair<bool, const char*> bits[] = {{e.Archive, " A "},  {e.Compressed, " C "}, {e.Directory, " D "},
                                                 {e.Hidden, " H "},   {e.Normal, " N "},     {e.Offline, " O "},
                                                 {e.ReadOnly, " R "}, {e.System, " S "},     {e.Temporary, " T "}};
    QString r;
    for (const auto& [si, texto] : bits) r += si ? QString::fromLatin1(texto) : QStringLiteral(" - ");
    return r;
}

// A function-local static, so it is created on first use. The QPointer becomes null once the
// window is deleted, which lets MostrarFrmMainFTP build a new window next time.
QPointer<frmMainFTP>& unica() {
    static QPointer<frmMainFTP> f;
    return f;
}

}  // namespace

frmMainFTP::frmMainFTP(QWidget* padre) : QDialog(padre, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmMainFTP"));
    setWindowTitle(QStringLiteral("No Conectado"));
    setGeometry(2400 / kTwips, 480 / kTwips, 8925 / kTwips, 7185 / kTwips);
    // The fixed size stops the user from resizing the window after setGeometry places it.
    setFixedSize(8925 / kTwips, 7185 / kTwips);

    auto* raiz = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    raiz->addLayout(arriba);
    arriba->addWidget(MarcoConexion(), 3);
    arriba->addLayout(MarcosModo(), 2);
    ListaServidor(raiz);
    BotonesArchivos(raiz);
    ConectaEventos();
    Form_Load();
}

// The connection frame: server, user, password, the proxy boxes and what became
// of the remembered password.
QWidget* frmMainFTP::MarcoConexion() {
    auto* conexion = new QGroupBox(QStringLiteral("Propiedades de Conexion"), this);
    auto* g = new QGridLayout(conexion);
    // Puts a label in column 0 and the line edit in column 1 of the given row. When oculta is true
    // the typed text is masked.
    const auto caja = [&](const QString& etiqueta, const char* nombre, int fila, bool oculta) {
        auto* t = new QLineEdit(conexion);
        t->setObjectName(QString::fromLatin1(nombre));
        if (oculta) t->setEchoMode(QLineEdit::Password);
        g->addWidget(new QLabel(etiqueta, conexion), fila, 0);
        g->addWidget(t, fila, 1);
        return t;
    };
    txtServer = caja(QStringLiteral("Server:"), "txtServer", 0, false);
    txtUser = caja(QStringLiteral("Usuario:"), "txtUser", 1, false);
    txtPassword = caja(QStringLiteral("Password:"), "txtPassword", 2, true);
    TxtProxy = caja(QStringLiteral("Proxy:"), "TxtProxy", 3, true);
    TxtProxyPass = caja(QStringLiteral("Password:"), "TxtProxyPass", 4, true);
    lblClave = new QLabel(conexion);
    lblClave->setObjectName(QStringLiteral("lblClave"));
    lblClave->setWordWrap(true);
    // The notice spans both columns under the boxes and wraps, because the "no secret store" text
    // is long.
    g->addWidget(lblClave, 5, 0, 1, 2);
    return conexion;
}

// The transfer frame, the mode frame and the connect and disconnect buttons.
QLayout* frmMainFTP::MarcosModo() {
    auto* derecha = new QVBoxLayout;
    // Each pair of radio buttons shares a group box as its parent, so Qt makes them mutually
    // exclusive. The pair is returned so std::tie can fill the two members.
    const auto opciones = [&](const QString& titulo, std::pair<const char*, QString> a, std::pair<const char*, QString> b) {
        auto* marco = new QGroupBox(titulo, this);
        auto* v = new QVBoxLayout(marco);
        QRadioButton* r[2];
        int i = 0;
        for (const auto& [nombre, texto] : {a, b}) {
            r[i] = new QRadioButton(texto, marco);
            r[i]->setObjectName(QString::fromLatin1(nombre));
            v->addWidget(r[i++]);
        }
        derecha->addWidget(marco);
        return std::pair{r[0], r[1]};
    };
    std::tie(optBin, optAscii) = opciones(QStringLiteral("Modo de Transferecia de archivos"),
                                          {"optBin", QStringLiteral("Transferencia de archivos binarios")},
                                          {"optAscii", QStringLiteral("Transferencia de archivos ASCII")});
    std::tie(optActive, optPassive) = opciones(QStringLiteral("Modo de conexion"), {"optActive", QStringLiteral("Conexion Activa")},
                                               {"optPassive", QStringLiteral("Conexion Pasiva")});
    cmdConnect = new QPushButton(QStringLiteral("&Conectar"), this);
    cmdDisconnect = new QPushButton(QStringLiteral("&Desconectar"), this);
    cmdConnect->setObjectName(QStringLiteral("cmdConnect"));
    cmdDisconnect->setObjectName(QStringLiteral("cmdDisconnect"));
    // Turns off the dialog's default-button behaviour so Enter never presses a button; Enter in
    // TxtDir is handled by the event filter instead.
    cmdConnect->setAutoDefault(false);
    cmdDisconnect->setAutoDefault(false);
    auto* botonesConexion = new QHBoxLayout;
    botonesConexion->addWidget(cmdConnect);
    botonesConexion->addWidget(cmdDisconnect);
    derecha->addLayout(botonesConexion);
    return derecha;
}

// The server's current directory, its list and the progress bar.
void frmMainFTP::ListaServidor(QBoxLayout* raiz) {
    TxtDir = new QLineEdit(this);
    TxtDir->setObjectName(QStringLiteral("TxtDir"));
    raiz->addWidget(TxtDir);
    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    // Only file rows fill the Size, Last Accessed and Attributes columns; folder rows show a
    // marker in Size and leave the rest blank.
    lv->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Last Accessed"), QStringLiteral("Attributes")});
    lv->setRootIsDecorated(false);
    lv->setIconSize(QSize(16, 16));
    lv->header()->setStretchLastSection(true);
    raiz->addWidget(lv, 1);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    // Hidden until Transfiere shows it for the length of one transfer.
    pb->setVisible(false);
    raiz->addWidget(pb);
}

// The buttons that act on the server's items.
void frmMainFTP::BotonesArchivos(QBoxLayout* raiz) {
    auto* botones = new QGridLayout;
    raiz->addLayout(botones);
    const auto boton = [&](const QString& texto, const char* nombre, int fila, int col) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setAutoDefault(false);
        botones->addWidget(b, fila, col);
        return b;
    };
    cmdDownload = boton(QStringLiteral("Bajar Archivo del Servidor"), "cmdDownload", 0, 0);
    cmdDelete = boton(QStringLiteral("Eliminar Item"), "cmdDelete", 0, 1);
    cmdRefresh = boton(QStringLiteral("Refrescar Lista"), "cmdRefresh", 0, 2);
    cmdUpload = boton(QStringLiteral("Subir Archivo al Server"), "cmdUpload", 1, 0);
    cmdRename = boton(QStringLiteral("Renombrar Archivo"), "cmdRename", 1, 1);
    cmdCreateDir = boton(QStringLiteral("Crear un Directorio"), "cmdCreateDir", 1, 2);
}

// Each control's event to its handler.
void frmMainFTP::ConectaEventos() {
    connect(cmdConnect, &QPushButton::clicked, this, [this] { cmdConnect_Click(); });
    connect(cmdDisconnect, &QPushButton::clicked, this, [this] { cmdDisconnect_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdDownload, &QPushButton::clicked, this, [this] { cmdDownload_Click(); });
    connect(cmdUpload, &QPushButton::clicked, this, [this] { cmdUpload_Click(); });
    connect(cmdRename, &QPushButton::clicked, this, [this] { cmdRename_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdCreateDir, &QPushButton::clicked, this, [this] { cmdCreateDir_Click(); });
    // The handler reads lv->currentItem() rather than the item passed by the signal.
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] { lv_DblClick(); });
    // These lambdas dereference mFTP only when clicked. That works because Form_Load creates the
    // client before the window can be shown.
    connect(optActive, &QRadioButton::clicked, this, [this] { mFTP->SetModeActive(); });
    connect(optPassive, &QRadioButton::clicked, this, [this] { mFTP->SetModePassive(); });
    connect(optAscii, &QRadioButton::clicked, this, [this] { mFTP->SetTransferASCII(); });
    connect(optBin, &QRadioButton::clicked, this, [this] { mFTP->SetTransferBinary(); });
    // Lets eventFilter catch Return and Enter in the directory box.
    TxtDir->installEventFilter(this);
}

frmMainFTP::~frmMainFTP() = default;

void frmMainFTP::Form_Load() {
    // Parented to this window, so Qt deletes the client together with the window; the destructor
    // therefore has nothing of its own to do.
    mFTP = new cFTP(this);
    connect(mFTP, &cFTP::FileTransferProgress, this, [this](qint64 a, qint64 t) { mFTP_FileTransferProgress(a, t); });
    QSettings s = AjustesVentana();
    s.beginGroup(kSeccion);
    txtServer->setText(s.value(QStringLiteral("Server"), QString()).toString());
    txtUser->setText(s.value(QStringLiteral("User"), QString()).toString());
    s.endGroup();
    QString clave;
    // Only Ok fills the password box. Any other result leaves it empty, and only SinAlmacen shows
    // the notice.
    const secretos::Resultado r = secretos::Leer(AplicacionAjustes(), kClaveSecreta, clave);
    if (r == secretos::Resultado::Ok) txtPassword->setText(clave);
    AvisoClave(r != secretos::Resultado::SinAlmacen);
    // The client and the radio buttons are set separately because setChecked does not emit
    // clicked, so the lambdas in ConectaEventos would not run.
    mFTP->SetModePassive();
    optPassive->setChecked(true);
    mFTP->SetTransferBinary();
    optBin->setChecked(true);
    setWindowTitle(QStringLiteral("No Conectado."));
}

// An empty label means the password could be stored or read; otherwise the label explains why it
// is not remembered.
void frmMainFTP::AvisoClave(bool recordada) {
    lblClave->setText(recordada ? QString()
                                : QStringLiteral("La contraseña no se recuerda: no hay un almacén de claves del escritorio disponible."));
}

void frmMainFTP::Form_Unload() { mFTP->CloseConnection(); }

void frmMainFTP::closeEvent(QCloseEvent* e) {
    // e->ignore() keeps the window open. Transfiere then sees cerrarAlTerminar_ and calls close()
    // again, and this time no transfer is running, so the connection is closed and the close goes
    // ahead.
    if (mFTP->EnTransferencia()) {
        // The transfer is running inside an event of this window: stop it and
        // close once it has returned.
        cerrarAlTerminar_ = true;
        mFTP->CancelarTransferencia();
        e->ignore();
        return;
    }
    Form_Unload();
    QDialog::closeEvent(e);
}

// Return and Enter in TxtDir are passed on as key code 13 and swallowed, so the dialog never
// treats them as accept. Every other key and object gets the default handling.
bool frmMainFTP::eventFilter(QObject* o, QEvent* e) {
    if (o == TxtDir && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            TxtDir_KeyPress(13);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Shows a message box titled with the application's display name; estilo selects the buttons and
// icon, defaulting to 0.
void frmMainFTP::Avisa(const QString& texto, int estilo) { dlg::MsgBox(texto, estilo, QApplication::applicationDisplayName()); }

void frmMainFTP::MuestraFalla() { Avisa(mFTP->GetLastErrorMessage(), dlg::vbOKOnly); }

// Called only after a successful connect, so rejected credentials are never remembered. sync()
// writes the settings straight away. An empty password box erases the stored secret instead of
// saving an empty one.
void frmMainFTP::GuardaAjustes() {
    QSettings s = AjustesVentana();
    s.beginGroup(kSeccion);
    s.setValue(QStringLiteral("Server"), txtServer->text());
    s.setValue(QStringLiteral("User"), txtUser->text());
    s.endGroup();
    s.sync();
    const secretos::Resultado r = txtPassword->text().isEmpty()
                                      ? secretos::Borrar(AplicacionAjustes(), kClaveSecreta)
                                      : secretos::Guardar(AplicacionAjustes(), kClaveSecreta, txtPassword->text());
    AvisoClave(r != secretos::Resultado::SinAlmacen);
}

void frmMainFTP::cmdConnect_Click() {
    bool ok = false;
    try {
        // An exception from the client counts the same as a refused connection: one message box,
        // and nothing is saved.
        ok = mFTP->OpenConnection(txtServer->text(), txtUser->text(), txtPassword->text(), Puerto);
    } catch (const rt::ErrorEjecucion&) {
        ok = false;
    }
    if (!ok) {
        dlg::MsgBox(QStringLiteral("No se pudo conectar"), dlg::vbCritical, QStringLiteral("Aviso al Operador"));
        return;
    }
    mFTP->SetFTPDirectory(QStringLiteral("/"));
    setWindowTitle(QStringLiteral("Conectado a ") + txtServer->text() + QStringLiteral(" como ") + txtUser->text() +
                   QStringLiteral(" a la hora: ") + rt::Format(rt::Now(), QStringLiteral("dd/mm/yyyy hh:nn:ss")));
    RefrescarLista();
    GuardaAjustes();
}

void frmMainFTP::cmdDisconnect_Click() {
    mFTP->CloseConnection();
    lv->clear();
    setWindowTitle(QStringLiteral("No Conectado"));
}

// Shows the trimmed current directory, requests a "*.*" listing and then rebuilds the list from
// Directory(). The ".." row always comes first and is tagged Padre; folders are tagged Carpeta and
// show "< DIRECTORIO >"; files are tagged Archivo and show size, date and attributes.
void frmMainFTP::RefrescarLista() {
    TxtDir->setText(rt::Trim(mFTP->GetFTPDirectory()));
    mFTP->GetDirectoryListing(QStringLiteral("*.*"));
    lv->clear();
    const QIcon carpeta = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon archivo = style()->standardIcon(QStyle::SP_FileIcon);
    auto* padre = new QTreeWidgetItem(lv, {QStringLiteral("..")});
    padre->setIcon(0, carpeta);
    padre->setData(0, Qt::UserRole, Padre);
    for (const cDirItem& e : mFTP->Directory()) {
        auto* it = new QTreeWidgetItem(lv, {e.Filename});
        if (e.Directory) {
            it->setIcon(0, carpeta);
            it->setText(1, QStringLiteral("< DIRECTORIO >"));
            it->setData(0, Qt::UserRole, Carpeta);
        } else {
            it->setIcon(0, archivo);
            it->setText(1, QString::number(e.FileSize));
            it->setText(2, rt::Format(e.LastWriteTime, QStringLiteral("dd/mm/yyyy hh:nn:ss")));
            it->setText(3, Atributos(e));
            it->setData(0, Qt::UserRole, Archivo);
        }
    }
}

// Returns null when there is no current item, when it is not selected, when it is the ".." row, or
// when it is a folder and admiteCarpeta is false. Download and rename pass false; delete passes
// true.
QTreeWidgetItem* frmMainFTP::Seleccion(bool admiteCarpeta) const {
    QTreeWidgetItem* it = lv->currentItem();
    if (!it || !it->isSelected()) return nullptr;
    const int tipo = it->data(0, Qt::UserRole).toInt();
    if (tipo == Padre || (tipo == Carpeta && !admiteCarpeta)) return nullptr;
    return it;
}

void frmMainFTP::TxtDir_KeyPress(int KeyAscii) {
    if (KeyAscii != 13) return;
    // The list is refreshed only when the server accepts the directory; otherwise the typed text
    // stays in the box.
    if (mFTP->SetFTPDirectory(TxtDir->text())) RefrescarLista();
}

// ".." moves up a level and a folder is entered. Anything else is downloaded and returns early,
// because Transfiere refreshes the list itself. With no current item, the list is simply
// refreshed.
void frmMainFTP::lv_DblClick() {
    if (QTreeWidgetItem* it = lv->currentItem()) {
        switch (it->data(0, Qt::UserRole).toInt()) {
        case Padre: mFTP->SetFTPDirectory(QStringLiteral("..")); break;
        case Carpeta: mFTP->SetFTPDirectory(it->text(0)); break;
        default: cmdDownload_Click(); return;
        }
    }
    RefrescarLista();
}

// On upload, the remote name is the trimmed file name of the chosen local path. On download, the
// local path is the trimmed result of the save dialog.
void frmMainFTP::Transfiere(bool subir) {
    QString local, remoto;
    if (subir) {
        local = dlg::AbrirArchivo(QStringLiteral("Subir Archivo al Server"), QStringLiteral("Todos los archivos|*"), nullptr, 1, this);
        remoto = rt::Trim(QFileInfo(local).fileName());
    } else {
        QTreeWidgetItem* it = Seleccion(false);
        if (!it) return;
        remoto = it->text(0);
        // The server's name is only proposed when it is a plain name.
        local = rt::Trim(dlg::GuardarArchivo(QStringLiteral("Bajar Archivo del Servidor"), QStringLiteral("Todos los archivos|*"),
                                             nullptr, NombreLocalSeguro(remoto) ? remoto : QString(), this));
    }
    // Reset so the bar does not start from the previous transfer's last chunk.
    ultimoAvance_ = 0;
    pb->setVisible(true);
    QElapsedTimer inicio;
    inicio.start();
    // A cancelled dialog leaves the checked name empty, so nothing is transferred, but the bar is
    // still shown, hidden and the list refreshed.
    if (!(subir ? remoto : local).isEmpty()) {
        const bool ok = subir ? mFTP->FTPUploadFile(local, remoto) : mFTP->FTPDownloadFile(local, remoto);
        // nsecsElapsed is in nanoseconds, so 2,340,000,000 ns becomes 2.34 seconds before
        // formatting.
        const QString segundos = rt::Format(double(inicio.nsecsElapsed()) / 1e9, QStringLiteral("###,##0.00"));
        // A close was asked for during the transfer. Closing now runs closeEvent again with no
        // transfer running, and the return skips the message and the refresh.
        if (cerrarAlTerminar_) {
            close();
            return;
        }
        if (!ok) MuestraFalla();
        else if (subir) Avisa(QStringLiteral("Subida de archivos completa en ") + segundos + QStringLiteral(" segundos."));
        else Avisa(QStringLiteral("Bajada completada en ") + segundos + QStringLiteral(" Segundos."));
    }
    pb->setVisible(false);
    RefrescarLista();
}

void frmMainFTP::cmdDownload_Click() { Transfiere(false); }
void frmMainFTP::cmdUpload_Click() { Transfiere(true); }

void frmMainFTP::cmdRename_Click() {
    QTreeWidgetItem* it = Seleccion(false);
    if (!it) return;
    // A blank or whitespace-only name trims to empty and cancels the rename.
    const QString nuevo = rt::Trim(dlg::InputBox(QStringLiteral("Por favor ingrese un nuevo nombre para este archivo:"),
                                                 QApplication::applicationDisplayName()));
    if (nuevo.isEmpty()) return;
    if (mFTP->RenameFTPFile(it->text(0), nuevo)) {
        Avisa(QStringLiteral("Se ha renombrado al archivo correctamente"));
        RefrescarLista();
    } else {
        MuestraFalla();
    }
}

void frmMainFTP::cmdDelete_Click() {
    QTreeWidgetItem* it = Seleccion(true);
    if (!it) return;
    const QString nombre = it->text(0);
    if (dlg::MsgBox(QStringLiteral("Esta usted seguro que desea eliminar") + nombre + QStringLiteral("?"),
                    dlg::vbYesNo | dlg::vbQuestion, QStringLiteral("Delete?")) != dlg::vbYes)
        return;
    // The row's tag picks directory removal or file deletion, and the matching success message.
    const bool carpeta = it->data(0, Qt::UserRole).toInt() == Carpeta;
    if (carpeta ? mFTP->RemoveFTPDirectory(nombre) : mFTP->DeleteFTPFile(nombre)) {
        Avisa(carpeta ? QStringLiteral("El directorio ") + nombre + QStringLiteral(" fue eliminado correctamente")
                      : QStringLiteral("El Archivo ") + nombre + QStringLiteral(" fue eliminado correctamente."),
              dlg::vbInformation);
        RefrescarLista();
    } else {
        MuestraFalla();
    }
}

void frmMainFTP::cmdCreateDir_Click() {
    // The name is trimmed, so a name of only spaces cancels without a call to the server.
    const QString nombre = rt::Trim(dlg::InputBox(QStringLiteral("Por Favor ingrese el nombre para el directorio:"),
                                                  QApplication::applicationDisplayName()));
    if (nombre.isEmpty()) return;
    if (mFTP->CreateFTPDirectory(nombre)) {
        Avisa(QStringLiteral("El Directorio ") + nombre + QStringLiteral(" fue creado correctamente"), dlg::vbInformation);
        RefrescarLista();
    } else {
        MuestraFalla();
    }
}

void frmMainFTP::mFTP_FileTransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes) {
    // The last event of a transfer (both equal) leaves the last full chunk shown.
    if (lCurrentBytes < lTotalBytes) ultimoAvance_ = lCurrentBytes;
    // The stored value, not lCurrentBytes, goes to the bar. For events (4096, 10000), (8192,
    // 10000), (10000, 10000), the bar ends showing 8192 of 10000.
    FijaBarra(pb, ultimoAvance_, lTotalBytes);
}

// Makes the window without a parent when none exists and marks it to delete itself on close.
// show() returns at once, and repeated calls reuse and re-show the same window.
frmMainFTP* MostrarFrmMainFTP() {
    if (!unica()) {
        unica() = new frmMainFTP();
        unica()->setAttribute(Qt::WA_DeleteOnClose);
    }
    unica()->show();
    return unica();
}

void CerrarFrmMainFTP() {
    // close() goes through closeEvent, so a running transfer is cancelled and the window closes
    // once the transfer returns.
    if (unica()) unica()->close();
}

// Null once the window has been deleted after closing, because the guarded pointer clears itself.
frmMainFTP* FrmMainFTPAbierto() { return unica(); }

}  // namespace transfer
