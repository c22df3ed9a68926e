#pragma once
// A private PostgreSQL cluster for the tests of the ODBC path: created in a
// temporary folder, listening on 127.0.0.1 on a free port (its socket in the
// same folder), reached through unixODBC with the registered PostgreSQL
// driver, stopped and removed at the end. PostgreSQL refuses to run as root:
// under root the server runs as the unprivileged user "nobody".

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace prueba {

class ServidorPostgres {
public:
    ServidorPostgres() = default;
    ~ServidorPostgres() { Detener(); }
    ServidorPostgres(const ServidorPostgres&) = delete;
    ServidorPostgres& operator=(const ServidorPostgres&) = delete;

    // Creates and starts the cluster; false with the reason in *error when the
    // binaries or the ODBC driver are missing or the server does not start.
    bool Iniciar(QString* error);
    void Detener();
    bool Activo() const { return activo_; }
    int Puerto() const { return puerto_; }

    // A "Driver=...;Server=127.0.0.1;..." connection string for db::Connection.
    QString Cadena() const;
    // Runs SQL with psql as the cluster's owner (to set up what a test needs).
    bool Psql(const QString& sql, QString* salida = nullptr) const;

private:
    bool Correr(const QStringList& programaYArgumentos, QString* salida) const;

    std::unique_ptr<QTemporaryDir> dir_;
    QString bin_, controlador_;
    int puerto_ = 0;
    bool activo_ = false;
};

}  // namespace prueba
