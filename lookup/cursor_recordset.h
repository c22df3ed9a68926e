#pragma once
// Lookup rows read from a database-layer recordset, and a lookup data source
// over one connection of the database layer (benchmarks, stand-alone tools).

#include "lookup/acceso_consultas.h"

#include <functional>
#include <memory>

namespace db {
class Connection;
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

// Rows and statements on the given connection; the text literal is the
// connection dialect's; settings, folder, error dialog and launcher are the program's.
class AccesoConexion final : public AccesoConsultas {
public:
    explicit AccesoConexion(db::Connection& cnn) : cnn_(cnn) {}
    std::unique_ptr<CursorConsulta> Abrir(const QString& sql) override;
    void Ejecutar(const QString& sql) override;
    QString Literal(const QString& valor) override;
    QString Usuario() override { return usuario; }
    QString Cfg(const QString& clave) override;
    QString ConnString() override;
    QString CarpetaPrograma() override;
    int TratamientoErrores(const rt::ErrorEjecucion& e, const QString& rutina) override;
    void MenuExes(const QString& programa, const QString& parametro) override;
    QString usuario;

private:
    db::Connection& cnn_;
};

}  // namespace lookup
