// INSERT and UPDATE texts built from the program-wide field-value list.
#include "data/sql_builders.h"
#include "impresion.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

using data::AgregaCampoValor, data::ArmaInsertValores, data::ArmaSentencia, data::LiteralSQL, data::TieneApostrofe,
      data::gCamposSQL;

namespace {

class Constructores : public ::testing::Test {
protected:
    // gCamposSQL is program-wide, and one test below changes the regional separators. Clearing
    // both before and after each test keeps one test's pairs and settings out of the next.
    void SetUp() override { gCamposSQL.clear(); rt::RestablecerRegional(); }
    void TearDown() override { gCamposSQL.clear(); rt::RestablecerRegional(); }
};

TEST_F(Constructores, AgregaCampoValorLiteralesYNull) {
    // Each row gives a value, a type text and the literal stored. "null" in any case becomes Null
    // whatever the type, but " NULL" with a leading space is quoted as text. An empty value of
    // type "@" becomes 0. An empty or unknown type keeps the value as written.
    struct { const char* valor; const char* tipo; const char* literal; } casos[] = {
        {"abc", "'", "'abc'"},
        {"null", "'", "Null"},
        {"Null", "@", "Null"},
        {"NULL", "", "Null"},
        {" NULL", "'", "' NULL'"},
        {"1.234,5", "@", "1234.5"},
        {"1234.5", "@", "1234.5"},
        {"", "@", "0"},
        {"-3,25", "@", "-3.25"},
        {"abc", "", "abc"},
        {"GETDATE()", "x", "GETDATE()"},
    };
    for (const auto& c : casos) {
        // The last argument true starts the list anew, so each iteration leaves exactly one pair.
        AgregaCampoValor(QStringLiteral("a"), QString::fromUtf8(c.valor), QString::fromUtf8(c.tipo), true);
        ASSERT_EQ(gCamposSQL.size(), 1);
        EXPECT_EQ(gCamposSQL[0].Campo, QStringLiteral("a"));
        EXPECT_EQ(gCamposSQL[0].Valor, QString::fromUtf8(c.literal)) << c.valor << " " << c.tipo;
    }
}

// The caller's own variable loses its apostrophes ("D'Angelo" becomes "DAngelo"), and the stored
// literal is built from the stripped text.
TEST_F(Constructores, AgregaCampoValorQuitaApostrofesDelLlamador) {
    QString valor = QStringLiteral("D'Angelo");
    AgregaCampoValor(QStringLiteral("Nombre"), valor, QStringLiteral("'"), true);
    EXPECT_EQ(valor, QStringLiteral("DAngelo"));
    EXPECT_EQ(gCamposSQL[0].Valor, QStringLiteral("'DAngelo'"));

    QString otro = QStringLiteral("x");
    // With false the pair is appended, giving two. The call with true at the next step discards
    // both and leaves only its own pair.
    AgregaCampoValor(QStringLiteral("b"), otro, QStringLiteral("'"), false);
    ASSERT_EQ(gCamposSQL.size(), 2);
    EXPECT_EQ(gCamposSQL[1].Campo, QStringLiteral("b"));
    AgregaCampoValor(QStringLiteral("c"), QStringLiteral("y"), QStringLiteral("'"), true);
    EXPECT_EQ(gCamposSQL.size(), 1);
}

// Unlike AgregaCampoValor, LiteralSQL doubles an apostrophe instead of dropping it. A null becomes
// NULL, or 0 when the type is "@".
TEST_F(Constructores, LiteralSQL) {
    EXPECT_EQ(LiteralSQL(QStringLiteral("abc")), QStringLiteral("'abc'"));
    EXPECT_EQ(LiteralSQL(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(LiteralSQL(rt::Null()), QStringLiteral("NULL"));
    EXPECT_EQ(LiteralSQL(rt::Null(), QStringLiteral("@")), QStringLiteral("0"));
    // With '.' as the decimal separator and ',' for thousands, "1,234.5" reads as 1234.5. TearDown
    // restores the defaults.
    rt::ConfiguracionRegional().separadorDecimal = QLatin1Char('.');
    rt::ConfiguracionRegional().separadorMiles = QLatin1Char(',');
    EXPECT_EQ(LiteralSQL(QStringLiteral("1,234.5"), QStringLiteral("@")), QStringLiteral("1234.5"));
}

TEST_F(Constructores, ArmaSentenciaInsertYUpdate) {
    AgregaCampoValor(QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("@"), true);
    AgregaCampoValor(QStringLiteral("b"), QStringLiteral("x"), QStringLiteral("'"), false);
    // Each ArmaSentencia call appends its statement and then an empty string. Starting from one
    // empty entry, the list has 3 entries after the INSERT, 5 after the UPDATE and 7 after the
    // next.
    QStringList sentencias{QString()};
    QString condicion = QStringLiteral("id = 5");
    ArmaSentencia(gCamposSQL, sentencias, QStringLiteral("T"), false, condicion, true);
    EXPECT_EQ(sentencias, (QStringList{QString(), QStringLiteral("INSERT INTO T (a,b) VALUES (1,'x')"), QString()}));
    EXPECT_EQ(condicion, QStringLiteral("id = 5"));

    // Building an UPDATE rewrites condicion in place to " WHERE id = 5", which is why two spaces
    // come before WHERE in the statement.
    ArmaSentencia(gCamposSQL, sentencias, QStringLiteral("T"), true, condicion, true);
    EXPECT_EQ(sentencias.size(), 5);
    EXPECT_EQ(sentencias[3], QStringLiteral("UPDATE T SET a = 1,b = 'x'  WHERE id = 5"));
    EXPECT_EQ(sentencias[4], QString());
    EXPECT_EQ(condicion, QStringLiteral(" WHERE id = 5"));

    // A condition that already says where is used as it stands.
    QString propia = QStringLiteral("where id = 5");
    // With the last argument false, the list is not kept: one empty pair is left in it, as checked
    // below.
    ArmaSentencia(gCamposSQL, sentencias, QStringLiteral("T"), true, propia, false);
    EXPECT_EQ(sentencias[5], QStringLiteral("UPDATE T SET a = 1,b = 'x' where id = 5"));
    EXPECT_EQ(propia, QStringLiteral("where id = 5"));

    // Not kept: one empty pair remains, so a pair added without Nuevo follows it.
    ASSERT_EQ(gCamposSQL.size(), 1);
    EXPECT_TRUE(gCamposSQL[0].Campo.isEmpty());
    // Appending after the empty pair makes the next INSERT begin its column and value lists with a
    // comma.
    AgregaCampoValor(QStringLiteral("c"), QStringLiteral("2"), QStringLiteral("@"), false);
    ArmaSentencia(gCamposSQL, sentencias, QStringLiteral("T"), false, QString(), true);
    EXPECT_EQ(sentencias[7], QStringLiteral("INSERT INTO T (,c) VALUES (,2)"));
}

TEST_F(Constructores, ArmaInsertValoresYListaVacia) {
    AgregaCampoValor(QStringLiteral("Linea"), QStringLiteral("1"), QStringLiteral("@"), true);
    AgregaCampoValor(QStringLiteral("Texto"), QStringLiteral("Null"), QStringLiteral("'"), false);
    QString texto = QStringLiteral("INSERT INTO AUX_MV_CPTE ");
    // Here false keeps both pairs. With true, as at the next call, the list is erased entirely,
    // unlike ArmaSentencia, which leaves one empty pair.
    ArmaInsertValores(texto, gCamposSQL, false);
    EXPECT_EQ(texto, QStringLiteral("INSERT INTO AUX_MV_CPTE (Linea,Texto) VALUES (1,Null)"));
    EXPECT_EQ(gCamposSQL.size(), 2);

    QString otro = QStringLiteral("INSERT INTO T ");
    ArmaInsertValores(otro, gCamposSQL, true);
    EXPECT_TRUE(gCamposSQL.isEmpty());

    // An erased list cannot grow without starting anew, nor build anything.
    QString valor = QStringLiteral("a'b");
    // Appending to an erased list without starting anew raises error 9. The caller's value keeps
    // its apostrophe, so the check comes before any stripping.
    EXPECT_EQ(NumeroError([&] { AgregaCampoValor(QStringLiteral("x"), valor, QStringLiteral("'"), false); }), 9);
    EXPECT_EQ(valor, QStringLiteral("a'b"));
    QStringList sentencias;
    EXPECT_EQ(NumeroError([&] { ArmaSentencia(gCamposSQL, sentencias, QStringLiteral("T"), false, QString(), false); }), 9);
    EXPECT_EQ(NumeroError([&] { ArmaInsertValores(otro, gCamposSQL, false); }), 9);
}

// Only the single quote counts as an apostrophe: double quotes and an empty string give false.
TEST_F(Constructores, TieneApostrofe) {
    EXPECT_TRUE(TieneApostrofe(QStringLiteral("D'Angelo")));
    EXPECT_TRUE(TieneApostrofe(QStringLiteral("'")));
    EXPECT_FALSE(TieneApostrofe(QString()));
    EXPECT_FALSE(TieneApostrofe(QStringLiteral("Angelo \"x\"")));
}

}  // namespace
