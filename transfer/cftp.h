#pragma once
// The FTP client: one connection at a time, directory navigation (the current
// directory is kept here), listing, size, rename, delete, directories and
// transfers in both directions. Every operation answers true/false (or a
// sentinel) and keeps a failure text; nothing is shown to the operator.
// The chunked transfers report progress in steps of 255 bytes through
// FileTransferProgress and, while gFTPAutomatico is on, through the bar of
// the notification window.
//   cFTP f;
//   f.SetModePassive(); f.SetTransferBinary();
//   if (!f.OpenConnection(servidor, usuario, clave, "21")) log(f.GetLastErrorMessage());

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>

#include "transfer/cdirlist.h"

namespace ftp { class Conexion; }

namespace transfer {

// On while the batch runner works: the chunked transfers also drive the bar
// of the notification window.
inline bool gFTPAutomatico = false;

class cFTP : public QObject {
    Q_OBJECT
public:
    static constexpr long FTP_TRANSFER_TYPE_ASCII = 1;
    static constexpr long FTP_TRANSFER_TYPE_BINARY = 2;
    static constexpr long INTERNET_FLAG_PASSIVE = 0x08000000;
    static constexpr int kTrozo = 255;

    explicit cFTP(QObject* padre = nullptr);
    ~cFTP() override;

    // Handed over by callers; a proxy is not applied (the session is direct).
    QString pProxyName;
    QString pProxyPass;

    // The last listing; an empty one when none is held.
    cDirList& Directory();
    QString GetLastErrorMessage() const { return mUltimoError; }

    void CloseConnection();
    bool SimpleFTPPutFile(const QString& sLocal, const QString& sRemote);
    bool RenameFTPFile(const QString& sExisting, const QString& sNewName);
    bool CreateFTPDirectory(const QString& sDirectory);
    bool RemoveFTPDirectory(const QString& sDirectory);
    bool DeleteFTPFile(const QString& sRemote);
    // sPort must be a whole number from 0 to 65535: anything else raises
    // run-time error 13 (not a number) or 6 (out of range) to the caller.
    bool OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword, const QString& sPort);
    // Chunked transfers; both names are trimmed in place. A failed or cancelled
    // download leaves no partial file (an earlier local file stays as it was).
    bool FTPUploadFile(QString& sLocal, QString& sRemote);
    bool FTPDownloadFile(QString& sLocal, QString& sRemote);
    bool SimpleFTPGetFile(const QString& sLocal, const QString& sRemote);
    QString GetFTPDirectory();
    bool SetFTPDirectory(const QString& sDir);
    void FtpCreaArbolDirectorios(const QString& sDir);
    // -1: nothing of that name; -2: failure (failure text "FtpFindFirstFile").
    qint64 GetFTPFileSize(const QString& sFile);
    // The listing of the current directory, filtered ("*.*": everything); null
    // when it is empty or failed. The list stays owned by this object.
    cDirList* GetDirectoryListing(const QString& sFilter);
    void SetTransferASCII() { mTipoTransferencia = FTP_TRANSFER_TYPE_ASCII; }
    void SetTransferBinary() { mTipoTransferencia = FTP_TRANSFER_TYPE_BINARY; }
    void SetModeActive() { mModoConexion = 0; }
    void SetModePassive() { mModoConexion = INTERNET_FLAG_PASSIVE; }

    long TipoTransferencia() const { return mTipoTransferencia; }
    long ModoConexion() const { return mModoConexion; }
    bool Conectado() const;
    // True when the connection went over TLS.
    bool Cifrado() const;
    // A transfer is running (the operator's events run meanwhile).
    bool EnTransferencia() const { return mOcupado; }
    // Stops the running transfer; it then fails with "operation cancelled".
    void CancelarTransferencia() { mCancelar = true; }

signals:
    void FileTransferProgress(qint64 lCurrentBytes, qint64 lTotalBytes);

private:
    void SetLastErrorMessage(long codigo, const QString& rutina);
    bool Libre(const QString& rutina);
    QString Ruta(const QString& nombre) const;
    void Progreso(qint64 actual, qint64 total);
    void DejaPasarEventos();

    std::unique_ptr<ftp::Conexion> mConexion;
    long mTipoTransferencia = FTP_TRANSFER_TYPE_ASCII;
    long mModoConexion = 0;
    QString mUltimoError;
    std::unique_ptr<cDirList> mDirectorio;
    QString mDirActual = QStringLiteral("/");
    bool mOcupado = false;
    bool mCancelar = false;
    QElapsedTimer mUltimoPaseEventos;
};

// A remote path made absolute against `actual`, with "." and ".." resolved
// ("/" for the root; ".." above the root stays at the root).
QString RutaRemota(const QString& actual, const QString& nombre);

}  // namespace transfer
