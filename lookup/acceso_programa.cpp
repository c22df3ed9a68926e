// The program's own data access for the lookups.
#include "lookup/acceso_consultas.h"

#include "platform/dialogs.h"

#include <QCoreApplication>
#include <QDir>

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
    QString Cfg(const QString&) override { return QString(); }
    QString ConnString() override { return QString(); }
    QString CarpetaPrograma() override {
        QString d = rt::Environ(QStringLiteral("REPARTOS_CARPETA_PROGRAMA"));
        if (d.isEmpty()) d = QCoreApplication::applicationDirPath();
        if (!d.endsWith(QDir::separator()) && !d.endsWith(QLatin1Char('/'))) d += QDir::separator();
        return d;
    }
    int TratamientoErrores(const rt::ErrorEjecucion& e, const QString& rutina) override {
        return dlg::MsgBox(QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(e.Number) + QStringLiteral(") ") + e.Description,
                           dlg::vbAbortRetryIgnore + dlg::vbCritical, QStringLiteral("Aviso al operador"));
    }
    void MenuExes(const QString&, const QString&) override {}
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
