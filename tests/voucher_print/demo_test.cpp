// Vouchers of the demo database printed end to end: print lines, then the driver
// through the program's own outputs (gMotorReportes) and the demo templates, to a
// PDF file and to a CUPS printer.
#include "app/cableado.h"
#include "core/globales.h"
#include "core/inicio.h"
#include "data/db_dll.h"
#include "platform/dialogs.h"
#include "platform/report_engine/motor_reportes.h"
#include "receipt_lines/recibo_lineas.h"
#include "support/base_global.h"
#include "support/cups_privado.h"
#include "voucher_lines/lineas_comprobante.h"
#include "voucher_print/imprimir_comprobante.h"
#include "voucher_print/reportes.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString TextoPdf(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

// The demo database as the program's, its templates, the program's wiring.
class Demo {
public:
    bool Prepara() {
        cableado::CableaPrograma();
        const QString ruta = prueba::BaseDemoGenerada();
        if (ruta.isEmpty() || !prueba::ConectaBaseGlobal(ruta)) return false;
        gSeccionIni = QStringLiteral("PC-CAJA|OPER1");
        gCantidadDecimales = QStringLiteral("2");
        gCadenaDSN = QStringLiteral("DSN=Demo");
        MotorReportes& m = gMotorReportes();
        carpetaAnterior_ = m.CarpetaPrograma;
        m.CarpetaPrograma = QStringLiteral(REPARTOS_SOURCE_DIR "/demo");
        return true;
    }
    void Termina() {
        gMotorReportes().CarpetaPrograma = carpetaAnterior_;
        gMotorReportes().DestinoImpresion = MotorReportes::DestinoPantalla;
        gMotorReportes().ImpresoraNombre.clear();
        prueba::DesconectaBaseGlobal();
        gSeccionIni.clear();
        gCadenaDSN.clear();
        gCantidadDecimales = QStringLiteral(" ");
    }
    // Print lines of the voucher by its family, then one driver run as voucher mailing makes it.
    static void Imprime(const QString& tipo, const QString& id, int destino) {
        QStringList extra{QString()};
        QString tc = tipo;
        QString opcion = QStringLiteral("Todos");
        if (tipo.startsWith(QStringLiteral("CB"))) {
            GeneraAuxiliarRecibo_PagoCobranza(tc, id.left(4), id.mid(4, 8), id.right(1), QString(), extra, 1, -1);
            opcion.clear();
        } else {
            GeneraAuxiliarComprobantes(tc, id.left(4), id.mid(4, 8), id.mid(12, 1), QStringLiteral("0"), 3, QString(), QString(),
                                       QString(), QString(), QString(), QString(), QString(), false);
        }
        QStringList orden{QString()};
        QString formula;
        bool contable = false;
        // The type as the suite's programs hold it (the print lines normalise their own copy).
        ImprimirComprobante(tipo, id, QStringLiteral("0"), tipo, orden, formula, extra, destino, false, QString(), opcion, contable, true);
    }

private:
    QString carpetaAnterior_;
};

class ImpresionDemoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(demo_.Prepara()) << "the demo generator did not run"; }
    void TearDown() override { demo_.Termina(); }
    QString APdf(const QString& tc, const QString& id) {
        const QString pdf = QDir(dir_.path()).filePath(tc + QStringLiteral(".pdf"));
        MotorReportes& m = gMotorReportes();
        m.DestinoImpresion = MotorReportes::DestinoArchivo;
        m.AsignaPropiedad(QStringLiteral("PrintFileName"), pdf);
        m.AsignaPropiedad(QStringLiteral("PrintFileType"), 31);
        Demo::Imprime(tc, id, m.DestinoImpresion);
        return TextoPdf(pdf);
    }
    Demo demo_;
    QTemporaryDir dir_;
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
    EXPECT_TRUE(resp_.Cajas().empty()) << resp_.Cajas().front().texto.toStdString();
    EXPECT_EQ(gMotorReportes().UltimoFinTrabajo(), 30);
}

TEST_F(ImpresionDemoTest, AccountingEntriesAndCashClosingTemplatesRun) {
    // The demo's accounting voucher: two entries of the day, each its own print (to a file here).
    const QString pdf = QDir(dir_.path()).filePath(QStringLiteral("asiento.pdf"));
    MotorReportes& m = gMotorReportes();
    m.AsignaPropiedad(QStringLiteral("PrintFileName"), pdf);
    m.AsignaPropiedad(QStringLiteral("PrintFileType"), 31);
    for (const char* r : {"Asientos", "Asientos_80mm", "AsientoCCosto"}) {
        SCOPED_TRACE(r);
        m.DestinoImpresion = MotorReportes::DestinoArchivo;
        m.MostrarErrores = false;
        ASSERT_TRUE(m.Imprimir(QString::fromLatin1(r), {QString()},
                               SeleccionAsiento(QStringLiteral("AS"), QStringLiteral("0001"), QStringLiteral("00000031"), QStringLiteral("X"),
                                                QStringLiteral("12"), QStringLiteral("41"), 2026),
                               gCadenaDSN, QStringLiteral("EMPRESA = 'Maderera Los Álamos S.R.L.'")))
            << m.UltimoError().Description.toStdString();
        const QString texto = TextoPdf(pdf);
        EXPECT_TRUE(texto.contains(QStringLiteral("Descuentos otorgados"))) << texto.toStdString();
        EXPECT_FALSE(texto.contains(QStringLiteral("Deudores por ventas")));  // entry 42 is another print
    }
    m.DestinoImpresion = MotorReportes::DestinoArchivo;
    ASSERT_TRUE(m.Imprimir(NombreReporte(QStringLiteral("RP_CIERRECAJA")), {QString()}, QStringLiteral("{V_MV_CIERRECAJA.IDCIERRE}= 127"),
                           gCadenaDSN, QStringLiteral("empresa = 'Maderera Los Álamos S.R.L.'")))
        << m.UltimoError().Description.toStdString();
    EXPECT_TRUE(TextoPdf(pdf).contains(QStringLiteral("Depósito bancario")));
    m.MostrarErrores = true;
}

namespace {

class ImpresionCupsTest : public prueba::CupsPrivado {
protected:
    void SetUp() override {
        prueba::CupsPrivado::SetUp();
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
    Demo::Imprime(QStringLiteral("OT"), QStringLiteral("000100000501X"), -1);
    EXPECT_TRUE(resp.Cajas().empty()) << resp.Cajas().front().texto.toStdString();
    EXPECT_EQ(gMotorReportes().ImpresoraNombre, cola_);
    const QString salida = EsperarSalida();
    ASSERT_FALSE(salida.isEmpty()) << "the queue wrote no PDF";
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {salida});
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("Orden de Trabajo"), Qt::CaseInsensitive));
}
