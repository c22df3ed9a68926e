// The test fake behind Connection/Recordset: what other test folders rely on.
#include "support/fake_database.h"

#include <gtest/gtest.h>

using db::Connection;
using db::Recordset;

TEST(BaseFalsa, RegistraSentenciasTransaccionesYAfectados) {
    // The fake is put in use through UsarBaseFalsa before the Connection opens; afterwards its
    // registro holds what the connection sent.
    auto base = std::make_shared<prueba::BaseFalsa>();
    prueba::UsarBaseFalsa uso(base);
    // Statements starting with UPDATE report 3 affected rows, and any SQL containing the FROM text
    // gets the two rows below.
    base->ResponderAfectados("^UPDATE", 3);
    base->Responder("FROM TA_CONFIGURACION", prueba::BaseFalsa::Filas({"Clave", "Valor"}, {{"NOMBRE", "Repartos SA"}, {"CALLE", rt::Null()}}));
    Connection c;
    c.Open("Provider=SQLOLEDB;Server=srv;Database=DEMO;UId=u;Pwd=p;");
    long n = 0;
    c.BeginTrans();
    c.Execute("UPDATE T SET A = 1", &n);
    c.CommitTrans();
    EXPECT_EQ(n, 3);
    Recordset rs;
    rs.Open("SELECT * FROM TA_CONFIGURACION", c);
    ASSERT_FALSE(rs.Eof());
    // Field names match whatever their case, and rt::Null() in the fake's rows reads as a null
    // field.
    EXPECT_EQ(rs("valor").Value().toString(), "Repartos SA");
    rs.MoveNext();
    EXPECT_TRUE(rs("VALOR").IsNull());
    rs.Close();
    // Only SQL reaches sentencias; the transaction calls are logged apart, in the order they were
    // made.
    EXPECT_EQ(base->registro->sentencias, QStringList({"UPDATE T SET A = 1", "SELECT * FROM TA_CONFIGURACION"}));
    EXPECT_EQ(base->registro->transacciones, QStringList({"BeginTrans", "CommitTrans"}));
    EXPECT_EQ(base->registro->afectados.first(), 3);
}

// Each injected fault changes the next matching call. The test checks which faults throw, which
// only add an entry to Errors, and how that list behaves.
TEST(BaseFalsa, InyectaFallas) {
    auto base = std::make_shared<prueba::BaseFalsa>();
    prueba::UsarBaseFalsa uso(base);
    Connection c;
    base->YaAbierta();
    // 3705 (already open) comes from the layer itself, so it leaves Errors empty and the
    // Connection can still be opened afterwards.
    try { c.Open("Provider=SQLOLEDB;Server=srv"); FAIL(); } catch (const rt::ErrorEjecucion& e) { EXPECT_EQ(e.Number, 3705); }
    EXPECT_EQ(c.errors().Count(), 0);
    c.Open("Provider=SQLOLEDB;Server=srv");

    // A lost link throws Fallo and leaves the provider's SQLState 08S01 in Errors.
    base->PerderConexion();
    Recordset rs;
    try { rs.Open("SELECT 1", c); FAIL(); } catch (const rt::ErrorEjecucion& e) { EXPECT_EQ(e.Number, db::err::Fallo); }
    ASSERT_EQ(c.errors().Count(), 1);
    EXPECT_EQ(c.errors()[0].SQLState, "08S01");
    c.errors().Clear();

    // A truncation, native 8152, is only recorded: Execute returns without throwing.
    base->Truncado(true);
    c.Execute("INSERT INTO T VALUES ('xxxxxxxx')");
    ASSERT_EQ(c.errors().Count(), 1);
    EXPECT_EQ(c.errors()[0].NativeError, 8152);

    // A duplicate key throws Integridad with SQL Server's native 2627.
    base->Duplicado();
    try { c.Execute("INSERT INTO T VALUES (1)"); FAIL(); } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, db::err::Integridad);
        EXPECT_EQ(e.NativeError, 2627);
    }

    base->Responder("FROM T", prueba::BaseFalsa::Filas({"A"}, {{1}}));
    rs.Open("SELECT A FROM T", c);
    base->EdicionPendiente();
    // The pending edit fails only the first Close with 3219; the second Close works, which shows
    // the fault applies to one call.
    try { rs.Close(); FAIL(); } catch (const rt::ErrorEjecucion& e) { EXPECT_EQ(e.Number, 3219); }
    rs.Close();
    EXPECT_EQ(rs.State(), db::adStateClosed);
}
