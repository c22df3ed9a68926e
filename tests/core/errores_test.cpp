/*
 * Tests the operator error notice GTratamientoErrores, the temporary-folder rule, the error log
 * path and the ManejadorErrores retry wrapper. Each test uses a fresh folder as TMP with TEMP set
 * to a placeholder, removes any earlier log and fixes the clock, so the log lines can be compared
 * byte for byte. Dialog answers are queued on a Respondedor, which the tests consume in order and
 * whose recorded boxes they check afterwards.
 */
#include "core/errores.h"
#include "support/servicios_prueba.h"
#include "platform/dialogs.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/inhouse/windows1252.h"
#include "support/entorno_temporal.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using core::CarpetaTemporal, core::GTratamientoErrores, core::ManejadorErrores, core::RutaLogErrores;

namespace {

class ErroresTest : public ::testing::Test {
protected:
    prueba::ProcesoPropio proceso_;
    void SetUp() override {
        carpeta_ = CarpetaUnica(QStringLiteral("errores"));
        entorno_.Fija("TEMP", QStringLiteral("x"));
        entorno_.Fija("TMP", carpeta_);
        // Removing the log means each test starts with an empty file instead of appending to an
        // earlier run's lines.
        QFile::remove(RutaLogErrores());
        proceso_->ahora = QDateTime(QDate(2024, 5, 1), QTime(14, 30, 5));
    }

    QByteArray leeLog() {
        QFile f(RutaLogErrores());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<sin archivo>");
    }

    QString carpeta_;
    EntornoTemporal entorno_;
};

}  // namespace

TEST_F(ErroresTest, ErrorZeroShowsNothingButCreatesTheLog) {
    dlg::Respondedor r;
    // Error 0 shows no box and returns 0, yet it still creates the log file, which stays empty.
    EXPECT_EQ(GTratamientoErrores(rt::ErrorEjecucion(0, QStringLiteral("nada")), 18, QStringLiteral("GrabaDfg")), 0);
    EXPECT_TRUE(r.Cajas().empty());
    EXPECT_TRUE(QFile::exists(carpeta_ + QDir::separator() + QStringLiteral("ZQERR.LOG")));
    EXPECT_EQ(leeLog(), QByteArray());
}

TEST_F(ErroresTest, LogLinesAreExactAndAppended) {
    dlg::Respondedor r;
    // The four queued answers are consumed in order by the four calls below.
    r.Responde(dlg::vbIgnore).Responde(dlg::vbRetry).Responde(dlg::vbOK).Responde(dlg::vbYes);
    // The message has blanks around it; the box and the log show it trimmed.
    const rt::ErrorEjecucion e3704(3704, QStringLiteral("  La operación no está permitida si el objeto está cerrado. "),
                                   QStringLiteral("ADODB.Recordset"));
    // The style 18 reaches the box unchanged, and the title is the source, " - ", the routine,
    // then the fixed suffix.
    EXPECT_EQ(GTratamientoErrores(e3704, 18, QStringLiteral("Cfg")), dlg::vbIgnore);
    // No routine: the title is the source and the suffix; the line has nothing between Rutina and Mensaje.
    EXPECT_EQ(GTratamientoErrores(rt::ErrorEjecucion(-2147217873, QStringLiteral("Clave duplicada"), QStringLiteral("Motor"))),
              dlg::vbRetry);
    // An OK box: nothing after the answer label.
    EXPECT_EQ(GTratamientoErrores(rt::ErrorEjecucion(13, QStringLiteral("No coinciden los tipos")), dlg::vbOKOnly,
                                  QStringLiteral("FmtMoneda")),
              dlg::vbOK);
    EXPECT_EQ(GTratamientoErrores(rt::ErrorEjecucion(5, QStringLiteral("x")), dlg::vbYesNo, QStringLiteral("R")), dlg::vbYes);

    const auto cajas = r.CajasDe(QStringLiteral("MsgBox"));
    ASSERT_EQ(cajas.size(), 4u);
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("ADODB.Recordset - Cfg Aviso al operador!!! - 2 "));
    EXPECT_EQ(cajas[0].texto, QStringLiteral("Ha ocurrido el Siguiente Error (3704) La operación no está permitida si el objeto está cerrado."));
    EXPECT_EQ(cajas[0].estilo, 18);
    EXPECT_EQ(cajas[1].titulo, QStringLiteral("Motor Aviso al operador!!! - 2 "));
    EXPECT_EQ(cajas[1].texto, QStringLiteral("Ha ocurrido el Siguiente Error (-2147217873) Clave duplicada"));
    EXPECT_EQ(cajas[2].estilo, dlg::vbOKOnly);

    // The date is written month-day-year, the answers are logged as Spanish labels, and an OK-only
    // box logs an empty label.
    const QByteArray esperado = w1252::Codifica(QStringLiteral(
        "05-01-2024 14:30:05 Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (3704) La operación no está "
        "permitida si el objeto está cerrado. Respondió : Ignorar\r\n"
        "05-01-2024 14:30:05 Rutina:  Mensaje Ha ocurrido el Siguiente Error (-2147217873) Clave duplicada "
        "Respondió : Reintentar\r\n"
        "05-01-2024 14:30:05 Rutina: - FmtMoneda Mensaje Ha ocurrido el Siguiente Error (13) No coinciden los tipos "
        "Respondió : \r\n"
        "05-01-2024 14:30:05 Rutina: - R Mensaje Ha ocurrido el Siguiente Error (5) x Respondió : Sí\r\n"));
    EXPECT_EQ(leeLog(), esperado);
    EXPECT_TRUE(leeLog().contains("Respondi\xF3 : S\xED\r\n"));  // Windows-1252 bytes
}

TEST_F(ErroresTest, TemporaryFolderRule) {
    const QString trabajo = gUtilGeneral().BarraFinal(gSistema().CarpetaTrabajo());
    const QString sep = QDir::separator();
    // TEMP set and non-empty only enables TMP; the path comes from TMP, trimmed and ending in
    // exactly one separator. In every other case the working folder is used, with a separator at
    // the end.
    struct Caso { const char* temp; const char* tmp; QString esperado; };
    const Caso casos[] = {
        {"x", "/var/tmp/ajeno", QStringLiteral("/var/tmp/ajeno") + sep},  // separator added
        {"x", "  /var/tmp/ajeno/  ", QStringLiteral("/var/tmp/ajeno") + sep},
        {nullptr, "/var/tmp/ajeno", trabajo},  // TEMP unset: TMP is not read
        {"", "/var/tmp/ajeno", trabajo},       // TEMP empty counts as unset
        {"x", nullptr, trabajo},
        {"x", "   ", trabajo},
    };
    for (const auto& c : casos) {
        EntornoTemporal e;
        // A true third argument unsets the variable instead of setting it to an empty value.
        e.Fija("TEMP", c.temp ? QString::fromUtf8(c.temp) : QString(), c.temp == nullptr);
        e.Fija("TMP", c.tmp ? QString::fromUtf8(c.tmp) : QString(), c.tmp == nullptr);
        EXPECT_EQ(CarpetaTemporal(), c.esperado) << (c.temp ? c.temp : "(unset)") << " / " << (c.tmp ? c.tmp : "(unset)");
    }
    EXPECT_TRUE(trabajo.endsWith(sep));
}

TEST_F(ErroresTest, LogIsNotWrittenThroughALink) {
    const QString ajeno = carpeta_ + QStringLiteral("/ajeno.txt");
    QFile::remove(ajeno);
    // The log path is made a link to a file that does not exist, and the call must not create that
    // file.
    ASSERT_TRUE(QFile::link(ajeno, RutaLogErrores()));
    dlg::Respondedor r;
    r.Responde(dlg::vbAbort);
    // The box is still shown and the answer returned; the line is lost.
    EXPECT_EQ(GTratamientoErrores(rt::ErrorEjecucion(9, QStringLiteral("x"))), dlg::vbAbort);
    EXPECT_FALSE(QFile::exists(ajeno));
    QFile::remove(RutaLogErrores());
}

TEST_F(ErroresTest, ManejadorRetriesSkipsOrLeavesWithTheRoutineName) {
    dlg::Respondedor r;
    r.Responde(dlg::vbRetry).Responde(dlg::vbIgnore).Responde(dlg::vbAbort);
    auto h = ManejadorErrores(QStringLiteral("GrabaDfg"));
    int intentos = 0, siguiente = 0;
    // The first attempt throws and Retry reruns it, so the second attempt succeeds and the count
    // is 2.
    EXPECT_TRUE(h([&] { if (++intentos == 1) throw rt::ErrorEjecucion(3704, QStringLiteral("cerrado")); }));
    EXPECT_EQ(intentos, 2);
    EXPECT_TRUE(h([&] { throw rt::ErrorEjecucion(13, QStringLiteral("tipos")); }));  // skipped
    // Abort stops the list, so the second function never runs.
    EXPECT_FALSE(h.Todos({[&] { throw rt::ErrorEjecucion(5, QStringLiteral("arg")); }, [&] { ++siguiente; }}));
    EXPECT_EQ(siguiente, 0);
    ASSERT_EQ(r.Cajas().size(), 3u);
    // Without a source the title starts with " - " and the routine name.
    EXPECT_EQ(r.Cajas()[0].titulo, QStringLiteral(" - GrabaDfg Aviso al operador!!! - 2 "));
}
