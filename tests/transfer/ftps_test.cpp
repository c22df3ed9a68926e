// FTP over explicit TLS against vsftpd on loopback, which requires TLS for the
// login and for every data connection (PROT P): files go up and come down
// byte for byte, listings come over TLS, and a certificate nobody vouches for
// ends the connection before the login.
#include "fixture_ftp.h"

#include "support/servidor_vsftpd.h"
#include "data/instalacion.h"
#include "transfer/cftp.h"

#include <QFileInfo>

using data::AjustesInstalacion, data::Instalacion;
using transfer::cDirItem, transfer::cFTP;

namespace {

class FTPS : public ::testing::Test {
protected:
    void SetUp() override {
        antes_ = Instalacion().transferencia;
        local_ = CarpetaPrueba(QStringLiteral("ftps_") +
                               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        if (!servidor_.Iniciar()) GTEST_SKIP() << servidor_.Motivo().toStdString();
        Instalacion().transferencia.ftps = true;
        Instalacion().transferencia.verificarCertificado = true;
        Instalacion().transferencia.archivoCA = servidor_.Certificado();
    }
    void TearDown() override { Instalacion().transferencia = antes_; }
    bool Conecta(cFTP& f) {
        f.SetModePassive();
        f.SetTransferBinary();
        return f.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), QStringLiteral("cl;a=ve"),
                                QString::number(servidor_.Puerto()));
    }

    AjustesInstalacion::Transferencia antes_;
    ServidorVsftpd servidor_;
    QString local_;
};

TEST_F(FTPS, SubeYBajaPorTLSConPROTP) {
    cFTP f;
    ASSERT_TRUE(Conecta(f)) << f.GetLastErrorMessage().toStdString();
    EXPECT_TRUE(f.Cifrado());

    // Up: the server holds the same bytes.
    const QByteArray datos = Aleatorio(300 * 1024 + 17);
    Escribe(local_ + QStringLiteral("/subir.bin"), datos);
    QString l = local_ + QStringLiteral("/subir.bin"), r = QStringLiteral("/subida/subido.bin");
    ASSERT_TRUE(f.FTPUploadFile(l, r)) << f.GetLastErrorMessage().toStdString();
    EXPECT_EQ(Lee(servidor_.Raiz() + QStringLiteral("/subida/subido.bin")), datos);

    // Down: a file put on the server comes back whole, its size from the server.
    const QByteArray otro = Aleatorio(200 * 1024 + 3, 11);
    Escribe(servidor_.Raiz() + QStringLiteral("/subida/bajar.bin"), otro);
    QFile::setPermissions(servidor_.Raiz() + QStringLiteral("/subida/bajar.bin"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(f.GetFTPFileSize(QStringLiteral("/subida/bajar.bin")), otro.size());
    l = local_ + QStringLiteral("/bajado.bin");
    r = QStringLiteral("/subida/bajar.bin");
    ASSERT_TRUE(f.FTPDownloadFile(l, r)) << f.GetLastErrorMessage().toStdString();
    EXPECT_EQ(Lee(l), otro);

    // A listing is a data connection too.
    ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("/subida")));
    f.GetDirectoryListing(QStringLiteral("*.*"));
    QStringList nombres;
    for (const cDirItem& e : f.Directory()) nombres << e.Filename;
    nombres.sort();
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("bajar.bin"), QStringLiteral("subido.bin")}));
}

TEST_F(FTPS, UnCertificadoSinAvalNoConecta) {
    // The system's authorities do not vouch for the test's own certificate.
    Instalacion().transferencia.archivoCA.clear();
    cFTP f;
    EXPECT_FALSE(Conecta(f));
    EXPECT_EQ(f.GetLastErrorMessage(), QStringLiteral("InternetConnect error code: 12157 Message: Error en el canal seguro con el servidor."));
    EXPECT_FALSE(f.Conectado());
}

}  // namespace
