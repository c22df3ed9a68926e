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

namespace rt { class Manejador; class ErrorEjecucion; }
namespace correo { struct ParteRelacionada; }
class QEventLoop;
struct DocumentoEnvio;
class QLineEdit;
class QWidget;
class VentanaEnviar;

// The sender account of a load (provider, login, password, display name, host
// of the provider "Otro", port, default sender address).
struct CuentaCorreoT {
    QString Servidor;
    QString Usuario;
    QString Password;
    QString Nombre;
    QString ServidorOtro;
    QString Puerto;
    QString De;
};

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

    // Opens each file of a ";"-separated list with its program.
    void AbrirAdjunto(const QString& QueArchivo, bool MostrarVentana);
    // Mails the HTML file `Arch` to the account `cuenta`: the form shown, modeless.
    void EnviarMail_Especial(const QString& cuenta, const QString& Arch);
    QString ColorARGB(const QString& Color);
    // One row of the send log v_ma_emailmov.
    void RegistrarEnvio(bool HayError, const QString& TextoError, const QString& CodigoActivador, bool esWhatsapp);
    // Marks the received mail UIDL as answered by Usuario.
    void ActualizaContestado(const QString& Usuario, const QString& UIDL, const QString& CuentaEmail);
    // A picture URL's file name decoded; "/" becomes "\" in Value, blanks "_" in the result.
    static QString GetStringFile(QString& Value, bool Force);
    // The account of the last load (read only).
    const CuentaCorreoT& CuentaCorreo() const { return CuentaCorreo_; }
    // Mails one voucher: by the type's active rule of v_ma_email (none: nothing
    // happens), or forced with default fields. The voucher is printed into the
    // mail folder and sent at once (the rule says without confirmation) or the
    // form is shown until the operator sends or closes it; PorPantalla prints it
    // to the screen only. cuenta and TC come back as the preparation left them
    // (a blank account becomes the voucher id). Not re-entrant: a call while
    // another one waits is refused with a notice.
    void VerificaeMail(QString& cuenta, QString& TC, const QString& IdComprobante, bool& PorPantalla, bool ForzarEnvio);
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
    void NombreArchivoDeURL(const QString& URL, QString& resultado);
    bool EnviarMensaje(rt::Manejador& h);
    int FalloEnvio(const rt::ErrorEjecucion& e);
    QString CuerpoHtml(QList<correo::ParteRelacionada>& partes);
    QString RutaImagenLocal(const QString& fuente) const;
    void EnvioExitoso();
    void EnvioFallido(const QString& TextoError);
    struct ReglaEnvio;
    bool PreparaNavegador(rt::Manejador& h);
    bool CargaFormularioEnvio(rt::Manejador& h, const DocumentoEnvio& d, const ReglaEnvio* regla, bool EnvioAutomatico);
    bool EsperaSalida(rt::Manejador& h);
    void AvisaSalida();
    void MostrarProgreso(int n);
    void AgregarEstado(const QString& texto);
    QWidget* CampoDe(const QString& dataField);
    CuentaCorreoT CuentaCorreo_;
    QString CarpetaEstilo;
    QString MensajeHtml;
    QString htmlVista_;  // the page the preview shows, as read from ArchivoWeb
    QEventLoop* espera_ = nullptr;  // the wait of VerificaeMail, while it runs
    bool enVerificaeMail_ = false;
    friend class VentanaEnviar;
    VentanaEnviar* forma_ = nullptr;
};
