#include "lookup/cursor_recordset.h"

#include "core/errores.h"
#include "core/globales.h"
#include "core/lanzador.h"
#include "platform/database.h"
#include "platform/inhouse/sistema.h"

namespace lookup {

CursorRecordset::CursorRecordset(std::unique_ptr<db::Recordset> rs, std::function<void(db::Recordset&)> cierre)
    : rs_(std::move(rs)), cierre_(std::move(cierre)) {
    abierto_ = rs_ && rs_->State() == db::adStateOpen;
    if (!abierto_) return;
    db::Fields f = rs_->Fields();
    for (int i = 0; i < f.Count(); ++i) {
        const db::Field c = f.Item(i);
        campos_.push_back({c.Name(), c.Type(), int(c.DefinedSize())});
    }
}

CursorRecordset::~CursorRecordset() {
    if (!rs_) return;
    rt::Ignorar([&] {
        if (cierre_) cierre_(*rs_);
        else if (rs_->State() == db::adStateOpen) rs_->Close();
    });
}

bool CursorRecordset::Fin() const { return !abierto_ || rs_->Eof(); }
void CursorRecordset::Siguiente() { rs_->MoveNext(); }
QVariant CursorRecordset::Valor(int i) const { return (*rs_)(i).Value(); }
int CursorRecordset::FilasEstimadas() const {
    long n = -1;
    if (abierto_) rt::Ignorar([&] { n = rs_->RecordCount(); });
    return n > 0 && n < 50000000 ? int(n) : -1;
}

std::unique_ptr<CursorConsulta> AccesoConexion::Abrir(const QString& sql) {
    auto rs = std::make_unique<db::Recordset>();
    rs->Open(sql, cnn_, db::adOpenForwardOnly, db::adLockReadOnly);
    return std::make_unique<CursorRecordset>(std::move(rs));
}

void AccesoConexion::Ejecutar(const QString& sql) { rt::Ignorar([&] { cnn_.Execute(sql); }); }
QString AccesoConexion::Literal(const QString& valor) { return cnn_.Dialect().CitarTexto(valor); }
QString AccesoConexion::Cfg(const QString& clave) { return LeeConfiguracion(clave); }
QString AccesoConexion::ConnString() { return cnn_.ConnectionString(); }
QString AccesoConexion::CarpetaPrograma() { return ::CarpetaPrograma(); }
int AccesoConexion::TratamientoErrores(const rt::ErrorEjecucion& e, const QString& rutina) { return GTratamientoErrores(e, 18, rutina); }
void AccesoConexion::MenuExes(const QString& programa, const QString& parametro) {
    QString p = programa, adicional = parametro;
    long long resultado = 0;
    ::MenuExes(p, adicional, resultado, DatosConexion{});
}

}  // namespace lookup
