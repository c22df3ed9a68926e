#pragma once
// Routines the sending form shares with its callers, and the values that pass
// between them.

#include "platform/report_engine/formato.h"

#include <QString>
#include <QStringList>

namespace messaging {

// The report file the report form last asked the engine to write.
extern QString gArchivoReporteTemporal;
// Recipients of a multiple choice, from index 1; index 0 stays empty.
extern QStringList gDestinatarios;
// The received mail being answered (identifier and account); nothing here sets them.
extern QString gUIDL;
extern QString gCuentaEmail;
// Full path of the style sheet GeneraEstiloCSS last wrote.
extern QString gRutaEstiloCSS;

// The PDF export of the report runtime, as ExportarArchivo takes it.
constexpr long kFormatoPDF = rpt::Numero(rpt::Formato::Pdf);

// A new temporary file for a document about to be produced: the temporary
// folder, `NombreBase` (the time of day hhmmss when empty) and `Extension`
// ("." added to the caller's variable when missing). The name is reserved by
// creating the file empty, owner-only and without following links; when the
// name is taken (another file, another user, the same second) a suffix "_2",
// "_3" ... is added. No existing file is ever deleted.
QString ArchivoTemporal(const QString& NombreBase, QString& Extension);

// Exports the saved report `ArchivoReporte` to `ArchivoDestino` in format
// `Formato`. A missing report file and export failures are told to the
// operator (Abort, Retry, Ignore). True when the destination holds the export.
bool ExportarArchivo(const QString& ArchivoReporte, const QString& ArchivoDestino, long Formato);

// Writes "Style_CtrlDIFF.css" (Windows-1252, CR LF) into the folder: a fixed head,
// one class per classification colour of ta_clasificaciones, a fixed tail.
// Failures (folder, table, a colour that is no number) go to the caller.
void GeneraEstiloCSS(const QString& CarpetaCSS);

// An HTML page holding the text; every CR of the caller's text becomes "<BR>".
QString TextoAHtml(QString& TextoPlano);

// The HTML colour "#RRGGBB" of a colour number (decimal text, red in the low
// byte). Error 13 when the text is no number.
QString ColorARGB(const QString& Color);

}  // namespace messaging
