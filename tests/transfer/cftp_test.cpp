// The FTP client against a real server on loopback: transfers byte for byte
// with their progress events, navigation, listings, rename, delete, folders,
// and the failure texts.
#include "fixture_ftp.h"

#include "support/certificado.h"

#include "platform/runtime.h"
#include "data/instalacion.h"
#include "transfer/cftp.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

#include <utility>
#include <vector>

using data::AjustesInstalacion, data::Instalacion;
using transfer::RutaRemota, transfer::cDirItem, transfer::cDirList, transfer::cFTP;

namespace {

using Eventos = std::vector<std::pair<qint64, qint64>>;

// The fixture connects one passive, binary client to the server started by ConServidorFTP, and
// records every progress event the client emits.
class ClienteFTP : public ConServidorFTP {
protected:
    // Arranca can skip the test or fail it fatally; SetUp then returns before the client is
    // touched, and each test body is skipped with it.
    void SetUp() override {
        Arranca(Opciones());
        if (IsSkipped() || HasFatalFailure()) return;
        ftp_.SetModePassive();
        ftp_.SetTransferBinary();
        // The port comes from the fixture and is passed as text to OpenConnection, which parses it
        // (see the port cases in FallasDeConexionConSusTextos).
        ASSERT_TRUE(ftp_.OpenConnection(QStringLiteral("127.0.0.1"), servidor_.Usuario(), servidor_.Clave(), Puerto()))
            << ftp_.GetLastErrorMessage().toStdString();
        // Each event is stored as (bytes so far, total). A test clears eventos_ before each
        // transfer whose events it compares.
        QObject::connect(&ftp_, &cFTP::FileTransferProgress, [this](qint64 a, qint64 t) { eventos_.emplace_back(a, t); });
    }
    // A hook for subclasses: ClienteFTPSoloLIST overrides it to start a different server before
    // SetUp connects.
    virtual ServidorFTP::Opciones Opciones() const { return {}; }

    cFTP ftp_;
    Eventos eventos_;
};

// The events of a chunked transfer: every full 255-byte chunk, then the total.
Eventos EsperadosSubida(qint64 total) {
    // For example, total 510 gives (255,510), (510,510), then the closing (510,510). Total 300
    // gives (255,300), (300,300). Total 0 has no chunks and gives only (0,0).
    Eventos e;
    for (qint64 k = 255; k <= total; k += 255) e.emplace_back(k, total);
    e.emplace_back(total, total);
    return e;
}

TEST_F(ClienteFTP, SubeYBajaByteAByteConSusEventos) {
    // The sizes cover the edges of the 255-byte chunking: empty, exactly one chunk, one chunk plus
    // a tail, exactly two chunks, and a large 5 MiB file.
    for (const qint64 n : {qint64(0), qint64(255), qint64(300), qint64(510), qint64(5) * 1024 * 1024}) {
        SCOPED_TRACE(n);
        const QByteArray datos = Aleatorio(n, quint32(n));
        const QString nombre = QStringLiteral("a%1.bin").arg(n);
        Escribe(local_ + QLatin1Char('/') + nombre, datos);
        // Both names carry surrounding spaces. The remote name is passed by reference, and its
        // trimmed form is reused below as the download's source.
        QString l = QStringLiteral("  ") + local_ + QLatin1Char('/') + nombre + QLatin1Char(' ');
        QString r = QStringLiteral(" ") + nombre;
        eventos_.clear();
        ASSERT_TRUE(ftp_.FTPUploadFile(l, r)) << ftp_.GetLastErrorMessage().toStdString();
        EXPECT_EQ(r, nombre);  // trimmed in place
        EXPECT_EQ(Lee(raiz_ + QLatin1Char('/') + nombre), datos);
        EXPECT_EQ(eventos_, EsperadosSubida(n));

        eventos_.clear();
        QString destino = local_ + QStringLiteral("/bajado_") + nombre;
        ASSERT_TRUE(ftp_.FTPDownloadFile(destino, r)) << ftp_.GetLastErrorMessage().toStdString();
        EXPECT_EQ(Lee(destino), datos);
        // A download reports the same event sequence as an upload of the same size.
        EXPECT_EQ(eventos_, EsperadosSubida(n));
    }
}

// Cases where the final full chunk equals the total report the total twice: once for the chunk and
// once as the closing event.
TEST_F(ClienteFTP, EventosExactosDeLosCasosLimite) {
    Escribe(local_ + QStringLiteral("/vacio"), {});
    Escribe(local_ + QStringLiteral("/d510"), Aleatorio(510));
    Escribe(raiz_ + QStringLiteral("/d300"), Aleatorio(300));
    QString l = local_ + QStringLiteral("/vacio"), r = QStringLiteral("vacio");
    ASSERT_TRUE(ftp_.FTPUploadFile(l, r));
    EXPECT_EQ(eventos_, (Eventos{{0, 0}}));
    eventos_.clear();
    l = local_ + QStringLiteral("/d510");
    r = QStringLiteral("d510");
    ASSERT_TRUE(ftp_.FTPUploadFile(l, r));
    EXPECT_EQ(eventos_, (Eventos{{255, 510}, {510, 510}, {510, 510}}));
    eventos_.clear();
    l = local_ + QStringLiteral("/d300");
    r = QStringLiteral("d300");
    ASSERT_TRUE(ftp_.FTPDownloadFile(l, r));
    EXPECT_EQ(eventos_, (Eventos{{255, 300}, {300, 300}}));
}

// Downloading over a longer local file must leave exactly the remote bytes, with no leftover tail
// of 'x'.
TEST_F(ClienteFTP, BajarSobreUnArchivoMasLargoDejaSoloLoRemoto) {
    Escribe(raiz_ + QStringLiteral("/corto.txt"), "remoto");
    Escribe(local_ + QStringLiteral("/corto.txt"), QByteArray(4000, 'x'));
    QString l = local_ + QStringLiteral("/corto.txt"), r = QStringLiteral("corto.txt");
    // Owner-only permissions are set first so the test can check that they survive the
    // replacement.
    QFile::setPermissions(l, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(ftp_.FTPDownloadFile(l, r));
    EXPECT_EQ(Lee(l), QByteArray("remoto"));
    // The earlier file is replaced, not left beside it under another name; its permissions stay.
    EXPECT_EQ(QDir(local_).entryList(QDir::Files), QStringList{QStringLiteral("corto.txt")});
    EXPECT_EQ(QFileInfo(l).permissions() & QFileDevice::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner);
}

// Failed calls that produce no server reply of their own leave GetLastErrorMessage as it was. Here
// that is the 550 reply from the failed delete.
TEST_F(ClienteFTP, BajarUnArchivoQueNoEstaNoDejaTextoNuevo) {
    EXPECT_FALSE(ftp_.DeleteFTPFile(QStringLiteral("no-esta.txt")));
    const QString anterior = ftp_.GetLastErrorMessage();
    EXPECT_TRUE(anterior.startsWith(QStringLiteral("550"))) << anterior.toStdString();
    // A size query for a missing file returns -1.
    EXPECT_EQ(ftp_.GetFTPFileSize(QStringLiteral("tampoco.txt")), -1);
    QString l = local_ + QStringLiteral("/tampoco.txt"), r = QStringLiteral("tampoco.txt");
    EXPECT_FALSE(ftp_.FTPDownloadFile(l, r));
    EXPECT_EQ(ftp_.GetLastErrorMessage(), anterior);
    // A failed download creates no local file.
    EXPECT_FALSE(QFileInfo::exists(l));
    // Empty names: false, no text either.
    QString vacio;
    // An empty remote name fails before anything is sent.
    EXPECT_FALSE(ftp_.FTPUploadFile(l, vacio));
    EXPECT_EQ(ftp_.GetLastErrorMessage(), anterior);
}

// A second progress handler, beside the fixture's, cancels once 100 chunks (25500 bytes) have been
// reported.
TEST_F(ClienteFTP, UnaBajadaCanceladaNoDejaArchivoParcial) {
    Escribe(raiz_ + QStringLiteral("/grande.bin"), Aleatorio(3 * 1024 * 1024));
    QObject::connect(&ftp_, &cFTP::FileTransferProgress, [this](qint64 a, qint64) {
        if (a >= 100 * 255) ftp_.CancelarTransferencia();
    });
    QString nuevo = local_ + QStringLiteral("/nuevo.bin"), r = QStringLiteral("grande.bin");
    EXPECT_FALSE(ftp_.FTPDownloadFile(nuevo, r));
    EXPECT_FALSE(QFileInfo::exists(nuevo));
    EXPECT_EQ(ftp_.GetLastErrorMessage(), QStringLiteral("InternetReadFile error code: 12017 Message: Se canceló la operación."));
    // QDir::Hidden also shows that no hidden temporary file is left behind.
    EXPECT_TRUE(QDir(local_).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // An earlier file of that name stays as it was.
    QString previo = local_ + QStringLiteral("/previo.bin");
    Escribe(previo, "anterior");
    // The cancelling handler is still connected, so this download is cancelled too. The existing
    // file must keep its content.
    EXPECT_FALSE(ftp_.FTPDownloadFile(previo, r));
    EXPECT_EQ(Lee(previo), QByteArray("anterior"));
    // The connection still serves after a cancelled transfer.
    EXPECT_EQ(ftp_.GetFTPFileSize(QStringLiteral("grande.bin")), 3 * 1024 * 1024);
}

// Each remote change is checked on the server's disk through raiz_.
TEST_F(ClienteFTP, RenombraBorraYCreaCarpetas) {
    Escribe(raiz_ + QStringLiteral("/a.txt"), "a");
    EXPECT_TRUE(ftp_.RenameFTPFile(QStringLiteral("a.txt"), QStringLiteral("b.txt")));
    EXPECT_TRUE(QFileInfo::exists(raiz_ + QStringLiteral("/b.txt")));
    EXPECT_FALSE(QFileInfo::exists(raiz_ + QStringLiteral("/a.txt")));
    EXPECT_TRUE(ftp_.CreateFTPDirectory(QStringLiteral("nueva carpeta")));
    EXPECT_TRUE(QFileInfo(raiz_ + QStringLiteral("/nueva carpeta")).isDir());
    EXPECT_TRUE(ftp_.SetFTPDirectory(QStringLiteral("nueva carpeta")));
    EXPECT_EQ(ftp_.GetFTPDirectory(), QStringLiteral("/nueva carpeta"));
    // The source "../b.txt" is resolved against the current directory "/nueva carpeta", so the
    // file moves from the root into it as c.txt.
    EXPECT_TRUE(ftp_.RenameFTPFile(QStringLiteral("../b.txt"), QStringLiteral("c.txt")));
    EXPECT_TRUE(QFileInfo::exists(raiz_ + QStringLiteral("/nueva carpeta/c.txt")));
    EXPECT_TRUE(ftp_.DeleteFTPFile(QStringLiteral("c.txt")));
    EXPECT_TRUE(ftp_.SetFTPDirectory(QStringLiteral("..")));
    EXPECT_EQ(ftp_.GetFTPDirectory(), QStringLiteral("/"));
    EXPECT_TRUE(ftp_.SetFTPDirectory(QStringLiteral("..")));  // the root's parent is the root
    EXPECT_EQ(ftp_.GetFTPDirectory(), QStringLiteral("/"));
    EXPECT_TRUE(ftp_.RemoveFTPDirectory(QStringLiteral("nueva carpeta")));
    EXPECT_FALSE(QFileInfo::exists(raiz_ + QStringLiteral("/nueva carpeta")));
    // A directory that is not there: false, the directory kept, the server's answer.
    EXPECT_FALSE(ftp_.SetFTPDirectory(QStringLiteral("no-existe")));
    // A failed change of directory keeps the current one and leaves the server's 550 reply as the
    // error.
    EXPECT_EQ(ftp_.GetFTPDirectory(), QStringLiteral("/"));
    EXPECT_TRUE(ftp_.GetLastErrorMessage().startsWith(QStringLiteral("550 "))) << ftp_.GetLastErrorMessage().toStdString();
}

// The one-call transfers emit no progress events. A get replaces a longer local file (100000 bytes
// of 'x') with the 70000 remote bytes.
TEST_F(ClienteFTP, TransferenciasDeUnaLlamadaSinEventos) {
    Escribe(local_ + QStringLiteral("/simple.bin"), Aleatorio(70000));
    EXPECT_TRUE(ftp_.SimpleFTPPutFile(local_ + QStringLiteral("/simple.bin"), QStringLiteral("simple.bin")));
    EXPECT_EQ(Lee(raiz_ + QStringLiteral("/simple.bin")), Aleatorio(70000));
    Escribe(local_ + QStringLiteral("/copia.bin"), QByteArray(100000, 'x'));
    EXPECT_TRUE(ftp_.SimpleFTPGetFile(local_ + QStringLiteral("/copia.bin"), QStringLiteral("simple.bin")));
    EXPECT_EQ(Lee(local_ + QStringLiteral("/copia.bin")), Aleatorio(70000));
    EXPECT_TRUE(eventos_.empty());
    EXPECT_FALSE(ftp_.SimpleFTPGetFile(local_ + QStringLiteral("/no.bin"), QStringLiteral("no.bin")));
    EXPECT_TRUE(ftp_.GetLastErrorMessage().startsWith(QStringLiteral("550 "))) << ftp_.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(QFileInfo::exists(local_ + QStringLiteral("/no.bin")));
    // A missing local source fails before the server is involved, so the message is the
    // platform-style text, not a server reply.
    EXPECT_FALSE(ftp_.SimpleFTPPutFile(local_ + QStringLiteral("/no-esta.bin"), QStringLiteral("x.bin")));
    EXPECT_EQ(ftp_.GetLastErrorMessage(),
              QStringLiteral("SimpleFtpPutFile error code: 2 Message: El sistema no puede encontrar el archivo especificado."));
}

// The tree call creates each missing level in turn and leaves the client inside the last one. The
// trailing slash adds no level.
TEST_F(ClienteFTP, ArbolDeCarpetasRemoto) {
    ftp_.FtpCreaArbolDirectorios(QStringLiteral("DOC/2024/"));
    EXPECT_TRUE(QFileInfo(raiz_ + QStringLiteral("/DOC/2024")).isDir());
    EXPECT_EQ(ftp_.GetFTPDirectory(), QStringLiteral("/DOC/2024"));
    // An existing tree is entered; blank pieces are skipped.
    ASSERT_TRUE(ftp_.SetFTPDirectory(QStringLiteral("/")));
    ftp_.FtpCreaArbolDirectorios(QStringLiteral("/DOC/ /2024"));
    EXPECT_EQ(ftp_.GetFTPDirectory(), QStringLiteral("/DOC/2024"));
    // DOC already exists here; only 2025 and x are created.
    ftp_.FtpCreaArbolDirectorios(QStringLiteral("/DOC/2025/x"));
    EXPECT_TRUE(QFileInfo(raiz_ + QStringLiteral("/DOC/2025/x")).isDir());
    EXPECT_EQ(ftp_.GetFTPDirectory(), QStringLiteral("/DOC/2025/x"));
}

TEST_F(ClienteFTP, ListadoConTamanosFechasYCarpetas) {
    QDir().mkpath(raiz_ + QStringLiteral("/sub"));
    Escribe(raiz_ + QStringLiteral("/uno.txt"), QByteArray(510, 'u'));
    Escribe(raiz_ + QStringLiteral("/Dos Palabras.pdf"), QByteArray(3, 'd'));
    // A fixed modification time on the server's file lets the test check that LastWriteTime is
    // read from the listing, in UTC.
    const QDateTime t(QDate(2024, 1, 1), QTime(12, 30), Qt::UTC);
    QFile f(raiz_ + QStringLiteral("/uno.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    f.close();

    // "*.*" also matches "sub", which has no dot, so all three entries come back.
    cDirList* l = ftp_.GetDirectoryListing(QStringLiteral("*.*"));
    ASSERT_NE(l, nullptr) << ftp_.GetLastErrorMessage().toStdString();
    // The returned pointer is the list that Directory() exposes, not a separate copy.
    EXPECT_EQ(l, &ftp_.Directory());
    ASSERT_EQ(l->Count(), 3);
    // "UNO.TXT" finds uno.txt, so Item matches names without regard to case; the filter "dos*.PDF"
    // below relies on the same.
    const cDirItem& uno = l->Item(QStringLiteral("UNO.TXT"));
    EXPECT_EQ(uno.FileSize, 510);
    EXPECT_FALSE(uno.Directory);
    EXPECT_EQ(uno.LastWriteTime.toUTC(), t);
    EXPECT_TRUE(l->Item(QStringLiteral("sub")).Directory);
    EXPECT_EQ(l->Item(QStringLiteral("Dos Palabras.pdf")).FileSize, 3);
    // Names with accents travel as UTF-8 both ways.
    const QString acentos = QStringLiteral("Año ñandú #1%.pdf");
    Escribe(local_ + QStringLiteral("/acentos.pdf"), "pdf");
    QString la = local_ + QStringLiteral("/acentos.pdf"), ra = acentos;
    ASSERT_TRUE(ftp_.FTPUploadFile(la, ra)) << ftp_.GetLastErrorMessage().toStdString();
    EXPECT_EQ(Lee(raiz_ + QLatin1Char('/') + acentos), QByteArray("pdf"));
    l = ftp_.GetDirectoryListing(QStringLiteral("*.*"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Item(acentos).FileSize, 3);
    EXPECT_TRUE(ftp_.RenameFTPFile(acentos, QStringLiteral("Ñ.pdf")));
    EXPECT_TRUE(QFileInfo::exists(raiz_ + QStringLiteral("/Ñ.pdf")));
    // A filter keeps what it matches.
    l = ftp_.GetDirectoryListing(QStringLiteral("dos*.PDF"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Count(), 1);
    // An empty directory: none, and Directory reads as an empty list.
    ASSERT_TRUE(ftp_.SetFTPDirectory(QStringLiteral("sub")));
    // An empty directory gives nullptr rather than a pointer to an empty list.
    EXPECT_EQ(ftp_.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
    EXPECT_EQ(ftp_.Directory().Count(), 0);
}

// The same tests' client against a server started without MLSD, so the listing must come from
// parsing LIST output.
class ClienteFTPSoloLIST : public ClienteFTP {
protected:
    // The designated initializer sets only sinMLSD; every other option keeps its default.
    ServidorFTP::Opciones Opciones() const override { return {.sinMLSD = true}; }
};

TEST_F(ClienteFTPSoloLIST, ElListadoSaleDeLISTEstiloUnix) {
    QDir().mkpath(raiz_ + QStringLiteral("/sub"));
    Escribe(raiz_ + QStringLiteral("/uno.txt"), QByteArray(510, 'u'));
    QFile f(raiz_ + QStringLiteral("/uno.txt"));
    const QDateTime t(QDate(2023, 3, 4), QTime(0, 0), Qt::UTC);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    f.close();
    cDirList* l = ftp_.GetDirectoryListing(QStringLiteral("*.*"));
    ASSERT_NE(l, nullptr) << ftp_.GetLastErrorMessage().toStdString();
    ASSERT_EQ(l->Count(), 2);
    EXPECT_EQ(l->Item(QStringLiteral("uno.txt")).FileSize, 510);
    EXPECT_EQ(l->Item(QStringLiteral("uno.txt")).LastWriteTime.toUTC(), t);
    EXPECT_TRUE(l->Item(QStringLiteral("sub")).Directory);
}

// The client switches to active mode and reconnects, then uploads and lists with that mode.
TEST_F(ClienteFTP, ModoActivoYTransferenciaASCII) {
    ftp_.SetModeActive();
    ASSERT_TRUE(ftp_.OpenConnection(QStringLiteral("127.0.0.1"), servidor_.Usuario(), servidor_.Clave(), Puerto()));
    Escribe(local_ + QStringLiteral("/activo.bin"), Aleatorio(70000));
    QString l = local_ + QStringLiteral("/activo.bin"), r = QStringLiteral("activo.bin");
    ASSERT_TRUE(ftp_.FTPUploadFile(l, r)) << ftp_.GetLastErrorMessage().toStdString();
    EXPECT_EQ(Lee(raiz_ + QStringLiteral("/activo.bin")), Aleatorio(70000));
    ASSERT_NE(ftp_.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
    // ASCII: the text's lines arrive whole.
    ftp_.SetTransferASCII();
    Escribe(local_ + QStringLiteral("/texto.txt"), "linea 1\r\nlinea 2\r\n");
    l = local_ + QStringLiteral("/texto.txt");
    r = QStringLiteral("texto.txt");
    ASSERT_TRUE(ftp_.FTPUploadFile(l, r)) << ftp_.GetLastErrorMessage().toStdString();
    // Only the start is compared, because an ASCII transfer may rewrite line endings.
    EXPECT_TRUE(Lee(raiz_ + QStringLiteral("/texto.txt")).startsWith("linea 1"));
}

// Uses the bare fixture: no client is connected by SetUp, and f starts with no connection.
TEST_F(ConServidorFTP, FallasDeConexionConSusTextos) {
    Arranca();
    if (IsSkipped()) return;
    cFTP f;
    // Wrong password: the server's own answer, alone.
    EXPECT_FALSE(f.OpenConnection(QStringLiteral("127.0.0.1"), servidor_.Usuario(), QStringLiteral("mala"), Puerto()));
    EXPECT_TRUE(f.GetLastErrorMessage().startsWith(QStringLiteral("530 "))) << f.GetLastErrorMessage().toStdString();
    // The rejected password must not appear in the error text.
    EXPECT_FALSE(f.GetLastErrorMessage().contains(QStringLiteral("mala")));
    // Refused connection.
    EXPECT_FALSE(f.OpenConnection(QStringLiteral("127.0.0.1"), servidor_.Usuario(), servidor_.Clave(),
                                  QString::number(prueba::PuertoLibre())));
    // A free port from PuertoLibre has no listener, so the connection is refused.
    EXPECT_EQ(f.GetLastErrorMessage(),
              QStringLiteral("InternetConnect error code: 12029 Message: No se puede establecer una conexión con el servidor."));
    // Without a connection the operations fail with the platform's code.
    EXPECT_FALSE(f.DeleteFTPFile(QStringLiteral("x")));
    EXPECT_EQ(f.GetLastErrorMessage(), QStringLiteral("DeleteFTPFile error code: 6 Message: Controlador no válido."));
    // With no connection, the current directory reads as an empty string.
    EXPECT_EQ(f.GetFTPDirectory(), QString());
    // A port that is not a whole number from 0 to 65535 raises the conversion error.
    for (const auto& [puerto, numero] : std::vector<std::pair<QString, long>>{
             {QStringLiteral("abc"), 13}, {QStringLiteral(""), 13}, {QStringLiteral("21.5"), 13},
             {QStringLiteral("70000"), 6}, {QStringLiteral("-1"), 6}}) {
        // A bad port throws rt::ErrorEjecucion instead of returning false. Non-numeric text, an
        // empty string and "21.5" give Number 13; out-of-range values give 6. ADD_FAILURE records
        // a missing throw and the loop goes on.
        try {
            f.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("p"), puerto);
            ADD_FAILURE() << "sin error para " << puerto.toStdString();
        } catch (const rt::ErrorEjecucion& e) {
            EXPECT_EQ(e.Number, numero) << puerto.toStdString();
        }
    }
}

// RutaRemota(current, argument) joins and normalizes. ".." at the root stays at the root, an
// absolute argument replaces the current path, doubled slashes, "." and a trailing slash are
// dropped, and an empty argument keeps the current path.
TEST(RutaRemota, ResuelvePuntosYRaiz) {
    EXPECT_EQ(RutaRemota(QStringLiteral("/"), QStringLiteral("..")), QStringLiteral("/"));
    EXPECT_EQ(RutaRemota(QStringLiteral("/a/b"), QStringLiteral("../c")), QStringLiteral("/a/c"));
    EXPECT_EQ(RutaRemota(QStringLiteral("/a"), QStringLiteral("/x//y/./")), QStringLiteral("/x/y"));
    EXPECT_EQ(RutaRemota(QStringLiteral("/a"), QString()), QStringLiteral("/a"));
}

}  // namespace

namespace {

// A self-signed certificate for 127.0.0.1.
bool Certificado(const QString& carpeta, QString& cert, QString& clave) {
    // Both paths are filled even when CertificadoLocal fails; the result is its result.
    cert = carpeta + QStringLiteral("/cert.pem");
    clave = carpeta + QStringLiteral("/clave.pem");
    return prueba::CertificadoLocal(cert, clave);
}

// The test's FTPS server needs the Python OpenSSL module, so its absence skips the test.
bool HayTLSEnPython() {
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import OpenSSL")}) == 0;
}

// This test starts the server itself, with a certificate, instead of using a TLS-less one.
TEST_F(ConServidorFTP, FTPSCuandoElServidorLoOfreceYLosAjustesLoPermiten) {
    const QString carpeta = CarpetaPrueba(QStringLiteral("certificado"));
    QString cert, clave;
    if (!HayTLSEnPython()) GTEST_SKIP() << "python3-openssl no está instalado";
    ASSERT_TRUE(Certificado(carpeta, cert, clave));
    Arranca({.certificado = cert, .clavePrivada = clave});
    if (IsSkipped()) return;
    // Instalacion() is shared by every test in the process, so the transfer settings are saved
    // here and put back at the end.
    const AjustesInstalacion::Transferencia antes = Instalacion().transferencia;
    // FTPS is on and verification is on, with the self-signed certificate itself as the CA file,
    // so the server is trusted.
    Instalacion().transferencia.ftps = true;
    Instalacion().transferencia.verificarCertificado = true;
    Instalacion().transferencia.archivoCA = cert;
    cFTP f;
    f.SetModePassive();
    f.SetTransferBinary();
    ASSERT_TRUE(f.OpenConnection(QStringLiteral("127.0.0.1"), servidor_.Usuario(), servidor_.Clave(), Puerto()))
        << f.GetLastErrorMessage().toStdString();
    EXPECT_TRUE(f.Cifrado());
    // Commands go over the protected control connection. (Data transfers over
    // TLS are not tried here: this test server answers curl's PROT P exchange
    // out of order, with curl's own command-line client as well.)
    EXPECT_TRUE(f.CreateFTPDirectory(QStringLiteral("cifrada")));
    EXPECT_TRUE(QFileInfo(raiz_ + QStringLiteral("/cifrada")).isDir());
    // A certificate nobody vouches for: no connection, never a silent fallback.
    Instalacion().transferencia.archivoCA.clear();
    cFTP g;
    EXPECT_FALSE(g.OpenConnection(QStringLiteral("127.0.0.1"), servidor_.Usuario(), servidor_.Clave(), Puerto()));
    EXPECT_EQ(g.GetLastErrorMessage(), QStringLiteral("InternetConnect error code: 12157 Message: Error en el canal seguro con el servidor."));
    // Settings that do not allow it: plain FTP.
    Instalacion().transferencia.ftps = false;
    cFTP h;
    ASSERT_TRUE(h.OpenConnection(QStringLiteral("127.0.0.1"), servidor_.Usuario(), servidor_.Clave(), Puerto()));
    EXPECT_FALSE(h.Cifrado());
    Instalacion().transferencia = antes;
}

}  // namespace
