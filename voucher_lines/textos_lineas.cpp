// The texts of single print lines: task text, section titles, batch text, plain numbers.
#include "voucher_lines/lineas_comprobante.h"

#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"
#include "voucher_lines/listas_lotes.h"

namespace voucher_lines {

namespace {

const UtilGeneral& U() { return gUtilGeneral(); }
bool Igual(const QString& a, const QString& b) { return rt::IgualTexto(a, b); }

}  // namespace

bool EsFCE(const QVariant& CodCpteAfip) {
    // The code is read as text (null included) and through Val, so a non-numeric code gives 0 and
    // false. Example: 202 is an electronic credit invoice, 204 is not.
    const long c = long(rt::Val(U().NoNuloTexto(CodCpteAfip)));
    return (c >= 201 && c <= 203) || (c >= 206 && c <= 208) || (c >= 211 && c <= 213);
}

QString TextoTarea(const QString& Descripcion, const QString& Adicional) {
    const QString d = rt::Trim(Descripcion);
    // The additional text counts as blank after Trim and LimpiaTexto; then only the trimmed
    // description is returned, with no rich text.
    if (U().LimpiaTexto(rt::Trim(Adicional)).isEmpty()) return d;
    // Backslashes are doubled first, so the escapes added for braces are not escaped again.
    auto rtf = [](QString s) {
        s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        s.replace(QLatin1Char('{'), QStringLiteral("\\{"));
        s.replace(QLatin1Char('}'), QStringLiteral("\\}"));
        return s;
    };
    // The additional text goes in untrimmed, after a CRLF and a blank, in the same group as the
    // description.
    return QStringLiteral("{\\rtf1\\ansi\\deff0 ") + rtf(d) + QStringLiteral("\r\n ") + rtf(Adicional) + QLatin1Char('}');
}

QString TituloTareas(const QString& TC) {
    const QString t = rt::Trim(TC);
    return Igual(t, QStringLiteral("PR")) || Igual(t, QStringLiteral("OT")) ? QStringLiteral("Detalles de Tareas a Realizar")
                                                                             : QStringLiteral("Detalles de Tareas Realizadas");
}

QString TituloInsumos(const QString& TC) {
    const QString t = rt::Trim(TC);
    return Igual(t, QStringLiteral("PR")) || Igual(t, QStringLiteral("OT"))
               ? QStringLiteral("Insumos - Materiales a Utilizar - Productos")
               : QStringLiteral("Insumos - Materiales Utilizados - Productos");
}

QString TextoLotesItem(const QString& TC, const QString& NroLote, const QString& NroSerie) {
    QString lotes = Cuenta_Series_Lotes(NroLote, NroSerie);
    // For "nc" the positive-quantity batches are replaced by the whole stored batch list, with its
    // "|" and code-255 characters taken out.
    if (Igual(rt::Trim(TC), QStringLiteral("nc"))) lotes = U().QuitaCaracteres(NroLote, QStringLiteral("|"), QString(QChar(0xFF)));
    const QString t = rt::Trim(lotes);
    // Only a text longer than 50 characters goes through AlineaIzquierda, which cuts it to 50.
    return t.size() > 50 ? U().AlineaIzquierda(t, 50) : t;
}

QString NumeroPlano(double valor) {
    // Four decimals at most, trailing zeros dropped: 12.5 gives "12.5", 3 gives "3". The point is
    // replaced by the regional decimal mark only at the end.
    QString s = QString::number(rt::Round(valor, 4), 'f', 4);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s.replace(QLatin1Char('.'), rt::ConfiguracionRegional().separadorDecimal);
}

}  // namespace voucher_lines
