/*
 * Implements the stateless helpers of UtilGeneral: conversion of values to text and numbers,
 * fixed-width padding and trimming, text cleanup, path splitting, and a reversible scrambling of
 * text. ValorEntero builds on ValorMoneda, and both FormatoCodigo overloads build on NoNuloTexto,
 * so a change to either base method reaches its callers. Encripta appends a two-byte check to the
 * UTF-8 bytes, chains the bytes through mezcla and writes them in base-64. Desencripta runs those
 * steps in reverse and returns its input unchanged when any step fails.
 */
#include "platform/inhouse/utilgeneral.h"

#include "platform/runtime.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>
#include <climits>
#include <cmath>

QVariant UtilGeneral::NoNulo(const QVariant& valor) const {
    // An invalid variant and a null one both become an empty QString, so a caller never gets a
    // null value back.
    if (!valor.isValid() || rt::IsNull(valor)) return QString();
    return valor;
}

QString UtilGeneral::NoNuloTexto(const QVariant& valor) const {
    // Text, the usual case, by one look at the type (a Null text is empty either way).
    if (valor.typeId() == QMetaType::QString) return *static_cast<const QString*>(valor.constData());
    if (!valor.isValid() || rt::IsNull(valor)) return QString();
    return rt::CStr(valor);
}

double UtilGeneral::ValorMoneda(const QVariant& texto) const {
    if (!texto.isValid() || rt::IsNull(texto)) return 0;
    double v = 0;
    // A value that is not text counts only when rt::IsNumeric accepts it; anything else leaves v
    // at 0.
    if (texto.metaType().id() != QMetaType::QString) {
        if (rt::IsNumeric(texto)) v = rt::CDbl(texto);
    } else {
        const QString s = rt::Trim(texto.toString());
        if (s.isEmpty()) return 0;
        // A text that passes IsNumeric is converted whole; any other text falls back to rt::Val.
        v = rt::IsNumeric(s) ? rt::CDbl(s) : rt::Val(s);
    }
    // Rounded to four decimals, e.g. 12.345678 gives 12.3457.
    return rt::Round(v, 4);
}

long UtilGeneral::ValorEntero(const QVariant& texto) const {
    const double v = rt::Round(ValorMoneda(texto), 0);
    // The result stays within the 32-bit int range whatever the width of long, so 3e9 gives
    // 2147483647.
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<long>(v);
}

QString UtilGeneral::FormatoCodigo(const QVariant& codigo, int ancho) const {
    const QString t = rt::Trim(NoNuloTexto(codigo));
    // Trimming before padding makes a second call give the same text: " AB" with width 5 gives "AB
    // ", and "ABCDEFG" stays whole.
    return t.size() >= ancho ? t : t + rt::Space(ancho - static_cast<int>(t.size()));
}

QString UtilGeneral::FormatoCodigo(const QVariant& codigo) const { return rt::Trim(NoNuloTexto(codigo)); }

QString UtilGeneral::FechaFormula(const QVariant& fecha) const {
    const QDate d = rt::CDate(fecha).date();  // error 13 when it is not a date
    // The year is zero-padded to four digits and the month and day to two, so a single-digit month
    // is written as 03.
    return QStringLiteral("Date(%1,%2,%3)")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString UtilGeneral::AlineaIzquierda(const QString& texto, int ancho) const {
    // A zero or negative width gives an empty text instead of a negative pad.
    if (ancho <= 0) return QString();
    // "ABCDEF" with width 4 gives "ABCD", and "AB" gives "AB  ".
    return texto.size() >= ancho ? texto.left(ancho) : texto + rt::Space(ancho - static_cast<int>(texto.size()));
}

QString UtilGeneral::AlineaDerecha(const QString& texto, int ancho) const {
    // A text at or over the width, including any text when the width is zero or negative, comes
    // back unchanged; "12" in width 5 becomes "   12".
    return texto.size() >= ancho ? texto : rt::Space(ancho - static_cast<int>(texto.size())) + texto;
}

QString UtilGeneral::TextoFijo(const QString& campo) const {
    qsizetype n = campo.size();
    while (n > 0 && (campo[n - 1] == QLatin1Char(' ') || campo[n - 1] == QChar(0))) --n;
    return campo.left(n);
}

QString UtilGeneral::QuitaCaracteres(const QString& texto, const QString& c1, const QString& c2,
                                     const QString& c3) const {
    QString r = texto;
    // Each non-empty argument is removed as a whole substring in the order c1, c2, c3; empty
    // arguments are skipped.
    for (const QString* c : {&c1, &c2, &c3})
        if (!c->isEmpty()) r.remove(*c, Qt::CaseSensitive);
    return r;
}

QString UtilGeneral::LimpiaTexto(const QString& texto) const {
    QString r;
    r.reserve(texto.size());
    for (const QChar c : texto)
        if (c.category() != QChar::Other_Control) r.append(c);
    // A result that trims to nothing becomes empty; any other result keeps its blanks.
    return rt::Trim(r).isEmpty() ? QString() : r;
}

QString UtilGeneral::Reemplaza(const QString& texto, const QString& viejo, const QString& nuevo) const {
    return rt::Replace(texto, viejo, nuevo);
}

QString UtilGeneral::CambiaTabla(const QString& sentencia, const QString& vistaVieja, const QString& vistaNueva) const {
    return rt::Replace(sentencia, vistaVieja, vistaNueva);
}

int UtilGeneral::CantidadPalabras(const QString& texto) const {
    // Static, so the pattern is compiled once; only space, tab, CR and LF separate words.
    static const QRegularExpression blancos(QStringLiteral("[ \\t\\r\\n]+"));
    // SkipEmptyParts drops the empty pieces made by leading or trailing blanks, so "  a  b "
    // counts 2 and a blank text 0.
    return static_cast<int>(texto.split(blancos, Qt::SkipEmptyParts).size());
}

QString UtilGeneral::BarraFinal(const QString& carpeta) const {
    if (carpeta.isEmpty()) return carpeta;
    const QChar sep = QDir::separator();
    qsizetype n = carpeta.size();
    while (n > 1 && (carpeta[n - 1] == sep || carpeta[n - 1] == QLatin1Char('/'))) --n;
    QString r = carpeta.left(n);
    if (r.endsWith(sep) || r.endsWith(QLatin1Char('/'))) return r;  // the root itself
    return r + sep;
}

bool UtilGeneral::EstaEnLista(const QString& valor, const QStringList& lista) const {
    const QString v = rt::Trim(valor);
    for (const QString& e : lista)
        if (rt::IgualTexto(rt::Trim(e), v)) return true;
    return false;
}

void UtilGeneral::SeparaRuta(const QString& ruta, QString& unidad, QString& carpeta, QString& extension,
                             QString& nombre) const {
    QString resto = ruta;
    unidad.clear();
    // A drive is taken only when the second character is ':' and the first is a letter, e.g.
    // "C:\x\a.txt" gives "C:".
    if (resto.size() >= 2 && resto[1] == QLatin1Char(':') && resto[0].isLetter()) {
        unidad = resto.left(2);
        resto = resto.mid(2);
    }
    // The later of the two separators wins, so mixed separators work; -1 when there is none, which
    // makes the whole rest the file name.
    const qsizetype barra = std::max(resto.lastIndexOf(QLatin1Char('/')), resto.lastIndexOf(QLatin1Char('\\')));
    carpeta = barra >= 0 ? resto.left(barra + 1) : QString();
    const QString archivo = resto.mid(barra + 1);
    const qsizetype punto = archivo.lastIndexOf(QLatin1Char('.'));
    // Requiring punto > 0 keeps a leading dot in the name: ".profile" has no extension, while
    // "a.tar.gz" gives "a.tar" and "gz".
    if (punto > 0) {
        nombre = archivo.left(punto);
        extension = archivo.mid(punto + 1);
    } else {
        nombre = archivo;
        extension.clear();
    }
}

// ---- scrambling -------------------------------------------------------------
// The UTF-8 bytes and a two-byte check are mixed with a fixed pattern and each
// other, then written in the URL-safe base-64 alphabet. The pattern is not a
// secret and cannot be one: any installation must read what another wrote.

static const QByteArray& patron() {
    static const QByteArray p = QByteArrayLiteral("Repartos|Pendientes|2x7Q");
    return p;
}

static QByteArray mezcla(const QByteArray& claro) {
    QByteArray r(claro.size(), '\0');
    // The first byte is mixed with this seed and each later byte with the previous scrambled byte,
    // so desmezcla must start from the same seed.
    unsigned char previo = 0x5A;
    for (qsizetype i = 0; i < claro.size(); ++i) {
        const auto b = static_cast<unsigned char>(claro[i]);
        const auto k = static_cast<unsigned char>(patron()[i % patron().size()]);
        // Mixes in the pattern byte at i modulo its length and the low byte of i*37; each XOR term
        // cancels when applied again.
        const unsigned char m = b ^ k ^ previo ^ static_cast<unsigned char>(i * 37);
        r[i] = static_cast<char>(m);
        // The chain follows the scrambled byte, so desmezcla can rebuild it from its own input.
        previo = m;
    }
    return r;
}

static QByteArray desmezcla(const QByteArray& mezclado) {
    QByteArray r(mezclado.size(), '\0');
    unsigned char previo = 0x5A;
    for (qsizetype i = 0; i < mezclado.size(); ++i) {
        const auto m = static_cast<unsigned char>(mezclado[i]);
        const auto k = static_cast<unsigned char>(patron()[i % patron().size()]);
        r[i] = static_cast<char>(m ^ k ^ previo ^ static_cast<unsigned char>(i * 37));
        previo = m;
    }
    return r;
}

static QByteArray control(const QByteArray& datos) {
    // Two running sums modulo 251, so each fits in one byte.
    quint16 a = 1, b = 0;
    for (const char c : datos) {
        a = static_cast<quint16>((a + static_cast<unsigned char>(c)) % 251);
        b = static_cast<quint16>((b + a) % 251);
    }
    QByteArray r;
    r.append(static_cast<char>(a));
    r.append(static_cast<char>(b));
    return r;
}

QString UtilGeneral::Encripta(const QString& texto) const {
    if (texto.isEmpty()) return QString();
    const QByteArray claro = texto.toUtf8();
    // The check is scrambled with the text and is compared again after unscrambling.
    const QByteArray m = mezcla(claro + control(claro));
    return QString::fromLatin1(m.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString UtilGeneral::Desencripta(const QString& texto) const {
    if (texto.isEmpty()) return QString();
    static const QRegularExpression alfabeto(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!alfabeto.match(texto).hasMatch()) return texto;
    QByteArray b64 = texto.toLatin1();
    // A length of 1 modulo 4 cannot come from whole bytes; other lengths are padded with '=' for
    // strict decoding.
    if (b64.size() % 4 == 1) return texto;
    while (b64.size() % 4 != 0) b64.append('=');
    auto dec = QByteArray::fromBase64Encoding(b64,
                                              QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // At least one text byte plus the two check bytes, since an empty text is never scrambled.
    if (!dec || dec.decoded.size() < 3) return texto;
    const QByteArray todo = desmezcla(dec.decoded);
    const QByteArray claro = todo.left(todo.size() - 2);
    // A check that does not match means plain text that happened to fit the alphabet.
    if (control(claro) != todo.right(2)) return texto;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString r = utf8.decode(claro);
    if (utf8.hasError()) return texto;
    return r;
}

UtilGeneral& gUtilGeneral() {
    // Created on the first call and shared by every later caller.
    static UtilGeneral u;
    return u;
}
