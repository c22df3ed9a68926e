#include "messaging/documento_envio.h"

#include "data/servicios.h"
#include "core/errores.h"
#include "core/globales.h"
#include "core/inicio.h"
#include "messaging/emailaux.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/runtime.h"
#include "receipt_lines/recibo_lineas.h"
#include "voucher_lines/lineas_comprobante.h"
#include "voucher_print/imprimir_comprobante.h"
#include "voucher_print/reportes.h"
#include "voucher_print/seleccion.h"

#include <QDir>
#include <QFileInfo>

using impresion::EsTipo;

namespace envio {

FormatoAdjunto FormatoDeAjuste(const QString& ajuste) {
    QString t = ajuste.trimmed();
    if (t.isEmpty()) t = QStringLiteral("PDF");
    if (EsTipo(t, {"PDF"})) return {QStringLiteral("RPT"), 7, true};
    FormatoAdjunto f{t, 0, false};
    if (EsTipo(t, {"HTML", "HTM"})) f.tipo = 22;
    else if (EsTipo(t, {"RTF"})) f.tipo = 15;
    else if (EsTipo(t, {"XLS"})) f.tipo = 25;
    else if (EsTipo(t, {"RPT"})) f.tipo = 7;
    return f;
}

Familia FamiliaDe(const QString& TC) {
    if (EsTipo(TC, {"@CJA"})) return Familia::CierreCaja;
    if (EsTipo(TC, {"CB", "CBCT", "CBFP"})) return Familia::Recibo;
    if (EsTipo(TC, {"PG", "PGFP", "OPG", "IBR", "IVA", "GAN"})) return Familia::Pago;
    return Familia::General;
}

bool EsTipoCompra(const QString& TC) { return EsTipo(TC, {"FCC", "NCC", "LNCC", "NDC", "LNDC", "RMC", "FPC", "NCCP"}); }

QString NivelFecha(const QDateTime& momento) {
    return momento.date().toString(QStringLiteral("dd/MM/yyyy")).replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString NivelHora(const QDateTime& momento) {
    return momento.time().toString(QStringLiteral("HH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char('.'));
}

void CreaCarpetaEnvio(const QString& ruta) {
    const QFileInfo fi(ruta);
    if (fi.exists() || fi.isSymLink()) return;
    // Private instead of hidden and read-only: a read-only folder could not take
    // the files of the send, and the documents are the account's.
    if (!QDir().mkdir(ruta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw rt::ErrorEjecucion(rt::err::RutaNoEncontrada, QStringLiteral("No se pudo crear la carpeta ") + ruta);
}

QString PatronContiene(const QString& tipo) {
    QString t;
    for (const QChar c : tipo) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[') || c == QLatin1Char('\\')) t += QLatin1Char('\\');
        t += c;
    }
    return QLatin1Char('%') + t + QLatin1Char('%');
}

}  // namespace envio

namespace {

QString ConBarra(const QString& carpeta) { return gUtilGeneral().BarraFinal(carpeta); }

// The next level of the folder: a separator when missing, then the name.
QString Nivel(const QString& ruta, const QString& nombre) {
    return (ruta.endsWith(QLatin1Char('/')) ? ruta : ruta + QLatin1Char('/')) + nombre;
}

// The account as a file name: a separator in it never leads out of the send folder.
QString Base(const QString& cuenta) {
    QString b = cuenta;
    for (const QChar c : {QChar(u'/'), QChar(u'\\'), QChar(0)}) b.replace(c, QLatin1Char('_'));
    return b;
}

}  // namespace

bool DocumentoEnvio::ArmaCarpetaEnvio(rt::Manejador& h) {
    const QDateTime ahora = rt::Now();
    QString ruta;
    return h.Todos({
        [&] { ruta = ConBarra(CarpetaTemporal()) + QStringLiteral("E-MAILS"); },
        [&] { envio::CreaCarpetaEnvio(ruta); },
        [&] { ruta = Nivel(ruta, QStringLiteral("ENVIOS")); },
        [&] { envio::CreaCarpetaEnvio(ruta); },
        [&] { ruta = Nivel(ruta, envio::NivelFecha(ahora)); },
        [&] { envio::CreaCarpetaEnvio(ruta); },
        [&] { ruta = Nivel(ruta, envio::NivelHora(ahora)); },
        [&] { envio::CreaCarpetaEnvio(ruta); },
        [&] { CarpetaEnvio = ruta; },
    });
}

void DocumentoEnvio::NombraSalidaHtm() {
    ArchivoHtm = ConBarra(CarpetaEnvio) + Base(cuenta) + QStringLiteral(".htm");
    gMotorReportes().AsignaPropiedad(QStringLiteral("PrintFileName"), ArchivoHtm);
    gMotorReportes().AsignaPropiedad(QStringLiteral("PrintFileType"), QStringLiteral("22"));
}

void DocumentoEnvio::NombraAdjunto() {
    const envio::FormatoAdjunto f = envio::FormatoDeAjuste(servicios::De<Ajustes>().Cfg(QStringLiteral("eMail_formatoadjunto")));
    ArchivoAdjunto = ConBarra(CarpetaEnvio) + Base(cuenta) + QStringLiteral("1.") + f.extension;
    gMotorReportes().AsignaPropiedad(QStringLiteral("PrintFileName"), ArchivoAdjunto);
    gMotorReportes().AsignaPropiedad(QStringLiteral("PrintFileType"), qlonglong(f.tipo));
}

void DocumentoEnvio::ExportaAdjunto() {
    QString ajuste = servicios::De<Ajustes>().Cfg(QStringLiteral("eMail_formatoadjunto")).trimmed();
    if (ajuste.isEmpty()) ajuste = QStringLiteral("PDF");
    if (!EsTipo(ajuste, {"PDF"})) return;
    const QString destino = ConBarra(CarpetaEnvio) + Base(cuenta) + QStringLiteral("1.") + ajuste;
    ExportarArchivo(ArchivoAdjunto, destino, kFormatoPDF);
    ArchivoAdjunto = destino;
}

// One driver run. The driver gets the type trimmed: the print lines leave it in
// its 4-character form, and a report name "FC  -A" would match no report row.
void DocumentoEnvio::Imprime(const QString& Opcion) {
    int destino = gMotorReportes().DestinoImpresion;
    bool contable = false;
    const QString tipo = rt::Trim(TC);
    ImprimirComprobante(tipo, IdComprobante, QStringLiteral("0"), tipo, OrdenCampos, Formula, FormulasExtra, destino, false,
                        QString(), Opcion, contable, true);
}

void DocumentoEnvio::ImprimeCierreCaja() {
    MotorReportes& m = gMotorReportes();
    const bool mostrar = m.MostrarErrores;
    m.MostrarErrores = false;
    const bool ok = m.Imprimir(NombreReporte(QStringLiteral("RP_CIERRECAJA")), OrdenCampos, Formula, gCadenaDSN,
                               QStringLiteral("empresa = '") + rpt::ComillasFormula(servicios::De<Ajustes>().Cfg(QStringLiteral("NOMBRE"))) + QLatin1Char('\''),
                               QString(), QString(), QString(), QString(), QStringLiteral("rp_cierrecajasr"),
                               QStringLiteral("rp_cierrecajasrc"), QString());
    m.MostrarErrores = mostrar;
    if (!ok) throw m.UltimoError();
}

bool DocumentoEnvio::PreparaDocumento(rt::Manejador& h) {
    if (!h([&] { if (rt::Trim(cuenta).isEmpty()) cuenta = IdComprobante; })) return false;
    if (!ArmaCarpetaEnvio(h)) return false;
    if (!h.Todos({
            [&] { NombraSalidaHtm(); },
            [&] {
                gMotorReportes().DestinoImpresion = PorPantalla ? MotorReportes::DestinoPantalla : MotorReportes::DestinoArchivo;
            },
            [&] {
                Formula.clear();
                if (envio::EsTipoCompra(TC))
                    Formula = QStringLiteral("{C_MV_CPTE.CUENTA}= '") + rpt::ComillasFormula(rt::Trim(cuenta)) + QLatin1Char('\'');
            },
        }))
        return false;
    const QString suc = IdComprobante.mid(0, 4), num = IdComprobante.mid(4, 8), letra = IdComprobante.mid(12, 1);
    switch (envio::FamiliaDe(TC)) {
    case envio::Familia::CierreCaja:
        // The id goes into the selection unquoted: only a number may.
        return h.Todos({
            [&] { Formula = QStringLiteral("{V_MV_CIERRECAJA.IDCIERRE}= ") +
                            impresion::NumeroFormula(rt::Trim(IdComprobante), QStringLiteral("El número de cierre de caja")); },
            [&] { ImprimeCierreCaja(); },
        });
    case envio::Familia::Recibo:
    case envio::Familia::Pago: {
        long copias = 0, items = 0;
        const bool pago = envio::FamiliaDe(TC) == envio::Familia::Pago;
        return h.Todos({
            [&] {
                copias = gUtilGeneral().ValorEntero(servicios::De<Ajustes>().Cfg(QStringLiteral("CobranzasCopiasPorPagina")));
                items = gUtilGeneral().ValorEntero(servicios::De<Ajustes>().Cfg(QStringLiteral("CobranzasItems")));
            },
            [&] { GeneraAuxiliarRecibo_PagoCobranza(TC, suc, num, letra, pago ? cuenta : QString(), FormulasExtra, copias, items); },
            [&] { Imprime(QString()); },
            [&] { NombraAdjunto(); },
            [&] { Imprime(QString()); },
            [&] { ExportaAdjunto(); },
        });
    }
    case envio::Familia::General:
        return h.Todos({
            [&] {
                GeneraAuxiliarComprobantes(TC, suc, num, letra, QStringLiteral("0"), 3, QString(), QString(), QString(), QString(),
                                           QString(), QString(), QString(), false);
            },
            [&] { Imprime(QStringLiteral("Todos")); },
            [&] { NombraAdjunto(); },
            [&] { Imprime(QStringLiteral("Todos")); },
            [&] { ExportaAdjunto(); },
        });
    }
    return true;
}
