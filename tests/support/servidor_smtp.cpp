/*
 * Starts tests/support/smtp_server.py under python3 as a child process, passing the options as
 * command-line flags, and counts the start as good only once the script prints LISTO on its
 * standard output. The script writes each received message as a JSON file into the "recibidos"
 * folder of the object's temporary directory. Mensajes polls that folder, and Datos and Partes
 * take one message's JSON apart. Detener stops the child; the destructor calls it, and so does
 * Iniciar between retries.
 */
#include "support/servidor_smtp.h"
#include "certificado.h"
#include "puertos.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

namespace prueba {

ServidorSmtp::~ServidorSmtp() { Detener(); }

// The aiosmtpd check comes first so that a test can tell a missing module (FaltaAiosmtpd) from a
// server that failed to start.
bool ServidorSmtp::Iniciar(const Opciones& o) {
    const QString python = QStringLiteral("/usr/bin/python3");
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")}) != 0) {
        faltaModulo_ = true;
        error_ = QStringLiteral("python3-aiosmtpd no está instalado");
        return false;
    }
    const QString carpeta = dir_.filePath(QStringLiteral("recibidos"));
    QDir().mkpath(carpeta);
    QStringList args{QStringLiteral(REPARTOS_SOURCE_DIR "/tests/support/smtp_server.py"), QStringLiteral("--carpeta"), carpeta,
                     QStringLiteral("--tls"), o.tls};
    if (!o.usuario.isEmpty()) args << QStringLiteral("--usuario") << o.usuario << QStringLiteral("--clave") << o.clave;
    if (!o.rechazar.isEmpty()) args << QStringLiteral("--rechazar") << o.rechazar;
    if (o.mudo) args << QStringLiteral("--mudo");
    // A certificate is made only for a TLS mode; cert_ keeps its path for ArchivoCA and stays
    // empty for a plain server.
    if (o.tls != QStringLiteral("ninguno")) {
        cert_ = dir_.filePath(QStringLiteral("cert.pem"));
        const QString llave = dir_.filePath(QStringLiteral("llave.pem"));
        if (!CertificadoLocal(cert_, llave, &error_)) return false;
        args << QStringLiteral("--cert") << cert_ << QStringLiteral("--llave") << llave;
    }
    // Up to five attempts, each on a new port from PuertoLibre, since the port can be taken before
    // the script binds it. A process that does not start at all breaks the loop with no retry.
    for (int intento = 0; intento < 5; ++intento) {
        puerto_ = PuertoLibre();
        proc_.setProcessChannelMode(QProcess::SeparateChannels);
        proc_.start(python, args + QStringList{QStringLiteral("--puerto"), QString::number(puerto_)});
        if (!proc_.waitForStarted(10000)) break;
        QByteArray salida;
        // Waits up to 20 s, reading every 200 ms and adding to salida, so a LISTO split across
        // reads is still found. The loop ends early if the script exits.
        QDeadlineTimer plazo(20000);
        while (!plazo.hasExpired() && proc_.state() == QProcess::Running && !salida.contains("LISTO")) {
            proc_.waitForReadyRead(200);
            salida += proc_.readAllStandardOutput();
        }
        if (salida.contains("LISTO")) return true;
        // The failed attempt's stderr becomes the reason; a later attempt overwrites it.
        error_ = QString::fromLocal8Bit(proc_.readAllStandardError());
        Detener();
    }
    // The generic text is used only when no attempt left a reason, for example when the first
    // start fails.
    if (error_.isEmpty()) error_ = QStringLiteral("el servidor SMTP de prueba no arrancó");
    return false;
}

// Returns at once when nothing runs, so repeated calls do no harm. Otherwise it closes the child's
// stdin and waits 5 s, then sends SIGTERM, then SIGKILL.
void ServidorSmtp::Detener() {
    if (proc_.state() == QProcess::NotRunning) return;
    proc_.closeWriteChannel();
    if (!proc_.waitForFinished(5000)) {
        proc_.terminate();
        if (!proc_.waitForFinished(3000)) proc_.kill();
        proc_.waitForFinished(3000);
    }
}

// Rereads every *.json file on each pass, sorted by file name, every 50 ms until at least minimo
// are there or the deadline passes. Files that cannot be opened are skipped; text that is not
// valid JSON adds an empty object. With minimo 0 it returns after the first pass.
QList<QJsonObject> ServidorSmtp::Mensajes(int minimo, int ms) const {
    QDir d(dir_.filePath(QStringLiteral("recibidos")));
    QDeadlineTimer plazo(ms);
    QList<QJsonObject> r;
    for (;;) {
        r.clear();
        for (const QString& n : d.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
            QFile f(d.filePath(n));
            if (f.open(QIODevice::ReadOnly)) r << QJsonDocument::fromJson(f.readAll()).object();
        }
        if (r.size() >= minimo || plazo.hasExpired()) return r;
        QThread::msleep(50);
    }
}

// The "datos" field is base64 text; a missing field decodes to an empty array.
QByteArray ServidorSmtp::Datos(const QJsonObject& parte) {
    return QByteArray::fromBase64(parte.value(QStringLiteral("datos")).toString().toLatin1());
}

// Entries flagged "multiparte" true are containers and are dropped, so only the leaf parts come
// back, in their order.
QList<QJsonObject> ServidorSmtp::Partes(const QJsonObject& mensaje) {
    QList<QJsonObject> r;
    for (const QJsonValue& v : mensaje.value(QStringLiteral("partes")).toArray())
        if (!v.toObject().value(QStringLiteral("multiparte")).toBool()) r << v.toObject();
    return r;
}

}  // namespace prueba
