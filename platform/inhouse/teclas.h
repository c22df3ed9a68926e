#pragma once
// Key codes as the forms' handlers expect them: the Windows virtual-key codes
// (13 Enter, 27 Esc, 112..123 F1..F12 ...). Qt's key codes are turned into them
// here and nowhere else.

#include <Qt>

class QKeyEvent;

namespace teclas {

constexpr int vbKeyBack = 8;
constexpr int vbKeyTab = 9;
constexpr int vbKeyReturn = 13;
constexpr int vbKeyShift = 16;
constexpr int vbKeyControl = 17;
constexpr int vbKeyMenu = 18;
constexpr int vbKeyEscape = 27;
constexpr int vbKeySpace = 32;
constexpr int vbKeyPageUp = 33;
constexpr int vbKeyPageDown = 34;
constexpr int vbKeyEnd = 35;
constexpr int vbKeyHome = 36;
constexpr int vbKeyLeft = 37;
constexpr int vbKeyUp = 38;
constexpr int vbKeyRight = 39;
constexpr int vbKeyDown = 40;
constexpr int vbKeyInsert = 45;
constexpr int vbKeyDelete = 46;
constexpr int vbKeyF1 = 112;
constexpr int vbKeyF2 = 113;
constexpr int vbKeyF3 = 114;
constexpr int vbKeyF4 = 115;
constexpr int vbKeyF5 = 116;
constexpr int vbKeyF6 = 117;
constexpr int vbKeyF7 = 118;
constexpr int vbKeyF8 = 119;
constexpr int vbKeyF9 = 120;
constexpr int vbKeyF10 = 121;
constexpr int vbKeyF11 = 122;
constexpr int vbKeyF12 = 123;

// Shift mask of the key handlers: 1 Shift, 2 Ctrl, 4 Alt.
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;

// Virtual-key code of a Qt key (0 when it has none).
int CodigoTecla(int teclaQt);
int CodigoTecla(const QKeyEvent& e);
// Shift mask of the event's modifiers.
int Mayusculas(const QKeyEvent& e);
// The Qt key of a virtual-key code (Qt::Key_unknown when none).
Qt::Key TeclaQt(int codigo);

}  // namespace teclas
