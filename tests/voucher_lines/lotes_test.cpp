// Batch and serial-number lists.
#include <gtest/gtest.h>

#include "fixture.h"
#include "voucher_lines/listas_lotes.h"

using voucher_lines::Cuenta_Series_Lotes, voucher_lines::Cuenta_Series_Y_Lotes, voucher_lines::TextoLotesItem;

// Each case runs the splitter on a pipe-separated text. The expected lists show that entries are
// trimmed and every result ends in one empty entry. A blank or lone-pipe text gives only that
// empty entry. Empty entries between pipes are kept, as "A||B" shows.
TEST(LineasLotes, SeparaLasEntradas) {
    const std::pair<QString, QStringList> casos[] = {
        {"", {""}},
        {"   ", {""}},
        {"|", {""}},
        {"A", {"A", ""}},
        {" A | B ", {"A", "B", ""}},
        {"|A|B|", {"A", "B", ""}},
        {"A||B", {"A", "", "B", ""}},
        {"||A", {"", "A", ""}},
        {"A|   ", {"A", ""}},
    };
    for (const auto& [texto, esperado] : casos) {
        // The list starts with a stale element, so each expectation also proves that the output is
        // replaced rather than appended to.
        QStringList r{"previo"};
        Cuenta_Series_Y_Lotes(texto, r);
        EXPECT_EQ(r, esperado) << '"' << texto.toStdString() << '"';
    }
}

// Batches pair with quantities by position, and a batch is kept (followed by a space) only when
// its quantity is positive. For example, "L1|L2|L3" with "5|0|2" keeps L1 and L3. A batch without
// a quantity is dropped, an extra quantity adds an empty batch, comma decimals count, and the 0xFF
// character is removed from names.
TEST(LineasLotes, EligeLosLotesConCantidad) {
    struct Caso { QString lotes, cantidades, esperado; };
    const Caso casos[] = {
        {"L1|L2|L3", "5|0|2", "L1 L3 "},
        {"L1|L2", "", ""},
        {"L1|L2|L3", "1|2", "L1 L2 "},
        {"L1", "5|7", "L1  "},
        {"", "3", " "},
        {" L1 | L2 ", "1|1", "L1 L2 "},
        {QStringLiteral("L%1 1|L2").arg(QChar(0xFF)), "1|1", "L 1 L2 "},
        {QStringLiteral("L") + QChar(0xFF) + QStringLiteral("1|L2"), "1|1", "L1 L2 "},
        {"L1|L2|L3", "0|-1|x", ""},
        {"L1|L2", "2,5|0,01", "L1 L2 "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Cuenta_Series_Lotes(c.lotes, c.cantidades), c.esperado) << c.lotes.toStdString() << " / " << c.cantidades.toStdString();
}

// For an invoice, the kept batches are joined by single spaces with no trailing space, and the
// result is cut to 50 characters. The credit-note type is matched ignoring case and padding, and
// 0xFF is removed there too.
TEST(LineasLotes, TextoDeLotesDeUnItem) {
    using voucher_lines::TextoLotesItem;
    const QString l51 = QString(51, QLatin1Char('L'));
    EXPECT_EQ(TextoLotesItem("FC", l51, "1"), QString(50, QLatin1Char('L')));
    EXPECT_EQ(TextoLotesItem("FC", QString(50, QLatin1Char('L')), "1"), QString(50, QLatin1Char('L')));
    // a credit note shows its batches whatever the quantities, without separators
    EXPECT_EQ(TextoLotesItem("NC  ", "L1|L2|L3", "0|0|0"), QStringLiteral("L1L2L3"));
    EXPECT_EQ(TextoLotesItem("nc", QStringLiteral("L1|L") + QChar(0xFF) + QStringLiteral("2"), ""), QStringLiteral("L1L2"));
    EXPECT_EQ(TextoLotesItem("FC", "L1|L2|L3", "5|0|2"), QStringLiteral("L1 L3"));
}
