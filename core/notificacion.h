#pragma once
// The small progress window that file transfers show in the corner of the
// screen beside the desktop's panel: top-most, semi-transparent, never taking
// the focus, and shrinking away when it hides.
//   FrmNotificacionRecepcioon& f = frmNotificacionRecepcioon();
//   f.FijaTextos("||FTP Subiendo||", "Subiendo 1 de 1", "Subiendo a.pdf");
//   MostrarNotificacion(&f, 0, 220, 5, 6375, 2190);   // show in its corner
//   MostrarNotificacion(&f, 1, 220, 5, 6375, 2190);   // shrink and unload
// Sizes are in twips, 15 to the pixel.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;

namespace core {

class FrmNotificacionRecepcioon : public QWidget {
    Q_OBJECT
public:
    explicit FrmNotificacionRecepcioon(QWidget* padre = nullptr);

    QLabel* LblTitulo() const { return lblTitulo_; }
    QLabel* LblInfo() const { return lblInfo_; }
    QProgressBar* pb() const { return pb_; }

    // Sets the caption and both labels and repaints them at once, so that each
    // step is visible before the next one runs.
    void FijaTextos(const QString& caption, const QString& titulo, const QString& info);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QLabel* lblTitulo_;
    QLabel* lblInfo_;
    QProgressBar* pb_;
};

// The program-wide window, loaded on first use; a hide unloads it.
FrmNotificacionRecepcioon& frmNotificacionRecepcioon();
bool NotificacionCargada();

// Shows the window in its corner (Ocultar 0) or shrinks it away and unloads it
// (Ocultar not 0). Transparencia: 0 invisible to 255 opaque. Paso: the hiding
// step; Ancho, Alto: the window's size; all in twips.
void MostrarNotificacion(QWidget* Ventana, long Ocultar, int Transparencia, int Paso, int Ancho, int Alto);

// Sets a progress bar with 64-bit values (scaled when they exceed its range).
void FijaBarra(QProgressBar* barra, qint64 valor, qint64 maximo);

// ---- where the panel is -----------------------------------------------------

enum class PosicionBarra { Abajo, Derecha, Izquierda, Arriba, Ninguna };

// The panel's rectangle in pixels, relative to the screen: right and bottom are
// one past its last pixel.
struct RectBarra {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct UbicacionBarra {
    PosicionBarra posicion = PosicionBarra::Abajo;
    int grosor = 0;  // twips
};

// Classifies the panel: no panel gives the bottom with no thickness; an
// unreadable rectangle (nullopt with `hayBarra`) gives none.
UbicacionBarra ClasificaBarra(bool hayBarra, const std::optional<RectBarra>& rect);

// The panel's rectangle from the screen's geometry and its available part
// (what panels leave free); nullopt when nothing is taken.
std::optional<RectBarra> BarraDesdePantalla(const QRect& geometria, const QRect& disponible);

// Top-left corner of the window, in twips, for a screen and window size in
// twips; `actual` is kept when the position is none.
QPoint PosicionNotificacion(const UbicacionBarra& u, const QSize& pantalla, const QSize& ventana, const QPoint& actual);

// ---- test hook ----------------------------------------------------------------

// Told "textos" after FijaTextos, "mostrar" after a show, "paso" after each step
// of a hide and "descargar" just before the window is unloaded: a service of the
// pool (platform/servicios.h). The program's ignores them; tests put theirs in
// place with servicios::Sustituto to follow the window.
class ObservadorNotificacion {
public:
    static constexpr char kServicio[] = "observador de la notificación";
    virtual ~ObservadorNotificacion() = default;
    virtual void Suceso(const QString& suceso, QWidget& ventana) = 0;
};
class ObservadorNotificacionPrograma final : public ObservadorNotificacion {
public:
    void Suceso(const QString&, QWidget&) override {}
};
// The screen the window places itself on, a service of the pool: the program's
// is the primary screen, tests give a screen of their own.
class PantallaNotificacion {
public:
    static constexpr char kServicio[] = "pantalla de la notificación";
    virtual ~PantallaNotificacion() = default;
    // The screen's whole and available rectangles; false when there is no screen to read.
    virtual bool Rectangulos(QRect& geometria, QRect& disponible) = 0;
};
class PantallaNotificacionPrograma final : public PantallaNotificacion {
public:
    bool Rectangulos(QRect& geometria, QRect& disponible) override;
};

}  // namespace core
