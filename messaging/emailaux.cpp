/*
 * Shared helpers for the mail messages, starting with globals that hold the send state and the
 * reservation of a fresh temporary file. They also export a saved report behind an
 * abort/retry/ignore box, convert a color number and plain text to HTML, and write the style sheet
 * whose classification rules come from the database. ExportarArchivo reaches the export through
 * the ExportacionReportes service. ExportacionPrograma implements that export with a cancellable
 * progress dialog. GeneraEstiloCSS records its path in gRutaEstiloCSS for later use.
 */
#include "messaging/emailaux.h"

#include "core/errores.h"
#include "data/db_dll.h"
#include "messaging/servicios.h"
#include "platform/database.h"
#include "platform/inhouse/windows1252.h"
#include "platform/report_engine/datos_reporte.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/report_engine/progreso.h"
#include "platform/dialogs.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

using data::gBaseDatos;

namespace messaging {

QString gArchivoReporteTemporal;
// Starts with one empty entry.
QStringList gDestinatarios{QString()};
QString gUIDL;
QString gCuentaEmail;
QString gRutaEstiloCSS;

namespace {

// Creates the file only when no file or link of that name exists.
bool reserva(const QString& ruta) {
    QFile f(ruta);
    // NewOnly makes the open fail when a file of that name is already there, so checking and
    // creating happen in one step.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    // The reserved file is readable and writable by its owner only.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.close();
    return true;
}

}  // namespace

QString ArchivoTemporal(const QString& NombreBase, QString& Extension) {
    // The caller's Extension is changed in place, so "pdf" comes back as ".pdf".
    if (!Extension.startsWith(QLatin1Char('.'))) Extension.prepend(QLatin1Char('.'));
    QString carpeta;
    rt::Ignorar([&] { carpeta = gUtilGeneral().BarraFinal(core::CarpetaTemporal()); });
    const QString base = NombreBase.isEmpty() ? rt::Format(QVariant(rt::Now()), QStringLiteral("hhnnss")) : NombreBase;
    QString ruta = carpeta + base + Extension;
    rt::Ignorar([&] {
        QDir().mkpath(carpeta);
        // Tries base.ext, then base_2.ext up to base_9999.ext, and keeps the first one it could
        // create. With "Rep.pdf" taken, the result is "Rep_2.pdf".
        for (int n = 1; n < 10000; ++n) {
            const QString candidato = n == 1 ? ruta : carpeta + base + QLatin1Char('_') + QString::number(n) + Extension;
            if (reserva(candidato)) { ruta = candidato; return; }
        }
    });
    // When no name could be reserved, the first name is returned unreserved.
    return ruta;
}

bool ExportarArchivo(const QString& ArchivoReporte, const QString& ArchivoDestino, long Formato) {
    // A missing report shows a notice and returns false without calling the export.
    if (!QFileInfo(ArchivoReporte).isFile()) {
        dlg::MsgBox(QStringLiteral("No se encontró el Reporte: \r\n") + ArchivoReporte, dlg::vbInformation,
                    QStringLiteral("Aviso al Operador!!!"));
        return false;
    }
    // An export error opens an abort/retry/ignore box, and its answer goes back to the manejador.
    rt::Manejador manejador([](const rt::ErrorEjecucion& e) {
        return dlg::MsgBox(QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo ") +
                               QString::number(e.Number) + QLatin1Char(' ') + e.Description,
                           dlg::vbQuestion | dlg::vbAbortRetryIgnore, QStringLiteral("ExportarArchivo"));
    });
    bool exportado = false;
    manejador([&] {
        try {
            servicios::De<messaging::ExportacionReportes>().Exporta(ArchivoReporte, ArchivoDestino, Formato);
            exportado = true;
        } catch (const rt::ErrorEjecucion& e) {
            if (e.Number != rpt::errrpt::Cancelado) throw;  // the operator's own cancel needs no error box
        }
    });
    // Success needs both a finished export and a non-empty destination file, so a cancel gives
    // false.
    return exportado && QFileInfo(ArchivoDestino).size() > 0;
}

QString ColorARGB(const QString& Color) {
    const long long n = rt::CLng(QVariant(Color.trimmed()));
    // The cast keeps the low 32 bits, and right(6) below keeps the low three bytes, so a negative
    // value still gives six digits.
    const QString hex = QString::number(quint32(n), 16).toUpper();
    const QString seis = (QStringLiteral("00000") + hex).right(6);
    // The low byte becomes the first pair: "255" gives "0000FF" and then "#FF0000".
    return QLatin1Char('#') + seis.mid(4, 2) + seis.mid(2, 2) + seis.left(2);
}

QString TextoAHtml(QString& TextoPlano) {
    // Only carriage returns become <BR>, so "\r\n" leaves the line feed after the tag. The
    // argument itself is changed in place.
    TextoPlano.replace(QLatin1Char('\r'), QStringLiteral("<BR>"));
    return QStringLiteral("<HTML><BODY>") + TextoPlano + QStringLiteral("</BODY></HTML>");
}

void GeneraEstiloCSS(const QString& CarpetaCSS) {
    const QString ruta = gUtilGeneral().BarraFinal(CarpetaCSS) + QStringLiteral("Style_CtrlDIFF.css");
    // The path is recorded before the file is opened, so it is set even when writing fails.
    gRutaEstiloCSS = ruta;
    static const char* const kCabeza[] = {
        "/* Control de Diferencias: style sheet */",
        "/* Define colores, fuentes y atributos de estilo  */",
        "/* Background de página */",
        "body { background-color: #FFFFFF }",
        "/* Colores de los enlaces */",
        "A:active { COLOR: red; text-decoration: none}",
        "A:link { COLOR: black; text-decoration: none }",
        "A:visited { COLOR: black; text-decoration: none }",
        "A {COLOR: black; text-decoration: none }",
        "/* Colores generales */",
        ".Header { background: #EEEEEE; font-size: 17; FONT-WEIGHT: bolder; color: black;}",
        ".SubroutineHeader { COLOR: #3333cc; FONT-SIZE: 15; FONT-WEIGHT: bolder; Text-Decoration: Underline;}",
        "/* Colores de tabla */",
        ".TableTitulo{ background: #000066; font-size: 11; FONT-FAMILY: Verdana; Text-Decoration: Bold; color: #FFFFFF; }",
        ".TableCaption { background: #000066; font-size: 10; FONT-FAMILY: Verdana; color: #FFFFFF;}",
        ".TableSubcaption { background: #EEEEEE; font-size: 12; FONT-WEIGHT: bolder; color: #AA00AA;}",
        ".TableDetalles{ Border=0 CellPadding=3 CellSpacing=1;}",
        ".TableRow{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
        ".TableRow2{ background: #f0dab9; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
        ".TableRowPar{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
        ".TableRowImpar{ background: white; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
        ".TableNormal{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
    };
    static const char* const kCola[] = {
        ".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}",
        ".TableRowColor { background: #FFFFFF; }",
        ".RowHeader { background: #EEEEFF;}",
        ".TableCABDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}",
        ".TableRowDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Italic;}",
        ".TableCabeceraCaption{ font-size: 11; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}",
        ".TableCabeceraValor{ font-size: 10; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}",
        ".TableCABpIE{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}",
        "/* Barra de navegación */",
        ".BotonEnabled {background-color:#EEEEFF; color:#0000FF;}",
        ".BotonDisabled {background-color:#CCCCFF; color:#000000;}",
    };
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw rt::ErrorEjecucion(rt::err::RutaNoEncontrada, QStringLiteral("No se pudo escribir ") + ruta);
    // Every line is encoded as Windows-1252 and ends in CRLF.
    auto linea = [&](const QString& t) { f.write(w1252::Codifica(t) + "\r\n"); };
    for (const char* t : kCabeza) linea(QString::fromUtf8(t));
    db::Recordset rs;
    // Each classification with a non-null color adds a class ".TableRowClasificacion" followed by
    // its trimmed code. These rules sit between the head rules and the tail rules.
    gBaseDatos().AbrirRecordset(QStringLiteral("select * from ta_clasificaciones"), rs);
    while (!rs.Eof()) {
        const QVariant color = rs(QStringLiteral("Color")).Value();
        if (!rt::IsNull(color))
            linea(QStringLiteral(".TableRowClasificacion") + gUtilGeneral().NoNuloTexto(rs(QStringLiteral("Codigo")).Value()).trimmed() +
                  QStringLiteral("{ background: ") + ColorARGB(rt::CStr(color).trimmed()) +
                  QStringLiteral("; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"));
        rs.MoveNext();
    }
    gBaseDatos().CierraRecordset(rs);
    for (const char* t : kCola) linea(QString::fromUtf8(t));
}

void ExportacionPrograma::Exporta(const QString& reporte, const QString& destino, long formato) {
    // A long report takes a while to convert: the operator sees it and may cancel.
    rpt::DialogoProgreso progreso(QStringLiteral("Exportación del reporte"));
    // The saved page count is the total against which the progress dialog measures each stage.
    const int total = rpt::DatosGuardados::PaginasGuardadas(reporte);
    rpt::ExportarReporte(reporte, destino, int(formato), [&](int etapa, qint64 n) { return progreso(etapa, n, total); });
}

}  // namespace messaging
