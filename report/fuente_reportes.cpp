#include "report/fuente_reportes.h"

#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/report_engine/fuente_conexion.h"

#include <memory>

namespace reporte {

namespace {

// The engine's source over the database object's connection, which it keeps
// alive for as long as the source is registered.
class FuentePrograma : public rpt::FuenteDatos {
public:
    FuentePrograma() : cnn_(gBaseDatos().gCnn), fuente_(*cnn_) {}
    std::unique_ptr<rpt::CursorDatos> Consultar(const QString& sql, const QVariantList& parametros) override {
        return fuente_.Consultar(sql, parametros);
    }
    QStringList ColumnasDe(const QString& vista) override { return fuente_.ColumnasDe(vista); }
    QString SoloFecha(const QString& expresion) const override { return fuente_.SoloFecha(expresion); }
private:
    std::shared_ptr<db::Connection> cnn_;
    rpt::FuenteConexion fuente_;
};

}  // namespace

void RegistraFuenteReportes() {
    if (!gBaseDatos().gCnn) return;
    rpt::RegistroFuentes::Instancia().RegistrarPredeterminada(std::make_shared<FuentePrograma>());
}

}  // namespace reporte
