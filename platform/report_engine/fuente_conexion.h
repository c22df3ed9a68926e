#pragma once
// The report engine's data source over the program's own open connection, so
// that a report reads the same database, with the same collation and dialect,
// as the rest of the program.

#include "platform/database.h"
#include "platform/report_engine/fuente_datos.h"

#include <functional>

namespace rpt {

class FuenteConexion : public FuenteDatos {
public:
    // The connection is asked for on every use, so a connection that the
    // program re-creates after a lost link is still the one read.
    explicit FuenteConexion(std::function<db::Connection&()> conexion) : cnn_(std::move(conexion)) {}
    // A connection that outlives the source.
    explicit FuenteConexion(db::Connection& conexion) : cnn_([&conexion]() -> db::Connection& { return conexion; }) {}
    std::unique_ptr<CursorDatos> Consultar(const QString& sql, const QVariantList& parametros) override;
    QStringList ColumnasDe(const QString& vista) override;
    QString SoloFecha(const QString& expresion) const override;
    bool ColumnasLibresEnGrupos() const override;
    void OrdenarEnParalelo() override;

private:
    std::function<db::Connection&()> cnn_;
};

}  // namespace rpt
