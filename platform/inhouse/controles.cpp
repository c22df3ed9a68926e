/*
 * Implements the text field that raises the classic field events, and the Controles helper over a
 * control array. CampoTexto turns Qt focus, key and mouse events into signals, and handlers may
 * change or cancel a key through its reference argument. conFoco_ records a GotFocus not yet
 * followed by LostFocus, and Entra checks it on every CampoTexto of the window. Controles reads
 * back the DataField, Tag and Index properties that Marca sets, finds fields by index or
 * data-field name, moves the focus along the tab order and filters the keys of date fields.
 */
#include "platform/inhouse/controles.h"

#include "platform/inhouse/teclas.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QVariant>

CampoTexto::CampoTexto(QWidget* padre) : QLineEdit(padre) {
    // No context menu is shown, and the request is not handed on to the parent either.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

// These are the reasons a field loses the focus when its window is deactivated or a popup opens;
// leaving for them keeps conFoco_ set.
static bool focoDeVentana(Qt::FocusReason r) {
    return r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason;
}

// The field that had the focus when the window was left keeps it as far as
// the handlers know; any other field that now takes the focus first lets that
// one go, so LostFocus always comes before the next GotFocus.
void CampoTexto::Entra() {
    if (conFoco_) return;
    // A LostFocus handler of another field may destroy this one; the guard lets Entra stop instead
    // of touching a deleted object.
    QPointer<CampoTexto> yo(this);
    for (CampoTexto* otro : window()->findChildren<CampoTexto*>())
        if (otro != this && otro->conFoco_) otro->Sale();
    if (!yo) return;
    conFoco_ = true;
    emit GotFocus();
}

void CampoTexto::Sale() {
    if (!conFoco_) return;
    conFoco_ = false;
    emit LostFocus();
}

void CampoTexto::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    Entra();
}

void CampoTexto::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Because conFoco_ stays set here, coming back to this field raises no second GotFocus.
    if (!focoDeVentana(e->reason())) Sale();
}

void CampoTexto::keyPressEvent(QKeyEvent* e) {
    // KeyDown or KeyPress handlers may close the form and delete the field, so every step after an
    // emit checks this guard.
    QPointer<CampoTexto> yo(this);
    int codigo = teclas::CodigoTecla(*e);
    if (codigo != 0) {
        // This is the key as pressed, and the Enter, Esc and F-key test uses it. A handler that
        // rewrites codigo to another nonzero value therefore changes nothing; only 0 has an
        // effect.
        const int original = codigo;
        emit KeyDown(codigo, teclas::Mayusculas(*e));
        if (!yo) return;
        if (codigo == 0) { e->accept(); return; }
        // Enter, Esc and the function keys belong to the form: the field
        // neither edits with them nor passes them on to a default button.
        if (original == teclas::vbKeyReturn || original == teclas::vbKeyEscape ||
            (original >= teclas::vbKeyF1 && original <= teclas::vbKeyF12)) {
            e->accept();
            return;
        }
    }
    const QString texto = e->text();
    // Only a single printable character typed without Ctrl raises KeyPress. Control characters,
    // Ctrl shortcuts and keys with no text reach QLineEdit unchanged.
    if (texto.size() == 1 && texto.at(0).unicode() >= 32 && !(e->modifiers() & Qt::ControlModifier)) {
        int caracter = texto.at(0).unicode();
        emit KeyPress(caracter);
        if (!yo) return;
        if (caracter == 0) { e->accept(); return; }
        // A replaced character is typed through a copy of the event carrying the new text. For
        // example, a handler turning 97 into 65 makes the field insert 'A' instead of 'a'.
        if (caracter != texto.at(0).unicode()) {
            QKeyEvent otro(e->type(), e->key(), e->modifiers(), QString(QChar(caracter)));
            QLineEdit::keyPressEvent(&otro);
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void CampoTexto::mousePressEvent(QMouseEvent* e) {
    int boton = 0;
    if (e->button() == Qt::LeftButton) boton = 1;
    else if (e->button() == Qt::RightButton) boton = 2;
    else if (e->button() == Qt::MiddleButton) boton = 4;
    int shift = 0;
    if (e->modifiers() & Qt::ShiftModifier) shift |= teclas::vbShiftMask;
    if (e->modifiers() & Qt::ControlModifier) shift |= teclas::vbCtrlMask;
    if (e->modifiers() & Qt::AltModifier) shift |= teclas::vbAltMask;
    QPointer<CampoTexto> yo(this);
    // The right button is accepted without reaching QLineEdit, so it moves neither the focus nor
    // the cursor.
    if (boton != 2) QLineEdit::mousePressEvent(e);
    else e->accept();
    // MouseDown is raised after the base handling, so a handler already sees the focus and cursor
    // moved by a left click. Any button other than left, right or middle gives 0.
    if (yo) emit MouseDown(boton, shift, int(e->position().x()), int(e->position().y()));
}

// Any context menu event that still arrives is swallowed.
void CampoTexto::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

// ---- Controles --------------------------------------------------------------

void Controles::Marca(QWidget* campo, const QString& dataField, const QString& tag, int indice) {
    // DataField, Tag, Indice and IndiceControl read these properties back. A field that was never
    // marked reports an empty name and index -1.
    campo->setProperty(kDataField, dataField);
    campo->setProperty(kTag, tag);
    campo->setProperty(kIndex, indice);
}

QString Controles::DataField(const QWidget* c) { return c ? c->property(kDataField).toString() : QString(); }
QString Controles::Tag(const QWidget* c) { return c ? c->property(kTag).toString() : QString(); }
int Controles::Indice(const QWidget* c) {
    if (!c) return -1;
    bool ok = false;
    const int i = c->property(kIndex).toInt(&ok);
    // A missing or non-numeric Index property gives -1, the same as a null field.
    return ok ? i : -1;
}

QWidget* Controles::Campo(const QList<QWidget*>& campos, int indice) {
    for (QWidget* c : campos)
        if (c && Indice(c) == indice) return c;
    return nullptr;
}

QString Controles::Texto(const QWidget* c) {
    // QLineEdit also covers CampoTexto. Widgets of other kinds give an empty string, and FijaTexto
    // leaves them untouched.
    if (auto* t = qobject_cast<const QLineEdit*>(c)) return t->text();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(c)) return t->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(c)) return t->toPlainText();
    if (auto* t = qobject_cast<const QLabel*>(c)) return t->text();
    return QString();
}

void Controles::FijaTexto(QWidget* c, const QString& texto) {
    if (auto* t = qobject_cast<QLineEdit*>(c)) t->setText(texto);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(c)) t->setPlainText(texto);
    else if (auto* t = qobject_cast<QTextEdit*>(c)) t->setPlainText(texto);
    else if (auto* t = qobject_cast<QLabel*>(c)) t->setText(texto);
}

int Controles::IndiceControl(const QString& nombre, const QList<QWidget*>& campos) const {
    const QString buscado = nombre.trimmed();
    for (QWidget* c : campos)
        if (c && DataField(c).trimmed().compare(buscado, Qt::CaseInsensitive) == 0) return Indice(c);
    return -1;
}

void Controles::SeleccionaTexto(QWidget* campo, bool todo) const {
    if (auto* t = qobject_cast<QLineEdit*>(campo)) {
        if (todo) t->selectAll();
        else t->setCursorPosition(t->text().size());
    }
}

bool Controles::EsTeclaAvance(int tecla) const { return tecla == teclas::vbKeyReturn; }

static bool tomaFoco(QWidget* w, QWidget* ventana) {
    // A widget with a focus proxy is skipped, since setFocus on it would hand the focus to the
    // proxy; disabled, hidden or click-only widgets are skipped as Tab skips them.
    if (!w->isEnabled() || !w->isVisibleTo(ventana) || !(w->focusPolicy() & Qt::TabFocus)) return false;
    if (w->focusProxy()) return false;
    // In a group of option buttons only the chosen one takes the focus by Tab.
    if (auto* r = qobject_cast<QRadioButton*>(w); r && r->autoExclusive() && !r->isChecked()) return false;
    return true;
}

// The key argument is ignored. The walk goes once round the focus chain and stops at the first
// fitting widget of the same window; nothing happens if none is found.
void Controles::AvanzaCampo(int, QWidget* desde) const {
    QWidget* w = desde ? desde : QApplication::focusWidget();
    if (!w) return;
    QWidget* ventana = w->window();
    for (QWidget* s = w->nextInFocusChain(); s && s != w; s = s->nextInFocusChain()) {
        if (s->window() == ventana && tomaFoco(s, ventana)) {
            s->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void Controles::FiltraTecla(QWidget* campo, int& caracter) const {
    // Control characters such as Backspace (8) pass through, so editing still works in date
    // fields.
    if (caracter < 32) return;
    if (Tag(campo).trimmed().compare(QLatin1String("FECHA"), Qt::CaseInsensitive) == 0) {
        // Example: in a FECHA field '5' and '/' stay, while 'a' (97) becomes 0.
        const bool valido = (caracter >= '0' && caracter <= '9') || caracter == '/' || caracter == '-' || caracter == '.';
        if (!valido) caracter = 0;
    }
}

Controles& gControles() {
    static Controles c;
    return c;
}
