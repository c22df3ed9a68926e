#pragma once
// Text, value and path helpers shared by every form and module of the suite.
// One program-wide instance, gUtilGeneral(); classes that keep their own may
// create more: the object has no state.

#include <QString>
#include <QStringList>
#include <QVariant>

class UtilGeneral {
public:
    // Null (and Empty) as the empty text; any other value unchanged.
    QVariant NoNulo(const QVariant& valor) const;
    // The same as text: Null as "", a number as its plain text (regional decimal mark).
    QString NoNuloTexto(const QVariant& valor) const;

    // The amount of a number text, fixed point with four decimals. Regional
    // separators are read; a blank text gives 0; a text that is not a number
    // gives its leading number (0 when there is none).
    double ValorMoneda(const QVariant& texto) const;
    // The whole value of a number text (rounded half to even, clamped to 32 bits).
    long ValorEntero(const QVariant& texto) const;

    // The fixed-width form in which the tables store codes: trimmed, then
    // blank-padded on the right up to the width; a longer code is kept whole.
    // Applying it twice gives the same text.
    QString FormatoCodigo(const QVariant& codigo, int ancho) const;
    // Without a width: a list cell's display text (the value as text, trimmed).
    QString FormatoCodigo(const QVariant& codigo) const;

    // The report formula's date literal, "Date(yyyy,mm,dd)". A value that is not
    // a date raises run-time error 13: a wrong date must never turn into another.
    QString FechaFormula(const QVariant& fecha) const;

    // Exactly `ancho` characters: cut when longer, blanks added on the right.
    QString AlineaIzquierda(const QString& texto, int ancho) const;
    // Right-aligned in `ancho` characters, blanks added on the left; a longer text
    // is returned whole (an amount never loses digits).
    QString AlineaDerecha(const QString& texto, int ancho) const;
    // A fixed-width field's text without its trailing blanks (and NUL padding).
    QString TextoFijo(const QString& campo) const;

    // The text without every occurrence of each given character (exact compare).
    QString QuitaCaracteres(const QString& texto, const QString& c1, const QString& c2 = QString(),
                            const QString& c3 = QString()) const;
    // The text without control characters (line breaks, tabs, NUL ...); a blank
    // text gives the empty text. Not otherwise trimmed.
    QString LimpiaTexto(const QString& texto) const;
    // Every occurrence replaced, any letter case.
    QString Reemplaza(const QString& texto, const QString& viejo, const QString& nuevo) const;
    QString CambiaTabla(const QString& sentencia, const QString& vistaVieja, const QString& vistaNueva) const;

    // Number of words separated by blanks, tabs or line breaks (0 for a blank text).
    int CantidadPalabras(const QString& texto) const;

    // The folder with exactly one trailing separator of the platform ("/" here).
    // An empty folder stays empty.
    QString BarraFinal(const QString& carpeta) const;

    // True when an element of the list equals the value (trimmed, any letter case).
    bool EstaEnLista(const QString& valor, const QStringList& lista) const;

    // Splits a path ("/" or "\" separate folders): the drive ("C:" or empty), the
    // folder with its trailing separator, the extension without its dot, and the
    // name without extension.
    void SeparaRuta(const QString& ruta, QString& unidad, QString& carpeta, QString& extension,
                    QString& nombre) const;

    // Scrambling, NOT encryption: it only keeps stored user names and passwords
    // from being read at a glance. The output holds only letters, digits, "-"
    // and "_" (no comma, quote, blank or line break) and Desencripta gives back
    // the exact text. A text that is not a scrambled text comes back unchanged.
    QString Encripta(const QString& texto) const;
    QString Desencripta(const QString& texto) const;
};

// The program-wide instance, created on first use.
UtilGeneral& gUtilGeneral();
