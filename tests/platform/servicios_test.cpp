// The object pool: registration, stand-ins for a scope, and the loud end when
// a service was never registered.
#include "app/cableado.h"
#include "core/servicios.h"
#include "data/servicios.h"
#include "lookup/acceso_consultas.h"
#include "lookup/lib_clscons3.h"
#include "messaging/servicios.h"
#include "platform/servicios.h"
#include "platform/report_engine/servicio.h"
#include "support/servicios_prueba.h"

#include <gtest/gtest.h>

using core::Arranque, core::Consultas;
using data::Ajustes, data::FinPrograma, data::FormularioAcceso;

namespace {

// kServicio is the name the pool uses for the service; the death test shows this name quoted in
// the message.
class Saludo {
public:
    static constexpr char kServicio[] = "saludo de prueba";
    virtual ~Saludo() = default;
    virtual QString Texto() = 0;
};

class SaludoFijo final : public Saludo {
public:
    explicit SaludoFijo(QString t) : t_(std::move(t)) {}
    QString Texto() override { return t_; }
private:
    QString t_;
};

class NuncaRegistrado {
public:
    static constexpr char kServicio[] = "servicio que nadie registró";
    virtual ~NuncaRegistrado() = default;
};

}  // namespace

TEST(Servicios, StandInsLastForTheirScopeAndThePreviousComesBack) {
    EXPECT_FALSE(servicios::Registrado<Saludo>());
    {
        servicios::Sustituto<Saludo> a(std::make_shared<SaludoFijo>(QStringLiteral("hola")));
        EXPECT_EQ(servicios::De<Saludo>().Texto(), QStringLiteral("hola"));
        {
            servicios::Sustituto<Saludo> b(std::make_shared<SaludoFijo>(QStringLiteral("chau")));
            EXPECT_EQ(servicios::De<Saludo>().Texto(), QStringLiteral("chau"));
        }
        EXPECT_EQ(servicios::De<Saludo>().Texto(), QStringLiteral("hola"));
    }
    EXPECT_FALSE(servicios::Registrado<Saludo>());
}

TEST(Servicios, TheWiringPutsTheProgramsServicesBackAfterATestsOwn) {
    auto ajustes = std::make_shared<prueba::AjustesDe>(QMap<QString, QString>{{QStringLiteral("NOMBRE"), QStringLiteral("Prueba")}});
    servicios::Registra<Ajustes>(ajustes);
    EXPECT_EQ(&servicios::De<Ajustes>(), ajustes.get());
    EXPECT_EQ(servicios::De<Ajustes>().Cfg(QStringLiteral("NOMBRE")), QStringLiteral("Prueba"));
    // The wiring replaces the Ajustes this test registered, so De no longer returns the test's
    // object.
    app::CableaPrograma();
    EXPECT_NE(&servicios::De<Ajustes>(), ajustes.get());
    EXPECT_TRUE((servicios::Registrado<FormularioAcceso>() && servicios::Registrado<FinPrograma>() &&
                 servicios::Registrado<Arranque>() && servicios::Registrado<Consultas>() &&
                 servicios::Registrado<lookup::AccesoConsultas>() && servicios::Registrado<lookup::DialogoArbol>() &&
                 servicios::Registrado<messaging::ExportacionReportes>() && servicios::Registrado<rpt::ServicioReportes>()));
}

TEST(ServiciosDeathTest, AServiceNobodyRegisteredEndsTheProgramNamingIt) {
    // The threadsafe style runs the death statement in a freshly started copy of the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(servicios::De<NuncaRegistrado>(),
                 "Servicio sin registrar: \"servicio que nadie registró\"\\. Regístrelo en app::CableaPrograma");
    // The expected message names only the unregistered service.
    EXPECT_DEATH(servicios::Exige<Ajustes>(); servicios::Exige<NuncaRegistrado>(), "servicio que nadie registró");
}
