#include "platform/report_engine/fuente_conexion.h"
#include "platform/database_backend.h"

namespace rpt {

namespace {

// The backend's cursor: rows come from the database as the layout asks for them.
class CursorBackend : public CursorDatos {
public:
    explicit CursorBackend(std::unique_ptr<db::CursorFilas> c) : c_(std::move(c)) {
        for (const auto& col : c_->Columnas()) columnas_ << col.Nombre;
    }
    QStringList Columnas() const override { return columnas_; }
    bool Siguiente(QVariantList& fila) override { return c_->Siguiente(fila); }

private:
    std::unique_ptr<db::CursorFilas> c_;
    QStringList columnas_;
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
    return std::make_unique<CursorBackend>(b.AbrirCursor(sql, p));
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

bool FuenteConexion::ColumnasLibresEnGrupos() const { return cnn_().Dialect().Tipo() == db::TipoBackend::SQLite; }

// SQLite sorts on its own thread unless told; a grouped listing of ten
// million item rows spends most of its time in that sort.
void FuenteConexion::OrdenarEnParalelo() {
    db::Connection& cnn = cnn_();
    if (cnn.Dialect().Tipo() != db::TipoBackend::SQLite) return;
    auto c = backendAbierto(cnn).AbrirCursor(QStringLiteral("PRAGMA threads = 4"), {});
    QVariantList f;
    while (c->Siguiente(f)) {}
}

}  // namespace rpt
