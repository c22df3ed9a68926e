#pragma once
// A real SMTP server on 127.0.0.1 for the tests (tests/support/smtp_server.py on
// aiosmtpd), on a free port, stopped when the object goes. Each received message
// comes back as the JSON the script writes (envelope, headers, MIME leaf parts).
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "puertos.h"

namespace prueba {

class ServidorSmtp {
public:
    struct Opciones {
        QString usuario;   // with a user, AUTH is required
        QString clave;
        QString tls = QStringLiteral("ninguno");  // "starttls", "implicito"
        QString rechazar;  // recipients containing it are refused
        bool mudo = false; // never answers after the message data
    };
    ServidorSmtp() = default;
    ~ServidorSmtp();
    ServidorSmtp(const ServidorSmtp&) = delete;
    ServidorSmtp& operator=(const ServidorSmtp&) = delete;

    // False (and Error() says why) when aiosmtpd is missing or the server did not start.
    bool Iniciar(const Opciones& o);
    bool Iniciar() { return Iniciar(Opciones{}); }
    void Detener();
    QString Error() const { return error_; }
    bool FaltaAiosmtpd() const { return faltaModulo_; }
    int Puerto() const { return puerto_; }
    // The CA file that trusts the server's certificate (TLS servers).
    QString ArchivoCA() const { return cert_; }
    // The messages received so far, in order; waits up to `ms` for at least `minimo`.
    QList<QJsonObject> Mensajes(int minimo = 0, int ms = 5000) const;
    // The payload of a part, decoded.
    static QByteArray Datos(const QJsonObject& parte);
    // The leaf parts of a message.
    static QList<QJsonObject> Partes(const QJsonObject& mensaje);

private:
    QTemporaryDir dir_;
    QProcess proc_;
    int puerto_ = 0;
    QString cert_;
    QString error_;
    bool faltaModulo_ = false;
};

}  // namespace prueba
