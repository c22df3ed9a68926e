#pragma once
// A serial printer's line for tests: a socat pseudo-terminal pair, one end the
// device a COM port is mapped to, the other read by the test at 9600 8N1.
// socat is installed by scripts/setup: a missing one fails the test.

#include <QProcess>
#include <QSerialPort>
#include <QString>
#include <functional>

namespace prueba {

class LineaSerie {
public:
    // The ends are links "<nombre>-impresora" and "<nombre>-lector" in `carpeta`;
    // gtest failures on the way.
    void Abre(const QString& carpeta, const QString& nombre);
    void Cierra();
    ~LineaSerie() { Cierra(); }
    // The end the program writes to.
    const QString& Dispositivo() const { return impresora_; }
    // What came: until `basta` holds or `limite` ms passed, then whatever
    // follows within a short while (so that extra bytes show).
    QByteArray Leido(const std::function<bool(const QByteArray&)>& basta, int limite = 10000);

private:
    QProcess socat_;
    QSerialPort lector_;
    QString impresora_;
};

}  // namespace prueba
