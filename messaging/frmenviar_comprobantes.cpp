// Voucher mailing through the sending form.
#include "messaging/frmenviar.h"

#include "core/archivos.h"
#include "core/errores.h"
#include "data/db_dll.h"
#include "messaging/documento_envio.h"
#include "messaging/ventana_enviar.h"
#include "platform/dialogs.h"
#include "platform/documento_html.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/utilgeneral.h"
#include "voucher_print/mails_cuenta.h"
#include "voucher_print/reportes.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>

using core::GeneraPiePagHtm, core::ManejadorErrores;
using data::Ajustes, data::gBaseDatos;
using voucher_print::ObtieneMailsCuenta;

// ---- voucher mailing --------------------------------------------------------

namespace messaging {

// Sends a voucher through the sending form. VerificaeMail refuses a second voucher while one
// waits, then prepares the document through DocumentoEnvio. It then either forces the form open
// with no rule, or looks up an active rule for the voucher type in v_ma_email. PreparaNavegador
// puts the footer page into the preview browser. CargaFormularioEnvio copies the document and the
// rule (or defaults) into the form, then either sends and unloads at once or waits in EsperaSalida
// until cmdSend_Click sets pSalir and calls AvisaSalida. Every step runs under an rt::Manejador,
// and a false result stops the chain; ReglaEnvio holds the rule row's De, Para, Asunto and mensaje
// columns.
struct FrmEnviar::ReglaEnvio {
    QVariant De, Para, Asunto, mensaje;
};

// Quits the nested loop of EsperaSalida only while one runs; espera_ is null otherwise, so a call
// then does nothing.
void FrmEnviar::AvisaSalida() {
    if (espera_) espera_->quit();
}

// The preview shows the footer page, with that page's folder as search path so its relative
// pictures resolve. htmlVista_ keeps the page text that CuerpoHtml later rewrites into the mailed
// body.
bool FrmEnviar::PreparaNavegador(rt::Manejador& h) {
    QString pie;
    return h.Todos({
        [&] { Cargar(); },
        [&] { forma_->WebBrowser1->show(); },
        [&] {
            GeneraPiePagHtm(pie);
            htmlVista_ = DocumentoHtml::LeeArchivo(pie);
            forma_->WebBrowser1->setSearchPaths({QFileInfo(pie).absolutePath()});
            forma_->WebBrowser1->setHtml(htmlVista_);
        },
        [&] { forma_->update(); },
    });
}

// Waits in Qt's event loop until the form is done (sent, closed or unloaded),
// showing it again whenever the loop wakes while it is not.
bool FrmEnviar::EsperaSalida(rt::Manejador& h) {
    // pSalir may already be set once the show step has run; the recheck before exec keeps the loop
    // from waiting for a quit that has already been asked for.
    while (!pSalir) {
        if (!h([&] {
                Cargar();
                forma_->setModal(false);
                forma_->show();
            }))
            return false;
        if (pSalir) break;
        QEventLoop bucle;
        // espera_ points at the stack loop only while exec runs and is cleared before the loop is
        // destroyed, so AvisaSalida never reaches a dead loop.
        espera_ = &bucle;
        bucle.exec();
        espera_ = nullptr;
    }
    return true;
}

// With a rule, the rule's fields overwrite the form; without one, only blank fields get defaults.
// EnvioAutomatico sends and unloads at once; otherwise the call returns only when the form is
// done. Either way the document's HTML page is removed last.
bool FrmEnviar::CargaFormularioEnvio(rt::Manejador& h, const DocumentoEnvio& d, const ReglaEnvio* regla, bool EnvioAutomatico) {
    QString pie;
    const auto texto = [&](const char* campo) { return Controles::Texto(CampoDe(QString::fromLatin1(campo))); };
    const auto fija = [&](const char* campo, const QString& valor) { Controles::FijaTexto(CampoDe(QString::fromLatin1(campo)), valor); };
    const auto noNulo = [](const QVariant& v) { return gUtilGeneral().NoNuloTexto(v); };
    // The contacts are chosen by the type as the suite names it, without the blanks of its 4-character form.
    const auto mailsCuenta = [&] { return ObtieneMailsCuenta(rt::Trim(d.TC), d.cuenta); };
    // Voucher key used in the subject, e.g. TC "FC  " and IdComprobante "123" give "FC   123".
    const QString clave = d.TC + QLatin1Char(' ') + d.IdComprobante;
    if (!h.Todos({
            [&] { GeneraPiePagHtm(pie); },
            [&] {
                ArchivoWeb = pie;
                TC = d.TC;
                IdComprobante = d.IdComprobante;
                cuenta = d.cuenta;
            },
            [&] {
                txtAttach()->setText(d.ArchivoAdjunto);
                archAdjunto = d.ArchivoAdjunto;
            },
            [&] {
                // With no account there is no customer row, so the WhatsApp number and its label
                // are left as they are.
                if (rt::Trim(d.cuenta).isEmpty()) return;
                // The number is the fax column of the vt_clientes row whose Codigo is the account,
                // trimmed and shown in both the WhatsApp box and its label.
                const QString numero = rt::Trim(rt::CStr(gUtilGeneral().NoNulo(gBaseDatos().DatosTabla(
                    QStringLiteral("vt_clientes"), d.cuenta, QStringLiteral("fax"), QStringLiteral("Codigo"), 8, QString(), true))));
                Cargar();
                forma_->txtParaWhatsapp->setText(numero);
                forma_->LblMailWSapp->setText(numero);
            },
        }))
        return false;
    bool ok;
    // No rule: the message is cleared, and De, Para and Asunto are filled only when blank, so text
    // already in them stays.
    if (!regla) {
        ok = h.Todos({
            [&] { fija("Mensaje", QString()); },
            [&] {
                if (texto("De").trimmed().isEmpty()) fija("De", servicios::De<Ajustes>().Cfg(QStringLiteral("email_de")).trimmed());
            },
            [&] {
                if (!rt::Trim(d.cuenta).isEmpty() && texto("Para").trimmed().isEmpty()) fija("Para", mailsCuenta());
            },
            [&] { if (texto("Asunto").trimmed().isEmpty()) fija("Asunto", clave); },
        });
    } else {
        // Rule: the account's contacts come first for Para, and the rule's Para is used only when
        // they give none. The subject wraps the key, e.g. Asunto "Factura" gives "Factura(FC
        // 123)".
        ok = h.Todos({
            [&] { fija("De", noNulo(regla->De)); },
            [&] {
                fija("Para", mailsCuenta());
                if (texto("Para").trimmed().isEmpty()) fija("Para", noNulo(regla->Para));
            },
            [&] { fija("Asunto", noNulo(regla->Asunto) + QLatin1Char('(') + clave + QLatin1Char(')')); },
            [&] { fija("Mensaje", rt::IsNull(regla->mensaje) ? QString() : noNulo(regla->mensaje)); },
        });
    }
    if (!ok) return false;
    // MostrarAntes stays false for an automatic send, so cmdSend_Click neither saves "De" nor
    // unloads there, and EnvioFallido shows no box.
    if (!h([&] { MostrarAntes = false; })) return false;
    if (EnvioAutomatico) {
        // Automatic: the send and the unload follow each other with no operator step.
        if (!h.Todos({[&] { cmdSend_Click(); }, [&] { Descargar(); }})) return false;
    } else {
        // pSalir is cleared so EsperaSalida really waits; MostrarAntes marks the form as shown to
        // the operator.
        if (!h.Todos({[&] { pSalir = false; }, [&] { MostrarAntes = true; }})) return false;
        if (!EsperaSalida(h)) return false;
    }
    // The engine may have written no page: nothing to remove is no failure.
    return h([&] {
        if (QFileInfo::exists(d.ArchivoHtm) && !QFile::remove(d.ArchivoHtm))
            throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se pudo borrar el archivo ") + d.ArchivoHtm);
    });
}

// cuenta_ and TC_ come back as PreparaDocumento settled them; a forced send also clears
// PorPantalla.
void FrmEnviar::VerificaeMail(QString& cuenta_, QString& TC_, const QString& IdComprobante_, bool& PorPantalla, bool ForzarEnvio) {
    if (enVerificaeMail_) {
        dlg::MsgBox(QStringLiteral("Hay otro comprobante esperando en el formulario de envío. Termine ese envío antes de empezar otro."),
                    dlg::vbExclamation, kAviso);
        return;
    }
    // The flag is cleared by Libera's destructor on every return path, including the early returns
    // after a failed step.
    enVerificaeMail_ = true;
    struct Libera {
        bool& b;
        ~Libera() { b = false; }
    } libera{enVerificaeMail_};

    rt::Manejador h = ManejadorErrores(QStringLiteral("VerificaeMail"));
    DocumentoEnvio d;
    d.cuenta = cuenta_;
    d.TC = TC_;
    d.IdComprobante = IdComprobante_;
    const auto prepara = [&] {
        const bool ok = d.PreparaDocumento(h);
        cuenta_ = d.cuenta;
        TC_ = d.TC;
        return ok;
    };
    // Forced: the form opens for the operator with no rule and no automatic send, whatever the
    // rule table holds.
    if (ForzarEnvio) {
        PorPantalla = false;
        d.PorPantalla = false;
        if (!prepara() || !PreparaNavegador(h) || !CargaFormularioEnvio(h, d, nullptr, false)) return;
    } else {
        db::Recordset rs;
        bool hay = false;
        bool EnvioAutomatico = false;
        ReglaEnvio regla;
        // The type goes into the pattern with its wildcards escaped: it names itself only.
        if (!h.Todos({
                [&] {
                    gBaseDatos().AbrirRecordset(QStringLiteral("SELECT * FROM v_ma_email WHERE codigoactivador LIKE ") +
                                                    voucher_print::Comillas(messaging::PatronContiene(TC_)) +
                                                    QStringLiteral(" ESCAPE '\\' AND baja = 0"),
                                                rs, nullptr, 0, 1);
                },
                [&] { hay = !rs.Eof(); },
            }))
            return;
        if (hay) {
            if (!h.Todos({
                    [&] {
                        // SinConfirmacion selects an automatic send when it is a number other than
                        // 0, or text equal to "true"; null or missing leaves the send manual.
                        const QVariant sin = rs(QStringLiteral("SinConfirmacion")).Value();
                        if (!rt::IsNull(sin) && sin.isValid())
                            EnvioAutomatico = rt::IsNumeric(sin) ? rt::CDbl(sin) != 0
                                                                 : rt::IgualTexto(rt::Trim(sin.toString()), QStringLiteral("true"));
                    },
                    [&] {
                        regla.De = rs(QStringLiteral("De")).Value();
                        regla.Para = rs(QStringLiteral("Para")).Value();
                        regla.Asunto = rs(QStringLiteral("Asunto")).Value();
                        regla.mensaje = rs(QStringLiteral("mensaje")).Value();
                    },
                }))
                return;
            // On-screen output only prepares the document: the recordset is closed and the call
            // returns without showing, sending or unloading the form.
            d.PorPantalla = PorPantalla;
            if (!prepara()) return;
            if (PorPantalla) {
                rt::Ignorar([&] { gBaseDatos().CierraRecordset(rs); });
                return;
            }
            if (!PreparaNavegador(h) || !CargaFormularioEnvio(h, d, &regla, EnvioAutomatico)) return;
        }
        // Also reached when no rule matched: nothing is shown or sent, and the recordset is closed
        // before the unload.
        if (!h([&] { gBaseDatos().CierraRecordset(rs); })) return;
    }
    // Both the forced and the rule paths end with the form unloaded.
    h([&] { Descargar(); });
}

}  // namespace messaging
