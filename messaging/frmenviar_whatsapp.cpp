// The WhatsApp channel of the sending form: the document upload, its public link and the WhatsApp Web link.
#include "messaging/frmenviar.h"

#include "core/archivos.h"
#include "core/configuracion.h"
#include "core/errores.h"
#include "core/servicios.h"
#include "data/db_dll.h"
#include "data/instalacion.h"
#include "messaging/ventana_enviar.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/inhouse/windows1252.h"
#include "platform/shell.h"
#include "transfer/ejecutacomandoftp.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QUrl>

using core::CfgZQ, core::Consultas, core::ExisteArchivo, core::FechaServidor, core::GTratamientoErrores;
using data::AjustesInstalacion, data::Instalacion, data::gBaseDatos;
using transfer::EjecutaComandoFTP, transfer::TrabajoFTP;

// ---- document upload and public link ----------------------------------------

namespace messaging {

namespace {

// Name of the list file that is written in the data folder and handed to the FTP job as ARCHIVO.
// Each upload deletes it and writes it again, holding only the one file name to send.
const QString kListaSubida = QStringLiteral("ComandosI.txt");

// A new file `carpeta`/prefijo + SelloUnico + sufijo, created exclusively (never
// over another file, never through a link); its path, or empty when none could be made.
QString CreaArchivoUnico(const QString& carpeta, const QString& prefijo, const QString& sufijo, const QDateTime& momento,
                         QString* sello = nullptr) {
    // Up to eight stamps are tried, each with fresh random digits. A name that already exists is
    // retried with another stamp. An open that fails while no such file exists means the folder
    // cannot take the file, and the search ends at once.
    for (int intento = 0; intento < 8; ++intento) {
        const QString s = FrmEnviar::SelloUnico(momento);
        const QString ruta = QDir(carpeta).filePath(prefijo + s + sufijo);
        QFile f(ruta);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (sello) *sello = s;
            return ruta;
        }
        if (!f.exists()) break;  // not a clash: the folder cannot be written
    }
    return QString();
}

}  // namespace

// The moment as fourteen digits to the second, an underscore, then the 32-bit system random number
// as eight lower-case hex digits padded with zeros (0x1a2b gives "00001a2b"). Two calls in the
// same second differ only in the random part.
QString FrmEnviar::SelloUnico(const QDateTime& momento) {
    return momento.toString(QStringLiteral("yyyyMMddhhmmss")) + QLatin1Char('_') +
           QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

// One folder per client code and month, with a trailing slash: code "C1" gives
// DOC_ONLINE/C1/<yyyyMM>/. EnlacePublico uses the same yyyyMM of the same day, so the link points
// where the file was put.
QString FrmEnviar::CarpetaRemota(const QString& codigo, const QDate& dia) {
    return QStringLiteral("DOC_ONLINE/") + codigo + QLatin1Char('/') + dia.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/');
}

// Checked character by character. An empty code, any "..", a slash of either kind, whitespace, or
// a control or format character rejects it, so the code stays a single folder name.
bool FrmEnviar::CodigoClienteValido(const QString& codigo) {
    if (codigo.isEmpty() || codigo.contains(QLatin1String(".."))) return false;
    for (const QChar c : codigo)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isSpace() || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format)
            return false;
    return true;
}

// Uses the same code and yyyyMM month as CarpetaRemota, under /Clientes/ on the host. The file
// name is appended as given, with no percent-encoding.
QString FrmEnviar::EnlacePublico(const QString& host, const QString& codigo, const QDate& dia, const QString& nombre) {
    return QStringLiteral("http://") + host + QStringLiteral("/Clientes/") + codigo + QLatin1Char('/') +
           dia.toString(QStringLiteral("yyyyMM")) + QLatin1Char('/') + nombre;
}

// Writes one line encoded as Windows-1252 and ending in CRLF. NoAgrega true truncates the file,
// false appends to it. A file that cannot be opened, or any error thrown, is passed over silently.
void FrmEnviar::crearArchivo(const QString& Ruta, const QString& dato, bool NoAgrega) {
    rt::Ignorar([&] {
        QFile f(Ruta);
        if (!f.open(QIODevice::WriteOnly | (NoAgrega ? QIODevice::Truncate : QIODevice::Append))) return;
        f.write(w1252::Codifica(dato + QStringLiteral("\r\n")));
    });
}

// Copies the document under a unique name in the data folder, sends it by FTP to the client's
// monthly folder and sets LinkDocumento_. A failed copy or upload clears LinkDocumento_. The three
// configuration checks return before it is touched, so it keeps its earlier value.
void FrmEnviar::uploadAdjuntoWeb(QString& archivoOriginal, QString& NombreArchivo, QString& ext) {
    const AjustesInstalacion::Documentos& doc = Instalacion().documentos;
    QString codigo;
    rt::Ignorar([&] { codigo = CfgZQ(QStringLiteral("FTP_CODIGOCTA")); });
    if (rt::Trim(codigo).isEmpty()) {
        dlg::MsgBox(QStringLiteral("Debe configurar el codigo de cliente!\r\nComuniquese con Vexa Dor Plus."), dlg::vbInformation,
                    kAviso);
        return;
    }
    // The code becomes a folder of the server and a part of the public link.
    if (!CodigoClienteValido(codigo)) {
        dlg::MsgBox(QStringLiteral("El codigo de cliente no es valido!\r\nComuniquese con Vexa Dor Plus."), dlg::vbInformation,
                    kAviso);
        return;
    }
    if (rt::Trim(doc.servidorPublico).isEmpty()) {
        dlg::MsgBox(QStringLiteral("Debe configurar el servidor de documentos (repartos.conf, sección [Documentos])."),
                    dlg::vbInformation, kAviso);
        return;
    }
    if (NombreArchivo.isEmpty()) NombreArchivo = QStringLiteral("DOCUMENTO_TMP");
    // Dots are removed from the extension, so ".pdf" becomes "pdf" and the copy's name gets
    // exactly one dot before it.
    ext.remove(QLatin1Char('.'));
    const QString carpeta = CarpetaDatosPrograma();
    // A new name every time, made exclusively: a later upload never replaces a
    // document whose link has already gone out.
    QString copia;
    rt::Ignorar([&] {
        copia = CreaArchivoUnico(carpeta, NombreArchivo + QLatin1Char('_'), QLatin1Char('.') + ext, FechaServidor());
        if (copia.isEmpty()) return;
        QFile origen(archivoOriginal), destino(copia);
        bool ok = origen.open(QIODevice::ReadOnly) && destino.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // The copy goes in blocks of 1 MiB. An empty read counts as success only at the end of the
        // file. A short write or a failed read deletes the partial copy and clears copia, which
        // later skips the upload.
        while (ok && !origen.atEnd()) {
            const QByteArray bloque = origen.read(1 << 20);
            ok = !bloque.isEmpty() ? destino.write(bloque) == bloque.size() : origen.atEnd();
        }
        if (!ok) {
            destino.remove();
            copia.clear();
        }
    });
    const QString nombreCopia = QFileInfo(copia).fileName();
    QString host = doc.servidorPublico.trimmed();
    const QString servidorBase = gBaseDatos().gServidor;
    // The upload goes to servidorInterno when the database server matches one of
    // servidoresBaseInternos by IgualTexto and an internal server is set. The link below still
    // names servidorPublico.
    for (const QString& interno : doc.servidoresBaseInternos)
        if (rt::IgualTexto(interno, servidorBase) && !doc.servidorInterno.trimmed().isEmpty()) host = doc.servidorInterno.trimmed();
    const QDate hoy = QDate::currentDate();
    const QString lista = carpeta + kListaSubida;
    // The old list is deleted first and the name is then written in append mode, so the list holds
    // only this upload's file.
    rt::Ignorar([&] { if (ExisteArchivo(lista)) QFile::remove(lista); });
    QCoreApplication::processEvents();
    if (!nombreCopia.isEmpty()) crearArchivo(lista, nombreCopia, false);
    // By its values, not the command string: a ";" of the password survives.
    TrabajoFTP trabajo;
    trabajo.DOWNLOAD = QStringLiteral("NO");
    trabajo.PUERTO = doc.puertoFTP;
    trabajo.SERVER = host;
    trabajo.USUARIO = doc.usuarioFTP;
    trabajo.PASSWORD = doc.claveFTP;
    trabajo.ARCHIVO = kListaSubida;
    trabajo.DIRWEB = CarpetaRemota(codigo, hoy);
    trabajo.DIRDESTINO = carpeta;
    // bError starts true. A copy that was never made, or an exception swallowed by Ignorar,
    // therefore counts as a failed upload.
    bool bError = true;
    if (!nombreCopia.isEmpty()) rt::Ignorar([&] { EjecutaComandoFTP(trabajo, bError); });
    QCoreApplication::processEvents();
    if (bError) {
        LinkDocumento_.clear();
        return;
    }
    // After a successful upload the local copy is deleted. The link is built on the public host
    // even when the file went to the internal one.
    QFile::remove(copia);
    LinkDocumento_ = EnlacePublico(doc.servidorPublico.trimmed(), codigo, hoy, nombreCopia);
}

// ---- WhatsApp channel -----------------------------------------------------------

QString FrmEnviar::NumeroWhatsapp(const QString& numero) {
    // Spaces, hyphens, slashes and plus signs are stripped before LimpiaTexto. The "549" prefix is
    // added only when missing, so a number that already starts with it is not prefixed twice. The
    // result always begins with "+".
    QString n = numero;
    for (const char* c : {" ", "-", "/", "+"}) n.remove(QString::fromLatin1(c));
    n = gUtilGeneral().LimpiaTexto(n);
    if (!n.startsWith(QStringLiteral("549"))) n.prepend(QStringLiteral("549"));
    return QLatin1Char('+') + n;
}

QUrl FrmEnviar::EnlaceWhatsapp(const QString& host, const QString& numero, const QString& mensaje) {
    QString texto = mensaje;
    // Every kind of line break becomes a single "\n" before encoding, so a CRLF goes out as one
    // break and not as two characters.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    texto.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    texto.replace(QChar::LineSeparator, QLatin1Char('\n'));
    // Everything but the unreserved characters is encoded, so "&", "#", "+" and
    // "%" reach the message as typed.
    const QByteArray url = QByteArrayLiteral("https://") + QUrl::toAce(host) + QByteArrayLiteral("/send?phone=") +
                           QUrl::toPercentEncoding(numero) + QByteArrayLiteral("&text=") + QUrl::toPercentEncoding(texto);
    // The bytes are already percent-encoded and are parsed strictly. toAce has put the host in its
    // ASCII form.
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

void FrmEnviar::MuestraEspera(bool visible) {
    if (!forma_) return;
    forma_->frmEspera->setVisible(visible);
    // Only events other than user input are processed, so the notice is painted before the upload
    // blocks while clicks and keys wait.
    if (visible) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void FrmEnviar::AgregaLinkAlMensaje() {
    // Runs only after a successful upload. The link goes on a new line after whatever the message
    // already holds.
    if (!forma_ || LinkDocumento_.isEmpty()) return;
    QPlainTextEdit* m = forma_->txtMensajeWhatsapp;
    m->setPlainText(m->toPlainText() + QStringLiteral("\nLink del documento : ") + LinkDocumento_);
}

// Index 1 chooses WhatsApp and any other index chooses e-mail. setChecked does not emit clicked,
// so this handler does not call itself again. With an attachment present, it is uploaded while the
// wait notice shows. The message is then replaced by the Asunto field and the link is appended.
void FrmEnviar::optMetodoEnvio_Click(int Index) {
    Cargar();
    VentanaEnviar& f = *forma_;
    f.optMetodoEnvio[Index == 1 ? 1 : 0]->setChecked(true);
    if (Index != 1) {
        f.setWindowTitle(QStringLiteral("Formulario Envio de eMail"));
        f.frameWhatsapp->hide();
        f.Frame5->show();
        f.Frame3->show();
        f.Frame4->show();
        return;
    }
    f.frameWhatsapp->show();
    f.Frame5->hide();
    f.Frame3->hide();
    f.Frame4->hide();
    f.setWindowTitle(QStringLiteral("Formulario Envio de Whatsapp"));
    MuestraEspera(true);
    if (!rt::Trim(archAdjunto).isEmpty()) {
        const QString fecha = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QString nombre, ext;
        // A non-empty TC names the upload TC followed by IdComprobante and makes it a PDF.
        if (!TC.isEmpty()) {
            nombre = TC + IdComprobante;
            ext = QStringLiteral("PDF");
        } else if (rt::InStr(rt::Trim(archAdjunto), QStringLiteral(".pdf")) > 0) {
            nombre = fecha;
            ext = QStringLiteral("PDF");
        } else {
            // Otherwise only the part before the first ";" is kept, written back into archAdjunto
            // itself, and uploaded as HTML named by the date.
            const qsizetype p = archAdjunto.indexOf(QLatin1Char(';'));
            if (p >= 0) archAdjunto = archAdjunto.left(p);
            nombre = fecha;
            ext = QStringLiteral("HTML");
        }
        uploadAdjuntoWeb(archAdjunto, nombre, ext);
    }
    if (!forma_) return;  // closed while the upload let events through
    MuestraEspera(false);
    // The text is replaced, not appended, so every switch to WhatsApp starts again from the
    // subject plus the link.
    forma_->txtMensajeWhatsapp->setPlainText(rt::Trim(Controles::Texto(CampoDe(QStringLiteral("Asunto")))));
    AgregaLinkAlMensaje();
}

void FrmEnviar::cmdConsultarContacto_Click() {
    if (!forma_) return;
    QString valor;
    try {
        // The number field gets the telefono column from Consultas::Una over the contacts whose
        // cuentarel equals cuenta, quoted by SQLValue and ordered by name. An exception goes to
        // GTratamientoErrores and leaves the field as it was.
        valor = servicios::De<Consultas>().Una(
            QStringLiteral("select nombre_y_apellido,telefono From ma_contactos where cuentarel=") +
                gBaseDatos().SQLValue(cuenta).toString() + QStringLiteral(" order by nombre_y_apellido "),
            QStringLiteral("telefono"));
    } catch (...) {
        GTratamientoErrores(rt::ComoError(std::current_exception()), 18, QStringLiteral("cmdConsultarContacto_Click"));
        return;
    }
    if (forma_) forma_->txtParaWhatsapp->setText(valor);
}

void FrmEnviar::cmdEnviarWhatsapp_Click() {
    if (!forma_) return;
    const QString numero = forma_->txtParaWhatsapp->text();
    const QString mensaje = forma_->txtMensajeWhatsapp->toPlainText();
    if (rt::Trim(numero).isEmpty()) {
        dlg::MsgBox(QStringLiteral("Debe informar el número de contacto"), dlg::vbInformation, kAviso);
        return;
    }
    if (rt::Trim(mensaje).isEmpty()) {
        dlg::MsgBox(QStringLiteral("Debe informar el mensaje a enviar"), dlg::vbInformation, kAviso);
        return;
    }
    // The number is normalised by NumeroWhatsapp, and the host is servidorWhatsapp of the
    // installation's documentos settings.
    const QUrl url = EnlaceWhatsapp(Instalacion().documentos.servidorWhatsapp, NumeroWhatsapp(numero), mensaje);
    bool abierto = false;
    rt::Ignorar([&] { abierto = servicios::De<Escritorio>().AbrirURL(url); });
    if (!abierto) {
        // Nothing was opened: the operator is told and the log says so, instead
        // of recording a send that never happened.
        const QString motivo = QStringLiteral("No se pudo abrir WhatsApp Web en el navegador.");
        dlg::MsgBox(motivo + QStringLiteral("\r\nVerifique que haya un navegador predeterminado."), dlg::vbCritical, kAviso);
        RegistrarEnvio(true, motivo, QString(), true);
        return;
    }
    // The send is recorded once AbrirURL reported success, and pSalir is set only on this path.
    RegistrarEnvio(false, QString(), QString(), true);
    pSalir = true;
}

}  // namespace messaging
