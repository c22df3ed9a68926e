/*
 * Checks the text formatters: the date and time pattern strings, FmtMoneda across decimal codes,
 * the company decimals setting and the regional separators, FmtHoras with its separator read from
 * settings, and the Spanish wording of NumeroALetras and EnteroALetras. The fixture resets the
 * regional settings and gCantidadDecimales both before and after each test, so a case that changes
 * separators or the setting cannot affect the next test. The Letras tests do not use this fixture,
 * so NumeroALetras resets the regional settings itself.
 */
#include "core/formatos.h"
#include "app/cableado.h"
#include "support/servicios_prueba.h"
#include "core/globales.h"
#include "core/letras.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

using core::EnteroALetras, core::FmtHoras, core::FmtMoneda, core::FormatoFecha, core::FormatoFechaHora,
      core::FormatoHora, core::NumeroALetras, core::gCantidadDecimales;
using data::Ajustes;

namespace {

// Restores the regional settings, the company's decimals and the settings reader.
class FormatosTest : public ::testing::Test {
protected:
    // Most FmtMoneda cases use a single blank in gCantidadDecimales as their "no setting" value,
    // so each test starts from that value.
    void SetUp() override {
        rt::RestablecerRegional();
        gCantidadDecimales = QStringLiteral(" ");
    }
    void TearDown() override {
        rt::RestablecerRegional();
        gCantidadDecimales = QStringLiteral(" ");
        // This runs after the resets and puts back the program's wiring, which removes the Ajustes
        // that separadorHora may have registered.
        app::CableaPrograma();
    }
    // Registers an Ajustes whose Cfg returns valor for the SeparadorHora key and one blank for
    // every other key, so each FmtHoras case controls only the separator.
    void separadorHora(const QString& valor) {
        servicios::Registra<Ajustes>(std::make_shared<prueba::AjustesDe>([valor](const QString& clave) {
            return clave == QLatin1String("SeparadorHora") ? valor : QStringLiteral(" ");
        }));
    }
};

}  // namespace

// mm is the month after dd and the minutes after hh, so 1 May 2024 at 9:07 formats as 01/05/24
// 09:07.
TEST_F(FormatosTest, FormatTexts) {
    EXPECT_EQ(FormatoFechaHora(), QStringLiteral("dd/mm/yy hh:mm"));
    EXPECT_EQ(FormatoFecha(), QStringLiteral("dd/mm/yy"));
    EXPECT_EQ(FormatoHora(), QStringLiteral("hh:mm"));
    EXPECT_EQ(rt::Format(QDateTime(QDate(2024, 5, 1), QTime(9, 7)), FormatoFechaHora()), QStringLiteral("01/05/24 09:07"));
}

// The second argument is a code, not only a count. A positive code is the number of digits. Code 0
// takes the regional currency digits (2 after the reset). Code -1 takes gCantidadDecimales, or the
// regional digits when the setting is a blank. Code -2 rounds to whole units. Code -3 returns the
// text unchanged. Rounding is half-to-even on the decimal value.
TEST_F(FormatosTest, FmtMonedaWithEveryDecimalsCodeAndSeparatorChoice) {
    struct Caso { const char* importe; int decimales; bool miles; const char* cantidad; const char* esperado; };
    // Worked cases: 0,125 gives 0,12 because 2 is even, while 0,135 and 2,675 round up to the even
    // digits 4 and 8. -0,004 rounds to zero and loses its sign. An empty amount counts as 0. A
    // setting of "-2" under code -1 behaves like code -2, and "2 " with its trailing blank still
    // reads as 2.
    const Caso casos[] = {
        {"1234,5", -2, true, " ", "1.234"},       // the half goes to the even digit
        {"1235,5", -2, true, " ", "1.236"},
        {"1234,5", -2, false, " ", "1234"},
        {"1234,5", 2, false, " ", "1234,50"},
        {"1234,5", 2, true, " ", "1.234,50"},
        {"0", 2, false, " ", "0,00"},
        {"0,125", 2, false, " ", "0,12"},
        {"0,135", 2, false, " ", "0,14"},
        {"2,675", 2, false, " ", "2,68"},
        {"1234567,891", 3, true, " ", "1.234.567,891"},
        {"12,5", 6, false, " ", "12,500000"},
        {"-1234,5", 1, true, " ", "-1.234,5"},
        {"-0,004", 2, false, " ", "0,00"},
        {"1234,5", 0, false, " ", "1234,50"},     // regional currency digits
        {"", 2, false, " ", "0,00"},
        {"1234,5", -1, false, " ", "1234,50"},    // setting missing: regional digits
        {"1234,5", -1, false, "-2", "1234"},
        {"1234,5", -1, false, "3", "1234,500"},
        {"1234,5", -1, true, "2 ", "1.234,50"},
        {"no es número", -3, true, " ", "no es número"},
        {"1234,5", -3, true, " ", "1234,5"},
    };
    for (const auto& c : casos) {
        // Code -1 reads the setting when FmtMoneda is called, so the setting is assigned before
        // each call.
        gCantidadDecimales = QString::fromUtf8(c.cantidad);
        EXPECT_EQ(FmtMoneda(QString::fromUtf8(c.importe), c.decimales, c.miles), QString::fromUtf8(c.esperado))
            << c.importe << " dec " << c.decimales << " miles " << c.miles << " setting '" << c.cantidad << "'";
    }
    // Other regional separators; 0 decimals never ends with a separator.
    rt::ConfiguracionRegional().separadorDecimal = QLatin1Char('.');
    rt::ConfiguracionRegional().separadorMiles = QLatin1Char(',');
    // Code 0 now means zero digits. 1234567,5 rounds half-to-even to 1234568, and no decimal
    // separator is left at the end.
    rt::ConfiguracionRegional().digitosMoneda = 0;
    // The amount text is parsed with the regional decimal point, so "1234567.5" is read as a
    // fraction once the point is the separator.
    EXPECT_EQ(FmtMoneda(QStringLiteral("1234567.5"), 2, true), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(FmtMoneda(QStringLiteral("1234567.5"), 0, true), QStringLiteral("1,234,568"));
}

// A setting of -5 must make both code -4 and code -1 raise rt::ErrorEjecucion number 5 instead of
// returning text.
TEST_F(FormatosTest, FmtMonedaRejectsNegativeDecimalCounts) {
    gCantidadDecimales = QStringLiteral("-5");
    for (int codigo : {-4, -1}) {
        try {
            FmtMoneda(QStringLiteral("1"), codigo, false);
            // This is reached only if FmtMoneda returned normally.
            ADD_FAILURE() << "code " << codigo;
        } catch (const rt::ErrorEjecucion& e) {
            EXPECT_EQ(e.Number, 5);
        }
    }
}

// A separator of one blank, or an empty one, produces ':'. Any other character is used as given,
// unless forzar replaces it with ':'. minutos may be a number or text. Text such as "90,4" keeps
// only the whole minutes.
TEST_F(FormatosTest, FmtHorasWithEachSeparator) {
    struct Caso { const char* separador; bool forzar; QVariant minutos; const char* esperado; long horas; long resto; };
    // Worked cases: 6005 minutes is 100 hours and 5 minutes, so the hour field can grow past two
    // digits. -90 gives horas -1 and resto -30, but the text carries one sign. -5 gives horas 0
    // and resto -5.
    const Caso casos[] = {
        {" ", false, 90, "01:30", 1, 30},
        {" ", false, 6005, "100:05", 100, 5},
        {" ", false, 5, "00:05", 0, 5},
        {"", false, 0, "00:00", 0, 0},
        {" ", false, -90, "-01:30", -1, -30},   // one leading sign
        {" ", false, -5, "-00:05", 0, -5},
        {" ", false, QStringLiteral("90,4"), "01:30", 1, 30},
        {"h", false, 90, "01h30", 1, 30},
        {"h", true, 90, "01:30", 1, 30},
        {".", true, 90, "01:30", 1, 30},
    };
    for (const auto& c : casos) {
        separadorHora(QString::fromUtf8(c.separador));
        // Both outputs start at 77, so a case only passes if FmtHoras wrote them.
        long horas = 77, resto = 77;
        EXPECT_EQ(FmtHoras(c.minutos, horas, resto, c.forzar), QString::fromUtf8(c.esperado)) << c.separador << " " << c.esperado;
        EXPECT_EQ(horas, c.horas) << c.esperado;
        EXPECT_EQ(resto, c.resto) << c.esperado;
    }
    // Decimal hours: Horas and MinutosResto untouched, always a point.
    separadorHora(QStringLiteral("."));
    // With '.' and forzar off, the result is decimal hours. 90 minutes is 1.50, and 30 minutes is
    // .50 with no leading zero.
    long horas = 77, resto = 78;
    EXPECT_EQ(FmtHoras(90, horas, resto), QStringLiteral("1.50"));
    EXPECT_EQ(FmtHoras(30, horas, resto), QStringLiteral(".50"));
    EXPECT_EQ(horas, 77);
    EXPECT_EQ(resto, 78);
    // Minutes that cannot be read as a number must raise error 13.
    try {
        FmtHoras(QStringLiteral("abc"), horas, resto);
        ADD_FAILURE() << "minutes that are not a number";
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, 13);
    }
}

// This test runs outside the fixture, so it resets the regional settings itself and a comma is the
// decimal separator. With a second argument of 0, cents are written as NN/100 after "con". A null
// QVariant leaves out the currency word.
TEST(Letras, NumeroALetras) {
    rt::RestablecerRegional();
    const QString pesos = QStringLiteral("Pesos");
    struct Caso { const char* numero; bool moneda; const char* esperado; };
    // "1234" with no fraction still gets "con 00/100". Written zero cents ("1234,00"), or cents
    // that round to zero ("1234,004"), drop the cents part. Blanks inside the number are ignored.
    // "-0,00" loses its sign, but "-0,50" keeps it. The largest accepted value is 999999999999,99.
    const Caso casos[] = {
        {"1234,5", true, "mil doscientos treinta y cuatro Pesos con 50/100"},
        {"1234", true, "mil doscientos treinta y cuatro Pesos con 00/100"},
        {"1234,00", true, "mil doscientos treinta y cuatro Pesos"},
        {"1234,004", true, "mil doscientos treinta y cuatro Pesos"},
        {"0,75", true, "cero Pesos con 75/100"},
        {"-21,1", true, "menos veintiun Pesos con 10/100"},
        {"15", false, "quince con 00/100"},
        {"1 234,05", true, "mil doscientos treinta y cuatro Pesos con 05/100"},
        {"-0,50", true, "menos cero Pesos con 50/100"},    // the sign is kept below one
        {"-0,00", true, "cero Pesos"},
        {"999999999999,99", true,
         "novecientos noventa y nueve mil novecientos noventa y nueve millones novecientos noventa y nueve mil "
         "novecientos noventa y nueve Pesos con 99/100"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NumeroALetras(QString::fromUtf8(c.numero), 0, c.moneda ? QVariant(pesos) : QVariant(), QStringLiteral("Centavos")),
                  QString::fromUtf8(c.esperado))
            << c.numero;
    // Other values of the second argument change the layout. 12 gives "con 0", and 20 adds a
    // trailing blank.
    EXPECT_EQ(NumeroALetras(QStringLiteral("15"), 12), QStringLiteral("quince con 0"));
    EXPECT_EQ(NumeroALetras(QStringLiteral("1"), 20, pesos), QStringLiteral("un Pesos con 00/100 "));
    // From 1000000000000 upward, with either sign and with or without cents, the call raises error
    // 6.
    for (const char* grande : {"1000000000000", "1000000000000,50", "-2500000000000"}) {
        try {
            NumeroALetras(QString::fromUtf8(grande), 0, pesos);
            ADD_FAILURE() << grande << " must not be written in words";
        } catch (const rt::ErrorEjecucion& e) {
            EXPECT_EQ(e.Number, 6);
        }
    }
}

// Only the whole part is written. -0,5, non-numeric text and empty text all give "cero". The short
// form "un" is used at the end of a number and before "mil" (101 is "ciento un", 21000 is
// "veintiun mil"). 100 on its own is "cien", but 101 is "ciento".
TEST(Letras, EnteroALetras) {
    const struct { const char* numero; const char* esperado; } casos[] = {
        {"0", "cero"}, {"100", "cien"}, {"101", "ciento un"}, {"110", "ciento diez"}, {"116", "ciento dieciseis"},
        {"1000", "mil"}, {"1001", "mil un"}, {"21000", "veintiun mil"}, {"100000", "cien mil"},
        {"1000000", "un millón"}, {"1500000", "un millón quinientos mil"}, {"2000000", "dos millones"},
        {"2001000", "dos millones un mil"}, {"1000000000", "mil millones"}, {"15", "quince"}, {"11", "once"},
        {"20", "veinte"}, {"99", "noventa y nueve"}, {"555", "quinientos cincuenta y cinco"},
        {"-21", "menos veintiun"}, {"-0,5", "cero"}, {"abc", "cero"}, {"", "cero"},
    };
    for (const auto& c : casos) EXPECT_EQ(EnteroALetras(QString::fromUtf8(c.numero)), QString::fromUtf8(c.esperado)) << c.numero;
}
