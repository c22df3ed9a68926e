// The three pending-deliveries templates rendered from the fixture to PDF and
// read back with pdftotext.
#include "report_fixture.h"
#include "support/proceso_prueba.h"

#include "platform/report_engine/motor_reportes.h"

#include <QFile>
#include <QRegularExpression>

using namespace prueba;

namespace {

class PlantillasReparto : public ::testing::Test {
protected:
    prueba::ProcesoPropio proceso_;
    void SetUp() override {
        // The clock is pinned so that every template prints a known date and time: 03/06/2024 and
        // 09:15:00, which are the values EncabezadoComun looks for.
        proceso_->ahora = QDateTime(QDate(2024, 6, 3), QTime(9, 15, 0));
        PrepararMotor(motor);
        // Output goes to a file of PDF type so that Correr can read the printed pages back.
        motor.DestinoImpresion = MotorReportes::DestinoArchivo;
        motor.AsignaPropiedad(QStringLiteral("PrintFileType"), rpt::Numero(rpt::Formato::Pdf));
        // The parameters formula contains double blanks, but EncabezadoComun expects the text with
        // single blanks, as it reads after Simple. The other four formulas are left empty, and the
        // count of 5 covers all of them.
        motor.AsignaFormulas({QStringLiteral("parametros= 'Fecha: 01/05/2024 - 31/05/2024  Chofer: -  Cliente:  - '"),
                              QString(), QString(), QString(), QString()}, 5);
    }

    // Correr prints one template, with an optional record selection, into its own PDF and returns
    // that PDF's pages. A failed print is only recorded as a failure and the pages are still read,
    // so each caller's ASSERT on the page count is what stops the test.
    QStringList Correr(const QString& plantilla, const QString& seleccion = QString()) {
        // Each template writes a file named after itself, so the three runs in one test never
        // share a file.
        const QString pdf = base.Carpeta() + QStringLiteral("/") + plantilla + QStringLiteral(".pdf");
        motor.AsignaPropiedad(QStringLiteral("PrintFileName"), pdf);
        // Correr indexes f[0] to f[3], so FormulasEmpresa must return at least four entries.
        const QStringList f = FormulasEmpresa();
        EXPECT_TRUE(motor.Imprimir(plantilla, {QString()}, seleccion, kDsn, f[0], f[1], f[2], f[3]));
        return PaginasPdf(pdf);
    }

    BaseReportes base;
    MotorReportes motor;
};

// EncabezadoComun holds the header and footer checks shared by the three templates. n and total
// give the expected "Página n de total", and the first check dumps the whole page text if it
// fails.
void EncabezadoComun(const QString& pagina, int n, int total, const QString& titulo) {
    const QString t = Simple(pagina);
    EXPECT_TRUE(t.contains(QStringLiteral("Distribuidora D'Alessandro S.A."))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Córdoba 1452 3º B")));
    EXPECT_TRUE(t.contains(QStringLiteral("Rosario")));
    EXPECT_TRUE(t.contains(QStringLiteral("Tel.: 0341-4567890")));
    EXPECT_TRUE(t.contains(titulo));
    // This is the formula text set in SetUp, with its runs of blanks collapsed.
    EXPECT_TRUE(t.contains(QStringLiteral("Fecha: 01/05/2024 - 31/05/2024 Chofer: - Cliente: -")));
    EXPECT_TRUE(t.contains(QStringLiteral("Fecha: 03/06/2024")));
    EXPECT_TRUE(t.contains(QStringLiteral("Hora: 09:15:00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Página %1 de %2").arg(n).arg(total)));
}

}  // namespace

TEST_F(PlantillasReparto, ResumidoGroupsByDriverAndDayWithTotals) {
    const QStringList paginas = Correr(QStringLiteral("Rp_VIAJE_RESUMIDOP"));
    // The fixture fits on one page, so that page carries both the header and every total.
    ASSERT_EQ(paginas.size(), 1);
    EncabezadoComun(paginas[0], 1, 1, QStringLiteral("Repartos Pendientes - Resumido"));
    const QString t = Simple(paginas[0]);
    // Driver 12 comes before 5 (codes compare as text); its two days.
    EXPECT_TRUE(t.contains(QStringLiteral("Chofer: 12 Gómez María")));
    EXPECT_TRUE(t.contains(QStringLiteral("Chofer: 5 Pérez Juan")));
    EXPECT_LT(t.indexOf(QStringLiteral("Chofer: 12")), t.indexOf(QStringLiteral("Chofer: 5")));
    EXPECT_TRUE(t.contains(QStringLiteral("RM 000200000077R 22/05/2024 C300 Kiosco El Sol Rosario 1 320,25")));
    EXPECT_TRUE(t.contains(QStringLiteral("FC 000100001235A 21/05/2024 C150 D'Angelo Hnos. Funes 2 2.000,00")));
    // Day and driver totals; the delivered voucher is left out.
    EXPECT_TRUE(t.contains(QStringLiteral("Total del día 31/05/2024 Comprobantes: 1 2 2.000,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total chofer 5 Comprobantes: 2 5 3.500,50")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total chofer 12 Comprobantes: 2 6 1.320,24")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total general Comprobantes: 4 11 4.820,74")));
    EXPECT_FALSE(t.contains(QStringLiteral("000100001237B")));
}

TEST_F(PlantillasReparto, DetalladoShowsAddressAndItemsOfEachVoucher) {
    // The chofer field is compared as padded text, so '12  ' < '5   ' and driver 12 falls outside
    // the selection. The account bound 'C200' drops C300.
    const QStringList paginas = Correr(QStringLiteral("Rp_VIAJE_DETALLADOP"),
                                       QStringLiteral(" {v_mv_cpte.chofer} >= '5   ' AND  {v_mv_cpte.Cuenta} <= 'C200'"));
    ASSERT_EQ(paginas.size(), 1);
    EncabezadoComun(paginas[0], 1, 1, QStringLiteral("Repartos Pendientes - Detallado"));
    const QString t = Simple(paginas[0]);
    EXPECT_TRUE(t.contains(QStringLiteral("FC 000100001234A 20/05/2024 C001 Almacén Don José 1.500,50"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Domicilio: Av. San Martín 1234 Rosario Tel.: 341-4445566")));
    // This item gives 10 × 100,05 = 1.000,50, and with 500,00 for the sugar that makes the
    // voucher's 1.500,50. The second harina line, 20 × 100,00 = 2.000,00, belongs to the next
    // voucher, and 1.500,50 + 2.000,00 gives the driver total 3.500,50.
    EXPECT_TRUE(t.contains(QStringLiteral("1 ART-001 Harina 000 x 25 kg 10 BOL 100,05 1.000,50")));
    EXPECT_TRUE(t.contains(QStringLiteral("2 ART-002 Azúcar x 50 kg 5 BOL 100,00 500,00")));
    EXPECT_TRUE(t.contains(QStringLiteral("1 ART-001 Harina 000 x 25 kg 20 BOL 100,00 2.000,00")));
    // The detailed driver total shows no bultos column, unlike the summary one.
    EXPECT_TRUE(t.contains(QStringLiteral("Total chofer 5 Comprobantes: 2 3.500,50")));
    // Driver 12 and client C300 are outside the selection.
    EXPECT_FALSE(t.contains(QStringLiteral("Gómez")));
    EXPECT_FALSE(t.contains(QStringLiteral("Aceite")));
    // Items come after their voucher, before the next one.
    EXPECT_LT(t.indexOf(QStringLiteral("Azúcar x 50 kg 5")), t.indexOf(QStringLiteral("000100001235A")));
}

TEST_F(PlantillasReparto, ConsolidadoSumsArticlesPerDriverAndDay) {
    const QStringList paginas = Correr(QStringLiteral("Rp_VIAJE_CONSOLIDADOP"),
                                       QStringLiteral(" {v_mv_cpte.FechaEstInicio} <= Date(2024,5,31)"));
    ASSERT_EQ(paginas.size(), 1);
    EncabezadoComun(paginas[0], 1, 1, QStringLiteral("Repartos Pendientes - Consolidado"));
    const QString t = Simple(paginas[0]);
    // Driver 5: 30/05 harina 10 and azúcar 5; 31/05 (18:00 counts) harina 20.
    const int c5 = t.indexOf(QStringLiteral("Chofer: 5 Pérez Juan"));
    ASSERT_GE(c5, 0);
    // Driver 12 prints before driver 5, so taking the text from driver 5's header onward keeps
    // driver 12's harina lines from matching.
    const QString chofer5 = t.mid(c5);
    // The "\n" makes the date and its articles consecutive lines, with each article line starting
    // with a blank.
    EXPECT_TRUE(chofer5.contains(QStringLiteral("Entrega comprometida: 30/05/2024\n ART-001 Harina 000 x 25 kg BOL 10\n ART-002 Azúcar x 50 kg BOL 5")))
        << chofer5.toStdString();
    EXPECT_TRUE(chofer5.contains(QStringLiteral("Entrega comprometida: 31/05/2024\n ART-001 Harina 000 x 25 kg BOL 20")));
    // The aceite line belongs to driver 12, which comes earlier, so it is looked for in the whole
    // text.
    EXPECT_TRUE(t.contains(QStringLiteral("ART-003 Aceite x 5 l BID 12,5")));
    // 01/06 is after the selection; the delivered voucher's 4 bags are not loaded.
    EXPECT_FALSE(t.contains(QStringLiteral("01/06/2024")));
    EXPECT_FALSE(t.contains(QStringLiteral("BOL 4")));
    // The four items are harina and azúcar on 30/05, harina on 31/05, and the aceite line.
    EXPECT_TRUE(t.contains(QStringLiteral("Total de ítems a cargar Ítems: 4")));
}

TEST_F(PlantillasReparto, LongReportNumbersEveryPageAndRepeatsGroupHeaders) {
    QSqlQuery q(base.Db());
    // The statement binds only the voucher id. Every other value is fixed, so all rows fall under
    // driver 5 with a committed date of 30/05.
    ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO mv_cpte ") + kColumnasCpte + QStringLiteral(" VALUES ('FC  ', ?, 0, '2024-05-20 00:00:00', '2024-05-30 09:00:00', "
                                         "'C001', '5   ', '1   ', 'PENDIENTE', 10, 1)")));
    // One transaction holds all 150 inserts, so they are written in a single commit.
    base.Db().transaction();
    for (int i = 0; i < 150; ++i) {
        // The id is "0009", then i padded to eight digits, then "X"; for example i=7 gives
        // "000900000007X".
        q.bindValue(0, QStringLiteral("0009%1X").arg(i, 8, 10, QLatin1Char('0')));
        ASSERT_TRUE(q.exec());
    }
    base.Db().commit();
    const QStringList paginas = Correr(QStringLiteral("Rp_VIAJE_RESUMIDOP"));
    // The exact page count depends on the layout, so each page is checked against the count read
    // back.
    ASSERT_GE(paginas.size(), 3);
    const int n = paginas.size();
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(Simple(paginas[i]).contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(n)));
        EXPECT_TRUE(Simple(paginas[i]).contains(QStringLiteral("Distribuidora D'Alessandro S.A.")));
    }
    // The second page continues driver 5 on 30/05: both headers repeated.
    EXPECT_TRUE(Simple(paginas[1]).contains(QStringLiteral("Chofer: 5 Pérez Juan")));
    EXPECT_TRUE(Simple(paginas[1]).contains(QStringLiteral("Entrega comprometida: 30/05/2024")));
    // 154 is the fixture's 4 pending vouchers plus the 150 inserted here.
    EXPECT_TRUE(Simple(paginas[n - 1]).contains(QStringLiteral("Total general Comprobantes: 154")));
}

// The largest amount the columns hold, in every total of each template: read
// back whole from the PDF, and with room of its own (no figure runs into a
// neighbour).
TEST_F(PlantillasReparto, WidestTotalsPrintWholeInEveryTemplate) {
    // Only voucher 000100001234A and its first item are kept, so each total equals the single
    // maximum amount, and a truncated or repeated figure changes the count checked below.
    Ejecutar(base.Db(), QStringLiteral("DELETE FROM mv_cpte WHERE IDCOMPROBANTE <> '000100001234A'"));
    Ejecutar(base.Db(), QStringLiteral("DELETE FROM mv_cpteitems WHERE IDCOMPROBANTE <> '000100001234A' OR Item <> 1"));
    Ejecutar(base.Db(), QStringLiteral("UPDATE mv_cpte SET Importe = 999999999999.99, Bultos = 9999999"));
    Ejecutar(base.Db(), QStringLiteral("UPDATE mv_cpteitems SET Cantidad = 999999999999.99, PrecioUnitario = 1, Importe = 999999999999.99"));
    // 999999999999.99 prints with dot thousands separators and a comma decimal separator.
    const QString maximo = QStringLiteral("999.999.999.999,99");
    struct Caso {
        const char* plantilla;
        const char* totalGeneral;  // the report footer's line, blanks collapsed
        int veces;                 // lines that show the amount
    } casos[] = {
        // detail, day, driver, report
        {"Rp_VIAJE_RESUMIDOP", "Total general Comprobantes: 1 9.999.999 999.999.999.999,99", 4},
        // detail, the item's quantity and amount in the subreport, driver, report
        {"Rp_VIAJE_DETALLADOP", "Total general Comprobantes: 1 999.999.999.999,99", 5},
        // the article's quantity, the only total of the listing
        {"Rp_VIAJE_CONSOLIDADOP", "ART-001 Harina 000 x 25 kg BOL 999.999.999.999,99", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.plantilla);
        const QStringList paginas = Correr(QString::fromLatin1(c.plantilla));
        ASSERT_EQ(paginas.size(), 1);
        const QString t = Simple(paginas[0]);
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.totalGeneral))) << t.toStdString();
        EXPECT_EQ(t.count(maximo), c.veces) << t.toStdString();
        // The engine's warnings for the last report must not report any overlapping fields.
        for (const QString& a : motor.AvisosUltimoReporte()) EXPECT_FALSE(a.contains(QStringLiteral("se superpone"))) << a.toStdString();
    }
}
