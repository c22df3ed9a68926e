// The program's own data access for the lookups: the program-wide database
// object, the settings reader, the operator error dialog and the launcher.
#include "lookup/acceso_consultas.h"
#include "lookup/cursor_recordset.h"

#include "core/errores.h"
#include "core/globales.h"
#include "core/lanzador.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/inhouse/sistema.h"

using core::DatosConexion, core::GTratamientoErrores, core::MenuExes;
using data::DB_Dll, data::gBaseDatos;

namespace lookup {

namespace {

// The lookup access that works on gBaseDatos, the program-wide database object.
class AccesoPrograma final : public AccesoConsultas {
public:
    // Forward-only, read-only, dialect conversion on; the database object reports its own failures.
    std::unique_ptr<CursorConsulta> Abrir(const QString& sql) override {
        auto rs = std::make_unique<db::Recordset>();
        // A local copy is passed, so sql itself is never changed.
        QString sentencia = sql;
        gBaseDatos().AbrirRecordset(sentencia, *rs, nullptr, db::adOpenForwardOnly, db::adLockReadOnly, -1, true);
        // The cursor takes ownership of the recordset together with a routine that closes it
        // through the same database object.
        return std::make_unique<CursorRecordset>(std::move(rs), [](db::Recordset& r) { gBaseDatos().CierraRecordset(r); });
    }
    bool Ejecutar(const QString& sql, QString* error) override {
        QString sentencia = sql;
        long afectados = 0;
        DB_Dll& base = gBaseDatos();
        // The error list is cleared first, so success is judged only by errors from this statement
        // being absent, not by a return value.
        base.Cnn().errors().Clear();
        base.EjecutaConsultaSQL(sentencia, &afectados);
        const db::Errors& errores = base.Cnn().errors();
        if (errores.Count() == 0) return true;
        // The first error's description is passed through DB_Dll::OcultaClave before it is handed
        // back.
        if (error) *error = DB_Dll::OcultaClave(errores.Item(0).Description);
        return false;
    }
    // This is the same quoting as LiteralTexto below.
    QString Literal(const QString& valor) override { return gBaseDatos().SQLValue(valor, QStringLiteral("'")).toString(); }
    QString Usuario() override { return gBaseDatos().gUsuario; }
    QString ConnString() override { return gBaseDatos().gConnString; }
    QString CarpetaPrograma() override { return ::CarpetaPrograma(); }
    int TratamientoErrores(const rt::ErrorEjecucion& e, const QString& rutina) override { return GTratamientoErrores(e, 18, rutina); }
    void MenuExes(const QString& programa, const QString& parametro) override {
        // Copies are passed because core::MenuExes takes its arguments by reference; the result it
        // writes is discarded.
        QString p = programa, adicional = parametro;
        long long resultado = 0;
        const DB_Dll& b = gBaseDatos();
        // The connection data come from the global database object's current fields.
        core::MenuExes(p, adicional, resultado, DatosConexion{b.gServidor, b.gDBName, b.gUsuario, b.gUserPassWord});
    }
};

}  // namespace

std::shared_ptr<AccesoConsultas> CreaAccesoPrograma() { return std::make_shared<AccesoPrograma>(); }

QString LiteralTexto(const QString& valor) { return gBaseDatos().SQLValue(valor, QStringLiteral("'")).toString(); }

}  // namespace lookup
