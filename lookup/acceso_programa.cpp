// The program's own data access for the lookups.
#include "lookup/acceso_consultas.h"

#include "core/errores.h"
#include "core/globales.h"
#include "core/lanzador.h"
#include "platform/inhouse/sistema.h"

namespace lookup {
namespace {

class AccesoPrograma final : public AccesoConsultas {
public:
    std::unique_ptr<CursorConsulta> Abrir(const QString& sql) override {
        throw rt::ErrorEjecucion(rt::err::ConexionNoUsable, QStringLiteral("No se puede usar la conexión para realizar esta operación."),
                                 QStringLiteral("Lookup"));
    }
    void Ejecutar(const QString&) override {}
    QString Literal(const QString& valor) override { return LiteralTexto(valor); }
    QString Usuario() override { return QString(); }
    QString Cfg(const QString& clave) override { return LeeConfiguracion(clave); }
    QString ConnString() override { return QString(); }
    QString CarpetaPrograma() override { return ::CarpetaPrograma(); }
    int TratamientoErrores(const rt::ErrorEjecucion& e, const QString& rutina) override { return GTratamientoErrores(e, 18, rutina); }
    void MenuExes(const QString& programa, const QString& parametro) override {
        QString p = programa, adicional = parametro;
        long long resultado = 0;
        ::MenuExes(p, adicional, resultado, DatosConexion{});
    }
};

AccesoConsultas*& enUso() {
    static AccesoConsultas* a = nullptr;
    return a;
}

}  // namespace

AccesoConsultas& Acceso() {
    static AccesoPrograma programa;
    return enUso() ? *enUso() : programa;
}

void FijarAcceso(AccesoConsultas* acceso) { enUso() = acceso; }

QString LiteralTexto(const QString& valor) {
    QString v = valor;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

}  // namespace lookup
