/*
 * Builds the order ticket as raw printer bytes, with no database or port access. ArmaTicketComanda
 * feeds a Ticket in a fixed order: optional headers, date and table, optional voucher and
 * customer, items, total, kitchen or bar marks, optional footer, then the paper cut. Each Modo
 * call sets the print mode and alignment for the lines that follow it. Each item uses one of three
 * layouts: the filtered one for kitchen and bar, the two-line one, or the one-line one with
 * quantity, price and amount.
 */
#include "order_printer/ticket_comanda.h"

#include "platform/inhouse/utilgeneral.h"
#include "platform/inhouse/windows1252.h"
#include "platform/runtime.h"

namespace order_printer {

// ESC ! n sets the print mode, then CR, then ESC a m sets the justification; Modo(32, 1) gives
// double width, centred.
QByteArray Modo(int n, int m) {
    QByteArray b;
    b += ESC; b += '!'; b += char(n); b += CR;
    b += ESC; b += 'a'; b += char(m);
    return b;
}

QByteArray Corte() {
    QByteArray b;
    b += GS; b += 'V'; b += char(0);
    return b;
}

namespace {

constexpr int kAnchoLinea = 34;
// Filtered item lines cut descriptions into pieces of 27 characters.
constexpr int kAnchoDescripcion = kAnchoLinea - 7;
// Used as Ancho for item lines: 33 - 9 = 24 characters of text, then "$ " and a 7-wide amount, 33
// in all.
constexpr double kAnchoItem = 33;

// Accumulates the ticket's bytes; every line is encoded to Windows-1252 and ended with LF alone.
class Ticket {
public:
    void Modo(int n, int m) { bytes_ += order_printer::Modo(n, m); }
    void Linea(const QString& t = QString()) {
        bytes_ += w1252::Codifica(t);
        bytes_ += order_printer::LF;
    }
    void Lineas(int n) { for (int i = 0; i < n; ++i) Linea(); }
    void Corte() { bytes_ += order_printer::Corte(); }
    QByteArray bytes_;
};

// A column value read as the ticket reads every value: Null as the empty text, then the amount.
double Valor(const QVariant& v) { return gUtilGeneral().ValorMoneda(gUtilGeneral().NoNuloTexto(v)); }

// The difference of two columns as they are held: Null in either gives Null, read as 0.
double Diferencia(const QVariant& a, const QVariant& b) {
    // Null or invalid on either side yields 0, so the item counts as nothing left and is skipped.
    if (rt::IsNull(a) || rt::IsNull(b) || !a.isValid() || !b.isValid()) return 0;
    return Valor(a) - Valor(b);
}

QString Bracket(double cantidad, double precio) {
    return QStringLiteral("[") + NumeroComandera(cantidad) + QStringLiteral(" X $ ") + NumeroComandera(precio) +
           QStringLiteral("]");
}

// Kitchen and bar line: the quantity, two blanks, then the description in up to three 27-character
// pieces, with the later pieces indented six blanks. A 60-character description prints 27, 27 and
// 6 characters; anything past 81 is dropped.
void LineaItemFiltrada(Ticket& t, double cantidad, const QString& descripcion) {
    t.Linea(NumeroComandera(cantidad) + QStringLiteral("  ") + descripcion.left(kAnchoDescripcion));
    const QString blancos(6, QLatin1Char(' '));
    if (descripcion.size() > kAnchoDescripcion) t.Linea(blancos + descripcion.mid(kAnchoDescripcion, kAnchoDescripcion));
    if (descripcion.size() > 2 * kAnchoDescripcion)
        t.Linea(blancos + descripcion.mid(2 * kAnchoDescripcion, kAnchoDescripcion));
}

}  // namespace

// Rounded to two decimals first, then formatted with at least one integer digit and exactly two
// decimals.
QString NumeroComandera(double valor) { return rt::Format(rt::Round(valor, 2), QStringLiteral("###0.00")); }

bool FlagComandera(const QString& flag) { return flag.compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0; }

QString FormateaLineaComandera(const QString& Texto, double Importe, double Ancho) {
    const UtilGeneral& u = gUtilGeneral();
    // With Ancho 33 the text column is 24 wide, and Texto is cut or padded to fit it.
    const int columna = int(Ancho - 9);
    return u.AlineaIzquierda(Texto.left(columna), columna) + QStringLiteral("$ ") +
           u.AlineaDerecha(NumeroComandera(Importe), 7);
}

QByteArray ArmaTicketComanda(const PedidoComanda& p, const ConfigComandera& c) {
    const UtilGeneral& u = gUtilGeneral();
    // A kitchen or bar ticket drops prices, the total and the footer.
    const bool filtrado = p.cocina || p.barra;
    Ticket t;

    if (FlagComandera(c.ImprimeEncabezado1)) {
        t.Modo(order_printer::ModoDobleAncho, order_printer::AlineaCentro);
        const QString texto = rt::Trim(u.TextoFijo(c.Encabezado1));
        // When the record's header line is empty, the company name supplied by the caller is
        // printed instead.
        t.Linea(texto.isEmpty() ? p.empresa.nombre : texto);
    }
    if (FlagComandera(c.ImprimeEncabezado2)) {
        t.Modo(order_printer::ModoNormal, order_printer::AlineaCentro);
        const QString texto = rt::Trim(u.TextoFijo(c.Encabezado2));
        t.Linea(texto.isEmpty() ? p.empresa.calle + QStringLiteral(" ") + p.empresa.numero + QStringLiteral(" - ") +
                                      p.empresa.localidad
                                : texto);
    }
    t.Modo(order_printer::ModoNormal, order_printer::AlineaDerecha);
    t.Linea();
    t.Linea(rt::Format(p.ahora, QStringLiteral("dd/mm/yy")) + QStringLiteral(" ") +
            rt::Format(p.ahora, QStringLiteral("hh:nn")));
    t.Linea(QStringLiteral("MESA:") + rt::Trim(p.cabecera.transporte) + QStringLiteral("  Mozo:") +
            rt::Trim(u.AlineaIzquierda(p.cabecera.mozo, 15)));
    if (FlagComandera(c.ImprimeComprobante)) {
        t.Modo(order_printer::ModoNormal, order_printer::AlineaDerecha);
        t.Linea(p.TC + QStringLiteral(" ") + p.IdComprobante);
    }
    if (FlagComandera(c.ImprimeCliente)) {
        t.Modo(order_printer::ModoNormal, order_printer::AlineaIzquierda);
        t.Linea(rt::Trim(p.cabecera.nombre));
        t.Lineas(2);
    }

    const bool dosLineas = FlagComandera(c.ItemDosLineas);
    for (const ItemComanda& it : p.items) {
        const QString descripcion = u.NoNuloTexto(it.descripcion);
        const double precio = Valor(it.importe);
        double cantidad = Valor(it.cantidad);
        const QString talle = u.NoNuloTexto(it.talleDefault);
        // What is left to prepare; nothing left (or more made than ordered) prints nothing.
        if (p.cocina) {
            cantidad = Diferencia(it.cantidad, it.cantidadPreparada);
            if (cantidad <= 0 || !talle.contains(QLatin1Char('C'), Qt::CaseInsensitive)) continue;
        }
        // Bar prints ordered minus CANTIDADAFACTURAR, for items with B. With both flags set, the
        // bar difference replaces the kitchen one, and an item needs both C and B to print.
        if (p.barra) {
            cantidad = Diferencia(it.cantidad, it.cantidadAFacturar);
            if (cantidad <= 0 || !talle.contains(QLatin1Char('B'), Qt::CaseInsensitive)) continue;
        }
        // Weighable articles print their weighed quantity as it stands.
        const double monto = rt::Round(rt::Round(precio * cantidad, 4), 2);
        if (dosLineas) {
            t.Modo(order_printer::ModoNormal, order_printer::AlineaIzquierda);
            if (filtrado) {
                LineaItemFiltrada(t, cantidad, descripcion);
            } else {
                t.Linea(Bracket(cantidad, precio));
                t.Linea(FormateaLineaComandera(descripcion, monto, kAnchoItem));
            }
        } else if (filtrado) {
            LineaItemFiltrada(t, cantidad, descripcion);
        } else {
            // The bracket and the description share the 24-column text part. "[2.00 X $ 3.50] "
            // takes 16 columns, leaving 8 for the description.
            t.Linea(FormateaLineaComandera(Bracket(cantidad, precio) + QStringLiteral(" ") + descripcion, monto,
                                           kAnchoItem));
        }
    }

    t.Lineas(2);
    t.Modo(order_printer::ModoDobleAncho, order_printer::AlineaDerecha);
    // A filtered ticket has a blank line where the total would go.
    if (filtrado)
        t.Linea();
    else
        t.Linea(QStringLiteral("TOTAL $") + u.AlineaDerecha(NumeroComandera(Valor(p.cabecera.importe)), 9));
    t.Linea();
    if (p.cocina) t.Linea(QStringLiteral("** COCINA **"));
    if (p.barra) t.Linea(QStringLiteral("** BARRA **"));
    t.Lineas(2);
    // The footer prints only on a full ticket, and only when its flag is set.
    if (FlagComandera(c.ImprimePie) && !filtrado) {
        t.Modo(order_printer::ModoNormal, order_printer::AlineaCentro);
        t.Linea(rt::Trim(u.TextoFijo(c.Pie)));
    }
    t.Lineas(3);
    t.Corte();
    return t.bytes_;
}

}  // namespace order_printer
