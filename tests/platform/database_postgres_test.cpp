// The ODBC backend against a real server: a private PostgreSQL cluster on
// 127.0.0.1, reached through unixODBC as SQL Server is reached in production.
// No SQL Server can run here; what the layer owes every server (command
// time-out, isolation level, batches walked to their end, transactions that
// span several Execute calls) is checked on this one.
#include "platform/database.h"
#include "platform/database_backend.h"
#include "support/servidor_postgres.h"

#include <gtest/gtest.h>

using db::Connection;

namespace {

class Postgres : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        servidor_ = new prueba::ServidorPostgres;
        if (!servidor_->Iniciar(&error_)) return;
        servidor_->Psql(QStringLiteral("CREATE TABLE lote (id INT PRIMARY KEY, nombre VARCHAR(20))"));
    }
    static void TearDownTestSuite() {
        delete servidor_;
        servidor_ = nullptr;
    }
    void SetUp() override {
        // The server is installed by scripts/setup: its absence is a broken fixture, not a skip.
        ASSERT_TRUE(servidor_ && servidor_->Activo()) << error_.toStdString();
        ASSERT_TRUE(servidor_->Psql(QStringLiteral("DELETE FROM lote")));
        cn_.Open(servidor_->Cadena());
    }
    long Cuenta() {
        auto rs = cn_.Execute(QStringLiteral("SELECT COUNT(*) FROM lote"));
        return rs->Fields().Item(0).Value().toLongLong();
    }
    static rt::ErrorEjecucion Falla(const std::function<void()>& f) {
        try {
            f();
        } catch (const rt::ErrorEjecucion& e) {
            return e;
        }
        ADD_FAILURE() << "no falló";
        return rt::ErrorEjecucion(0, QString());
    }

    static prueba::ServidorPostgres* servidor_;
    static QString error_;
    Connection cn_;
};
prueba::ServidorPostgres* Postgres::servidor_ = nullptr;
QString Postgres::error_;

TEST_F(Postgres, TiempoDeComandoAgotadoDejaLaConexionUsable) {
    cn_.setCommandTimeout(1);
    const rt::ErrorEjecucion e = Falla([&] { cn_.Execute(QStringLiteral("SELECT pg_sleep(5)")); });
    EXPECT_EQ(e.Number, db::err::TiempoAgotado) << e.Description.toStdString();
    ASSERT_GE(cn_.errors().Count(), 1);
    EXPECT_EQ(cn_.errors()[0].Number, db::err::TiempoAgotado);
    // the next command runs, and its success starts a new error list
    auto rs = cn_.Execute(QStringLiteral("SELECT 41 + 1"));
    EXPECT_EQ(rs->Fields().Item(0).Value().toInt(), 42);
    EXPECT_EQ(cn_.errors().Count(), 0);
    // without a time-out the same wait is allowed to end
    cn_.setCommandTimeout(0);
    EXPECT_NO_THROW(cn_.Execute(QStringLiteral("SELECT pg_sleep(1.5)")));
}

TEST_F(Postgres, NivelDeAislamientoLlegaAlServidor) {
    auto nivel = [&] { return cn_.Execute(QStringLiteral("SHOW transaction_isolation"))->Fields().Item(0).Value().toString(); };
    EXPECT_EQ(nivel(), "read committed");
    cn_.setIsolationLevel(db::adXactSerializable);
    EXPECT_EQ(nivel(), "serializable");
    cn_.setIsolationLevel(db::adXactReadUncommitted);
    EXPECT_EQ(nivel(), "read uncommitted");
    // set before Open, as start-up does
    Connection otra;
    otra.setIsolationLevel(db::adXactReadUncommitted);
    otra.Open(servidor_->Cadena());
    EXPECT_EQ(otra.Execute(QStringLiteral("SHOW transaction_isolation"))->Fields().Item(0).Value().toString(), "read uncommitted");
    otra.BeginTrans();
    EXPECT_EQ(otra.Execute(QStringLiteral("SHOW transaction_isolation"))->Fields().Item(0).Value().toString(), "read uncommitted");
    otra.RollbackTrans();
}

TEST_F(Postgres, LoteSumaLosRegistrosDeTodasSusSentencias) {
    long n = 0;
    cn_.Execute(QStringLiteral("INSERT INTO lote VALUES (1, 'a'); INSERT INTO lote VALUES (2, 'b'), (3, 'c'); "
                               "UPDATE lote SET nombre = 'x' WHERE id >= 1"),
                &n);
    EXPECT_EQ(n, 6);
    // rows of the first row set; the counts of the other statements still add up
    auto rs = cn_.Execute(QStringLiteral("SELECT id FROM lote ORDER BY id; DELETE FROM lote WHERE id = 3"), &n);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(Cuenta(), 2);
    cn_.Execute(QStringLiteral("UPDATE lote SET nombre = 'y' WHERE id = 99"), &n);
    EXPECT_EQ(n, 0);
}

TEST_F(Postgres, ErrorDeLaSegundaSentenciaDelLoteSeInforma) {
    const rt::ErrorEjecucion e = Falla([&] {
        cn_.Execute(QStringLiteral("INSERT INTO lote VALUES (1, 'a'); INSERT INTO lote VALUES (1, 'otra vez')"));
    });
    EXPECT_EQ(e.Number, db::err::Integridad);
    EXPECT_EQ(e.NativeError, db::err::NativoDuplicado);
    ASSERT_GE(cn_.errors().Count(), 1);
    EXPECT_EQ(cn_.errors()[0].NativeError, db::err::NativoDuplicado);
    const rt::ErrorEjecucion s = Falla([&] { cn_.Execute(QStringLiteral("SELECT 1; SELEC 2")); });
    EXPECT_EQ(s.Number, db::err::ErrorSintaxis);
    const rt::ErrorEjecucion t = Falla([&] { cn_.Execute(QStringLiteral("SELECT 1; SELECT * FROM no_existe")); });
    EXPECT_EQ(t.Number, db::err::TablaInexistente);
}

TEST_F(Postgres, TransaccionesQueAbarcanVariasEjecuciones) {
    // the program's own words, each in its own Execute
    cn_.Execute(QStringLiteral("BEGIN TRANSACTION"));
    cn_.Execute(QStringLiteral("INSERT INTO lote VALUES (1, 'a')"));
    EXPECT_EQ(Cuenta(), 1);
    Connection otra;
    otra.Open(servidor_->Cadena());
    EXPECT_EQ(otra.Execute(QStringLiteral("SELECT COUNT(*) FROM lote"))->Fields().Item(0).Value().toInt(), 0);
    cn_.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(Cuenta(), 0);
    // the connection's methods
    cn_.BeginTrans();
    cn_.Execute(QStringLiteral("INSERT INTO lote VALUES (2, 'b')"));
    cn_.Execute(QStringLiteral("INSERT INTO lote VALUES (3, 'c')"));
    EXPECT_EQ(otra.Execute(QStringLiteral("SELECT COUNT(*) FROM lote"))->Fields().Item(0).Value().toInt(), 0);
    cn_.CommitTrans();
    EXPECT_EQ(otra.Execute(QStringLiteral("SELECT COUNT(*) FROM lote"))->Fields().Item(0).Value().toInt(), 2);
    cn_.BeginTrans();
    cn_.Execute(QStringLiteral("DELETE FROM lote"));
    cn_.RollbackTrans();
    EXPECT_EQ(Cuenta(), 2);
}

TEST_F(Postgres, ValoresLeidosConSuTipo) {
    auto rs = cn_.Execute(QStringLiteral("SELECT 7 AS n, 2.5::float8 AS r, 'Pérez'::varchar AS t, NULL::int AS nada, "
                                         "TIMESTAMP '2026-12-16 08:05:00' AS f, true AS b"));
    EXPECT_EQ(rs->Fields().Item("n").Value().toInt(), 7);
    EXPECT_DOUBLE_EQ(rs->Fields().Item("r").Value().toDouble(), 2.5);
    EXPECT_EQ(rs->Fields().Item("t").Value().toString(), QString::fromUtf8("Pérez"));
    EXPECT_TRUE(rs->Fields().Item("nada").IsNull());
    EXPECT_EQ(rs->Fields().Item("f").Value().toDateTime(), QDateTime(QDate(2026, 12, 16), QTime(8, 5)));
    EXPECT_TRUE(rs->Fields().Item("b").Value().toBool());
}

}  // namespace
