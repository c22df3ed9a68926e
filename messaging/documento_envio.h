#pragma once
// A voucher made ready to mail: a fresh mail folder under the temporary folder,
// the voucher printed by the road of voucher printing to two outputs (an HTML
// page, then the attachment in the format of the setting eMail_formatoadjunto)
// and the PDF export; the cash closing printed once by the engine itself.

#include "platform/report_engine/servicio.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace rt { class Manejador; }

namespace messaging {

// The attachment run for a value of eMail_formatoadjunto: the extension of its
// file, the engine's format and whether a PDF is exported from it. A value the
// engine has no format for is written as a saved report under its own extension.
struct FormatoAdjunto {
    QString extension;
    rpt::Formato formato = rpt::Formato::ReporteGuardado;
    bool exportaPdf = false;
};
FormatoAdjunto FormatoDeAjuste(const QString& ajuste);

enum class Familia { CierreCaja, Recibo, Pago, General };
// By the type as given (any letter case, untrimmed).
Familia FamiliaDe(const QString& TC);
bool EsTipoCompra(const QString& TC);

// The date and time levels of the mail folder ("/" and ":" replaced).
QString NivelFecha(const QDateTime& momento);
QString NivelHora(const QDateTime& momento);

// One level of the mail folder, created private (0700) when missing; an
// existing level is left as it is. Throws rt::ErrorEjecucion when it cannot be made.
void CreaCarpetaEnvio(const QString& ruta);

// The LIKE pattern "%type%" of a voucher type with %, _, [ and \ escaped by "\"
// (the statement says ESCAPE '\').
QString PatronContiene(const QString& tipo);

// The values one voucher mailing shares with the preparation of its documents.
struct DocumentoEnvio {
    QString cuenta;
    QString TC;
    QString IdComprobante;
    bool PorPantalla = false;
    QStringList OrdenCampos{QString()};
    QString CarpetaEnvio;
    QString ArchivoHtm;
    QString ArchivoAdjunto;
    QString Formula;
    // The two outputs of the print: the HTML page and the attachment.
    rpt::TrabajoImpresion SalidaHtm, SalidaAdjunto;

    // The whole preparation; every step under `h`. False when the operator left.
    bool PreparaDocumento(rt::Manejador& h);
    bool ArmaCarpetaEnvio(rt::Manejador& h);
    void NombraSalidaHtm();
    void NombraAdjunto();
    void ExportaAdjunto();

private:
    void ImprimeComprobante();
    void ImprimeCierreCaja();
};

}  // namespace messaging
