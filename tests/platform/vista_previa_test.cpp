// The preview window on a small screen: it opens within the screen's free
// area, the page fits its width, and the next preview keeps the size the
// operator gave the last one. The screen's geometry is set through the
// offscreen platform's configuration, in a run of this test program of its own.
#include "platform/report_engine/vista_previa.h"
#include "report_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* kVariable = "REPARTOS_PANTALLA_CHICA";

// Runs `prueba` of this program again on an offscreen screen of `ancho` x `alto`.
void EnPantallaDe(int ancho, int alto, const char* prueba) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("pantalla.json"));
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(R"({"screens": [{"name": "chica", "x": 0, "y": 0, "width": %1, "height": %2, "logicalDpi": 96}]})")
                .arg(ancho).arg(alto).toUtf8());
    f.close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QString::fromLatin1(kVariable), QStringLiteral("%1x%2").arg(ancho).arg(alto));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromLatin1(prueba)});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString salida = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("[  PASSED  ] 1 test"))) << salida.toStdString();
}

}  // namespace

TEST(VistaPreviaPantalla, OpensWithinALaptopScreenWithThePageFittingItsWidth) {
    if (qEnvironmentVariableIsEmpty(kVariable)) {
        EnPantallaDe(1366, 768, "VistaPreviaPantalla.OpensWithinALaptopScreenWithThePageFittingItsWidth");
        return;
    }
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(QStringLiteral("%1x%2").arg(pantalla.width()).arg(pantalla.height()), qEnvironmentVariable(kVariable));

    QPointer<rpt::VistaPrevia> v = new rpt::VistaPrevia(prueba::PaginaA4(), nullptr);
    v->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pantalla.contains(v->frameGeometry())) << "window " << v->frameGeometry().width() << "x"
                                                       << v->frameGeometry().height() << " at " << v->frameGeometry().x() << ","
                                                       << v->frameGeometry().y();
    EXPECT_LE(v->height() + rpt::VistaPrevia::kMarcoAlto, pantalla.height());
    // The page fills the width: as wide as the viewport less a scroll bar, no scrolling across.
    auto* area = v->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    const int hoja = v->ImagenPagina(1, v->Zoom()).width();
    EXPECT_LE(hoja, area->viewport()->width());
    EXPECT_GE(hoja, area->viewport()->width() - area->verticalScrollBar()->sizeHint().width() - 8);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);

    // The operator makes it smaller: the next preview opens at that size.
    v->resize(700, 500);
    v->close();
    delete v.data();
    rpt::VistaPrevia otra(prueba::PaginaA4(), nullptr);
    otra.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(otra.size(), QSize(700, 500));
    EXPECT_TRUE(pantalla.contains(otra.frameGeometry()));
}

TEST(VistaPreviaPantalla, NeverOpensLargerThanASmallScreen) {
    if (qEnvironmentVariableIsEmpty(kVariable)) {
        EnPantallaDe(800, 480, "VistaPreviaPantalla.NeverOpensLargerThanASmallScreen");
        return;
    }
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    rpt::VistaPrevia v(prueba::PaginaA4(), nullptr);
    v.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(pantalla.contains(v.frameGeometry())) << v.frameGeometry().width() << "x" << v.frameGeometry().height();
    EXPECT_GT(v.Zoom(), 0.25);
}
