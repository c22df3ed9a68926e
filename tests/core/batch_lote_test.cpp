// The batch text and the judgement of the connection's error list.
#include "core/script.h"

#include <gtest/gtest.h>

using core::AnalizaErroresLote, core::ArmaLoteScript, core::EntradaErrorLote, core::ResultadoLote;

// Blank and null statements are dropped, and an all-blank list gives no text at all. Otherwise the
// header "BEGIN TRANSACTION " is followed by three "\r" and each kept statement by one "\r";
// statements keep their blanks, as " B " shows.
TEST(BatchLote, TextoDelLote) {
    EXPECT_EQ(ArmaLoteScript({QStringLiteral("  "), QString(), QStringLiteral(" ")}), QString());
    EXPECT_EQ(ArmaLoteScript({QStringLiteral("A")}), QStringLiteral("BEGIN TRANSACTION \r\r\rA\r"));
    EXPECT_EQ(ArmaLoteScript({QStringLiteral("A"), QStringLiteral(" "), QStringLiteral(" B ")}),
              QStringLiteral("BEGIN TRANSACTION \r\r\rA\r B \r"));
}

TEST(BatchLote, TodosLosErroresSeInforman) {
    const QVector<EntradaErrorLote> tres{
        {2627, -2147217873, QStringLiteral("clave duplicada"), QStringLiteral("23000")},
        {547, -2147217873, QStringLiteral("conflicto de referencia"), QStringLiteral("23000")},
        {3621, -2147217873, QStringLiteral("se terminó la instrucción"), QStringLiteral("01000")},
        {8152, -2147217873, QStringLiteral("truncado"), QStringLiteral("22001")},
    };
    // Neither ignore flag is set, so every error is reported in full.
    const ResultadoLote r = AnalizaErroresLote(tres, false, false);
    EXPECT_TRUE(r.hayError);
    EXPECT_EQ(r.numeroError, 2627);
    // Every error, the last one included; the informational message is not one.
    EXPECT_EQ(r.textoError, QStringLiteral("2627 : clave duplicada\r\n547 : conflicto de referencia\r\n8152 : truncado\r\n"));
    // With nothing ignored, the log text equals the operator text.
    EXPECT_EQ(r.textoLog, r.textoError);
}

// Entries whose number is 0 are not errors, whatever their SQLSTATE.
TEST(BatchLote, AvisosNoHacenFallar) {
    const QVector<EntradaErrorLote> avisos{
        {0, 0, QStringLiteral("Changed database context to 'EMPRESA'."), QStringLiteral("01000")},
        {0, 0, QStringLiteral("aviso"), QString()},
    };
    const ResultadoLote r = AnalizaErroresLote(avisos, false, false);
    EXPECT_FALSE(r.hayError);
    EXPECT_EQ(r.numeroError, 0);
    EXPECT_TRUE(r.textoError.isEmpty());
}

TEST(BatchLote, DuplicadoYRestriccionIgnorados) {
    const QVector<EntradaErrorLote> dup{{2627, -2147217873, QStringLiteral("clave duplicada"), QStringLiteral("23000")}};
    const QVector<EntradaErrorLote> ref{{547, -2147217873, QStringLiteral("referencia"), QStringLiteral("23000")}};
    // With the second flag set, a 2627 still fails the batch but yields only the bare message and
    // no log text.
    ResultadoLote r = AnalizaErroresLote(dup, true, false);
    EXPECT_TRUE(r.hayError);
    EXPECT_EQ(r.numeroError, 2627);
    EXPECT_EQ(r.textoError, QStringLiteral("clave duplicada"));
    EXPECT_TRUE(r.textoLog.isEmpty());
    // The third flag does not cover 2627: the full text and a log text come back.
    r = AnalizaErroresLote(dup, false, true);
    EXPECT_EQ(r.textoError, QStringLiteral("2627 : clave duplicada\r\n"));
    EXPECT_FALSE(r.textoLog.isEmpty());
    // The third flag makes a 547 give the bare message and no log text.
    r = AnalizaErroresLote(ref, false, true);
    EXPECT_EQ(r.textoError, QStringLiteral("referencia"));
    EXPECT_TRUE(r.textoLog.isEmpty());
}
