#pragma once
// The order ticket of a restaurant order as the bytes a serial ESC/POS receipt
// printer receives: the full ticket (items with prices, total, footer), the
// kitchen ticket and the bar ticket (only what is still to prepare, no prices).
// Text is Windows-1252, one byte per character.

#include "order_printer/comanderas.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

namespace order_printer {

// ESC/POS sequences, named once.
constexpr char ESC = 27;
constexpr char GS = 29;
constexpr char LF = 10;
constexpr char CR = 13;
constexpr int ModoNormal = 0;
constexpr int ModoDobleAncho = 32;
constexpr int AlineaIzquierda = 0;
constexpr int AlineaCentro = 1;
constexpr int AlineaDerecha = 2;
// ESC ! n, CR, ESC a m: print mode n and justification m.
QByteArray Modo(int n, int m);
// GS V 0: cut the paper.
QByteArray Corte();
// The order's header row (V_MV_CPTE) as read, through NoNulo.
struct CabeceraComanda {
    QString transporte;   // the table
    QString mozo;         // the waiter's name
    QString nombre;       // the customer
    QString importe;      // the order total, as text
};

// One item row (V_MV_CPTEINSUMOS with its article), values as the columns hold them.
struct ItemComanda {
    QVariant descripcion;
    QVariant cantidad;
    QVariant cantidadPreparada;
    QVariant cantidadAFacturar;
    QVariant importe;        // unit price
    QVariant talleDefault;   // "C" kitchen, "B" bar
    QVariant pesable;
};

// The company's name and address from the settings, used where the record's
// header lines are empty (the caller reads them only then).
struct EmpresaComanda {
    QString nombre, calle, numero, localidad;
};

struct PedidoComanda {
    QString TC;
    QString IdComprobante;
    bool cocina = false;
    bool barra = false;
    QDateTime ahora;
    CabeceraComanda cabecera;
    QVector<ItemComanda> items;
    EmpresaComanda empresa;
};

// The item line of a full ticket: the first Ancho-9 characters of Texto padded
// to that width, "$ ", and the amount right-aligned in 7 (a wider amount whole).
QString FormateaLineaComandera(const QString& Texto, double Importe, double Ancho);

// A number rounded to two decimals, regional decimal separator, no padding.
QString NumeroComandera(double valor);

// Whether a one-character flag of the record means yes ("S" in either case).
bool FlagComandera(const QString& flag);

// The whole ticket for the record's options. A pure function: no database, no port.
QByteArray ArmaTicketComanda(const PedidoComanda& pedido, const ConfigComandera& config);

}  // namespace order_printer
