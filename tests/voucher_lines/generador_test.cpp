// The print-line generation over small SQLite fixtures of the demo schema.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/database_backend.h"
#include "platform/dialogs.h"

using core::ClaveEstacion, core::SeccionIniDe, core::gMaderera, core::gSeccionIni;
using data::gBaseDatos;
using voucher_lines::GeneraAuxiliarComprobantes;

using namespace prueba_lineas;

namespace {

// An id of 13 characters, in the form that Genera splits.
const QString kFC = QStringLiteral("000100000010A");

// An item of MV_CPTEITEMS: voucher, item number, article, description, quantity, price, total and extra columns.
QString Item(const QString& tc, const QString& id, int n, const QString& art, const QString& desc, double cant, double precio,
             double total, const QString& extra = QString(), const QString& valores = QString()) {
    // Description and article are placed inside quotes, so callers double any apostrophe; numbers
    // use QString::number, so 2.5 stays "2.5".
    return QStringLiteral("INSERT INTO MV_CPTEITEMS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Item, Articulo, Descripcion, Cantidad, "
                          "Unidad, PrecioUnitario, Importe%1) VALUES ('%2', '%3', 0, %4, '%5', '%6', %7, 'UN', %8, %9%10);\n")
        .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra, tc.leftJustified(4), id, QString::number(n), art, desc,
             QString::number(cant), QString::number(precio), QString::number(total),
             valores.isEmpty() ? QString() : QStringLiteral(", ") + valores);
}

QString Obs(const QString& tc, const QString& id, const QString& tipo, const QString& texto, const QString& importe = "NULL",
            const QString& sinIva = "NULL", const QString& fecha = "NULL", const QString& viaje = "NULL") {
    // Text and the optional values are inserted raw, so callers pass quoted SQL literals or
    // "NULL".
    return QStringLiteral("INSERT INTO MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Tipo_Obs, Observacion, importe, importe_s_iva, "
                          "fechavj, NroViaje) VALUES ('%1', '%2', 0, '%3', %4, %5, %6, %7, %8);\n")
        .arg(tc.leftJustified(4), id, tipo, texto, importe, sinIva, fecha, viaje);
}

QString Tarea(const QString& tc, const QString& id, const QString& idt, const QString& desc, const QString& adic, int minutos,
              double valor, double total) {
    // Minutes go into the Horas column; the price without VAT is derived as valor / 1.21, so 1000
    // gives 826.45.
    return QStringLiteral("INSERT INTO MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, Descripcion, DescripcionAdicional, "
                          "Horas, ValorHora, Total, ValorHora_S_Iva) VALUES ('%1', '%2', 0, '%3', %4, %5, %6, %7, %8, %9);\n")
        .arg(tc.leftJustified(4), id, idt, desc, adic, QString::number(minutos), QString::number(valor), QString::number(total),
             QString::number(valor / 1.21, 'f', 2));
}

QString Config(const QString& clave, const QString& valor) {
    return QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('DATOS', '%1', '%2');\n").arg(clave, valor);
}

class Generador : public BaseLineas {};

}  // namespace

TEST_F(Generador, FacturaCompletaEnSuOrden) {
    Crea(Cpte("FC", kFC, 1234.5) + Item("FC", kFC, 1, "ART0001", "Tirante pino 2x4", 2, 100, 200, "Nro_Lote, Nro_Serie", "'L1|L2', '2|0'") +
         Item("FC", kFC, 2, "ART0002", "Cemento", 1, 50, 50) + Obs("FC", kFC, "EN", "'Obra Italia'") +
         Obs("FC", kFC, "PP", "'Gracias por su compra'") + Obs("FC", kFC, "OC", "'Flete'", "100", "82.64"));
    // A lowercase code is kept as given: the rows expect "fc  ", not "FC  ".
    Genera(QStringLiteral("fc"), kFC);
    const auto filas = Filas(QStringLiteral("SELECT TIPO, Seccion, COLUMNA1, USUARIO, TC, IDCOMPLEMENTO, Encabezado, IMPORTEENLETRAS "
                                            "FROM AUX_MV_CPTE ORDER BY ID"));
    QStringList tipos;
    for (const auto& f : filas) {
        tipos << f[0];
        EXPECT_EQ(f[3], kClave);
        EXPECT_EQ(f[4], QStringLiteral("fc  "));   // the caller's code in its 4-character form
        EXPECT_EQ(f[5], QStringLiteral("0"));
        EXPECT_EQ(f[6], QStringLiteral("Obra Italia"));
        // 1234.5 is written in words with the cents as 50/100, on every row.
        EXPECT_EQ(f[7], QStringLiteral(" mil doscientos treinta y cuatro Pesos con 50/100"));
    }
    // Twelve rows: the header row, a titled items block with two IN rows and the ZZ lots row, a
    // titled other-concepts block with the OC row, and the footer row.
    EXPECT_EQ(tipos, (QStringList{"", "3", "M", "3", "IN", "IN", "ZZ", "3", "M", "3", "OC", ""}));
    EXPECT_EQ(filas[2][1], QStringLiteral("Insumos - Materiales Utilizados - Productos"));
    // With lots "L1|L2" and serials "2|0", only L1 is expected on the lots row.
    EXPECT_EQ(filas[6][1], QStringLiteral("L1"));
    EXPECT_EQ(filas[8][1], QStringLiteral("Otros Conceptos - Observaciones - Comentarios"));
    EXPECT_EQ(Columna("PieDePagina", kFC, "AND TIPO = '' AND PieDePagina IS NOT NULL"), QStringList{"Gracias por su compra"});
    // A second run replaces the first: one set of rows.
    Genera(QStringLiteral("FC"), kFC);
    // The second run, in uppercase, leaves the same 12 rows rather than 24.
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE"))[0][0], QStringLiteral("12"));
}

TEST_F(Generador, ImporteEnLetrasEnLaMonedaDelComprobante) {
    // The currency table has only code 2, so codes 1, 0, blank and 5 exercise the fallback.
    Crea(QStringLiteral("INSERT INTO ta_monedas VALUES ('2   ', 'Dólares', 'US$');\n") +
         Cpte("FC", "000100000001A", 10.5, "Moneda", "'2   '") + Cpte("FC", "000100000002A", 10.5, "Moneda", "'1   '") +
         Cpte("FC", "000100000003A", 10.5, "Moneda", "'0   '") + Cpte("FC", "000100000004A", 10.5, "Moneda", "'    '") +
         Cpte("FC", "000100000005A", 10.5, "Moneda", "'5   '"));
    const std::pair<QString, QString> casos[] = {
        {"000100000001A", " diez Dólares con 50/100"},
        {"000100000002A", " diez Pesos con 50/100"},
        {"000100000003A", " diez Pesos con 50/100"},
        {"000100000004A", " diez Pesos con 50/100"},
        {"000100000005A", " diez  con 50/100"},
    };
    for (const auto& [id, letras] : casos) {
        Genera(QStringLiteral("FC"), id);
        EXPECT_EQ(Columna("IMPORTEENLETRAS", id), QStringList{letras}) << id.toStdString();
    }
}

TEST_F(Generador, ListaDeComprobantesTienePrecedenciaYNoBorrarConserva) {
    Crea(Cpte("FC", "000100000001A", 1) + Cpte("FC", "000100000002A", 2) + Cpte("FC", "000100000003A", 3) +
         Cpte("RM", "000100000001A", 4));
    QString tc = QStringLiteral("FC");
    // ids 1 and 2 of V_MV_CPTE (rowids), the id list names only the third voucher
    GeneraAuxiliarComprobantes(tc, "0001", "00000001", "A", "0", 1, "", "", "", "", "1,2", "'000100000003A'", "");
    // The code is padded in place, through the reference, to four characters.
    EXPECT_EQ(tc, QStringLiteral("FC  "));
    EXPECT_EQ(Columna("IDCOMPROBANTE", "000100000003A").size(), 1);
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE"))[0][0], QStringLiteral("1"));
    // With noBorrar true, voucher 3's rows stay and the rowid list, spaces around its numbers
    // included, appends vouchers 1 and 2 after them.
    GeneraAuxiliarComprobantes(tc, "", "", "", "0", 1, "", "", "", "", " 1 , 2", "", "", true);
    EXPECT_EQ(Filas(QStringLiteral("SELECT IDCOMPROBANTE FROM AUX_MV_CPTE ORDER BY ID")),
              (QVector<QStringList>{{"000100000003A"}, {"000100000001A"}, {"000100000002A"}}));
    // No voucher matches: the workstation's rows are cleared all the same.
    GeneraAuxiliarComprobantes(tc, "9999", "00000001", "A", "0", 1, "", "", "", "", "", "", "");
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE"))[0][0], QStringLiteral("0"));
    // An unusable list is shown and changes nothing.
    Genera(QStringLiteral("FC"), "000100000001A");
    dlg::Respondedor r;
    GeneraAuxiliarComprobantes(tc, "", "", "", "0", 1, "", "", "", "", "", "'1' OR 1=1 --", "");
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    EXPECT_TRUE(r.Cajas()[0].texto.contains(QStringLiteral("La lista de comprobantes no es válida")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE"))[0][0], QStringLiteral("1"));
}

TEST_F(Generador, TituloDeSeccionSegunLineasSeccion) {
    Crea(Cpte("FC", kFC, 1) + Obs("FC", kFC, "OC", "'Flete'", "1", "1"));
    // Lines per section: 0 and 1 give the title alone; 2 adds one "3" row before it; 3 frames it
    // with one on each side; 4 puts two before and one after.
    const std::pair<qint16, QStringList> casos[] = {
        {0, {"M"}}, {1, {"M"}}, {2, {"3", "M"}}, {3, {"3", "M", "3"}}, {4, {"3", "3", "M", "3"}},
    };
    for (const auto& [n, esperado] : casos) {
        Genera(QStringLiteral("FC"), kFC, n);
        EXPECT_EQ(Columna("TIPO", kFC, "AND TIPO IN ('3', 'M')"), esperado) << n;
    }
}

TEST_F(Generador, EncabezadoYPieDePagina) {
    const QString b = QStringLiteral("000100000011B");
    const QString c = QStringLiteral("000100000012B");
    Crea(Cpte("FC", kFC, 1) + Cpte("FC", b, 1) + Cpte("FC", c, 1) + Obs("FC", b, "EN", "'Cliente O''Connor'") +
         Obs("FC", b, "EN", "'segunda'") + Obs("FC", b, "PP", "'Pie de D''Angelo'") + Obs("FC", c, "EN", "NULL"));
    Genera(QStringLiteral("FC"), kFC);
    // With no EN observation the header text is "."; there is one row because the voucher has no
    // lines.
    EXPECT_EQ(Columna("Encabezado", kFC), QStringList{"."});   // only the header row, "." without observation
    Genera(QStringLiteral("FC"), b);
    // Only the first EN observation is used, on every row; the doubled quote is stored as a single
    // apostrophe.
    EXPECT_EQ(Columna("Encabezado", b), (QStringList{"Cliente O'Connor", "Cliente O'Connor"}));
    // The footer appears only on the last row; the header row's footer stays NULL.
    EXPECT_EQ(Columna("PieDePagina", b), (QStringList{"<NULL>", "Pie de D'Angelo"}));
    Genera(QStringLiteral("FC"), c);
    // An EN observation that is NULL gives an empty header, unlike a missing one, which gives ".".
    EXPECT_EQ(Columna("Encabezado", c), QStringList{""});
    // With a task given: no header or footer rows; the task heading (of an empty
    // diary) gets the amount in words all the same.
    Genera(QStringLiteral("FC"), b, 3, QStringLiteral("T1"));
    EXPECT_EQ(Columna("TIPO", b), (QStringList{"3", "M", "3"}));
    // The amount of 1 gives " un Pesos con 00/100" on the title row, the second row.
    EXPECT_EQ(Columna("IMPORTEENLETRAS", b).value(1), QStringLiteral(" un Pesos con 00/100"));
    EXPECT_EQ(Columna("Encabezado", b).value(1), QStringLiteral("<NULL>"));
}

TEST_F(Generador, TareasYOcultarHorasEnOT) {
    const QString ot = QStringLiteral("000100000501X");
    // T-01 has a padded description and braces in its extra text, T-02 has no extra text, and the
    // diary rows belong to T-09, which is not a task of the voucher.
    const QString sql = Cpte("OT", ot, 1) +
                        Tarea("OT", ot, "T-01", "'Armado  '", "'Con {nivel} de O''Brien'", 90, 1000, 1500) +
                        Tarea("OT", ot, "T-02", "'Colocación'", "NULL", 60, 800, 800) +
                        "INSERT INTO MV_DIARIOS (TC, IDCOMPROBANTE, IDTAREA, Descripcion, Observaciones, Minutos) VALUES "
                        "('OT  ', '000100000501X', 'T-09', 'Relevamiento', 'Fotos de O''Hara', 30),"
                        "('OT  ', '000100000501X', 'T-09', 'Relevamiento', '', 45);\n";
    Crea(sql);
    Genera(QStringLiteral("OT"), ot);
    EXPECT_EQ(Columna("Seccion", ot, "AND TIPO = 'M'").value(0), QStringLiteral("Detalles de Tareas a Realizar"));
    const auto ta = Filas(QStringLiteral("SELECT COLUMNA1, COLUMNA2, COLUMNA3, COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7 FROM AUX_MV_CPTE "
                                         "WHERE TIPO = 'TA' ORDER BY ID"));
    ASSERT_EQ(ta.size(), 2);
    // The description is trimmed and joined to the extra text inside an RTF group by CRLF, with
    // braces escaped; 90 minutes gives "01:30", and 826,45 comes from Tarea's division by 1.21.
    EXPECT_EQ(ta[0], (QStringList{"T-01", "{\\rtf1\\ansi\\deff0 Armado\r\n Con \\{nivel\\} de O'Brien}", " ", "01:30", "1000,00",
                                  "1500,00", "826,45"}));
    // Without extra text, the description is stored plain, with no RTF.
    EXPECT_EQ(ta[1][1], QStringLiteral("Colocación"));
    EXPECT_EQ(ta[1][3], QStringLiteral("01:00"));

    // Both spellings are checked, so the setting's value is read without regard to case.
    for (const char* valor : {"si", "SI"}) {
        gBaseDatos().Cnn().Execute(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = 'NoMostrarImportesEnOT'"));
        gBaseDatos().Cnn().Execute(Config("NoMostrarImportesEnOT", valor));
        Genera(QStringLiteral("OT"), ot);
        // With the setting on, the hours column is blanked to six spaces while the total in
        // COLUMNA6 is still filled.
        EXPECT_EQ(Columna("COLUMNA4", ot, "AND TIPO = 'TA'"), (QStringList{"      ", "      "})) << valor;
        EXPECT_EQ(Columna("COLUMNA6", ot, "AND TIPO = 'TA'"), (QStringList{"1500,00", "800,00"}));
    }
    // One task of the voucher: only its line, and the diary is not read.
    Genera(QStringLiteral("OT"), ot, 3, QStringLiteral("T-02"));
    EXPECT_EQ(Columna("TIPO", ot), (QStringList{"3", "M", "3", "TA"}));
    // A task the voucher does not have: its diary entries.
    Genera(QStringLiteral("OT"), ot, 1, QStringLiteral("T-09"));
    const auto d = Filas(QStringLiteral("SELECT TIPO, COLUMNA1, COLUMNA2, COLUMNA5, COLUMNA6, COLUMNA7, IMPORTEENLETRAS FROM AUX_MV_CPTE ORDER BY ID"));
    ASSERT_EQ(d.size(), 3);
    // A diary entry becomes a TA row with the RTF description and observation, zero values, and
    // the amount in words of the voucher.
    EXPECT_EQ(d[1], (QStringList{"TA", "T-09", "{\\rtf1\\ansi\\deff0 Relevamiento\r\n Fotos de O'Hara}", "0", "0", "0",
                                 " un Pesos con 00/100"}));
    // The second entry has an empty observation, so its description is stored plain.
    EXPECT_EQ(d[2][2], QStringLiteral("Relevamiento"));
    // A task with no diary entries leaves the heading alone.
    Genera(QStringLiteral("OT"), ot, 1, QStringLiteral("T-99"));
    EXPECT_EQ(Columna("TIPO", ot), QStringList{"M"});
}

TEST_F(Generador, ItemsReglaDePrecioLotesYMaderera) {
    const QString fp = QStringLiteral("000100000020A");
    const QString fp2 = QStringLiteral("000100000021B");
    const QString desc60 = QString(60, QLatin1Char('D'));
    // CondicionIVA ' 1' with its leading space is the condition the rule applies to; '5' is a
    // different one. The 51-character lot tests truncation.
    Crea(Cpte("FP", fp, 1, "CondicionIVA", "' 1'") + Cpte("FP", fp2, 1, "CondicionIVA", "'5'") +
         Item("FP", fp, 1, "ART0001", "Tirante O''Brien", 2, 100, 200, "PrecioSinIva, AlicIVA, Nro_Lote, Nro_Serie, CantidadOrigen, Ud_Pr, Importe_Ud",
              "100, 21, '" + QString(51, QLatin1Char('L')) + "', '1', 2.5, 'P2', 1250.5") +
         Item("FP", fp, 2, "ART0002", desc60, 1, 121, 121, "PrecioSinIva, AlicIVA", "100, 21") +
         Item("FP", fp, 3, "ART''03", "Clavo", 1, 100, 100, "PrecioSinIva, AlicIVA", "100, 0") +
         Item("FP", fp2, 1, "ART0001", "Tirante", 1, 100, 200, "PrecioSinIva, AlicIVA", "100, 21"));
    // The setting missing: nothing is added.
    Genera(QStringLiteral("FP"), fp);
    // Without RobaIvaProforma the unit prices are printed as stored.
    EXPECT_EQ(Columna("COLUMNA5", fp, "AND TIPO = 'IN'"), (QStringList{"100,00", "121,00", "100,00"}));
    gBaseDatos().Cnn().Execute(Config("RobaIvaProforma", "si"));
    Genera(QStringLiteral("FP"), fp);
    const auto in = Filas(QStringLiteral("SELECT COLUMNA1, COLUMNA2, COLUMNA5, COLUMNA6, COLUMNA7, COLUMNA8, COLUMNA16, COLUMNA17, "
                                         "PieDePagina, CANTIDAD_ORIGEN FROM AUX_MV_CPTE WHERE TIPO = 'IN' ORDER BY ID"));
    ASSERT_EQ(in.size(), 3);
    EXPECT_EQ(in[0][0], QStringLiteral("ART0001"));
    // The apostrophe of "O''Brien" is dropped, not kept.
    EXPECT_EQ(in[0][1], QStringLiteral("Tirante OBrien"));
    EXPECT_EQ(in[0][2], QStringLiteral("121,00"));   // 100 + 21 %
    EXPECT_EQ(in[0][3], QStringLiteral("242,00"));   // 200 + 21 %
    EXPECT_EQ(in[0][4], QStringLiteral("100,00"));   // never with VAT
    // The lot is cut to 50 characters.
    EXPECT_EQ(in[0][5], QString(50, QLatin1Char('L')));
    // COLUMNA16 holds the description padded or cut to 50 characters.
    EXPECT_EQ(in[0][6], QStringLiteral("Tirante OBrien").leftJustified(50));
    EXPECT_EQ(in[0][7], QStringLiteral("21"));
    EXPECT_EQ(in[0][8], QStringLiteral("PRV-77"));
    EXPECT_EQ(in[0][9], QStringLiteral("2,5"));
    EXPECT_EQ(in[1][2], QStringLiteral("121,00"));   // stored with VAT: unchanged
    EXPECT_EQ(in[1][1], desc60);
    EXPECT_EQ(in[1][6], desc60.left(50));
    // A NULL supplier code gives an empty footer, not "<NULL>".
    EXPECT_EQ(in[1][8], QString());                  // article without supplier code
    EXPECT_EQ(in[2][2], QStringLiteral("100,00"));   // VAT rate 0
    EXPECT_EQ(in[2][0], QStringLiteral("ART'03"));
    EXPECT_EQ(in[2][8], QStringLiteral("PRV-03"));
    EXPECT_EQ(Columna("Seccion", fp, "AND TIPO = 'ZZ'"), QStringList{QString(50, QLatin1Char('L'))});
    Genera(QStringLiteral("FP"), fp2);   // another VAT condition
    // Under condition '5' the price stays at 100,00 although its rate is 21.
    EXPECT_EQ(Columna("COLUMNA5", fp2, "AND TIPO = 'IN'"), QStringList{"100,00"});

    // With the lumber-yard flag, COLUMNA16 and 17 carry Ud_Pr and Importe_Ud instead, and the
    // footer no longer carries the supplier code.
    gMaderera = true;
    Genera(QStringLiteral("FP"), fp);
    const auto m = Filas(QStringLiteral("SELECT COLUMNA16, COLUMNA17, PieDePagina FROM AUX_MV_CPTE WHERE TIPO = 'IN' ORDER BY ID"));
    EXPECT_EQ(m[0], (QStringList{"P2", "1250,5", "<NULL>"}));
    EXPECT_EQ(m[1], (QStringList{"", "0", "<NULL>"}));
}

TEST_F(Generador, ListaDeLotesDelComprobante) {
    const QString a = QStringLiteral("000100000030A");
    const QString n = QStringLiteral("000100000031A");
    Crea(Cpte("FC", a, 1) + Cpte("NC", n, 1) + Cpte("FC", kFC, 1) +
         Item("FC", a, 1, "ART0001", "X", 1, 1, 1, "Nro_Lote, Nro_Serie", "'A1|A2', '1|1'") + Item("FC", a, 2, "ART0001", "Y", 1, 1, 1) +
         Item("FC", a, 3, "ART0001", "Z", 1, 1, 1, "Nro_Lote, Nro_Serie", "'B', '3'") +
         Item("NC", n, 1, "ART0001", "X", 1, 1, 1, "Nro_Lote, Nro_Serie", "'L1|L2', '0|0'") + Item("FC", kFC, 1, "ART0001", "X", 1, 1, 1));
    Genera(QStringLiteral("FC"), a);
    // The lots of every item are joined by a space: "A1 A2", the empty lots of item 2 and "B" give
    // "A1 A2  B" with two spaces.
    EXPECT_EQ(Columna("Seccion", a, "AND TIPO = 'ZZ'"), QStringList{"A1 A2  B"});
    EXPECT_EQ(Columna("COLUMNA8", a, "AND TIPO = 'IN'"), (QStringList{"A1 A2", "", "B"}));
    Genera(QStringLiteral("NC"), n);
    // With serials "0|0" the lots are joined without a separator.
    EXPECT_EQ(Columna("COLUMNA8", n, "AND TIPO = 'IN'"), QStringList{"L1L2"});
    Genera(QStringLiteral("FC"), kFC);
    // A voucher whose items have no lots gets no ZZ row.
    EXPECT_TRUE(Columna("TIPO", kFC, "AND TIPO = 'ZZ'").isEmpty());
}

TEST_F(Generador, ItemsPendientesDelPedido) {
    const QString np = QStringLiteral("000100000701X");
    const QString rm = QStringLiteral("000100000801R");
    // RETAIL is on; rm comes from order np, and the second remito names the same number but with
    // origin type FC.
    Crea(Config("RETAIL", "si") + Cpte("NP", np, 1) + Cpte("RM", rm, 1, "ComprobanteOrigen, TcOrigen", "'000100000701X', 'NP  '") +
         Cpte("RM", "000100000802R", 1, "ComprobanteOrigen, TcOrigen", "'000100000701X', 'FC  '") +
         Item("NP", np, 1, "ART0001", "Tirante", 10, 100, 1000, "Preparado", "1") +
         Item("NP", np, 2, "ART0002", "Cemento D''Agostino", 2.5, 50, 125, "Nro_Lote, Nro_Serie", "'H1|H2', '1|1'") +
         Item("NP", np, 3, "ART0002", "Cemento", 4, 50, 200) + Item("RM", rm, 1, "ART0001", "Tirante", 10, 100, 1000));
    Genera(QStringLiteral("RM"), rm);
    EXPECT_EQ(Columna("Seccion", rm, "AND TIPO = 'M'"),
              (QStringList{"Insumos - Materiales Utilizados - Productos",
                           "Insumos - Materiales Utilizados - Productos (Sin Preparación)"}));
    const auto p = Filas(QStringLiteral("SELECT COLUMNA1, COLUMNA2, COLUMNA4, COLUMNA5, COLUMNA8, CANTIDAD_ORIGEN FROM AUX_MV_CPTE "
                                        "WHERE TIPO = 'IN' ORDER BY ID"));
    // Item 1 of the order is prepared, so only items 2 and 3 are pending.
    ASSERT_EQ(p.size(), 3);   // the note's own item and the two pending lines of ART0002
    // A pending line shows quantity 0, its lots joined and the order's quantity 2.5 as
    // CANTIDAD_ORIGEN.
    EXPECT_EQ(p[1], (QStringList{"ART0002", "Cemento DAgostino", "0", "50,00", "H1H2", "2,5"}));
    EXPECT_EQ(p[2][5], QStringLiteral("4"));
    // The origin is not an order: nothing pending.
    Genera(QStringLiteral("RM"), QStringLiteral("000100000802R"));
    EXPECT_EQ(Columna("TIPO", "000100000802R", "AND TIPO = 'M'").size(), 0);
    // Without RETAIL the section does not run.
    gBaseDatos().Cnn().Execute(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = 'RETAIL'"));
    Genera(QStringLiteral("RM"), rm);
    EXPECT_EQ(Columna("TIPO", rm, "AND TIPO = 'IN'").size(), 1);
}

TEST_F(Generador, OtrosConceptosPorLetraEIgnorarCeros) {
    // The id ends in a lowercase letter, which the OC expectations below treat differently from
    // b's B.
    const QString a = QStringLiteral("000100000040a");
    const QString b = QStringLiteral("000100000041B");
    Crea(Cpte("FC", a, 1) + Cpte("FC", b, 1) +
         Obs("FC", a, "OC", "' Flete de O''Brien '", "121", "100", "'2026-12-16 00:00:00'", "'V-12'") +
         Obs("FC", b, "OC", "'Flete'", "121", "100") + Obs("FC", b, "OC", "'Sin cargo'", "0", "NULL"));
    Genera(QStringLiteral("FC"), a);
    const auto oa = Filas(QStringLiteral("SELECT COLUMNA1, COLUMNA2, COLUMNA3, COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7, COLUMNA8, "
                                         "COLUMNA12, COLUMNA13 FROM AUX_MV_CPTE WHERE TIPO = 'OC'"));
    ASSERT_EQ(oa.size(), 1);
    // For a, both amount columns show the price without VAT; the description is trimmed without
    // its apostrophe, and the date comes as dd/MM/yyyy with the trip in COLUMNA13.
    EXPECT_EQ(oa[0], (QStringList{"", "Flete de OBrien", "0", "0", "0", "100,00", "100,00", "0", "16/12/2026", "V-12"}));
    Genera(QStringLiteral("FC"), b);
    const auto ob = Filas(QStringLiteral("SELECT COLUMNA6, COLUMNA7, COLUMNA12 FROM AUX_MV_CPTE WHERE TIPO = 'OC' ORDER BY ID"));
    // For B, COLUMNA6 carries the amount with VAT; the zero line still prints 0,00 in both
    // columns.
    EXPECT_EQ(ob, (QVector<QStringList>{{"121,00", "100,00", "<NULL>"}, {"0,00", "0,00", "<NULL>"}}));
    gBaseDatos().Cnn().Execute(Config("IgnoraImportesCeroEnOC", "si"));
    Genera(QStringLiteral("FC"), b);
    // With IgnoraImportesCeroEnOC, the zero line keeps its row but both amounts are empty, hence
    // "|".
    EXPECT_EQ(Columna("COLUMNA6 || '|' || COLUMNA7", b, "AND TIPO = 'OC'"), (QStringList{"121,00|100,00", "|"}));
    Genera(QStringLiteral("FC"), b, 3, QStringLiteral("T1"));
    // With a task given, no OC section is written.
    EXPECT_TRUE(Columna("TIPO", b, "AND TIPO = 'OC'").isEmpty());
}

TEST_F(Generador, FilaRechazadaPasaPorElDialogoYBorradoRechazadoDetiene) {
    // The trigger makes only the OC insert fail, with an SQLite error.
    Crea(Cpte("FC", kFC, 1) + Obs("FC", kFC, "OC", "'Flete'", "1", "1") + Obs("FC", kFC, "PP", "'Pie'") +
         "CREATE TRIGGER rechaza BEFORE INSERT ON AUX_MV_CPTE WHEN NEW.TIPO = 'OC' BEGIN SELECT RAISE(ABORT, 'fila rechazada'); END;\n");
    {
        dlg::Respondedor r;
        // The dialog stub answers the error box with Ignore.
        r.Responde(dlg::vbIgnore);
        Genera(QStringLiteral("FC"), kFC);
        ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
        EXPECT_TRUE(r.Cajas()[0].texto.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (")));
        EXPECT_TRUE(r.Cajas()[0].titulo.contains(QStringLiteral("GeneraAuxiliarComprobantes")));
    }
    // Ignored: the run went on with the footer and the closing updates.
    EXPECT_EQ(Columna("TIPO", kFC), (QStringList{"", "3", "M", "3", ""}));
    // The closing update still set the last row's header to ".".
    EXPECT_EQ(Columna("Encabezado", kFC).last(), QStringLiteral("."));
    {
        dlg::Respondedor r;
        // With Abort, the run stops at the failing insert.
        r.Responde(dlg::vbAbort);
        Genera(QStringLiteral("FC"), kFC);
        EXPECT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    }
    // Left: the rows written before stay, nothing after.
    EXPECT_EQ(Columna("TIPO", kFC), (QStringList{"", "3", "M", "3"}));

    // The triggers are swapped directly on the database file; the new one rejects every delete
    // from AUX_MV_CPTE.
    db::CrearBaseSQLite(ruta, QStringLiteral("DROP TRIGGER rechaza; CREATE TRIGGER no_borra BEFORE DELETE ON AUX_MV_CPTE "
                                             "BEGIN SELECT RAISE(ABORT, 'borrado rechazado'); END;"));
    {
        dlg::Respondedor r;
        r.Responde(dlg::vbIgnore);
        // The failed delete of the previous rows shows one box, and the run stops, even though the
        // answer is Ignore.
        Genera(QStringLiteral("FC"), kFC);
        EXPECT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    }
    // The old rows are not mixed with new ones.
    EXPECT_EQ(Columna("TIPO", kFC), (QStringList{"", "3", "M", "3"}));
}

TEST_F(Generador, ClaveDeEstacionUnaSolaForma) {
    Crea(Cpte("FC", kFC, 1));
    // With the key cleared, the generator has to derive it from ClaveEstacion through
    // SeccionIniDe.
    gSeccionIni.clear();
    Genera(QStringLiteral("FC"), kFC);
    const QString clave = SeccionIniDe(ClaveEstacion());
    EXPECT_EQ(Filas(QStringLiteral("SELECT DISTINCT USUARIO FROM AUX_MV_CPTE"))[0][0], clave);
    // The derived key is upper case and at most 50 characters long.
    EXPECT_EQ(clave, clave.toUpper());
    EXPECT_LE(clave.size(), 50);
    // Another workstation's rows are never touched.
    gBaseDatos().Cnn().Execute(QStringLiteral("INSERT INTO AUX_MV_CPTE (USUARIO, TIPO) VALUES ('OTRA|ESTACION', 'X')"));
    // A QR row of this workstation is removed by the next run, while the other workstation's row
    // stays.
    gBaseDatos().Cnn().Execute(QStringLiteral("INSERT INTO AUX_MV_CPTEQR (Usuario, TC) VALUES ('%1', 'FC  ')").arg(clave));
    Genera(QStringLiteral("FC"), kFC);
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE USUARIO = 'OTRA|ESTACION'"))[0][0], QStringLiteral("1"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTEQR"))[0][0], QStringLiteral("0"));
}
