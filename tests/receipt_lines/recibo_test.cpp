// Receipt and payment-order print lines over small fixtures: the merge of applied
// documents and means of payment, other credits, filler lines, copies, the
// fallback totals and the report formulas.
#include "entorno_recibos.h"
#include "platform/dialogs.h"
#include "receipt_lines/recibo_lineas.h"

using receipt_lines::AsignacionFormula, receipt_lines::GeneraAuxiliarRecibo_PagoCobranza, receipt_lines::TextoPropio;

using prueba::BaseRecibos;
using prueba::FilaAux;

namespace {

// Split the way Aplica splits an origin, this id gives "0001", "00000100" and "X", the same
// branch, number and letter that Genera passes and that Asiento writes.
const QString kRec = QStringLiteral("000100000100X");

// An application of the receipt (or of another voucher printed under it) to a document.
QString Aplica(const QString& tc, const QString& idc, const QString& tco, const QString& origen, double importe,
               const QString& cuenta = QStringLiteral("C001"), const QString& print = QStringLiteral("CB")) {
    // The first arg call fills %1 to %9, then kRec fills %10 and the amount %11. Codes are padded
    // to four characters, so "FC" becomes "FC  " and matches the fixture's TA_CPTE codes. An
    // origin of "000100000010A" gives SUCURSAL "0001", NUMERO "00000010" and LETRA "A".
    return QStringLiteral("INSERT INTO MV_APLICACION (CUENTA, TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, "
                          "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, IMPORTE) VALUES "
                          "('%1', '%2', '%3', '%4', '%5', '%6', '%7', '%8', '%9', '%10', %11);\n")
        .arg(cuenta, tc.leftJustified(4), idc, tco.leftJustified(4), origen, origen.left(4), origen.mid(4, 8),
             origen.mid(12, 1), print.leftJustified(4))
        .arg(kRec)
        .arg(importe);
}

// An accounting entry of the voucher; `mas` adds "column = value" pairs.
QString Asiento(const QString& cuenta, double importe, const QString& mas = QString(), const QString& tc = QStringLiteral("CB")) {
    // Each entry belongs to voucher 0001-00000100-X, dated 16/12/2026. The amount goes into both
    // IMPORTE and CABIMPORTE.
    QString cols = QStringLiteral("TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE, CABIMPORTE, FECHA");
    // A null QString account is written as SQL NULL; any other account is quoted as given, so a
    // code with a quote must come in already doubled.
    QString vals = QStringLiteral("'%1', '0001', '00000100', 'X', %2, %3, %3, '2026-12-16 10:00:00'")
                       .arg(tc.leftJustified(4), cuenta.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + cuenta + QLatin1Char('\''))
                       .arg(importe);
    // Each "column=value" pair is split at its first '='. The value is pasted raw, so string
    // values bring their own quotes. A pair with no '=' puts the whole text in both lists.
    for (const QString& par : mas.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int igual = par.indexOf(QLatin1Char('='));
        cols += QStringLiteral(", ") + par.left(igual).trimmed();
        vals += QStringLiteral(", ") + par.mid(igual + 1).trimmed();
    }
    return QStringLiteral("INSERT INTO MV_ASIENTOS (%1) VALUES (%2);\n").arg(cols, vals);
}

class ReciboTest : public BaseRecibos {
protected:
    // The list starts with one empty entry, and every formula the generator produces is appended
    // after it. An `items` of -1 means no filler lines.
    QStringList Genera(const QString& tc = QStringLiteral("CB"), const QString& cuenta = QString(), long copias = 1,
                       long items = -1) {
        QStringList formulas{QString()};
        GeneraAuxiliarRecibo_PagoCobranza(tc, QStringLiteral("0001"), QStringLiteral("00000100"), QStringLiteral("X"),
                                          cuenta, formulas, copias, items);
        return formulas;
    }
    // Matches on "name = ", so one formula name that starts another is not mistaken for it.
    // Returns an empty string when no formula has that name.
    static QString Formula(const QStringList& f, const QString& nombre) {
        for (const QString& s : f)
            if (s.startsWith(nombre + QStringLiteral(" = "))) return s;
        return QString();
    }
};

}  // namespace

// One application and three entries give three lines. The document shares the first line with the
// first entry.
TEST_F(ReciboTest, OneApplicationBesideCashRetentionAndOther) {
    Abre(Aplica(QStringLiteral("CB"), kRec, QStringLiteral("FC"), QStringLiteral("000100000010A"), 1000) +
         Asiento(QStringLiteral("1.1.01.001"), 800) + Asiento(QStringLiteral("1.1.04.002"), 150) +
         Asiento(QStringLiteral("9.9.9"), 50));
    // The responder collects every dialog the run raises; an empty list means no message box was
    // shown.
    dlg::Respondedor r;
    const QStringList f = Genera();
    EXPECT_TRUE(r.Cajas().empty());
    const auto filas = Filas();
    ASSERT_EQ(filas.size(), 3u);
    EXPECT_EQ(T(filas[0], "COLUMNA2"), QStringLiteral("FC  -000100000010A"));
    EXPECT_EQ(T(filas[0], "COLUMNA1"), QStringLiteral("03/11/2026"));
    EXPECT_EQ(T(filas[0], "COLUMNA9"), QStringLiteral("1000,00"));
    EXPECT_EQ(T(filas[0], "COLUMNA11"), QStringLiteral("0,00"));
    EXPECT_EQ(T(filas[0], "COLUMNA3"), QStringLiteral("1000,00"));
    EXPECT_EQ(T(filas[0], "COLUMNA4"), QStringLiteral("Caja en pesos"));
    EXPECT_EQ(T(filas[0], "COLUMNA8"), QStringLiteral("800,00"));
    // COLUMNA10 is four characters wide, right-aligned.
    EXPECT_EQ(T(filas[0], "COLUMNA10"), QStringLiteral("   1"));
    for (const auto& fila : filas) {
        EXPECT_EQ(T(fila, "TC"), QStringLiteral("CB"));
        EXPECT_EQ(T(fila, "TIPO"), QStringLiteral("1"));
        EXPECT_EQ(T(fila, "IDCOMPROBANTE"), kRec);
        EXPECT_EQ(fila.value(QStringLiteral("IDCOMPLEMENTO")).toInt(), 0);
    }
    // Only the cash entry shows its account description. The retention and the unknown account
    // 9.9.9 get lines with both columns empty.
    for (int i : {1, 2}) {
        EXPECT_EQ(T(filas[i], "COLUMNA2"), QString());
        EXPECT_EQ(T(filas[i], "COLUMNA4"), QString());
    }
    // The means-of-payment total is only the 800 in cash; the 150 goes to the IVA retention total.
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_ImporteMP")), QStringLiteral("Prm_ImporteMP = '800,00'"));
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_RetIVA")), QStringLiteral("Prm_RetIVA = '150,00'"));
}

TEST_F(ReciboTest, EveryAppliedDocumentGetsItsLineWhenTheEntriesRunOutFirst) {
    Abre(Aplica(QStringLiteral("CB"), kRec, QStringLiteral("FC"), QStringLiteral("000100000010A"), 1000) +
         Aplica(QStringLiteral("CB"), kRec, QStringLiteral("FC"), QStringLiteral("000100000011A"), 500) +
         Asiento(QStringLiteral("1.1.03.001"), 1000) + Asiento(QStringLiteral("1.1.03.001"), 500) +
         Asiento(QStringLiteral("1.1.01.001"), 1500));
    const QStringList f = Genera();
    const auto filas = Filas();
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(T(filas[0], "COLUMNA2"), QStringLiteral("FC  -000100000010A"));
    EXPECT_EQ(T(filas[0], "COLUMNA8"), QStringLiteral("1500,00"));
    EXPECT_EQ(T(filas[1], "COLUMNA2"), QStringLiteral("FC  -000100000011A"));
    EXPECT_EQ(T(filas[1], "COLUMNA4"), QString());
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_ImporteCpte")), QStringLiteral("Prm_ImporteCpte = '1500,00'"));
    // The applied total is written with a point, while the other amounts use the regional comma.
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_ImporteAplicado")), QStringLiteral("Prm_ImporteAplicado = '1500.00'"));
}

TEST_F(ReciboTest, OtherCreditsFillerLinesAndCopies) {
    const QString datos =
        Aplica(QStringLiteral("CB"), kRec, QStringLiteral("FC"), QStringLiteral("000100000010A"), 1000) +
        Aplica(QStringLiteral("NC"), QStringLiteral("000100000003A"), QStringLiteral("FC"), QStringLiteral("000100000011A"), 200) +
        Aplica(QStringLiteral("ND"), QStringLiteral("000100000004A"), QStringLiteral("FC"), QStringLiteral("000100000011A"), 70) +
        Asiento(QStringLiteral("1.1.01.001"), 800) + Asiento(QStringLiteral("1.1.04.002"), 150) +
        Asiento(QStringLiteral("9.9.9"), 50) +
        // Another workstation's rows of the same voucher are neither counted nor copied.
        QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE, IDCOMPLEMENTO) VALUES ('CB', 'OTRA|PC', '1', '%1', 0);").arg(kRec);
    Abre(datos);
    // Earlier rows of this workstation go, whatever voucher they belong to.
    Sql(QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE) VALUES ('FC', 'pc-caja|oper1', 'IN', 'X')"));
    // The lower-case voucher type and a count of ten lines go through this call.
    QStringList f = Genera(QStringLiteral("cb"), QString(), 1, 10);
    auto filas = Filas();
    // Ten lines: cash, retention and 9.9.9 from the entries, the credit note at index 3, then six
    // filler lines.
    ASSERT_EQ(filas.size(), 10u);
    // The receipt's own applications are no other credits; the note is (a debit note is not, on a receipt).
    EXPECT_EQ(T(filas[3], "COLUMNA4"), QStringLiteral("NC  "));
    // The note's type is padded to four characters and followed by one space and its id.
    EXPECT_EQ(T(filas[3], "COLUMNA6"), QStringLiteral("NC   000100000003A"));
    EXPECT_EQ(T(filas[3], "COLUMNA8"), QStringLiteral("200,00"));
    EXPECT_EQ(T(filas[3], "COLUMNA10"), QStringLiteral("   1"));
    for (size_t i = 4; i < 10; ++i) {
        EXPECT_EQ(T(filas[i], "COLUMNA4"), QStringLiteral("  "));
        EXPECT_EQ(T(filas[i], "TIPO"), QStringLiteral("1"));
    }
    // 1000 = 800 in cash + the 200 credit note. The 70 debit note is not counted.
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_ImporteMP")), QStringLiteral("Prm_ImporteMP = '1000,00'"));
    // The other workstation's single row is still there after the run.
    EXPECT_EQ(Filas(QStringLiteral("OTRA|PC")).size(), 1u);

    // Three copies of the ten lines: copy 2 and copy 3 repeat copy 1 in its order.
    f = Genera(QStringLiteral("CB"), QString(), 3, 10);
    filas = Filas();
    // 30 = 3 copies × 10 lines. TIPO holds the copy number.
    ASSERT_EQ(filas.size(), 30u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(T(filas[10 + i], "TIPO"), QStringLiteral("2"));
        EXPECT_EQ(T(filas[20 + i], "TIPO"), QStringLiteral("3"));
        for (const char* c : {"COLUMNA2", "COLUMNA4", "COLUMNA6", "COLUMNA8", "COLUMNA11"}) {
            EXPECT_EQ(T(filas[10 + i], c), T(filas[i], c));
            EXPECT_EQ(T(filas[20 + i], c), T(filas[i], c));
        }
    }
    // No filler lines with -1, nor when the lines already reach the count.
    Genera(QStringLiteral("CB"), QString(), 1, -1);
    // Four lines: the three entries and the credit note. The drop from 30 also shows that each run
    // replaced this workstation's earlier lines.
    EXPECT_EQ(Filas().size(), 4u);
    Genera(QStringLiteral("CB"), QString(), 1, 3);
    // A count of 3 is below the 4 lines already there, so no filler line is added.
    EXPECT_EQ(Filas().size(), 4u);
}

TEST_F(ReciboTest, ChequeCardAndBankLines) {
    const QString datos =
        Aplica(QStringLiteral("CB"), kRec, QStringLiteral("FC"), QStringLiteral("000100000010A"), 1000) +
        Asiento(QStringLiteral("1.1.03.003"), 123.5,
                QStringLiteral("NROCOMPROBANTEBANCARIO='a-12';tj_observaciones=' 2-3/4 ';IdBanco='07';ChPropio=0;Detalle='  '")) +
        Asiento(QStringLiteral("1.1.01.030"), 0, QStringLiteral("TJ_NroCupon='cup-9';TJ_cuotas=3;ChPropio=0")) +
        Asiento(QStringLiteral("1.1.01.040"), 10, QStringLiteral("TJ_NroCupon='7';TJ_NroSocio='4509';ChPropio=1")) +
        Asiento(QStringLiteral("1.1.01.010"), 876.5,
                QStringLiteral("NROCOMPROBANTEBANCARIO='x9';IdBanco='011';ChPropio=1;Vencimiento='2026-12-20 00:00:00';Detalle=' Pago de D''Angelo '")) +
        Asiento(QStringLiteral("1.1.01.011"), 1, QStringLiteral("NROCOMPROBANTEBANCARIO='trf';IdBanco='011'"));
    // Each pass calls Abre, which recreates the file, so the setting from the first pass does not
    // carry over.
    for (bool cuit : {true, false}) {
        SCOPED_TRACE(cuit ? "with the drawer's tax id" : "without it");
        Abre(datos + (cuit ? QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('X', 'IncluirCuitLibrador', 'si');")
                           : QString()));
        // These are set after Abre; TearDown restores them. From here on amounts print as
        // "123.50".
        rt::ConfiguracionRegional().separadorDecimal = QLatin1Char('.');
        rt::ConfiguracionRegional().separadorMiles = QLatin1Char(',');
        dlg::Respondedor r;
        const QStringList f = Genera();
        EXPECT_TRUE(r.Cajas().empty());
        const auto filas = Filas();
        ASSERT_EQ(filas.size(), 5u);
        EXPECT_EQ(T(filas[0], "COLUMNA4"), QStringLiteral("Cheques de terceros"));
        // The number is upper-cased. With the setting, the observation ' 2-3/4 ' is shown in
        // parentheses as "(234)".
        EXPECT_EQ(T(filas[0], "COLUMNA5"), cuit ? QStringLiteral("A-12 (234)") : QStringLiteral("A-12"));
        EXPECT_EQ(T(filas[0], "COLUMNA6"), QStringLiteral("07-"));
        EXPECT_EQ(T(filas[0], "COLUMNA7"), QString());
        EXPECT_EQ(T(filas[0], "COLUMNA8"), QStringLiteral("123.50"));
        // Cards follow the cheque rule for "(Propio)".
        EXPECT_EQ(T(filas[1], "COLUMNA4"), QStringLiteral("Tarjetas"));
        // A card line keeps a zero amount. The coupon is upper-cased, and without a member number
        // COLUMNA6 stays NULL.
        EXPECT_EQ(T(filas[1], "COLUMNA5"), QStringLiteral("CUP-9"));
        EXPECT_TRUE(rt::IsNull(filas[1].value(QStringLiteral("COLUMNA6"))));
        EXPECT_EQ(T(filas[1], "COLUMNA7"), QStringLiteral(" Nº Cuotas 3"));
        EXPECT_EQ(T(filas[1], "COLUMNA8"), QStringLiteral("0.00"));
        // ChPropio=1 adds "(Propio)" with no space before it. The description ' Banco Nación ' is
        // trimmed before the suffix.
        EXPECT_EQ(T(filas[2], "COLUMNA4"), QStringLiteral("Tarjeta del banco(Propio)"));
        EXPECT_EQ(T(filas[2], "COLUMNA6"), QStringLiteral("Socio: 4509"));
        EXPECT_EQ(T(filas[3], "COLUMNA4"), QStringLiteral("Banco Nación(Propio)"));
        EXPECT_EQ(T(filas[3], "COLUMNA6"), QStringLiteral("011-Banco de la Nación Argentina"));
        EXPECT_EQ(T(filas[3], "COLUMNA7"), QStringLiteral("20/12/2026"));
        // This entry sets no ChPropio, so its description gets no suffix.
        EXPECT_EQ(T(filas[4], "COLUMNA4"), QStringLiteral("Banco Santa Fe"));
        // The first non-blank detail, trimmed, quoted by the formula rule.
        EXPECT_EQ(f.last(), QStringLiteral("Prm_Concepto = 'Pago de D''Angelo'"));
        // 1011 = 123.50 + 0 + 10 + 876.50 + 1, the five means-of-payment lines.
        EXPECT_EQ(Formula(f, QStringLiteral("Prm_ImporteMP")), QStringLiteral("Prm_ImporteMP = '1011.00'"));
    }
}

TEST_F(ReciboTest, ReportFormulas) {
    Abre(QStringLiteral("UPDATE MV_CPTE SET Importe = 1234.5 WHERE IDCOMPROBANTE = '000100000010A';") +
         Aplica(QStringLiteral("CB"), kRec, QStringLiteral("FC"), QStringLiteral("000100000010A"), 1234.5) +
         Asiento(QStringLiteral("1.1.04.002"), 10) + Asiento(QStringLiteral("1.1.04.009"), 5) +
         Asiento(QStringLiteral("1.1.04.008"), 7) + Asiento(QStringLiteral("5.4.01.004"), 3) +
         Asiento(QStringLiteral("1.1.01.001"), 1219.5) +
         QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('X', 'CTA_RET_OTRA_1.1.04.008', 'su');"
                        "INSERT INTO TA_CUENTASIVA (CB_DESCUENTO) VALUES ('5.4.01.004');"));
    const QStringList f = Genera();
    // 12 = the caller's empty entry + 11 formulas in a fixed order.
    ASSERT_EQ(f.size(), 12);
    EXPECT_EQ(f[0], QString());
    // The amount in words spells the means-of-payment 1219.50, not the 1234.50 document. The
    // balance is 0 because the whole document is applied.
    EXPECT_EQ(f.mid(1), (QStringList{
                            QStringLiteral("Prm_ImporteCpte = '1234,50'"),
                            QStringLiteral("Prm_ImporteAplicado = '1234.50'"),
                            QStringLiteral("Prm_ImporteSaldo = '0,00'"),
                            QStringLiteral("Prm_ImporteEnLetras = 'Mil Doscientos Diecinueve Pesos Con 50/100'"),
                            QStringLiteral("Prm_ImporteMP = '1219,50'"),
                            QStringLiteral("Prm_RetGanancias = '0,00'"),
                            QStringLiteral("Prm_RetIVA = '15,00'"),
                            QStringLiteral("Prm_RetIBrtos = '0,00'"),
                            QStringLiteral("Prm_RetSUSS = '7,00'"),
                            QStringLiteral("Prm_DescuentosOtorgados = '3,00'"),
                            QStringLiteral("Prm_Concepto = ''"),
                        }));
}

TEST_F(ReciboTest, FallbackTotalsFromTheHeader) {
    const QString cabecera = QStringLiteral(
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, Cuenta, Importe, RetGan_Importe, RetIVA_importe, "
        "retsuss_importe) VALUES ('CB  ', '%1', 0, '2026-12-16 00:00:00', 'C001', 1000, 100, 21, %2);");
    const QString aplica = Aplica(QStringLiteral("CB"), kRec, QStringLiteral("FC"), QStringLiteral("000100000010A"), 1000);
    // Without entries every total comes from the header; with entries only the SUSS one.
    Abre(aplica + cabecera.arg(kRec).arg(0));
    QStringList f = Genera();
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_RetGanancias")), QStringLiteral("Prm_RetGanancias = '100,00'"));
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_RetIVA")), QStringLiteral("Prm_RetIVA = '21,00'"));
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_RetSUSS")), QStringLiteral("Prm_RetSUSS = '0,00'"));
    // With entries, Ganancias is 12 from the entry and IVA is 0 although the header holds 21. SUSS
    // still comes from the header: 35.
    Abre(aplica + cabecera.arg(kRec).arg(35) + Asiento(QStringLiteral("1.1.04.006"), 12) +
         Asiento(QStringLiteral("1.1.01.001"), 988));
    f = Genera();
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_RetGanancias")), QStringLiteral("Prm_RetGanancias = '12,00'"));
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_RetIVA")), QStringLiteral("Prm_RetIVA = '0,00'"));
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_RetSUSS")), QStringLiteral("Prm_RetSUSS = '35,00'"));
    // No header row: the totals stay 0.
    Abre(aplica);
    f = Genera();
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_RetGanancias")), QStringLiteral("Prm_RetGanancias = '0,00'"));
}

TEST_F(ReciboTest, DocumentLookups) {
    struct Caso {
        const char* nombre;
        QString datos;
        QString cuenta;
        QString tc;
        QString fecha, importe;
    };
    // Two purchase rows share type and id but differ in account. The one for P001, the account
    // Genera is given, provides the date 02/10/2026 and the 900, not the 111.
    const QString pago = Aplica(QStringLiteral("PG"), kRec, QStringLiteral("FCC"), QStringLiteral("000300000001A"), 900,
                                QStringLiteral("P001"), QStringLiteral("PG")) +
                         QStringLiteral("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA, IMPORTE) VALUES "
                                        "('FCC ', '000300000001A', 'P002', '2026-10-01 00:00:00', 111), "
                                        "('FCC ', '000300000001A', 'P001', '2026-10-02 00:00:00', 900);");
    // Document 99 is not in MV_CPTE, only in MV_ASIENTOS. Its IMPORTE is 70 and its CABIMPORTE is
    // 700, so the printed amount shows which column was read.
    const QString suelto = Aplica(QStringLiteral("CB"), kRec, QStringLiteral("FC"), QStringLiteral("000100000099A"), 70) +
                           QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, FECHA, "
                                          "FECHASUBDIARIO, IMPORTE, CABIMPORTE) VALUES ('FC  ', '0001', '00000099', 'A', "
                                          "'C001', '2026-11-01 00:00:00', NULL, 70, 700);");
    const std::vector<Caso> casos = {
        {"a purchase voucher of the supplier, from C_MV_CPTE", pago + Asiento(QStringLiteral("P001"), 900, {}, QStringLiteral("PG")) +
             Asiento(QStringLiteral("1.1.01.001"), 900, {}, QStringLiteral("PG")),
         QStringLiteral("P001"), QStringLiteral("PG"), QStringLiteral("02/10/2026"), QStringLiteral("900,00")},
        {"missing from the voucher view, applications drive: FECHA and IMPORTE", suelto, QString(), QStringLiteral("CB"),
         QStringLiteral("01/11/2026"), QStringLiteral("70,00")},
        {"missing from the voucher view, entries drive: FECHA and CABIMPORTE",
         suelto + Asiento(QStringLiteral("1.1.01.001"), 30) + Asiento(QStringLiteral("1.1.01.001"), 40), QString(),
         QStringLiteral("CB"), QStringLiteral("01/11/2026"), QStringLiteral("700,00")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Abre recreates the file, so no case sees the previous case's rows.
        Abre(c.datos);
        Genera(c.tc, c.cuenta);
        const auto filas = Filas();
        ASSERT_GE(filas.size(), 1u);
        EXPECT_EQ(T(filas[0], "COLUMNA1"), c.fecha);
        EXPECT_EQ(T(filas[0], "COLUMNA9"), c.importe);
    }
    // The counterpart entry of the payment order (the supplier's own account) is passed over.
    Abre(casos[0].datos);
    Genera(QStringLiteral("PG"), QStringLiteral("P001"));
    const auto filas = Filas();
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(T(filas[0], "COLUMNA4"), QStringLiteral("Caja en pesos"));
    EXPECT_EQ(T(filas[0], "COLUMNA11"), QStringLiteral("0,00"));
}

TEST_F(ReciboTest, NothingToPrintLeavesTheFormulasAlone) {
    // The only row is an old line of this workstation for another voucher.
    Abre(QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE) VALUES ('CB', 'PC-CAJA|OPER1', '1', 'viejo');"));
    // With nothing to print, the formula list comes back exactly as passed in, and the old line is
    // deleted.
    EXPECT_EQ(Genera(), QStringList{QString()});
    EXPECT_TRUE(Filas().empty());
}

TEST_F(ReciboTest, FailuresAreReportedAndARefusedDeleteStopsTheRun) {
    const QString datos = Aplica(QStringLiteral("CB"), kRec, QStringLiteral("FC"), QStringLiteral("000100000010A"), 1000) +
                          Asiento(QStringLiteral("1.1.01.001"), 1000);
    // A statement the database rejects is shown and logged, not passed over in silence.
    Abre(datos + QStringLiteral("DROP VIEW VE_SALDOAPLICACION; CREATE VIEW VE_SALDOAPLICACION AS SELECT 1 AS OTRA;"));
    {
        dlg::Respondedor r;
        // Answering Ignore lets the run go on. The box title names the failing function, and all
        // 12 formulas and the one line are still produced.
        r.Responde(dlg::vbIgnore);
        const QStringList f = Genera();
        ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
        EXPECT_TRUE(r.Cajas()[0].titulo.contains(QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza")));
        EXPECT_EQ(f.size(), 12);   // ignored: the run goes on
        EXPECT_EQ(Filas().size(), 1u);
    }
    // The workstation's earlier rows cannot be deleted: nothing else happens.
    Abre(datos + QStringLiteral("CREATE TRIGGER no_borra BEFORE DELETE ON AUX_MV_CPTE BEGIN SELECT RAISE(ABORT, 'prohibido'); END;"
                                "INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE) VALUES ('CB', 'PC-CAJA|OPER1', '1', 'viejo');"));
    {
        dlg::Respondedor r;
        r.Responde(dlg::vbIgnore);
        const QStringList f = Genera();
        EXPECT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
        EXPECT_EQ(f, QStringList{QString()});
        const auto filas = Filas();
        ASSERT_EQ(filas.size(), 1u);
        EXPECT_EQ(T(filas[0], "IDCOMPROBANTE"), QStringLiteral("viejo"));
    }
}

TEST(FormulasRecibo, QuotesAndProperCase) {
    // Single quotes inside the value are doubled.
    EXPECT_EQ(AsignacionFormula(QStringLiteral("Prm_Concepto"), QStringLiteral("O'Brien")),
              QStringLiteral("Prm_Concepto = 'O''Brien'"));
    // Every word is capitalised and the rest lower-cased. The double space is kept.
    EXPECT_EQ(TextoPropio(QStringLiteral("mil DOSCIENTOS  pesos con 50/100")),
              QStringLiteral("Mil Doscientos  Pesos Con 50/100"));
}

TEST_F(ReciboTest, AnAccountWithAQuoteIsReadAsAValue) {
    // The account code reaches the statements and the settings key as a quoted value.
    Abre(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, IMPUTABLE, CONFIDENCIAL, MedioDePago) VALUES "
                        "('R''O', 'Retención O''Higgins', 1, 0, 'RO');"
                        "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('X', 'CTA_RET_OTRA_R''O', 'SU');") +
         Aplica(QStringLiteral("CB"), kRec, QStringLiteral("FC"), QStringLiteral("000100000010A"), 1000) +
         Asiento(QStringLiteral("R''O"), 40) + Asiento(QStringLiteral("1.1.01.001"), 960));
    dlg::Respondedor r;
    const QStringList f = Genera();
    EXPECT_TRUE(r.Cajas().empty());
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_RetSUSS")), QStringLiteral("Prm_RetSUSS = '40,00'"));
    EXPECT_EQ(Formula(f, QStringLiteral("Prm_ImporteMP")), QStringLiteral("Prm_ImporteMP = '960,00'"));
}
