#include "core/frmmsgbox.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using core::FrmMsgBox;

namespace {

class FrmMsgBoxTest : public ::testing::Test {
protected:

    // Runs `f` once the box is on screen.
    static void alMostrarse(std::function<void()> f) { QTimer::singleShot(0, std::move(f)); }
};

}  // namespace

TEST_F(FrmMsgBoxTest, TimedCloseHidesTheBoxAndLaterDisplaysShowTheirNewTexts) {
    FrmMsgBox f;
    f.MilisegundosPorSegundo = 5;  // one second of Espera lasts 5 ms here
    f.Titulo = QStringLiteral("Aviso del mail");
    f.mensaje = QStringLiteral("Mensaje Enviado correctamente");
    f.Espera = 3;
    QString titulo, texto;
    alMostrarse([&] { titulo = f.windowTitle(); texto = f.LblMensaje()->text(); });
    f.Mostrar();  // returns on its own
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.Cargado());
    EXPECT_EQ(titulo, QStringLiteral("Aviso del mail"));
    EXPECT_EQ(texto, QStringLiteral("Mensaje Enviado correctamente"));

    // Shown again after a timed close: the new texts, not the earlier ones.
    f.Titulo = QStringLiteral("Segundo");
    f.mensaje = QStringLiteral("Otro mensaje");
    alMostrarse([&] { titulo = f.windowTitle(); texto = f.LblMensaje()->text(); });
    f.Mostrar();
    EXPECT_EQ(titulo, QStringLiteral("Segundo"));
    EXPECT_EQ(texto, QStringLiteral("Otro mensaje"));
}

TEST_F(FrmMsgBoxTest, WithoutWaitOnlyTheButtonOrEnterClosesIt) {
    FrmMsgBox f;
    f.MilisegundosPorSegundo = 5;  // one second of Espera lasts 5 ms here
    f.Titulo = QStringLiteral("T");
    f.mensaje = QStringLiteral("M");
    f.Espera = 0;
    bool visibleTrasEspera = false;
    // Well past what a timed close would take, the box is still up; then Enter presses "Aceptar".
    alMostrarse([&] {
        QTimer::singleShot(100, &f, [&] {
            visibleTrasEspera = f.isVisible();
            QTest::keyClick(f.CmdAceptar(), Qt::Key_Return);
        });
    });
    f.Mostrar();
    EXPECT_TRUE(visibleTrasEspera);
    EXPECT_FALSE(f.Cargado());  // unloaded by the button
    EXPECT_EQ(f.windowTitle(), QStringLiteral("ATENCION"));
    EXPECT_TRUE(f.LblMensaje()->text().isEmpty());
    EXPECT_EQ(f.CmdAceptar()->text(), QStringLiteral("&Aceptar"));
}

TEST_F(FrmMsgBoxTest, ButtonDuringTheWaitClosesAtOnce) {
    FrmMsgBox f;
    f.Espera = 40;
    alMostrarse([&] { f.CmdAceptar()->click(); });
    f.Mostrar();
    EXPECT_FALSE(f.Cargado());  // closed by the button, not by the 40-second wait
    EXPECT_FALSE(f.isVisible());
}
