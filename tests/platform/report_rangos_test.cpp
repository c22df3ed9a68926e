// Numbers of a template outside sane ranges are refused by the reader with its
// numbered error naming the file; those at the edge lay out.
#include "platform/report_engine/plantilla.h"
#include "platform/runtime.h"
#include "support/maquetado_prueba.h"

#include <gtest/gtest.h>

using namespace rpt;

namespace {

// Each argument is pasted as is inside the JSON: `pagina` and `fuente` are the insides of their
// objects, so "" yields an empty `fuente` object. `elemento` is the one detail element, and
// `altoDetalle` is a raw JSON number, so "1e12" or "0.01" reach the reader as numbers.
QByteArray Plantilla_(const char* pagina, const char* fuente, const char* elemento, const char* altoDetalle = "6") {
    // The multi-argument arg() fills %1 to %4 by number in a single pass, so %4 standing before %3
    // in the text is fine.
    return QStringLiteral(R"({"formato": "reporte", "version": 1,
 "pagina": {%1}, "fuente": {%2},
 "datos": {"vistas": ["v"]},
 "grupos": [{"campo": "v.a", "encabezado": {"alto": 5, "elementos": [{"tipo": "campo", "x": 0, "y": 0, "ancho": 40, "campo": "v.a"}]},
             "pie": {"alto": 5, "elementos": [{"tipo": "resumen", "x": 0, "y": 0, "ancho": 40, "funcion": "suma", "campo": "v.b"}]}}],
 "piePagina": {"alto": 5, "elementos": [{"tipo": "especial", "x": 0, "y": 0, "ancho": 40, "valor": "paginaNdeM"}]},
 "detalle": {"alto": %4, "elementos": [%3]}})")
        .arg(QString::fromUtf8(pagina), QString::fromUtf8(fuente), QString::fromUtf8(elemento), QString::fromUtf8(altoDetalle))
        .toUtf8();
}

// A plain field element well inside an A4 or A5 page, used whenever the number under test lies
// elsewhere in the template.
const char* kElemento = R"({"tipo": "campo", "x": 10, "y": 0, "ancho": 50, "campo": "v.b", "tamano": 9})";

}  // namespace

TEST(RangosPlantilla, AbsurdNumbersAreRefusedNamingTheFile) {
    // Each case spoils one number, or one pair of margins, and leaves the rest valid, so the
    // message has a single problem to name. The expected text is the value as the reader prints
    // it: 6.7e19 appears as 6.7e+19. In the last case 150 + 150 mm of margins exceed the 210 mm
    // width of A4.
    struct Caso { QByteArray json; const char* problema; } casos[] = {
        {Plantilla_(R"("tamano": "A4")", R"("tamano": 6.7e19)", kElemento), "\"tamano\" vale 6.7e+19 en \"fuente\""},
        {Plantilla_(R"("tamano": "A4", "margenes": {"izquierdo": 3e59})", R"("tamano": 8)", kElemento), "\"izquierdo\" vale 3e+59"},
        {Plantilla_(R"("ancho": 1e300, "alto": 297)", "", kElemento), "\"ancho\" vale 1e+300"},
        {Plantilla_(R"("tamano": "A4")", "", R"({"tipo": "texto", "x": 1e30, "y": 0, "ancho": 10, "texto": "a"})"), "\"x\" vale 1e+30"},
        {Plantilla_(R"("tamano": "A4")", "", R"({"tipo": "texto", "x": 0, "y": 0, "ancho": 10, "texto": "a", "tamano": 1e10})"), "\"tamano\" vale 1e+10"},
        {Plantilla_(R"("tamano": "A4")", "", R"({"tipo": "linea", "x": 0, "y": 0, "ancho": 10, "grosor": 1e200})"), "\"grosor\" vale 1e+200"},
        {Plantilla_(R"("tamano": "A4")", "", kElemento, "1e12"), "\"alto\" vale 1e+12 en \"detalle\""},
        {Plantilla_(R"("tamano": "A4", "margenes": {"izquierdo": 150, "derecho": 150})", "", kElemento), "los márgenes no dejan lugar"},
    };
    for (const auto& c : casos) {
        // Labels any failure in this iteration with the problem expected.
        SCOPED_TRACE(c.problema);
        try {
            // The path only feeds the message; the reader gets the bytes, not a file.
            LeerPlantilla(c.json, QStringLiteral("/informes/Rp_ABSURDO.rpt"));
            // Reached only when the reader returns instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const rt::ErrorEjecucion& e) {
            EXPECT_EQ(e.Number, errrpt::PlantillaInvalida);
            // The message must begin by naming the path in quotes, before the problem itself.
            EXPECT_TRUE(e.Description.startsWith(QStringLiteral("El reporte \"/informes/Rp_ABSURDO.rpt\" no es válido: ")))
                << e.Description.toStdString();
            EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.problema))) << e.Description.toStdString();
        }
    }
}

// Values at the accepted limits: a 5000 mm page with 2000 mm margins on each side leaves 1000 mm
// of width, a detail band 4900 mm high, size 500 text and an element placed and sized at 5000 mm.
TEST(RangosPlantilla, NumbersAtTheEdgeStillLayOut) {
    // The largest font, the largest page, items far beyond it.
    const Plantilla p = LeerPlantilla(
        Plantilla_(R"("ancho": 5000, "alto": 5000, "margenes": {"izquierdo": 2000, "derecho": 2000})", R"("tamano": 500)",
                   R"({"tipo": "campo", "x": 5000, "y": 5000, "ancho": 5000, "alto": 5000, "campo": "v.b", "tamano": 500, "grosor": 50})",
                   "4900"),
        QStringLiteral("Rp_BORDE.rpt"));
    prueba::SalidaContada salida;
    // Five rows must lay out into at least one page, and the counting output must have received at
    // least one.
    EXPECT_GE(prueba::MaquetarConFilas(p, 5, &salida), 1);
    EXPECT_GE(salida.paginas, 1);

    // The smallest values: font size 1 and a detail band 0.01 mm high, over fifty rows.
    const Plantilla chica = LeerPlantilla(Plantilla_(R"("tamano": "A5")", R"("tamano": 1)", kElemento, "0.01"),
                                          QStringLiteral("Rp_CHICA.rpt"));
    EXPECT_GE(prueba::MaquetarConFilas(chica, 50), 1);
}
