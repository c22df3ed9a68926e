/*
 * Builds the tax authority's QR for an authorised voucher and stores it as a picture. GeneraQRAfip
 * gathers the thirteen values: codes from the installation's [Afip] pairs through TipoCpteAfip,
 * TipoDocAfip and MonedaAfip, digit-only numbers through NumeroSinSeparadores, amounts through
 * FormatoDecimalAfip, and, for a foreign currency, the day's rate from TA_COTIZACION. JsonQR
 * writes them in fixed order, UrlQR base64-encodes that JSON into the link, and the link becomes a
 * PNG in the temporary folder. The PNG is loaded into a new AUX_MV_CPTEQR row and then deleted.
 * Every failure throws rt::ErrorEjecucion built by Error with the text GeneraQRAfip.
 */
#include "voucher_lines/qr_afip.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <cmath>

#include "data/servicios.h"
#include "core/errores.h"
#include "data/instalacion.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/database_backend.h"
#include "platform/inhouse/archivobinario.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/qr.h"
#include "platform/runtime.h"

using core::CarpetaTemporal;
using data::Ajustes, data::ArchivoInstalacion, data::DB_Dll, data::Instalacion, data::ParesAjuste, data::gBaseDatos;

namespace voucher_lines {

namespace {

rt::ErrorEjecucion Error(long n, const QString& texto) { return rt::ErrorEjecucion(n, texto, QStringLiteral("GeneraQRAfip")); }

// A linear scan of the setting pairs where both key and wanted key are simplified first, so runs
// of inner blanks collapse: "FC  A" finds a key "FC A". The first match wins, and no match gives
// an empty text.
QString Busca(const QString& tabla, const QString& clave) {
    for (const auto& [k, v] : ParesAjuste(tabla))
        if (rt::IgualTexto(k.simplified(), clave.simplified())) return v;
    return QString();
}

// A value toInt cannot read (empty, "ABC", "12.5") gives 0, which every caller treats as "no
// code".
int CodigoNumerico(const QString& valor) {
    bool ok = false;
    const int n = valor.toInt(&ok);
    return ok ? n : 0;
}

// A value as Qt's JSON writer writes it.
QString Json(const QJsonValue& v) {
    // QJsonDocument only writes arrays and objects, so the value is wrapped in a one-element array
    // and the compact "[x]" loses its first and last byte. Example: the string ab gives "ab" with
    // its quotes.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

}  // namespace

int TipoCpteAfip(const QString& TC, const QString& Letra, bool EsFCE) {
    // Example: TC "FC  " and letter "A" give the key "FC A", or "FC A FCE" for an electronic
    // credit invoice.
    const QString clave = rt::Trim(TC) + QLatin1Char(' ') + rt::Trim(Letra) + (EsFCE ? QStringLiteral(" FCE") : QString());
    const int n = CodigoNumerico(Busca(Instalacion().afip.tiposComprobante, clave));
    if (n <= 0)
        throw Error(rt::err::ArgumentoInvalido,
                    QStringLiteral("El tipo de comprobante \"%1\" no tiene código de la AFIP (TiposComprobante de [Afip] en %2).")
                        .arg(clave, ArchivoInstalacion()));
    return n;
}

int TipoDocAfip(int TipoDocumento) {
    const int n = CodigoNumerico(Busca(Instalacion().afip.tiposDocumento, QString::number(TipoDocumento)));
    if (n <= 0)
        throw Error(rt::err::ArgumentoInvalido,
                    QStringLiteral("El tipo de documento %1 del cliente no tiene código de la AFIP (TiposDocumento de [Afip] en %2).")
                        .arg(TipoDocumento)
                        .arg(ArchivoInstalacion()));
    return n;
}

QString MonedaAfip(const QString& Moneda) {
    const QString m = rt::Trim(Moneda);
    // A blank code or the local currency gives PES without looking up the Monedas pairs.
    if (m.isEmpty() || rt::IgualTexto(m, rt::Trim(Instalacion().afip.monedaLocal))) return QStringLiteral("PES");
    const QString c = Busca(Instalacion().afip.monedas, m);
    if (c.isEmpty())
        throw Error(rt::err::ArgumentoInvalido,
                    QStringLiteral("La moneda \"%1\" no tiene código de la AFIP (Monedas de [Afip] en %2).").arg(m, ArchivoInstalacion()));
    return c;
}

QString FormatoDecimalAfip(double valor, int enteros, int decimales) {
    // Rounding first and formatting with fixed decimals keeps the text out of exponent form.
    // Example: 1234.5 with 2 decimals gives "1234.50", then "1234.5". With 0 decimals there is no
    // point, so "100" keeps its zeros.
    QString s = QString::number(rt::Round(valor, decimales), 'f', decimales);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // A small negative such as -0.001 formats as "-0.00" and trims to "-0", which is written as
    // "0".
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    // Only the unsigned integer digits are counted: -12345 with 4 allowed digits throws error 6.
    const QString parteEntera = s.section(QLatin1Char('.'), 0, 0).remove(QLatin1Char('-'));
    if (parteEntera.size() > enteros)
        throw Error(6, QStringLiteral("El importe %1 tiene más de %2 dígitos enteros.").arg(s).arg(enteros));
    return s;
}

qint64 NumeroSinSeparadores(const QString& texto) {
    QString s = texto;
    // Example: "0001" gives 1. The pattern allows at most 18 digits, so toLongLong stays within
    // qint64.
    s.remove(QLatin1Char('-')).remove(QLatin1Char(' ')).remove(QLatin1Char('/'));
    if (s.isEmpty()) return 0;
    static const QRegularExpression digitos(QStringLiteral("^\\d{1,18}$"));
    if (!digitos.match(s).hasMatch()) throw Error(rt::err::TipoNoCoincide, QStringLiteral("\"%1\" no es un número.").arg(texto));
    return s.toLongLong();
}

QString JsonQR(const ValoresQR& v) {
    static const QRegularExpression decimal(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    // These two amounts go into the JSON unquoted and unchanged, so each must be a plain decimal:
    // "1,5" or "1.5e3" throws error 13.
    for (const QString& d : {v.importe, v.ctz})
        if (!decimal.match(d).hasMatch()) throw Error(rt::err::TipoNoCoincide, QStringLiteral("\"%1\" no es un importe.").arg(d));
    // Qt writes every key and value; the members go in the authority's order,
    // which QJsonObject (sorted by key) would not keep. Decimals are written as
    // formatted, so that no amount turns into exponent form.
    const std::pair<const char*, QString> miembros[] = {
        {"ver", Json(v.ver)},
        {"fecha", Json(v.fecha.toString(QStringLiteral("yyyy-MM-dd")))},
        {"cuit", Json(v.cuit)},
        {"ptoVta", Json(v.ptoVta)},
        {"tipoCmp", Json(v.tipoCmp)},
        {"nroCmp", Json(v.nroCmp)},
        {"importe", v.importe},
        {"moneda", Json(v.moneda)},
        {"ctz", v.ctz},
        {"tipoDocRec", Json(v.tipoDocRec)},
        {"nroDocRec", Json(v.nroDocRec)},
        {"tipoCodAut", Json(v.tipoCodAut)},
        {"codAut", Json(v.codAut)},
    };
    QStringList partes;
    for (const auto& [clave, valor] : miembros) partes << Json(QString::fromLatin1(clave)) + QLatin1Char(':') + valor;
    const QString texto = QLatin1Char('{') + partes.join(QLatin1Char(',')) + QLatin1Char('}');
    // The assembled text is parsed back only to confirm it is JSON; the parsed document is
    // discarded.
    QJsonParseError e;
    QJsonDocument::fromJson(texto.toUtf8(), &e);
    if (e.error != QJsonParseError::NoError) throw Error(rt::err::TipoNoCoincide, QStringLiteral("El texto del QR no es JSON válido."));
    return texto;
}

QString UrlQR(const ValoresQR& v) {
    // The UTF-8 bytes of the JSON, base64-encoded, follow "?p=" with no further escaping.
    return QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=") + QString::fromLatin1(JsonQR(v).toUtf8().toBase64());
}

void GeneraQRAfip(const DatosQRAfip& d, const QString& claveImpresion) {
    using namespace voucher_lines;
    const UtilGeneral& u = gUtilGeneral();
    ValoresQR v;
    // Only the day of the voucher date is kept.
    v.fecha = rt::CDate(d.fecha).date();
    v.cuit = NumeroSinSeparadores(servicios::De<Ajustes>().Cfg(QStringLiteral("CUIT")).trimmed());
    // A blank CUIT setting gives 0 and stops the run before any row is written.
    if (v.cuit == 0) throw voucher_lines::Error(rt::err::ArgumentoInvalido, QStringLiteral("Falta el CUIT de la empresa (clave CUIT de la configuración)."));
    v.ptoVta = NumeroSinSeparadores(d.Sucursal.trimmed());
    v.tipoCmp = TipoCpteAfip(d.TC, d.Letra, d.EsFCE);
    v.nroCmp = NumeroSinSeparadores(d.Numero.trimmed());
    // A null amount is read as text before conversion, then allowed up to 13 integer digits and 2
    // decimals.
    v.importe = FormatoDecimalAfip(u.ValorMoneda(u.NoNuloTexto(d.importe)), 13, 2);
    v.moneda = MonedaAfip(d.Moneda);
    // The rate stays 1 for PES and whenever no positive rate is found below.
    v.ctz = QStringLiteral("1");
    if (v.moneda != QLatin1String("PES")) {
        const QString codigo = rt::Trim(d.Moneda);
        // The code becomes part of a column name, so only letters, digits and "_" (1 to 20) are
        // accepted. Example: "DOL" reads column MONEDADOL.
        static const QRegularExpression nombre(QStringLiteral("^[A-Za-z0-9_]{1,20}$"));
        if (!nombre.match(codigo).hasMatch()) throw voucher_lines::Error(rt::err::ArgumentoInvalido, QStringLiteral("Código de moneda no válido: \"%1\".").arg(codigo));
        DB_Dll& b = gBaseDatos();
        const QString dia = b.Cnn().Dialect().LiteralFecha(QDateTime(v.fecha, QTime(0, 0)), false);
        // Among the rates stamped on the voucher's day, the row with the highest ID is read; a day
        // without rates leaves the rate at 1.
        const QString sql = QStringLiteral("SELECT * FROM TA_COTIZACION WITH(NOLOCK) WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = %1 AND ID = "
                                           "(SELECT MAX(ID) AS ELID FROM TA_COTIZACION WHERE DBO.FN_SOLO_FECHA(FECHA_HORA) = %1 )").arg(dia);
        db::Recordset rs;
        b.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
        if (rs.State() == db::adStateOpen && !rs.Eof()) {
            const QVariant c = rs(QStringLiteral("MONEDA") + codigo).Value();
            // Only a non-null rate above 0 replaces 1, written with up to 6 decimals.
            if (!rt::IsNull(c) && u.ValorMoneda(u.NoNuloTexto(c)) > 0) v.ctz = FormatoDecimalAfip(u.ValorMoneda(u.NoNuloTexto(c)), 13, 6);
        }
        b.CierraRecordset(rs);
    }
    // The document type goes through Val and is cut to an int before its code is looked up.
    v.tipoDocRec = TipoDocAfip(int(rt::Val(u.NoNuloTexto(d.documentotipo))));
    v.nroDocRec = NumeroSinSeparadores(u.NoNuloTexto(d.DOCUMENTONUMERO).trimmed());
    v.tipoCodAut = QStringLiteral("E");   // a CAE
    v.codAut = NumeroSinSeparadores(rt::Trim(d.CAE));

    const QString ruta = qr::CrearArchivoPng(UrlQR(v), CarpetaTemporal());
    // The destructor removes the PNG when the function leaves, normally or by exception, so a
    // failed insert leaves no file behind.
    struct Borra { QString r; ~Borra() { QFile::remove(r); } } borra{ruta};
    db::Recordset fila;
    // TOP 0 opens the table with no rows, only to add one with AddNew.
    gBaseDatos().AbrirRecordset(QStringLiteral("SELECT TOP 0 * FROM AUX_MV_CPTEQR"), fila, nullptr, 2, 3, -1, true);
    if (fila.State() != db::adStateOpen)
        throw voucher_lines::Error(db::err::ObjetoCerrado, QStringLiteral("No se pudo abrir la tabla AUX_MV_CPTEQR."));
    fila.AddNew();
    fila(QStringLiteral("Usuario")) = claveImpresion;
    fila(QStringLiteral("TC")) = d.TC;
    // Example: "0001", "00000123" and "A" give the 13-character id "000100000123A".
    fila(QStringLiteral("IdComprobante")) = d.Sucursal + d.Numero + d.Letra;
    // The PNG's bytes go into QR_AFIP before Update writes the row.
    gArchivoBinario().CargaArchivo(fila(QStringLiteral("QR_AFIP")), ruta);
    fila.Update();
    gBaseDatos().CierraRecordset(fila);
}

}  // namespace voucher_lines
