#pragma once
// The sending form: one program-wide instance whose public variables are its
// calling protocol. Setting a variable does not load the form; the first touch
// of a control does, and the load consumes archAdjunto, ArchivoWeb,
// MostrarAntes and EnvioManual as they stand then (a ".RPT" attachment is
// exported to PDF). The variables keep their values across unloads.

#include <QDialog>
#include <QList>
#include <QString>
#include <memory>

class QLineEdit;
class QWidget;
class VentanaEnviar;

class FrmEnviar {
public:
    static FrmEnviar& Instancia();

    // ---- public variables ----
    QString IdEvento;
    bool desdeTablero = false;
    QString NroOT;
    bool seEnvio = false;
    bool MostrarAntes = false;
    QString ArchivoWeb;
    QString TC;
    QString IdComprobante;
    QString cuenta;
    bool EnvioManual = false;
    QString archAdjunto;
    QString pTC;
    QString pIDCPTE;
    bool pSalir = false;

    // ---- controls (each touch loads the form) ----
    QList<QWidget*> txtfields();
    QLineEdit* txtAttach();
    QDialog& Ventana();

    bool Cargado() const { return forma_ != nullptr; }
    // Shows the form modally; returns when it is closed.
    int MostrarModal();
    // Form_Unload: however the form is closed.
    void Descargar();

    // Opens a file with its program.
    void AbrirAdjunto(const QString& QueArchivo, bool MostrarVentana);
    // Kept for callers; it has nothing to remove.
    void Rtf_Html_EliminarTemp(const QString& ruta) {}

    // Event handlers, reachable by the form's buttons and keys.
    void Form_KeyDown(int KeyCode, int Shift);
    void cmdSend_Click();
    void cmdEnviarWhatsapp_Click();
    void CmdConsultar_Click();
    void cmdConsultarContacto_Click();
    void cmdExit_Click();
    void cmdSalir_Click();
    void cmdBrowse_Click();
    void CmdAbrir_Click();
    void optMetodoEnvio_Click(int Index);

private:
    FrmEnviar() = default;
    void Cargar();
    void Form_Load();
    void CargarCuentaCorreo();
    void DisenoMensaje();
    friend class VentanaEnviar;
    VentanaEnviar* forma_ = nullptr;
};
