#pragma once
// The report toolbar of the suite's report forms: screen, printer, send,
// lookup and close. Each button and its shortcut key raise ButtonClick with
// the action key: "PANTALLA", "IMPRESORA", "MENSAJE", "CONSULTAR", "CERRAR".
// Shortcut keys (virtual-key codes through ProcesaTecla, or pressed while the
// toolbar has the focus): F2 screen, F3 printer, F4 send, F5 lookup, Esc close.

#include <QMap>
#include <QString>
#include <QWidget>

class QToolButton;

class TBarRep : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool HabilitaConsulta READ HabilitaConsulta WRITE setHabilitaConsulta)
    Q_PROPERTY(int StyleBar READ StyleBar WRITE setStyleBar)
public:
    explicit TBarRep(QWidget* padre = nullptr);

    // The lookup action is offered.
    bool HabilitaConsulta() const { return habilitaConsulta_; }
    void setHabilitaConsulta(bool v);

    // 0: buttons with a raised frame; any other value: flat buttons.
    int StyleBar() const { return styleBar_; }
    void setStyleBar(int v);

    // Lets the toolbar act on its shortcut keys; true when the key was one.
    bool ProcesaTecla(int codigoTecla);

    // The action key a shortcut raises, or empty.
    static QString ClaveDeTecla(int codigoTecla);
    QToolButton* Boton(const QString& clave) const { return botones_.value(clave); }

signals:
    // The key may be changed by a handler; nothing reads it back.
    void ButtonClick(QString& clave);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Dispara(const QString& clave);
    QMap<QString, QToolButton*> botones_;
    bool habilitaConsulta_ = true;
    int styleBar_ = 0;
};
