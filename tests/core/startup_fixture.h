#pragma once
// A small SQLite business database for the start-up, settings and batch tests,
// built straight through Qt's driver so that the tests do not depend on the code
// they test; and helpers that put the program-wide database objects back.

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <gtest/gtest.h>

#include "app/cableado.h"
#include "core/configuracion.h"
#include "core/globales.h"
#include "core/inicio.h"
#include "data/instalacion.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "support/servicios_prueba.h"

// Readable texts in the tests' failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace prueba_inicio {

inline const QStringList& EsquemaBase() {
    static const QStringList e{
        "CREATE TABLE TA_CONFIGURACION (id INTEGER PRIMARY KEY AUTOINCREMENT, Grupo VARCHAR(50) COLLATE NOCASE, "
        "Clave VARCHAR(100) COLLATE NOCASE NOT NULL, Valor VARCHAR(255) COLLATE NOCASE, PoliticaNegocio BIT DEFAULT 0, "
        "ValorAux VARCHAR(255) COLLATE NOCASE)",
        "CREATE TABLE ta_usuarios (nombre VARCHAR(50) COLLATE NOCASE PRIMARY KEY, Administrador INTEGER DEFAULT 0)",
        "CREATE TABLE Control_Acceso (id INTEGER PRIMARY KEY AUTOINCREMENT, Maquina VARCHAR(50) COLLATE NOCASE, "
        "Usuario VARCHAR(50) COLLATE NOCASE, Formulario VARCHAR(50) COLLATE NOCASE, Tarea VARCHAR(100) COLLATE NOCASE, "
        "Ingreso DATETIME, NombreUsuario VARCHAR(50) COLLATE NOCASE)",
        "CREATE TABLE TA_TAREAS (USUARIO VARCHAR(50) COLLATE NOCASE, TAREA VARCHAR(20) COLLATE NOCASE)",
        "CREATE TABLE TA_MENU (Clave VARCHAR(20) COLLATE NOCASE PRIMARY KEY, Proceso VARCHAR(100) COLLATE NOCASE, "
        "Nombre VARCHAR(100) COLLATE NOCASE)",
        "CREATE TABLE AUX_ERR (id INTEGER PRIMARY KEY AUTOINCREMENT, Proceso VARCHAR(50) COLLATE NOCASE, fecha DATETIME, "
        "Error INTEGER, Descripcion VARCHAR(250) COLLATE NOCASE, SQL TEXT, PC VARCHAR(50) COLLATE NOCASE, "
        "Usuario VARCHAR(50) COLLATE NOCASE)",
        "CREATE TABLE PRUEBA_LOTE (Codigo VARCHAR(10) COLLATE NOCASE PRIMARY KEY, Nombre VARCHAR(50) COLLATE NOCASE)",
        "INSERT INTO ta_usuarios (nombre, Administrador) VALUES ('OPER1', 1)",
        "INSERT INTO ta_usuarios (nombre, Administrador) VALUES ('CAJERO', 0)",
    };
    return e;
}

// Runs raw SQLite statements on a file (created when missing).
inline void EjecutaCrudo(const QString& ruta, const QStringList& sentencias) {
    const QString nombre = QUuid::createUuid().toString();
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        d.setDatabaseName(ruta);
        ASSERT_TRUE(d.open()) << d.lastError().text().toStdString();
        for (const QString& s : sentencias) {
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(nombre);
}

// Rows of a query on a file, each row its values as texts joined by "|".
inline QStringList Filas(const QString& ruta, const QString& consulta) {
    QStringList r;
    const QString nombre = QUuid::createUuid().toString();
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        d.setDatabaseName(ruta);
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(consulta)) {
                while (q.next()) {
                    QStringList v;
                    for (int i = 0; i < q.record().count(); ++i) v << q.value(i).toString();
                    r << v.join(QLatin1Char('|'));
                }
            } else {
                r << QStringLiteral("ERROR: ") + q.lastError().text();
            }
            d.close();
        }
    }
    QSqlDatabase::removeDatabase(nombre);
    return r;
}

// Closes and forgets both program-wide database objects.
inline void ReiniciaBases() {
    for (data::DB_Dll* b : {&data::gBaseDatos(), &data::gBaseDatosEstadisticas()}) {
        try {
            if (b->Cnn().State() != db::adStateClosed) b->Cnn().Close();
        } catch (...) {
        }
        b->Cnn().errors().Clear();
        b->gOpenFlag = false;
        b->gServidor.clear();
        b->gDBName.clear();
        b->gUsuario.clear();
        b->gUserPassWord.clear();
        b->gConnString.clear();
        b->gProveedor.clear();
        b->gEsAdmin = false;
    }
    core::gTablaConfig = QStringLiteral("ta_configuracion");
}

// A fresh folder with a business database "empresa.db"; the program folder and
// the database folder point at it while the fixture lives.
class BaseDePrueba : public ::testing::Test {
protected:
    void SetUp() override {
        ReiniciaBases();
        carpeta = QDir(qEnvironmentVariable("REPARTOS_TEST_DIR")).filePath(
            QStringLiteral("inicio-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QDir().mkpath(carpeta);
        ruta = carpeta + QStringLiteral("/empresa.db");
        EjecutaCrudo(ruta, EsquemaBase());
        qputenv("REPARTOS_CARPETA_PROGRAMA", carpeta.toLocal8Bit());
        db::AjustesBaseDatos().carpetaBaseDatos = carpeta;
        proceso->nombreEjecutable = QStringLiteral("repartos");
        data::Instalacion() = data::AjustesInstalacion();
        salidas.clear();
        // The end of the program is recorded, the connection form is cancelled and
        // the lookups are left unprepared, unless a test says otherwise.
        fin->termina = [this](int codigo) { salidas << codigo; };
        servicios::Registra<data::FinPrograma>(fin);
        servicios::Registra<data::FormularioAcceso>(forma);
        servicios::Registra<core::Consultas>(lookups);
    }
    void TearDown() override {
        ReiniciaBases();
        app::CableaPrograma();
        qunsetenv("REPARTOS_CARPETA_PROGRAMA");
        db::AjustesBaseDatos().carpetaBaseDatos.clear();
    }

    // Connects gBaseDatos to the test database as the user.
    void Conecta(const QString& usuario = QStringLiteral("OPER1")) {
        data::DB_Dll& b = data::gBaseDatos();
        b.gServidor = QStringLiteral("sqlite");
        b.gDBName = ruta;
        b.gUsuario = usuario;
        b.gUserPassWord = QStringLiteral("x");
        b.OpenServerADODB(false, 3, QString(), true, false);
        ASSERT_TRUE(b.gOpenFlag);
    }

    QStringList Consulta(const QString& sql) const { return Filas(ruta, sql); }

    // The process as start-up reads it: the executable "repartos", the rest real.
    prueba::ProcesoPropio proceso;
    QString carpeta;
    QString ruta;
    QList<int> salidas;
    std::shared_ptr<prueba::FinDe> fin = std::make_shared<prueba::FinDe>();
    std::shared_ptr<prueba::FormularioDe> forma = std::make_shared<prueba::FormularioDe>();
    std::shared_ptr<prueba::ConsultasDe> lookups = std::make_shared<prueba::ConsultasDe>();
};

}  // namespace prueba_inicio
