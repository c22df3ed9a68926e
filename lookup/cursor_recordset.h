#pragma once
// Lookup rows read from a database-layer recordset.

#include "lookup/acceso_consultas.h"

#include <functional>
#include <memory>

namespace db {
class Recordset;
}

namespace lookup {

class CursorRecordset final : public CursorConsulta {
public:
    // `cierre` closes the recordset when the cursor is done (null: Close()).
    explicit CursorRecordset(std::unique_ptr<db::Recordset> rs, std::function<void(db::Recordset&)> cierre = {});
    ~CursorRecordset() override;
    const QVector<CampoConsulta>& Campos() const override { return campos_; }
    bool Fin() const override;
    void Siguiente() override;
    QVariant Valor(int i) const override;
    int FilasEstimadas() const override;

private:
    std::unique_ptr<db::Recordset> rs_;
    std::function<void(db::Recordset&)> cierre_;
    QVector<CampoConsulta> campos_;
    bool abierto_ = false;
};

}  // namespace lookup
