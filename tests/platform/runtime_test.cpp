/*
 * Exercises the rt runtime helpers: case-insensitive text functions with 1-based positions, date
 * parsing and formatting, and number conversion and rounding under the regional settings. It also
 * covers the step handler that retries, skips or stops on a failed step, and the process time-zone
 * setup. Tests that change ConfiguracionRegional call RestablecerRegional at their end, so later
 * tests see the default separators. The zone test puts TZ back as it found it.
 */
#include "platform/runtime.h"

#include <QFileInfo>
#include <ctime>
#include <gtest/gtest.h>
#include <climits>

using namespace rt;

TEST(Texto, CompareIgnoresCase) {
    // Positions are 1-based: "Repartos " is 9 characters long, so "PENDIENTES" starts at 10. A
    // search that finds nothing returns 0, and a start of 3 in "abcabc" skips the first 'b' and
    // finds the one at 5.
    EXPECT_EQ(InStr(QStringLiteral("Repartos PENDIENTES"), QStringLiteral("pend")), 10);
    EXPECT_EQ(InStr(QStringLiteral("abc"), QStringLiteral("x")), 0);
    EXPECT_EQ(InStr(QStringLiteral("abcabc"), QStringLiteral("B"), 3), 5);
    EXPECT_EQ(Replace(QStringLiteral("Select * FROM v_mv_cpte"), QStringLiteral("V_MV_CPTE"), QStringLiteral("x")),
              QStringLiteral("Select * FROM x"));
    EXPECT_TRUE(IgualTexto(QStringLiteral("Ñandú"), QStringLiteral("ñANDÚ")));
    // The start is 1-based, so characters 5 to 12 of "0001000012345A" give "00001234".
    EXPECT_EQ(Mid(QStringLiteral("0001000012345A"), 5, 8), QStringLiteral("00001234"));
    EXPECT_EQ(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_TRUE(Like(QStringLiteral("FACTURA"), QStringLiteral("fac*")));
}

TEST(Fechas, FormsTheProgramUses) {
    struct Caso { const char* texto; bool esFecha; QDate fecha; };
    // Dates are read day first, and two-digit years map to 24→2024 and 99→1999. An impossible day
    // such as 31/02 is rejected rather than rolled over. A month and year with no day is not a
    // date.
    const Caso casos[] = {
        {"01/5/24", true, QDate(2024, 5, 1)},
        {"31/12/2024", true, QDate(2024, 12, 31)},
        {"1/1/99", true, QDate(1999, 1, 1)},
        {"2024-05-31 18:00:00", true, QDate(2024, 5, 31)},
        {"31/02/2024", false, {}},
        {"hola", false, {}},
        {"", false, {}},
        {"12/2024", false, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(IsDate(QString::fromUtf8(c.texto)), c.esFecha);
        if (c.esFecha) EXPECT_EQ(CDate(QString::fromUtf8(c.texto)).date(), c.fecha);
    }
    // IsDate answers false for bad text, while CDate throws ErrorEjecucion on it.
    EXPECT_THROW(CDate(QStringLiteral("hola")), ErrorEjecucion);
    EXPECT_EQ(FechaCero(), QDate(1899, 12, 30));
}

TEST(Formato, DatesAndNumbersUseRegionalSettings) {
    const QDateTime d(QDate(2024, 5, 1), QTime(18, 7, 9));
    // "mm" means month in a date-only pattern but minutes after "hh".
    EXPECT_EQ(Format(d, QStringLiteral("dd/mm/yy")), QStringLiteral("01/05/24"));
    EXPECT_EQ(Format(d, QStringLiteral("dd/mm/yy hh:mm")), QStringLiteral("01/05/24 18:07"));
    EXPECT_EQ(Format(d, QStringLiteral("yyyymmdd")), QStringLiteral("20240501"));
    // In the pattern, '.' and ',' are placeholders. The output uses the regional separators, which
    // default to ',' for decimals and '.' for thousands.
    EXPECT_EQ(Format(1234567.891, QStringLiteral("#,##0.00")), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(Format(-5.5, QStringLiteral("0.00")), QStringLiteral("-5,50"));
    EXPECT_EQ(Format(7, QStringLiteral("0000")), QStringLiteral("0007"));
    ConfiguracionRegional().separadorDecimal = QLatin1Char('.');
    ConfiguracionRegional().separadorMiles = QLatin1Char(',');
    EXPECT_EQ(Format(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1,234.50"));
    RestablecerRegional();
}

// The general date (no format): the date, with the time only when there is one,
// in the regional separator; years outside four digits as the format writes them.
TEST(Formato, GeneralDate) {
    // Each case checks that a time of 00:00:00 is dropped while a single second keeps it. Years
    // outside four digits are written with their own digit count, as 999 and 10000 show.
    const struct {
        QDateTime fecha;
        const char* texto;
    } casos[] = {
        {QDateTime(QDate(2024, 5, 1), QTime(18, 7, 9)), "01/05/2024 18:07:09"},
        {QDateTime(QDate(2024, 12, 31), QTime(0, 0)), "31/12/2024"},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1)), "30/12/1899 00:00:01"},
        {QDateTime(QDate(999, 1, 2), QTime(0, 0)), "02/01/999"},
        {QDateTime(QDate(10000, 1, 2), QTime(3, 4, 5)), "02/01/10000 03:04:05"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(Format(c.fecha), QString::fromUtf8(c.texto));
        // CStr of a date variant must give the same text as Format with no pattern.
        EXPECT_EQ(CStr(QVariant(c.fecha)), QString::fromUtf8(c.texto));
    }
    EXPECT_EQ(Format(QDate(2024, 5, 1)), QStringLiteral("01/05/2024"));
    ConfiguracionRegional().separadorFecha = QLatin1Char('-');
    // Only the date separator changes; the time keeps ':'.
    EXPECT_EQ(Format(QDateTime(QDate(2024, 5, 1), QTime(8, 0))), QStringLiteral("01-05-2024 08:00:00"));
    RestablecerRegional();
}

// Numbers as text: whole numbers as their digits, whatever their width.
TEST(Numeros, CStrDeEnteros) {
    // 9007199254740993 is 2^53+1, which no double holds exactly, so the text must come from the
    // integer itself. The double 3.0 prints as "3" with no decimals.
    const struct {
        QVariant valor;
        const char* texto;
    } casos[] = {
        {QVariant(0), "0"}, {QVariant(-7), "-7"}, {QVariant(INT_MAX), "2147483647"}, {QVariant(INT_MIN), "-2147483648"},
        {QVariant(qlonglong(9007199254740993LL)), "9007199254740993"}, {QVariant(qlonglong(LLONG_MIN)), "-9223372036854775808"},
        {QVariant(uint(4000000000u)), "4000000000"}, {QVariant(short(-3)), "-3"}, {QVariant(3.0), "3"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(CStr(c.valor), QString::fromUtf8(c.texto));
    }
}

TEST(Numeros, ValAndConversions) {
    // Val reads the leading number after blanks and always takes '.' as the decimal point, so
    // "12,5" stops at the comma and gives 12. CDbl uses the regional separators instead, and it
    // throws on text.
    EXPECT_DOUBLE_EQ(Val(QStringLiteral(" 12.5abc")), 12.5);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("12,5")), 12.0);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("x")), 0.0);
    EXPECT_DOUBLE_EQ(CDbl(QStringLiteral("1.234,56")), 1234.56);
    EXPECT_THROW(CDbl(QStringLiteral("abc")), ErrorEjecucion);
    // Halves round to even: 2.5→2 and 3.5→4. 2.675 is stored as a binary value just below itself,
    // yet two places must give 2.68.
    EXPECT_DOUBLE_EQ(Round(2.5), 2.0);
    EXPECT_DOUBLE_EQ(Round(3.5), 4.0);
    EXPECT_DOUBLE_EQ(Round(2.675, 2), 2.68);
    EXPECT_TRUE(IsNull(Null()));
    EXPECT_FALSE(IsNull(Empty()));
    EXPECT_TRUE(IsEmpty(Empty()));
}

TEST(Pasos, HandlerRetriesContinuesOrLeaves) {
    // Answer 4 runs the step again, 5 goes on with the next, anything else leaves.
    for (int respuesta : {4, 5, 3}) {
        SCOPED_TRACE(respuesta);
        int intentos = 0, despues = 0, preguntas = 0;
        Manejador h([&](const ErrorEjecucion& e) {
            EXPECT_EQ(e.Number, 3704);
            return ++preguntas == 1 ? respuesta : 5;
        });
        const bool siguio = h.Todos({
            [&] { if (++intentos == 1) throw ErrorEjecucion(3704, QStringLiteral("cerrado")); },
            [&] { ++despues; },
        });
        EXPECT_EQ(intentos, respuesta == 4 ? 2 : 1);
        EXPECT_EQ(siguio, respuesta != 3);
        EXPECT_EQ(despues, respuesta != 3 ? 1 : 0);
    }
    int hechos = 0;
    // A step that throws does not stop the steps after it.
    IgnorarCadaPaso({[&] { throw ErrorEjecucion(5, QString()); }, [&] { ++hechos; }});
    EXPECT_EQ(hechos, 1);
}

// The process names the default zone file once: local times keep their zone.
TEST(ZonaHoraria, TheDefaultZoneFileIsNamedOnceWithTheSameOffsets) {
    // TZ and whether it was set are saved so the test can restore them at its end. The offsets are
    // taken with TZ unset, and dates in July and January are used so both halves of the year are
    // compared.
    const QByteArray antes = qgetenv("TZ");
    const bool habia = qEnvironmentVariableIsSet("TZ");
    qunsetenv("TZ");
    // tzset makes the C library read TZ again after each change.
    tzset();
    const QDateTime invierno(QDate(2026, 7, 1), QTime(12, 0)), verano(QDate(2026, 1, 15), QTime(23, 59, 59));
    const int o1 = invierno.offsetFromUtc(), o2 = verano.offsetFromUtc();
    rt::FijarZonaHorariaDelProceso();
    if (QFileInfo::exists(QStringLiteral("/etc/localtime"))) EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    tzset();
    EXPECT_EQ(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), o1);
    EXPECT_EQ(QDateTime(QDate(2026, 1, 15), QTime(23, 59, 59)).offsetFromUtc(), o2);
    // A zone the user chose is left alone.
    qputenv("TZ", "America/Argentina/Buenos_Aires");
    rt::FijarZonaHorariaDelProceso();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("America/Argentina/Buenos_Aires"));
    if (habia) qputenv("TZ", antes);
    else qunsetenv("TZ");
    tzset();
}
