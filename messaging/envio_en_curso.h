#pragma once
// A mail on its way out of the sending form: the form keeps answering while
// the mail component works, its progress area says what the send waits for,
// and Esc or the exit button cancels the send instead of closing the form.
//   EnvioEnCurso envio(lstStatus, lblProgress);
//   conf.avance = envio.Avance();
//   correo::Enviar(conf, m);       // throws when cancelled
//   ...
//   if (EnvioEnCurso* e = EnvioEnCurso::Actual()) { e->Cancelar(); return; }   // Esc

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>

class QLabel;
class QListWidget;

namespace messaging {

class EnvioEnCurso {
public:
    EnvioEnCurso(QListWidget* estado, QLabel* progreso);
    ~EnvioEnCurso();
    EnvioEnCurso(const EnvioEnCurso&) = delete;
    EnvioEnCurso& operator=(const EnvioEnCurso&) = delete;

    // The send under way, or null.
    static EnvioEnCurso* Actual();
    void Cancelar() { cancelado_ = true; }
    bool Cancelado() const { return cancelado_; }
    // The mail component's progress function: shows the text, lets the
    // operator's events through, and answers false once cancelled.
    std::function<bool(const QString&)> Avance();

private:
    bool Muestra(const QString& espera);

    QPointer<QListWidget> estado_;
    QPointer<QLabel> progreso_;
    QString ultimo_;
    QElapsedTimer desde_;
    bool cancelado_ = false;
    EnvioEnCurso* anterior_ = nullptr;
};

}  // namespace messaging
