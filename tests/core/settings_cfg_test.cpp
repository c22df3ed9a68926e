// Reading and writing TA_CONFIGURACION on a SQLite database.
#include <QFile>

#include "core/errores.h"
#include "platform/dialogs.h"
#include "startup_fixture.h"

using core::AjustesPrograma, core::CargaConfiguracion, core::GrabaDfg, core::RutaLogErrores, core::gCantidadDecimales,
      core::gColorFondo, core::gColorLetra, core::gMaderera, core::gSSConfidencialidad, core::gTablaConfig,
      core::gUtilizarFechaDia;
using data::Ajustes;

using prueba_inicio::BaseDePrueba;

namespace {

class SettingsCfg : public BaseDePrueba {
protected:
    // Inserts a row in group DATOS directly into TA_CONFIGURACION. The text "NULL" as valor or aux
    // stores SQL NULL. Quotes are doubled in clave and valor, but aux is inserted as given.
    void Fila(const QString& clave, const QString& valor, const QString& aux = QStringLiteral("NULL")) {
        const auto literal = [](QString t) { return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
        const QString v = valor == QStringLiteral("NULL") ? valor : literal(valor);
        const QString a = aux == QStringLiteral("NULL") ? aux : QLatin1Char('\'') + aux + QLatin1Char('\'');
        prueba_inicio::EjecutaCrudo(ruta, {QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) "
                                                          "VALUES ('DATOS', '%1', %2, %3)").arg(QString(clave).replace(QLatin1Char('\''), QStringLiteral("''")), v, a)});
    }
};

}  // namespace

TEST_F(SettingsCfg, LectoresDevuelvenLoQueDiceLaTabla) {
    Fila(QStringLiteral("NOMBRE"), QStringLiteral("Distribuidora Sur "), QStringLiteral("aux1"));
    Fila(QStringLiteral("NULO"), QStringLiteral("NULL"));
    Fila(QStringLiteral("THEME"), QStringLiteral("  "));
    Fila(QStringLiteral("[FECHA DESDE]"), QStringLiteral("01/05/2024"));
    Fila(QStringLiteral("O'HARA"), QStringLiteral("apóstrofo"));
    // Rows are inserted before connecting. The reader sees them through the connection that
    // Conecta opens.
    Conecta();

    struct Caso { QString clave; QString valor; QString aux; };
    const Caso casos[] = {
        {QStringLiteral("NOMBRE"), QStringLiteral("Distribuidora Sur "), QStringLiteral("aux1")},  // untrimmed
        {QStringLiteral("  nombre "), QStringLiteral("Distribuidora Sur "), QStringLiteral("aux1")},  // key trimmed
        {QStringLiteral("FALTA"), QStringLiteral(" "), QString()},                                     // missing: one blank
        {QStringLiteral("NULO"), QString(), QString()},                                                // Null: empty
        {QStringLiteral("theme"), QStringLiteral("1"), QString()},                                     // blank THEME
        {QStringLiteral("[Fecha Desde]"), QStringLiteral("01/05/2024"), QString()},
        {QStringLiteral("O'HARA"), QStringLiteral("apóstrofo"), QString()},                            // quote doubled
    };
    for (const Caso& c : casos) {
        // aux starts as "previo", so each case shows that Cfg overwrites it, and clears it when
        // the row is missing or ValorAux is null.
        QString aux = QStringLiteral("previo");
        EXPECT_EQ(AjustesPrograma().Cfg(c.clave, aux), c.valor) << c.clave.toStdString();
        EXPECT_EQ(aux, c.aux) << c.clave.toStdString();
    }
    // " THEME" is not THEME: the stored blanks come back as they are.
    EXPECT_EQ(servicios::De<Ajustes>().Cfg(QStringLiteral(" THEME")), QStringLiteral("  "));
    EXPECT_EQ(servicios::De<Ajustes>().Cfg(QStringLiteral("THEME ")), QStringLiteral("  "));
}

// Without Conecta, Cfg returns empty text and does not touch aux.
TEST_F(SettingsCfg, SinConexionDaVacioYNoConsulta) {
    Fila(QStringLiteral("NOMBRE"), QStringLiteral("X"));
    QString aux = QStringLiteral("queda");
    EXPECT_EQ(AjustesPrograma().Cfg(QStringLiteral("NOMBRE"), aux), QString());
    EXPECT_EQ(aux, QStringLiteral("queda"));
}

TEST_F(SettingsCfg, TablaEnBlancoPasaAMayusculas) {
    Fila(QStringLiteral("NOMBRE"), QStringLiteral("X"));
    Conecta();
    // A table name of blanks is replaced by TA_CONFIGURACION before the read, and the global keeps
    // the new name.
    gTablaConfig = QStringLiteral("   ");
    EXPECT_EQ(servicios::De<Ajustes>().Cfg(QStringLiteral("NOMBRE")), QStringLiteral("X"));
    EXPECT_EQ(gTablaConfig, QStringLiteral("TA_CONFIGURACION"));
}

TEST_F(SettingsCfg, LecturaFallidaAbandonadaDaVacio) {
    Fila(QStringLiteral("NOMBRE"), QStringLiteral("X"));
    Conecta();
    gTablaConfig = QStringLiteral("NO_EXISTE");
    // Both Abort and Retry on the reader's box end in empty text. The last MsgBox title names Cfg.
    for (int respuesta : {int(dlg::vbAbort), int(dlg::vbRetry)}) {
        dlg::Respondedor r;
        // Data layer's own dialog first (the open), then the reader's (the read of a closed recordset).
        r.Responde(dlg::vbIgnore).Responde(respuesta);
        EXPECT_EQ(servicios::De<Ajustes>().Cfg(QStringLiteral("NOMBRE")), QString());
        ASSERT_FALSE(r.CajasDe(QStringLiteral("MsgBox")).empty());
        EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).back().titulo.contains(QStringLiteral(" - Cfg Aviso al operador!!! - 2 ")));
    }
}

TEST_F(SettingsCfg, GrabaDfgAgregaYCambia) {
    Conecta();
    // The key is stored in upper case and ValorAux is trimmed. The first value keeps its blanks,
    // the second call stores "x" trimmed, and the fourth argument ends up in PoliticaNegocio as 1
    // or 0.
    GrabaDfg(QStringLiteral("email_de"), QStringLiteral(" ventas@sur.com.ar "), QStringLiteral(" aux "), true,
             QStringLiteral("DATOS"), false);
    EXPECT_EQ(Consulta(QStringLiteral("SELECT Grupo, Clave, Valor, PoliticaNegocio, ValorAux FROM TA_CONFIGURACION")),
              QStringList{QStringLiteral("DATOS|EMAIL_DE| ventas@sur.com.ar |1|aux")});
    // Same key in other case: the row changes; an empty ValorAux keeps the stored one.
    GrabaDfg(QStringLiteral("EMAIL_DE"), QStringLiteral(" x "), QString(), false, QStringLiteral("DATOS"), true);
    EXPECT_EQ(Consulta(QStringLiteral("SELECT Grupo, Clave, Valor, PoliticaNegocio, ValorAux FROM TA_CONFIGURACION")),
              QStringList{QStringLiteral("DATOS|EMAIL_DE|x|0|aux")});
    EXPECT_EQ(servicios::De<Ajustes>().Cfg(QStringLiteral("email_de")), QStringLiteral("x"));
    // A number is stored as its text; an apostrophe survives the updatable recordset.
    GrabaDfg(QStringLiteral("TimeOut"), 90, QString(), false, QStringLiteral("BaseDeDatos"), true);
    GrabaDfg(QStringLiteral("NOMBRE"), QStringLiteral("D'Amico"), QString(), false, QStringLiteral("DATOS"), true);
    EXPECT_EQ(servicios::De<Ajustes>().Cfg(QStringLiteral("TIMEOUT")).trimmed(), QStringLiteral("90"));
    EXPECT_EQ(servicios::De<Ajustes>().Cfg(QStringLiteral("NOMBRE")), QStringLiteral("D'Amico"));
}

TEST_F(SettingsCfg, EscritorSinTablaNombradaUsaLaDeConfiguracion) {
    Conecta();
    // With no table name set, the writer still writes to TA_CONFIGURACION.
    gTablaConfig.clear();
    GrabaDfg(QStringLiteral("CLAVE1"), QStringLiteral("V"), QString(), false, QStringLiteral("DATOS"), true);
    EXPECT_EQ(Consulta(QStringLiteral("SELECT Clave, Valor FROM TA_CONFIGURACION")), QStringList{QStringLiteral("CLAVE1|V")});
}

TEST_F(SettingsCfg, EscritorFallidoQuedaEnElLogSinCaja) {
    Conecta();
    prueba_inicio::EjecutaCrudo(ruta, {QStringLiteral("DROP TABLE TA_CONFIGURACION")});
    // The old log is removed, so the check below only sees this run's entry.
    QFile::remove(RutaLogErrores());
    dlg::Respondedor r;
    r.Responde(dlg::vbIgnore);  // the data layer's own dialog for the failed open
    GrabaDfg(QStringLiteral("X"), QStringLiteral("1"), QString(), false, QStringLiteral("DATOS"), true);
    // Only the data layer's box (the open): the writer itself asks nothing.
    for (const dlg::Caja& c : r.CajasDe(QStringLiteral("MsgBox"))) EXPECT_FALSE(c.titulo.contains(QStringLiteral("GrabaDfg")));
    QFile log(RutaLogErrores());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The writer's failure is recorded in the error log under the GrabaDfg routine name instead of
    // a dialog.
    EXPECT_TRUE(log.readAll().contains("Rutina: - GrabaDfg Mensaje Ha ocurrido el Siguiente Error ("));
}

TEST_F(SettingsCfg, CargaConfiguracionDesdeLaTabla) {
    Fila(QStringLiteral("CantidadDecimales"), QStringLiteral("2 "));
    Fila(QStringLiteral("SS_CONFIDENCIALIDAD"), QStringLiteral("si"));
    Fila(QStringLiteral("CFondo"), QStringLiteral("0"));
    Fila(QStringLiteral("CLetra"), QStringLiteral("255"));
    Fila(QStringLiteral("MADERERA"), QStringLiteral(" NO"));
    Conecta();
    // The globals below are filled from the table. gTablaConfig is set in lower case, and
    // gCantidadDecimales keeps its trailing blank. "si" turns gSSConfidencialidad on, a CFondo of
    // 0 yields 16776960, and gUtilizarFechaDia stays false.
    CargaConfiguracion(carpeta);
    EXPECT_EQ(gTablaConfig, QStringLiteral("ta_configuracion"));
    EXPECT_EQ(gCantidadDecimales, QStringLiteral("2 "));
    EXPECT_TRUE(gSSConfidencialidad);
    EXPECT_EQ(gColorFondo, 16776960);
    EXPECT_EQ(gColorLetra, 255);
    EXPECT_TRUE(gMaderera);
    EXPECT_FALSE(gUtilizarFechaDia);
    // Nothing shown here resets this global, so the test clears it itself.
    gSSConfidencialidad = false;
}
