// Core services that read the program-wide database object: the server's date,
// and launching a sibling with the object's connection.
#include "core/archivos.h"
#include "platform/database_backend.h"
#include "app/cableado.h"
#include "support/servicios_prueba.h"
#include "core/globales.h"
#include "core/lanzador.h"
#include "data/db_dll.h"
#include "support/entorno_temporal.h"
#include "platform/database.h"
#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

using core::FechaServidor, core::MenuExes, core::gUsuarioLogeado, core::gUtilizarFechaDia;
using data::Ajustes, data::DB_Dll, data::gBaseDatos;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// Creates a SQLite database with one table. Installs a settings reader over ajustes_, which looks
// keys up in upper case and returns one blank for a missing key. Then opens the program-wide
// gBaseDatos connection with a password that contains shell characters.
class ServiciosBase : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = CarpetaUnica(S("servicios_base"));
        entorno_.Fija("REPARTOS_CARPETA_PROGRAMA", carpeta_);
        ruta_ = carpeta_ + S("/empresa.db");
        db::CrearBaseSQLite(ruta_, S(
            "CREATE TABLE v_ta_unidadNegocio (codigo varchar(4) COLLATE CI, razon_social varchar(60), cuit varchar(13));"));
        servicios::Registra<Ajustes>(std::make_shared<prueba::AjustesDe>([this](const QString& clave) {
            const auto i = ajustes_.find(clave.toUpper());
            return i == ajustes_.end() ? S(" ") : i->second;
        }));
        DB_Dll& g = gBaseDatos();
        g.gCnn = std::make_shared<db::Connection>();
        g.gProveedor.clear();
        g.gServidor = S("sqlite");
        g.gDBName = ruta_;
        g.gUsuario = S("oper");
        g.gUserPassWord = S("cl@ve; $(x)");
        g.OpenServerADODB(false, 3, QString(), false, false);
        // The tests below need this open connection, so the fixture stops here if it failed.
        ASSERT_TRUE(g.gOpenFlag);
    }
    // Replaces the connection with a new unopened one and clears the server, database, user and
    // password, so this connection does not reach other tests.
    void TearDown() override {
        app::CableaPrograma();
        gUtilizarFechaDia = false;
        DB_Dll& g = gBaseDatos();
        g.gCnn = std::make_shared<db::Connection>();
        g.gOpenFlag = false;
        g.gServidor.clear();
        g.gDBName.clear();
        g.gUsuario.clear();
        g.gUserPassWord.clear();
    }

    QString carpeta_, ruta_;
    EntornoTemporal entorno_;
    std::map<QString, QString> ajustes_;
    dlg::Respondedor resp_;
};

TEST_F(ServiciosBase, FechaServidor) {
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime f = FechaServidor();
    // The server time comes back with no milliseconds, so the lower bound trims antes to whole
    // seconds.
    EXPECT_EQ(f.time().msec(), 0);
    EXPECT_GE(f, antes.addMSecs(-antes.time().msec()));
    EXPECT_LE(f, QDateTime::currentDateTime().addSecs(1));

    // Without a usable connection: the operator date of the settings, when in use
    // and valid; otherwise the workstation's clock.
    gBaseDatos().gCnn->Close();
    ajustes_ = {{S("FECHAOPERHASTA"), S("15/03/2024")}};
    gUtilizarFechaDia = true;
    // Each call on the closed connection shows one box. The Abort answer queued here lets the call
    // go on to its fallback.
    resp_.Responde(dlg::vbAbort);
    EXPECT_EQ(FechaServidor(), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    // A blank operator date falls back to the workstation clock.
    ajustes_ = {{S("FECHAOPERHASTA"), S(" ")}};
    resp_.Responde(dlg::vbAbort);
    EXPECT_GE(FechaServidor(), antes);
    gUtilizarFechaDia = false;
    // With gUtilizarFechaDia off, even a valid operator date is ignored.
    ajustes_ = {{S("FECHAOPERHASTA"), S("15/03/2024")}};
    resp_.Responde(dlg::vbAbort);
    EXPECT_GE(FechaServidor(), antes);
}

// With no connection argument, MenuExes takes the server, database, user and password from
// gBaseDatos. @Caja=1 is gCaja's value at this point.
TEST_F(ServiciosBase, MenuExesConLaConexionDelObjeto) {
    const QString salida = carpeta_ + S("/salida.txt");
    QFile f(carpeta_ + S("/hermano.sh"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done;"
                           " printf '%s\\n' \"$REPARTOS_DB_PASSWORD\"; } > '%1.tmp' && mv '%1.tmp' '%1'\n")
                .arg(salida).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    gUsuarioLogeado = S("OPER1");
    QString programa = S("SHELL:hermano.sh"), parametro = S("ALTA CLIENTES");
    long long resultado = 0;
    MenuExes(programa, parametro, resultado);
    // The line is built during the call, so the global can be cleared straight after it.
    gUsuarioLogeado.clear();
    EXPECT_NE(resultado, 0);
    // "ALTA" is dropped up to the first blank, and the caller's variable receives "CLIENTES".
    EXPECT_EQ(parametro, S("CLIENTES"));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(salida) && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QFile leido(salida);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(leido.readAll()),
              S(" ; @server=sqlite; @dbname=") + ruta_ +
                  S("; @usuario=oper; @ParametroAdicional=CLIENTES; vexa@ ; @UsuarioLogeado = OPER1; @Caja=1;\n"
                    "cl@ve; $(x)\n"));
    EXPECT_TRUE(resp_.Cajas().empty());
}

}  // namespace
