/*
 * Translates between Qt key codes and the virtual-key codes the forms use, and builds the shift
 * mask from an event's modifiers. TeclaQt knows fewer keys than CodigoTecla: the page, home, end
 * and insert keys and the modifier keys give Qt::Key_unknown.
 */
#include "platform/inhouse/teclas.h"

#include <QKeyEvent>

namespace teclas {

int CodigoTecla(int k) {
    switch (k) {
    case Qt::Key_Backspace: return vbKeyBack;
    // Shift+Tab shares Tab's code and the shift mask tells them apart; keypad Enter gets the same
    // code as Enter and cannot be told apart.
    case Qt::Key_Tab: case Qt::Key_Backtab: return vbKeyTab;
    case Qt::Key_Return: case Qt::Key_Enter: return vbKeyReturn;
    case Qt::Key_Shift: return vbKeyShift;
    case Qt::Key_Control: return vbKeyControl;
    case Qt::Key_Alt: return vbKeyMenu;
    case Qt::Key_Escape: return vbKeyEscape;
    case Qt::Key_Space: return vbKeySpace;
    case Qt::Key_PageUp: return vbKeyPageUp;
    case Qt::Key_PageDown: return vbKeyPageDown;
    case Qt::Key_End: return vbKeyEnd;
    case Qt::Key_Home: return vbKeyHome;
    case Qt::Key_Left: return vbKeyLeft;
    case Qt::Key_Up: return vbKeyUp;
    case Qt::Key_Right: return vbKeyRight;
    case Qt::Key_Down: return vbKeyDown;
    case Qt::Key_Insert: return vbKeyInsert;
    case Qt::Key_Delete: return vbKeyDelete;
    default: break;
    }
    // Function keys run on from 112, so Qt::Key_F13 gives 124 and F24 gives 135.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return vbKeyF1 + (k - Qt::Key_F1);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;          // same codes 48..57
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;          // same codes 65..90
    // Punctuation and the other unlisted keys give 0, which CampoTexto takes as having no KeyDown.
    return 0;
}

int CodigoTecla(const QKeyEvent& e) { return CodigoTecla(e.key()); }

int Mayusculas(const QKeyEvent& e) {
    int m = 0;
    if (e.modifiers() & Qt::ShiftModifier) m |= vbShiftMask;
    if (e.modifiers() & Qt::ControlModifier) m |= vbCtrlMask;
    if (e.modifiers() & Qt::AltModifier) m |= vbAltMask;
    return m;
}

Qt::Key TeclaQt(int c) {
    switch (c) {
    case vbKeyBack: return Qt::Key_Backspace;
    case vbKeyTab: return Qt::Key_Tab;
    case vbKeyReturn: return Qt::Key_Return;
    case vbKeyEscape: return Qt::Key_Escape;
    case vbKeySpace: return Qt::Key_Space;
    case vbKeyLeft: return Qt::Key_Left;
    case vbKeyUp: return Qt::Key_Up;
    case vbKeyRight: return Qt::Key_Right;
    case vbKeyDown: return Qt::Key_Down;
    case vbKeyDelete: return Qt::Key_Delete;
    default: break;
    }
    if (c >= vbKeyF1 && c <= vbKeyF1 + 23) return Qt::Key(Qt::Key_F1 + (c - vbKeyF1));
    // Digits and letters use the same numbers in both code sets, so they are cast straight
    // through.
    if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90)) return Qt::Key(c);
    return Qt::Key_unknown;
}

}  // namespace teclas
