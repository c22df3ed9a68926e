#pragma once
// Message boxes, input boxes, the date picker, the file dialog and modal forms,
// with the classic button, icon and answer codes. Tests install a Respondedor
// that scripts the answers and records every box, so no test waits on a window.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace dlg {

// Button sets, icons and default-button flags of the style code.
enum Estilo : int {
    vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
    vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
    vbDefaultButton2 = 256, vbDefaultButton3 = 512,
};
// Answers.
enum Respuesta : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The answer the default button gives for a style.
int RespuestaPorDefecto(int estilo);

// Shows a modal message box; returns the answer code.
int MsgBox(const QString& texto, int estilo = vbOKOnly, const QString& titulo = QString());

// Asks for a text; an empty text when cancelled. `oculto` masks what is typed.
QString InputBox(const QString& pregunta, const QString& titulo = QString(),
                 const QString& porDefecto = QString(), bool oculto = false, bool* cancelado = nullptr);

// Modal calendar opening on `fecha` (today when invalid). True and the new date
// when the operator chose one; false and `fecha` unchanged on cancel.
bool PideFecha(QDate& fecha, QWidget* padre = nullptr);

// File-open dialog. Empty text and *cancelado true when cancelled.
QString AbrirArchivo(const QString& titulo, const QString& filtro, bool* cancelado = nullptr,
                     int indiceFiltro = 1, QWidget* padre = nullptr);

// File-save dialog (a test responder answers it like AbrirArchivo, recorded as
// "GuardarArchivo"). Empty text and *cancelado true when cancelled.
QString GuardarArchivo(const QString& titulo, const QString& filtro, bool* cancelado = nullptr,
                       const QString& propuesto = QString(), QWidget* padre = nullptr);

// Shows a form modally and returns QDialog's result. A test responder gets the
// form instead and answers it (fills fields, accepts or rejects).
int MostrarModal(QDialog& forma);

// ---- test hook ------------------------------------------------------------

struct Caja {
    QString tipo;      // "MsgBox", "InputBox", "PideFecha", "AbrirArchivo", "GuardarArchivo", "Modal"
    QString texto;     // message or prompt; the form's object name for "Modal"
    QString titulo;
    int estilo = 0;
    QString porDefecto;
};

// While alive, answers every box in place of the operator and records it.
// Answers are taken in order; a box without a scripted answer gets the
// default button's answer (MsgBox), the default text (InputBox), cancel
// (PideFecha, AbrirArchivo) or a reject (Modal), and is recorded all the same.
class Respondedor {
public:
    Respondedor();
    ~Respondedor();
    Respondedor(const Respondedor&) = delete;
    Respondedor& operator=(const Respondedor&) = delete;

    Respondedor& Responde(int respuesta);                    // next MsgBox
    Respondedor& Escribe(const QString& texto);              // next InputBox
    Respondedor& CancelaEntrada();                           // next InputBox cancelled
    Respondedor& EligeFecha(const QDate& fecha);             // next PideFecha (invalid = cancel)
    Respondedor& EligeArchivo(const QString& ruta);          // next AbrirArchivo or GuardarArchivo (empty = cancel)
    // Next modal form: the function works on it and returns the result code.
    Respondedor& AtiendeModal(std::function<int(QDialog&)> f);

    const std::vector<Caja>& Cajas() const { return cajas_; }
    std::vector<Caja> CajasDe(const QString& tipo) const;
    void Limpiar() { cajas_.clear(); }

    // Used by the dialog layer.
    int MsgBox(const Caja& c);
    QString InputBox(const Caja& c, bool& cancelado);
    bool PideFecha(const Caja& c, QDate& fecha);
    QString AbrirArchivo(const Caja& c, bool& cancelado);
    int Modal(const Caja& c, QDialog& forma);

private:
    std::deque<int> respuestas_;
    std::deque<std::pair<QString, bool>> entradas_;
    std::deque<QDate> fechas_;
    std::deque<QString> archivos_;
    std::deque<std::function<int(QDialog&)>> modales_;
    std::vector<Caja> cajas_;
    Respondedor* anterior_ = nullptr;
};

// The responder in force, or null when real boxes are shown.
Respondedor* RespondedorActivo();

}  // namespace dlg
