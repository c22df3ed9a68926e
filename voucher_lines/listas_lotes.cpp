#include "voucher_lines/listas_lotes.h"

#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <QVarLengthArray>

namespace voucher_lines {

namespace {

// Blanks (spaces only) trimmed off both ends, as Trim does, without a copy.
QStringView Recortada(QStringView s) {
    qsizetype i = 0, n = s.size();
    while (i < n && s[i] == QLatin1Char(' ')) ++i;
    while (n > i && s[n - 1] == QLatin1Char(' ')) --n;
    return s.sliced(i, n - i);
}

// The entries of a "|"-separated list, trimmed, in order (callers close it
// with one empty entry).
template <class Agregar>
void Entradas(QStringView lista, Agregar agregar) {
    QStringView resto = Recortada(lista);
    if (resto.startsWith(QLatin1Char('|'))) resto = resto.sliced(1);
    qsizetype sep = resto.indexOf(QLatin1Char('|'));
    if (sep < 0) {
        if (!resto.isEmpty()) agregar(resto);
        return;
    }
    for (;;) {
        agregar(Recortada(resto.first(sep)));
        resto = sep < resto.size() ? resto.sliced(sep + 1) : QStringView();
        if (Recortada(resto).isEmpty()) return;
        sep = resto.indexOf(QLatin1Char('|'));
        if (sep < 0) sep = resto.size();   // the rest is the last entry
    }
}

}  // namespace

void Cuenta_Series_Y_Lotes(const QString& Lista, QStringList& Entradas) {
    Entradas.clear();
    voucher_lines::Entradas(Lista, [&](QStringView e) { Entradas.append(e.toString()); });
    Entradas.append(QString());
}

// Whether a quantity reads as more than zero. Plain digits (the usual "1", "0")
// are decided without parsing: positive when any digit is not zero.
static bool CantidadPositiva(QStringView cantidad) {
    bool digitos = !cantidad.isEmpty(), distintoDeCero = false;
    for (const QChar c : cantidad) {
        if (c.unicode() < '0' || c.unicode() > '9') { digitos = false; break; }
        distintoDeCero = distintoDeCero || c.unicode() != '0';
    }
    return digitos ? distintoDeCero : gUtilGeneral().ValorMoneda(cantidad.toString()) > 0;
}

QString Cuenta_Series_Lotes(const QString& Lotes, const QString& Cantidades) {
    const QString lotes = Lotes.contains(QChar(0xFF)) ? QString(Lotes).remove(QChar(0xFF)) : Lotes;
    // Both lists end with an empty entry; without quantities every batch counts as "".
    QVarLengthArray<QStringView, 16> q, b;
    Entradas(Cantidades, [&](QStringView e) { q.append(e); });
    q.append(QStringView());
    Entradas(lotes, [&](QStringView e) { b.append(e); });
    b.append(QStringView());
    if (Cantidades.isEmpty() && !lotes.isEmpty()) {
        q.clear();
        for (qsizetype i = 0; i < b.size(); ++i) q.append(QStringView());
    }
    QString r;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (i >= q.size()) continue;
        if (CantidadPositiva(q[i])) {
            r += b[i];
            r += QLatin1Char(' ');
        }
    }
    return r;
}

}  // namespace voucher_lines
