/*
 * Each connection-form test gets a temporary folder set as the program folder through
 * REPARTOS_CARPETA_PROGRAMA, the same temporary root as the database folder, and an empresa.db
 * SQLite file whose ta_usuarios table holds an admin row. The global DB_Dll is reset before and
 * after each test, and the previous environment variable and database folder are put back in
 * TearDown. Tests change `registro` to choose the registration login and desktop, and script every
 * box through `resp`.
 */
#pragma once
// Fixture of the connection-form tests: a program folder of its own, an embedded
// SQLite database with the users table, and the form installed as the database
// object's connection form. Every box is answered by dlg::Respondedor.

#include <QByteArray>
#include "platform/database_backend.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include "data/bases.h"
#include "data/db_dll.h"
#include "data/frmacceso.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/inhouse/utilgeneral.h"
#include "support/servicios_prueba.h"

inline QString S(const char* s) { return QString::fromUtf8(s); }

class FrmAccesoPrueba : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        carpeta = dir.path() + S("/programa");
        QDir().mkpath(carpeta);
        // An unset variable is kept as nullopt so TearDown can unset it again, rather than leave
        // it set to an empty value.
        entornoAnterior = qEnvironmentVariableIsSet("REPARTOS_CARPETA_PROGRAMA")
                              ? std::optional<QByteArray>(qgetenv("REPARTOS_CARPETA_PROGRAMA"))
                              : std::nullopt;
        qputenv("REPARTOS_CARPETA_PROGRAMA", carpeta.toLocal8Bit());
        carpetaBasesAnterior = db::AjustesBaseDatos().carpetaBaseDatos;
        db::AjustesBaseDatos().carpetaBaseDatos = dir.path();
        // Clears any BASES.TXT path or port left by an earlier test, so this test reads its own
        // program folder.
        data::gRutaBases.clear();
        data::gPuertoBases.clear();
        registro->escritorio = dir.path() + S("/Escritorio");
        // Tests later change registro->login and registro->escritorio while this stays installed.
        enRegistro = std::make_unique<servicios::Sustituto<data::EntornoRegistro>>(registro);
        rutaBase = CreaBase(S("empresa"));
        // Runs after CreaBase, so each test starts on a new, unopened connection with every name
        // cleared.
        Reinicia();
    }
    void TearDown() override {
        Reinicia();
        enRegistro.reset();
        data::gRutaBases.clear();
        db::AjustesBaseDatos().carpetaBaseDatos = carpetaBasesAnterior;
        if (entornoAnterior) qputenv("REPARTOS_CARPETA_PROGRAMA", *entornoAnterior);
        else qunsetenv("REPARTOS_CARPETA_PROGRAMA");
    }
    // Puts a new Connection in gCnn and clears the flags and every connection field, so nothing
    // opened by one test reaches the next.
    static void Reinicia() {
        data::DB_Dll& g = data::gBaseDatos();
        g.gCnn = std::make_shared<db::Connection>();
        g.gOpenFlag = false;
        g.gEsAdmin = false;
        g.gProveedor.clear();
        g.gServidor.clear();
        g.gDBName.clear();
        g.gUsuario.clear();
        g.gUserPassWord.clear();
        g.gConnString.clear();
    }
    // A SQLite database `nombre`.db beside the others, with the users table.
    QString CreaBase(const QString& nombre) {
        const QString ruta = QDir(dir.path()).filePath(nombre + S(".db"));
        // The one admin row, flagged as administrator, is the user the tests connect with.
        db::CrearBaseSQLite(ruta, S("CREATE TABLE ta_usuarios (nombre varchar(30), Administrador int);"
                                     "INSERT INTO ta_usuarios VALUES ('admin', 1);"));
        return ruta;
    }
    QString RutaBases() const { return carpeta + S("/BASES.TXT"); }
    void EscribeBases(const QByteArray& contenido) {
        QFile f(RutaBases());
        // ASSERT_TRUE only leaves this helper on failure; the calling test goes on running.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenido);
    }
    QByteArray LeeArchivo(const QString& ruta) const {
        QFile f(ruta);
        // A missing file reads as an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString carpeta;
    QString rutaBase;
    QString carpetaBasesAnterior;
    std::optional<QByteArray> entornoAnterior;
    // Records every box shown (Cajas) and answers them as each test scripts with AtiendeModal or
    // Responde.
    dlg::Respondedor resp;
    // The registration's login (none: the connection is not tried) and desktop.
    std::shared_ptr<prueba::EntornoRegistroDe> registro = std::make_shared<prueba::EntornoRegistroDe>();
    std::unique_ptr<servicios::Sustituto<data::EntornoRegistro>> enRegistro;
};
