/*
 * Spells whole amounts in Spanish words from fixed word tables filled once into a function-local
 * static. EnteroALetras pads the rounded value to twelve digits and reads four groups of three
 * from the right. It builds the phrase back to front, inserting "mil" and "millón"/"millones"
 * between groups, then drops a leading "un". NumeroALetras splits the text at the regional decimal
 * mark, spells the integer part, and appends the currency word and the cents fraction.
 */
#include "core/letras.h"

#include "platform/runtime.h"

#include <QStringList>
#include <array>
#include <cmath>

namespace core {

namespace {

struct Tablas {
    std::array<QString, 10> unidades, decenas, prefijos;
    std::array<QString, 11> centenas;
    // Indexed by the two-digit value 10·d+o; only entries 11 to 15 are ever read.
    std::array<QString, 16> especiales;
    bool cargadas = false;
};

Tablas& tablas() {
    static Tablas t;
    return t;
}

}  // namespace

void CargaTablasLetras() {
    Tablas& t = tablas();
    const char* const unidades[] = {"", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
    const char* const decenas[] = {"", "diez", "veinte", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta",
                                   "ochenta", "noventa"};
    const char* const centenas[] = {"", "ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos",
                                    "seiscientos", "setecientos", "ochocientos", "novecientos", "cien"};
    const char* const prefijos[] = {"", "dieci", "veinti", "treinta y ", "cuarenta y ", "cincuenta y ",
                                    "sesenta y ", "setenta y ", "ochenta y ", "noventa y "};
    for (int i = 0; i < 10; ++i) {
        t.unidades[i] = QString::fromUtf8(unidades[i]);
        t.decenas[i] = QString::fromUtf8(decenas[i]);
        t.prefijos[i] = QString::fromUtf8(prefijos[i]);
    }
    for (int i = 0; i < 11; ++i) t.centenas[i] = QString::fromUtf8(centenas[i]);
    for (int i = 1; i <= 10; ++i) t.especiales[i] = QString::number(i);
    t.especiales[11] = QStringLiteral("once");
    t.especiales[12] = QStringLiteral("doce");
    t.especiales[13] = QStringLiteral("trece");
    t.especiales[14] = QStringLiteral("catorce");
    t.especiales[15] = QStringLiteral("quince");
    t.cargadas = true;
}

QString EnteroALetras(const QString& Numero) {
    if (!tablas().cargadas) CargaTablasLetras();
    const Tablas& t = tablas();

    double numero = 0;
    // A text CDbl cannot read leaves numero at 0, which gives "cero".
    rt::Ignorar([&] { numero = rt::CDbl(Numero); });
    const double v = std::fabs(numero);
    // The flag is set whenever the value differs from its absolute value, but -0.4 still returns
    // at the v < 1 test below as plain "cero".
    const bool negativo = numero != v;
    if (v < 1) return QStringLiteral("cero");
    const double entero = rt::Round(v, 0);
    // Twelve digits are all the groups there are: a larger amount cannot be written.
    if (entero >= 1e12)
        throw rt::ErrorEjecucion(6, QStringLiteral("Desbordamiento: el importe es demasiado grande para escribirlo en letras"));

    // 1234 becomes "000000001234", so group 1 is "234" and group 2 is "001".
    const QString digitos = QStringLiteral("%1").arg(static_cast<long long>(entero), 12, 10, QLatin1Char('0'));
    auto grupo = [&](int k) { return digitos.mid(12 - 3 * k, 3); };
    int n = 0;
    // n is the highest non-zero group, so leading zero groups add no words.
    for (int k = 4; k >= 1; --k)
        if (grupo(k) != QLatin1String("000")) { n = k; break; }

    QString texto;
    for (int k = 1; k <= n; ++k) {
        const QString g = grupo(k);
        const int h = g[0].digitValue(), d = g[1].digitValue(), o = g[2].digitValue();
        const int tt = 10 * d + o;
        QString decena, unidad;
        if (o == 0) decena = t.decenas[d];
        else if (tt >= 11 && tt <= 15) decena = t.especiales[tt];
        else { unidad = t.unidades[o]; decena = t.prefijos[d]; }
        // A group of exactly "100" reads "cien"; 101 to 199 use "ciento".
        const QString centena = (h == 1 && g == QLatin1String("100") ? t.centenas[10] : t.centenas[h]) + QLatin1Char(' ');
        texto = centena + decena + unidad + QLatin1Char(' ') + texto;
        // Traced for 1234: group 1 gives "doscientos treinta y cuatro". Group 2 is non-zero, so "
        // mil " goes in front, and group 2 then adds "un", giving "un mil …" before the clean-up
        // below.
        if ((k == 1 || k == 3) && grupo(k + 1) != QLatin1String("000")) texto = QStringLiteral(" mil ") + texto;
        // This is decided on the whole value, not the group. For 1,000,000, "un millón " goes in
        // here, group 3 then adds "un", and the clean-up removes the extra word.
        if (k == 2 && v > 999999)
            texto = (v > 1999999 ? QStringLiteral(" millones ") : QStringLiteral("un millón ")) + texto;
    }

    QStringList palabras = texto.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "un un millón ..." and "un mil ..." lose their first word, at the beginning only.
    if (palabras.size() >= 3 && palabras[0] == QLatin1String("un") && palabras[1] == QLatin1String("un") &&
        palabras[2] == QStringLiteral("millón"))
        palabras.removeFirst();
    if (palabras.size() >= 2 && palabras[0] == QLatin1String("un") && palabras[1] == QLatin1String("mil"))
        palabras.removeFirst();
    texto = palabras.join(QLatin1Char(' '));
    if (negativo) texto = QStringLiteral("menos ") + texto;
    return rt::Trim(texto);
}

QString NumeroALetras(const QString& Numero, int Ancho, const QVariant& Moneda, const QVariant&) {
    const QString moneda = Moneda.isValid() && !rt::IsNull(Moneda)
                               ? QLatin1Char(' ') + rt::Trim(Moneda.toString()) + QLatin1Char(' ')
                               : QStringLiteral(" ");
    const QChar separador = rt::ConfiguracionRegional().separadorDecimal == QLatin1Char(',') ? QLatin1Char(',')
                                                                                               : QLatin1Char('.');
    QString numero = Numero;
    numero.remove(QLatin1Char(' '));

    QString texto;
    const qsizetype pos = numero.indexOf(separador);
    if (pos >= 0) {
        const QString entero = numero.left(pos);
        // The cents are padded and cut to two digits, never rounded: "1234,5" gives "50" and
        // "1234,567" gives "56".
        const QString centavos = (numero.mid(pos + 1) + QStringLiteral("000")).left(2);
        QString letras = EnteroALetras(entero);
        // Cents of "00" count as none, so "12,00" reads like a whole amount, without " con
        // 00/100".
        const bool conCentavos = rt::Val(centavos) >= 1;
        // "-0,50" is below zero: the words keep the sign.
        if (conCentavos && entero.startsWith(QLatin1Char('-')) && !letras.startsWith(QStringLiteral("menos ")))
            letras = QStringLiteral("menos ") + letras;
        texto = conCentavos ? rt::RTrim(letras + moneda + QStringLiteral("con ") + centavos + QStringLiteral("/100"))
                            : rt::RTrim(letras + moneda);
    } else {
        // Without a decimal mark, the fraction is always written as " con 00/100".
        texto = rt::RTrim(EnteroALetras(numero) + moneda) + QStringLiteral(" con 00/100");
    }
    if (Ancho != 0) {
        // Longer text is cut to Ancho characters, and shorter text is padded with blanks up to
        // that width.
        texto = texto.left(Ancho);
        if (texto.size() < Ancho) texto += rt::Space(Ancho - static_cast<int>(texto.size()));
    }
    return texto;
}

}  // namespace core
