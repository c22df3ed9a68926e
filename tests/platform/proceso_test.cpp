// The running process as one service: the program's reads the real process, and
// a test's stand-in reaches every reader of the platform.
#include "platform/inhouse/sistema.h"
#include "platform/proceso.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/runtime.h"
#include "support/proceso_prueba.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(Proceso, TheProgramsReadsTheRealProcess) {
    ProcesoPrograma p;
    EXPECT_EQ(p.NombreEjecutable(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    EXPECT_EQ(p.LineaComando(), QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')));
    EXPECT_TRUE(p.CarpetaPrograma().endsWith(QDir::separator()));
    EXPECT_EQ(p.Abridor(), QStringLiteral("xdg-open"));
    // To the second: two reads within the same second compare equal.
    const QDateTime ahora = p.Ahora();
    EXPECT_EQ(ahora.time().msec(), 0);
    EXPECT_LE(qAbs(ahora.secsTo(QDateTime::currentDateTime())), 2);
}

TEST(Proceso, AStandInReachesEveryReader) {
    prueba::ProcesoPropio proceso;
    proceso->carpetaPrograma = QStringLiteral("/opt/suite");
    proceso->equipo = QStringLiteral("CAJA2");
    proceso->usuario = QStringLiteral("ana");
    proceso->ahora = QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59));
    EXPECT_EQ(CarpetaPrograma(), QStringLiteral("/opt/suite/"));
    EXPECT_EQ(MotorReportes().CarpetaReportes(), QStringLiteral("/opt/suite/reports"));
    EXPECT_EQ(gSistema().NombreEquipo(), QStringLiteral("CAJA2"));
    EXPECT_EQ(gSistema().UsuarioWindows(), QStringLiteral("ana"));
    EXPECT_EQ(rt::Now(), proceso->ahora);
    EXPECT_EQ(rt::Date(), QDate(2026, 2, 28));
    // What the test leaves unset stays the real process's.
    EXPECT_EQ(servicios::De<Proceso>().NombreEjecutable(), ProcesoPrograma().NombreEjecutable());
}
