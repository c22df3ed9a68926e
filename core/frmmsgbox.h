#pragma once
// A small modal notice with one button that can close itself after some
// seconds, so that a confirmation does not stop the operator's work.
//   FrmMsgBox& f = gFrmMsgBox();
//   f.Titulo = "Aviso del mail"; f.mensaje = "Mensaje Enviado correctamente"; f.Espera = 3;
//   f.Mostrar();

#include <QDialog>
#include <QString>
#include <QTimer>

class QLabel;
class QPushButton;

namespace core {

class FrmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsgBox(QWidget* padre = nullptr);

    QString Titulo;
    QString mensaje;
    int Espera = 0;  // seconds before it closes itself; 0 or less: until the button

    // Shows the box modally with the current Titulo and mensaje; returns when it
    // closed itself (it stays loaded) or the operator pressed the button.
    void Mostrar();
    // Takes Titulo and mensaje into the box at once.
    void ActualizarLeyenda();
    bool Cargado() const { return cargado_; }

    QLabel* LblMensaje() const { return lblMensaje_; }
    QPushButton* CmdAceptar() const { return cmdAceptar_; }

    // The length of one second of Espera, in milliseconds (tests shorten it).
    int MilisegundosPorSegundo = 1000;

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void cmdAceptar_Click();
    void Form_Load();
    void cierreTemporizado();

    QLabel* lblMensaje_;
    QPushButton* cmdAceptar_;
    QTimer espera_;
    bool cargado_ = false;
};

// The program-wide instance, created on first use.
FrmMsgBox& gFrmMsgBox();

}  // namespace core
