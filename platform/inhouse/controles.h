#pragma once
// Form-field helper of the in-house library. A form's fields are a "control
// array": each carries its data-field name, its tag and its index as Qt
// properties, so that code finds a field by what it holds, never by position.

#include <QLineEdit>
#include <QList>
#include <QString>

class QWidget;

// A text field that reports the classic field events: GotFocus and LostFocus
// (a window that loses and regains the activation raises neither, but the
// focus a window gives on its first show, or gives to another field when it
// comes back, raises them as a move inside the window would),
// KeyDown with the virtual-key code and shift mask (set the code to 0 to eat
// the key), KeyPress with the character code (0 drops it, another code
// replaces it) and MouseDown (button 1 left, 2 right). The right button does
// not move the focus and shows no context menu.
class CampoTexto : public QLineEdit {
    Q_OBJECT
public:
    explicit CampoTexto(QWidget* padre = nullptr);
signals:
    void GotFocus();
    void LostFocus();
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);
    void MouseDown(int Button, int Shift, int X, int Y);
protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
private:
    void Entra();
    void Sale();
    bool conFoco_ = false;  // GotFocus raised and no LostFocus yet
};

class Controles {
public:
    // Property names a field carries.
    static constexpr const char* kDataField = "DataField";
    static constexpr const char* kTag = "Tag";
    static constexpr const char* kIndex = "Index";

    // Gives a field its data-field name, tag and index.
    static void Marca(QWidget* campo, const QString& dataField, const QString& tag, int indice);
    static QString DataField(const QWidget* campo);
    static QString Tag(const QWidget* campo);
    static int Indice(const QWidget* campo);
    // The field of the array with that index, or null.
    static QWidget* Campo(const QList<QWidget*>& campos, int indice);
    // Text of a field of any kind (line, multi-line, label), and its setter.
    static QString Texto(const QWidget* campo);
    static void FijaTexto(QWidget* campo, const QString& texto);

    // Index of the field whose data-field name is `nombre` (any case, blanks
    // around ignored); -1 when the array has none.
    int IndiceControl(const QString& nombre, const QList<QWidget*>& campos) const;
    // Selects the whole text (todo) or puts the cursor at its end.
    void SeleccionaTexto(QWidget* campo, bool todo) const;
    // Enter is the advance key.
    bool EsTeclaAvance(int tecla) const;
    // Moves the focus to the next field of the window's tab order, from
    // `desde` or, when null, from the focused widget.
    void AvanzaCampo(int tecla, QWidget* desde = nullptr) const;
    // Key filter: date fields (tag "FECHA") take digits and date separators
    // only; the character becomes 0 when it is dropped.
    void FiltraTecla(QWidget* campo, int& caracter) const;
};

// The program-wide helper.
Controles& gControles();
