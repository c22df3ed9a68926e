#pragma once
// The operator's FTP window: server, user and password, passive or active,
// binary or ASCII, the server's folders in a list, and upload, download,
// rename, delete and new folder. It remembers the last server and user in the
// program's settings and the password in the desktop's secret store (where
// there is none, the password is not remembered and the window says so).
// Opened without blocking by the batch runner given an empty command string.

#include <QDialog>
#include <QElapsedTimer>

class QBoxLayout;
class QButtonGroup;
class QLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace transfer {

class cFTP;

class frmMainFTP : public QDialog {
    Q_OBJECT
public:
    explicit frmMainFTP(QWidget* padre = nullptr);
    ~frmMainFTP() override;

    cFTP* mFTP = nullptr;
    // The port the window connects on (tests give their server's).
    QString Puerto = QStringLiteral("21");

    // The window's controls.
    QLineEdit* txtServer;
    QLineEdit* txtUser;
    QLineEdit* txtPassword;
    QLineEdit* TxtProxy;
    QLineEdit* TxtProxyPass;
    QRadioButton* optBin;
    QRadioButton* optAscii;
    QRadioButton* optActive;
    QRadioButton* optPassive;
    QPushButton* cmdConnect;
    QPushButton* cmdDisconnect;
    QLineEdit* TxtDir;
    QTreeWidget* lv;
    QPushButton* cmdDownload;
    QPushButton* cmdDelete;
    QPushButton* cmdRefresh;
    QPushButton* cmdUpload;
    QPushButton* cmdRename;
    QPushButton* cmdCreateDir;
    QProgressBar* pb;
    // What became of the remembered password (empty when it was kept).
    QLabel* lblClave;

    void cmdConnect_Click();
    void cmdDisconnect_Click();
    void cmdRefresh_Click() { RefrescarLista(); }
    void TxtDir_KeyPress(int KeyAscii);
    void lv_DblClick();
    void cmdDownload_Click();
    void cmdUpload_Click();
    void cmdRename_Click();
    void cmdDelete_Click();
    void cmdCreateDir_Click();
    void mFTP_FileTransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes);
    void RefrescarLista();

    // Where the remembered values live: the settings' application and section,
    // and the secret store's service and key.
    static QString AplicacionAjustes() { return QStringLiteral("DADORAvozizi"); }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    enum Tipo { Padre = 0, Carpeta = 1, Archivo = 2 };
    // The window's parts, built in this order by the constructor.
    QWidget* MarcoConexion();
    QLayout* MarcosModo();
    void ListaServidor(QBoxLayout* raiz);
    void BotonesArchivos(QBoxLayout* raiz);
    void ConectaEventos();
    void Form_Load();
    void Form_Unload();
    QTreeWidgetItem* Seleccion(bool admiteCarpeta) const;
    void MuestraFalla();
    void Avisa(const QString& texto, int estilo = 0);
    void GuardaAjustes();
    void AvisoClave(bool recordada);
    void Transfiere(bool subir);

    bool cerrarAlTerminar_ = false;
    qint64 ultimoAvance_ = 0;
};

// Shows the program-wide window without waiting; it is made when missing.
frmMainFTP* MostrarFrmMainFTP();
// Closes the window when it is open (a running transfer is stopped first).
void CerrarFrmMainFTP();
// The window when it is open, else null.
frmMainFTP* FrmMainFTPAbierto();

}  // namespace transfer
