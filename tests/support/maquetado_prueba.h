#pragma once
// Lays a template out over a few made-up rows, without a database: for tests
// and fuzzing targets of the template reader and the layout. Header only, so
// that targets without GoogleTest can use it.

#include "platform/report_engine/maquetador.h"

#include <QDate>
#include <QDateTime>
#include <map>

namespace prueba {

// A made-up row of `columnas` values: texts, numbers and dates in turn, so
// that groups, sums and formats all see values.
inline QVariantList FilaInventada(int columnas, int n) {
    QVariantList fila;
    for (int c = 0; c < columnas; ++c) {
        switch ((c + n) % 3) {
        case 0: fila << QStringLiteral("Valor %1").arg(n / 2); break;
        case 1: fila << double(n * 1234.5); break;
        default: fila << QDateTime(QDate(2026, 12, 1 + n % 28), QTime(8, 30)); break;
        }
    }
    return fila;
}

// Rows with one column per field the template reads; each subreport of the
// job gets two rows per key.
class DatosInventados : public rpt::DatosReporte {
public:
    DatosInventados(const rpt::Trabajo& t, int filas) : t_(t), columnas_(int(t.plantilla.CamposUsados().size())), filas_(filas) {}
    bool Siguiente(QVariantList& fila) override {
        if (n_ >= filas_) return false;
        fila = FilaInventada(columnas_, n_++);
        return true;
    }
    rpt::Filas Subreporte(const QString& nombre, const QVariantList&) override {
        auto it = t_.subplantillas.find(rpt::ClaveSubreporte(nombre));
        if (it == t_.subplantillas.end()) return {};
        const int columnas = int(it->second.CamposUsados().size());
        return {FilaInventada(columnas, n_), FilaInventada(columnas, n_ + 1)};
    }
private:
    const rpt::Trabajo& t_;
    int columnas_, filas_, n_ = 0;
};

// Counts pages and items of the second pass.
class SalidaContada : public rpt::SalidaPaginas {
public:
    void AgregarPagina(const rpt::Pagina& p, int, int) override { ++paginas; items += long(p.items.size()); }
    int paginas = 0;
    long items = 0;
};

// The subreport names a template calls.
inline QStringList SubreportesLlamados(const rpt::Plantilla& p) {
    QStringList out;
    auto deBanda = [&](const rpt::Banda& b) {
        for (const rpt::Elemento& e : b.elementos)
            if (e.tipo == rpt::TipoElemento::Subreporte) out << e.nombre;
    };
    for (const rpt::Banda* b : {&p.encabezadoReporte, &p.pieReporte, &p.encabezadoPagina, &p.piePagina, &p.detalle}) deBanda(*b);
    for (const rpt::Grupo& g : p.grupos) { deBanda(g.encabezado); deBanda(g.pie); }
    return out;
}

// Both passes of the layout over `filas` rows; returns the page count.
// `subreportes`: templates by the name the main one calls them.
inline int MaquetarConFilas(const rpt::Plantilla& p, int filas, SalidaContada* salida = nullptr,
                            const std::map<QString, rpt::Plantilla>& subreportes = {}) {
    rpt::Trabajo t;
    t.plantilla = p;
    for (const auto& [nombre, sub] : subreportes) t.subplantillas.emplace(rpt::ClaveSubreporte(nombre), sub);
    t.fechaImpresion = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    DatosInventados primera(t, filas);
    const int total = rpt::Maquetador(t, primera, nullptr).Ejecutar();
    SalidaContada propia;
    DatosInventados segunda(t, filas);
    rpt::Maquetador(t, segunda, salida ? salida : &propia, total).Ejecutar();
    return total;
}

}  // namespace prueba
