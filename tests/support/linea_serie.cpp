/*
 * Runs socat to join two pseudo-terminals linked under the caller's folder, opens the reading end
 * at 9600 8N1 and gathers what the program writes to the other end. Abre must succeed before
 * Leido, and Cierra closes the reader before stopping socat, using kill only when terminate gets
 * no exit within 5 s.
 */
#include "support/linea_serie.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

namespace prueba {

void LineaSerie::Abre(const QString& carpeta, const QString& nombre) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) << "socat is missing: scripts/setup installs it";
    impresora_ = QDir(carpeta).filePath(nombre + QStringLiteral("-impresora"));
    const QString lector = QDir(carpeta).filePath(nombre + QStringLiteral("-lector"));
    socat_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    socat_.start(QStringLiteral("socat"),
                 {QStringLiteral("pty,raw,echo=0,link=") + impresora_, QStringLiteral("pty,raw,echo=0,link=") + lector});
    ASSERT_TRUE(socat_.waitForStarted(5000));
    QElapsedTimer t;
    t.start();
    while (!(QFileInfo::exists(impresora_) && QFileInfo::exists(lector)) && t.elapsed() < 5000) QThread::msleep(20);
    ASSERT_TRUE(QFileInfo::exists(impresora_) && QFileInfo::exists(lector));
    lector_.setPortName(lector);
    ASSERT_TRUE(lector_.open(QIODevice::ReadOnly)) << lector_.errorString().toStdString();
    ASSERT_TRUE(lector_.setBaudRate(9600) && lector_.setDataBits(QSerialPort::Data8) && lector_.setParity(QSerialPort::NoParity) &&
                lector_.setStopBits(QSerialPort::OneStop) && lector_.setFlowControl(QSerialPort::NoFlowControl));
}

void LineaSerie::Cierra() {
    lector_.close();
    if (socat_.state() == QProcess::NotRunning) return;
    socat_.terminate();
    if (!socat_.waitForFinished(5000)) {
        socat_.kill();
        socat_.waitForFinished(5000);
    }
}

QByteArray LineaSerie::Leido(const std::function<bool(const QByteArray&)>& basta, int limite) {
    // Bytes already waiting are taken first, so basta can hold without any wait.
    QByteArray b = lector_.readAll();
    QElapsedTimer t;
    t.start();
    // The first loop ends once basta accepts the bytes or limite ms pass; the second keeps reading
    // until 300 ms go by with nothing new, so bytes that trail a match still show.
    while (!basta(b) && t.elapsed() < limite)
        if (lector_.waitForReadyRead(100)) b += lector_.readAll();
    while (lector_.waitForReadyRead(300)) b += lector_.readAll();
    return b;
}

}  // namespace prueba
