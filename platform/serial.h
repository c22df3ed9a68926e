#pragma once
// Serial receipt printers: a port numbered as the suite numbers them ("COM" and
// a number), opened at 9600 baud, 8 data bits, no parity, 1 stop bit and no
// handshaking, written with raw bytes (no line-ending translation).
//
// The device behind "COM"+n comes from the installation's table; without an
// entry it is /dev/ttyS(n-1). A device path never comes from data files.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <memory>

class QSerialPort;

namespace serie {

// Error numbers of the serial layer (as the serial control numbers them).
namespace err {
constexpr long PuertoInvalido = 8002;     // no such port / the port cannot be opened
constexpr long PuertoCerrado = 8018;      // operation on a closed port
constexpr long EscrituraFallida = 8020;   // the bytes did not all leave
}

// The device of port "COM"+numero: the table's entry, else /dev/ttyS(numero-1).
// A number below 1 raises PuertoInvalido.
QString Dispositivo(int numero, const QMap<int, QString>& tabla);

class Puerto {
public:
    Puerto();
    ~Puerto();   // closes the port when open
    Puerto(const Puerto&) = delete;
    Puerto& operator=(const Puerto&) = delete;

    // Opens the device at 9600 8N1, no handshaking. Raises PuertoInvalido
    // (description: the system's reason) when it cannot.
    void Abrir(const QString& dispositivo);
    bool Abierto() const;
    // Writes every byte and waits until they have left; raises on failure.
    void Escribir(const QByteArray& bytes);
    // Closes the port; nothing when it is closed.
    void Cerrar();

    // Ports of this process open right now (tests check that none is left open).
    static int Abiertos();

private:
    std::unique_ptr<QSerialPort> puerto_;
};

}  // namespace serie
