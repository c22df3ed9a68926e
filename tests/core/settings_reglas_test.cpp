// The settings load's rules over a settings reader, without a database.
#include "core/configuracion.h"

#include <QMap>
#include <gtest/gtest.h>

using core::AplicaConfiguracion, core::ConfiguracionEjecucion, core::EsProgramaDeVentas;

namespace {

// A reader over a map: a missing key reads as one blank, as the settings table gives it.
std::function<QString(const QString&)> Lector(const QMap<QString, QString>& tabla, QStringList* leidas = nullptr) {
    return [tabla, leidas](const QString& k) {
        if (leidas) *leidas << k;
        return tabla.contains(k) ? tabla.value(k) : QStringLiteral(" ");
    };
}

ConfiguracionEjecucion Carga(const QMap<QString, QString>& tabla, bool ventas = false) {
    ConfiguracionEjecucion c;
    AplicaConfiguracion(c, Lector(tabla), ventas);
    return c;
}

}  // namespace

TEST(SettingsReglas, TablaSinClaves) {
    const ConfiguracionEjecucion c = Carga({});
    EXPECT_EQ(c.cantidadDecimales, QStringLiteral(" "));
    EXPECT_FALSE(c.ssConfidencialidad);
    EXPECT_EQ(c.colorFondo, 16776960);
    EXPECT_EQ(c.colorLetra, 0);
    EXPECT_FALSE(c.maderera);
    EXPECT_FALSE(c.utilizarFechaDia);
}

TEST(SettingsReglas, LecturaAbandonadaDaVacio) {
    // A read given up by the operator is the empty text.
    ConfiguracionEjecucion c;
    AplicaConfiguracion(c, [](const QString&) { return QString(); }, false);
    EXPECT_EQ(c.cantidadDecimales, QString());
    EXPECT_FALSE(c.ssConfidencialidad);
    EXPECT_FALSE(c.maderera);
    EXPECT_FALSE(c.utilizarFechaDia);
    EXPECT_EQ(c.colorFondo, 16776960);
    EXPECT_EQ(c.colorLetra, 0);
}

TEST(SettingsReglas, Banderas) {
    struct Caso { QString maderera; bool esperado; };
    for (const Caso& k : {Caso{"no", false}, Caso{"NO", false}, Caso{" NO", true}, Caso{"SI", true},
                          Caso{"x", true}, Caso{"  ", false}, Caso{"", false}}) {
        EXPECT_EQ(Carga({{"MADERERA", k.maderera}}).maderera, k.esperado) << k.maderera.toStdString();
    }
    struct CasoSI { QString valor; bool esperado; };
    for (const CasoSI& k : {CasoSI{"si", true}, CasoSI{"SI", true}, CasoSI{" SI", false}, CasoSI{"SI ", false},
                            CasoSI{"NO", false}}) {
        EXPECT_EQ(Carga({{"SS_CONFIDENCIALIDAD", k.valor}}).ssConfidencialidad, k.esperado) << k.valor.toStdString();
        EXPECT_EQ(Carga({{"UTILIZARFECHADIA", k.valor}}).utilizarFechaDia, k.esperado) << k.valor.toStdString();
    }
}

TEST(SettingsReglas, ColoresYDecimales) {
    EXPECT_EQ(Carga({{"CFondo", "255"}}).colorFondo, 255);
    EXPECT_EQ(Carga({{"CFondo", "0"}}).colorFondo, 16776960);
    EXPECT_EQ(Carga({{"CLetra", "0"}}).colorLetra, 0);
    EXPECT_EQ(Carga({{"CLetra", "16711680"}}).colorLetra, 16711680);
    EXPECT_EQ(Carga({{"CantidadDecimales", "2 "}}).cantidadDecimales, QStringLiteral("2 "));
    // A colour that does not fit 32 bits leaves the value as it was (white before the load).
    EXPECT_EQ(Carga({{"CFondo", "99999999999"}}).colorFondo, 16777215);
}

TEST(SettingsReglas, DecimalesDeVentas) {
    const QMap<QString, QString> t{{"CantidadDecimales", "2"}, {"CantidadDecimalesVentas", "3"}};
    EXPECT_EQ(Carga(t, false).cantidadDecimales, QStringLiteral("2"));
    EXPECT_EQ(Carga(t, true).cantidadDecimales, QStringLiteral("3"));
    EXPECT_EQ(Carga({{"CantidadDecimales", "2"}, {"CantidadDecimalesVentas", "0"}}, true).cantidadDecimales,
              QStringLiteral("2"));
    // Not a sales program: the sales key is not even read.
    QStringList leidas;
    ConfiguracionEjecucion c;
    AplicaConfiguracion(c, Lector(t, &leidas), false);
    EXPECT_FALSE(leidas.contains(QStringLiteral("CantidadDecimalesVentas")));
    EXPECT_TRUE(EsProgramaDeVentas(QStringLiteral("facturador"), {QStringLiteral("FACTURADOR")}));
    EXPECT_FALSE(EsProgramaDeVentas(QStringLiteral("repartos"), {QStringLiteral("FACTURADOR")}));
}
