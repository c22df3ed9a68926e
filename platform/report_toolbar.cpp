/*
 * Builds a horizontal bar of five tool buttons from a fixed table, each with a picture painted in
 * code, a label naming its shortcut, and a tooltip. Clicks and shortcut keys both end in Dispara,
 * which raises ButtonClick with the button's action key. A click reaches it through a lambda
 * holding that key. A key code goes through ClaveDeTecla, a lookup in the same table, and then
 * ProcesaTecla, which fires only for a button that exists and is enabled. So disabling the lookup
 * button through setHabilitaConsulta also silences F5. The buttons are kept in a map by action key
 * for lookup and restyling.
 */
#include "platform/report_toolbar.h"

#include "platform/inhouse/teclas.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace {

// Toolbar pictures drawn here, so that they look the same on every desktop.
QIcon dibuja(const QString& clave) {
    QPixmap px(32, 32);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor borde(40, 52, 70);
    p.setPen(QPen(borde, 1.6));
    // Any key not matched by these branches gets the close picture, so the icon is never blank.
    if (clave == QLatin1String("PANTALLA")) {
        p.setBrush(QColor(70, 130, 200));
        p.drawRoundedRect(QRectF(3, 4, 26, 18), 2, 2);
        p.setBrush(QColor(200, 225, 250));
        p.drawRect(QRectF(6, 7, 20, 12));
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(QRectF(13, 22, 6, 4));
        p.drawRect(QRectF(9, 26, 14, 2.5));
    } else if (clave == QLatin1String("IMPRESORA")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 3, 14, 10));
        p.setBrush(QColor(150, 155, 165));
        p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 20, 14, 9));
        p.setPen(QPen(borde, 1));
        p.drawLine(QPointF(11, 23), QPointF(21, 23));
        p.drawLine(QPointF(11, 26), QPointF(19, 26));
        p.setBrush(QColor(60, 200, 80));
        p.drawEllipse(QPointF(25, 16), 1.5, 1.5);
    } else if (clave == QLatin1String("MENSAJE")) {
        p.setBrush(QColor(250, 230, 160));
        p.drawRect(QRectF(3, 8, 26, 17));
        p.drawLine(QPointF(3, 8), QPointF(16, 18));
        p.drawLine(QPointF(29, 8), QPointF(16, 18));
        p.setBrush(QColor(220, 50, 50));
        p.setPen(Qt::NoPen);
        QPainterPath flecha;
        flecha.moveTo(20, 2); flecha.lineTo(30, 2); flecha.lineTo(30, 12); flecha.lineTo(27, 9);
        flecha.lineTo(22, 14); flecha.lineTo(18, 10); flecha.lineTo(23, 5); flecha.closeSubpath();
        p.drawPath(flecha);
    } else if (clave == QLatin1String("CONSULTAR")) {
        p.setPen(QPen(borde, 3));
        p.setBrush(QColor(210, 235, 255));
        p.drawEllipse(QPointF(13, 13), 8, 8);
        p.setPen(QPen(QColor(120, 80, 40), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19.5, 19.5), QPointF(28, 28));
    } else {  // CERRAR
        p.setBrush(QColor(200, 60, 50));
        p.drawEllipse(QPointF(16, 16), 13, 13);
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
    }
    return QIcon(px);
}

// One button: action key, label, shortcut name shown in brackets, and the key code that
// ClaveDeTecla matches.
struct DefBoton {
    const char* clave;
    const char* texto;
    const char* tecla;
    int codigo;
};

// The order here is the buttons' left-to-right order, and ClaveDeTecla returns the first row whose
// code matches.
const DefBoton kBotones[] = {
    {"PANTALLA", "Pantalla", "F2", teclas::vbKeyF2},
    {"IMPRESORA", "Impresora", "F3", teclas::vbKeyF3},
    {"MENSAJE", "Enviar", "F4", teclas::vbKeyF4},
    {"CONSULTAR", "Consultar", "F5", teclas::vbKeyF5},
    {"CERRAR", "Cerrar", "Esc", teclas::vbKeyEscape},
};

}  // namespace

TBarRep::TBarRep(QWidget* padre) : QWidget(padre) {
    setObjectName(QStringLiteral("TBarRep1"));
    setAttribute(Qt::WA_StyledBackground, true);  // skins paint the bar
    setFocusPolicy(Qt::NoFocus);
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->setSpacing(2);
    for (const DefBoton& d : kBotones) {
        const QString clave = QString::fromLatin1(d.clave);
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("btn") + clave);
        // The label reads e.g. "Pantalla [F2]" and the tooltip "Pantalla (F2)".
        b->setText(QString::fromUtf8(d.texto) + QStringLiteral(" [") + QString::fromLatin1(d.tecla) + QLatin1Char(']'));
        b->setToolTip(QString::fromUtf8(d.texto) + QStringLiteral(" (") + QString::fromLatin1(d.tecla) + QLatin1Char(')'));
        b->setIcon(dibuja(clave));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumWidth(78);
        // The key is captured by value, so each button raises its own key however the loop
        // variable changes.
        connect(b, &QToolButton::clicked, this, [this, clave] { Dispara(clave); });
        botones_.insert(clave, b);
        lay->addWidget(b);
    }
    lay->addStretch(1);
    // Runs after every button exists, so the raised-frame style reaches each of them.
    setStyleBar(0);
}

void TBarRep::setHabilitaConsulta(bool v) {
    habilitaConsulta_ = v;
    // value() yields null for a missing key, hence the guard.
    if (auto* b = botones_.value(QStringLiteral("CONSULTAR"))) b->setEnabled(v);
}

void TBarRep::setStyleBar(int v) {
    styleBar_ = v;
    // For example, StyleBar 2 makes every button auto-raise, i.e. flat until hovered.
    for (QToolButton* b : botones_) b->setAutoRaise(v != 0);
}

QString TBarRep::ClaveDeTecla(int codigo) {
    for (const DefBoton& d : kBotones)
        if (d.codigo == codigo) return QString::fromLatin1(d.clave);
    return QString();
}

// Trace: F5 maps to "CONSULTAR"; if that button is disabled the result is false and the key is
// left to the caller.
bool TBarRep::ProcesaTecla(int codigoTecla) {
    const QString clave = ClaveDeTecla(codigoTecla);
    if (clave.isEmpty()) return false;
    QToolButton* b = botones_.value(clave);
    if (!b || !b->isEnabled()) return false;
    Dispara(clave);
    return true;
}

void TBarRep::keyPressEvent(QKeyEvent* e) {
    // Keys that are no shortcut go on to the default handling.
    if (!ProcesaTecla(teclas::CodigoTecla(*e))) QWidget::keyPressEvent(e);
}

void TBarRep::Dispara(const QString& clave) {
    // The signal takes a non-const reference, so a local copy is passed; whatever a handler writes
    // into it is dropped.
    QString k = clave;
    emit ButtonClick(k);
}
