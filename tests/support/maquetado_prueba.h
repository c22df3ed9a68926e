#pragma once
// Lays a template out over a few made-up rows, without a database: for tests
// and fuzzing targets of the template reader and the layout. Header only, so
// that targets without GoogleTest can use it.

#include "platform/report_engine/maquetador.h"

#include <QDate>
#include <QDateTime>

namespace prueba {

// Rows with one column per field the template reads: texts, numbers and dates
// in turn, so that groups, sums and formats all see values. Subreports get none.
class DatosInventados : public rpt::DatosReporte {
public:
    DatosInventados(const rpt::Plantilla& p, int filas) : columnas_(int(p.CamposUsados().size())), filas_(filas) {}
    bool Siguiente(QVariantList& fila) override {
        if (n_ >= filas_) return false;
        fila.clear();
        for (int c = 0; c < columnas_; ++c) {
            switch ((c + n_) % 3) {
            case 0: fila << QStringLiteral("Valor %1").arg(n_ / 2); break;
            case 1: fila << double(n_ * 1234.5); break;
            default: fila << QDateTime(QDate(2026, 12, 1 + n_ % 28), QTime(8, 30)); break;
            }
        }
        ++n_;
        return true;
    }
    rpt::Filas Subreporte(const QString&, const QVariantList&) override { return {}; }
private:
    int columnas_, filas_, n_ = 0;
};

// Counts pages and items of the second pass.
class SalidaContada : public rpt::SalidaPaginas {
public:
    void AgregarPagina(const rpt::Pagina& p, int, int) override { ++paginas; items += long(p.items.size()); }
    int paginas = 0;
    long items = 0;
};

// Both passes of the layout over `filas` rows; returns the page count.
inline int MaquetarConFilas(const rpt::Plantilla& p, int filas, SalidaContada* salida = nullptr) {
    rpt::Trabajo t;
    t.plantilla = p;
    t.fechaImpresion = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    DatosInventados primera(p, filas);
    const int total = rpt::Maquetador(t, primera, nullptr).Ejecutar();
    SalidaContada propia;
    DatosInventados segunda(p, filas);
    rpt::Maquetador(t, segunda, salida ? salida : &propia, total).Ejecutar();
    return total;
}

}  // namespace prueba
