#include "certificado.h"

#include <QProcess>

namespace prueba {

bool CertificadoLocal(const QString& certificado, const QString& clave, QString* error) {
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
             QStringLiteral("-keyout"), clave, QStringLiteral("-out"), certificado});
    // Success needs all three: openssl ended within 60 seconds, it was not killed by a signal, and
    // its exit code was 0.
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    // The message is filled only when the caller passed a pointer, and it carries openssl's
    // stderr.
    if (error) *error = QStringLiteral("openssl no generó el certificado: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return false;
}

}  // namespace prueba
