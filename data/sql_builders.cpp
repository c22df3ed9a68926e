/*
 * Builds INSERT and UPDATE texts from column/value pairs. AgregaCampoValor turns each value into a
 * literal with LiteralSQL and stores it in the shared gCamposSQL. ArmaSentencia and
 * ArmaInsertValores join the columns and the values in the same order, so column i pairs with
 * value i. A list must be started with Nuevo true before pairs are appended.
 */
#include "data/sql_builders.h"

#include "platform/inhouse/utilgeneral.h"
#include "platform/database.h"
#include "platform/runtime.h"

namespace data {

// There is one list for the whole program, so two statements built at the same time share it.
QList<ParCampoValor> gCamposSQL;

namespace {

constexpr long kSubindiceFueraDeIntervalo = 9;

rt::ErrorEjecucion FueraDeIntervalo() {
    return rt::ErrorEjecucion(kSubindiceFueraDeIntervalo, QStringLiteral("Subíndice fuera del intervalo"));
}

QString NumeroConPunto(double v) {
    // 'f' formatting always uses a '.' decimal point. The value is rounded to four decimals and
    // its trailing zeros trimmed: 12.5 gives "12.5000" then "12.5", and 3.0 gives "3." then "3". A
    // tiny negative such as -0.00001 ends as "-0", which is turned into "0".
    QString s = QString::number(v, 'f', 4);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString Columnas(const QList<ParCampoValor>& campos) {
    QStringList r;
    for (const auto& p : campos) r << p.Campo;
    return r.join(QLatin1Char(','));
}

QString Valores(const QList<ParCampoValor>& campos) {
    QStringList r;
    for (const auto& p : campos) r << p.Valor;
    return r.join(QLatin1Char(','));
}

}  // namespace

QString LiteralSQL(const QVariant& Valor, const QString& Tipo) {
    if (Tipo == QLatin1String("@")) {
        if (rt::IsNull(Valor)) return QStringLiteral("0");
        // The text is parsed as a money value before being written with a point.
        return NumeroConPunto(gUtilGeneral().ValorMoneda(rt::CStr(Valor)));
    }
    if (rt::IsNull(Valor)) return QStringLiteral("NULL");
    const QString texto = rt::CStr(Valor);
    if (Tipo == QLatin1String("'"))
        return db::CitarTexto(texto);
    return texto;
}

void AgregaCampoValor(const QString& Campo, QString& Valor, const QString& TipoDato, bool Nuevo) {
    // Nuevo replaces the list with a single empty pair, which the lines below fill through last().
    if (Nuevo) gCamposSQL = {ParCampoValor{}};
    else if (gCamposSQL.isEmpty()) throw FueraDeIntervalo();
    else gCamposSQL.append(ParCampoValor{});

    // Quotes are stripped before the NULL test, so "'null'" also becomes the bare Null.
    Valor.remove(QLatin1Char('\''));
    ParCampoValor& par = gCamposSQL.last();
    par.Campo = Campo;
    par.Valor = Valor.toUpper() == QLatin1String("NULL") ? QStringLiteral("Null") : LiteralSQL(Valor, TipoDato);
}

void AgregaCampoValor(const QString& Campo, const QString& Valor, const QString& TipoDato, bool Nuevo) {
    // A copy is passed so that the caller's constant text keeps its quotes.
    QString copia = Valor;
    AgregaCampoValor(Campo, copia, TipoDato, Nuevo);
}

void ArmaSentencia(QList<ParCampoValor>& Campos, QStringList& Sentencias, const QString& Tabla, bool EsUpdate,
                   QString& Condicion, bool ConservarCampos) {
    if (Campos.isEmpty()) throw FueraDeIntervalo();
    QString sentencia;
    if (!EsUpdate) {
        sentencia = QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + Columnas(Campos) +
                    QStringLiteral(") VALUES (") + Valores(Campos) + QLatin1Char(')');
    } else {
        QStringList asignaciones;
        for (const auto& p : Campos) asignaciones << p.Campo + QStringLiteral(" = ") + p.Valor;
        // InStr returning 0 means "WHERE" was not found; for example, "ID = 5" becomes " WHERE ID
        // = 5" in the caller's variable.
        if (rt::InStr(Condicion, QStringLiteral("WHERE")) == 0) Condicion = QStringLiteral(" WHERE ") + Condicion;
        sentencia = QStringLiteral("UPDATE ") + Tabla + QStringLiteral(" SET ") + asignaciones.join(QLatin1Char(',')) +
                    QLatin1Char(' ') + Condicion;
    }
    // Each statement is followed by one blank element in Sentencias.
    Sentencias << sentencia << QString();
    // The list keeps one empty pair rather than none, so a later call does not throw error 9.
    if (!ConservarCampos) Campos = {ParCampoValor{}};
}

void ArmaSentencia(QList<ParCampoValor>& Campos, QStringList& Sentencias, const QString& Tabla, bool EsUpdate,
                   const QString& Condicion, bool ConservarCampos) {
    QString copia = Condicion;
    ArmaSentencia(Campos, Sentencias, Tabla, EsUpdate, copia, ConservarCampos);
}

void ArmaInsertValores(QString& Texto, QList<ParCampoValor>& Campos, bool Limpiar) {
    if (Campos.isEmpty()) throw FueraDeIntervalo();
    Texto += QLatin1Char('(') + Columnas(Campos) + QStringLiteral(") VALUES (") + Valores(Campos) + QLatin1Char(')');
    // Once cleared, the list throws error 9 on the next AgregaCampoValor with Nuevo false.
    if (Limpiar) Campos.clear();
}

bool TieneApostrofe(const QString& Texto) { return Texto.contains(QLatin1Char('\'')); }

}  // namespace data
