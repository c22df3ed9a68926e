#pragma once
// Builders of INSERT and UPDATE texts from column-and-value pairs, so that
// callers never write those statements by hand.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace data {

// One pair: the column name as given, and the SQL literal ready to paste.
struct ParCampoValor {
    QString Campo;
    QString Valor;
};

// The program-wide field-value list. Empty at start and after
// ArmaInsertValores with Limpiar; whoever builds a statement starts it anew.
extern QList<ParCampoValor> gCamposSQL;

// A value as an SQL literal, by its mark: "'" a quoted text (quotes inside
// doubled), "@" a number with a decimal point (Null gives 0), anything else
// the value unchanged; Null gives NULL except with "@". The rule of
// DB_Dll.SQLValue, which uses this function.
QString LiteralSQL(const QVariant& Valor, const QString& Tipo = QStringLiteral("'"));

// Adds one pair to gCamposSQL (Nuevo: start a new list first). The single
// quotes are removed from Valor, and the caller's variable keeps the shortened
// text. "NULL" in any case becomes the bare word Null.
// Throws rt::ErrorEjecucion 9 when Nuevo is false and the list has no element.
void AgregaCampoValor(const QString& Campo, QString& Valor, const QString& TipoDato, bool Nuevo);
void AgregaCampoValor(const QString& Campo, const QString& Valor, const QString& TipoDato, bool Nuevo);

// Appends to Sentencias one INSERT (EsUpdate false) or UPDATE statement built
// from Campos, followed by one blank element. For an UPDATE without "WHERE"
// in Condicion, the caller's condition gets " WHERE " in front. Without
// ConservarCampos the list is left holding one empty pair.
// Throws rt::ErrorEjecucion 9 when Campos has no element.
void ArmaSentencia(QList<ParCampoValor>& Campos, QStringList& Sentencias, const QString& Tabla, bool EsUpdate,
                   QString& Condicion, bool ConservarCampos);
void ArmaSentencia(QList<ParCampoValor>& Campos, QStringList& Sentencias, const QString& Tabla, bool EsUpdate,
                   const QString& Condicion, bool ConservarCampos);

// Texto (a statement head ending in a blank, such as "INSERT INTO T ") gets
// "(columns) VALUES (values)" appended. Limpiar empties the list afterwards.
// Throws rt::ErrorEjecucion 9 when Campos has no element.
void ArmaInsertValores(QString& Texto, QList<ParCampoValor>& Campos, bool Limpiar);

// True when Texto holds a single quote.
bool TieneApostrofe(const QString& Texto);

}  // namespace data
