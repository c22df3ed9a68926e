#include "acceso_prueba.h"

#include "lookup/cursor_recordset.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

AccesoPrueba::AccesoPrueba() {
    carpeta = QDir::tempPath() + QStringLiteral("/lookup_") + QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('/');
    QDir().mkpath(carpeta);
    QFile(carpeta + QStringLiteral("datos.db")).open(QIODevice::WriteOnly);  // an empty file is an empty database
    cnn.Open(QStringLiteral("Provider=SQLOLEDB;Server=sqlite;Database=") + carpeta + QStringLiteral("datos.db"));
    lookup::FijarAcceso(this);
}

AccesoPrueba::~AccesoPrueba() {
    lookup::FijarAcceso(nullptr);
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
        if (error) *error = e.Description;
        return false;
    }
}
