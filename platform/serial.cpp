/*
 * Opens serial devices at 9600 8N1 with no flow control, writes raw bytes and waits until they
 * have left, raising run-time errors with the serial layer's numbers. Dispositivo maps a port
 * number to its device path. Puerto owns one QSerialPort. A file-wide counter goes up on each
 * successful open and down on each close of an open port, so it tracks how many ports the process
 * has open.
 */
#include "platform/serial.h"

#include "platform/runtime.h"

#include <QSerialPort>

namespace serie {

namespace {
// Changed only by Abrir after a complete setup and by Cerrar on an open port.
int gAbiertos = 0;

[[noreturn]] void Falla(long numero, const QString& texto) {
    throw rt::ErrorEjecucion(numero, texto, QStringLiteral("Puerto serie"));
}
}  // namespace

QString Dispositivo(int numero, const QMap<int, QString>& tabla) {
    if (numero < 1) Falla(err::PuertoInvalido, QStringLiteral("Número de puerto no válido"));
    const QString propio = tabla.value(numero).trimmed();
    if (!propio.isEmpty()) return propio;
    // Without a non-blank table entry, port 3 becomes /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(numero - 1);
}

Puerto::Puerto() : puerto_(std::make_unique<QSerialPort>()) {}

Puerto::~Puerto() { Cerrar(); }

void Puerto::Abrir(const QString& dispositivo) {
    // Reopening does nothing, so each open port is counted once.
    if (puerto_->isOpen()) return;
    puerto_->setPortName(dispositivo);
    if (!puerto_->open(QIODevice::ReadWrite))
        Falla(err::PuertoInvalido, QStringLiteral("No se pudo abrir %1: %2").arg(dispositivo, puerto_->errorString()));
    const bool ok = puerto_->setBaudRate(QSerialPort::Baud9600) && puerto_->setDataBits(QSerialPort::Data8) &&
                    puerto_->setParity(QSerialPort::NoParity) && puerto_->setStopBits(QSerialPort::OneStop) &&
                    puerto_->setFlowControl(QSerialPort::NoFlowControl);
    // A port that opened but could not be set up is closed again before raising, and the counter
    // is left unchanged.
    if (!ok) {
        const QString motivo = puerto_->errorString();
        puerto_->close();
        Falla(err::PuertoInvalido, QStringLiteral("No se pudo preparar %1: %2").arg(dispositivo, motivo));
    }
    ++gAbiertos;
}

bool Puerto::Abierto() const { return puerto_->isOpen(); }

void Puerto::Escribir(const QByteArray& bytes) {
    if (!puerto_->isOpen()) Falla(err::PuertoCerrado, QStringLiteral("El puerto no está abierto"));
    if (puerto_->write(bytes) != bytes.size())
        Falla(err::EscrituraFallida, QStringLiteral("Error al escribir en el puerto: %1").arg(puerto_->errorString()));
    // At 9600 baud about 960 bytes leave per second; allow twice that and a margin.
    const int espera = 5000 + int(bytes.size() * 2000LL / 960);
    // One wait may return after only part of the data has gone, so it repeats until nothing is
    // pending; a wait that times out raises.
    while (puerto_->bytesToWrite() > 0) {
        if (!puerto_->waitForBytesWritten(espera))
            Falla(err::EscrituraFallida,
                  QStringLiteral("Error al escribir en el puerto: %1").arg(puerto_->errorString()));
    }
    puerto_->flush();
}

void Puerto::Cerrar() {
    // A closed port returns early, so the destructor running after an explicit close does not
    // lower the counter a second time.
    if (!puerto_ || !puerto_->isOpen()) return;
    puerto_->close();
    --gAbiertos;
}

int Puerto::Abiertos() { return gAbiertos; }

}  // namespace serie
