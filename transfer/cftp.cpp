/*
 * Implements cFTP over a platform ftp::Conexion. Each operation resolves names with RutaRemota
 * against the current directory kept here, refuses to start while a transfer runs (Libre), and
 * turns a failure into the text GetLastErrorMessage returns. Transfers mark the client busy
 * through Ocupado for their duration and pass the connection a progress callback. The callback
 * reports in kTrozo steps, pumps the event loop and checks mCancelar, so an event handler calling
 * CloseConnection or CancelarTransferencia stops the transfer. Downloads write through
 * DestinoBajada, which moves a temporary sibling over the target only after the whole file
 * arrived.
 */
#include "transfer/cftp.h"

#include "core/notificacion.h"
#include "platform/ftp.h"
#include "platform/runtime.h"
#include "data/instalacion.h"

#include <QCoreApplication>
#include <QFile>
#include <QProgressBar>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>

using core::FijaBarra, core::frmNotificacionRecepcioon;
using data::AjustesInstalacion, data::Instalacion;

namespace transfer {

namespace {

// Between two passes of the event loop during a transfer: often enough for a
// responsive window, rare enough not to cost more than the transfer itself.
constexpr int kMsEntrePases = 20;

// The port as a whole number. Ports above 32767 are valid TCP ports (every
// ephemeral port is one), so the range is that of an unsigned 16-bit number.
int ConviertePuerto(const QString& texto) {
    // Trimmed first, so " 21 " is accepted; the pattern rejects "21a", "" and "2.5" with the
    // type-mismatch error before any conversion.
    const QString t = rt::Trim(texto);
    static const QRegularExpression entero(QStringLiteral(R"(^[+-]?\d+$)"));
    if (!entero.match(t).hasMatch())
        throw rt::ErrorEjecucion(rt::err::TipoNoCoincide, QStringLiteral("No coinciden los tipos"), QStringLiteral("cFTP"));
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    // A leading minus passes the pattern, so "-1" reaches this line and gives overflow, as "65536"
    // does.
    if (!ok || n < 0 || n > 65535) throw rt::ErrorEjecucion(6, QStringLiteral("Desbordamiento"), QStringLiteral("cFTP"));
    return int(n);
}

// Scope guard for a transfer. On entry it marks the client busy and clears any earlier cancel
// request; on exit it clears busy, also on early returns and exceptions.
class Ocupado {
public:
    Ocupado(bool& ocupado, bool& cancelar) : ocupado_(ocupado) {
        ocupado_ = true;
        // A cancel requested before this transfer began therefore does not stop it.
        cancelar = false;
    }
    ~Ocupado() { ocupado_ = false; }
private:
    bool& ocupado_;
};

// The file a download writes: a sibling temporary file put in the target's
// place only when complete (one rename), removed otherwise. Not synced to disk
// on every download: the rename keeps an earlier file whole either way.
class DestinoBajada {
public:
    explicit DestinoBajada(const QString& destino)
        : destino_(destino), temporal_(destino + QStringLiteral(".XXXXXX")) {}
    bool Abrir() { return temporal_.open(); }
    QIODevice& Dispositivo() { return temporal_; }
    bool Confirmar() {
        // On failure the temporary is left for the destructor to remove, and the target is
        // untouched.
        if (!temporal_.flush()) return false;
        const QFileInfo previo(destino_);
        // A replaced file keeps its permissions; a new one gets owner read/write and read for
        // group and others.
        temporal_.setPermissions(previo.exists() ? previo.permissions()
                                                 : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        temporal_.close();
        // Both names are encoded for the POSIX calls below.
        const QByteArray temporal = QFile::encodeName(temporal_.fileName()), destino = QFile::encodeName(destino_);
        // Over an earlier file the two swap places atomically and the old one goes:
        // a rename over it would make the file system write the whole new file out
        // there and then, inside the rename.
        if (previo.exists() && ::renameat2(AT_FDCWD, temporal.constData(), AT_FDCWD, destino.constData(), RENAME_EXCHANGE) == 0)
            return true;   // the temporary name now holds the old file, removed with it
        // Reached when there was no earlier file or the exchange failed; a plain rename then
        // replaces any target.
        if (::rename(temporal.constData(), destino.constData()) != 0) return false;
        // The temporary's name no longer exists after the rename, so the destructor is kept from
        // removing by it.
        temporal_.setAutoRemove(false);
        return true;
    }

private:
    QString destino_;
    QTemporaryFile temporal_;
};

// The bar is used only in batch mode; interactive transfers report through the signal alone.
QProgressBar* BarraNotificacion() { return gFTPAutomatico ? frmNotificacionRecepcioon().pb() : nullptr; }

}  // namespace

// Example: actual "/a/b" with nombre "../c/./d" gives "/a/c/d"; a nombre starting with "/" ignores
// actual; "../.." from "/a" gives "/".
QString RutaRemota(const QString& actual, const QString& nombre) {
    QStringList partes;
    const QString completo = nombre.startsWith(QLatin1Char('/')) ? nombre : actual + QLatin1Char('/') + nombre;
    for (const QString& p : completo.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String(".")) continue;
        if (p == QLatin1String("..")) {
            if (!partes.isEmpty()) partes.removeLast();
            continue;
        }
        partes << p;
    }
    // An empty parts list gives "/" for the root.
    return QLatin1Char('/') + partes.join(QLatin1Char('/'));
}

// Starts with ASCII transfers in active mode until the caller changes them.
cFTP::cFTP(QObject* padre) : QObject(padre), mConexion(std::make_unique<ftp::Conexion>()) {
    SetTransferASCII();
    SetModeActive();
}

cFTP::~cFTP() = default;

cDirList& cFTP::Directory() {
    // GetDirectoryListing destroys this list, so a reference taken before that call must not be
    // used after it.
    if (!mDirectorio) mDirectorio = std::make_unique<cDirList>();
    return *mDirectorio;
}

bool cFTP::Conectado() const { return mConexion->Conectada(); }
bool cFTP::Cifrado() const { return mConexion->UsaTLS(); }

void cFTP::SetLastErrorMessage(long codigo, const QString& rutina) {
    if (codigo == ftp::codigo::ErrorExtendido) {
        // An extended error keeps the server's own reply, capped at 2048 characters and without
        // the routine name.
        mUltimoError = mConexion->UltimaRespuesta().left(2048);
        return;
    }
    // Example: code 2 from "SimpleFtpPutFile" reads "SimpleFtpPutFile error code: 2 Message: "
    // followed by ftp::MensajeCodigo's text, capped at 256 characters.
    mUltimoError = rutina + QStringLiteral(" error code: ") + QString::number(codigo) + QStringLiteral(" Message: ") +
                   ftp::MensajeCodigo(codigo).left(256);
}

bool cFTP::Libre(const QString& rutina) {
    // Blocks re-entry: a handler run by DejaPasarEventos during a transfer could otherwise start
    // another operation on the same connection.
    if (!mOcupado) return true;
    // The client is in the middle of a transfer (the operator's events run meanwhile).
    SetLastErrorMessage(ftp::codigo::TransferenciaEnCurso, rutina);
    return false;
}

QString cFTP::Ruta(const QString& nombre) const { return RutaRemota(mDirActual, nombre); }

void cFTP::DejaPasarEventos() {
    // A timer invalidated by a transfer forces a pass on the first callback; after that there is
    // at most one pass every kMsEntrePases ms.
    if (mUltimoPaseEventos.isValid() && mUltimoPaseEventos.elapsed() < kMsEntrePases) return;
    QCoreApplication::processEvents();
    mUltimoPaseEventos.start();
}

void cFTP::Progreso(qint64 actual, qint64 total) {
    // The bar and the signal get the same byte counts.
    if (QProgressBar* b = BarraNotificacion()) FijaBarra(b, actual, total);
    emit FileTransferProgress(actual, total);
}

void cFTP::CloseConnection() {
    if (mOcupado) {
        // Closing under a running transfer cancels it; the transfer ends the connection.
        mCancelar = true;
        return;
    }
    // With no transfer running, the connection closes at once.
    mConexion->Cerrar();
}

bool cFTP::OpenConnection(const QString& sServer, const QString& sUser, const QString& sPassword, const QString& sPort) {
    if (!Libre(QStringLiteral("InternetConnect"))) return false;
    // Any earlier session is closed first, so a failed open leaves the client disconnected.
    mConexion->Cerrar();
    ftp::Opciones o;
    // ConviertePuerto may throw; by then the earlier connection is already closed.
    o.puerto = quint16(ConviertePuerto(sPort));
    o.servidor = sServer;
    o.usuario = sUser;
    o.clave = sPassword;
    // Passive only when SetModePassive's flag bit is set.
    o.pasivo = (mModoConexion & INTERNET_FLAG_PASSIVE) != 0;
    // TLS choices come from the installation's settings, not from the caller.
    const AjustesInstalacion::Transferencia& a = Instalacion().transferencia;
    o.usarTLS = a.ftps;
    o.verificarCertificado = a.verificarCertificado;
    o.archivoCA = a.archivoCA;
    if (!mConexion->Conectar(o)) {
        SetLastErrorMessage(mConexion->UltimoCodigo(), QStringLiteral("InternetConnect"));
        return false;
    }
    // The server's starting directory, made absolute: "home" gives "/home", and an empty answer
    // gives "/".
    mDirActual = RutaRemota(QStringLiteral("/"), mConexion->DirectorioInicial());
    return true;
}

bool cFTP::SimpleFTPPutFile(const QString& sLocal, const QString& sRemote) {
    const QString rutina = QStringLiteral("SimpleFtpPutFile");
    if (!Libre(rutina)) return false;
    QFile local(sLocal);
    if (!local.open(QIODevice::ReadOnly)) {
        // Code 2 means the local file could not be opened.
        SetLastErrorMessage(2, rutina);
        return false;
    }
    // The client is busy only during the transfer itself; the open failure above never counted as
    // one.
    Ocupado o(mOcupado, mCancelar);
    // An empty callback is passed, so the simple calls report no progress from this class.
    if (!mConexion->Subir(local, local.size(), Ruta(sRemote), mTipoTransferencia == FTP_TRANSFER_TYPE_BINARY, {})) {
        SetLastErrorMessage(mConexion->UltimoCodigo(), rutina);
        return false;
    }
    return true;
}

bool cFTP::SimpleFTPGetFile(const QString& sLocal, const QString& sRemote) {
    const QString rutina = QStringLiteral("SimpleFtpGetFile");
    if (!Libre(rutina)) return false;
    DestinoBajada local(sLocal);
    if (!local.Abrir()) {
        // Code 5 means the temporary beside the target could not be created, for example because
        // the target's folder is missing.
        SetLastErrorMessage(5, rutina);
        return false;
    }
    Ocupado o(mOcupado, mCancelar);
    if (!mConexion->Bajar(local.Dispositivo(), Ruta(sRemote), mTipoTransferencia == FTP_TRANSFER_TYPE_BINARY, {})) {
        SetLastErrorMessage(mConexion->UltimoCodigo(), rutina);
        return false;
    }
    // Only now does the target change. A failed transfer above returns first, and DestinoBajada's
    // destructor then removes the temporary.
    if (!local.Confirmar()) {
        // Code 29 marks a failure to put the finished file in place.
        SetLastErrorMessage(29, rutina);
        return false;
    }
    return true;
}

bool cFTP::RenameFTPFile(const QString& sExisting, const QString& sNewName) {
    const QString rutina = QStringLiteral("RenameFTPFile");
    if (!Libre(rutina)) return false;
    // Both names are resolved against the current directory, so a relative new name stays in it
    // and "../x" moves the file one level up.
    if (mConexion->Renombrar(Ruta(sExisting), Ruta(sNewName))) return true;
    SetLastErrorMessage(mConexion->UltimoCodigo(), rutina);
    return false;
}

bool cFTP::CreateFTPDirectory(const QString& sDirectory) {
    const QString rutina = QStringLiteral("CreateFTPDirectory");
    if (!Libre(rutina)) return false;
    if (mConexion->CrearDirectorio(Ruta(sDirectory))) return true;
    SetLastErrorMessage(mConexion->UltimoCodigo(), rutina);
    return false;
}

bool cFTP::RemoveFTPDirectory(const QString& sDirectory) {
    const QString rutina = QStringLiteral("RemoveFTPDirectory");
    if (!Libre(rutina)) return false;
    if (mConexion->BorrarDirectorio(Ruta(sDirectory))) return true;
    SetLastErrorMessage(mConexion->UltimoCodigo(), rutina);
    return false;
}

bool cFTP::DeleteFTPFile(const QString& sRemote) {
    const QString rutina = QStringLiteral("DeleteFTPFile");
    if (!Libre(rutina)) return false;
    if (mConexion->BorrarArchivo(Ruta(sRemote))) return true;
    SetLastErrorMessage(mConexion->UltimoCodigo(), rutina);
    return false;
}

QString cFTP::GetFTPDirectory() {
    if (!Conectado()) {
        // The kept directory is returned only while connected; otherwise the result is empty and
        // the failure text reports an invalid handle.
        SetLastErrorMessage(ftp::codigo::ManejadorInvalido, QStringLiteral("FtpGetCurrentDirectory"));
        return QString();
    }
    return mDirActual;
}

bool cFTP::SetFTPDirectory(const QString& sDir) {
    const QString rutina = QStringLiteral("FtpSetCurrentDirectory");
    if (!Libre(rutina)) return false;
    const QString destino = Ruta(sDir);
    // Checked on the server before it is taken, so a failed change leaves mDirActual as it was.
    if (!mConexion->ExisteDirectorio(destino)) {
        SetLastErrorMessage(mConexion->UltimoCodigo(), rutina);
        return false;
    }
    // Every later relative name resolves against this path.
    mDirActual = destino;
    return true;
}

// Walks sDir one level at a time, always from the root: "a/ b /c" gives "/a", "/a/b", "/a/b/c",
// with each piece trimmed. When the whole path exists it only steps through the levels. Otherwise
// each level is entered, created and entered again, and failures are left to the next step.
void cFTP::FtpCreaArbolDirectorios(const QString& sDir) {
    // When sDir exists this also enters it, before the walk starts again from the root.
    const bool existe = SetFTPDirectory(sDir);
    QString camino;
    bool alguno = false;
    for (const QString& pieza : sDir.split(QLatin1Char('/'))) {
        const QString p = rt::Trim(pieza);
        if (p.isEmpty()) continue;
        alguno = true;
        camino += QLatin1Char('/') + p;
        if (existe) {
            SetFTPDirectory(camino);
        } else {
            // An existing level makes the create fail harmlessly.
            SetFTPDirectory(camino);
            CreateFTPDirectory(rt::Trim(camino));
            SetFTPDirectory(camino);
        }
    }
    // When a path names no level, such as "" or "/", and the check above failed, the walk ends at
    // the root.
    if (!alguno && !existe) SetFTPDirectory(QStringLiteral("/"));
}

qint64 cFTP::GetFTPFileSize(const QString& sFile) {
    const QString rutina = QStringLiteral("FtpFindFirstFile");
    // When busy, the result is -2 and the failure text says a transfer is running.
    if (!Libre(rutina)) return -2;
    const qint64 t = mConexion->Tamano(Ruta(sFile));
    // Only -2 records a failure; -1 (no such file) keeps the earlier text.
    if (t == -2) SetLastErrorMessage(mConexion->UltimoCodigo(), rutina);
    return t;
}

cDirList* cFTP::GetDirectoryListing(const QString& sFilter) {
    // Reset first, so any failure below leaves Directory() empty and the result null.
    mDirectorio.reset();
    const QString rutina = QStringLiteral("FtpFindFirstFile");
    if (!Libre(rutina)) return nullptr;
    const auto entradas = mConexion->Listar(mDirActual);
    if (!entradas) {
        SetLastErrorMessage(mConexion->UltimoCodigo(), rutina);
        return nullptr;
    }
    const QString filtro = rt::Trim(sFilter);
    // These forms take every name, including names without a dot that "*.*" as a wildcard would
    // miss.
    const bool todos = filtro.isEmpty() || filtro == QLatin1String("*.*") || filtro == QLatin1String("*");
    // The pattern covers the whole name in any case: "*.txt" matches "a.TXT" but not "a.txt.bak".
    const QRegularExpression patron(QRegularExpression::wildcardToRegularExpression(filtro),
                                    QRegularExpression::CaseInsensitiveOption);
    for (const ftp::Entrada& e : *entradas) {
        if (!todos && !patron.match(e.nombre).hasMatch()) continue;
        // The single modification time fills all three dates; entries without one get
        // rt::FechaHoraCero.
        const QDateTime local = e.modificado.isValid() ? e.modificado.toLocalTime() : rt::FechaHoraCero();
        Directory().Add(AtributosEntrada(e), local, local, local, e.tamano, e.nombre);
    }
    // Directory() only runs for a kept entry, so an empty folder or a filter with no match gives
    // null.
    return mDirectorio ? mDirectorio.get() : nullptr;
}

bool cFTP::FTPUploadFile(QString& sLocal, QString& sRemote) {
    // Trimmed in place, so the caller sees the trimmed names.
    sLocal = rt::Trim(sLocal);
    sRemote = rt::Trim(sRemote);
    if (sLocal.isEmpty() || sRemote.isEmpty()) return false;
    if (!Libre(QStringLiteral("FtpOpenFile:PutFile"))) return false;
    QFile local(sLocal);
    if (!local.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        SetLastErrorMessage(2, QStringLiteral("FtpOpenFile:PutFile"));
        return false;
    }
    const qint64 total = local.size();
    if (QProgressBar* b = BarraNotificacion()) FijaBarra(b, 0, total);
    // Progress is reported only at whole multiples of kTrozo: 1000 bytes give steps 255, 510 and
    // 765, and the final 1000 comes after the transfer.
    const qint64 completos = total / kTrozo * kTrozo;
    qint64 siguiente = kTrozo;
    Ocupado ocupado(mOcupado, mCancelar);
    mUltimoPaseEventos.invalidate();
    const auto avance = [&](qint64 movidos) {
        // One callback may pass several steps: 600 bytes reported at once emit 255 and then 510.
        for (; siguiente <= movidos && siguiente <= completos; siguiente += kTrozo) Progreso(siguiente, total);
        DejaPasarEventos();
        // Returning false asks the connection to stop. mCancelar is set by CloseConnection or
        // CancelarTransferencia from an event handled during DejaPasarEventos.
        return !mCancelar;
    };
    if (!mConexion->Subir(local, total, Ruta(sRemote), mTipoTransferencia == FTP_TRANSFER_TYPE_BINARY, avance)) {
        const long c = mConexion->UltimoCodigo();
        // If no full step was reported and the error is extended, the failure is blamed on opening
        // the remote file rather than on writing.
        SetLastErrorMessage(c, siguiente == kTrozo && c == ftp::codigo::ErrorExtendido ? QStringLiteral("FtpOpenFile:PutFile")
                                                                                      : QStringLiteral("InternetWriteFile"));
        return false;
    }
    // The final report always gives the total, even when it is not a multiple of kTrozo or is
    // zero.
    Progreso(total, total);
    return true;
}

bool cFTP::FTPDownloadFile(QString& sLocal, QString& sRemote) {
    sLocal = rt::Trim(sLocal);
    sRemote = rt::Trim(sRemote);
    if (sLocal.isEmpty() || sRemote.isEmpty()) return false;
    if (!Libre(QStringLiteral("FtpOpenFile:GetFile"))) return false;
    // The size also caps a binary copy below. Both -1 and -2 stop here, and -1 leaves the failure
    // text as it was.
    const qint64 tam = GetFTPFileSize(sRemote);
    if (tam < 0) return false;
    if (QProgressBar* b = BarraNotificacion()) FijaBarra(b, 0, tam);
    // Written aside and put in place only when complete: a failed or cancelled
    // download leaves no partial file and an earlier local file untouched.
    DestinoBajada local(sLocal);
    if (!local.Abrir()) {
        SetLastErrorMessage(5, QStringLiteral("FtpOpenFile:GetFile"));
        return false;
    }
    const bool binario = mTipoTransferencia == FTP_TRANSFER_TYPE_BINARY;
    // The same kTrozo stepping as for uploads.
    const qint64 completos = tam / kTrozo * kTrozo;
    qint64 siguiente = kTrozo;
    qint64 movidos = 0;
    Ocupado ocupado(mOcupado, mCancelar);
    mUltimoPaseEventos.invalidate();
    const auto avance = [&](qint64 m) {
        for (; siguiente <= m && siguiente <= completos; siguiente += kTrozo) Progreso(siguiente, tam);
        DejaPasarEventos();
        return !mCancelar;
    };
    // A binary copy stops as soon as more than the listed size comes.
    if (!mConexion->Bajar(local.Dispositivo(), Ruta(sRemote), binario, avance, &movidos, binario ? tam : -1)) {
        const long c = mConexion->UltimoCodigo();
        // If nothing arrived and the error is extended, the failure is blamed on opening;
        // otherwise on reading.
        SetLastErrorMessage(c, movidos == 0 && c == ftp::codigo::ErrorExtendido ? QStringLiteral("FtpOpenFile:GetFile")
                                                                               : QStringLiteral("InternetReadFile"));
        return false;
    }
    // A binary copy must hold exactly the listed size (ASCII may change line ends).
    if (binario && movidos != tam) {
        // Too few bytes and too many bytes get different routine names: a 1000-byte file that
        // delivered 990 logs "InternetReadFile", and one that delivered 1001 logs
        // "InternetReadFile2".
        SetLastErrorMessage(ftp::codigo::ConexionAbortada,
                            movidos < tam ? QStringLiteral("InternetReadFile") : QStringLiteral("InternetReadFile2"));
        return false;
    }
    // The last progress report comes before the file is put in place.
    Progreso(tam, tam);
    if (!local.Confirmar()) {
        SetLastErrorMessage(29, QStringLiteral("InternetReadFile2"));
        return false;
    }
    return true;
}

}  // namespace transfer
