// The electronic-invoice QR: values, the authority's link, the picture and its row.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include "core/errores.h"
#include "data/instalacion.h"
#include "fixture.h"
#include "platform/dialogs.h"
#include "platform/qr.h"
#include "support/servicios_prueba.h"
#include "voucher_lines/qr_afip.h"

using core::AjustesPrograma, core::CarpetaTemporal;
using data::Ajustes, data::AjustesInstalacion, data::Instalacion, data::LeeAjustesInstalacion, data::gBaseDatos;

using namespace prueba_lineas;

namespace {

// What zbarimg reads from a picture file (empty when it reads nothing).
QString LeeQR(const QString& archivo) {
    // A zbarimg run that does not finish within 60 s gives empty text, so the comparison fails
    // instead of the test hanging.
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), archivo});
    if (!p.waitForFinished(60000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The JSON object of a QR link.
QString JsonDeUrl(const QString& url) {
    // Returns empty when the fixed prefix is missing. AbortOnBase64DecodingErrors makes a
    // malformed payload decode to empty text instead of partial bytes.
    const QString prefijo = QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=");
    if (!url.startsWith(prefijo)) return QString();
    return QString::fromUtf8(QByteArray::fromBase64(url.mid(prefijo.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
}

// These values match kEjemplo field for field. cuit and codAut exceed 32 bits (codAut is above
// 2^32), so the round trip also checks 64-bit integer handling.
voucher_lines::ValoresQR Ejemplo() {
    voucher_lines::ValoresQR v;
    v.ver = 1;
    v.fecha = QDate(2020, 10, 13);
    v.cuit = 30000000007;
    v.ptoVta = 10;
    v.tipoCmp = 1;
    v.nroCmp = 94;
    v.importe = QStringLiteral("12100");
    v.moneda = QStringLiteral("DOL");
    v.ctz = QStringLiteral("65");
    v.tipoDocRec = 80;
    v.nroDocRec = 20000000001;
    v.tipoCodAut = QStringLiteral("E");
    v.codAut = 70417054367476;
    return v;
}

// Key order is fixed here. importe and ctz are strings in ValoresQR but must appear as bare JSON
// numbers.
const char* kEjemplo =
    "{\"ver\":1,\"fecha\":\"2020-10-13\",\"cuit\":30000000007,\"ptoVta\":10,\"tipoCmp\":1,\"nroCmp\":94,\"importe\":12100,"
    "\"moneda\":\"DOL\",\"ctz\":65,\"tipoDocRec\":80,\"nroDocRec\":20000000001,\"tipoCodAut\":\"E\",\"codAut\":70417054367476}";

}  // namespace

TEST(LineasQR, EjemploDeLaAutoridadIdaYVuelta) {
    const QString json = voucher_lines::JsonQR(Ejemplo());
    EXPECT_EQ(json, QString::fromLatin1(kEjemplo));
    const QString url = voucher_lines::UrlQR(Ejemplo());
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=")));
    EXPECT_FALSE(url.contains(QLatin1Char('\n')));
    EXPECT_EQ(JsonDeUrl(url), json);   // same text: same keys in the same order
    // toInteger on the parsed object checks that the large numbers come back exact, not only as
    // matching text.
    const QJsonObject o = QJsonDocument::fromJson(JsonDeUrl(url).toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("cuit")).toInteger(), 30000000007);
    EXPECT_EQ(o.value(QStringLiteral("codAut")).toInteger(), 70417054367476);
    EXPECT_EQ(o.value(QStringLiteral("fecha")).toString(), QStringLiteral("2020-10-13"));
    EXPECT_EQ(o.value(QStringLiteral("tipoCodAut")).toString(), QStringLiteral("E"));
    // Decimals never in exponent form and at most their decimals.
    voucher_lines::ValoresQR v = Ejemplo();
    // With 2 decimals, 1000000 must print without exponent or decimals. 1015.1234567 at 6 decimals
    // rounds to 1015.123457.
    v.importe = voucher_lines::FormatoDecimalAfip(1000000, 13, 2);
    v.ctz = voucher_lines::FormatoDecimalAfip(1015.1234567, 13, 6);
    EXPECT_TRUE(voucher_lines::JsonQR(v).contains(QStringLiteral("\"importe\":1000000,\"moneda\":\"DOL\",\"ctz\":1015.123457,")));
    v.moneda = QStringLiteral("D\"L");   // a quote in a text is escaped by the JSON writer
    EXPECT_TRUE(voucher_lines::JsonQR(v).contains(QStringLiteral("\"moneda\":\"D\\\"L\"")));
}

TEST(LineasQR, ConversionesYFormatos) {
    // Default installation settings make the built-in code tables apply, not tables left by
    // another test.
    Instalacion() = AjustesInstalacion();
    // Hyphens, slashes and spaces are stripped; "0003" gives 3 and an empty text gives 0. A dot is
    // not a separator, so "30.123" throws.
    EXPECT_EQ(voucher_lines::NumeroSinSeparadores(QStringLiteral("0003")), 3);
    EXPECT_EQ(voucher_lines::NumeroSinSeparadores(QStringLiteral("30-12345678-9")), 30123456789);
    EXPECT_EQ(voucher_lines::NumeroSinSeparadores(QStringLiteral(" 20/1234 5678-1")), 20123456781);
    EXPECT_EQ(voucher_lines::NumeroSinSeparadores(QString()), 0);
    EXPECT_THROW(voucher_lines::NumeroSinSeparadores(QStringLiteral("30.123")), rt::ErrorEjecucion);

    // Each tuple is voucher type, letter, credit-invoice flag and expected code. Type and letter
    // match ignoring case and padding, and in every listed pair the credit-invoice code is the
    // plain code plus 200.
    const std::tuple<const char*, const char*, bool, int> tipos[] = {
        {"FC  ", "A", false, 1}, {"ND", "A", false, 2}, {"NC", "A", false, 3}, {"FC", "B", false, 6}, {"ND", "B", false, 7},
        {"nc", "b", false, 8}, {"FC", "C", false, 11}, {"ND", "C", false, 12}, {"NC", "C", false, 13}, {"FC", "A", true, 201},
        {"ND", "A", true, 202}, {"NC", "A", true, 203}, {"FC", "B", true, 206}, {"NC", "B", true, 208}, {"FC", "C", true, 211},
        {"NC", "C", true, 213},
    };
    for (const auto& [tc, letra, fce, codigo] : tipos) EXPECT_EQ(voucher_lines::TipoCpteAfip(tc, letra, fce), codigo) << tc << letra << fce;
    EXPECT_THROW(voucher_lines::TipoCpteAfip(QStringLiteral("RM"), QStringLiteral("R"), false), rt::ErrorEjecucion);
    // With the default tables, these document codes pass through unchanged, while 7 has no mapping
    // and throws.
    for (int d : {80, 86, 96, 99}) EXPECT_EQ(voucher_lines::TipoDocAfip(d), d);
    EXPECT_THROW(voucher_lines::TipoDocAfip(7), rt::ErrorEjecucion);
    // Currency "1" and a blank code both give PES, "2" gives DOL and "3" gives "060". Any other
    // code throws.
    EXPECT_EQ(voucher_lines::MonedaAfip(QStringLiteral("1   ")), QStringLiteral("PES"));
    EXPECT_EQ(voucher_lines::MonedaAfip(QStringLiteral("    ")), QStringLiteral("PES"));
    EXPECT_EQ(voucher_lines::MonedaAfip(QStringLiteral("2")), QStringLiteral("DOL"));
    EXPECT_EQ(voucher_lines::MonedaAfip(QStringLiteral("3   ")), QStringLiteral("060"));
    EXPECT_THROW(voucher_lines::MonedaAfip(QStringLiteral("9")), rt::ErrorEjecucion);
    // Trailing zeros and a bare decimal point are dropped: 12100 gives "12100" and 1234.5 gives
    // "1234.5". 0.125 at 2 decimals gives "0.12", and 1e14 does not fit width 13 and throws.
    EXPECT_EQ(voucher_lines::FormatoDecimalAfip(12100, 13, 2), QStringLiteral("12100"));
    EXPECT_EQ(voucher_lines::FormatoDecimalAfip(1234.5, 13, 2), QStringLiteral("1234.5"));
    EXPECT_EQ(voucher_lines::FormatoDecimalAfip(0.125, 13, 2), QStringLiteral("0.12"));
    EXPECT_EQ(voucher_lines::FormatoDecimalAfip(-2.5, 13, 2), QStringLiteral("-2.5"));
    EXPECT_THROW(voucher_lines::FormatoDecimalAfip(1e14, 13, 2), rt::ErrorEjecucion);

    // The tables come from repartos.conf.
    const QString conf = qEnvironmentVariable("REPARTOS_TEST_DIR") + QStringLiteral("/qr_repartos.conf");
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file's tables replace the built-in ones. "FE A" then maps to 1 and "FC M" to 51, "NC A"
    // is missing and throws, document 1 maps to 80 and currency "1" to DOL.
    f.write("[Afip]\nTiposComprobante=FC A=1|FE A=1|FC M=51\nTiposDocumento=1=80|80=80\nMonedaLocal=PES\nMonedas=DOL=DOL|1=DOL\n");
    f.close();
    Instalacion() = LeeAjustesInstalacion(conf);
    EXPECT_EQ(voucher_lines::TipoCpteAfip(QStringLiteral("FE"), QStringLiteral("A"), false), 1);
    EXPECT_EQ(voucher_lines::TipoCpteAfip(QStringLiteral("FC"), QStringLiteral("M"), false), 51);
    EXPECT_THROW(voucher_lines::TipoCpteAfip(QStringLiteral("NC"), QStringLiteral("A"), false), rt::ErrorEjecucion);
    EXPECT_EQ(voucher_lines::TipoDocAfip(1), 80);
    EXPECT_EQ(voucher_lines::MonedaAfip(QStringLiteral("PES")), QStringLiteral("PES"));
    EXPECT_EQ(voucher_lines::MonedaAfip(QStringLiteral("1")), QStringLiteral("DOL"));
    // Restores the defaults so later tests see the built-in tables again.
    Instalacion() = AjustesInstalacion();
}

TEST(LineasQR, ElDibujoSeLeeConUnLectorDeQR) {
    const QString carpeta = qEnvironmentVariable("REPARTOS_TEST_DIR");
    const QString url = voucher_lines::UrlQR(Ejemplo());
    // The picture file must not be readable or writable by group or others. Only those permission
    // bits are masked and compared with none.
    const QString png = qr::CrearArchivoPng(url, carpeta);
    EXPECT_EQ(QFile(png).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The scanner reading of the picture must be the link itself, byte for byte.
    EXPECT_EQ(LeeQR(png), url);
    QFile::remove(png);
}

namespace {

class QRComprobantes : public BaseLineas {};

}  // namespace

TEST_F(QRComprobantes, UnaFilaPorComprobanteConCAE) {
    Instalacion() = AjustesInstalacion();
    const QString a = QStringLiteral("000300000101A");
    const QString b = QStringLiteral("000300000102B");
    const QString sin = QStringLiteral("000300000103A");
    // Seeds the company CUIT and three electronic vouchers, the third with a blank CAE. It adds
    // rates at three hours of 2026-12-16 plus one on the next day. Voucher a is in currency '2
    // ', b in '1   ' with document type 96, and sin carries only an authority code.
    Crea(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', 'CUIT', '30-71234567-4');\n"
                        "INSERT INTO MV_CPTE_ELECTRONICOS VALUES ('FC  ', '000300000101A', '76503328151234', NULL),"
                        " ('FC  ', '000300000102B', '76503328151235', NULL), ('FC  ', '000300000103A', '   ', NULL);\n"
                        "INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2) VALUES ('2026-12-16 09:00:00', 1010.5), "
                        "('2026-12-16 17:00:00', 1020.25), ('2026-12-16 12:00:00', 1015), ('2026-12-17 09:00:00', 1100);\n") +
         Cpte("FC", a, 1234.56, "Moneda, CodCpteAfip, DocumentoTipo", "'2   ', 201, 80") +
         Cpte("FC", b, 99.9, "Moneda, CodCpteAfip, DocumentoTipo", "'1   ', 6, 96") + Cpte("FC", sin, 1, "CodCpteAfip", "1"));
    // Writes each stored picture for the voucher to leido.png and decodes it. Returns the row
    // count and the last link read, which is empty when there are no rows.
    auto qrDe = [&](const QString& id) {
        QString r;
        auto rs = gBaseDatos().Cnn().Execute(QStringLiteral("SELECT QR_AFIP FROM AUX_MV_CPTEQR WHERE IdComprobante = '%1'").arg(id));
        int n = 0;
        while (!rs->Eof()) {
            const QString png = carpeta + QStringLiteral("/leido.png");
            QFile f(png);
            f.open(QIODevice::WriteOnly);
            f.write(rs->Fields().Item(0).Value().toByteArray());
            f.close();
            r = LeeQR(png);
            ++n;
            rs->MoveNext();
        }
        return std::make_pair(n, r);
    };
    Genera(QStringLiteral("FC"), a);
    auto [n, url] = qrDe(a);
    EXPECT_EQ(n, 1);
    const QJsonObject o = QJsonDocument::fromJson(JsonDeUrl(url).toUtf8()).object();
    // The whole JSON is checked. ptoVta 3 and nroCmp 101 come from the id 000300000101A, the CUIT
    // loses its hyphens, currency '2   ' becomes DOL, and ctz is 1015 (the 12:00 rate) rather than
    // the 09:00 or 17:00 rates of that day.
    EXPECT_EQ(JsonDeUrl(url),
              QStringLiteral("{\"ver\":1,\"fecha\":\"2026-12-16\",\"cuit\":30712345674,\"ptoVta\":3,\"tipoCmp\":201,\"nroCmp\":101,"
                             "\"importe\":1234.56,\"moneda\":\"DOL\",\"ctz\":1015,\"tipoDocRec\":80,\"nroDocRec\":30711111111,"
                             "\"tipoCodAut\":\"E\",\"codAut\":76503328151234}"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Usuario, TC FROM AUX_MV_CPTEQR"))[0], (QStringList{kClave, "FC  "}));
    // The picture file is gone once stored.
    EXPECT_TRUE(QDir(CarpetaTemporal()).entryList({QStringLiteral("qr_*.png")}, QDir::Files).isEmpty());
    // The company's CUIT is read through the pool's settings: a stand-in's answer is the one printed.
    {
        // For this block only, the settings service answers CUIT with another number and forwards
        // every other key to the program's settings.
        servicios::Sustituto<Ajustes> ajustes(std::make_shared<prueba::AjustesDe>([](const QString& k) {
            return k == QLatin1String("CUIT") ? QStringLiteral("20-12345678-6") : AjustesPrograma().Cfg(k);
        }));
        Genera(QStringLiteral("FC"), a);
        EXPECT_TRUE(JsonDeUrl(qrDe(a).second).contains(QStringLiteral("\"cuit\":20123456786,")));
    }

    Genera(QStringLiteral("FC"), b);
    std::tie(n, url) = qrDe(b);
    EXPECT_EQ(n, 1);
    // Currency '1   ' maps to PES, which is printed with rate 1 whatever the table holds.
    EXPECT_TRUE(JsonDeUrl(url).contains(QStringLiteral("\"moneda\":\"PES\",\"ctz\":1,\"tipoDocRec\":96,")));
    EXPECT_EQ(qrDe(a).first, 0);   // the earlier run's row is gone

    // The final true argument keeps the existing rows, so b ends with two QR rows instead of one.
    Genera(QStringLiteral("FC"), b, 3, QString(), true);
    EXPECT_EQ(qrDe(b).first, 2);   // kept rows: a second QR row
    // A voucher whose CAE is blank gets no row, and running it still clears the rows from the runs
    // before, so the count is zero.
    Genera(QStringLiteral("FC"), sin);
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTEQR"))[0][0], QStringLiteral("0"));

    // No rate on the voucher's day: 1.
    gBaseDatos().Cnn().Execute(QStringLiteral("DELETE FROM TA_COTIZACION WHERE FECHA_HORA < '2026-12-17'"));
    Genera(QStringLiteral("FC"), a);
    EXPECT_TRUE(JsonDeUrl(qrDe(a).second).contains(QStringLiteral("\"moneda\":\"DOL\",\"ctz\":1,")));

    // A type without the authority's code: the operator is told, the lines print all the same.
    gBaseDatos().Cnn().Execute(QStringLiteral("UPDATE MV_CPTE SET CodCpteAfip = 0 WHERE IDCOMPROBANTE = '%1'").arg(a));
    Instalacion().afip.tiposComprobante = QStringLiteral("FC B=6");
    {
        dlg::Respondedor r;
        r.Responde(dlg::vbIgnore);
        Genera(QStringLiteral("FC"), a);
        ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
        EXPECT_TRUE(r.Cajas()[0].texto.contains(QStringLiteral("no tiene código de la AFIP")));
    }
    EXPECT_EQ(qrDe(a).first, 0);
    EXPECT_FALSE(Columna("TIPO", a).isEmpty());
    Instalacion() = AjustesInstalacion();
}
