// The voucher selection, the electronic-credit-invoice test, titles and task texts.
#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/runtime.h"

using voucher_lines::ArmaSeleccion, voucher_lines::EsFCE, voucher_lines::NumeroPlano, voucher_lines::Seleccion,
      voucher_lines::TextoTarea, voucher_lines::TituloInsumos, voucher_lines::TituloTareas;

using namespace voucher_lines;

// A blank "to" part makes the upper bound repeat the "from" id and complement; the blank-upper
// case shows a complement of 9 ignored in favour of 1. A blank "from" id leaves no upper bound.
// Apostrophes are doubled inside the quoted id.
TEST(LineasSeleccion, RangoArmaElTextoDeLaSeleccion) {
    struct Caso {
        const char* nombre;
        QStringList desde;   // point of sale, number, letter, complement
        QStringList hasta;
        QString esperado;
    };
    const Caso casos[] = {
        {"un comprobante", {"0001", "00000123", "A", "0"}, {"", "", "", ""},
         " WHERE TC = 'FC  ' AND IDCOMPROBANTE >= '000100000123A' AND IDCOMPLEMENTO >= 0"
         " AND IDCOMPROBANTE <= '000100000123A' AND IDCOMPLEMENTO <= 0"},
        {"rango", {"0001", "00000100", "A", "0"}, {"0001", "00000200", "A", "3"},
         " WHERE TC = 'FC  ' AND IDCOMPROBANTE >= '000100000100A' AND IDCOMPLEMENTO >= 0"
         " AND IDCOMPROBANTE <= '000100000200A' AND IDCOMPLEMENTO <= 3"},
        {"sin límites", {"", "", "", "2"}, {"", "", "", ""},
         " WHERE TC = 'FC  ' AND IDCOMPROBANTE >= '' AND IDCOMPLEMENTO >= 2"},
        {"hasta en blanco", {"0001", "00000100", "A", "1"}, {" ", " ", " ", "9"},
         " WHERE TC = 'FC  ' AND IDCOMPROBANTE >= '000100000100A' AND IDCOMPLEMENTO >= 1"
         " AND IDCOMPROBANTE <= '000100000100A' AND IDCOMPLEMENTO <= 1"},
        {"apóstrofo doblado", {"0001", "0000'12", "A", "0"}, {"", "", "", ""},
         " WHERE TC = 'FC  ' AND IDCOMPROBANTE >= '00010000''12A' AND IDCOMPLEMENTO >= 0"
         " AND IDCOMPROBANTE <= '00010000''12A' AND IDCOMPLEMENTO <= 0"},
    };
    for (const Caso& c : casos) {
        const Seleccion s = ArmaSeleccion(QStringLiteral("FC  "), c.desde[0], c.desde[1], c.desde[2], c.desde[3], c.hasta[0],
                                          c.hasta[1], c.hasta[2], c.hasta[3], QString(), QString());
        EXPECT_EQ(s.texto, c.esperado) << c.nombre;
        // The range form is written inline, so no bound parameters are produced.
        EXPECT_TRUE(s.parametros.isEmpty()) << c.nombre;
    }
}

TEST(LineasSeleccion, ListasVanComoParametrosYSeValidan) {
    const QString fc = QStringLiteral("FC  ");
    // The id list wins over the ID list and the range.
    Seleccion s = ArmaSeleccion(fc, "0001", "00000001", "A", "0", "", "", "", "", "1,2", "'000100000005A', '000100000007B'");
    EXPECT_EQ(s.texto, QStringLiteral(" WHERE TC = ? AND IDCOMPROBANTE IN (?,?)"));
    EXPECT_EQ(s.parametros, (QVector<QVariant>{fc, QStringLiteral("000100000005A"), QStringLiteral("000100000007B")}));
    // Blanks count as a list present: no voucher, and the ID list is not used.
    s = ArmaSeleccion(fc, "", "", "", "0", "", "", "", "", "1,2", "   ");
    EXPECT_EQ(s.texto, QStringLiteral(" WHERE TC = ? AND 1 = 0"));
    // A blank ID list is absent: the range is used.
    s = ArmaSeleccion(fc, "0001", "00000001", "A", "0", "", "", "", "", "  ", "");
    EXPECT_TRUE(s.texto.contains(QStringLiteral("IDCOMPROBANTE >= '000100000001A'")));
    // Numeric ids are trimmed and bound as qlonglong parameters against the ID column.
    s = ArmaSeleccion(fc, "", "", "", "0", "", "", "", "", " 12, 7 ", "");
    EXPECT_EQ(s.texto, QStringLiteral(" WHERE TC = ? AND ID IN (?,?)"));
    EXPECT_EQ(s.parametros, (QVector<QVariant>{fc, qlonglong(12), qlonglong(7)}));

    // Each malformed list must raise error number 5 with the "not valid" message prefix. Accepting
    // any of them is a failure.
    const std::pair<QString, QString> malas[] = {
        {"", "'0001000005A'"},                                   // 11 characters
        {"", "'000100000005A') OR ('1'='1"},                     // text that would change the statement
        {"", "'000100000005A',"},                                // empty element
        {"1; DELETE FROM AUX_MV_CPTE", ""},                      // not whole numbers
        {"1,,2", ""},
        {"1.5", ""},
    };
    for (const auto& [ids, lista] : malas) {
        try {
            ArmaSeleccion(fc, "", "", "", "0", "", "", "", "", ids, lista);
            ADD_FAILURE() << "aceptó " << ids.toStdString() << lista.toStdString();
        } catch (const rt::ErrorEjecucion& e) {
            EXPECT_EQ(e.Number, 5);
            EXPECT_TRUE(e.Description.startsWith(QStringLiteral("La lista de comprobantes no es válida"))) << e.Description.toStdString();
        }
    }
    // The complement must be a whole number. Empty text, an injected condition and a letter all
    // throw.
    for (const char* complemento : {"", "0 OR 1=1", "x"}) {
        EXPECT_THROW(ArmaSeleccion(fc, "0001", "00000001", "A", complemento, "", "", "", "", "", ""), rt::ErrorEjecucion)
            << complemento;
    }
}

TEST(LineasSeleccion, EsFCESoloParaLosCodigosDeFacturaDeCredito) {
    // Only the codes 201–203, 206–208 and 211–213 count. Neighbours such as 200, 204, 209, 210 and
    // 214, plus null and empty values, do not, and the text "201" is accepted like the number.
    for (int c : {201, 202, 203, 206, 207, 208, 211, 212, 213}) EXPECT_TRUE(EsFCE(c)) << c;
    for (QVariant c : {QVariant(1), QVariant(204), QVariant(209), QVariant(210), QVariant(214), QVariant(200), rt::Null(),
                       QVariant(QString())})
        EXPECT_FALSE(EsFCE(c)) << rt::CStr(c).toStdString();
    EXPECT_TRUE(EsFCE(QStringLiteral("201")));
}

TEST(LineasSeleccion, TitulosPorTipoDeComprobante) {
    // Work-order and quote types, matched ignoring case and surrounding blanks, get the "to do"
    // titles. Any other text, including "OTR" and "P R", gets the "done" titles.
    for (const char* tc : {"PR", "pr", " OT ", "ot  "}) {
        EXPECT_EQ(TituloTareas(tc), QStringLiteral("Detalles de Tareas a Realizar")) << tc;
        EXPECT_EQ(TituloInsumos(tc), QStringLiteral("Insumos - Materiales a Utilizar - Productos")) << tc;
    }
    for (const char* tc : {"FC", "RM  ", "NC", "OTR", "P R"}) {
        EXPECT_EQ(TituloTareas(tc), QStringLiteral("Detalles de Tareas Realizadas")) << tc;
        EXPECT_EQ(TituloInsumos(tc), QStringLiteral("Insumos - Materiales Utilizados - Productos")) << tc;
    }
}

TEST(LineasSeleccion, TextoDeTareaEnTextoEnriquecidoEscapadoYCerrado) {
    // When the detail is blank (spaces, CR, LF or tab), the result is the trimmed name alone.
    // Otherwise name and detail are wrapped in an RTF group, with braces and backslashes escaped
    // and apostrophes left as they are.
    EXPECT_EQ(TextoTarea(QStringLiteral("  Armado  "), QString()), QStringLiteral("Armado"));
    EXPECT_EQ(TextoTarea(QStringLiteral("Armado"), QStringLiteral("   ")), QStringLiteral("Armado"));
    EXPECT_EQ(TextoTarea(QStringLiteral("Armado"), QStringLiteral("\r\n\t")), QStringLiteral("Armado"));
    EXPECT_EQ(TextoTarea(QStringLiteral("Armado  "), QStringLiteral(" con {nivel} C:\\obra O'Brien ")),
              QStringLiteral("{\\rtf1\\ansi\\deff0 Armado\r\n  con \\{nivel\\} C:\\\\obra O'Brien }"));
}

TEST(LineasSeleccion, NumeroPlano) {
    // The decimal comma is used with no thousands separator; 1234567.12345 comes out with four
    // decimals.
    EXPECT_EQ(NumeroPlano(2.5), QStringLiteral("2,5"));
    EXPECT_EQ(NumeroPlano(3), QStringLiteral("3"));
    EXPECT_EQ(NumeroPlano(0), QStringLiteral("0"));
    EXPECT_EQ(NumeroPlano(-1.25), QStringLiteral("-1,25"));
    EXPECT_EQ(NumeroPlano(1234567.12345), QStringLiteral("1234567,1234"));
}
