// The notification window: its corner beside the desktop's panel, top-most
// without taking the focus, and the hiding animation that keeps its bottom edge.
#include <gtest/gtest.h>

#include "core/notificacion.h"
#include "support/servicios_prueba.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

using core::BarraDesdePantalla, core::ClasificaBarra, core::FijaBarra, core::FrmNotificacionRecepcioon,
      core::MostrarNotificacion, core::NotificacionCargada, core::ObservadorNotificacion, core::PantallaNotificacion,
      core::PosicionBarra, core::RectBarra, core::UbicacionBarra, core::frmNotificacionRecepcioon;

namespace {

// hayBarra false means there is no panel. hayBarra true with no rectangle means the panel's
// position could not be read.
struct CasoBarra {
    const char* nombre;
    std::optional<RectBarra> rect;
    bool hayBarra;
    PosicionBarra posicion;
    int grosor;
};

// Thickness is in twips at 15 per pixel. A 40-pixel bottom panel gives 600, 42 pixels gives 630,
// 62 gives 930 and 30 gives 450. No panel means Abajo with 0; an unreadable one means Ninguna with
// 0. The last two rows are Ninguna: one touches no edge, the other touches the top and left yet
// spans only 600 of 1024 pixels.
TEST(ClasificaBarra, TablaDePosiciones) {
    const CasoBarra casos[] = {
        {"sin barra", std::nullopt, false, PosicionBarra::Abajo, 0},
        {"ilegible", std::nullopt, true, PosicionBarra::Ninguna, 0},
        {"abajo 40", RectBarra{0, 728, 1024, 768}, true, PosicionBarra::Abajo, 600},
        {"abajo con borde negativo", RectBarra{-2, 728, 1026, 770}, true, PosicionBarra::Abajo, 630},
        {"derecha", RectBarra{962, 0, 1024, 768}, true, PosicionBarra::Derecha, 930},
        {"izquierda 62", RectBarra{0, 0, 62, 768}, true, PosicionBarra::Izquierda, 930},
        {"arriba 30", RectBarra{0, 0, 1024, 30}, true, PosicionBarra::Arriba, 450},
        {"ninguna: lejos de los bordes", RectBarra{10, 10, 300, 50}, true, PosicionBarra::Ninguna, 600},
        {"ninguna: justo 600", RectBarra{0, 0, 600, 40}, true, PosicionBarra::Ninguna, 600},
    };
    for (const auto& c : casos) {
        const UbicacionBarra u = ClasificaBarra(c.hayBarra, c.rect);
        EXPECT_EQ(u.posicion, c.posicion) << c.nombre;
        EXPECT_EQ(u.grosor, c.grosor) << c.nombre;
    }
}

// The panel is the strip of the screen's geometry outside its available area. When both rectangles
// are equal there is none; an available height of 728 of 768 leaves a bottom strip.
TEST(ClasificaBarra, BarraDesdeLaPantalla) {
    const QRect g(0, 0, 1024, 768);
    EXPECT_FALSE(BarraDesdePantalla(g, g).has_value());
    const auto abajo = BarraDesdePantalla(g, QRect(0, 0, 1024, 728));
    ASSERT_TRUE(abajo);
    EXPECT_EQ(ClasificaBarra(true, abajo).posicion, PosicionBarra::Abajo);
    EXPECT_EQ(ClasificaBarra(true, BarraDesdePantalla(g, QRect(0, 30, 1024, 738))).posicion, PosicionBarra::Arriba);
    EXPECT_EQ(ClasificaBarra(true, BarraDesdePantalla(g, QRect(62, 0, 962, 768))).posicion, PosicionBarra::Izquierda);
    EXPECT_EQ(ClasificaBarra(true, BarraDesdePantalla(g, QRect(0, 0, 962, 768))).posicion, PosicionBarra::Derecha);
    // A second screen to the right: the rectangle is taken relative to it.
    const auto segunda = BarraDesdePantalla(QRect(1024, 0, 800, 600), QRect(1024, 0, 800, 560));
    ASSERT_TRUE(segunda);
    EXPECT_EQ(segunda->left, 0);
    EXPECT_EQ(segunda->top, 560);
}

// TearDown deletes a still-loaded window, so every test starts with a new one.
class Notificacion : public ::testing::Test {
protected:
    void TearDown() override {
        if (NotificacionCargada()) delete &frmNotificacionRecepcioon();
    }
    // The window's outer rectangle (with its frame) in twips after a show on a
    // 1024 x 768 screen.
    QRect MuestraCon(const QRect& disponible) {
        auto pantalla = std::make_shared<prueba::PantallaNotificacionDe>();
        pantalla->geometria = QRect(0, 0, 1024, 768);
        pantalla->disponible = disponible;
        // The previous replacement is destroyed before the new one is created, so only one screen
        // is in effect at a time.
        enPantalla_.reset();
        enPantalla_.emplace(pantalla);
        FrmNotificacionRecepcioon& f = frmNotificacionRecepcioon();
        // Mode 0 shows the window, and 1 hides it in a later test. Opacity is 220 of 255, and the
        // requested inner size is 6375 × 2190 twips.
        MostrarNotificacion(&f, 0, 220, 5, 6375, 2190);
        const QRect m = f.frameGeometry();
        return QRect(m.x() * 15, m.y() * 15, m.width() * 15, m.height() * 15);
    }
    // The inner size, without the frame, also in twips.
    static QSize Interior() { return frmNotificacionRecepcioon().size() * 15; }
    // The screen of the last show, in place until the test ends.
    std::optional<servicios::Sustituto<PantallaNotificacion>> enPantalla_;
};

// Each panel position moves the window to the corner beside it. The thickness in twips from
// ClasificaBarra offsets the edge facing the panel: 600 for bottom, 930 for left, 450 for top.
TEST_F(Notificacion, EsquinaSegunLaBarra) {
    const int w = 1024 * 15, h = 768 * 15;
    // Bottom, 40 pixels: bottom-right corner, its bottom edge 600 twips above the
    // screen's, frame included (the offscreen platform draws one).
    QRect r = MuestraCon(QRect(0, 0, 1024, 728));
    EXPECT_EQ(Interior(), QSize(6375, 2190));
    EXPECT_GT(r.height(), 2190);
    EXPECT_EQ(r.left() + r.width(), w);
    EXPECT_EQ(r.top() + r.height(), h - 600);
    // Left, 62 pixels: its left edge at 930 twips, its bottom on the screen's.
    r = MuestraCon(QRect(62, 0, 962, 768));
    EXPECT_EQ(r.left(), 930);
    EXPECT_EQ(r.top() + r.height(), h);
    // Right: its right edge touches the panel.
    r = MuestraCon(QRect(0, 0, 962, 768));
    EXPECT_EQ(r.left() + r.width(), 962 * 15);
    EXPECT_EQ(r.top() + r.height(), h);
    // Top: top-right corner just below the panel.
    r = MuestraCon(QRect(0, 30, 1024, 738));
    EXPECT_EQ(r.topLeft(), QPoint(w - r.width(), 450));
}

// With no panel the inner size comes out as 6285 × 1830 instead of the requested 6375 × 2190. The
// whole frame sits in the bottom-right corner of the screen.
TEST_F(Notificacion, SinBarraQuedaEnSuTamanoAbajoALaDerecha) {
    const QRect r = MuestraCon(QRect(0, 0, 1024, 768));
    EXPECT_EQ(Interior(), QSize(6285, 1830));
    EXPECT_EQ(r.topLeft(), QPoint(1024 * 15 - r.width(), 768 * 15 - r.height()));
}

// 220/255 is about 0.863. The window must stay on top yet never become the active window.
TEST_F(Notificacion, SeMuestraArribaSinTomarElFocoYSemitransparente) {
    MuestraCon(QRect(0, 0, 1024, 728));
    FrmNotificacionRecepcioon& f = frmNotificacionRecepcioon();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(f.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_NEAR(f.windowOpacity(), 220 / 255.0, 0.01);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Recepcionando..."));
    EXPECT_EQ(f.LblTitulo()->text(), QStringLiteral("Recepcionando información de Puntos de Venta"));
    EXPECT_NE(QApplication::activeWindow(), &f);
}

// Hiding runs once with the panel at the bottom and once at the top. The edge beside the panel
// must hold still on each of the 335 "paso" steps, while the height falls below 520 twips plus one
// pixel. At the end the window is deleted and unloaded.
TEST_F(Notificacion, AlOcultarseEncogeConservandoElBordeYSeDescarga) {
    for (const bool arriba : {false, true}) {
        SCOPED_TRACE(arriba);
        MuestraCon(arriba ? QRect(0, 30, 1024, 738) : QRect(0, 0, 1024, 728));
        FrmNotificacionRecepcioon& f = frmNotificacionRecepcioon();
        const int borde = arriba ? f.geometry().top() : f.geometry().bottom();
        int pasos = 0;
        bool quieto = true;
        int alto = 0;
        // The observer is replaced only for this pass of the loop and restored when it leaves
        // scope.
        servicios::Sustituto<ObservadorNotificacion> observador(std::make_shared<prueba::ObservadorNotificacionDe>(
            [&](const QString& s, QWidget& v) {
                if (s != QLatin1String("paso")) return;
                ++pasos;
                alto = v.height();
                quieto = quieto && (arriba ? v.geometry().top() : v.geometry().bottom()) == borde;
            }));
        // QPointer becomes null once the widget is deleted, which proves the hide deleted the
        // window.
        QPointer<QWidget> p(&f);
        MostrarNotificacion(&f, 1, 220, 5, 6375, 2190);
        EXPECT_EQ(pasos, 335);
        EXPECT_LT(alto * 15, 520 + 15);
        EXPECT_TRUE(quieto);
        EXPECT_TRUE(p.isNull());
        EXPECT_FALSE(NotificacionCargada());
    }
}

// 6 GiB does not fit in a QProgressBar's int, so the value and maximum must be scaled while
// keeping their ratio of 0.5. A total of 0 leaves the maximum at 0.
TEST(FijaBarra, ValoresDe64Bits) {
    QProgressBar b;
    FijaBarra(&b, 255, 510);
    EXPECT_EQ(b.maximum(), 510);
    EXPECT_EQ(b.value(), 255);
    const qint64 grande = Q_INT64_C(6) * 1024 * 1024 * 1024;
    FijaBarra(&b, grande / 2, grande);
    EXPECT_GT(b.maximum(), 0);
    EXPECT_NEAR(double(b.value()) / b.maximum(), 0.5, 0.001);
    FijaBarra(&b, 0, 0);
    EXPECT_EQ(b.maximum(), 0);
}

}  // namespace
