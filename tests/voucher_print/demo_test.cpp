// Vouchers of the demo database printed end to end by the road of voucher
// printing (print lines, then the driver) through the program's report-engine
// service and the demo templates, to PDF files and to a CUPS printer.
#include "app/cableado.h"
#include "core/globales.h"
#include "core/inicio.h"
#include "data/db_dll.h"
#include "platform/dialogs.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/report_engine/servicio.h"
#include "support/base_global.h"
#include "support/cups_privado.h"
#include "voucher_print/comprobante_guardado.h"
#include "voucher_print/imprimir_comprobante.h"
#include "voucher_print/reportes.h"

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::gCadenaDSN, core::gCantidadDecimales, core::gSeccionIni;
using data::gBaseDatos;
using voucher_print::NombreReporte, voucher_print::SeleccionAsiento;

namespace {

// Extracts layout text to standard output and collapses each run of spaces or tabs to one space,
// so substring checks do not depend on column widths.
QString TextoPdf(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

// The demo database as the program's, its templates, the program's wiring.
class Demo {
public:
    // Wires the program before building and connecting the demo database. Returns false when there
    // is no database or the connection fails. It keeps the report service's current folder so
    // Termina can restore it.
    bool Prepara() {
        app::CableaPrograma();
        const QString ruta = prueba::BaseDemoGenerada();
        if (ruta.isEmpty() || !prueba::ConectaBaseGlobal(ruta)) return false;
        gSeccionIni = QStringLiteral("PC-CAJA|OPER1");
        gCantidadDecimales = QStringLiteral("2");
        gCadenaDSN = QStringLiteral("DSN=Demo");
        rpt::ServicioReportes& m = rpt::Reportes();
        carpetaAnterior_ = m.CarpetaPrograma();
        m.FijaCarpetaPrograma(QStringLiteral(REPARTOS_SOURCE_DIR "/demo"));
        return true;
    }
    // Undoes Prepara: restores the template folder, disconnects the database and resets the
    // globals.
    void Termina() {
        rpt::Reportes().FijaCarpetaPrograma(carpetaAnterior_);
        prueba::DesconectaBaseGlobal();
        gSeccionIni.clear();
        gCadenaDSN.clear();
        gCantidadDecimales = QStringLiteral(" ");
    }
    // The road of voucher printing to one output: the type's copies, or one.
    static voucher_print::ResultadoImpresion Imprime(const QString& tipo, const QString& id, const rpt::TrabajoImpresion& salida,
                                                 bool unaCopia = true) {
        voucher_print::PedidoImpresion p;
        p.TC = tipo;
        p.IdComprobante = id;
        p.UnaCopia = unaCopia;
        p.Salidas = {salida};
        return voucher_print::ImprimeComprobanteGuardado(p);
    }
    static rpt::TrabajoImpresion Pdf(const QString& ruta) {
        rpt::TrabajoImpresion t;
        t.destino = MotorReportes::DestinoArchivo;
        t.archivo = ruta;
        t.formato = rpt::Formato::Pdf;
        return t;
    }

private:
    QString carpetaAnterior_;
};

class ImpresionDemoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(demo_.Prepara()) << "the demo generator did not run"; }
    void TearDown() override { demo_.Termina(); }
    // Prints one voucher to "<type>.pdf" in the temporary folder, expects success and returns the
    // page text.
    QString APdf(const QString& tc, const QString& id) {
        const QString pdf = QDir(dir_.path()).filePath(tc + QStringLiteral(".pdf"));
        EXPECT_TRUE(Demo::Imprime(tc, id, Demo::Pdf(pdf)).Impreso) << tc.toStdString();
        return TextoPdf(pdf);
    }
    static QString Valor(const QString& sql) { return prueba::ValorConsulta(sql); }
    Demo demo_;
    QTemporaryDir dir_;
    // Records any dialog the printing shows; each test then expects no dialogs.
    dlg::Respondedor resp_;
};

}  // namespace

TEST_F(ImpresionDemoTest, InvoiceReceiptAndWorkOrderToPdf) {
    // An electronic invoice paid at the counter: its template, its lines and its payment footer.
    QString texto = APdf(QStringLiteral("FC"), QStringLiteral("000300000101A"));
    EXPECT_TRUE(texto.contains(QStringLiteral("FACTURA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Maderera Los Álamos S.R.L.")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Flete a obra")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Su pago: Caja en pesos "))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Tarjetas de crédito a cobrar")));
    // A receipt through Rp_RECIBO.
    texto = APdf(QStringLiteral("CB"), QStringLiteral("000100000001X"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Caja en pesos"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Cobranza facturas de diciembre")));
    // A work order through Rp_OrdenTrabajo.
    texto = APdf(QStringLiteral("OT"), QStringLiteral("000100000501X"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Armado de estructura de steel frame"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Colocación de placas de yeso")));
    // The streamed message is only evaluated when the check fails, which is when the list is not
    // empty, so front() always has an element.
    EXPECT_TRUE(resp_.Cajas().empty()) << resp_.Cajas().front().texto.toStdString();
    EXPECT_EQ(rpt::Reportes().UltimoFinTrabajo(), 30);
}

// Each demo voucher's page carries its copy label, its customer, its number, its
// items and its total, as the database holds them; copies printed to a file are
// one file each ("x.pdf", "x-2.pdf", "x-3.pdf"), each with its own label.
TEST_F(ImpresionDemoTest, DemoVouchersCarryLabelCustomerNumberItemsAndTotals) {
    struct Caso {
        const char* tc;
        const char* id;
        const char* item;  // a line of the voucher's print
    };
    const std::vector<Caso> casos{{"FC", "000300000101A", "Flete a obra"},
                                  {"FC", "000300000102B", "Machimbre pino 1/2 x 4 m"},
                                  {"NC", "000300000011A", "Fenólico 18 mm 1,22 x 2,44"},
                                  {"CB", "000100000001X", "Caja en pesos"},
                                  {"OT", "000100000501X", "Armado de estructura de steel frame"}};
    // Three copies for every voucher type and for electronic invoices, so each voucher printed
    // with unaCopia false must give exactly three files.
    gBaseDatos().Cnn().Execute(QStringLiteral("UPDATE TA_CONFIG_IMP_CPTE SET CantCopias = 3"));
    gBaseDatos().Cnn().Execute(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = '3' WHERE Clave = 'copias_efactura'"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tc);
        const QString tc = QString::fromLatin1(c.tc), id = QString::fromLatin1(c.id);
        const QString donde = QStringLiteral(" FROM V_MV_CPTE WHERE TC = '%1' AND IDCOMPROBANTE = '%2'").arg(tc, id);
        const QString cliente = Valor(QStringLiteral("SELECT RazonSocial") + donde);
        const QString cuenta = Valor(QStringLiteral("SELECT Cuenta") + donde);
        ASSERT_FALSE(cliente.isEmpty());
        const QString pdf = QDir(dir_.path()).filePath(tc + id + QStringLiteral(".pdf"));
        ASSERT_TRUE(Demo::Imprime(tc, id, Demo::Pdf(pdf), false).Impreso);
        const QStringList etiquetas{QStringLiteral("ORIGINAL"), QStringLiteral("DUPLICADO"), QStringLiteral("TRIPLICADO")};
        for (int n = 1; n <= 3; ++n) {
            const QString archivo = rpt::ArchivoDeCopia(pdf, n);
            ASSERT_TRUE(QFileInfo::exists(archivo)) << archivo.toStdString();
            const QString texto = TextoPdf(archivo);
            for (const QString& e : etiquetas)
                EXPECT_EQ(texto.contains(e), e == etiquetas[n - 1]) << n << ' ' << e.toStdString() << texto.toStdString();
            EXPECT_TRUE(texto.contains(cliente)) << texto.toStdString();
            EXPECT_TRUE(texto.contains(cuenta));
            EXPECT_TRUE(texto.contains(id));
            EXPECT_TRUE(texto.contains(QString::fromUtf8(c.item)));
        }
        EXPECT_FALSE(QFileInfo::exists(rpt::ArchivoDeCopia(pdf, 4)));
    }
    // The invoice's total as stored (with or without thousands separators).
    const std::vector<std::pair<const char*, const char*>> totales{
        {"FC000300000101A", "SELECT Importe FROM V_MV_CPTE WHERE TC = 'FC' AND IDCOMPROBANTE = '000300000101A'"}};
    // Reads the invoice PDF written in the loop above under the name type plus id, so it depends
    // on that loop running first.
    for (const auto& [tc, sql] : totales) {
        const double importe = Valor(QString::fromLatin1(sql)).toDouble();
        const QString texto = TextoPdf(QDir(dir_.path()).filePath(QString::fromLatin1(tc) + QStringLiteral(".pdf")));
        const QLocale ar(QLocale::Spanish, QLocale::Argentina);
        QString sinMiles = ar.toString(importe, 'f', 2);
        sinMiles.remove(ar.groupSeparator());
        // importe > 0 keeps an empty query result, which converts to 0, from passing. The total is
        // accepted with or without the locale's thousands separator.
        EXPECT_TRUE(importe > 0 && (texto.contains(ar.toString(importe, 'f', 2)) || texto.contains(sinMiles)))
            << tc << ' ' << importe << texto.toStdString();
    }
    EXPECT_TRUE(resp_.Cajas().empty()) << resp_.Cajas().front().texto.toStdString();
}

// The company's phone formula brings its own label: receipts and payment orders
// show it once; each names who pays or is paid, from where the voucher is stored.
TEST_F(ImpresionDemoTest, ReceiptAndPaymentOrderShowThePhoneOnceAndTheirParty) {
    const QString id = QStringLiteral("000100000001X");
    const std::vector<std::pair<const char*, QString>> casos{
        {"CB", QStringLiteral("Recibimos de: ") +
                   Valor(QStringLiteral("SELECT RazonSocial FROM V_MV_CPTE WHERE TC = 'CB' AND IDCOMPROBANTE = '%1'").arg(id))},
        {"PG", QStringLiteral("Páguese a: Aserradero Misiones S.A.")}};
    for (const auto& [tipo, parte] : casos) {
        SCOPED_TRACE(tipo);
        const QString texto = APdf(QString::fromLatin1(tipo), id);
        EXPECT_TRUE(texto.contains(QStringLiteral("Telefono:(0341) 448-2210"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Tel.: Telefono")));
        // "Recibimos de: " alone is 14 characters, so a length above 15 proves the query returned
        // a customer name before the text is searched.
        EXPECT_TRUE(parte.size() > 15 && texto.contains(parte)) << parte.toStdString() << '\n' << texto.toStdString();
    }
    EXPECT_TRUE(resp_.Cajas().empty()) << resp_.Cajas().front().texto.toStdString();
}

TEST_F(ImpresionDemoTest, AccountingEntriesAndCashClosingTemplatesRun) {
    // The demo's accounting voucher: two entries of the day, each its own print (to a file here).
    const QString pdf = QDir(dir_.path()).filePath(QStringLiteral("asiento.pdf"));
    const rpt::TrabajoImpresion trabajo = Demo::Pdf(pdf);
    rt::ErrorEjecucion error;
    for (const char* r : {"Asientos", "Asientos_80mm", "AsientoCCosto"}) {
        SCOPED_TRACE(r);
        // Every template rewrites the same PDF, and its text is read right after, so each check
        // sees only that template's output.
        ASSERT_TRUE(rpt::Reportes().Imprimir(trabajo, QString::fromLatin1(r), {QString()},
                                             SeleccionAsiento(QStringLiteral("AS"), QStringLiteral("0001"), QStringLiteral("00000031"),
                                                              QStringLiteral("X"), QStringLiteral("12"), QStringLiteral("41"), 2026),
                                             gCadenaDSN, {QStringLiteral("EMPRESA = 'Maderera Los Álamos S.R.L.'")}, {}, error))
            << error.Description.toStdString();
        const QString texto = TextoPdf(pdf);
        EXPECT_TRUE(texto.contains(QStringLiteral("Descuentos otorgados"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Deudores por ventas")));  // entry 42 is another print
    }
    // The cash-closing template name is resolved through NombreReporte and selected by closing id
    // in a report formula.
    ASSERT_TRUE(rpt::Reportes().Imprimir(trabajo, NombreReporte(QStringLiteral("RP_CIERRECAJA")), {QString()},
                                         QStringLiteral("{V_MV_CIERRECAJA.IDCIERRE}= 127"), gCadenaDSN,
                                         {QStringLiteral("empresa = 'Maderera Los Álamos S.R.L.'")}, {}, error))
        << error.Description.toStdString();
    EXPECT_TRUE(TextoPdf(pdf).contains(QStringLiteral("Depósito bancario")));
}

namespace {

class ImpresionCupsTest : public prueba::CupsPrivado {
protected:
    void SetUp() override {
        prueba::CupsPrivado::SetUp();
        // When the private CUPS base skips or fails, the demo database is not prepared.
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(demo_.Prepara());
    }
    void TearDown() override {
        demo_.Termina();
        prueba::CupsPrivado::TearDown();
    }
    Demo demo_;
};

}  // namespace

TEST_F(ImpresionCupsTest, WorkOrderOnTheConfiguredCupsPrinter) {
    dlg::Respondedor resp;
    // The work order's type is configured for this queue and the printer destination.
    gBaseDatos().Cnn().Execute(QStringLiteral("UPDATE TA_CONFIG_IMP_CPTE SET Impresora = '%1|LPT1:', DestinoDefault = 'Impresora' "
                                              "WHERE TC = 'OT'").arg(cola_));
    rpt::TrabajoImpresion configurado;
    // Destination -1 leaves the choice to the type's configuration, and the result must report the
    // printer destination.
    configurado.destino = -1;
    EXPECT_EQ(Demo::Imprime(QStringLiteral("OT"), QStringLiteral("000100000501X"), configurado).Destino, MotorReportes::DestinoImpresora);
    EXPECT_TRUE(resp.Cajas().empty()) << resp.Cajas().front().texto.toStdString();
    // Waits for the queue to write its PDF, then checks the document's metadata for the work-order
    // title, ignoring case.
    const QString salida = EsperarSalida();
    ASSERT_FALSE(salida.isEmpty()) << "the queue wrote no PDF";
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {salida});
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("Orden de Trabajo"), Qt::CaseInsensitive));
}
