#pragma once
// The suite's display formats: date and time format texts, amounts with the
// company's decimals, and minutes as hours.

#include <QString>
#include <QVariant>

namespace core {

// Format texts for rt::Format.
QString FormatoFechaHora();  // "dd/mm/yy hh:mm"
QString FormatoFecha();      // "dd/mm/yy"
QString FormatoHora();       // "hh:mm"

// An amount as printed on vouchers. Decimales: -3 the text unchanged; -2 none;
// -1 the company's setting (gCantidadDecimales, whose 0 and -2 mean as here);
// 0 the regional currency digits; 1 or more that many. Halves go to the even
// digit. SeparadorMiles groups thousands. Regional separators.
// A code that asks for a negative count of decimals raises run-time error 5;
// a Decimales that is not a number, error 13.
QString FmtMoneda(const QString& Importe, const QVariant& Decimales, bool SeparadorMiles);
// The same for a number already read (as FmtMoneda of its text when the text
// reads back as the same number, e.g. a whole number); -3 gives its text.
QString FmtMonedaValor(double Importe, const QVariant& Decimales, bool SeparadorMiles);

// Minutes as hours: "hh" separator "mm" (at least two digits each, one leading
// "-" for negative minutes), the separator being the setting "SeparadorHora"
// (blank: ":"; ForzarDosPuntos: always ":"). With the setting "." the result is
// decimal hours such as "1.50" or ".50", and Horas and MinutosResto are left
// unchanged. Minutes that are not a number raise run-time error 13.
QString FmtHoras(const QVariant& Minutos, long& Horas, long& MinutosResto, bool ForzarDosPuntos = false);

}  // namespace core
