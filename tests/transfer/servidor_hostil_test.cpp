// The FTP client against servers that never stop sending: listings and
// downloads end within their bounds with a clear error, and the sizes a
// listing gives never take the meaning of an error code.
#include "fixture_ftp.h"

#include "platform/ftp.h"
#include "transfer/cftp.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

using transfer::cFTP;

namespace {

class ServidorHostil : public ConServidorFTP {
protected:
    bool Conecta(ftp::Conexion& c, const ftp::Opciones& base = {}) {
        ftp::Opciones o = base;
        o.servidor = QStringLiteral("127.0.0.1");
        o.puerto = servidor_.Puerto();
        o.usuario = servidor_.Usuario();
        o.clave = servidor_.Clave();
        return c.Conectar(o);
    }
};

TEST(ListadoMLSD, UnTamanoQueNoEsUnaCuentaEsDesconocido) {
    const QByteArray texto =
        "type=file;size=-1; menos uno.txt\r\n"
        "type=file;size=-2; menos dos.txt\r\n"
        "type=file;size=abc; letras.txt\r\n"
        "type=file;size=99999999999999999999999; enorme.txt\r\n"
        "type=file;size=17; bien.txt\r\n";
    const auto l = ftp::AnalizaMLSD(texto);
    ASSERT_EQ(l.size(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(l[i].tamano, 0) << l[i].nombre.toStdString();
    EXPECT_EQ(l[4].tamano, 17);
}

// Before the cap the text grew until memory ran out (an exception through curl).
TEST_F(ServidorHostil, UnListadoSinFinSeCortaEnSuTope) {
    for (const bool soloLIST : {false, true}) {
        SCOPED_TRACE(soloLIST ? "LIST" : "MLSD");
        Arranca({.listadoSinFin = true});
        if (IsSkipped()) return;
        ftp::Conexion c;
        ASSERT_TRUE(Conecta(c, {.maximoListado = qint64(2) << 20}));
        c.SoloLIST(soloLIST);
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(c.Listar(QStringLiteral("/")).has_value());
        EXPECT_EQ(c.UltimoCodigo(), ftp::codigo::SinMemoria);
        EXPECT_FALSE(ftp::MensajeCodigo(c.UltimoCodigo()).isEmpty());
        EXPECT_LT(t.elapsed(), 30000);
        servidor_.Detener();
    }
}

// Data that trickles in keeps the low-speed check quiet: the time limit ends it.
TEST_F(ServidorHostil, UnListadoQueGoteaSeCortaPorTiempo) {
    Arranca({.listadoLento = true});
    if (IsSkipped()) return;
    ftp::Conexion c;
    ASSERT_TRUE(Conecta(c, {.segundosListado = 2}));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(c.Listar(QStringLiteral("/")).has_value());
    EXPECT_EQ(c.UltimoCodigo(), ftp::codigo::TiempoAgotado);
    EXPECT_LT(t.elapsed(), 20000);
}

// The listing says 10 bytes and the server never stops: the download ends at
// the first byte too many and leaves no file.
TEST_F(ServidorHostil, UnaBajadaMasLargaQueSuTamanoSeCortaEnseguida) {
    Arranca({.bajadaSinFin = true});
    if (IsSkipped()) return;
    Escribe(raiz_ + QStringLiteral("/sin_fin.bin"), QByteArray(10, 'x'));
    cFTP f;
    f.SetModePassive();
    f.SetTransferBinary();
    ASSERT_TRUE(f.OpenConnection(QStringLiteral("127.0.0.1"), servidor_.Usuario(), servidor_.Clave(), Puerto()));
    QString local = local_ + QStringLiteral("/sin_fin.bin"), remoto = QStringLiteral("sin_fin.bin");
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(f.FTPDownloadFile(local, remoto));
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_FALSE(QFileInfo::exists(local));
    EXPECT_EQ(QDir(local_).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// Without a size only the disk bounds a download: it stops while the reserve
// is still free.
TEST_F(ServidorHostil, UnaBajadaSinTamanoSeCortaAntesDeLlenarElDisco) {
    Arranca({.bajadaSinFin = true});
    if (IsSkipped()) return;
    Escribe(raiz_ + QStringLiteral("/sin_fin.bin"), "x");
    QTemporaryFile destino(local_ + QStringLiteral("/XXXXXX"));
    ASSERT_TRUE(destino.open());
    const qint64 libre = QStorageInfo(local_).bytesAvailable();
    ASSERT_GT(libre, qint64(64) << 20);
    ftp::Conexion c;
    ASSERT_TRUE(Conecta(c, {.reservaDisco = libre - (qint64(16) << 20)}));
    qint64 movidos = 0;
    EXPECT_FALSE(c.Bajar(destino, QStringLiteral("/sin_fin.bin"), true, {}, &movidos));
    EXPECT_EQ(c.UltimoCodigo(), ftp::codigo::DiscoLleno);
    // The free space is looked at every few megabytes. The disk is shared with
    // the tests running beside this one: what they freed meanwhile was free
    // space the download could rightly use.
    destino.flush();
    const qint64 liberadoPorOtros = qMax<qint64>(0, QStorageInfo(local_).bytesAvailable() + movidos - libre);
    EXPECT_LE(movidos, (qint64(24) << 20) + liberadoPorOtros);
}

}  // namespace
