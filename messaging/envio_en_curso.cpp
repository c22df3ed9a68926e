#include "messaging/envio_en_curso.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>

namespace messaging {

namespace {
EnvioEnCurso*& actual() {
    static EnvioEnCurso* e = nullptr;
    return e;
}
}  // namespace

EnvioEnCurso::EnvioEnCurso(QListWidget* estado, QLabel* progreso) : estado_(estado), progreso_(progreso) {
    anterior_ = actual();
    actual() = this;
    desde_.start();
}

EnvioEnCurso::~EnvioEnCurso() {
    actual() = anterior_;
    if (progreso_) progreso_->clear();
}

EnvioEnCurso* EnvioEnCurso::Actual() { return actual(); }

std::function<bool(const QString&)> EnvioEnCurso::Avance() {
    return [this](const QString& espera) { return Muestra(espera); };
}

bool EnvioEnCurso::Muestra(const QString& espera) {
    if (espera != ultimo_) {
        ultimo_ = espera;
        desde_.restart();
        if (estado_) {
            // One line per step: a new step adds its line, the KB count of the
            // data step replaces its own.
            const bool mismoPaso = estado_->count() > 0 && estado_->item(estado_->count() - 1)->text().section(QLatin1Char('('), 0, 0) ==
                                                              espera.section(QLatin1Char('('), 0, 0);
            if (mismoPaso) estado_->item(estado_->count() - 1)->setText(espera);
            else estado_->addItem(espera);
            estado_->scrollToBottom();
        }
    }
    // The seconds the current step has waited, beside the list.
    if (progreso_) progreso_->setText(QStringLiteral("%1 s").arg(desde_.elapsed() / 1000));
    QCoreApplication::processEvents();
    return !cancelado_;
}

}  // namespace messaging
