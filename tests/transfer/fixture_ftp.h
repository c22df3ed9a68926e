/*
 * Gives each transfer test its own emptied folder under REPARTOS_TEST_DIR, and through
 * ConServidorFTP::Arranca starts a real FTP server rooted in that folder's "servidor" subfolder.
 * The helpers write and read whole files and make seeded random data, so transfers can be compared
 * byte for byte.
 */
#pragma once
// Fixtures of the transfer tests: a private folder per test, a real FTP server
// serving part of it, and file helpers.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include "support/servidor_ftp.h"

inline QString CarpetaPrueba(const QString& nombre) {
    const QString c = qEnvironmentVariable("REPARTOS_TEST_DIR") + QStringLiteral("/transfer/") + nombre;
    QDir(c).removeRecursively();
    QDir().mkpath(c);
    return c;
}

// On failure, the ASSERT ends only this helper and not the calling test, and nothing is written.
inline void Escribe(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
    f.write(datos);
}

// A missing file reads as the text "<no existe>" rather than as empty, so a comparison with
// expected contents fails instead of matching an empty file.
inline QByteArray Lee(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<no existe>");
    return f.readAll();
}

// The same n and seed always give the same bytes, so expected data can be made again later for the
// comparison.
inline QByteArray Aleatorio(qint64 n, quint32 semilla = 7) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator g(semilla);
    for (qint64 i = 0; i < n; ++i) b[i] = char(g.generate() & 0xff);
    return b;
}

// A test folder with "servidor" (the server's root) and "local" beside it.
class ConServidorFTP : public ::testing::Test {
protected:
    void Arranca(const ServidorFTP::Opciones& o = {}) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A '/' in a parameterized test name becomes '_', so the folder stays one level below
        // "transfer".
        base_ = CarpetaPrueba(QString::fromLatin1(info->test_suite_name()) + QLatin1Char('_') +
                              QString::fromLatin1(info->name()).replace(QLatin1Char('/'), QLatin1Char('_')));
        raiz_ = base_ + QStringLiteral("/servidor");
        local_ = base_ + QStringLiteral("/local");
        QDir().mkpath(raiz_);
        QDir().mkpath(local_);
        // GTEST_SKIP here marks the test as skipped but returns only from Arranca, so callers must
        // check IsSkipped() before going on.
        if (!ServidorFTP::Disponible()) GTEST_SKIP() << "python3-pyftpdlib no está instalado";
        ASSERT_TRUE(servidor_.Iniciar(raiz_, o)) << servidor_.Motivo().toStdString();
    }
    QString Puerto() const { return QString::number(servidor_.Puerto()); }

    ServidorFTP servidor_;
    QString base_, raiz_, local_;
};
