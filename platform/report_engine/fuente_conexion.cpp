#include "platform/report_engine/fuente_conexion.h"
#include "platform/database_backend.h"

namespace rpt {

namespace {

// Walks a result already read by the backend (large SQLite results stay in the
// backend's compact form until each row is read).
class CursorResultado : public CursorDatos {
public:
    explicit CursorResultado(db::Resultado r) : r_(std::move(r)) {
        for (const auto& c : r_.Columnas) columnas_ << c.Nombre;
    }
    QStringList Columnas() const override { return columnas_; }
    bool Siguiente(QVariantList& fila) override {
        if (actual_ >= r_.Filas()) return false;
        const int n = columnas_.size();
        fila.resize(n);
        for (int i = 0; i < n; ++i) fila[i] = r_.ValorSinZona(actual_, i);  // shown only: no zone look-up per date
        ++actual_;
        return true;
    }

private:
    db::Resultado r_;
    QStringList columnas_;
    int actual_ = 0;
};

db::ConexionBackend& backendAbierto(db::Connection& c) {
    if (c.State() != db::adStateOpen || !c.Backend())
        throw rt::ErrorEjecucion(db::err::ConexionNoUsable, QStringLiteral("La conexión de datos del reporte no está abierta."),
                                 QStringLiteral("MotorReportes"));
    return *c.Backend();
}

}  // namespace

std::unique_ptr<CursorDatos> FuenteConexion::Consultar(const QString& sql, const QVariantList& parametros) {
    db::Connection& cnn = cnn_();
    db::ConexionBackend& b = backendAbierto(cnn);
    const db::Dialecto& dialecto = cnn.Dialect();
    QVector<QVariant> p;
    p.reserve(parametros.size());
    for (const QVariant& v : parametros) p.append(dialecto.ValorParametro(v));
    return std::make_unique<CursorResultado>(b.EjecutarParametros(sql, p));
}

QStringList FuenteConexion::ColumnasDe(const QString& vista) {
    QStringList out;
    db::Connection& cnn = cnn_();
    if (cnn.State() != db::adStateOpen || !cnn.Backend()) return out;
    try {
        for (const auto& c : cnn.Backend()->Columnas(vista)) out << c.Nombre;
    } catch (const rt::ErrorEjecucion&) {
        out.clear();  // no such table or view
    }
    return out;
}

QString FuenteConexion::SoloFecha(const QString& expresion) const { return cnn_().Dialect().SoloFecha(expresion); }

}  // namespace rpt
