/*
 * Starts ftp_server.py under /usr/bin/python3 with the folder, login and option flags, then reads
 * its standard output up to the first line, which must be "PORT <n>". Iniciar stops any earlier
 * server first, Detener kills the process and sets the port back to 0, and Motivo keeps the text
 * of the last failure.
 */
#include "servidor_ftp.h"
#include "puertos.h"

#include <QFileInfo>

namespace {
const char* kPython = "/usr/bin/python3";
QString Script() { return QStringLiteral(REPARTOS_SOURCE_DIR "/tests/support/ftp_server.py"); }
}  // namespace

bool ServidorFTP::Disponible() {
    if (!QFileInfo::exists(QString::fromLatin1(kPython))) return false;
    return QProcess::execute(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")}) == 0;
}

bool ServidorFTP::Iniciar(const QString& raiz, const Opciones& o) {
    Detener();
    if (!Disponible()) {
        motivo_ = QStringLiteral("python3-pyftpdlib no está instalado");
        return false;
    }
    usuario_ = o.usuario.isEmpty() ? QStringLiteral("operador") : o.usuario;
    // An empty user or password in Opciones falls back to the same defaults the members start
    // with.
    clave_ = o.clave.isEmpty() ? QStringLiteral("cl@ve PROXY=x=1") : o.clave;
    QStringList args{Script(), QStringLiteral("--root"), raiz, QStringLiteral("--user"), Usuario(),
                     QStringLiteral("--password"), Clave()};
    if (o.sinMLSD) args << QStringLiteral("--no-mlsd");
    if (o.hostil) args << QStringLiteral("--hostile");
    if (o.fallaPrimeraSubida) args << QStringLiteral("--fail-first-stor");
    if (o.listadoSinFin) args << QStringLiteral("--endless-list");
    if (o.listadoLento) args << QStringLiteral("--slow-list");
    if (o.bajadaSinFin) args << QStringLiteral("--endless-retr");
    // The certificate and the private key follow --tls as two values; the key is passed only when
    // a certificate is given.
    if (!o.certificado.isEmpty()) args << QStringLiteral("--tls") << o.certificado << o.clavePrivada;
    proceso_.setProcessChannelMode(QProcess::SeparateChannels);
    proceso_.start(QString::fromLatin1(kPython), args);
    if (!proceso_.waitForStarted(10000)) {
        motivo_ = QStringLiteral("no arrancó el servidor FTP");
        return false;
    }
    QByteArray salida;
    // Output can arrive in pieces, so reading goes on until a newline shows; each wait has 15 s,
    // and a timeout puts the server's stderr into Motivo.
    while (!salida.contains('\n')) {
        if (!proceso_.waitForReadyRead(15000)) {
            motivo_ = QStringLiteral("el servidor FTP no informó su puerto: ") + QString::fromUtf8(proceso_.readAllStandardError());
            Detener();
            return false;
        }
        salida += proceso_.readAllStandardOutput();
    }
    const QByteArray linea = salida.left(salida.indexOf('\n')).trimmed();
    if (!linea.startsWith("PORT ")) {
        motivo_ = QStringLiteral("respuesta inesperada del servidor FTP: ") + QString::fromUtf8(linea);
        Detener();
        return false;
    }
    // From "PORT 2121", mid(5) leaves "2121"; text that is not a number converts to 0, and then
    // Iniciar returns false.
    puerto_ = quint16(linea.mid(5).toUInt());
    return puerto_ != 0;
}

void ServidorFTP::Detener() {
    if (proceso_.state() != QProcess::NotRunning) {
        proceso_.kill();
        proceso_.waitForFinished(5000);
    }
    puerto_ = 0;
}
