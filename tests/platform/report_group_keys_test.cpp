// Group keys: a text group takes case and trailing blanks as the same value
// (the rows come ordered by a case-insensitive collation), a group by day takes
// any time of the same day, whether the database gives the date as text or as
// a date-time. The figures of the keyword formats.
#include "platform/report_engine/maquetador.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>

namespace {

// An A6-sized template with two nested groups: client on the outside, delivery date grouped by day
// on the inside. Each group footer prints its key and a row count, and the detail band is empty.
const char* kPlantilla = R"({
 "formato": "reporte", "version": 1, "titulo": "Grupos",
 "pagina": {"ancho": 105, "alto": 148, "margenes": {"izquierdo": 5, "derecho": 5, "superior": 5, "inferior": 5}},
 "datos": {"vistas": ["v"]},
 "grupos": [
  {"campo": "v.cliente", "pie": {"alto": 5, "elementos": [
    {"tipo": "campo", "x": 0, "y": 0, "ancho": 30, "campo": "v.cliente", "formato": "codigo", "texto": "Cliente "},
    {"tipo": "resumen", "x": 40, "y": 0, "ancho": 30, "funcion": "cuenta", "texto": "filas "}]}},
  {"campo": "v.entrega", "por": "dia", "pie": {"alto": 5, "elementos": [
    {"tipo": "campo", "x": 0, "y": 0, "ancho": 30, "campo": "v.entrega", "formato": "fecha", "texto": "Día "},
    {"tipo": "resumen", "x": 40, "y": 0, "ancho": 30, "funcion": "cuenta", "texto": "filas "}]}}],
 "detalle": {"alto": 5, "elementos": []}
})";

class Filas : public rpt::DatosReporte {
public:
    Filas(std::vector<QVariantList> filas, int colCliente, int colEntrega) : colCliente_(colCliente), colEntrega_(colEntrega) {
        for (const QVariantList& f : filas) {
            QVariantList fila(2);
            fila[colCliente_] = f[0];
            fila[colEntrega_] = f[1];
            filas_.push_back(fila);
        }
    }
    bool Siguiente(QVariantList& fila) override {
        if (n_ >= filas_.size()) return false;
        fila = filas_[n_++];
        return true;
    }
    rpt::Filas Subreporte(const QString&, const QVariantList&) override { return {}; }
private:
    std::vector<QVariantList> filas_;
    int colCliente_, colEntrega_;
    size_t n_ = 0;
};

// Keeps the non-empty text items of every page, in the order the layout emits them.
class Textos : public rpt::SalidaPaginas {
public:
    void AgregarPagina(const rpt::Pagina& p, int, int) override {
        for (const auto& it : p.items)
            if (!it.texto.isEmpty()) textos << it.texto;
    }
    QStringList textos;
};

}  // namespace

TEST(DisenoGrupos, KeysIgnoreCaseTrailingBlanksAndTheTimeOfDay) {
    rpt::Trabajo t;
    t.plantilla = rpt::LeerPlantilla(kPlantilla, QStringLiteral("grupos"));
    const QStringList campos = t.plantilla.CamposUsados();
    // The layout reads each field at its index in CamposUsados, so the rows are built the same
    // way.
    const int cliente = int(campos.indexOf(QStringLiteral("v.cliente"))), entrega = int(campos.indexOf(QStringLiteral("v.entrega")));
    ASSERT_GE(cliente, 0);
    ASSERT_GE(entrega, 0);
    // UTC date-times, the form the connection source gives dates in.
    const auto hora = [](int d, int h) { return QDateTime(QDate(2026, 12, d), QTime(h, 0), Qt::UTC); };
    // Day 1 has three rows: two texts, including "AB1 " with a trailing blank, and one date-time.
    // Day 2 has three more, so client ab1 has 6 rows and cd2 has 1.
    const std::vector<QVariantList> filas = {
        {QStringLiteral("ab1"), QStringLiteral("2026-12-01 08:00:00")},
        {QStringLiteral("AB1 "), QStringLiteral("2026-12-01 17:30:00")},  // same client, same day
        {QStringLiteral("ab1"), hora(1, 9)},                              // the same day as a date-time
        {QStringLiteral("ab1"), hora(2, 9)},
        {QStringLiteral("ab1"), hora(2, 18)},
        {QStringLiteral("ab1"), QStringLiteral("2026-12-02")},
        {QStringLiteral("cd2"), hora(2, 10)},
    };
    Filas datos(filas, cliente, entrega);
    Textos salida;
    rpt::Maquetador(t, datos, &salida).Ejecutar();
    // Each day's footer comes before its client's footer. The client footer shows the group's
    // first value, "ab1".
    EXPECT_EQ(salida.textos, (QStringList{QStringLiteral("Día 01/12/2026"), QStringLiteral("filas 3"), QStringLiteral("Día 02/12/2026"),
                                          QStringLiteral("filas 3"), QStringLiteral("Cliente ab1"), QStringLiteral("filas 6"),
                                          QStringLiteral("Día 02/12/2026"), QStringLiteral("filas 1"), QStringLiteral("Cliente cd2"),
                                          QStringLiteral("filas 1")}));
}

// The keyword formats give what the general Format gives for their patterns,
// with any regional separators and currency digits.
TEST(DisenoFormatos, KeywordFiguresMatchTheGeneralFormat) {
    rt::Regional& r = rt::ConfiguracionRegional();
    const rt::Regional antes = r;
    // The values sit on rounding edges such as 0.005, 2.675 and 999.995, plus -0.0, a 0.1 + 0.2
    // sum and very large and very small magnitudes.
    const double valores[] = {0, -0.0, 1, -1, 0.004, -0.004, 0.005, 0.015, 2.675, -2.675, 12.5, 999.995, 1000, 1234567.891,
                              -1234567.891, 187400, 9706800, 0.1 + 0.2, 1e15, -1e-12, 123456789012.345};
    for (const int digitos : {2, 0, 3}) {
        for (const bool otrosSeparadores : {false, true}) {
            r.digitosMoneda = digitos;
            r.separadorMiles = otrosSeparadores ? QLatin1Char(',') : antes.separadorMiles;
            r.separadorDecimal = otrosSeparadores ? QLatin1Char('.') : antes.separadorDecimal;
            // The amount pattern follows the currency digits. For example, 2 gives "#,##0.00" and
            // 0 gives "#,##0." with no decimals.
            const QString importe = QStringLiteral("#,##0.") + QString(digitos, QLatin1Char('0'));
            for (const double v : valores) {
                SCOPED_TRACE(v);
                EXPECT_EQ(rpt::FormatearValor(v, QStringLiteral("importe")), rt::Format(v, importe));
                EXPECT_EQ(rpt::FormatearValor(v, QStringLiteral("cantidad")), rt::Format(v, QStringLiteral("#,##0.##")));
                EXPECT_EQ(rpt::FormatearValor(v, QStringLiteral("entero")), rt::Format(v, QStringLiteral("#,##0")));
                // The same value as an integer must format like its double under the integer
                // keyword.
                EXPECT_EQ(rpt::FormatearValor(qlonglong(v), QStringLiteral("entero")), rt::Format(double(qlonglong(v)), QStringLiteral("#,##0")));
            }
        }
    }
    r = antes;
    // With the original settings restored, text holding a number is trimmed, read and formatted as
    // 1.234,50. Text that is not a number comes back unchanged.
    EXPECT_EQ(rpt::FormatearValor(QStringLiteral(" 1234.5 "), QStringLiteral("importe")), QStringLiteral("1.234,50"));
    EXPECT_EQ(rpt::FormatearValor(QStringLiteral("abc"), QStringLiteral("importe")), QStringLiteral("abc"));
}
