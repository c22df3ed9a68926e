// On the demo database: vouchers print complete to PDF through their templates.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "fixture.h"
#include "support/base_global.h"
#include "app/cableado.h"
#include "platform/report_engine/fuente_conexion.h"
#include "platform/report_engine/motor_reportes.h"
#include "data/instalacion.h"
#include <QDir>

using core::gMaderera;
using data::AjustesInstalacion, data::Instalacion, data::gBaseDatos;
using voucher_lines::GeneraAuxiliarComprobantes;

using namespace prueba_lineas;

namespace {

// The PDF's text line by line, as laid out on the page.
QStringList LineasPdf(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    p.waitForFinished(60000);
    // pdftotext writes the text to standard output because of "-"; NFKC folds compatibility forms
    // such as ligatures and no-break spaces into plain characters, so that contains() with
    // ordinary literals can match. If the tool is missing or times out, the result is a single
    // empty string.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).split(QLatin1Char('\n'));
}

QString TextoPdf(const QString& ruta) {
    // Lines are joined and every whitespace run becomes one space, so a phrase that the layout
    // spread over columns or lines still matches: "Son:   ciento" becomes "Son: ciento".
    return LineasPdf(ruta).join(QLatin1Char(' ')).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
}

class DemoPdf : public BaseLineas {
protected:
    // Unlike the generator tests, this fixture connects to a full generated demo database rather
    // than one built through Crea.
    void SetUp() override {
        BaseLineas::SetUp();
        const QString cadena = prueba::GenerarBaseDemo(ruta, 30);
        ASSERT_FALSE(cadena.isEmpty()) << "el generador de la base demo no corrió";
        ASSERT_TRUE(prueba::ConectaBaseGlobal(ruta, {.validaAdmin = true, .muestraError = false}));
        // This runs after BaseLineas::SetUp, which resets the flag to false.
        gMaderera = true;   // the demo company is a lumber yard
        // The lambda looks up gBaseDatos().Cnn() on each call, so the report source follows
        // whatever connection the global object holds at print time.
        servicios::De<rpt::RegistroFuentes>().RegistrarPredeterminada(
            std::make_shared<rpt::FuenteConexion>([]() -> db::Connection& { return gBaseDatos().Cnn(); }));
    }
    void TearDown() override {
        app::CableaPrograma();
        // The default source is unregistered before BaseLineas::TearDown replaces the global
        // connection.
        servicios::De<rpt::RegistroFuentes>().RegistrarPredeterminada(nullptr);
        BaseLineas::TearDown();
    }

    // Generates the voucher's lines and prints its template to PDF; the PDF's text.
    QString Imprime(const QString& tc, const QString& id, const QString& plantilla) {
        // The voucher's rows are written to AUX_MV_CPTE under this workstation's key first; the
        // selection formula below prints only the rows whose USUARIO is
        // voucher_lines::ClaveImpresion().
        Genera(tc, id);
        MotorReportes m;
        // REPARTOS_SOURCE_DIR is a string macro, joined to "/demo" at compile time.
        m.CarpetaPrograma = QStringLiteral(REPARTOS_SOURCE_DIR "/demo");
        m.MostrarErrores = false;
        m.DestinoImpresion = MotorReportes::DestinoArchivo;
        // The path is carpeta/<template>.pdf, so a second print of the same template overwrites
        // the first; the other tests rebuild this same path to read the file again.
        const QString pdf = carpeta + QLatin1Char('/') + plantilla + QStringLiteral(".pdf");
        m.AsignaPropiedad(QStringLiteral("PrintFileName"), pdf);
        m.AsignaPropiedad(QStringLiteral("PrintFileType"), rpt::Numero(rpt::Formato::Pdf));
        // Fixed company name and tax-id texts are passed in as report formulas.
        m.AsignaFormulas({QStringLiteral("NombreEmpresa = 'Maderera Los Álamos S.R.L.'"), QStringLiteral("CUIT = 'CUIT:30-71234567-4'")});
        // EXPECT_NO_THROW does not stop the test; a failed print surfaces as a missing file on the
        // next line and as empty text.
        EXPECT_NO_THROW(m.Imprimir(plantilla, {}, QStringLiteral("{AUX_MV_CPTE.USUARIO} = '%1'").arg(voucher_lines::ClaveImpresion()),
                                   QStringLiteral("DSN=Demo")));
        EXPECT_TRUE(QFile::exists(pdf));
        return TextoPdf(pdf);
    }

    // First column of each row, trimmed, unlike the fixture's Columna, which keeps the raw text.
    QStringList Columna1(const QString& sql) {
        QStringList r;
        for (const auto& f : Filas(sql)) r << f[0].trimmed();
        return r;
    }

    // Every item, task, observation, the total and the amount in words of the voucher.
    void CompruebaCompleto(const QString& texto, const QString& tc, const QString& id) {
        // Callers pass tc already padded to four characters, such as "FC  ", because stored codes
        // have that form; see Cpte.
        const QString filtro = QStringLiteral(" WHERE TC = '%1' AND IDCOMPROBANTE = '%2' ").arg(tc, id);
        const QStringList items = Columna1(QStringLiteral("SELECT Descripcion FROM V_MV_CPTEINSUMOS") + filtro);
        const QStringList tareas = Columna1(QStringLiteral("SELECT Descripcion FROM V_MV_CPTETAREAS") + filtro);
        const QStringList obs = Columna1(QStringLiteral("SELECT Observacion FROM V_MV_CPTE_Observ") + filtro);
        // At least one item or task is required; otherwise a voucher with no lines would pass the
        // loop below vacuously.
        EXPECT_FALSE(items.isEmpty() && tareas.isEmpty());
        // Apostrophes are removed before searching, because the generator drops them from
        // descriptions (see the "Tirante OBrien" expectations in the generator tests).
        for (const QStringList& lista : {items, tareas, obs})
            for (const QString& t : lista)
                EXPECT_TRUE(texto.contains(QString(t).remove(QLatin1Char('\'')))) << t.toStdString() << "\n" << texto.toStdString();
        // The voucher's amount is formatted with the thousands mask and must appear verbatim
        // somewhere in the text.
        const QString total = rt::Format(rt::CDbl(Filas(QStringLiteral("SELECT Importe FROM V_MV_CPTE") + filtro)[0][0]), QStringLiteral("#,##0.00"));
        EXPECT_TRUE(texto.contains(total)) << total.toStdString() << "\n" << texto.toStdString();
        // The generator stores the words with a leading space, as in " diez Pesos con 50/100";
        // trimming them and adding "Son: " matches the whitespace-collapsed PDF text.
        const QString letras = Filas(QStringLiteral("SELECT IMPORTEENLETRAS FROM AUX_MV_CPTE") + filtro)[0][0].trimmed();
        EXPECT_FALSE(letras.isEmpty());
        EXPECT_TRUE(texto.contains(QStringLiteral("Son: ") + letras)) << letras.toStdString() << "\n" << texto.toStdString();
    }
};

}  // namespace

TEST_F(DemoPdf, FacturaOrdenDeTrabajoYRemitoImprimenCompletos) {
    const QString fc = QStringLiteral("000300000101A");
    QString texto = Imprime(QStringLiteral("FC"), fc, QStringLiteral("Rp_Factura"));
    CompruebaCompleto(texto, QStringLiteral("FC  "), fc);
    EXPECT_TRUE(texto.contains(QStringLiteral("FACTURA")));
    // The batch row lists the item's lots and serials separated by single spaces.
    EXPECT_TRUE(texto.contains(QStringLiteral("L2611-07 L2611-09 F-8812")));   // the batch row
    EXPECT_TRUE(texto.contains(QStringLiteral("CAE N°: 76503328151234")));

    const QString ot = QStringLiteral("000100000501X");
    texto = Imprime(QStringLiteral("OT"), ot, QStringLiteral("Rp_OrdenTrabajo"));
    CompruebaCompleto(texto, QStringLiteral("OT  "), ot);
    EXPECT_TRUE(texto.contains(QStringLiteral("Detalles de Tareas a Realizar")));
    // 480 minutes is printed as hours and minutes: 480 / 60 = 8, giving "08:00".
    EXPECT_TRUE(texto.contains(QStringLiteral("08:00")));   // 480 minutes
    // Task descriptions reach the template as RTF (see the TA rows in the generator tests), so raw
    // RTF control words in the text would mean the template printed the markup.
    EXPECT_FALSE(texto.contains(QStringLiteral("rtf1")));

    const QString rm = QStringLiteral("000100000801R");
    texto = Imprime(QStringLiteral("RM"), rm, QStringLiteral("Rp_Remito"));
    CompruebaCompleto(texto, QStringLiteral("RM  "), rm);
    // The order's items still to be prepared, under their own title.
    EXPECT_TRUE(texto.contains(QStringLiteral("(Sin Preparación)")));
    // Pending lines are those of the NP order whose MV_CPTEITEMS row, joined by rowid to the
    // view's ID, has Preparado = 0.
    for (const QString& d : Columna1(QStringLiteral("SELECT i.Descripcion FROM V_MV_CPTEINSUMOS i JOIN MV_CPTEITEMS m ON m.rowid = i.ID "
                                                    "WHERE i.TC = 'NP' AND m.Preparado = 0")))
        EXPECT_TRUE(texto.contains(d)) << d.toStdString();
}

// What a reader checks on each demo voucher that shows amounts: its item, task
// and other-concept lines add up to the printed total (no VAT lines are printed).
TEST_F(DemoPdf, LosComprobantesSumanSuTotal) {
    struct Caso {
        const char* tc;
        const char* id;
        const char* plantilla;
    };
    // Seven demo vouchers, covering invoices of two letters, a credit note, a work order and a PR
    // voucher printed through the work-order template.
    const Caso casos[] = {{"FC", "000300000101A", "Rp_Factura"}, {"FC", "000300000102B", "Rp_Factura"},
                          {"FC", "000300000103A", "Rp_Factura"}, {"FC", "000300000104A", "Rp_Factura"},
                          {"NC", "000300000011A", "Rp_Factura"}, {"OT", "000100000501X", "Rp_OrdenTrabajo"},
                          {"PR", "000100000601X", "Rp_OrdenTrabajo"}};
    // An amount ending the line, with an optional minus, dot thousands separators and a two-digit
    // comma decimal, such as "-1.234,50".
    const QRegularExpression importe(QStringLiteral("(-?[0-9.]+,[0-9]{2})$"));
    // For "1.234,50": removing the dots gives "1234,50", swapping the comma gives "1234.50", and
    // the result is 1234.5. The parameter is a copy, so the caller's string is untouched.
    const auto valor = [](QString t) { return t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + ' ' + c.id);
        const QString plantilla = QString::fromLatin1(c.plantilla);
        // Only the side effect is used here; the lines are read again with their layout kept,
        // because TextoPdf would merge the columns.
        Imprime(QString::fromLatin1(c.tc), QString::fromLatin1(c.id), plantilla);
        const QStringList lineas = LineasPdf(carpeta + QLatin1Char('/') + plantilla + QStringLiteral(".pdf"));
        // From the column titles down to the total.
        qsizetype i = 0;
        while (i < lineas.size() && !(lineas[i].contains(QStringLiteral("Código")) && lineas[i].contains(QStringLiteral("Importe")))) ++i;
        // ASSERT returns from the whole test body, so a template without the header line also
        // skips the remaining cases.
        ASSERT_LT(i, lineas.size()) << lineas.join(QLatin1Char('\n')).toStdString();
        // total starts at -1, so a missing "Total " line fails the EXPECT_GT below.
        double suma = 0, total = -1;
        int conImporte = 0;
        for (++i; i < lineas.size(); ++i) {
            const QString l = lineas[i].trimmed();
            // The first line that starts with "Total " ends the scan; mid(6) drops that word and
            // its space before parsing.
            if (l.startsWith(QStringLiteral("Total "))) {
                total = valor(l.mid(6).trimmed());
                break;
            }
            // Only the trailing amount of each line is added, so quantities or prices earlier on
            // the same line are ignored.
            if (const QRegularExpressionMatch m = importe.match(l); m.hasMatch()) {
                suma += valor(m.captured(1));
                ++conImporte;
            }
        }
        EXPECT_GT(conImporte, 0) << lineas.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(total, 0) << lineas.join(QLatin1Char('\n')).toStdString();
        // A tolerance of 0.005 absorbs the floating-point error of adding many two-decimal
        // amounts.
        EXPECT_NEAR(suma, total, 0.005) << lineas.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(DemoPdf, QRDeLosComprobantesConCAEEnLaFactura) {
    // The installation settings are reset to their defaults before the QR rows are generated.
    Instalacion() = AjustesInstalacion();
    // One QR row per voucher with a CAE, none for the others.
    for (const char* tc : {"FC", "NC", "RM", "OT"}) {
        QString t = QString::fromLatin1(tc);
        // Empty voucher parts select every voucher of the type; the final false clears the
        // previous run's rows, so each count covers one type only.
        GeneraAuxiliarComprobantes(t, QString(), QString(), QString(), QStringLiteral("0"), 3, QString(), QString(), QString(),
                                   QString(), QString(), QString(), QString(), false);
        // Electronic vouchers of this type with a non-blank CAE; the counts are compared as text.
        const QString conCae = Filas(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE_ELECTRONICOS WHERE TC = '%1' AND TRIM(CAE) <> ''").arg(t))[0][0];
        EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTEQR"))[0][0], conCae) << tc;
        // No QR row may refer to a voucher missing from the electronic view.
        EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTEQR q WHERE NOT EXISTS (SELECT 1 FROM V_MV_CPTE_ELECTRONICOS e "
                                       "WHERE e.TC = q.TC AND e.IDCOMPROBANTE = q.IdComprobante)"))[0][0],
                  QStringLiteral("0"));
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTEQR"))[0][0], QStringLiteral("0"));   // OT: none
    // The invoice's PDF carries the QR, and it reads back as the authority's link.
    Imprime(QStringLiteral("FC"), QStringLiteral("000300000101A"), QStringLiteral("Rp_Factura"));
    const QString pdf = carpeta + QStringLiteral("/Rp_Factura.pdf");
    QProcess p;
    // pdfimages extracts every embedded image as carpeta/img-NNN.png; exactly one is expected, the
    // QR code.
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-png"), pdf, carpeta + QStringLiteral("/img")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QStringList imagenes = QDir(carpeta).entryList({QStringLiteral("img*.png")}, QDir::Files);
    ASSERT_EQ(imagenes.size(), 1);
    QProcess z;
    // With --raw, zbarimg prints only the decoded payload; -q suppresses its status messages.
    z.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QDir(carpeta).filePath(imagenes[0])});
    ASSERT_TRUE(z.waitForFinished(60000));
    const QString url = QString::fromUtf8(z.readAllStandardOutput()).trimmed();
    ASSERT_TRUE(url.startsWith(QStringLiteral("https://www.afip.gob.ar/fe/qr/?p="))) << url.toStdString();
    // mid(33) drops the 33-character prefix checked above; the rest is Base64 that decodes to
    // JSON.
    const QString json = QString::fromUtf8(QByteArray::fromBase64(url.mid(33).toLatin1()));
    // The voucher id 000300000101A carries 0003 and 00000101, which appear as 3 and 101 in the
    // JSON.
    EXPECT_TRUE(json.contains(QStringLiteral("\"ptoVta\":3,\"tipoCmp\":1,\"nroCmp\":101,"))) << json.toStdString();
    // The authorization code equals the CAE printed on the invoice in the first test.
    EXPECT_TRUE(json.contains(QStringLiteral("\"codAut\":76503328151234}"))) << json.toStdString();
}
