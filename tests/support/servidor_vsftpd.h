#pragma once
// A TLS FTP server for the tests: Debian's vsftpd on 127.0.0.1 and a free
// port, with a private configuration and a certificate for 127.0.0.1 made
// here (openssl). Explicit TLS is required for the login and for every data
// connection (PROT P), so a transfer that works went over TLS. The login is
// the anonymous one (any password); the folder "subida" of the root takes
// uploads. The server ends itself after two minutes, or when the object goes.
//   ServidorVsftpd s;
//   if (!s.Iniciar()) GTEST_SKIP() << s.Motivo();   // only when vsftpd cannot run here
//   ... 127.0.0.1, s.Puerto(), "anonymous", CA file s.Certificado()

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class ServidorVsftpd {
public:
    ServidorVsftpd() = default;
    ~ServidorVsftpd() { Detener(); }
    ServidorVsftpd(const ServidorVsftpd&) = delete;
    ServidorVsftpd& operator=(const ServidorVsftpd&) = delete;

    // False when vsftpd is not installed or cannot run here (it needs root to
    // change to its unprivileged user); Motivo says which.
    bool Iniciar();
    void Detener();

    quint16 Puerto() const { return puerto_; }
    QString Raiz() const { return dir_.filePath(QStringLiteral("raiz")); }
    QString Certificado() const { return dir_.filePath(QStringLiteral("cert.pem")); }
    QString Motivo() const { return motivo_; }

private:
    QTemporaryDir dir_;
    QProcess proceso_;
    quint16 puerto_ = 0;
    QString motivo_;
};
