#pragma once
// A real FTP server for the tests: pyftpdlib (tests/support/ftp_server.py) on
// 127.0.0.1 and a free port, serving a folder of the caller, with one user.
// Stopped when the object goes.
//   ServidorFTP s;
//   if (!s.Iniciar(raiz)) GTEST_SKIP() << s.Motivo();
//   ftp.OpenConnection("127.0.0.1", s.Usuario(), s.Clave(), QString::number(s.Puerto()));

#include "puertos.h"

#include <QProcess>
#include <QString>
#include <QStringList>

class ServidorFTP {
public:
    struct Opciones {
        bool sinMLSD = false;     // listings only through LIST
        bool hostil = false;      // listings also name "../x", "..\y" and "a/b"
        bool fallaPrimeraSubida = false;  // the first upload of each name is refused
        bool listadoSinFin = false;  // listings never end
        bool listadoLento = false;   // listings never end, one line every 0.2 s
        bool bajadaSinFin = false;   // downloads of names starting "sin_fin" never end
        QString usuario;          // other login than the default one
        QString clave;
        QString certificado;      // with the key below: the server offers TLS
        QString clavePrivada;
    };

    ServidorFTP() = default;
    ~ServidorFTP() { Detener(); }
    ServidorFTP(const ServidorFTP&) = delete;
    ServidorFTP& operator=(const ServidorFTP&) = delete;

    // False when python3 or pyftpdlib is missing (the reason in Motivo), or the
    // server did not start.
    bool Iniciar(const QString& raiz, const Opciones& o);
    bool Iniciar(const QString& raiz) { return Iniciar(raiz, Opciones{}); }
    void Detener();

    // Whether the server's software is installed at all.
    static bool Disponible();

    quint16 Puerto() const { return puerto_; }
    QString Usuario() const { return usuario_; }
    QString Clave() const { return clave_; }
    QString Motivo() const { return motivo_; }

private:
    QProcess proceso_;
    quint16 puerto_ = 0;
    QString usuario_ = QStringLiteral("operador");
    QString clave_ = QStringLiteral("cl@ve PROXY=x=1");
    QString motivo_;
};

