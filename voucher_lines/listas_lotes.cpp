#include "voucher_lines/listas_lotes.h"

#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

void Cuenta_Series_Y_Lotes(const QString& Lista, QStringList& Entradas) {
    Entradas = QStringList{QString()};
    QString resto = rt::Trim(Lista);
    if (resto.startsWith(QLatin1Char('|'))) resto.remove(0, 1);
    qsizetype sep = resto.indexOf(QLatin1Char('|'));
    if (sep < 0) {
        if (!resto.isEmpty()) {
            Entradas.last() = resto;
            Entradas.append(QString());
        }
        return;
    }
    for (;;) {
        Entradas.last() = rt::Trim(resto.left(sep));
        Entradas.append(QString());
        resto = resto.mid(sep + 1);
        if (rt::Trim(resto).isEmpty()) return;
        sep = resto.indexOf(QLatin1Char('|'));
        if (sep < 0) sep = resto.size();   // the rest is the last entry
    }
}

// Whether a quantity reads as more than zero. Plain digits (the usual "1", "0")
// are decided without parsing: positive when any digit is not zero.
static bool CantidadPositiva(const QString& cantidad) {
    bool digitos = !cantidad.isEmpty(), distintoDeCero = false;
    for (const QChar c : cantidad) {
        if (c.unicode() < '0' || c.unicode() > '9') { digitos = false; break; }
        distintoDeCero = distintoDeCero || c.unicode() != '0';
    }
    return digitos ? distintoDeCero : gUtilGeneral().ValorMoneda(cantidad) > 0;
}

QString Cuenta_Series_Lotes(const QString& Lotes, const QString& Cantidades) {
    const QString lotes = QString(Lotes).remove(QChar(0xFF));
    QStringList q, b;
    Cuenta_Series_Y_Lotes(Cantidades, q);
    Cuenta_Series_Y_Lotes(lotes, b);
    if (Cantidades.isEmpty() && !lotes.isEmpty()) {
        q.clear();
        for (qsizetype i = 0; i < b.size(); ++i) q.append(QString());
    }
    QString r;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (i >= q.size()) continue;
        if (CantidadPositiva(q[i])) r += b[i] + QLatin1Char(' ');
    }
    return r;
}
