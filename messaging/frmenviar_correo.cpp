// The mail channel of the sending form: the sender account, the message and its SMTP send.
#include "messaging/frmenviar.h"

#include "core/configuracion.h"
#include "core/errores.h"
#include "core/frmmsgbox.h"
#include "data/db_dll.h"
#include "data/instalacion.h"
#include "messaging/emailaux.h"
#include "messaging/envio_en_curso.h"
#include "messaging/proveedores_correo.h"
#include "messaging/ventana_enviar.h"
#include "platform/dialogs.h"
#include "platform/documento_html.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/inhouse/windows1252.h"
#include "platform/mail.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <optional>

using core::FrmMsgBox, core::GTratamientoErrores, core::GrabaDfg, core::gFrmMsgBox, core::gUsuarioLogeado;
using data::Ajustes, data::AjustesInstalacion, data::DB_Dll, data::Instalacion, data::NombreEjecutable,
      data::gBaseDatos;

namespace messaging {

// The operator's account: the user row, the company settings for what it leaves
// blank, the installation's fallback account when no login is known at all.
void FrmEnviar::CargarCuentaCorreo() {
    // Loads the sender account, then builds, sends and reports each message. cmdSend_Click saves
    // the typed text and calls EnviarMensaje once for the "Para" address, or once per
    // gDestinatarios entry for "Seleccion Multiple". EnviarMensaje fills a correo::Mensaje from
    // the form, CuentaCorreo_ (set here by CargarCuentaCorreo) and CuerpoHtml, sends it through
    // correo::Enviar, and hands the outcome to ResultadoEnvio, which logs it via EnvioExitoso or
    // EnvioFallido. gRelojPuesto is the shared hourglass state, so EnviarMensaje, FalloEnvio and
    // EnvioFallido can each take the cursor back without unbalancing Qt's override cursor stack. A
    // false from any step ends the send, including any remaining recipients.
    CuentaCorreoT& c = CuentaCorreo_;
    c.Servidor.clear();
    c.Usuario.clear();
    c.Password.clear();
    c.Nombre.clear();
    c.ServidorOtro.clear();
    c.De.clear();
    // The port of an earlier load never carries over to another account.
    c.Puerto.clear();
    // A company setting by key, trimmed.
    const auto cfg = [](const char* clave) { return servicios::De<Ajustes>().Cfg(QString::fromLatin1(clave)).trimmed(); };
    // Without a connection there is no user row to read.
    if (gBaseDatos().gOpenFlag) {
        db::Recordset rs;
        // The recordset is closed below whether or not the user row was found.
        if (gBaseDatos().ExisteEnTabla(QStringLiteral("ta_usuarios"), gUsuarioLogeado, QStringLiteral("nombre"), &rs)) {
            const auto col = [&](const char* n) { return gUtilGeneral().NoNuloTexto(rs(QString::fromLatin1(n)).Value()); };
            c.Servidor = col("eMail_Server");
            c.Usuario = col("email_usuario");
            c.Password = col("email_Password");
            c.Nombre = col("Email_Nombre");
            c.ServidorOtro = col("email_ServerOtro");
            c.De = col("email_De");
            // The row's provider gives the port; the settings' provider does not.
            if (const messaging::ProveedorCorreo* p = messaging::BuscaProveedor(c.Servidor))
                c.Puerto = QString::fromLatin1(p->puertoPorDefecto);
        }
        gBaseDatos().CierraRecordset(rs);
    }
    // Each field still blank is filled on its own, e.g. a user row with a server but no password
    // takes only the password from the settings.
    if (c.Servidor.trimmed().isEmpty()) c.Servidor = cfg("email_server");
    if (c.Usuario.trimmed().isEmpty()) c.Usuario = cfg("email_usuario");
    if (c.Password.trimmed().isEmpty()) c.Password = cfg("email_password");
    if (c.Nombre.trimmed().isEmpty()) c.Nombre = cfg("email_nombre");
    if (c.ServidorOtro.trimmed().isEmpty()) c.ServidorOtro = cfg("eMail_OtroServer");
    if (c.Puerto.trimmed().isEmpty()) c.Puerto = cfg("email_puerto");
    // Still no login: the installation's fallback replaces server (as "Otro"), password, other
    // server and port 25 together; the name is kept when set.
    if (c.Usuario.trimmed().isEmpty()) {
        const AjustesInstalacion::Correo& r = Instalacion().correo;
        c.Usuario = r.cuentaRespaldo;
        c.Servidor = QStringLiteral("Otro");
        c.Password = r.claveRespaldo;
        if (c.Nombre.trimmed().isEmpty()) c.Nombre = QStringLiteral("Envio Automatico");
        c.ServidorOtro = r.servidorRespaldo;
        c.Puerto = QStringLiteral("25");
    }
    // The sender address falls back to the settings even when the fallback account was used;
    // DisenoMensaje runs after the account is complete.
    if (c.De.trimmed().isEmpty()) c.De = cfg("eMail_De");
    DisenoMensaje();
}

// ---- the e-mail send --------------------------------------------------------

namespace {

// The typed message as HTML: its own "<", ">" and "&" escaped first, then
// blanks and line breaks.
QString MensajeComoHtml(const QString& texto) {
    // Escaping comes first so the inserted "&nbsp;" and "<br />" stay markup, and "\r\n" is
    // replaced before a lone "\n", so a pair gives one break. Example: "a <b>\r\nc" becomes
    // "a&nbsp;&lt;b&gt;<br />c".
    QString t = texto.toHtmlEscaped();
    t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("<br />"));
    t.replace(QLatin1Char('\n'), QStringLiteral("<br />"));
    t.replace(QLatin1Char('\r'), QStringLiteral("<br />"));
    return t;
}

// A URL as the shell's test sees one: a scheme of two or more letters and ":".
bool EsURL(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
    return re.match(s.trimmed()).hasMatch();
}

QString Pie() {
    const AjustesInstalacion::Correo& c = Instalacion().correo;
    // The link target and text come from the installation settings and are HTML-escaped before
    // going into the markup.
    return QStringLiteral("<style type=\"text/css\">.style1 {text-align: center;color: #FFFFFF;}.style2 {background-color: #C0C0C0;}"
                          "</style><br /><br /><br /><br /><br /><br /><table style=\"width: 100%\" class=\"style2\"><tr>"
                          "<td class=\"style1\"><a href=\"") +
           c.pieEnlace.toHtmlEscaped() + QStringLiteral("\"><strong>") + c.pieTexto.toHtmlEscaped() +
           QStringLiteral("</strong></a></td></tr></table>");
}

QString NombrePrograma() { return NombreEjecutable().trimmed(); }

// The hourglass while a message goes out: set once, taken back once, whoever
// (the message, the failure handler, the failure outcome) takes it back first.
bool gRelojPuesto = false;
// Calling it again while the cursor is set does nothing, so exactly one override is pushed.
void PonReloj() {
    if (gRelojPuesto) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    gRelojPuesto = true;
}
// Calling it when nothing is set does nothing, so each pushed cursor is restored once.
void QuitaReloj() {
    if (!gRelojPuesto) return;
    QApplication::restoreOverrideCursor();
    gRelojPuesto = false;
}
// The destructor restores the cursor on any exit from EnviarMensaje, including an early return.
struct Reloj {
    void Pon() { PonReloj(); }
    void Quita() { QuitaReloj(); }
    ~Reloj() { QuitaReloj(); }
};

}  // namespace

// Decodes percent escapes in a URL piece. Value gets the decoded text with backslashes; the return
// has blanks turned to underscores. Example with Force: "Mi+Foto%20a.png" makes Value "Mi Foto
// a.png" and returns "Mi_Foto_a.png".
QString FrmEnviar::GetStringFile(QString& Value, bool Force) {
    QString t = Value;
    if (Force) t.replace(QLatin1Char('+'), QLatin1Char(' '));
    const QChar marca(0);
    // "%25" is parked as a NUL marker first, so the "%" it stands for is not read as the start of
    // another escape.
    t.replace(QStringLiteral("%25"), QString(marca));
    qsizetype p;
    while ((p = t.indexOf(QLatin1Char('%'))) >= 0) {
        const QString hex = t.mid(p + 1, 2);
        bool ok = false;
        const uint codigo = hex.toUInt(&ok, 16);
        // QString::toUInt also accepts a sign or blanks, so those are refused too; anything else
        // that is not hex ends in TipoNoCoincide.
        if (!ok || hex.isEmpty() || hex.contains(QLatin1Char('+')) || hex.contains(QLatin1Char('-')) || hex.contains(QLatin1Char(' ')))
            throw rt::ErrorEjecucion(rt::err::TipoNoCoincide, QStringLiteral("No coinciden los tipos"));
        // Every occurrence of the same escape is replaced at once, its byte decoded as
        // Windows-1252, e.g. "%E9" gives "é".
        t.replace(QLatin1Char('%') + hex, w1252::Decodifica(QByteArray(1, char(codigo))));
    }
    t.replace(marca, QLatin1Char('%'));
    t.replace(QLatin1Char('/'), QLatin1Char('\\'));
    Value = t;
    // Value keeps the blanks; only the returned copy has underscores.
    return QString(t).replace(QLatin1Char(' '), QLatin1Char('_'));
}

void FrmEnviar::NombreArchivoDeURL(const QString& URL, QString& resultado) {
    const qsizetype p = URL.lastIndexOf(QLatin1Char('/'));
    if (p < 0) { resultado.clear(); return; }
    QString v = URL.mid(p + 1);
    resultado = GetStringFile(v, true);
}

// A picture the message may carry: a regular picture file in the preview's folder
// (or below it). Anything else (another folder, a device, a link out, a URL) is
// neither read nor mailed: empty.
QString FrmEnviar::RutaImagenLocal(const QString& fuente) const {
    // The canonical base resolves links, so the prefix test below compares the real places of the
    // folder and the picture.
    if (ArchivoWeb.isEmpty()) return QString();
    const QString base = QFileInfo(QFileInfo(ArchivoWeb).absolutePath()).canonicalFilePath();
    if (base.isEmpty()) return QString();
    QString ruta;
    if (fuente.startsWith(QStringLiteral("file:"), Qt::CaseInsensitive)) ruta = QUrl(fuente).toLocalFile();
    else if (EsURL(fuente)) return QString();
    else ruta = QDir(base).filePath(fuente);
    if (ruta.isEmpty()) return QString();
    const QFileInfo fi(ruta);
    const QString real = fi.canonicalFilePath();
    // The "/" after the base keeps a sibling folder such as "/srv/pag2" from passing for the base
    // "/srv/pag".
    if (real.isEmpty() || !real.startsWith(base + QLatin1Char('/'))) return QString();
    const QFileInfo fr(real);
    if (!fr.isFile() || !fr.isReadable()) return QString();
    static const QStringList kTipos{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                    QStringLiteral("bmp"), QStringLiteral("webp")};
    if (!kTipos.contains(fr.suffix().toLower())) return QString();
    // The content must also read as a picture format, so a file with only a picture extension is
    // refused.
    if (QImageReader::imageFormat(real).isEmpty()) return QString();
    return real;
}

QString FrmEnviar::CuerpoHtml(QList<correo::ParteRelacionada>& partes) {
    VentanaEnviar& f = *forma_;
    if (f.WebBrowser1->isHidden()) return MensajeHtml;
    DocumentoHtml doc;
    doc.Cargar(htmlVista_);
    const QString guardado = doc.HtmlInterior();
    const QString fondoGuardado = doc.FondoCuerpo();
    const QString fondo = doc.FondoCuerpo();
    if (!fondo.trimmed().isEmpty() && !EsURL(fondo)) {
        const QString ruta = RutaImagenLocal(fondo.trimmed());
        if (!ruta.isEmpty()) {
            doc.FijaFondoCuerpo(QStringLiteral("cid:BackGround"));
            partes.append({ruta, QStringLiteral("BackGround")});
        }
    }
    for (int i = 0; i < doc.CantidadImagenes(); ++i) {
        const QString fuente = doc.FuenteImagen(i);
        if (!fuente.startsWith(QStringLiteral("file:///"), Qt::CaseInsensitive)) continue;
        QString nombre;
        NombreArchivoDeURL(fuente, nombre);
        if (nombre.trimmed().isEmpty()) continue;
        const QString ruta = RutaImagenLocal(fuente);
        if (ruta.isEmpty()) continue;
        const QString cid = nombre + QString::number(i);
        doc.FijaFuenteImagen(i, QStringLiteral("cid:") + cid);
        partes.append({ruta, cid});
    }
    QString html = doc.HtmlExterior();
    doc.FijaHtmlInterior(guardado);
    doc.FijaFondoCuerpo(fondoGuardado);
    // For any program other than the installation's cash-close program, the typed message goes
    // above the page; the footer is always appended.
    if (!rt::IgualTexto(NombrePrograma(), Instalacion().correo.programaCierreCaja))
        html = MensajeHtml + QStringLiteral("<br /><br />") + html;
    return html + QStringLiteral("<BR /><BR /><BR />") + Pie();
}

// The send's failure handler: the box of the failure, then the operator error
// dialog, whose answer the step runner acts on.
int FrmEnviar::FalloEnvio(const rt::ErrorEjecucion& e) {
    // Shows a box chosen by the error number, takes back the hourglass, and returns
    // GTratamientoErrores's answer, which decides whether the steps go on.
    switch (e.Number) {
    case 3749:
        dlg::MsgBox(QStringLiteral("Los datos de cuenta no son correctos. Por favor verifique la configuración de su Cuenta"),
                    dlg::vbCritical, QStringLiteral("Aviso al Operador"));
        break;
    case correo::kSinConexion:
        dlg::MsgBox(QStringLiteral(" No hay conexión a internet. Proceso cancelado."), dlg::vbCritical,
                    QStringLiteral("Error al enviar correo"));
        break;
    case correo::kFaltanDatos:
        dlg::MsgBox(QStringLiteral("Faltan Datos. Verifique su Configuracion"), dlg::vbCritical, QStringLiteral("Error al enviar correo"));
        break;
    case correo::kRechazado:
        dlg::MsgBox(QStringLiteral("La dirección de correo y/o la contraseña\r\nno son correctas."), dlg::vbCritical,
                    QStringLiteral(" No se envió el correo "));
        break;
    default:
        dlg::MsgBox(e.Description, dlg::vbCritical, QStringLiteral(" No se envió el correo. "));
        break;
    }
    QuitaReloj();
    return GTratamientoErrores(e);
}

void FrmEnviar::cmdSend_Click() {
    Cargar();
    rt::Manejador h([this](const rt::ErrorEjecucion& e) { return FalloEnvio(e); });
    if (!h([&] {
            // The typed message is saved under "UM_" plus user plus program before the recipient
            // check, so it is kept even when the send is refused.
            GrabaDfg(QStringLiteral("UM_") + gBaseDatos().gUsuario.trimmed() + NombrePrograma(),
                     Controles::Texto(CampoDe(QStringLiteral("Mensaje"))), QString(), false, QStringLiteral("DATOS"), true);
        }))
        return;
    QWidget* para = CampoDe(QStringLiteral("Para"));
    if (Controles::Texto(para).trimmed().isEmpty()) {
        dlg::MsgBox(QStringLiteral("Debe informar la cuenta del destinatario"), dlg::vbCritical, QStringLiteral("Aviso al Operador"));
        return;
    }
    if (!rt::IgualTexto(Controles::Texto(para).trimmed(), QStringLiteral("Seleccion Multiple"))) {
        if (!EnviarMensaje(h)) return;
    } else {
        // Works on a copy of the list; each address is put in "Para" before its message, blank
        // entries are skipped, and a failure stops the rest.
        const QStringList lista = gDestinatarios;
        for (const QString& d : lista) {
            Controles::FijaTexto(para, d);
            if (!Controles::Texto(para).trimmed().isEmpty())
                if (!EnviarMensaje(h)) return;
        }
    }
    // Reached only when every message returned true; the send button comes back.
    EnvioManual = false;
    if (forma_) forma_->cmdSend->setEnabled(true);
    // pSalir with AvisaSalida ends the wait in EsperaSalida.
    pSalir = true;
    AvisaSalida();
    if (MostrarAntes && forma_) {
        const QString de = Controles::Texto(CampoDe(QStringLiteral("De"))).trimmed();
        // The typed sender is saved to the settings only when no "email_de" setting exists yet.
        if (!de.isEmpty() && servicios::De<Ajustes>().Cfg(QStringLiteral("email_de")).trimmed().isEmpty())
            GrabaDfg(QStringLiteral("email_de"), de, QString(), false, QStringLiteral("DATOS"), true);
        Descargar();
    }
}

// One message to the address in "Para". False when the operator ended the send.
bool FrmEnviar::EnviarMensaje(rt::Manejador& h) {
    // Builds one message in ordered steps; a step that fails and is not resumed stops the rest,
    // leaving enviado false.
    VentanaEnviar& f = *forma_;
    Reloj reloj;
    correo::Configuracion conf;
    correo::Mensaje m;
    QWidget* para = CampoDe(QStringLiteral("Para"));
    bool enviado = false;
    messaging::ServidorSmtp smtp;
    // The form answers during the send: what it waits for, Esc to cancel.
    std::optional<EnvioEnCurso> enCurso;
    const bool seguir = h.Todos({
        [&] {
            f.cmdSend->setEnabled(false);
            f.lstStatus->clear();
            reloj.Pon();
        },
        [&] {
            const QString t = Controles::Texto(para).trimmed();
            if (t.endsWith(QLatin1Char(';'))) Controles::FijaTexto(para, t.left(t.size() - 1).trimmed());
        },
        [&] { MensajeHtml = MensajeComoHtml(Controles::Texto(CampoDe(QStringLiteral("Mensaje")))); },
        [&] { smtp = messaging::ServidorDeCuenta(CuentaCorreo_); },
        [&] {
            conf = ConfiguracionSmtp(smtp);
            // enCurso lives until the send ends so that its Avance can write progress to the
            // status list and label.
            conf.avance = enCurso.emplace(f.lstStatus, f.lblProgress).Avance();
        },
        [&] { m.Para = correo::SinSaltos(Controles::Texto(para)); },
        [&] { m.De = RemitenteDelMensaje(); },
        [&] { m.Asunto = correo::SinSaltos(Controles::Texto(CampoDe(QStringLiteral("Asunto")))); },
        [&] {
            m.relacionadas.clear();
            m.CuerpoHtml = CuerpoHtml(m.relacionadas);
        },
        [&] { m.adjuntos = AdjuntosDelMensaje(); },
        [&] {
            correo::Enviar(conf, m);
            // enviado is set only after Enviar returns. If Enviar throws and the handler lets the
            // run go on, ResultadoEnvio reports h's last error.
            enviado = true;
        },
        [&] { enCurso.reset(); },
        [&] { reloj.Quita(); },
    });
    // Also reset when the steps stopped before the reset step ran.
    enCurso.reset();
    if (!seguir || !ResultadoEnvio(h, enviado)) return false;
    // The cursor is taken back only after the outcome is logged.
    reloj.Quita();
    return true;
}

// The server, port, TLS and login of the sender account, with the installation's
// certificates and bound on a silent server.
correo::Configuracion FrmEnviar::ConfiguracionSmtp(const messaging::ServidorSmtp& smtp) const {
    correo::Configuracion conf;
    conf.servidor = smtp.host;
    conf.puerto = smtp.puerto;
    conf.autenticar = true;
    conf.usuario = CuentaCorreo_.Usuario;
    conf.clave = CuentaCorreo_.Password;
    conf.ssl = smtp.tlsObligatorio;
    conf.archivoCA = Instalacion().correo.archivoCA;
    conf.segundosSinRespuesta = Instalacion().correo.segundosSinRespuesta;
    // Setting REPARTOS_TRAZA_SMTP to any non-empty value writes every SMTP trace line to the log.
    if (!qEnvironmentVariableIsEmpty("REPARTOS_TRAZA_SMTP")) conf.traza = [](const QString& l) { qInfo("%s", qPrintable(l)); };
    return conf;
}

// From: the "De" field when the account has no login, else the account's name and address.
QString FrmEnviar::RemitenteDelMensaje() {
    const CuentaCorreoT& c = CuentaCorreo_;
    QString de;
    if (c.Usuario.trimmed().isEmpty()) de = Controles::Texto(CampoDe(QStringLiteral("De")));
    else de = c.Nombre + QLatin1Char('<') + (c.De.trimmed().isEmpty() ? c.Usuario : c.De) + QLatin1Char('>');
    return correo::SinSaltos(de);
}

// The attachment paths of txtAttach: every piece trimmed, empty ones skipped. A
// missing file fails the send step itself, before anything leaves: ignoring it
// never mails without it.
QStringList FrmEnviar::AdjuntosDelMensaje() const {
    QStringList adjuntos;
    // Example: "a.pdf; ;b.pdf" gives "a.pdf" and "b.pdf".
    for (const QString& pieza : forma_->txtAttach->text().split(QLatin1Char(';'))) {
        const QString ruta = pieza.trimmed();
        if (!ruta.isEmpty()) adjuntos << ruta;
    }
    return adjuntos;
}

// The outcome of one message: told, logged and the answered mail marked. False
// when the operator ended the send.
bool FrmEnviar::ResultadoEnvio(rt::Manejador& h, bool enviado) {
    // On success the status shows the sent line, the answered mail is marked, seEnvio is set and
    // the send is logged as ok.
    if (enviado)
        return h.Todos({
            [&] {
                forma_->lstStatus->clear();
                AgregarEstado(QStringLiteral("Mensaje enviado!"));
            },
            [&] { ActualizaContestado(gBaseDatos().gUsuario, gUIDL, gCuentaEmail); },
            [&] { seEnvio = true; },
            [&] { EnvioExitoso(); },
        });
    // The failure text is h's last error, read before the steps below run.
    const QString texto = h.UltimoError().Description;
    return h.Todos({
        [&] { seEnvio = false; },
        [&] { dlg::MsgBox(texto, dlg::vbCritical, QStringLiteral(" Error al enviar el amil ")); },
        [&] { EnvioFallido(texto); },
    });
}

void FrmEnviar::EnvioExitoso() {
    RegistrarEnvio(false, QString(), QString(), false);
    // With an event id, the form is hidden and no box is shown.
    if (!IdEvento.isEmpty()) {
        if (forma_) {
            forma_->lblProgress->clear();
            forma_->hide();
        }
        return;
    }
    // The 3-second box shows only when gDestinatarios holds two entries or fewer.
    if (gDestinatarios.size() - 1 <= 1) {
        FrmMsgBox& aviso = gFrmMsgBox();
        aviso.mensaje = QStringLiteral("Mensaje Enviado correctamente");
        aviso.Titulo = QStringLiteral("Aviso del mail");
        aviso.Espera = 3;
        aviso.Mostrar();
    }
    if (forma_) forma_->lblProgress->clear();
}

void FrmEnviar::EnvioFallido(const QString& TextoError) {
    // The box appears only when the operator was shown the form; the failure is logged either way.
    if (MostrarAntes)
        dlg::MsgBox(QStringLiteral("El envío del Email falló por las posibles razones:: \r\n") + TextoError, dlg::vbOKOnly,
                    QGuiApplication::applicationDisplayName());
    if (forma_) forma_->lblProgress->clear();
    QuitaReloj();
    if (forma_) forma_->cmdSend->setEnabled(true);
    RegistrarEnvio(true, TextoError, QString(), false);
}

void FrmEnviar::ActualizaContestado(const QString& Usuario, const QString& UIDL, const QString&) {
    // An empty UIDL means there is no received mail to mark, so nothing is updated.
    if (UIDL.trimmed().isEmpty()) return;
    DB_Dll& b = gBaseDatos();
    // Both values pass through SQLValue before being joined into the statement.
    b.EjecutaConsultaSQL(QStringLiteral("UPDATE V_MA_EMAILMOV SET STATUS = 'HTML', contestadopor = ") +
                         b.SQLValue(Usuario.trimmed()).toString() + QStringLiteral(" WHERE uidl = ") + b.SQLValue(UIDL).toString());
}

}  // namespace messaging
