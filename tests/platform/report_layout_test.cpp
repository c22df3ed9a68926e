// Layout options a template can ask for: page breaks per group, pictures from
// a file and from a binary field, record numbers, landscape pages.
#include "report_fixture.h"

#include "platform/report_engine/vista_previa.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

using namespace prueba;

namespace {

// Template that drives every layout option at once: A5 landscape pages, only pending vouchers
// sorted by amount from high to low (the leading minus), and a group per driver that breaks the
// page before it starts. The page header carries a logo from a file and "Hoja" with the page
// count. Each detail row shows its record number, its ID, a picture read from UNEGOCIO and a box
// around it.
const char* kPlantilla = R"({
 "formato": "reporte", "version": 1, "titulo": "Prueba",
 "pagina": {"tamano": "A5", "orientacion": "horizontal"},
 "datos": {"vistas": ["v_mv_cpte"], "filtro": "{v_mv_cpte.EstadoReparto} = 'PENDIENTE'", "orden": ["-{v_mv_cpte.Importe}"]},
 "encabezadoPagina": {"alto": 20, "elementos": [
   {"tipo": "imagen", "x": 0, "y": 0, "ancho": 15, "alto": 15, "archivo": "logo.png"},
   {"tipo": "especial", "x": 20, "y": 0, "ancho": 60, "valor": "pagina", "texto": "Hoja "},
   {"tipo": "especial", "x": 80, "y": 0, "ancho": 60, "valor": "totalPaginas"}]},
 "grupos": [{"campo": "v_mv_cpte.chofer", "saltoPagina": "antes",
   "encabezado": {"alto": 6, "elementos": [{"tipo": "campo", "x": 0, "y": 0, "ancho": 40, "campo": "v_mv_cpte.NombreChofer", "texto": "Chofer "}]},
   "pie": {"alto": 6, "elementos": [{"tipo": "resumen", "x": 0, "y": 0, "ancho": 60, "funcion": "maximo", "campo": "v_mv_cpte.Importe", "formato": "importe", "texto": "Mayor: "}]}}],
 "detalle": {"alto": 12, "elementos": [
   {"tipo": "especial", "x": 0, "y": 0, "ancho": 10, "valor": "numeroRegistro"},
   {"tipo": "campo", "x": 12, "y": 0, "ancho": 40, "campo": "v_mv_cpte.IDCOMPROBANTE"},
   {"tipo": "imagen", "x": 60, "y": 0, "ancho": 10, "alto": 10, "campo": "v_mv_cpte.UNEGOCIO"},
   {"tipo": "caja", "x": 0, "y": 0, "ancho": 190, "alto": 11}]}
})";

// Encodes an 8×8 image of one flat colour as PNG bytes, so any pixel of a drawn picture, such as
// (0,0), tells which source it came from.
QByteArray Png(QColor c) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(c);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

}  // namespace

TEST(DisenoReporte, GroupPageBreaksPicturesAndRecordNumbers) {
    BaseReportes base;
    QTemporaryDir dir;
    // The engine finds the template by name and the logo by its bare file name in the reports
    // subfolder of CarpetaPrograma, set below.
    QDir(dir.path()).mkdir(QStringLiteral("reports"));
    QFile f(dir.filePath(QStringLiteral("reports/Rp_PRUEBA.rpt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kPlantilla);
    f.close();
    QFile logo(dir.filePath(QStringLiteral("reports/logo.png")));
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write(Png(Qt::red));
    logo.close();
    // A picture stored in a binary column (the business unit stands in for one).
    QSqlQuery q(base.Db());
    // Only this voucher gets a picture in its UNEGOCIO column, so exactly one blue image should
    // appear, on the page of driver 5.
    ASSERT_TRUE(q.prepare(QStringLiteral("UPDATE mv_cpte SET UNEGOCIO = ? WHERE IDCOMPROBANTE = '000100001234A'")));
    q.bindValue(0, Png(Qt::blue));
    ASSERT_TRUE(q.exec());

    MotorReportes m;
    PrepararMotor(m);
    m.CarpetaPrograma = dir.path();
    m.DestinoImpresion = MotorReportes::DestinoPantalla;
    // The screen destination leaves a preview behind, and the test inspects its laid-out document
    // instead of printed output.
    ASSERT_TRUE(m.Imprimir(QStringLiteral("Rp_PRUEBA"), {}, QString(), kDsn));
    rpt::VistaPrevia* v = m.UltimaVistaPrevia();
    ASSERT_NE(v, nullptr);
    const rpt::Documento& doc = v->Doc();
    // A wider than tall page is how the horizontal orientation shows up.
    EXPECT_GT(doc.info.pagina.width(), doc.info.pagina.height());
    // One page per driver: 12 first, then 5; record numbers run across pages.
    ASSERT_EQ(v->TotalPaginas(), 2);
    // The page number ("Hoja 1") and the total (2) are separate items of the page header, so both
    // land in the page text.
    EXPECT_TRUE(v->TextoPagina(1).contains(QStringLiteral("Hoja 1 2"))) << v->TextoPagina(1).toStdString();
    EXPECT_TRUE(v->TextoPagina(1).contains(QStringLiteral("Chofer Gómez María")));
    // Record numbers run on across the page break: page 1 holds records 1 and 2, page 2 holds 3
    // and 4. The group footer prints the largest amount with a comma for decimals and a dot for
    // thousands.
    EXPECT_TRUE(v->TextoPagina(1).contains(QStringLiteral("1 000100001236A")));  // higher amount first
    EXPECT_TRUE(v->TextoPagina(1).contains(QStringLiteral("Mayor: 999,99")));
    EXPECT_TRUE(v->TextoPagina(2).contains(QStringLiteral("Hoja 2 2")));
    EXPECT_TRUE(v->TextoPagina(2).contains(QStringLiteral("3 000100001235A")));
    EXPECT_TRUE(v->TextoPagina(2).contains(QStringLiteral("4 000100001234A")));
    EXPECT_TRUE(v->TextoPagina(2).contains(QStringLiteral("Mayor: 2.000,00")));
    // Counts the pictures on page n (0-based) whose first pixel has the given colour.
    auto imagenes = [&](int n, QRgb color) {
        int c = 0;
        for (const rpt::ItemPagina& it : doc.paginas[n].items)
            c += it.tipo == rpt::ItemPagina::Imagen && it.imagen.pixel(0, 0) == color;
        return c;
    };
    // The red logo sits in the page header, so it appears once on each page.
    EXPECT_EQ(imagenes(0, qRgb(255, 0, 0)), 1);
    EXPECT_EQ(imagenes(1, qRgb(255, 0, 0)), 1);
    EXPECT_EQ(imagenes(1, qRgb(0, 0, 255)), 1);
    v->close();
}

// A figure never loses digits to a narrow box: it is drawn whole (growing
// away from its alignment) and the template's author gets a note; a text is
// still cut with "…".
TEST(DisenoReporte, NumbersAndDatesAreNeverCutTextsAre) {
    BaseReportes base;
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("reports"));
    QFile f(dir.filePath(QStringLiteral("reports/Rp_ANGOSTO.rpt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Boxes deliberately too narrow: an 8 mm name, a 6 mm right-aligned amount, and a 5 mm date
    // with the text "vecino" just 1 mm to its right. The report footer's sum gets only 4 mm.
    f.write(R"({
 "formato": "reporte", "version": 1, "titulo": "Angosto",
 "datos": {"vistas": ["v_mv_cpte"], "filtro": "{v_mv_cpte.IDCOMPROBANTE} = '000100001235A'"},
 "detalle": {"alto": 5, "elementos": [
   {"tipo": "campo", "x": 0, "y": 0, "ancho": 8, "campo": "v_mv_cpte.RazonSocial"},
   {"tipo": "campo", "x": 40, "y": 0, "ancho": 6, "campo": "v_mv_cpte.Importe", "formato": "importe", "alineacion": "derecha"},
   {"tipo": "campo", "x": 60, "y": 0, "ancho": 5, "campo": "v_mv_cpte.FechaEstInicio", "formato": "fecha"},
   {"tipo": "texto", "x": 66, "y": 0, "ancho": 20, "texto": "vecino"}]},
 "pieReporte": {"alto": 5, "elementos": [
   {"tipo": "resumen", "x": 40, "y": 0, "ancho": 4, "funcion": "suma", "campo": "v_mv_cpte.Importe", "formato": "importe", "alineacion": "derecha"}]}
})");
    f.close();
    MotorReportes m;
    PrepararMotor(m);
    m.CarpetaPrograma = dir.path();
    m.DestinoImpresion = MotorReportes::DestinoPantalla;
    ASSERT_TRUE(m.Imprimir(QStringLiteral("Rp_ANGOSTO"), {}, QString(), kDsn));
    rpt::VistaPrevia* v = m.UltimaVistaPrevia();
    ASSERT_NE(v, nullptr);
    QStringList textos;
    for (const rpt::ItemPagina& it : v->Doc().paginas[0].items) textos << it.texto;
    EXPECT_TRUE(textos.contains(QStringLiteral("2.000,00"))) << textos.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("31/05/2024"))) << textos.join(QLatin1Char('|')).toStdString();
    // The filter leaves a single voucher, so the report's sum equals its amount.
    EXPECT_EQ(textos.count(QStringLiteral("2.000,00")), 2);  // the detail and the report's sum
    // The business name is cut and ends with an ellipsis (U+2026).
    EXPECT_TRUE(std::any_of(textos.begin(), textos.end(), [](const QString& t) { return t.startsWith(QStringLiteral("D")) && t.endsWith(QChar(0x2026)); }))
        << textos.join(QLatin1Char('|')).toStdString();
    // The amount's box grew to the left (right-aligned); the date's to the right.
    for (const rpt::ItemPagina& it : v->Doc().paginas[0].items) {
        // Points are millimetres × 72 / 25.4, with 10 mm added to each x. A right-aligned figure
        // keeps its right edge and grows left. For the detail (top under 40 pt) that edge is
        // (10+40+6)×72/25.4 ≈ 158.7. For the footer's 4 mm sum it is 54×72/25.4 ≈ 153.1.
        if (it.texto == QLatin1String("2.000,00")) EXPECT_NEAR(it.r.right(), (10 + 40 + (it.r.top() < 40 ? 6 : 4)) * 72 / 25.4, 0.5);
        // An unaligned date keeps its left edge, (10+60)×72/25.4 ≈ 198.4, and grows right.
        if (it.texto == QLatin1String("31/05/2024")) EXPECT_NEAR(it.r.left(), (10 + 60) * 72 / 25.4, 0.5);
    }
    const QStringList avisos = m.AvisosUltimoReporte();
    // One note for each figure that did not fit, in this order: the detail amount, the detail
    // date, the footer sum. Elements are numbered from 1 within their section.
    ASSERT_EQ(avisos.size(), 3) << avisos.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(avisos[0].contains(QStringLiteral("el valor \"2.000,00\" del elemento 2 de \"detalle\" no cabe en su ancho de 6.0 mm")))
        << avisos[0].toStdString();
    EXPECT_TRUE(avisos[0].endsWith(QStringLiteral("en el espacio libre de al lado."))) << avisos[0].toStdString();
    EXPECT_TRUE(avisos[1].contains(QStringLiteral("\"31/05/2024\" del elemento 3 de \"detalle\"")));
    // Growing right from x 60, the date runs into "vecino" at x 66. The note names that overlap
    // instead of the free space the amount found on its left.
    EXPECT_TRUE(avisos[1].endsWith(QStringLiteral("se superpone con el elemento 4."))) << avisos[1].toStdString();
    EXPECT_TRUE(avisos[2].contains(QStringLiteral("del elemento 1 de \"pieReporte\"")));
    v->close();
}
