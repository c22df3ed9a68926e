/*
 * Builds the corner progress window and places, shows and shrinks it. MostrarNotificacion reads
 * the screen's whole and available rectangles from the PantallaNotificacion service;
 * BarraDesdePantalla turns them into the panel's rectangle, ClasificaBarra into a side and a
 * thickness in twips, and PosicionNotificacion into the window's corner. A hide instead animates
 * the window shorter step by step and then deletes it. The program-wide window lives in a QPointer
 * that turns null when the window is deleted, so the next frmNotificacionRecepcioon call builds a
 * fresh one. Each text change, show, hide step and unload is reported to the
 * ObservadorNotificacion service.
 */
#include "core/notificacion.h"

#include "platform/servicios.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

#include <climits>
#include <cmath>

namespace core {

namespace {

// Every twip/pixel conversion in the file divides or multiplies by this.
constexpr int kTwipsPorPixel = 15;
// Below this height (twips) the hiding animation stops.
constexpr int kAltoMinimo = 520;
// Caps the hide loop, so a Paso of 0 or less, which never brings the height under kAltoMinimo,
// still ends.
constexpr int kPasosMaximos = 1001;

// Rounds to the nearest pixel: 6375 twips gives 425 px, 5 twips gives 0, 7.5 twips gives 1.
int Px(double twips) { return int(std::lround(twips / kTwipsPorPixel)); }

// The observer is looked up in the pool on every call, so a substitute put in place by a test
// takes effect at once.
void Avisa(const char* suceso, QWidget& v) {
    servicios::De<ObservadorNotificacion>().Suceso(QString::fromLatin1(suceso), v);
}

// A QPointer is nulled when its QObject is destroyed, so after a hide deletes the window this
// reads as not loaded.
QPointer<FrmNotificacionRecepcioon>& unica() {
    static QPointer<FrmNotificacionRecepcioon> f;
    return f;
}

}  // namespace

// CustomizeWindowHint with only WindowTitleHint leaves a title bar without the close and size
// buttons; Tool keeps it out of the task bar.
FrmNotificacionRecepcioon::FrmNotificacionRecepcioon(QWidget* padre)
    : QWidget(padre, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus | Qt::CustomizeWindowHint |
                         Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FrmNotificacionRecepcioon"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Recepcionando..."));
    lblTitulo_ = new QLabel(QStringLiteral("Recepcionando información de Puntos de Venta"), this);
    lblTitulo_->setObjectName(QStringLiteral("LblTitulo"));
    lblTitulo_->setAlignment(Qt::AlignCenter);
    lblInfo_ = new QLabel(QStringLiteral("..."), this);
    lblInfo_->setObjectName(QStringLiteral("LblInfo"));
    lblInfo_->setAlignment(Qt::AlignCenter);
    lblInfo_->setWordWrap(true);
    pb_ = new QProgressBar(this);
    pb_->setObjectName(QStringLiteral("pb"));
    pb_->setTextVisible(false);
    // Integer division: 6285 x 1830 twips gives 419 x 122 px.
    resize(6285 / kTwipsPorPixel, 1830 / kTwipsPorPixel);
}

void FrmNotificacionRecepcioon::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Designed at 6285 x 1830 twips: title at 120, info at 360, bar at 1200.
    const int w = width();
    // Children are placed again on every resize so they always span the current width; the twip
    // offsets give 8/17, 24/49 and 80/41 px for top/height.
    lblTitulo_->setGeometry(0, 120 / kTwipsPorPixel, w, 255 / kTwipsPorPixel);
    lblInfo_->setGeometry(0, 360 / kTwipsPorPixel, w, 735 / kTwipsPorPixel);
    pb_->setGeometry(0, 1200 / kTwipsPorPixel, w, 615 / kTwipsPorPixel);
}

void FrmNotificacionRecepcioon::FijaTextos(const QString& caption, const QString& titulo, const QString& info) {
    setWindowTitle(caption);
    lblTitulo_->setText(titulo);
    lblTitulo_->repaint();
    lblInfo_->setText(info);
    lblInfo_->repaint();
    Avisa("textos", *this);
}

FrmNotificacionRecepcioon& frmNotificacionRecepcioon() {
    // Built without a parent, so it is a top-level window of its own.
    if (!unica()) unica() = new FrmNotificacionRecepcioon();
    return *unica();
}

bool NotificacionCargada() { return !unica().isNull(); }

void FijaBarra(QProgressBar* barra, qint64 valor, qint64 maximo) {
    if (!barra) return;
    // Scales both numbers down to fit an int. Example: maximo 5,000,000,000 gives factor 5e9 /
    // 2147483647 + 1 = 3, a maximum of 1,666,666,666, and valor divided by 3. A negative maximo
    // ends as a 0..0 range with value 0.
    const qint64 factor = maximo > INT_MAX ? maximo / INT_MAX + 1 : 1;
    barra->setMinimum(0);
    barra->setMaximum(int(qMax<qint64>(0, maximo / factor)));
    barra->setValue(int(qBound<qint64>(0, valor / factor, maximo / factor)));
}

// Coordinates are relative to the screen. Example: {0,1040,1920,1080} starts at the left edge
// below the top, so it is Abajo with 40 * 15 = 600 twips. A panel in the top-left corner with
// right exactly 600 matches neither Izquierda nor Arriba and falls through to Ninguna.
UbicacionBarra ClasificaBarra(bool hayBarra, const std::optional<RectBarra>& rect) {
    if (!hayBarra) return {PosicionBarra::Abajo, 0};
    if (!rect) return {PosicionBarra::Ninguna, 0};
    const RectBarra& r = *rect;
    constexpr int kLimite = 600;  // pixels
    if (r.left <= 0 && r.top > 0) return {PosicionBarra::Abajo, (r.bottom - r.top) * kTwipsPorPixel};
    if (r.left > 0 && r.top <= 0) return {PosicionBarra::Derecha, (r.right - r.left) * kTwipsPorPixel};
    if (r.left <= 0 && r.top <= 0 && r.right < kLimite) return {PosicionBarra::Izquierda, r.right * kTwipsPorPixel};
    if (r.left <= 0 && r.top <= 0 && r.right > kLimite) return {PosicionBarra::Arriba, (r.bottom - r.top) * kTwipsPorPixel};
    return {PosicionBarra::Ninguna, (r.bottom - r.top) * kTwipsPorPixel};
}

std::optional<RectBarra> BarraDesdePantalla(const QRect& g, const QRect& d) {
    // A screen whose available part equals the whole has no panel.
    if (!g.isValid() || !d.isValid() || d == g) return std::nullopt;
    // Relative to the screen; one panel is taken, the first of bottom, right,
    // left and top that holds one.
    const int ancho = g.width(), alto = g.height();
    const int dIzq = d.left() - g.left(), dArr = d.top() - g.top();
    const int dDer = dIzq + d.width(), dAba = dArr + d.height();
    // Example: screen 1920x1080 at the origin, available 0,0,1920,1040: dAba = 1040 < 1080, giving
    // {0,1040,1920,1080}.
    if (dAba < alto) return RectBarra{0, dAba, ancho, alto};
    if (dDer < ancho) return RectBarra{dDer, 0, ancho, alto};
    if (dIzq > 0) return RectBarra{0, 0, dIzq, alto};
    if (dArr > 0) return RectBarra{0, 0, ancho, dArr};
    return std::nullopt;
}

// Every case aligns the window to the far edge away from the panel and offsets it by the panel's
// thickness; all values are twips.
QPoint PosicionNotificacion(const UbicacionBarra& u, const QSize& p, const QSize& v, const QPoint& actual) {
    switch (u.posicion) {
    case PosicionBarra::Abajo: return {p.width() - v.width(), p.height() - v.height() - u.grosor};
    case PosicionBarra::Derecha: return {p.width() - v.width() - u.grosor, p.height() - v.height()};
    case PosicionBarra::Izquierda: return {u.grosor, p.height() - v.height()};
    case PosicionBarra::Arriba: return {p.width() - v.width(), u.grosor};
    case PosicionBarra::Ninguna: break;
    }
    return actual;
}

void MostrarNotificacion(QWidget* Ventana, long Ocultar, int Transparencia, int Paso, int Ancho, int Alto) {
    // The QPointer notices if event processing during the hide deletes the window.
    QPointer<QWidget> v(Ventana);
    if (!v) return;
    QRect geometria, disponible;
    const bool legible = servicios::De<PantallaNotificacion>().Rectangulos(geometria, disponible);
    const std::optional<RectBarra> rect = legible ? BarraDesdePantalla(geometria, disponible) : std::nullopt;
    // Unreadable screen: hayBarra is true with no rectangle, so the window is resized but
    // classified Ninguna and keeps its place. Readable with nothing taken: no resize, bottom
    // corner with no thickness.
    const bool hayBarra = !legible || rect.has_value();
    if (hayBarra) v->resize(Px(Ancho), Px(Alto));
    const UbicacionBarra u = ClasificaBarra(hayBarra, rect);

    // 220 gives an opacity of about 0.86.
    v->setWindowOpacity(qBound(0, Transparencia, 255) / 255.0);
    const Qt::WindowFlags necesarias = Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus;
    // setWindowFlags re-creates and hides a window, so it is called only when a needed flag is
    // missing.
    if ((v->windowFlags() & necesarias) != necesarias) v->setWindowFlags(v->windowFlags() | necesarias);
    v->setAttribute(Qt::WA_ShowWithoutActivating);

    if (Ocultar != 0) {
        // Twips are counted apart: a step of 5 twips is a third of a pixel.
        // Client geometry throughout: the frame's position differs by its margins.
        const int x = v->geometry().x();
        // Position and height are kept in twips as doubles, so a step smaller than a pixel still
        // adds up over several steps.
        double arriba = double(v->geometry().y()) * kTwipsPorPixel;
        double alto = double(v->height()) * kTwipsPorPixel;
        const double abajo = arriba + alto;
        // A window that is not on screen has nothing to animate.
        for (int i = 0; i < kPasosMaximos && v->isVisible(); ++i) {
            // Example: 2190 twips tall with Paso 5 takes about (2190 - 520) / 5 = 334 steps.
            if (alto < kAltoMinimo) break;
            // Lets the new geometry be painted; it may also run code that deletes the window,
            // hence the check that follows.
            QCoreApplication::processEvents();
            if (!v) return;
            alto -= Paso;
            // Beside any panel but the top, the top edge moves down and the bottom stays at abajo;
            // with a top panel the top stays and the bottom rises.
            if (u.posicion != PosicionBarra::Arriba) arriba += Paso;
            const int y = Px(arriba);
            // Taking the height from the rounded bottom keeps the bottom edge on the same pixel
            // throughout.
            const int h = u.posicion != PosicionBarra::Arriba ? Px(abajo) - y : Px(alto);
            v->setGeometry(x, y, v->width(), qMax(1, h));
            Avisa("paso", *v);
        }
        Avisa("descargar", *v);
        // Deleting the widget nulls the program-wide QPointer, so NotificacionCargada turns false.
        delete v.data();
        return;
    }

    // Placed by its frame: the window manager's border is part of what must fit
    // beside the panel. The frame is known once the window is on screen, so a
    // first show is placed again.
    const auto coloca = [&] {
        // Example: screen 1920x1080, bottom panel 600 twips, frame 427x148 px: the corner is
        // (28800-6405, 16200-2220-600) twips, which is (1493, 892) px.
        const QRect marco = v->frameGeometry();
        const QPoint p = PosicionNotificacion(u, QSize(geometria.width() * kTwipsPorPixel, geometria.height() * kTwipsPorPixel),
                                              marco.size() * kTwipsPorPixel,
                                              QPoint(marco.x() - geometria.x(), marco.y() - geometria.y()) * kTwipsPorPixel);
        v->move(geometria.x() + Px(p.x()), geometria.y() + Px(p.y()));
    };
    // Before the first show the frame may not include the border, so the window is placed again
    // once it is on screen.
    coloca();
    v->show();
    coloca();
    v->raise();
    Avisa("mostrar", *v);
}

bool PantallaNotificacionPrograma::Rectangulos(QRect& geometria, QRect& disponible) {
    // primaryScreen can be null when the application has no screen, which is reported as
    // unreadable.
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return false;
    geometria = s->geometry();
    disponible = s->availableGeometry();
    return true;
}

}  // namespace core
