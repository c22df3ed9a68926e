#include "servidor_vsftpd.h"
#include "certificado.h"
#include "puertos.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char* kVsftpd = "/usr/sbin/vsftpd";

bool Atiende(quint16 puerto) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(puerto);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

}  // namespace

bool ServidorVsftpd::Iniciar() {
    Detener();
    if (!QFileInfo::exists(QString::fromLatin1(kVsftpd))) {
        motivo_ = QStringLiteral("vsftpd no está instalado (scripts/setup)");
        return false;
    }
    const passwd* ftp = ::getpwnam("ftp");
    if (::geteuid() != 0 || !ftp) {
        motivo_ = QStringLiteral("vsftpd necesita root y el usuario ftp para atender");
        return false;
    }
    if (!dir_.isValid()) {
        motivo_ = QStringLiteral("sin carpeta temporal");
        return false;
    }
    // The root belongs to root and is not writable (vsftpd refuses a writable
    // root); uploads go to "subida", its user's. The private folder is readable
    // by the server's user only as far as the root needs.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    const QString raiz = Raiz(), subida = raiz + QStringLiteral("/subida"), vacia = dir_.filePath(QStringLiteral("vacia"));
    QDir().mkpath(subida);
    QDir().mkpath(vacia);
    const QFile::Permissions lectura = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                       QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QFile::setPermissions(raiz, lectura);
    QFile::setPermissions(vacia, lectura);
    if (::chown(QFile::encodeName(subida).constData(), ftp->pw_uid, ftp->pw_gid) != 0) {
        motivo_ = QStringLiteral("no se pudo dar la carpeta de subida al usuario ftp");
        return false;
    }
    if (!prueba::CertificadoLocal(Certificado(), dir_.filePath(QStringLiteral("clave.pem")), &motivo_)) return false;
    for (int intento = 0; intento < 5; ++intento) {
        puerto_ = quint16(prueba::PuertoLibre());
        const QString conf = dir_.filePath(QStringLiteral("vsftpd.conf"));
        QFile f(conf);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) break;
        // Each line as vsftpd.conf(5) names it; no system file is read.
        const QStringList lineas{
            QStringLiteral("listen=YES"), QStringLiteral("listen_ipv6=NO"), QStringLiteral("listen_address=127.0.0.1"),
            QStringLiteral("listen_port=%1").arg(puerto_), QStringLiteral("background=NO"),
            QStringLiteral("anonymous_enable=YES"), QStringLiteral("local_enable=NO"), QStringLiteral("no_anon_password=YES"),
            QStringLiteral("anon_root=") + raiz, QStringLiteral("write_enable=YES"), QStringLiteral("anon_upload_enable=YES"),
            QStringLiteral("anon_mkdir_write_enable=YES"), QStringLiteral("anon_other_write_enable=YES"),
            QStringLiteral("anon_umask=022"), QStringLiteral("ftp_username=ftp"), QStringLiteral("secure_chroot_dir=") + vacia,
            QStringLiteral("seccomp_sandbox=NO"), QStringLiteral("isolate_network=NO"),
            QStringLiteral("ssl_enable=YES"), QStringLiteral("allow_anon_ssl=YES"), QStringLiteral("force_anon_logins_ssl=YES"),
            QStringLiteral("force_anon_data_ssl=YES"), QStringLiteral("require_ssl_reuse=NO"),
            // curl ends a TLS data connection without a TLS close: that is no error here.
            QStringLiteral("strict_ssl_read_eof=NO"), QStringLiteral("strict_ssl_write_shutdown=NO"), QStringLiteral("ssl_ciphers=HIGH"),
            QStringLiteral("rsa_cert_file=") + Certificado(),
            QStringLiteral("rsa_private_key_file=") + dir_.filePath(QStringLiteral("clave.pem")),
            QStringLiteral("pasv_enable=YES"), QStringLiteral("connect_from_port_20=NO"), QStringLiteral("xferlog_enable=NO"),
            QStringLiteral("vsftpd_log_file=") + dir_.filePath(QStringLiteral("vsftpd.log"))};
        f.write(lineas.join(QLatin1Char('\n')).toUtf8() + '\n');
        f.close();
        // vsftpd 3.0.3 ends TLS 1.3 data connections badly (an upload now and
        // then answered 426, with curl's own client too): its OpenSSL is held
        // to TLS 1.2 by a configuration of its own.
        const QString ossl = dir_.filePath(QStringLiteral("openssl.cnf"));
        QFile o(ossl);
        if (!o.open(QIODevice::WriteOnly | QIODevice::Truncate)) break;
        o.write("openssl_conf = inicio\n[inicio]\nssl_conf = ssl\n[ssl]\nsystem_default = tls\n[tls]\nMaxProtocol = TLSv1.2\n");
        o.close();
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("OPENSSL_CONF"), ossl);
        proceso_.setProcessEnvironment(entorno);
        // A time limit of its own: no test can hang on this server.
        proceso_.setProcessChannelMode(QProcess::MergedChannels);
        proceso_.start(QStringLiteral("timeout"), {QStringLiteral("120"), QString::fromLatin1(kVsftpd), conf});
        if (!proceso_.waitForStarted(10000)) break;
        QDeadlineTimer plazo(10000);
        while (!plazo.hasExpired() && proceso_.state() == QProcess::Running) {
            if (Atiende(puerto_)) return true;
            QThread::msleep(50);
        }
        motivo_ = QStringLiteral("vsftpd no atendió: ") + QString::fromLocal8Bit(proceso_.readAll());
        Detener();
    }
    if (motivo_.isEmpty()) motivo_ = QStringLiteral("vsftpd no arrancó");
    return false;
}

void ServidorVsftpd::Detener() {
    if (proceso_.state() != QProcess::NotRunning) {
        // SIGTERM: "timeout" passes it on to vsftpd (a SIGKILL would orphan it).
        proceso_.terminate();
        if (!proceso_.waitForFinished(5000)) {
            proceso_.kill();
            proceso_.waitForFinished(5000);
        }
    }
    puerto_ = 0;
}
