// The print driver with the report engine and the order printer recorded: the
// sequence of prints of an invoice copy by copy, an accounting voucher's entries,
// an order note on its additional printers, an order's kitchen ticket; the
// payment footer, the entry selection and the account's mail addresses.
#include "entorno.h"
#include "receipt_lines/recibo_lineas.h"
#include "voucher_print/comprobante_guardado.h"
#include "voucher_print/imprimir_comprobante.h"
#include "voucher_print/mails_cuenta.h"

#include "core/errores.h"

using core::RutaLogErrores;
using receipt_lines::EsTipoPago, receipt_lines::EsTipoRecibo;
using voucher_print::ArmaCondicionUnidadRubro, voucher_print::FormulaPieDePagina, voucher_print::ImprimirComprobante,
      voucher_print::ObtieneMailsCuenta, voucher_print::SeleccionAsiento;

using namespace prueba_impresion;

namespace {

// Runs f and returns the Number of the rt::ErrorEjecucion it throws, or 0 when f returns normally.
// Any other exception type is not caught here and fails the test.
long NumeroError(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::ErrorEjecucion& e) {
        return e.Number;
    }
    return 0;
}

// An invoice and the counter receipt that paid it (cash in two rows, a card).
const char* kFactura = R"(
INSERT INTO TA_UNIDADNEGOCIO (codigo, razon_social, cuit) VALUES ('1   ', 'Corralón Funes', '30-99');
INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, Fecha, Cuenta, UNEGOCIO) VALUES ('FC  ', '000100000010A', '2026-12-16', 'C001', '1   ');
INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, IMPUTABLE, MedioDePago) VALUES ('1.1', 'Caja en pesos', 1, 'EF'),
 ('1.2', 'Caja chica', 1, 'EF'), ('1.3', 'Tarjetas', 1, 'TJ'), ('1.4', 'Deudores', 1, NULL), ('1.5', 'Cheques', 1, 'CH');
INSERT INTO MV_APLICACION (CUENTA, TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN,
 LETRA_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, IMPORTE) VALUES
 ('C001', 'CBCT', '000100000005X', 'FC', '000100000010A', '0001', '00000010', 'A', 'CBCT', '000100000005X', 2300);
INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE, [DEBE-HABER]) VALUES
 ('CBCT', '0001', '00000005', 'X', '1.1', 1000, 'D'), ('CBCT', '0001', '00000005', 'X', '1.1', 200, 'H'),
 ('CBCT', '0001', '00000005', 'X', '1.3', 1500.5, 'd'), ('CBCT', '0001', '00000005', 'X', '1.4', 2300, 'H'),
 ('CBCT', '0001', '00000005', 'X', '1.5', 99, 'D');
)";

// Fixture for the print-driver tests. The report engine's prints and events are recorded in
// salidas_, and resp_ records every dialog box and can be scripted with answers ahead of a call.
class DriverTest : public BaseImpresion {
protected:
    // Runs the driver as voucher mailing does; Destino is returned.
    int Imprime(const QString& tc, const QString& id, const QString& opcion = QStringLiteral("Todos"), int destino = -1,
                const QStringList& extra = {QString()}, bool unaCopia = false, const QString& fecha = QString()) {
        // The print-order list always holds one empty entry; the driver receives it as a named
        // list rather than a temporary.
        QStringList orden{QString()};
        // Resetting formula_ and contable_ before every call keeps a second Imprime in the same
        // test from seeing the previous call's selection or accounting flag.
        formula_.clear();
        contable_ = false;
        ImprimirComprobante(tc, id, QStringLiteral("0"), tc, orden, formula_, extra, destino, false, fecha, opcion, contable_, unaCopia);
        // destino goes in as -1 (no destination chosen) and comes back holding what the driver
        // decided, e.g. DestinoImpresora for a default destination of 'Impresora' and 0 for
        // 'Selectivo'.
        return destino;
    }
    // Only file names are kept, so the template folder does not affect comparisons; built-in
    // reports such as Asientos appear without an extension.
    QStringList Reportes() const {
        QStringList r;
        for (const auto& i : salidas_->impresiones) r << QFileInfo(i.reporte).fileName();
        return r;
    }
    // One "title: text" line per dialog box, streamed after failing expectations to show what the
    // driver reported.
    std::string Cajas() const {
        std::string s;
        for (const auto& c : resp_.Cajas()) s += (c.titulo + QStringLiteral(": ") + c.texto).toStdString() + "\n";
        return s;
    }
    // Receives the selection formula the driver built; each print's seleccion is compared against
    // it.
    QString formula_;
    // Set by the driver when the voucher is printed as accounting entries.
    bool contable_ = false;
    dlg::Respondedor resp_;
};

}  // namespace

// Five copies configured over four report files: copies past the last file reuse it, so copies 4
// and 5 both print Fc4.rpt.
TEST_F(DriverTest, InvoiceFiveCopiesOnFourFilesWithLabels) {
    Abre(QString::fromUtf8(kFactura) +
         QStringLiteral("INSERT INTO TA_REPORTES VALUES ('FC-A', 'Fc1', 'Fc2', 'Fc3', 'Fc4');"
                        "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, Impresora, CantCopias, DestinoDefault) VALUES "
                        " ('FC', 'A', NULL, ' HP Laser | LPT1: ', 5, 'Impresora');"));
    // Every file listed for FC-A must exist as a template, or the driver warns and skips that
    // copy, as the next test shows.
    for (const char* f : {"Fc1.rpt", "Fc2.rpt", "Fc3.rpt", "Fc4.rpt"}) Plantilla(QString::fromLatin1(f));
    // The extra list's first element stays empty; only the second, "Prm_X = 'uno'", reaches the
    // engine formulas, after the empty item.
    EXPECT_EQ(Imprime(QStringLiteral("FC"), QStringLiteral("000100000010A"), QStringLiteral("Todos"), -1,
                      {QString(), QStringLiteral("Prm_X = 'uno'")}),
              MotorReportes::DestinoImpresora) << Cajas();
    EXPECT_EQ(Reportes(), (QStringList{"Fc1.rpt", "Fc2.rpt", "Fc3.rpt", "Fc4.rpt", "Fc4.rpt"}));
    QStringList etiquetas;
    for (const auto& i : salidas_->impresiones) {
        // Slot 3 of each print's formulas holds the copy label: ORIGINAL for copy 1, DUPLICADO for
        // copy 2 and TRIPLICADO for every copy from 3 on.
        etiquetas << i.formulas.value(3);
        EXPECT_EQ(i.seleccion, formula_);
        // The configured ' HP Laser | LPT1: ' is split at '|' and each part trimmed, giving the
        // name and the port.
        EXPECT_EQ(i.impresora, QStringLiteral("HP Laser"));
        EXPECT_EQ(i.puerto, QStringLiteral("LPT1:"));
    }
    EXPECT_EQ(etiquetas, (QStringList{"Encabezado = 'ORIGINAL'", "Encabezado = 'DUPLICADO'", "Encabezado = 'TRIPLICADO'",
                                      "Encabezado = 'TRIPLICADO'", "Encabezado = 'TRIPLICADO'"}));
    // The selection uses the type as stored, blank-padded to four characters ('FC  '), with
    // complement 0 and the fixture's station and operator joined by '|'.
    EXPECT_EQ(formula_, QStringLiteral(" {V_MV_CPTE.TC} = 'FC  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000010A' AND "
                                       "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC1|OPER'"));
    // The company of the voucher's business unit, the settings' address, the extra items, the footer, one empty end.
    ASSERT_FALSE(salidas_->impresiones.empty());
    // Footer trace from kFactura: account 1.1 nets 1000 D - 200 H = 800, and 1.3 contributes its
    // lowercase 'd' row, 1500.5, printed with a decimal comma. Deudores (1.4) has no means of
    // payment and the cheque row (1.5, 99) does not appear.
    EXPECT_EQ(salidas_->impresiones[0].formulasMotor,
              (QStringList{"NombreEmpresa = 'Corralón Funes'", "Direccion = 'Av. Pellegrini 1520   '", "Localidad= 'Rosario'",
                           "CodigoPostal= 'S2000'", "Telefono= 'Telefono:448-2210'", "Condicion IVA= 'IVA:Responsable Inscripto'",
                           "CUIT= 'CUIT:30-99'", "", "Prm_X = 'uno'", "PieDePagina = 'Su pago: Caja en pesos 800 Tarjetas 1500,5'", ""}));
    // Each print's job carries the destination and the printer (name, driver, port).
    for (const auto& i : salidas_->impresiones) {
        // Every copy gets the same engine formulas; only the copy label and the report file change
        // between prints.
        EXPECT_EQ(i.formulasMotor, salidas_->impresiones[0].formulasMotor);
        EXPECT_EQ(i.destino, MotorReportes::DestinoImpresora);
        EXPECT_EQ(i.impresora + QLatin1Char('|') + i.driver + QLatin1Char('|') + i.puerto, QStringLiteral("HP Laser|HP Laser|LPT1:"));
    }
    // The job is closed once after all copies; the same mark closes a Selectivo job that printed
    // nothing.
    EXPECT_EQ(salidas_->eventos.last(), QStringLiteral("FinTrabajo 30"));
    EXPECT_TRUE(resp_.Cajas().empty()) << Cajas();

    // An electronic invoice prints copias_efactura copies with the electronic formulas.
    salidas_->impresiones.clear();
    // Once the voucher is listed as electronic, copias_efactura (2) replaces the configured five
    // copies.
    Sql(QStringLiteral("INSERT INTO MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE) VALUES ('FC', '000100000010A')"));
    Sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('F', 'copias_efactura', '2')"));
    Imprime(QStringLiteral("FC"), QStringLiteral("000100000010A"));
    ASSERT_EQ(Reportes(), (QStringList{"Fc1.rpt", "Fc2.rpt"}));
    // Electronic formulas place the values in other slots: the address line fills Encabezado and
    // the copy label moves to slot 4 (CodigoPostal).
    EXPECT_EQ(salidas_->impresiones[1].formulas,
              (QStringList{"NombreEmpresa='Corralón Funes'", "Localidad='Ingresos Brutos: 021-3'",
                           "Direccion='Inicio de Actividades: 01/03/1998'",
                           "Encabezado='Av. Pellegrini 1520 (S2000) Rosario - Santa Fe Tel:448-2210'", "CodigoPostal='DUPLICADO'"}));
    // One copy asked for: one print; a report file given: that file once.
    salidas_->impresiones.clear();
    // unaCopia set: only the first copy, on the first file, even though five are configured.
    Imprime(QStringLiteral("FC"), QStringLiteral("000100000010A"), QStringLiteral("Todos"), -1, {QString()}, true);
    EXPECT_EQ(Reportes(), QStringList{"Fc1.rpt"});
    salidas_->impresiones.clear();
    // Passing a report file path as the option prints that file once instead of the configured
    // list.
    Imprime(QStringLiteral("FC"), QStringLiteral("000100000010A"), carpeta_ + QStringLiteral("Fc3.rpt"));
    EXPECT_EQ(Reportes(), QStringList{"Fc3.rpt"});
}

// The report row here is keyed by station, operator and type-letter ('PC1|OPER|FC-A') and is still
// found, so a per-user entry is looked up.
TEST_F(DriverTest, MissingCopyFileScreenDuplicatesAndSelective) {
    Abre(QString::fromUtf8(kFactura) +
         QStringLiteral("INSERT INTO TA_REPORTES VALUES ('PC1|OPER|FC-A', 'Fc1', 'Falta', 'Fc1', NULL);"
                        "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, Impresora, CantCopias, DestinoDefault) VALUES "
                        " ('FC', 'A', NULL, '', 3, 'Pantalla'), ('FC', 'B', NULL, '', 2, 'Selectivo');"));
    Plantilla(QStringLiteral("Fc1.rpt"));
    // Copy 2 is missing: told once, copies 1 and 3 print; on the screen copy 3 is not the same file as copy 2's.
    resp_.Limpiar();
    // The destination is passed in explicitly as the screen, overriding nothing since the letter's
    // default is also Pantalla; the empty option string still prints every copy.
    Imprime(QStringLiteral("FC"), QStringLiteral("000100000010A"), QString(), MotorReportes::DestinoPantalla);
    EXPECT_EQ(Reportes(), (QStringList{"Fc1.rpt", "Fc1.rpt"}));
    const auto cajas = resp_.CajasDe(QStringLiteral("MsgBox"));
    // The fourth, NULL file makes a second template warning even though only three copies are
    // configured.
    ASSERT_EQ(cajas.size(), 3u);  // NombreReporte's two template warnings (copies 2 and 4), then the driver's
    EXPECT_EQ(cajas[2].texto, QStringLiteral("No se encuentra el Formulario ") + carpeta_ + QStringLiteral("FC-A.rpt"));
    EXPECT_EQ(cajas[2].titulo, QStringLiteral("Atención"));
    EXPECT_EQ(cajas[2].estilo, dlg::vbInformation);
    // Selectivo prints nothing and still ends the job; an unknown default destination gives 0.
    salidas_->impresiones.clear();
    salidas_->eventos.clear();
    // Letter B's row says Selectivo with 2 copies; the returned destination is 0 and no report is
    // produced.
    EXPECT_EQ(Imprime(QStringLiteral("FC"), QStringLiteral("000100000010B")), 0);
    EXPECT_TRUE(salidas_->impresiones.empty());
    EXPECT_EQ(salidas_->eventos.last(), QStringLiteral("FinTrabajo 30"));
}

// Accounting voucher trace: rows 41 (two, PERIODO 2024) and 42 (PERIODO 0) carry the requested
// date, and row 43 is dated the day before, so two prints result.
TEST_F(DriverTest, AccountingVoucherPrintsItsEntries) {
    Abre(QStringLiteral(
        "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, FECHA, IMPORTE, [DEBE-HABER], PERIODO, MES_OPERATIVO, [NUMERO ASIENTO]) VALUES "
        " ('AS', '0002', '00000157', 'B', '1', '2026-12-16 00:00:00', 10, 'D', 2024, 3, 41),"
        " ('AS', '0002', '00000157', 'B', '2', '2026-12-16 00:00:00', 10, 'H', 2024, 3, 41),"
        " ('AS', '0002', '00000157', 'B', '2', '2026-12-16 00:00:00', 5, 'D', 0, 3, 42),"
        " ('AS', '0002', '00000157', 'B', '2', '2026-12-15 00:00:00', 5, 'D', 2024, 3, 43);"));
    // The date argument limits which entries are printed; without it row 43 would also qualify.
    Imprime(QStringLiteral("AS"), QStringLiteral("000200000157B"), QStringLiteral("Todos"), -1, {QString()}, false,
            QStringLiteral("2026-12-16 00:00:00"));
    EXPECT_TRUE(contable_);
    // Accounting prints use the built-in Asientos report on the screen with the two formulas
    // checked below, not the invoice templates.
    ASSERT_EQ(Reportes(), (QStringList{"Asientos", "Asientos"}));
    QStringList selecciones;
    for (const auto& i : salidas_->impresiones) {
        selecciones << i.seleccion;
        EXPECT_EQ(i.destino, MotorReportes::DestinoPantalla);
        EXPECT_EQ(i.formulas, (QStringList{"EMPRESA = 'Maderera D''Amico'", "ENQUEMONEDA = '1'"}));
    }
    selecciones.sort();
    // Sorted because the print order of the two entries is not asserted. Entry 41, with a period,
    // is selected by period, operating month and entry number; entry 42 (period 0) falls back to
    // type, branch, number and letter only.
    EXPECT_EQ(selecciones, (QStringList{
                               "{MV_ASIENTOS.PERIODO} = '2024' AND {MV_ASIENTOS.TC} = 'AS' AND {MV_ASIENTOS.SUCURSAL} = '0002' AND "
                               "{MV_ASIENTOS.NUMERO} = '00000157' AND {MV_ASIENTOS.LETRA} = 'B' AND {MV_ASIENTOS.MES_OPERATIVO} = 3 AND "
                               "{MV_ASIENTOS.NUMERO ASIENTO} = 41",
                               "{MV_ASIENTOS.TC} = 'AS' AND {MV_ASIENTOS.SUCURSAL} = '0002' AND {MV_ASIENTOS.NUMERO} = '00000157' AND "
                               "{MV_ASIENTOS.LETRA} = 'B'"}));
    // Accounting prints end each job with their own mark, once per entry, and never write the
    // invoice job's end mark.
    EXPECT_EQ(salidas_->eventos.count(QStringLiteral("FinTrabajo 10")), 2);
    EXPECT_FALSE(salidas_->eventos.contains(QStringLiteral("FinTrabajo 30")));
    for (const auto& i : salidas_->impresiones) EXPECT_TRUE(i.trabajo.asiento);
    // The cost-centre choice, in any case: AsientoCCosto with its subreport.
    salidas_->impresiones.clear();
    // The option name is matched ignoring case; RN still counts as accounting but has no rows
    // under that type, so nothing prints.
    Imprime(QStringLiteral("RN"), QStringLiteral("000200000157B"), QStringLiteral("asientos con centro de costo"), -1, {QString()}, false,
            QStringLiteral("2026-12-16 00:00:00"));
    EXPECT_TRUE(contable_);
    EXPECT_TRUE(salidas_->impresiones.empty());  // RN has no entries here
    Imprime(QStringLiteral("AS"), QStringLiteral("000200000157B"), QStringLiteral("Asientos con Centro de Costo"), -1, {QString()}, false,
            QStringLiteral("2026-12-16 00:00:00"));
    ASSERT_EQ(salidas_->impresiones.size(), 2u);
    EXPECT_EQ(salidas_->impresiones[0].reporte, QStringLiteral("AsientoCCosto"));
    // The cost-centre report carries AsientoSueldosCC as its first subreport.
    EXPECT_EQ(salidas_->impresiones[0].subreportes.value(0), QStringLiteral("AsientoSueldosCC"));
    // The worked example; an operating month that is not a number is refused.
    EXPECT_EQ(SeleccionAsiento(QStringLiteral("RN "), QStringLiteral("0002"), QStringLiteral("00000157"), QStringLiteral("B"),
                               QStringLiteral("3"), QStringLiteral("41"), 2024),
              QStringLiteral("{MV_ASIENTOS.PERIODO} = '2024' AND {MV_ASIENTOS.TC} = 'RN' AND {MV_ASIENTOS.SUCURSAL} = '0002' AND "
                             "{MV_ASIENTOS.NUMERO} = '00000157' AND {MV_ASIENTOS.LETRA} = 'B' AND {MV_ASIENTOS.MES_OPERATIVO} = 3 AND "
                             "{MV_ASIENTOS.NUMERO ASIENTO} = 41"));
    // The month text is not accepted as a number here: SeleccionAsiento raises run-time error 13
    // and no formula is returned.
    EXPECT_EQ(NumeroError([] { SeleccionAsiento("RN", "0002", "00000157", "B", "3 OR 1=1", "41", 2024); }), 13);
}

// An order note is printed on its additional printers, read from the NPS_IMPRESION_n settings; the
// note's own printer row ('Propia|LPT9:') is not used in the expected prints.
TEST_F(DriverTest, OrderNoteOnItsAdditionalPrintersAndKitchenTicket) {
    Abre(QStringLiteral(
        "INSERT INTO MA_ARTICULOS (CODIGO, DESCRIPCION, IDRUBRO) VALUES ('A1', 'Tirante', '10  '), ('A2', 'Cemento', '20  '),"
        " ('A''3', 'Clavo', '30  ');"
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, Fecha, Cuenta, UNEGOCIO) VALUES ('NP  ', '000100000701X', '2026-12-16', 'C001', '1   ');"
        "INSERT INTO MV_CPTEITEMS (TC, IDCOMPROBANTE, Item, Articulo) VALUES ('NP', '000100000701X', 1, 'A1'),"
        " ('NP', '000100000701X', 2, 'A2'), ('NP', '000100000701X', 3, 'A''3');"
        "INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES ('NP-X', 'Np');"
        "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, Impresora, CantCopias, DestinoDefault) VALUES "
        " ('NP', 'X', NULL, 'Propia|LPT9:', 2, 'Impresora'), ('PECO', 'X', NULL, '', 1, 'Comandera : Cocina');"
        "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) VALUES "
        " ('P', 'NPS_IMPRESION_1', 'Maderas|LPT1:', '10|'), ('P', 'NPS_IMPRESION_2', 'Ninguna|LPT2:', '99|'),"
        " ('P', 'NPS_IMPRESION_10', 'Todo|LPT3:', '20, 30|1'), ('P', 'NPS_IMPRESION_3', 'Rota', '10|'),"
        " ('P', 'NPS_IMPRESION_4', 'Vacia|LPT4:', ' , | '), ('P', 'NPSXIMPRESIONX5', 'Otra|LPT5:', '10|');"));
    // The error log is removed first so that finding NPS_IMPRESION_3 in it below shows this run
    // wrote the entry.
    Plantilla(QStringLiteral("Np.rpt"));
    const QString log = RutaLogErrores();
    QFile::remove(log);
    // ValorAux holds item groups and business units separated by '|'. Row 1 ('10|') keeps A1
    // (group 10); row 10 ('20, 30|1') keeps A2 and A'3 for unit '1   ', which is the note's unit.
    // The key NPSXIMPRESIONX5 prints nothing, so the underscores in the key prefix are matched as
    // written.
    Imprime(QStringLiteral("NP"), QStringLiteral("000100000701X"));
    // Rows in key order (1, 10, 2, 3, 4): row 2 has no items, 3 is malformed, 4 has no codes; two copies each.
    QStringList vistos;
    for (const auto& i : salidas_->impresiones)
        vistos << i.impresora + QLatin1Char('|') + i.puerto + QLatin1Char(' ') + i.formulas.value(3) + QLatin1Char(' ') +
                      i.seleccion.mid(formula_.size());
    // All printers get copy 1 before any gets copy 2. Each selection is the note's formula_ plus
    // an OR of the kept article codes, with the quote in A'3 doubled.
    EXPECT_EQ(vistos, (QStringList{
                          "Maderas|LPT1: Encabezado = 'ORIGINAL'  AND  ( {Aux_MV_CPte.columna1}='A1' ) ",
                          "Todo|LPT3: Encabezado = 'ORIGINAL'  AND  ( {Aux_MV_CPte.columna1}='A2'  OR  {Aux_MV_CPte.columna1}='A''3' ) ",
                          "Maderas|LPT1: Encabezado = 'DUPLICADO'  AND  ( {Aux_MV_CPte.columna1}='A1' ) ",
                          "Todo|LPT3: Encabezado = 'DUPLICADO'  AND  ( {Aux_MV_CPte.columna1}='A2'  OR  {Aux_MV_CPte.columna1}='A''3' ) ",
                      }));
    EXPECT_TRUE(resp_.Cajas().empty()) << Cajas();
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The malformed printer value 'Rota' (no port) is written to the error log, while no dialog
    // box is shown.
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains(QStringLiteral("NPS_IMPRESION_3")));

    // The kitchen ticket of an order goes to the order printer, whatever Destino says; no report.
    salidas_->impresiones.clear();
    salidas_->eventos.clear();
    // The PECO voucher has no stored rows at all; the kitchen ticket still goes out and the screen
    // destination passed in is ignored.
    Imprime(QStringLiteral("PECO"), QStringLiteral("000100000042X"), QStringLiteral("Todos"), MotorReportes::DestinoPantalla);
    EXPECT_TRUE(salidas_->impresiones.empty());
    // The event carries the stored type PE, the id and the configured destination text as written.
    EXPECT_TRUE(salidas_->eventos.contains(QStringLiteral("Comandera PE 000100000042X Comandera : Cocina 1 0")));
    EXPECT_EQ(salidas_->eventos.last(), QStringLiteral("FinTrabajo 30"));
}

// The first list holds item groups and the second business units. Each code is blank-padded to
// four characters with quotes doubled, blanks are skipped, and the unit group precedes the item
// group when both exist.
TEST_F(DriverTest, UnitAndItemGroupCondition) {
    EXPECT_EQ(ArmaCondicionUnidadRubro({"10", "20"}, {""}), QStringLiteral(" ( idrubro='10  '  or  idrubro='20  ' ) "));
    EXPECT_EQ(ArmaCondicionUnidadRubro({""}, {"1"}), QStringLiteral(" ( unegocio='1   ' ) "));
    // '1'0' pads to '1''0 ': four characters before the quote is doubled, then the quote doubled
    // inside the literal.
    EXPECT_EQ(ArmaCondicionUnidadRubro({"1'0"}, {"1", " "}), QStringLiteral(" ( unegocio='1   ' )  and  ( idrubro='1''0 ' ) "));
    // Lists holding only blank codes give an empty condition rather than empty parentheses.
    EXPECT_EQ(ArmaCondicionUnidadRubro({" ", ""}, {""}), QString());
}

// The footer is built from the receipts applied to the voucher, matched by the receipt family that
// pays that type.
TEST_F(DriverTest, PaymentFooter) {
    Abre(QString::fromUtf8(kFactura) +
         QStringLiteral("INSERT INTO MV_APLICACION (CUENTA, TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN, "
                        "NUMERO_ORIGEN, LETRA_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, IMPORTE) VALUES "
                        " ('C001', 'CBFP', '000100000006X', 'FP', '000100000020A', '0001', '00000020', 'A', 'CBFP', '000100000006X', 10);"
                        "INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE, [DEBE-HABER]) VALUES "
                        " ('CBFP', '0001', '00000006', 'X', '1.1', 300, 'D'), ('CBFP', '0001', '00000006', 'X', '1.2', 200, 'D'),"
                        " ('CBFP', '0001', '00000006', 'X', '1.3', 0, 'D');"));
    // Each case gives the voucher type, its id and the expected footer formula.
    struct Caso {
        const char* tc;
        const char* id;
        const char* pie;
    } casos[] = {
        {"FC", "000100000010A", "PieDePagina = 'Su pago: Caja en pesos 800 Tarjetas 1500,5'"},
        {"FC", "000100000099A", "PieDePagina = 'Su pago:  0  '"},          // no receipt paid it
        {"FP", "000100000010A", "PieDePagina = 'Su pago:  0  '"},          // a CBCT receipt never counts for an FP
        {"FP", "000100000020A", "PieDePagina = 'Su pago: EFECTIVO 500 Tarjetas '"},  // two cash accounts, card total 0
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(FormulaPieDePagina(QString::fromLatin1(c.tc), QString::fromLatin1(c.id)), QString::fromLatin1(c.pie));
    }
}

// Contacts count only with MAILPGCB = 1 and a non-empty email; for OT the MAILOT flag is also
// required and for OC the MAILOC flag. The type is matched ignoring case but without trimming, and
// duplicate addresses are kept in row order.
TEST_F(DriverTest, AccountMailAddresses) {
    Abre(QStringLiteral(
        "INSERT INTO ma_contactos (cuentarel, email, MAILPGCB, MAILOT, MAILOC) VALUES ('C001', 'a@x', 1, 1, 0), ('C001', 'b@x', 1, 0, 1),"
        " ('C001', 'c@x', 1, NULL, NULL), ('C001', 'd@x', 0, 1, 1), ('C001', '', 1, 1, 1), ('C001', 'a@x', 1, 0, 0);"
        "INSERT INTO MA_CUENTASADIC (CODIGO, Mail) VALUES ('C001', 'cuenta@x;'), ('C002', 'una@x; otra@x '), ('C003', 'f@x;');"
        "INSERT INTO ma_contactos (cuentarel, email, MAILPGCB, MAILOT, MAILOC) VALUES ('C003', 'g@x', 1, 0, 0);"));
    // Each case gives the voucher type, the account and the expected address list joined by ';'.
    struct Caso {
        const char* tc;
        const char* cuenta;
        const char* mails;
    } casos[] = {
        {"OT", "C001", "a@x"},
        {"ot", "C001", "a@x"},
        {"OC", "C001", "b@x"},
        {"FC", "C001", "a@x;b@x;c@x;a@x"},
        {"CB", "C001", "a@x;b@x;c@x;a@x"},
        {"OT ", "C001", "a@x;b@x;c@x;a@x"},   // OT with blanks is any other type
        {"FC", "C002", "una@x; otra@x "},     // no contacts: the account's field as it is
        {"OT", "C003", "f@x"},                // contacts but none for OT: the field without its final ";"
        {"FC", "C009", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + c.cuenta);
        EXPECT_EQ(ObtieneMailsCuenta(QString::fromLatin1(c.tc), QString::fromLatin1(c.cuenta)), QString::fromLatin1(c.mails));
    }
}

// A default destination of 'Controlador Fiscal:' leaves the printing to another program, so the
// driver prints nothing for letter C.
TEST_F(DriverTest, FiscalPrinterVouchersAndEngineFailures) {
    Abre(QString::fromUtf8(kFactura) +
         QStringLiteral("INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES ('FC-C', 'Fc1'), ('FC-A', 'Fc1');"
                        "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, Impresora, CantCopias, DestinoDefault) VALUES "
                        " ('FC', 'C', NULL, '', 1, 'Controlador Fiscal:'), ('FC', 'A', NULL, '', 2, 'Pantalla');"));
    Plantilla(QStringLiteral("Fc1.rpt"));
    // A fiscal-printer voucher prints nothing, except in the deferred-printing program.
    Imprime(QStringLiteral("FC"), QStringLiteral("000100000010C"));
    EXPECT_TRUE(salidas_->impresiones.empty());
    // With the process reporting this executable name, the same voucher prints through its report
    // file; the name is reset so later calls behave normally.
    proceso_->nombreEjecutable = QStringLiteral("RP_CORVINA");
    Imprime(QStringLiteral("FC"), QStringLiteral("000100000010C"));
    proceso_->nombreEjecutable = QString();
    EXPECT_EQ(Reportes(), QStringList{"Fc1.rpt"});
    // A print the engine cannot make goes to the operator error dialog: retried, then given up
    // without the end-of-job mark.
    salidas_->impresiones.clear();
    salidas_->eventos.clear();
    salidas_->falla = true;
    resp_.Limpiar();
    // Answers are consumed in order: Retry makes the driver attempt the failed print again, which
    // fails again, and Abort gives up, hence exactly two boxes.
    resp_.Responde(dlg::vbRetry).Responde(dlg::vbAbort);
    Imprime(QStringLiteral("FC"), QStringLiteral("000100000010A"));
    const auto cajas = resp_.CajasDe(QStringLiteral("MsgBox"));
    ASSERT_EQ(cajas.size(), 2u) << Cajas();
    // The error box's title names the driver routine where the failure was caught.
    EXPECT_TRUE(cajas[0].titulo.contains(QStringLiteral("ImprimirComprobante"))) << cajas[0].titulo.toStdString();
    EXPECT_TRUE(cajas[0].texto.contains(QStringLiteral("No se encontró el Reporte")));
    EXPECT_FALSE(salidas_->eventos.contains(QStringLiteral("FinTrabajo 30")));
}

// Every type the selection names, and the families it leaves to the type's
// system, is found where its print reads it, under the type it is stored as;
// the same id elsewhere or under the type as called does not count. A case that
// reads no voucher prints with any id.
TEST_F(DriverTest, EveryTypeIsLookedUpWhereItsPrintReadsIt) {
    // TA_CPTE gives each listed type a system; ZZ, unknown to the fixed lists, is read in the
    // sales view through its VENTAS system.
    Abre(QStringLiteral("INSERT INTO TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES ('PG  ', 'Orden de pago', 'COMPRAS'),"
                        " ('CB  ', 'Recibo', 'VENTAS'), ('IR  ', 'Ingreso', 'STOCK'), ('GAN ', 'Retención', 'Compras'),"
                        " ('ZZ  ', 'Otro', 'VENTAS');"));
    // Where each is stored: "v" sales view, "c" purchases, "s" stock, "a" accounting entries, "" nothing read.
    struct Caso {
        std::vector<const char*> tipos;
        const char* donde;
        const char* guardado;  // null: the type itself
    };
    // Types are given as called, including lowercase and blank-padded forms that must be resolved
    // the same way. The order types (PEC, PECO, PEBA, pebr) are stored as PE, and T3, LQ and AutOt
    // as OT.
    const std::vector<Caso> casos{
        {{"OT", "PR", "RM", "FC", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "REC", "OP", "OPG", "fc", " Np "}, "v", nullptr},
        {{"PEC", "PECO", "PEBA", "pebr"}, "v", "PE"},
        {{"T3", "LQ", "AutOt"}, "v", "OT"},
        {{"IR", "STK5", " stk5 "}, "s", nullptr},
        {{"PE", "STK7"}, "", nullptr},
        {{"PG", "GAN"}, "c", nullptr},
        {{"PGFP", "CB", "CBCT", "CBFP", "IBR", "IVA", "ZZ"}, "v", nullptr},
        {{"RMC", "OC", "FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "FPC", "LQCO"}, "c", nullptr},
        {{"AS", "NCPE", "RN"}, "a", nullptr},
    };
    const QString id = QStringLiteral("000200000077B");
    // Returns the Description of the error CompruebaComprobante raises, or an empty string when
    // the voucher is accepted.
    const auto error = [](const QString& tc, const QString& idc) {
        try {
            voucher_print::CompruebaComprobante(tc, idc);
        } catch (const rt::ErrorEjecucion& e) {
            return e.Description;
        }
        return QString();
    };
    // The voucher in one place: 'v', 'c', 's' or 'a', under the type given.
    const auto guarda = [&](char donde, const QString& tipo) {
        // Sales and purchases rows store the full id; accounting rows store it split into branch
        // 0002, number 00000077 and letter B.
        if (donde == 'v') Sql(QStringLiteral("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, Fecha, Cuenta) VALUES ('%1', '%2', '2026-12-16', 'C001')").arg(tipo, id));
        if (donde == 'c')
            Sql(QStringLiteral("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA, FECHA) VALUES ('%1', '%2', 'P1', '2026-12-16')").arg(tipo, id));
        if (donde == 's')
            Sql(QStringLiteral("INSERT INTO MV_STOCK (TC, IDCOMPROBANTE, Fecha, Item) VALUES ('%1', '%2', '2026-12-16', 1)").arg(tipo, id));
        if (donde == 'a')
            Sql(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE) VALUES ('%1', '0002', '00000077', 'B', '1.1', 1)")
                    .arg(tipo));
    };
    for (const Caso& c : casos) {
        for (const char* t : c.tipos) {
            const QString tc = QString::fromLatin1(t);
            SCOPED_TRACE(t);
            // The stored type is the fixed one for mapped families, otherwise the called type
            // trimmed (" Np " is stored as "Np").
            const QString tipo = c.guardado ? QString::fromLatin1(c.guardado) : tc.trimmed();
            // For the cases that read nothing, donde is the terminating '\0' of "", so the branch
            // below is skipped.
            const char donde = *c.donde;
            // All four tables are emptied so that each type starts with no voucher anywhere.
            for (const char* tabla : {"MV_CPTE", "C_MV_CPTE", "MV_STOCK", "MV_ASIENTOS"}) Sql(QStringLiteral("DELETE FROM ") + tabla);
            const QString falta = QStringLiteral("El comprobante %1 0002-00000077-B no existe: no se imprime nada.").arg(tc.trimmed());
            // Stored everywhere else under its type, and where it is read under another type (or
            // under the type as called, when it is stored as another): not found.
            for (const char otro : {'v', 'c', 's', 'a'})
                if (otro != donde) guarda(otro, tipo);
            // The voucher under the wrong type must still be reported missing: for a mapped family
            // the type as called, otherwise "XX".
            if (donde) {
                guarda(donde, c.guardado ? tc.trimmed() : QStringLiteral("XX"));
                EXPECT_EQ(error(tc, id), falta);
                // Only after the row under the stored type is added does the check pass.
                guarda(donde, tipo);
                EXPECT_EQ(error(tc, id), QString());
            } else {
                // PE and STK7 read no voucher, so an id stored nowhere is accepted.
                EXPECT_EQ(error(tc, QStringLiteral("000200000078B")), QString());
            }
        }
    }
    // A type no case names and no table knows is named as such.
    EXPECT_EQ(error(QStringLiteral("YY"), id), QStringLiteral("El tipo de comprobante \"YY\" no existe: no se imprime nada."));
    // A type known only through the mappings still gets the "voucher does not exist" message,
    // built from the trimmed type and the id split as branch-number-letter.
    EXPECT_EQ(error(QStringLiteral("T3"), QStringLiteral("000299999999B")),
              QStringLiteral("El comprobante T3 0002-99999999-B no existe: no se imprime nada."));
}

// The road from a stored voucher: the voucher checked first, its lines by its
// family, the driver once per output, copies to a file one file each.
TEST_F(DriverTest, RoadFromAStoredVoucher) {
    // Three copies configured on one file, so each saved output produces three prints.
    Abre(QString::fromUtf8(kFactura) +
         QStringLiteral("INSERT INTO TA_REPORTES (NOMBRE, Archivo) VALUES ('FC-A', 'Fc1');"
                        "INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, Impresora, CantCopias, DestinoDefault) VALUES "
                        " ('FC', 'A', NULL, '', 3, 'Pantalla');"));
    Plantilla(QStringLiteral("Fc1.rpt"));
    struct Caso {
        const char* tc;
        const char* id;
        const char* error;  // empty: printed
    };
    const std::vector<Caso> casos{
        {"FC", "000100000010A", ""},
        {"FC", "000100099999A", "El comprobante FC 0001-00099999-A no existe: no se imprime nada."},
        {"ZZ", "000100000010A", "El tipo de comprobante \"ZZ\" no existe: no se imprime nada."},
        {"AS", "000100000010A", "El comprobante AS 0001-00000010-A no existe: no se imprime nada."},
        {"FC", "00010000001A", "El comprobante \"00010000001A\" debe tener 13 caracteres (sucursal, número y letra)."},
    };
    // A single PDF file output; the extra copies derive their names from this path.
    rpt::TrabajoImpresion pdf;
    pdf.destino = MotorReportes::DestinoArchivo;
    pdf.archivo = QStringLiteral("/tmp/x/factura.pdf");
    pdf.formato = rpt::Formato::Pdf;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tc + std::string(" ") + c.id);
        salidas_->impresiones.clear();
        // AUX_MV_CPTE is emptied so that the row count after the call shows whether this voucher's
        // lines were written.
        Sql(QStringLiteral("DELETE FROM AUX_MV_CPTE"));
        voucher_print::PedidoImpresion p;
        p.TC = QString::fromLatin1(c.tc);
        p.IdComprobante = QString::fromLatin1(c.id);
        p.Salidas = {pdf};
        QString error;
        voucher_print::ResultadoImpresion r;
        try {
            r = voucher_print::ImprimeComprobanteGuardado(p);
        } catch (const rt::ErrorEjecucion& e) {
            error = e.Description;
        }
        EXPECT_EQ(error, QString::fromUtf8(c.error));
        const QString filas = prueba::ValorConsulta(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE"));
        // On every listed error the check runs before anything is written: no auxiliary rows and
        // no prints.
        if (*c.error) {
            // Nothing written, nothing printed.
            EXPECT_EQ(filas, QStringLiteral("0"));
            EXPECT_TRUE(salidas_->impresiones.empty());
            continue;
        }
        EXPECT_TRUE(r.Impreso);
        EXPECT_NE(filas, QStringLiteral("0"));
        QStringList archivos, etiquetas;
        for (const auto& i : salidas_->impresiones) {
            archivos << i.trabajo.archivo;
            etiquetas << i.formulas.value(3);
            EXPECT_EQ(i.trabajo.formato, rpt::Formato::Pdf);
        }
        // Copy n > 1 gets "-n" inserted before the extension, while copy 1 keeps the given name.
        EXPECT_EQ(archivos, (QStringList{"/tmp/x/factura.pdf", "/tmp/x/factura-2.pdf", "/tmp/x/factura-3.pdf"}));
        EXPECT_EQ(etiquetas, (QStringList{"Encabezado = 'ORIGINAL'", "Encabezado = 'DUPLICADO'", "Encabezado = 'TRIPLICADO'"}));
    }
    // The id's parts, and the receipt and payment families.
    const core::PartesId partes = core::PartesDeId(QStringLiteral("000300000101A"));
    // The 13-character id splits into 4 characters of branch, 8 of number and 1 of letter.
    EXPECT_EQ(partes.sucursal + QLatin1Char('|') + partes.numero + QLatin1Char('|') + partes.letra, QStringLiteral("0003|00000101|A"));
    // Receipt and payment types are recognised ignoring case, but not with trailing blanks ("CB  "
    // below fails).
    for (const char* t : {"CB", "cbct", "CBFP"}) EXPECT_TRUE(EsTipoRecibo(QString::fromLatin1(t))) << t;
    for (const char* t : {"PG", "PGFP", "opg", "IBR", "IVA", "GAN"}) EXPECT_TRUE(EsTipoPago(QString::fromLatin1(t))) << t;
    for (const char* t : {"FC", "CB  ", "OP"}) EXPECT_FALSE(EsTipoRecibo(QString::fromLatin1(t)) || EsTipoPago(QString::fromLatin1(t))) << t;
    // With no extension in the last path segment, the copy suffix is appended at the end, even
    // though the folder name contains a dot.
    EXPECT_EQ(rpt::ArchivoDeCopia(QStringLiteral("a.b/x"), 2), QStringLiteral("a.b/x-2"));
}
