// The sending form: its load and unload, keys, attachment field, recipient lookup and send log.
#include "messaging/frmenviar.h"

#include "core/archivos.h"
#include "core/errores.h"
#include "core/globales.h"
#include "core/servicios.h"
#include "data/db_dll.h"
#include "messaging/emailaux.h"
#include "messaging/envio_en_curso.h"
#include "messaging/ventana_enviar.h"
#include "platform/dialogs.h"
#include "platform/documento_html.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/formulario.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/teclas.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/shell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextBrowser>
#include <optional>

using core::Consultas, core::FechaServidor, core::GTratamientoErrores, core::ManejadorErrores, core::gUsuarioLogeado;
using data::Ajustes, data::NombreEjecutable, data::gBaseDatos;

namespace messaging {

// Created on the first call and kept for the whole program; only the window behind forma_ is made
// and destroyed, so the public variables survive every unload.
FrmEnviar& FrmEnviar::Instancia() {
    static FrmEnviar f;
    return f;
}

// The window is made and Form_Load run only when no window exists, so the variables Form_Load
// reads must be set before the first control is touched.
void FrmEnviar::Cargar() {
    if (forma_) return;
    forma_ = new VentanaEnviar(*this);
    Form_Load();
}

QList<QWidget*> FrmEnviar::txtfields() {
    Cargar();
    return forma_->txtfields;
}

QLineEdit* FrmEnviar::txtAttach() {
    Cargar();
    return forma_->txtAttach;
}

QDialog& FrmEnviar::Ventana() {
    Cargar();
    return *forma_;
}

int FrmEnviar::MostrarModal() {
    Cargar();
    // Descargar inside the modal loop nulls forma_ and schedules the window's deletion; the
    // guarded pointer is then null or differs from forma_, which tells that the unload already
    // ran.
    QPointer<VentanaEnviar> v(forma_);
    const int r = dlg::MostrarModal(*forma_);
    // A responder or a window manager may end the dialog without the unload.
    if (v && v == forma_ && !v->isVisible()) Descargar();
    return r;
}

void FrmEnviar::Form_Load() {
    VentanaEnviar& f = *forma_;
    const auto campo = [&](const QString& nombre) {
        return Controles::Campo(f.txtfields, gControles().IndiceControl(nombre, f.txtfields));
    };
    // Only an attachment whose name holds ".RPT" is exported; the steps below run in order and
    // share pdf and exportado.
    if (rt::InStr(archAdjunto, QStringLiteral(".RPT")) > 0) {
        QString pdf;
        bool exportado = false;
        rt::IgnorarCadaPaso({
            [&] {
                QString extension = QStringLiteral("PDF");
                pdf = ArchivoTemporal(QString(), extension);
            },
            [&] { exportado = ExportarArchivo(archAdjunto, pdf, kFormatoPDF); },
            [&] {
                // A PDF that could not be made is neither left behind empty nor named
                // as the attachment (the export has told the operator, and the report
                // form does not show the form without a document).
                if (!exportado) {
                    // Removes the file ArchivoTemporal reserved only while it is still empty; a
                    // file that got content stays on disk, though it is no longer named.
                    if (QFileInfo(pdf).size() == 0) QFile::remove(pdf);
                    pdf.clear();
                }
                // From here the attachment names the PDF, or nothing, so a later load does not
                // export it again.
                archAdjunto = pdf;
                f.txtAttach->setText(pdf);
            },
            [&] {
                QWidget* mensaje = campo(QStringLiteral("Mensaje"));
                if (Controles::Texto(mensaje).trimmed().isEmpty()) {
                    const QString programa = NombreEjecutable().trimmed();
                    // The default text is the setting "UM_" + database user + program name: user
                    // U1 in program P reads key "UM_U1P".
                    Controles::FijaTexto(mensaje, servicios::De<Ajustes>().Cfg(QStringLiteral("UM_") +
                                                                          gBaseDatos().gUsuario.trimmed() + programa));
                }
            },
            [&] {
                QWidget* mensaje = campo(QStringLiteral("Mensaje"));
                // Still empty: two line breaks, then the trimmed setting "Nombre".
                if (Controles::Texto(mensaje).trimmed().isEmpty())
                    Controles::FijaTexto(mensaje, QStringLiteral("\r\n\r\n") + servicios::De<Ajustes>().Cfg(QStringLiteral("Nombre")).trimmed());
            },
        });
    }
    // The account is loaded after the attachment step, and its default sender fills "De" only when
    // the field is blank.
    rt::Ignorar([&] { CargarCuentaCorreo(); });
    rt::Ignorar([&] {
        QWidget* de = campo(QStringLiteral("De"));
        if (Controles::Texto(de).trimmed().isEmpty()) Controles::FijaTexto(de, CuentaCorreo_.De);
    });
}

void FrmEnviar::DisenoMensaje() {
    VentanaEnviar& f = *forma_;
    // gDestinatarios becomes one empty entry, keeping index 0 empty for the list a lookup appends
    // from index 1.
    rt::IgnorarCadaPaso({
        [&] { PreparaFormulario(f, false); },
        [&] { gDestinatarios = QStringList{QString()}; },
        [&] { f.WebBrowser1->setAcceptDrops(false); },
        [&] {
            // Cleared first so a page of an earlier design does not remain; the preview is shown
            // only with both a page file and MostrarAntes.
            htmlVista_.clear();
            if (!ArchivoWeb.isEmpty() && MostrarAntes) {
                f.WebBrowser1->show();
                htmlVista_ = DocumentoHtml::LeeArchivo(ArchivoWeb);
                // Relative links of the page, such as its pictures or style sheet, resolve from
                // the page's own folder.
                f.WebBrowser1->setSearchPaths({QFileInfo(ArchivoWeb).absolutePath()});
                f.WebBrowser1->setHtml(htmlVista_);
            }
        },
        [&] {
            // Runs after the show step, so EnvioManual hides the preview even when MostrarAntes
            // showed it.
            if (ArchivoWeb.isEmpty() || EnvioManual) f.WebBrowser1->hide();
        },
        [&] {
            QWidget* mensaje = Controles::Campo(f.txtfields, 3);
            const bool vista = !f.WebBrowser1->isHidden();
            // For program QuenMar only a visible preview gets at least 364 pixels; for any other,
            // the message field is 84 high beside a preview and at least 250, unbounded, without
            // one.
            if (rt::IgualTexto(NombreEjecutable(), QStringLiteral("QuenMar"))) {
                if (vista) f.WebBrowser1->setMinimumHeight(364);
            } else {
                mensaje->setMinimumHeight(vista ? 84 : 250);
                mensaje->setMaximumHeight(vista ? 84 : QWIDGETSIZE_MAX);
            }
        },
    });
}

void FrmEnviar::Descargar() {
    pSalir = true;
    EnvioManual = false;
    rt::Ignorar([&] { Rtf_Html_EliminarTemp(ArchivoWeb); });
    if (!forma_) return;
    VentanaEnviar* f = forma_;
    // forma_ is cleared before done(), so anything reached from the window's closing already sees
    // the form unloaded; the window is flagged descargando first.
    forma_ = nullptr;
    f->descargando = true;
    f->done(QDialog::Rejected);
    f->hide();
    // Deletion waits for the event loop, so a handler of this window that called Descargar still
    // runs on a live object; AvisaSalida comes only after forma_ no longer holds the window.
    f->deleteLater();
    AvisaSalida();
}

void FrmEnviar::Form_KeyDown(int KeyCode, int) {
    if (!forma_) return;
    // During a send only Esc counts: it cancels the send.
    if (EnvioEnCurso* envio = EnvioEnCurso::Actual()) {
        if (KeyCode == teclas::vbKeyEscape) envio->Cancelar();
        return;
    }
    // The first option button picks mail, otherwise the WhatsApp handlers run: F2 sends, F5 looks
    // up recipients, Esc leaves. Shift is not read.
    const bool email = forma_->optMetodoEnvio[0]->isChecked();
    switch (KeyCode) {
    case teclas::vbKeyF2: email ? cmdSend_Click() : cmdEnviarWhatsapp_Click(); break;
    case teclas::vbKeyF5: email ? CmdConsultar_Click() : cmdConsultarContacto_Click(); break;
    case teclas::vbKeyEscape: email ? cmdExit_Click() : cmdSalir_Click(); break;
    default: break;
    }
}

// Recipients from the mail list, several at once.
void FrmEnviar::CmdConsultar_Click() {
    if (!forma_) return;
    std::optional<QStringList> valores;
    try {
        valores = servicios::De<Consultas>().Varias(QStringLiteral("Select * from vt_e_mail order by razonsocial"),
                                                         QStringLiteral("email"));
    } catch (...) {
        // The form stays open; the operator learns why the list did not come up.
        GTratamientoErrores(rt::ComoError(std::current_exception()), 18, QStringLiteral("CmdConsultar_Click"));
        return;
    }
    QWidget* para = Controles::Campo(forma_->txtfields, 1);
    if (valores && !valores->isEmpty()) {
        // Index 0 stays empty: choosing a@x and b@y gives {"", "a@x", "b@y"} and the field shows
        // "Seleccion Multiple"; a single choice shows its address.
        gDestinatarios = QStringList{QString()} + *valores;
        Controles::FijaTexto(para, valores->size() == 1 ? valores->first() : QStringLiteral("Seleccion Multiple"));
    } else {
        // Nothing chosen or cancelled clears the field but leaves gDestinatarios as an earlier
        // lookup set it.
        Controles::FijaTexto(para, QString());
    }
}

void FrmEnviar::cmdExit_Click() {
    // During a send the button only cancels it; the form stays open.
    if (EnvioEnCurso* envio = EnvioEnCurso::Actual()) return envio->Cancelar();
    pSalir = true;
    EnvioManual = false;
    Descargar();
}

void FrmEnviar::cmdSalir_Click() { cmdExit_Click(); }

void FrmEnviar::cmdBrowse_Click() {
    if (!forma_) return;
    try {
        DialogoArchivos d;
        d.Filtro = QStringLiteral("All Files (*.*)|*.*|HTML Files (*.htm;*.html;*.shtml)|*.htm;*.html;*.shtml|"
                                  "Images (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif");
        d.IndiceFiltro = 1;
        d.TituloDialogo = QStringLiteral("Select File Attachment(s)");
        d.CancelaError = true;
        d.MostrarAbrir(forma_);
        // One file, or a folder followed by several names, separated by NUL.
        const QStringList partes = d.NombreArchivo.split(QChar(0));
        if (d.NombreArchivo.isEmpty() || partes.isEmpty()) return;
        QStringList rutas;
        if (partes.size() == 1) {
            rutas << partes[0];
        } else {
            // Several names: each is joined to the folder, e.g. {"C:\d", "a.txt", "b.txt"} gives
            // the folder through BarraFinal plus "a.txt", then plus "b.txt".
            const QString carpeta = gUtilGeneral().BarraFinal(partes[0]);
            for (int i = 1; i < partes.size(); ++i) rutas << carpeta + partes[i];
        }
        QLineEdit* adjunto = forma_->txtAttach;
        for (const QString& r : rutas) adjunto->setText(adjunto->text().isEmpty() ? r : adjunto->text() + QLatin1Char(';') + r);
    } catch (...) {
        const rt::ErrorEjecucion e = rt::ComoError(std::current_exception());
        dlg::MsgBox(e.Description, dlg::vbCritical, QStringLiteral("Error"));
    }
}

void FrmEnviar::CmdAbrir_Click() {
    if (!forma_) return;
    try {
        AbrirAdjunto(forma_->txtAttach->text(), true);
    } catch (...) {
        const rt::ErrorEjecucion e = rt::ComoError(std::current_exception());
        dlg::MsgBox(e.Description, dlg::vbCritical, QStringLiteral("Error"));
    }
}

void FrmEnviar::AbrirAdjunto(const QString& QueArchivo, bool MostrarVentana) {
    // Each file of the list on its own; the desktop opens the path itself, no
    // shell sees it, so it needs no quotes.
    for (const QString& pieza : QueArchivo.split(QLatin1Char(';'))) {
        const QString ruta = pieza.trimmed();
        if (!ruta.isEmpty()) servicios::De<Escritorio>().AbrirArchivo(ruta, MostrarVentana);
    }
}

QString FrmEnviar::ColorARGB(const QString& Color) { return messaging::ColorARGB(Color); }

// Goes through txtfields, so looking up a field loads the form when it is not loaded.
QWidget* FrmEnviar::CampoDe(const QString& dataField) {
    const QList<QWidget*> c = txtfields();
    return Controles::Campo(c, gControles().IndiceControl(dataField, c));
}

void FrmEnviar::MostrarProgreso(int n) {
    if (forma_) forma_->lblProgress->setText(QString::number(n) + QLatin1Char('%'));
}

void FrmEnviar::AgregarEstado(const QString& texto) {
    if (!forma_) return;
    QListWidget* l = forma_->lstStatus;
    l->addItem(texto);
    // The new last row is made current and scrolled into view, then the selection is cleared so no
    // row stays highlighted.
    l->setCurrentRow(l->count() - 1);
    l->scrollToItem(l->item(l->count() - 1));
    l->clearSelection();
}

void FrmEnviar::EnviarMail_Especial(const QString& cuenta_, const QString& Arch) {
    // The working folder, through BarraFinal, is where GeneraEstiloCSS writes the style sheet
    // further down.
    CarpetaEstilo = gUtilGeneral().BarraFinal(gSistema().CarpetaTrabajo());
    MostrarAntes = true;
    ArchivoWeb = Arch;
    QString destinatario;
    {
        db::Recordset rs;
        // The recipient is the "Mail" of the additional account whose CODIGO is cuenta_; an
        // unknown account leaves it empty. Each recordset is closed whether found or not.
        if (gBaseDatos().ExisteEnTabla(QStringLiteral("MA_CUENTASADIC"), cuenta_, QStringLiteral("CODIGO"), &rs))
            destinatario = gUtilGeneral().NoNuloTexto(rs(QStringLiteral("Mail")).Value());
        gBaseDatos().CierraRecordset(rs);
    }
    {
        db::Recordset rs;
        // The sender is the "email_usuario" of the row whose nombre is the database user; with no
        // row "De" is left as it was.
        if (gBaseDatos().ExisteEnTabla(QStringLiteral("ta_usuarios"), gBaseDatos().gUsuario, QStringLiteral("nombre"), &rs)) {
            const QString de = gUtilGeneral().NoNuloTexto(rs(QStringLiteral("email_usuario")).Value());
            Controles::FijaTexto(CampoDe(QStringLiteral("De")), de);
        }
        gBaseDatos().CierraRecordset(rs);
    }
    // Without a file the call ends here: the form is not shown, though filling "De" may already
    // have loaded it.
    if (Arch.isEmpty()) return;
    QFile f(Arch);
    // Opened only to check that the file can be read; failure throws ArchivoNoEncontrado with the
    // path.
    if (!f.open(QIODevice::ReadOnly))
        throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se encontró el archivo: ") + Arch);
    QString texto = DocumentoHtml::LeeArchivo(Arch);
    // Line breaks are removed, so the HTML goes into the message field as a single line.
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    GeneraEstiloCSS(CarpetaEstilo);
    txtAttach()->setText(Arch);
    Controles::FijaTexto(CampoDe(QStringLiteral("Mensaje")), texto);
    Controles::FijaTexto(CampoDe(QStringLiteral("Para")), destinatario);
    // Modeless: show() returns at once and the call ends with the form open.
    forma_->setModal(false);
    forma_->show();
}

void FrmEnviar::RegistrarEnvio(bool HayError, const QString& TextoError, const QString& CodigoActivador, bool esWhatsapp) {
    db::Recordset rs;
    rt::Manejador h = ManejadorErrores();
    // Reads a mail field through CampoDe, which loads the form when it is not loaded.
    const auto texto = [&](const char* campo) { return Controles::Texto(CampoDe(QString::fromLatin1(campo))); };
    QString paraWhatsapp, mensajeWhatsapp;
    if (esWhatsapp && forma_) {
        paraWhatsapp = forma_->txtParaWhatsapp->text();
        // Blanks, dashes and slashes are removed before LimpiaTexto: "11 4-5/6" becomes "11456".
        for (const char* c : {" ", "-", "/"}) paraWhatsapp.remove(QString::fromLatin1(c));
        paraWhatsapp = gUtilGeneral().LimpiaTexto(paraWhatsapp);
        mensajeWhatsapp = forma_->txtMensajeWhatsapp->toPlainText();
    }
    // A failure is logged as one, with its text (the column holds 250 characters).
    const QString estado = HayError ? (QStringLiteral("ERROR: ") + TextoError).left(250) : QStringLiteral("OK");
    // One step per column; WhatsApp rows log the logged-in user as sender, a fixed subject, no
    // attachment and "Whatsapp" as account, while Tipo is "E" for both channels.
    h.Todos({
        [&] { gBaseDatos().AbrirRecordset(QStringLiteral("select top 1 * from v_ma_emailmov"), rs, nullptr, 2, 3, -1); },
        [&] { rs.AddNew(); },
        [&] { rs(QStringLiteral("De")) = esWhatsapp ? gUsuarioLogeado : texto("De"); },
        [&] { rs(QStringLiteral("Para")) = esWhatsapp ? paraWhatsapp : texto("Para"); },
        [&] { rs(QStringLiteral("Asunto")) = esWhatsapp ? QStringLiteral("Enviado Via Whatsapp") : texto("Asunto"); },
        [&] { rs(QStringLiteral("mensaje")) = esWhatsapp ? mensajeWhatsapp : texto("Mensaje"); },
        [&] { rs(QStringLiteral("Adjunto")) = esWhatsapp ? QString() : (forma_ ? forma_->txtAttach->text() : QString()); },
        [&] { rs(QStringLiteral("CodigoActivador")) = CodigoActivador; },
        [&] { rs(QStringLiteral("FechaHora")) = FechaServidor(); },
        [&] { rs(QStringLiteral("Usuario")) = gUsuarioLogeado; },
        [&] { rs(QStringLiteral("TC")) = TC; },
        [&] { rs(QStringLiteral("IdComprobante")) = IdComprobante; },
        [&] { rs(QStringLiteral("Status")) = estado; },
        [&] { rs(QStringLiteral("cuenta")) = cuenta; },
        [&] { rs(QStringLiteral("CuentaEmail")) = esWhatsapp ? QStringLiteral("Whatsapp") : CuentaCorreo_.Usuario; },
        [&] { rs(QStringLiteral("Tipo")) = QStringLiteral("E"); },
        [&] { rs.Update(); },
    });
    rt::Ignorar([&] { gBaseDatos().CierraRecordset(rs); });
}

}  // namespace messaging
