// A detail band whose subreport runs onto the next page: the band ends where
// the subreport ended, so the next row goes on on that page.
#include "platform/report_engine/maquetador.h"

#include <gtest/gtest.h>

namespace {

const char* kPrincipal = R"({
 "formato": "reporte", "version": 1, "titulo": "Principal",
 "pagina": {"ancho": 105, "alto": 148, "margenes": {"izquierdo": 5, "derecho": 5, "superior": 5, "inferior": 5}},
 "datos": {"vistas": ["v"]},
 "detalle": {"alto": 10, "elementos": [
   {"tipo": "campo", "x": 0, "y": 0, "ancho": 40, "campo": "v.id", "texto": "Cpte "},
   {"tipo": "subreporte", "x": 5, "y": 5, "ancho": 80, "nombre": "Items", "vinculos": [{"campo": "v.id", "subcampo": "i.id"}]}]}
})";

const char* kItems = R"({
 "formato": "reporte", "version": 1, "titulo": "Items",
 "pagina": {"ancho": 105, "alto": 148},
 "datos": {"vistas": ["i"]},
 "detalle": {"alto": 5, "elementos": [{"tipo": "campo", "x": 0, "y": 0, "ancho": 40, "campo": "i.texto"}]}
})";

// Vouchers by id; each has `items[id]` item rows.
class Datos : public rpt::DatosReporte {
public:
    explicit Datos(std::map<QString, int> items) : items_(std::move(items)) {}
    bool Siguiente(QVariantList& fila) override {
        if (it_ == items_.end()) return false;
        fila = {it_->first};
        ++it_;
        return true;
    }
    rpt::Filas Subreporte(const QString&, const QVariantList& clave) override {
        rpt::Filas f;
        const QString id = clave.value(0).toString();
        for (int i = 0; i < items_[id]; ++i) f.push_back({QStringLiteral("Item %1-%2").arg(id).arg(i + 1)});
        return f;
    }
private:
    std::map<QString, int> items_;
    std::map<QString, int>::iterator it_ = items_.begin();
};

class Paginas : public rpt::SalidaPaginas {
public:
    void AgregarPagina(const rpt::Pagina& p, int, int) override {
        std::map<QString, double> y;
        for (const auto& it : p.items) y[it.texto] = it.r.top();
        paginas.push_back(y);
    }
    std::vector<std::map<QString, double>> paginas;
};

}  // namespace

TEST(DisenoSubreporte, RowAfterASubreportThatCrossedAPageGoesOnWhereItEnded) {
    rpt::Trabajo t;
    t.plantilla = rpt::LeerPlantilla(kPrincipal, QStringLiteral("principal"));
    t.subplantillas[rpt::ClaveSubreporte(QStringLiteral("Items"))] = rpt::LeerPlantilla(kItems, QStringLiteral("items"));
    // The page is 148 mm high, 133 mm of it below the first band's top: "A" and its
    // 20 items end 105 mm down, "B" crosses onto the second page, where "C"
    // and "D" must follow right under B's last item.
    for (int itemsB : {9, 25}) {
        Datos datos({{QStringLiteral("A"), 20}, {QStringLiteral("B"), itemsB}, {QStringLiteral("C"), 2}, {QStringLiteral("D"), 1}});
        Paginas salida;
        rpt::Maquetador m(t, datos, &salida);
        const int total = m.Ejecutar();
        SCOPED_TRACE(itemsB);
        ASSERT_EQ(total, 2);
        ASSERT_EQ(salida.paginas.size(), 2u);
        const auto& p2 = salida.paginas[1];
        const QString ultimo = QStringLiteral("Item B-%1").arg(itemsB);
        ASSERT_TRUE(p2.count(ultimo));
        ASSERT_TRUE(p2.count(QStringLiteral("Cpte C")));
        ASSERT_TRUE(p2.count(QStringLiteral("Cpte D")));
        const double renglon = 5 * 72 / 25.4;
        EXPECT_NEAR(p2.at(QStringLiteral("Cpte C")), p2.at(ultimo) + renglon, 0.5);
        EXPECT_NEAR(p2.at(QStringLiteral("Cpte D")), p2.at(QStringLiteral("Item C-2")) + renglon, 0.5);
        EXPECT_TRUE(salida.paginas[0].count(QStringLiteral("Cpte B")));
        EXPECT_FALSE(salida.paginas[0].count(QStringLiteral("Cpte C")));
    }
}

TEST(DisenoSubreporte, RowAfterASubreportOnItsOwnPageKeepsTheBandHeight) {
    rpt::Trabajo t;
    t.plantilla = rpt::LeerPlantilla(kPrincipal, QStringLiteral("principal"));
    t.subplantillas[rpt::ClaveSubreporte(QStringLiteral("Items"))] = rpt::LeerPlantilla(kItems, QStringLiteral("items"));
    Datos datos({{QStringLiteral("A"), 0}, {QStringLiteral("B"), 3}});
    Paginas salida;
    rpt::Maquetador m(t, datos, &salida);
    ASSERT_EQ(m.Ejecutar(), 1);
    const auto& p = salida.paginas[0];
    // No items: the band's own height; with items: the later of the two ends.
    EXPECT_NEAR(p.at(QStringLiteral("Cpte B")), p.at(QStringLiteral("Cpte A")) + 10 * 72 / 25.4, 0.5);
}
