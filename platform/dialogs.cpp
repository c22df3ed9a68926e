/*
 * Each dialog function first describes its box as a Caja and hands it to the responder in force;
 * only when there is none does it show a Qt dialog. A Respondedor registers itself on construction
 * and restores the one it replaced on destruction, so responders nest like scopes and must be
 * destroyed in reverse order of creation. Inside a responder, each kind of box has its own queue
 * of scripted answers, consumed first in, first out. Every box is appended to cajas_ whether or
 * not an answer was scripted. The real message box and the scripted default answer share
 * botonesDe, so both agree on which answer each button gives.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace dlg {

// The slot lives in a function-local static. A null value means real dialogs are shown.
static Respondedor*& activo() {
    static Respondedor* r = nullptr;
    return r;
}
Respondedor* RespondedorActivo() { return activo(); }

// Buttons of each set, in display order, with their answers.
static std::vector<std::pair<int, QString>> botonesDe(int estilo) {
    // The low three bits pick the button set. Values 6 and 7 fall to the single OK button.
    switch (estilo & 7) {
        case vbOKCancel: return {{vbOK, QStringLiteral("Aceptar")}, {vbCancel, QStringLiteral("Cancelar")}};
        case vbAbortRetryIgnore:
            return {{vbAbort, QStringLiteral("&Anular")}, {vbRetry, QStringLiteral("&Reintentar")}, {vbIgnore, QStringLiteral("&Omitir")}};
        case vbYesNoCancel:
            return {{vbYes, QStringLiteral("&Sí")}, {vbNo, QStringLiteral("&No")}, {vbCancel, QStringLiteral("Cancelar")}};
        case vbYesNo: return {{vbYes, QStringLiteral("&Sí")}, {vbNo, QStringLiteral("&No")}};
        case vbRetryCancel: return {{vbRetry, QStringLiteral("&Reintentar")}, {vbCancel, QStringLiteral("Cancelar")}};
        default: return {{vbOK, QStringLiteral("Aceptar")}};
    }
}

// If both default flags are set, button 3 wins. An index beyond the set falls back to the first
// button; for example vbYesNo | vbDefaultButton3 gives vbYes.
int RespuestaPorDefecto(int estilo) {
    const auto b = botonesDe(estilo);
    size_t i = 0;
    if (estilo & vbDefaultButton3) i = 2;
    else if (estilo & vbDefaultButton2) i = 1;
    if (i >= b.size()) i = 0;
    return b[i].first;
}

int MsgBox(const QString& texto, int estilo, const QString& titulo) {
    Caja c{QStringLiteral("MsgBox"), texto, titulo, estilo, QString()};
    if (auto* r = activo()) return r->MsgBox(c);
    QMessageBox box;
    box.setText(texto);
    box.setWindowTitle(titulo.isEmpty() ? QApplication::applicationName() : titulo);
    // Bits 0x70 choose the icon. Any value other than the four listed, such as 80, shows no icon.
    switch (estilo & 0x70) {
        case vbCritical: box.setIcon(QMessageBox::Critical); break;
        case vbQuestion: box.setIcon(QMessageBox::Question); break;
        case vbExclamation: box.setIcon(QMessageBox::Warning); break;
        case vbInformation: box.setIcon(QMessageBox::Information); break;
        default: break;
    }
    const auto botones = botonesDe(estilo);
    const int porDefecto = RespuestaPorDefecto(estilo);
    std::vector<std::pair<QAbstractButton*, int>> mapa;
    for (const auto& [codigo, rotulo] : botones) {
        // Roles only affect how Qt lays out and treats the buttons; the answer always comes from
        // `mapa`.
        const auto rol = (codigo == vbCancel || codigo == vbNo || codigo == vbAbort) ? QMessageBox::RejectRole : QMessageBox::AcceptRole;
        QPushButton* b = box.addButton(rotulo, rol);
        if (codigo == porDefecto) box.setDefaultButton(b);
        // Escape maps to Cancel when the set has it, and to the only button of an OK-only set.
        if (codigo == vbCancel || (botones.size() == 1)) box.setEscapeButton(b);
        mapa.emplace_back(b, codigo);
    }
    box.exec();
    for (const auto& [b, codigo] : mapa)
        if (box.clickedButton() == b) return codigo;
    // When no recorded button was clicked, OK-only sets answer vbOK and every other set answers
    // vbCancel, including sets that show no Cancel button.
    return (estilo & 7) == vbOKOnly ? vbOK : vbCancel;
}

QString InputBox(const QString& pregunta, const QString& titulo, const QString& porDefecto, bool oculto, bool* cancelado) {
    // The style field carries 1 for masked input and 0 otherwise, so tests can see it.
    Caja c{QStringLiteral("InputBox"), pregunta, titulo, oculto ? 1 : 0, porDefecto};
    bool canc = false;
    QString r;
    if (auto* resp = activo()) r = resp->InputBox(c, canc);
    else {
        bool ok = false;
        r = QInputDialog::getText(nullptr, titulo, pregunta, oculto ? QLineEdit::Password : QLineEdit::Normal, porDefecto, &ok);
        canc = !ok;
        // A cancelled input yields an empty text, whatever was typed.
        if (canc) r.clear();
    }
    if (cancelado) *cancelado = canc;
    return r;
}

bool PideFecha(QDate& fecha, QWidget* padre) {
    // The Caja text is the starting date as dd/MM/yyyy. An invalid date gives an empty text.
    Caja c{QStringLiteral("PideFecha"), fecha.toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("Fecha"), 0, QString()};
    if (auto* r = activo()) return r->PideFecha(c, fecha);
    QDialog d(padre);
    d.setObjectName(QStringLiteral("PideFecha"));
    d.setWindowTitle(QStringLiteral("Seleccione la fecha"));
    auto* lay = new QVBoxLayout(&d);
    auto* cal = new QCalendarWidget(&d);
    cal->setLocale(QLocale(QLocale::Spanish, QLocale::Argentina));  // the suite speaks Spanish whatever the system says
    cal->setFirstDayOfWeek(Qt::Monday);
    cal->setGridVisible(true);
    cal->setSelectedDate(fecha.isValid() ? fecha : QDate::currentDate());
    lay->addWidget(cal);
    auto* bb = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    bb->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    bb->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    lay->addWidget(bb);
    QObject::connect(bb, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(bb, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // Activating a day, by double click or Enter, accepts at once, just like the OK button.
    QObject::connect(cal, &QCalendarWidget::activated, &d, &QDialog::accept);
    // On reject `fecha` is left untouched.
    if (d.exec() != QDialog::Accepted) return false;
    fecha = cal->selectedDate();
    return true;
}

// Filters come as "Description|pattern|Description|pattern".
static QStringList FiltrosQt(const QString& filtro) {
    // Entries are read in description/pattern pairs; a trailing description without a pattern is
    // dropped. ';' between patterns becomes a space, because Qt separates patterns by blanks. For
    // example "Imágenes|*.png;*.jpg" becomes "Imágenes (*.png *.jpg)".
    const QStringList partes = filtro.split(QLatin1Char('|'));
    QStringList filtros;
    for (int i = 0; i + 1 < partes.size(); i += 2)
        filtros << QStringLiteral("%1 (%2)").arg(partes[i], QString(partes[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    return filtros;
}

QString AbrirArchivo(const QString& titulo, const QString& filtro, bool* cancelado, int indiceFiltro, QWidget* padre) {
    Caja c{QStringLiteral("AbrirArchivo"), filtro, titulo, indiceFiltro, QString()};
    bool canc = false;
    QString r;
    if (auto* resp = activo()) r = resp->AbrirArchivo(c, canc);
    else {
        const QStringList filtros = FiltrosQt(filtro);
        // `indiceFiltro` is 1-based. An index out of range yields an empty string, which leaves
        // the choice of filter to Qt.
        QString elegido = filtros.value(indiceFiltro - 1);
        r = QFileDialog::getOpenFileName(padre, titulo, QString(), filtros.join(QStringLiteral(";;")), &elegido);
        canc = r.isEmpty();
    }
    if (cancelado) *cancelado = canc;
    return r;
}

QString GuardarArchivo(const QString& titulo, const QString& filtro, bool* cancelado, const QString& propuesto, QWidget* padre) {
    Caja c{QStringLiteral("GuardarArchivo"), filtro, titulo, 0, propuesto};
    bool canc = false;
    QString r;
    // A responder answers the save dialog through the same queue as AbrirArchivo. Only the Caja
    // tells the two apart, with type "GuardarArchivo" and the proposed name in porDefecto.
    if (auto* resp = activo()) r = resp->AbrirArchivo(c, canc);
    else {
        r = QFileDialog::getSaveFileName(padre, titulo, propuesto, FiltrosQt(filtro).join(QStringLiteral(";;")));
        canc = r.isEmpty();
    }
    if (cancelado) *cancelado = canc;
    return r;
}

int MostrarModal(QDialog& forma) {
    if (auto* r = activo()) {
        // The form's object name goes in the text, so tests can tell which form was shown.
        Caja c{QStringLiteral("Modal"), forma.objectName(), forma.windowTitle(), 0, QString()};
        return r->Modal(c, forma);
    }
    return forma.exec();
}

// ---- responder ------------------------------------------------------------

Respondedor::Respondedor() : anterior_(activo()) { activo() = this; }
// Restores the responder that was active when this one was built.
Respondedor::~Respondedor() { activo() = anterior_; }

// Each scripting method appends to its queue and returns *this, so answers can be chained in the
// order the boxes will appear.
Respondedor& Respondedor::Responde(int r) { respuestas_.push_back(r); return *this; }
Respondedor& Respondedor::Escribe(const QString& t) { entradas_.emplace_back(t, false); return *this; }
Respondedor& Respondedor::CancelaEntrada() { entradas_.emplace_back(QString(), true); return *this; }
Respondedor& Respondedor::EligeFecha(const QDate& f) { fechas_.push_back(f); return *this; }
Respondedor& Respondedor::EligeArchivo(const QString& r) { archivos_.push_back(r); return *this; }
Respondedor& Respondedor::AtiendeModal(std::function<int(QDialog&)> f) { modales_.push_back(std::move(f)); return *this; }

// Returns copies of the matching boxes, in the order they were shown.
std::vector<Caja> Respondedor::CajasDe(const QString& tipo) const {
    std::vector<Caja> r;
    for (const auto& c : cajas_)
        if (c.tipo == tipo) r.push_back(c);
    return r;
}

int Respondedor::MsgBox(const Caja& c) {
    cajas_.push_back(c);
    // Without a scripted answer, the box gets the answer of the default button for its style.
    if (respuestas_.empty()) return RespuestaPorDefecto(c.estilo);
    const int r = respuestas_.front();
    respuestas_.pop_front();
    return r;
}

QString Respondedor::InputBox(const Caja& c, bool& cancelado) {
    cajas_.push_back(c);
    // Without a scripted entry, the box returns the default text and is not cancelled.
    if (entradas_.empty()) { cancelado = false; return c.porDefecto; }
    auto [t, canc] = entradas_.front();
    entradas_.pop_front();
    cancelado = canc;
    return t;
}

bool Respondedor::PideFecha(const Caja& c, QDate& fecha) {
    cajas_.push_back(c);
    if (fechas_.empty()) return false;
    const QDate f = fechas_.front();
    fechas_.pop_front();
    // An invalid scripted date is consumed and counts as a cancel.
    if (!f.isValid()) return false;
    fecha = f;
    return true;
}

QString Respondedor::AbrirArchivo(const Caja& c, bool& cancelado) {
    cajas_.push_back(c);
    QString r;
    // An empty queue and an empty scripted path both count as cancelled.
    if (!archivos_.empty()) { r = archivos_.front(); archivos_.pop_front(); }
    cancelado = r.isEmpty();
    return r;
}

int Respondedor::Modal(const Caja& c, QDialog& forma) {
    cajas_.push_back(c);
    // Without a handler the form is rejected and never shown.
    if (modales_.empty()) { forma.reject(); return QDialog::Rejected; }
    auto f = std::move(modales_.front());
    modales_.pop_front();
    return f(forma);
}

}  // namespace dlg
