/*
 * Centres a form on its screen's available area, can make its line fields read-only, and runs the
 * date picker, storing the chosen date in the caller's string and in gFechaElegida.
 */
#include "platform/inhouse/formulario.h"

#include "platform/dialogs.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

QString gFechaElegida;

void PreparaFormulario(QWidget& forma, bool soloLectura) {
    QScreen* pantalla = forma.screen() ? forma.screen() : QGuiApplication::primaryScreen();
    if (pantalla) {
        const QRect area = pantalla->availableGeometry();
        // A form that has not been sized yet is centred by its size hint.
        const QSize tam = forma.size().isValid() ? forma.size() : forma.sizeHint();
        forma.move(area.center() - QPoint(tam.width() / 2, tam.height() / 2));
    }
    if (soloLectura)
        for (QLineEdit* c : forma.findChildren<QLineEdit*>()) c->setReadOnly(true);
}

bool PideFecha(QString& variable, QWidget* padre) {
    QDate fecha;
    // Text that is not a date leaves fecha invalid, and the picker starts from its own default.
    if (rt::IsDate(variable.trimmed())) fecha = rt::CDate(variable.trimmed()).date();
    if (!dlg::PideFecha(fecha, padre) || !fecha.isValid()) return false;
    variable = rt::Format(QVariant(fecha), QStringLiteral("dd/mm/yyyy"));
    gFechaElegida = variable;
    return true;
}
