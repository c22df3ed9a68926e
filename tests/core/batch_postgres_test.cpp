// The batch runner on a real server reached through ODBC (a private PostgreSQL
// cluster): a failure of a later statement of the batch must reach the runner,
// which then rolls the whole batch back.
#include "core/script.h"
#include "platform/dialogs.h"
#include "startup_fixture.h"
#include "support/servidor_postgres.h"

#include <QStringList>

using core::GActualizarDatoScript;
using data::DB_Dll, data::gBaseDatos;

namespace {

class BatchPostgres : public prueba_inicio::BaseDePrueba {
protected:
    void SetUp() override {
        BaseDePrueba::SetUp();
        QString error;
        // installed by scripts/setup: a missing server is a broken fixture
        ASSERT_TRUE(servidor_.Iniciar(&error)) << error.toStdString();
        ASSERT_TRUE(servidor_.Psql(QStringLiteral("CREATE TABLE lote (id INT PRIMARY KEY, nombre VARCHAR(20))")));
        DB_Dll& b = gBaseDatos();
        b.OpenServerADODB(false, 3, servidor_.Cadena(), false, false);
        ASSERT_TRUE(b.gOpenFlag);
    }
    void TearDown() override {
        BaseDePrueba::TearDown();
        servidor_.Detener();
    }
    QString Filas() {
        QString s;
        servidor_.Psql(QStringLiteral("SELECT string_agg(id || ':' || nombre, ',' ORDER BY id) FROM lote"), &s);
        return s.trimmed();
    }
    prueba::ServidorPostgres servidor_;
};

}  // namespace

// The runner joins the statements with line breaks after "BEGIN TRANSACTION ", as
// SQL Server reads them; PostgreSQL needs ";" between statements, so each
// statement here carries its own.
TEST_F(BatchPostgres, ErrorDeUnaSentenciaPosteriorDeshaceElLote) {
    dlg::Respondedor r;
    bool hayError = false;
    long numero = -1;
    QString textoSQL, textoError;
    GActualizarDatoScript({QStringLiteral(";INSERT INTO lote VALUES (1, 'uno');"), QStringLiteral("INSERT INTO lote VALUES (1, 'otra vez');")},
                          hayError, numero, false, false, textoSQL, textoError, false);
    EXPECT_TRUE(hayError);
    EXPECT_EQ(numero, 2627);
    EXPECT_TRUE(textoError.startsWith(QStringLiteral("2627 : "))) << textoError.toStdString();
    EXPECT_EQ(Filas(), QString());   // the first insert is undone too
    // the connection is left usable, outside any transaction
    GActualizarDatoScript({QStringLiteral(";INSERT INTO lote VALUES (1, 'uno');"), QStringLiteral("INSERT INTO lote VALUES (2, 'dos');")},
                          hayError, numero, false, false, textoSQL, textoError, false);
    EXPECT_FALSE(hayError) << textoError.toStdString();
    EXPECT_EQ(Filas(), QStringLiteral("1:uno,2:dos"));
}
