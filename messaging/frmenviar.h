#pragma once
// The sending form: one program-wide instance whose public variables are its
// calling protocol. Setting a variable does not load the form; the first touch
// of a control does, and the load consumes archAdjunto, ArchivoWeb,
// MostrarAntes and EnvioManual as they stand then (a ".RPT" attachment is
// exported to PDF). The variables keep their values across unloads.

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>
#include <memory>

namespace rt { class Manejador; class ErrorEjecucion; }
namespace correo { struct ParteRelacionada; struct Configuracion; }
class QLabel;
class QEventLoop;
class QLineEdit;
class QWidget;

namespace messaging {

struct ServidorSmtp;
struct DocumentoEnvio;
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

    // ---- document upload and public link ----
    // Copies the document beside the program under a new unique name, lists it
    // in ComandosI.txt and has the batch FTP runner put it into
    // DOC_ONLINE/<customer code>/<yyyymm>/ on the document server; the public
    // link of a successful upload is then in LinkDocumento. An empty NombreArchivo
    // becomes "DOCUMENTO_TMP" and the dots of ext are removed, in the caller's
    // variables too.
    void uploadAdjuntoWeb(QString& archivoOriginal, QString& NombreArchivo, QString& ext);
    // Writes `dato` and CR LF to `Ruta` (Windows-1252): replacing the file with
    // NoAgrega, appending otherwise. Errors are ignored.
    static void crearArchivo(const QString& Ruta, const QString& dato, bool NoAgrega);
    // The public link of the last successful upload; empty after a failed one.
    const QString& LinkDocumento() const { return LinkDocumento_; }

    // ---- pictures ----
    // Loads the picture file into the picture box (a missing file changes nothing).
    void AsignarFoto(const QString& Imagen);
    // Makes the thumbnail of the saved picture Tmp (stamp id), uploads it and
    // sets Tmp to the thumbnail's path.
    void GeneraThumb(QString& Tmp, QString& id);
    // Paints the picture fitted and centred into the box (a smaller one in its own size).
    static void Escalar_Imagen(const QImage& Img1, QLabel* Destino);
    // The picture the form holds (the last one pasted or picked).
    QImage ImagenActual() const;

    // ---- rules of the WhatsApp channel and the names (pure) ----
    // yyyyMMddhhmmss of the time, "_" and 8 random hexadecimal digits: no two
    // files of one second share it.
    static QString SelloUnico(const QDateTime& momento);
    // "DOC_ONLINE/<code>/<yyyymm>/".
    static QString CarpetaRemota(const QString& codigo, const QDate& dia);
    // A customer code that names one folder: no "/", "\\", "..", blanks or control characters.
    static bool CodigoClienteValido(const QString& codigo);
    // "http://<host>/Clientes/<code>/<yyyymm>/<name>".
    static QString EnlacePublico(const QString& host, const QString& codigo, const QDate& dia, const QString& nombre);
    // Blanks, "-", "/" and "+" removed, control characters dropped, "549" put in
    // front unless it starts so, then "+".
    static QString NumeroWhatsapp(const QString& numero);
    // https://<host>/send?phone=<number>&text=<message>, both percent-encoded as
    // UTF-8 (line breaks as %0A).
    static QUrl EnlaceWhatsapp(const QString& host, const QString& numero, const QString& mensaje);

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
    void cmdPegar_Click();
    void CmdBuscar_Click();
    void cmdAbrirImg_Click();
    void imglogo_DblClick();

private:
    FrmEnviar() = default;
    // The form and its state (frmenviar.cpp; the window in ventana_enviar.cpp).
    void Cargar();
    void Form_Load();
    void DisenoMensaje();
    void MostrarProgreso(int n);
    void AgregarEstado(const QString& texto);
    QWidget* CampoDe(const QString& dataField);
    // The mail channel (frmenviar_correo.cpp).
    void CargarCuentaCorreo();
    void NombreArchivoDeURL(const QString& URL, QString& resultado);
    bool EnviarMensaje(rt::Manejador& h);
    correo::Configuracion ConfiguracionSmtp(const messaging::ServidorSmtp& smtp) const;
    QString RemitenteDelMensaje();
    QStringList AdjuntosDelMensaje() const;
    bool ResultadoEnvio(rt::Manejador& h, bool enviado);
    int FalloEnvio(const rt::ErrorEjecucion& e);
    QString CuerpoHtml(QList<correo::ParteRelacionada>& partes);
    QString RutaImagenLocal(const QString& fuente) const;
    void EnvioExitoso();
    void EnvioFallido(const QString& TextoError);
    // The WhatsApp channel (frmenviar_whatsapp.cpp) and its pictures (frmenviar_imagenes.cpp).
    void MuestraEspera(bool visible);
    void AgregaLinkAlMensaje();
    QString GuardaImagenTemporal(const QString& id);
    // Voucher mailing (frmenviar_comprobantes.cpp).
    struct ReglaEnvio;
    bool PreparaNavegador(rt::Manejador& h);
    bool CargaFormularioEnvio(rt::Manejador& h, const DocumentoEnvio& d, const ReglaEnvio* regla, bool EnvioAutomatico);
    bool EsperaSalida(rt::Manejador& h);
    void AvisaSalida();

    CuentaCorreoT CuentaCorreo_;
    QString CarpetaEstilo;
    QString MensajeHtml;
    QString htmlVista_;  // the page the preview shows, as read from ArchivoWeb
    QString LinkDocumento_;
    QEventLoop* espera_ = nullptr;  // the wait of VerificaeMail, while it runs
    bool enVerificaeMail_ = false;
    friend class VentanaEnviar;
    VentanaEnviar* forma_ = nullptr;
};

}  // namespace messaging
