#pragma once
// "Repartos Pendientes": the program's start-up form and its one report. The
// operator gives a range of committed delivery dates, drivers and clients,
// picks the listing type and prints to the screen, the printer or a file that
// goes to the sending form.

#include <QList>
#include <QString>
#include <QWidget>

#include "platform/report_engine/servicio.h"

class QRadioButton;
class SkinFramework;
class TBarRep;

namespace report {

class RP_Tolvanes : public QWidget {
    Q_OBJECT
public:
    // Builds the form and runs its load (which starts the program).
    explicit RP_Tolvanes(QWidget* padre = nullptr);

    // Validates one field; a wrong one gets its notice and the focus back.
    // The verdict stays in CampoInvalido.
    void CampoValida(QWidget* campo);
    // True when every field is valid, checked in index order.
    bool Datosvalidos();
    // Runs the chosen listing to the engine's current destination.
    void ImprimirListado();

    // Event handlers.
    void Form_Load();
    void Form_Unload();
    void TBarRep1_ButtonClick(QString& clave);
    void txtfields_GotFocus(int Index);
    void txtfields_LostFocus(int Index);
    void txtfields_KeyDown(int Index, int& KeyCode, int Shift);
    void txtfields_KeyPress(int Index, int& KeyAscii);
    void txtfields_MouseDown(int Index, int Button, int Shift, int X, int Y);

    // Controls.
    TBarRep* TBarRep1 = nullptr;
    QList<QWidget*> TxtFields;
    QRadioButton* OptTipo[3]{};
    SkinFramework* SkinFramework1 = nullptr;

    // Form state.
    short IndiceCampoActual = 0;
    bool CampoInvalido = false;

    // The field with that data-field name (any case), or null.
    QWidget* CampoPorNombre(const QString& dataField) const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ConsultarCampo();
    void Avisa(const QString& mensaje, QWidget* campo);
    void EntregaAlFormularioEnvio();
    bool descargado_ = false;
    // The destination the toolbar chose for the next run.
    rpt::TrabajoImpresion trabajo_;
};

}  // namespace report
