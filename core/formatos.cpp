/*
 * Turns amounts and minutes into display text. FmtMoneda and FmtMonedaValor share decimalesDe,
 * which maps a Decimales code to a count, and formatea, which rounds in integer ten-thousandths so
 * that the half-to-even rule works on exact digits. The company's count comes from
 * gCantidadDecimales through a per-thread cache. FmtHoras reads its separator through the Ajustes
 * service.
 */
#include "core/formatos.h"
#include "data/servicios.h"

#include "core/globales.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <cmath>
#include <cstdlib>

using data::Ajustes;

namespace core {

QString FormatoFechaHora() { return QStringLiteral("dd/mm/yy hh:mm"); }
QString FormatoFecha() { return QStringLiteral("dd/mm/yy"); }
QString FormatoHora() { return QStringLiteral("hh:mm"); }

static QString agrupa(const QString& entero, QChar sep) {
    QString out;
    int cuenta = 0;
    // Walks from the last digit and puts the separator after every third one except at the front:
    // "1234567" with ',' gives "1,234,567", and "123" stays as it is.
    for (qsizetype i = entero.size() - 1; i >= 0; --i) {
        out.prepend(entero[i]);
        if (++cuenta % 3 == 0 && i > 0) out.prepend(sep);
    }
    return out;
}

// The company's setting as a number, read again only when its text changes
// (amounts are formatted by the thousand).
static int decimalesEmpresa() {
    thread_local QString texto;
    thread_local int valor = 0;
    // isNull catches the first call, since a null cache would compare equal to an empty setting
    // and skip the read.
    if (texto.isNull() || texto != gCantidadDecimales) {
        valor = static_cast<int>(rt::Val(gCantidadDecimales));
        texto = gCantidadDecimales;
    }
    return valor;
}

// The count of decimals a Decimales code asks for (-3: the text unchanged).
static int decimalesDe(const QVariant& Decimales) {
    const int codigo = Decimales.typeId() == QMetaType::Int ? Decimales.toInt() : rt::CInt(Decimales);
    if (codigo == -3) return -3;
    // Example: code -1 with the setting "-2" gives n -2, then 0 decimals; the setting "0" falls
    // through to the regional currency digits; code -4 raises the error below.
    int n = codigo == -1 ? decimalesEmpresa() : codigo;
    if (n == 0) n = rt::ConfiguracionRegional().digitosMoneda;
    if (n == -2) n = 0;
    if (n < 0) throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido, QStringLiteral("Llamada a procedimiento o argumento no válido"));
    return n;
}

static QString formatea(double valor, int n, bool SeparadorMiles);

QString FmtMoneda(const QString& Importe, const QVariant& Decimales, bool SeparadorMiles) {
    const int n = decimalesDe(Decimales);
    if (n == -3) return Importe;
    return formatea(gUtilGeneral().ValorMoneda(Importe), n, SeparadorMiles);
}

QString FmtMonedaValor(double Importe, const QVariant& Decimales, bool SeparadorMiles) {
    const int n = decimalesDe(Decimales);
    if (n == -3) return rt::CStr(Importe);
    return formatea(rt::Round(Importe, 4), n, SeparadorMiles);
}

// `valor` already rounded to four decimals.
static QString formatea(double valor, int n, bool SeparadorMiles) {
    const rt::Regional& reg = rt::ConfiguracionRegional();
    // The amount is fixed point with four decimals: round it in whole units.
    if (std::fabs(valor) >= 9.2e14) throw rt::ErrorEjecucion(6, QStringLiteral("Desbordamiento"));
    long long unidades = std::llround(valor * 10000.0);
    const bool negativo = unidades < 0;
    unidades = std::llabs(unidades);
    int escala = n;  // decimals of `unidades`
    if (n < 4) {
        long long div = 1;
        for (int i = n; i < 4; ++i) div *= 10;
        long long q = unidades / div;
        const long long r = unidades % div;
        // Round half to even on the dropped digits: 2.5 with n 0 is 25000 units, q 2, r 5000, and
        // stays 2; 3.5 gives q 3, odd, so 4; 1.2345 with n 2 gives q 123, r 45, so "1.23".
        if (2 * r > div || (2 * r == div && (q % 2) != 0)) ++q;
        unidades = q;
    } else {
        escala = 4;
    }
    long long pot = 1;
    for (int i = 0; i < escala; ++i) pot *= 10;
    QString entero = QString::number(unidades / pot);
    if (SeparadorMiles) entero = agrupa(entero, reg.separadorMiles);
    QString texto;
    texto.reserve(entero.size() + n + 2);
    // The sign is dropped when rounding reaches zero: -0.004 with n 2 prints "0.00".
    if (negativo && unidades != 0) texto += QLatin1Char('-');
    texto += entero;
    if (n > 0) {
        texto += reg.separadorDecimal;
        // The decimals, left-padded to the scale, then zeros up to n.
        char cifras[20];
        long long resto = unidades % pot;
        for (int i = escala - 1; i >= 0; --i, resto /= 10) cifras[i] = char('0' + resto % 10);
        texto += QLatin1String(cifras, escala);
        // With n above 4 only four real digits exist; n 6 appends two zeros.
        for (int i = escala; i < n; ++i) texto += QLatin1Char('0');
    }
    return texto;
}

QString FmtHoras(const QVariant& Minutos, long& Horas, long& MinutosResto, bool ForzarDosPuntos) {
    QString separador = servicios::De<Ajustes>().Cfg(QStringLiteral("SeparadorHora"));
    if (ForzarDosPuntos) separador = QStringLiteral(":");
    if (rt::Trim(separador).isEmpty()) separador = QStringLiteral(":");

    if (separador != QLatin1String(".")) {
        const long long m = rt::CLng(Minutos);
        const long long h = m / 60;
        // Quotient and remainder both keep the sign of m: -90 gives h -1 and resto -30, printed as
        // "-01:30" with one sign in front.
        const long long resto = m % 60;
        Horas = static_cast<long>(h);
        MinutosResto = static_cast<long>(resto);
        const auto dos = [](long long v) { return QStringLiteral("%1").arg(std::llabs(v), 2, 10, QLatin1Char('0')); };
        return (m < 0 ? QStringLiteral("-") : QString()) + dos(h) + separador + dos(resto);
    }
    const double horas = rt::CDbl(Minutos) / 60.0;
    // The decimal-hours branch swaps a regional comma for a dot; 90 minutes is 1.5 hours, "1.50".
    return gUtilGeneral().Reemplaza(rt::Format(horas, QStringLiteral("#####.00")), QStringLiteral(","),
                                    QStringLiteral("."));
}

}  // namespace core
