// A receipt and a payment order of the demo database printed to PDF through their
// templates: the PDF's text holds every applied document, every means of payment,
// the totals and the amount in words.
#include "core/globales.h"
#include "core/inicio.h"
#include "core/letras.h"
#include "data/db_dll.h"
#include "platform/dialogs.h"
#include "platform/report_engine/fuente_conexion.h"
#include "platform/report_engine/motor_reportes.h"
#include "receipt_lines/recibo_lineas.h"
#include "support/base_global.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::NumeroALetras, core::gCantidadDecimales, core::gSeccionIni;
using data::gBaseDatos;
using receipt_lines::GeneraAuxiliarRecibo_PagoCobranza, receipt_lines::TextoPropio;

namespace {

// TextoPdf waits up to 60 s for pdftotext and collapses each run of blanks and tabs into one blank
// while keeping line breaks. Without this, the checks would depend on the layout's column spacing.
// If pdftotext cannot run, the result is empty, which the callers assert against.
QString TextoPdf(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("[ \\t]+")),
                                                                QStringLiteral(" "));
}

// Pesos gives two decimals, a comma and no thousands separator, so 1850 becomes "1850,00".
QString Pesos(double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

class ReciboDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString ruta = prueba::BaseDemoGenerada();
        ASSERT_FALSE(ruta.isEmpty()) << "the demo generator did not run";
        ASSERT_TRUE(prueba::ConectaBaseGlobal(ruta));
        // The selection in Imprime filters the auxiliary lines by this value as USUARIO.
        gSeccionIni = QStringLiteral("PC-CAJA|OPER1");
        gCantidadDecimales = QStringLiteral("2");
        // DSN=Demo resolves through this registration to the same global connection the test
        // queries. TearDown clears the registration before disconnecting.
        servicios::De<rpt::RegistroFuentes>().Registrar(
            QStringLiteral("Demo"), std::make_shared<rpt::FuenteConexion>([]() -> db::Connection& { return gBaseDatos().Cnn(); }));
    }
    void TearDown() override {
        servicios::De<rpt::RegistroFuentes>().Limpiar();
        prueba::DesconectaBaseGlobal();
        gCantidadDecimales = QStringLiteral(" ");
    }
    // A list of texts from one query.
    static QStringList Lista(const QString& sql) {
        QStringList r;
        auto rs = gBaseDatos().Cnn().Execute(sql);
        // A query that returns a closed recordset gives an empty list.
        if (rs->State() == db::adStateClosed) return r;
        for (; !rs->Eof(); rs->MoveNext()) r << rs->Fields().Item(0).Value().toString();
        return r;
    }
    // Prints the workstation's lines of the voucher with the template; the PDF's text.
    QString Imprime(const QString& plantilla, const QString& tc, const QString& id, QStringList formulas) {
        MotorReportes motor;
        motor.CarpetaPrograma = QStringLiteral(REPARTOS_SOURCE_DIR "/demo");
        motor.MostrarErrores = false;
        motor.DestinoImpresion = MotorReportes::DestinoArchivo;
        const QString pdf = QDir(dir_.path()).filePath(plantilla + QStringLiteral(".pdf"));
        motor.AsignaPropiedad(QStringLiteral("PrintFileName"), pdf);
        motor.AsignaPropiedad(QStringLiteral("PrintFileType"), rpt::Numero(rpt::Formato::Pdf));
        // The caller's list starts with one empty entry, which is dropped before the company
        // formula is added.
        formulas.removeAll(QString());
        formulas << QStringLiteral("NombreEmpresa = 'Maderera Los Álamos S.R.L.'");
        motor.AsignaFormulas(formulas);
        // The selection keeps only this workstation's lines for the given type and voucher id.
        const QString sel = QStringLiteral("{AUX_MV_CPTE.USUARIO} = '%1' AND {AUX_MV_CPTE.TC} = '%2' AND "
                                           "{AUX_MV_CPTE.IDCOMPROBANTE} = '%3'").arg(gSeccionIni, tc, id);
        EXPECT_TRUE(motor.Imprimir(plantilla, {}, sel, QStringLiteral("DSN=Demo")));
        return TextoPdf(pdf);
    }
    // The lines of the voucher (copies included) as written.
    static QString Formula(const QStringList& f, const QString& nombre) {
        for (const QString& s : f)
            if (s.startsWith(nombre + QStringLiteral(" = '"))) return s.mid(nombre.size() + 4).chopped(1);
        return QString();
    }

    QTemporaryDir dir_;
};

}  // namespace

TEST_F(ReciboDemoTest, ReceiptPrintsComplete) {
    const QString rec = QStringLiteral("000100000001X");
    dlg::Respondedor r;
    QStringList f{QString()};
    // The id splits as "0001", "00000001" and "X".
    GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("CB"), rec.left(4), rec.mid(4, 8), rec.right(1), QString(), f, 2, 12);
    EXPECT_TRUE(r.Cajas().empty());
    const QString texto = Imprime(QStringLiteral("Rp_RECIBO"), QStringLiteral("CB"), rec, f);
    ASSERT_FALSE(texto.isEmpty());
    // Every applied document (each on both copies) and the credit note applied with it.
    const QStringList docs = Lista(QStringLiteral("SELECT IDCOMPROBANTE_ORIGEN FROM MV_APLICACION WHERE TC = 'CB' AND "
                                                  "IDCOMPROBANTE = '%1'").arg(rec));
    ASSERT_EQ(docs.size(), 2);
    for (const QString& d : docs) {
        // The receipt prints two copies, so each applied invoice appears twice.
        EXPECT_EQ(texto.count(QStringLiteral("FC -") + d), 2) << d.toStdString();
        auto rs = gBaseDatos().Cnn().Execute(QStringLiteral("SELECT Fecha FROM MV_CPTE WHERE TC = 'FC' AND IDCOMPROBANTE = '%1'").arg(d));
        const QString fecha = rs->Fields().Item(0).Value().toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
        EXPECT_TRUE(texto.contains(fecha + QStringLiteral(" FC -") + d)) << fecha.toStdString();
    }
    EXPECT_EQ(texto.count(QStringLiteral("NC 000100000001A")), 2);
    // Every means of payment: cash, the two cheques with their numbers and banks.
    for (const char* m : {"Caja en pesos", "Cheques diferidos en cartera", "Valores a depositar", "A-45872 (20123456783)",
                          "011-Banco de la Nación Argentina", "330-Nuevo Banco de Santa Fe"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(m))) << m;
    // The totals and the amount in words.
    const double valores = Lista(QStringLiteral("SELECT SUM(a.IMPORTE) FROM MV_ASIENTOS a JOIN MA_CUENTAS c ON c.CODIGO = "
                                                "a.CUENTA WHERE a.TC = 'CB' AND a.NUMERO = '00000001' AND c.MedioDePago "
                                                "IN ('EF', 'CH')")).value(0).toDouble() + 5000;
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_ImporteMP")), Pesos(valores));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total valores: ") + Pesos(valores)));
    EXPECT_TRUE(texto.contains(QStringLiteral("Retención de IVA: 1850,00")));
    const QString letras = Formula(f, QStringLiteral("Prm_ImporteEnLetras"));
    // The words are built the same way the receipt builds them, and the formula only has to start
    // with them.
    EXPECT_TRUE(letras.startsWith(TextoPropio(NumeroALetras(Pesos(valores), 0, QStringLiteral(" Pesos ")))));
    EXPECT_TRUE(texto.contains(QStringLiteral("Son: ") + letras)) << letras.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Concepto: Cobranza facturas de diciembre")));
}

TEST_F(ReciboDemoTest, PaymentOrderPrintsComplete) {
    const QString op = QStringLiteral("000100000001X");
    dlg::Respondedor r;
    QStringList f{QString()};
    GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("PG"), op.left(4), op.mid(4, 8), op.right(1), QStringLiteral("P0001"),
                                      f, 1, -1);
    EXPECT_TRUE(r.Cajas().empty());
    const QString texto = Imprime(QStringLiteral("Rp_ORDENPAGO"), QStringLiteral("PG"), op, f);
    ASSERT_FALSE(texto.isEmpty());
    // The two invoice amounts add up to Prm_ImporteCpte: 385000,00 + 127450,50 = 512450,50.
    for (const char* d : {"FCC -000300004511A", "FCC -000300004598A", "385000,00", "127450,50"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(d))) << d;
    for (const char* m : {"Cheques diferidos emitidos(Propio)", "C-00077115", "Banco Santa Fe cta. cte.", "TRF-10277"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(m))) << m;
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_ImporteCpte")), QStringLiteral("512450,50"));
    // The difference between the two figures, 512450,50 − 502240,50 = 10210,00, equals the
    // retention 7710,00 plus the discount 2500,00 checked below.
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_ImporteMP")), QStringLiteral("502240,50"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Total valores: 502240,50")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Retención de Ganancias: 7710,00")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Descuentos: 2500,00")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Son: Quinientos Dos Mil Doscientos Cuarenta Pesos Con 50/100")));
}
