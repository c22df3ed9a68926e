#include "report/fuente_reportes.h"

#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/report_engine/fuente_datos.h"
#include "platform/runtime.h"

#include <memory>

namespace reporte {

namespace {

class CursorResultado : public rpt::CursorDatos {
public:
    explicit CursorResultado(db::Resultado r) : r_(std::move(r)) {
        for (const db::Columna& c : r_.Columnas) columnas_ << c.Nombre;
    }
    QStringList Columnas() const override { return columnas_; }
    bool Siguiente(QVariantList& fila) override {
        const int n = int(r_.Columnas.size());
        if (n == 0 || siguiente_ >= r_.Filas()) return false;
        fila.clear();
        for (int i = 0; i < n; ++i) fila << r_.Valores.at(siguiente_ * n + i);
        ++siguiente_;
        return true;
    }
private:
    db::Resultado r_;
    QStringList columnas_;
    int siguiente_ = 0;
};

// The engine's statements run on the connection's backend as they are: they
// are already in its dialect, with "?" parameters.
class FuenteConexion : public rpt::FuenteDatos {
public:
    std::unique_ptr<rpt::CursorDatos> Consultar(const QString& sql, const QVariantList& parametros) override {
        return std::make_unique<CursorResultado>(backend().EjecutarParametros(sql, QVector<QVariant>(parametros.begin(), parametros.end())));
    }
    QStringList ColumnasDe(const QString& vista) override {
        QStringList out;
        for (const auto& c : backend().Columnas(vista)) out << c.Nombre;
        return out;
    }
    QString SoloFecha(const QString& expresion) const override {
        db::ConexionBackend* b = gBaseDatos().gCnn ? gBaseDatos().gCnn->Backend() : nullptr;
        if (b && b->Tipo() != db::TipoBackend::SQLite && b->Tipo() != db::TipoBackend::Access)
            return QStringLiteral("CAST(%1 AS DATE)").arg(expresion);
        return rpt::FuenteDatos::SoloFecha(expresion);
    }
private:
    // The connection in force at each query: a reconnection replaces it.
    db::ConexionBackend& backend() const {
        db::ConexionBackend* b = gBaseDatos().gCnn ? gBaseDatos().gCnn->Backend() : nullptr;
        if (!b || !b->Abierta())
            throw rt::ErrorEjecucion(rt::err::ConexionNoUsable, QStringLiteral("La conexión con la base de datos no está abierta."));
        return *b;
    }
};

}  // namespace

void RegistraFuenteReportes() {
    rpt::RegistroFuentes::Instancia().RegistrarPredeterminada(std::make_shared<FuenteConexion>());
}

}  // namespace reporte
