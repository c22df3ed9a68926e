/*
 * Gives lookup code a throwaway SQLite database in a uniquely named temporary folder and records
 * every statement opened or run. The constructor creates the folder and file, opens the
 * connection, then puts itself and a settings object reading cfg in the services' place. The
 * destructor undoes these in reverse order. Ejecutar reports failure by return value and optional
 * text; Sql fails the current test instead.
 */
#include "acceso_prueba.h"

#include "lookup/cursor_recordset.h"
#include "support/servicios_prueba.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

AccesoPrueba::AccesoPrueba() {
    carpeta = QDir::tempPath() + QStringLiteral("/lookup_") + QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('/');
    QDir().mkpath(carpeta);
    QFile(carpeta + QStringLiteral("datos.db")).open(QIODevice::WriteOnly);  // an empty file is an empty database
    cnn.Open(QStringLiteral("Provider=SQLOLEDB;Server=sqlite;Database=") + carpeta + QStringLiteral("datos.db"));
    // The no-op deleter means the service holds this object without owning it, so the substitute
    // must be dropped before the object dies.
    enUso_.emplace(std::shared_ptr<lookup::AccesoConsultas>(this, [](lookup::AccesoConsultas*) {}));
    ajustes_.emplace(std::make_shared<prueba::AjustesDe>(
        [this](const QString& clave) { return cfg.contains(clave.toUpper()) ? cfg.value(clave.toUpper()) : QStringLiteral(" "); }));
}

AccesoPrueba::~AccesoPrueba() {
    ajustes_.reset();
    enUso_.reset();
    // Close errors are ignored so the folder is still removed.
    rt::Ignorar([&] { cnn.Close(); });
    QDir(carpeta).removeRecursively();
}

void AccesoPrueba::Sql(const QString& sentencia) {
    try {
        cnn.Execute(sentencia);
    } catch (const rt::ErrorEjecucion& e) {
        FAIL() << sentencia.toStdString() << " : " << e.Description.toStdString();
    }
}

std::unique_ptr<lookup::CursorConsulta> AccesoPrueba::Abrir(const QString& sql) {
    abiertas << sql;
    auto rs = std::make_unique<db::Recordset>();
    rs->Open(sql, cnn);
    return std::make_unique<lookup::CursorRecordset>(std::move(rs));
}

bool AccesoPrueba::Ejecutar(const QString& sql, QString* error) {
    ejecutadas << sql;
    try {
        cnn.Execute(sql);
        return true;
    } catch (const rt::ErrorEjecucion& e) {
        // error may be null, in which case only the false return tells of the failure.
        if (error) *error = e.Description;
        return false;
    }
}
