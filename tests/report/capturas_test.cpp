// Pictures of the form for the documentation. Runs only when REPARTOS_CAPTURAS
// names a folder (scripts take them under Xvfb); otherwise it is skipped.

#include "entorno.h"

#include "platform/inhouse/controles.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

TEST(Capturas, Formulario) {
    const QString carpeta = qEnvironmentVariable("REPARTOS_CAPTURAS");
    if (carpeta.isEmpty()) GTEST_SKIP() << "REPARTOS_CAPTURAS no indicado: sin capturas";
    // The program folder of the build, with its skins and icon.
    qputenv("REPARTOS_CARPETA_PROGRAMA", REPARTOS_BINARY_DIR "/bin");
    Entorno e;
    RP_Tolvanes& f = e.Forma();
    qunsetenv("REPARTOS_CARPETA_PROGRAMA");
    Controles::FijaTexto(e.Campo(QStringLiteral("fecha_hasta")), QStringLiteral("31/05/2024"));
    Controles::FijaTexto(e.Campo(QStringLiteral("Chofer_Desde")), QStringLiteral("1"));
    Controles::FijaTexto(e.Campo(QStringLiteral("Chofer_Hasta")), QStringLiteral("12"));
    e.Campo(QStringLiteral("Chofer_Desde"))->setFocus();
    QTest::qWait(200);
    QDir().mkpath(carpeta);
    EXPECT_TRUE(f.grab().save(QDir(carpeta).filePath(QStringLiteral("formulario.png"))));
}
