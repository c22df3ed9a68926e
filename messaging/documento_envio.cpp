/*
 * Prepares the files for mailing one voucher, starting with a folder E-MAILS/ENVIOS/<date>/<time>
 * under the temporary folder. It then names an HTML output and an attachment after the account and
 * prints either the cash-closing report or the voucher, followed by the PDF export.
 * PreparaDocumento runs each step through the rt::Manejador and returns false as soon as one
 * reports failure. Order matters: the folder must exist before the outputs are named from
 * CarpetaEnvio, the attachment is named before the print writes to it, and the export reads what
 * the print produced.
 */
#include "messaging/documento_envio.h"

#include "data/servicios.h"
#include "core/errores.h"
#include "core/globales.h"
#include "core/inicio.h"
#include "messaging/emailaux.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/report_engine/servicio.h"
#include "platform/runtime.h"
#include "receipt_lines/recibo_lineas.h"
#include "voucher_print/comprobante_guardado.h"
#include "voucher_print/reportes.h"
#include "voucher_print/seleccion_comprobante.h"

#include <QDir>
#include <QFileInfo>

using core::CarpetaTemporal, core::gCadenaDSN;
using data::Ajustes;
using receipt_lines::EsTipoPago, receipt_lines::EsTipoRecibo;
using voucher_print::EsTipo, voucher_print::NombreReporte;

namespace messaging {

FormatoAdjunto FormatoDeAjuste(const QString& ajuste) {
    QString t = ajuste.trimmed();
    if (t.isEmpty()) t = QStringLiteral("PDF");
    // A PDF attachment is first written as a saved report (.RPT), which ExportaAdjunto later
    // converts.
    if (EsTipo(t, {"PDF"})) return {QStringLiteral("RPT"), rpt::Formato::ReporteGuardado, true};
    // Any other value keeps its own text as the extension, so "DOC" gives a saved report in a file
    // ending "1.DOC".
    FormatoAdjunto f{t, rpt::Formato::ReporteGuardado, false};
    if (EsTipo(t, {"HTML", "HTM"})) f.formato = rpt::Formato::Html;
    else if (EsTipo(t, {"RTF"})) f.formato = rpt::Formato::Rtf;
    else if (EsTipo(t, {"XLS"})) f.formato = rpt::Formato::Xls;
    return f;
}

Familia FamiliaDe(const QString& TC) {
    // The cash-closing type is checked before the receipt and payment tests.
    if (EsTipo(TC, {"@CJA"})) return Familia::CierreCaja;
    if (EsTipoRecibo(TC)) return Familia::Recibo;
    if (EsTipoPago(TC)) return Familia::Pago;
    return Familia::General;
}

bool EsTipoCompra(const QString& TC) { return EsTipo(TC, {"FCC", "NCC", "LNCC", "NDC", "LNDC", "RMC", "FPC", "NCCP"}); }

QString NivelFecha(const QDateTime& momento) {
    // The slashes become dashes, so the date forms a single folder level such as dd-MM-yyyy.
    return momento.date().toString(QStringLiteral("dd/MM/yyyy")).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString NivelHora(const QDateTime& momento) {
    // A colon is not allowed in Windows file names, hence HH.mm.ss.
    return momento.time().toString(QStringLiteral("HH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char('.'));
}

void CreaCarpetaEnvio(const QString& ruta) {
    const QFileInfo fi(ruta);
    // exists() follows links, so a dangling link is checked separately and is also left alone.
    if (fi.exists() || fi.isSymLink()) return;
    // Private instead of hidden and read-only: a read-only folder could not take
    // the files of the send, and the documents are the account's.
    if (!QDir().mkdir(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw rt::ErrorEjecucion(rt::err::RutaNoEncontrada, QStringLiteral("No se pudo crear la carpeta ") + ruta);
}

QString PatronContiene(const QString& tipo) {
    QString t;
    for (const QChar c : tipo) {
        // For example, "F_A" gives "%F\_A%".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[') || c == QLatin1Char('\\')) t += QLatin1Char('\\');
        t += c;
    }
    return QLatin1Char('%') + t + QLatin1Char('%');
}

namespace {

QString ConBarra(const QString& carpeta) { return gUtilGeneral().BarraFinal(carpeta); }

// The next level of the folder: a separator when missing, then the name.
QString Nivel(const QString& ruta, const QString& nombre) {
    // Levels are joined with "/", which is added only when the path lacks it.
    return (ruta.endsWith(QLatin1Char('/')) ? ruta : ruta + QLatin1Char('/')) + nombre;
}

// The account as a file name: a separator in it never leads out of the send folder.
QString Base(const QString& cuenta) {
    QString b = cuenta;
    // For example, "A/B" gives "A_B".
    for (const QChar c : {QChar(u'/'), QChar(u'\\'), QChar(0)}) b.replace(c, QLatin1Char('_'));
    return b;
}

}  // namespace

bool DocumentoEnvio::ArmaCarpetaEnvio(rt::Manejador& h) {
    // One instant feeds both the date and the time levels, so a send around midnight cannot mix
    // two days.
    const QDateTime ahora = rt::Now();
    QString ruta;
    // Each level is created in turn because mkdir makes a single level. CarpetaEnvio is set only
    // by the last step, after every level exists.
    return h.Todos({
        [&] { ruta = ConBarra(CarpetaTemporal()) + QStringLiteral("E-MAILS"); },
        [&] { messaging::CreaCarpetaEnvio(ruta); },
        [&] { ruta = Nivel(ruta, QStringLiteral("ENVIOS")); },
        [&] { messaging::CreaCarpetaEnvio(ruta); },
        [&] { ruta = Nivel(ruta, messaging::NivelFecha(ahora)); },
        [&] { messaging::CreaCarpetaEnvio(ruta); },
        [&] { ruta = Nivel(ruta, messaging::NivelHora(ahora)); },
        [&] { messaging::CreaCarpetaEnvio(ruta); },
        [&] { CarpetaEnvio = ruta; },
    });
}

void DocumentoEnvio::NombraSalidaHtm() {
    // Needs CarpetaEnvio set by ArmaCarpetaEnvio.
    ArchivoHtm = ConBarra(CarpetaEnvio) + Base(cuenta) + QStringLiteral(".htm");
    SalidaHtm.archivo = ArchivoHtm;
    SalidaHtm.formato = rpt::Formato::Html;
}

void DocumentoEnvio::NombraAdjunto() {
    const messaging::FormatoAdjunto f = messaging::FormatoDeAjuste(servicios::De<Ajustes>().Cfg(QStringLiteral("eMail_formatoadjunto")));
    // For account "C001" and the PDF setting, the file is "C0011.RPT" in the send folder.
    ArchivoAdjunto = ConBarra(CarpetaEnvio) + Base(cuenta) + QStringLiteral("1.") + f.extension;
    SalidaAdjunto.archivo = ArchivoAdjunto;
    SalidaAdjunto.formato = f.formato;
}

void DocumentoEnvio::ExportaAdjunto() {
    QString ajuste = servicios::De<Ajustes>().Cfg(QStringLiteral("eMail_formatoadjunto")).trimmed();
    if (ajuste.isEmpty()) ajuste = QStringLiteral("PDF");
    // Only the PDF setting exports. The destination takes the setting's text as its extension, and
    // the attachment path is then pointed at the exported file.
    if (!EsTipo(ajuste, {"PDF"})) return;
    const QString destino = ConBarra(CarpetaEnvio) + Base(cuenta) + QStringLiteral("1.") + ajuste;
    ExportarArchivo(ArchivoAdjunto, destino, kFormatoPDF);
    ArchivoAdjunto = destino;
}

// The voucher by the road of voucher printing: its lines once, then the HTML
// page and the attachment, one copy each.
void DocumentoEnvio::ImprimeComprobante() {
    voucher_print::PedidoImpresion p;
    p.TC = TC;
    p.IdComprobante = IdComprobante;
    p.UnaCopia = true;
    p.Formula = Formula;
    p.Cuenta = cuenta;
    // Receipts and payments take their copies per page and items from the collection settings. The
    // cash closing never reaches this method.
    if (messaging::FamiliaDe(TC) != messaging::Familia::General) {
        p.Opcion.clear();
        p.CopiasPorPagina = gUtilGeneral().ValorEntero(servicios::De<Ajustes>().Cfg(QStringLiteral("CobranzasCopiasPorPagina")));
        p.Items = gUtilGeneral().ValorEntero(servicios::De<Ajustes>().Cfg(QStringLiteral("CobranzasItems")));
    }
    // The HTML page is listed first and the attachment second.
    p.Salidas = {SalidaHtm, SalidaAdjunto};
    const voucher_print::ResultadoImpresion r = voucher_print::ImprimeComprobanteGuardado(p);
    // The print returns the selection formula it used, which replaces the one built in
    // PreparaDocumento.
    Formula = r.Formula;
    // The send is logged under the type as the print lines left it.
    TC = r.TC;
}

void DocumentoEnvio::ImprimeCierreCaja() {
    rt::ErrorEjecucion error;
    // Only the HTML output is printed. The company name from the NOMBRE setting is quoted for the
    // formula, and a failure is thrown so the caller's handler deals with it.
    if (!rpt::Reportes().Imprimir(SalidaHtm, NombreReporte(QStringLiteral("RP_CIERRECAJA")), OrdenCampos, Formula, gCadenaDSN,
                                  {QStringLiteral("empresa = '") + rpt::ComillasFormula(servicios::De<Ajustes>().Cfg(QStringLiteral("NOMBRE"))) + QLatin1Char('\'')},
                                  {QStringLiteral("rp_cierrecajasr"), QStringLiteral("rp_cierrecajasrc"), QString()}, error))
        throw error;
}

bool DocumentoEnvio::PreparaDocumento(rt::Manejador& h) {
    // A blank account falls back to the voucher id, so the file names always have a base.
    if (!h([&] { if (rt::Trim(cuenta).isEmpty()) cuenta = IdComprobante; })) return false;
    if (!ArmaCarpetaEnvio(h)) return false;
    if (!h.Todos({
            [&] { NombraSalidaHtm(); },
            [&] {
                SalidaHtm.destino = PorPantalla ? MotorReportes::DestinoPantalla : MotorReportes::DestinoArchivo;
                // Both outputs go to the screen or to files together.
                SalidaAdjunto.destino = SalidaHtm.destino;
            },
            [&] {
                Formula.clear();
                // Purchase vouchers are also selected by account.
                if (messaging::EsTipoCompra(TC))
                    Formula = QStringLiteral("{C_MV_CPTE.CUENTA}= '") + rpt::ComillasFormula(rt::Trim(cuenta)) + QLatin1Char('\'');
            },
        }))
        return false;
    // For a cash closing, the formula built above is replaced and no attachment is named or
    // printed.
    if (messaging::FamiliaDe(TC) == messaging::Familia::CierreCaja) {
        // The id goes into the selection unquoted: only a number may.
        return h.Todos({
            [&] { Formula = QStringLiteral("{V_MV_CIERRECAJA.IDCIERRE}= ") +
                            voucher_print::NumeroFormula(rt::Trim(IdComprobante), QStringLiteral("El número de cierre de caja")); },
            [&] { ImprimeCierreCaja(); },
        });
    }
    // The attachment is named before printing because the print takes SalidaAdjunto with its file
    // already set, and the export needs the printed file.
    return h.Todos({
        [&] { NombraAdjunto(); },
        [&] { ImprimeComprobante(); },
        [&] { ExportaAdjunto(); },
    });
}

}  // namespace messaging
