// The order ticket's bytes, built from the rules of the ticket by hand here
// (mode sequences, lines, cut) and compared byte for byte.
#include "order_printer/ticket_comanda.h"
#include "platform/inhouse/windows1252.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

using order_printer::ArmaTicketComanda, order_printer::ConfigComandera, order_printer::FormateaLineaComandera,
      order_printer::ItemComanda, order_printer::NumeroComandera, order_printer::PedidoComanda;

namespace {

// The expected bytes, written independently of the code under test.
QByteArray M(int n, int m) { return QByteArray("\x1b!") + char(n) + '\r' + QByteArray("\x1b" "a") + char(m); }
// Encodes the text as Windows-1252 and ends the printed line with a line feed.
QByteArray L(const QString& t = QString()) { return w1252::Codifica(t) + '\n'; }
// The zero is appended as a char, so the array keeps it as its last byte.
QByteArray Corte() { return QByteArray("\x1dV", 2) + char(0); }

// The bytes as readable text, one printed line per text line, control bytes as <n>.
std::string Visible(const QByteArray& b) {
    std::string s;
    for (char c : b) {
        const auto u = static_cast<unsigned char>(c);
        // A line feed shows as <10> and starts a new text line, so a failing comparison lists
        // printed lines. Other control bytes and Windows-1252 letters such as ñ show as their
        // number.
        if (u == 10) s += "<10>\n";
        else if (u < 32 || u >= 127) s += "<" + std::to_string(u) + ">";
        else s += c;
    }
    return s;
}
// Compares the readable forms, so a failure prints lines instead of raw bytes.
#define EXPECT_BYTES(a, b) EXPECT_EQ(Visible(a), Visible(b))

// Thirty characters, more than the 24 description columns of a 33-character item line.
const QString k30 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");

ConfigComandera Config(bool dosLineas) {
    ConfigComandera c;
    c.ClaveEstacion = QStringLiteral("PC|oper");
    c.Nombre = QStringLiteral("Cocina");
    c.Puerto = QStringLiteral("COM3 ");
    c.ImprimeEncabezado1 = QStringLiteral("S");
    // Padded to 150 as text fields arrive from the file; the ticket prints them trimmed.
    c.Encabezado1 = QStringLiteral("Parrilla Doña Rosa").leftJustified(150);
    // A lower-case flag still counts. With a blank Encabezado2, the second line is built from
    // empresa: "Av. Pellegrini" + " " + "1520" + " - " + "Rosario".
    c.ImprimeEncabezado2 = QStringLiteral("s");
    c.Encabezado2 = QString(150, QLatin1Char(' '));
    c.ImprimeComprobante = QStringLiteral("S");
    c.ImprimeCliente = QStringLiteral("S");
    c.ImprimePie = QStringLiteral("S");
    c.Pie = QStringLiteral("Gracias por su visita").leftJustified(150);
    c.ItemDosLineas = dosLineas ? QStringLiteral("S") : QStringLiteral("N");
    return c;
}

ItemComanda Item(const QString& d, double cant, double precio, const QString& talle = QString(),
                 QVariant preparada = 0.0, QVariant servida = 0.0) {
    ItemComanda i;
    i.descripcion = d;
    i.cantidad = cant;
    i.cantidadPreparada = preparada;
    i.cantidadAFacturar = servida;
    i.importe = precio;
    i.talleDefault = talle;
    // Prepared and served default to zero.
    i.pesable = rt::Null();
    return i;
}

PedidoComanda Pedido() {
    PedidoComanda p;
    p.TC = QStringLiteral("PE");
    p.IdComprobante = QStringLiteral("000100000042X");
    p.ahora = QDateTime(QDate(2026, 12, 16), QTime(21, 5));
    // Blanks around the table number and customer name are trimmed. The long waiter name is cut,
    // so the line reads "MESA:12  Mozo:Carlos Gómez de", 29 characters.
    p.cabecera.transporte = QStringLiteral(" 12 ");
    p.cabecera.mozo = QStringLiteral("Carlos Gómez del Campo Alto");
    p.cabecera.nombre = QStringLiteral(" Familia Pérez ");
    // The printed total comes from this header value, not from the items.
    p.cabecera.importe = QStringLiteral("1234.5");
    // The first empresa field is never printed.
    p.empresa = {QStringLiteral("no se usa"), QStringLiteral("Av. Pellegrini"), QStringLiteral("1520"),
                 QStringLiteral("Rosario")};
    p.items = {Item(k30, 2, 150)};
    return p;
}

// Lines before the items of the full ticket built from Pedido() and Config().
QByteArray Encabezado() {
    // Full ticket header: first header in mode 32, address, a blank line, date as dd/MM/yy hh:mm,
    // table and waiter, type and id, then the customer and two blanks.
    return M(32, 1) + L(QStringLiteral("Parrilla Doña Rosa")) + M(0, 1) + L(QStringLiteral("Av. Pellegrini 1520 - Rosario")) +
           M(0, 2) + L() + L(QStringLiteral("16/12/26 21:05")) + L(QStringLiteral("MESA:12  Mozo:Carlos Gómez de")) +
           M(0, 2) + L(QStringLiteral("PE 000100000042X")) + M(0, 0) + L(QStringLiteral("Familia Pérez")) + L() + L();
}
// After the items: two blanks, the total in mode 32, three blanks, the footer, three blanks and
// the cut.
QByteArray PieCompleto(const QString& total) {
    return L() + L() + M(32, 2) + L(total) + L() + L() + L() + M(0, 1) + L(QStringLiteral("Gracias por su visita")) +
           L() + L() + L() + Corte();
}
// Kitchen and bar tickets print no total and no footer. The mark appears two lines below the blank
// total line, followed by five blanks and the cut.
QByteArray PieFiltrado(const QString& marca) {
    return L() + L() + M(32, 2) + L() + L() + L(marca) + L() + L() + L() + L() + L() + Corte();
}

class TicketTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::ConfiguracionRegional().separadorDecimal = QLatin1Char('.');
        rt::ConfiguracionRegional().separadorMiles = QLatin1Char(',');
    }
    void TearDown() override { rt::RestablecerRegional(); }
};

}  // namespace

TEST_F(TicketTest, ItemLineOfAFullTicket) {
    // 24 description columns, "$ " and a 7-character amount: "ABCDEFGHIJKLMNOPQRSTUVWX" + "$ " + "
    // 300.00" = 33.
    EXPECT_EQ(FormateaLineaComandera(k30, 300, 33), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX$  300.00"));
    EXPECT_EQ(FormateaLineaComandera(QStringLiteral("Flan"), 4.5, 33), QStringLiteral("Flan                    $    4.50"));
    // An amount wider than its 7 characters is printed whole.
    EXPECT_EQ(FormateaLineaComandera(QStringLiteral("Vino"), 123456.5, 33),
              QStringLiteral("Vino                    $ 123456.50"));
    rt::RestablecerRegional();  // the Argentine comma
    EXPECT_EQ(FormateaLineaComandera(k30, 300, 33), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX$  300,00"));
    EXPECT_EQ(NumeroComandera(-1), QStringLiteral("-1,00"));
}

TEST_F(TicketTest, FullTicketTwoLineItems) {
    const QByteArray b = ArmaTicketComanda(Pedido(), Config(true));
    // With two-line items, an extra M(0, 0) precedes the items, and the quantity-and-price bracket
    // gets its own line above the 24-column item line.
    const QByteArray esperado = Encabezado() + M(0, 0) + L(QStringLiteral("[2.00 X $ 150.00]")) +
                                L(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX$  300.00")) +
                                PieCompleto(QStringLiteral("TOTAL $  1234.50"));
    EXPECT_BYTES(b, esperado);
    EXPECT_TRUE(b.contains(char(0xF1)));  // the ñ as one Windows-1252 byte
}

TEST_F(TicketTest, FullTicketOneLineItems) {
    PedidoComanda p = Pedido();
    p.items.append(Item(QStringLiteral("Vino Malbec"), 1, 123456.5));
    p.cabecera.importe = QStringLiteral("1234567.5");
    // One-line items share the 24 description columns with the bracket. "[2.00 X $ 150.00] " takes
    // 18, leaving "ABCDEF"; "[1.00 X $ 123456.50] " takes 21, leaving "Vin".
    const QByteArray esperado = Encabezado() + L(QStringLiteral("[2.00 X $ 150.00] ABCDEF$  300.00")) +
                                L(QStringLiteral("[1.00 X $ 123456.50] Vin$ 123456.50")) +
                                PieCompleto(QStringLiteral("TOTAL $1234567.50"));
    EXPECT_BYTES(ArmaTicketComanda(p, Config(false)), esperado);
}

TEST_F(TicketTest, KitchenTicketPrintsWhatIsLeftToPrepare) {
    const QString d28 = k30.left(28);
    const QString d100 = QString(k30 + k30 + k30 + k30).left(100);
    PedidoComanda p = Pedido();
    // The kitchen ticket prints ordered minus prepared for talle containing C in either case.
    // Items with nothing left, more prepared than ordered, or no prepared value are dropped, as
    // are bar-only items and items with a blank talle.
    p.cocina = true;
    p.items = {
        Item(d28, 3, 150, QStringLiteral("pc"), 1.0),                       // 2 left: two lines
        Item(QStringLiteral("Ya salió"), 3, 100, QStringLiteral("C"), 3.0),  // nothing left
        Item(QStringLiteral("De más"), 3, 100, QStringLiteral("C"), 4.0),    // more made than ordered
        Item(QStringLiteral("Sin dato"), 3, 100, QStringLiteral("C"), rt::Null()),
        Item(QStringLiteral("Cerveza"), 2, 100, QStringLiteral("B"), 0.0),   // the bar's
        Item(QStringLiteral("Sin puesto"), 2, 100, QString(), 0.0),
        Item(d100, 1, 150, QStringLiteral("CB"), 0.0),                       // three lines, 82.. lost
    };
    ConfigComandera c = Config(false);
    // Without the customer line, no mode sequence follows the type-and-id line before the items.
    c.ImprimeCliente = QStringLiteral("N");
    const QByteArray esperado =
        M(32, 1) + L(QStringLiteral("Parrilla Doña Rosa")) + M(0, 1) + L(QStringLiteral("Av. Pellegrini 1520 - Rosario")) +
        M(0, 2) + L() + L(QStringLiteral("16/12/26 21:05")) + L(QStringLiteral("MESA:12  Mozo:Carlos Gómez de")) +
        M(0, 2) + L(QStringLiteral("PE 000100000042X")) +
        L(QStringLiteral("2.00  ") + d28.left(27)) + L(QStringLiteral("      ") + d28.mid(27)) +
        L(QStringLiteral("1.00  ") + d100.left(27)) + L(QStringLiteral("      ") + d100.mid(27, 27)) +
        L(QStringLiteral("      ") + d100.mid(54, 27)) + PieFiltrado(QStringLiteral("** COCINA **"));
    EXPECT_BYTES(ArmaTicketComanda(p, c), esperado);
}

TEST_F(TicketTest, BarTicketTwoLineLayout) {
    PedidoComanda p = Pedido();
    // The bar ticket counts ordered minus served for talle containing B, lower case included:
    // water 2 − 1 = 1, while the IPA's 3 − 3 = 0 is dropped.
    p.barra = true;
    p.items = {
        Item(QStringLiteral("Agua mineral"), 2, 1900, QStringLiteral("b"), 0.0, 1.0),
        Item(QStringLiteral("Cerveza IPA"), 3, 4800, QStringLiteral("B"), 0.0, 3.0),   // all served
        Item(QStringLiteral("Bife"), 1, 14500, QStringLiteral("C"), 0.0, 0.0),         // the kitchen's
    };
    // The filtered layout prints quantity and description without prices, even with two-line items
    // set.
    const QByteArray esperado = Encabezado() + M(0, 0) + L(QStringLiteral("1.00  Agua mineral")) +
                                PieFiltrado(QStringLiteral("** BARRA **"));
    EXPECT_BYTES(ArmaTicketComanda(p, Config(true)), esperado);
}

TEST_F(TicketTest, EmptyHeadersAndNoItems) {
    PedidoComanda p = Pedido();
    p.items.clear();
    // What Cfg gives for missing keys: one blank each.
    p.empresa = {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")};
    ConfigComandera c = Config(false);
    // A blank first header still prints as one blank line.
    c.Encabezado1 = QString(150, QLatin1Char(' '));
    // Lower-case "n" and a blank flag both turn their part off.
    c.ImprimeComprobante = QStringLiteral("n");
    c.ImprimeCliente = QStringLiteral(" ");
    c.ImprimePie = QStringLiteral("N");
    // Blank company fields give "    -  ": " " + " " + " " + " - " + " ". Without a footer the
    // total stays, followed by six blanks and the cut.
    const QByteArray esperado = M(32, 1) + L(QStringLiteral(" ")) + M(0, 1) + L(QStringLiteral("    -  ")) + M(0, 2) + L() +
                                L(QStringLiteral("16/12/26 21:05")) + L(QStringLiteral("MESA:12  Mozo:Carlos Gómez de")) +
                                L() + L() + M(32, 2) + L(QStringLiteral("TOTAL $  1234.50")) + L() + L() + L() + L() + L() +
                                L() + Corte();
    EXPECT_BYTES(ArmaTicketComanda(p, c), esperado);
}
