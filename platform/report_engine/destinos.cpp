/*
 * Carries out the two steps of each destination: Comprobar, which runs before any row is read, and
 * Entregar, which runs the second pass through Renderizar over the recorded rows onto that
 * destination's output. The screen lays the pages into an in-memory document and shows them in a
 * preview window, optionally waiting for it. The printer sets up a QPrinter for the printer chosen
 * in Comprobar, or for a PDF file. The file destination opens one QSaveFile that serves both the
 * first-pass recording and the export, and commits it at the end. Every failure is thrown as
 * rt::ErrorEjecucion with the source "MotorReportes".
 */
#include "platform/report_engine/destinos.h"

#include "platform/report_engine/salidas.h"
#include "platform/report_engine/vista_previa.h"
#include "platform/runtime.h"

#include <QApplication>
#include <QEventLoop>
#include <QPrinter>
#include <QPrinterInfo>

namespace rpt {

namespace {

[[noreturn]] void falla(long numero, const QString& texto) { throw rt::ErrorEjecucion(numero, texto, QStringLiteral("MotorReportes")); }

// Dereferences `grabadas`, so it may only be called when Grabacion() returned null and the rows
// therefore sit in a temporary file. EnArchivo skips this call for a saved report.
void segundaPasada(const Trabajo& t, const std::shared_ptr<QTemporaryFile>& grabadas, int paginas, SalidaPaginas& salida,
                   const AvisoProgreso& progreso) {
    Renderizar(t, grabadas->fileName(), paginas, salida, progreso);
}

}  // namespace

// ---- screen -------------------------------------------------------------------

void EnPantalla::Comprobar() {
    // Only a QApplication can host the preview widget, so a console or QGuiApplication program
    // fails here, before any rows are fetched.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        falla(errrpt::Destino, QStringLiteral("No se puede mostrar el reporte en pantalla: el programa no tiene interfaz gráfica."));
}

void EnPantalla::Entregar(const Trabajo& t, const std::shared_ptr<QTemporaryFile>& grabadas, int paginas, const AvisoProgreso& progreso) {
    auto doc = std::make_shared<Documento>();
    SalidaMemoria memoria(*doc);
    segundaPasada(t, grabadas, paginas, memoria, progreso);
    // The window holds its own references to the document and to the recorded rows, so both
    // outlive this call and the rows stay available for its export.
    auto* vista = new VistaPrevia(doc, grabadas);
    if (abierta_) abierta_(vista);
    vista->show();
    // This returns only once the window object is destroyed. Meanwhile the local loop keeps
    // handling events, so the rest of the program stays responsive.
    if (modal_) {
        QEventLoop bucle;
        QObject::connect(vista, &QObject::destroyed, &bucle, &QEventLoop::quit);
        bucle.exec();
    }
}

// ---- printer ------------------------------------------------------------------

void EnImpresora::Comprobar() {
    // A PDF output needs no installed printer, so nothing is checked and elegida_ stays empty.
    if (!archivoPdf_.isEmpty()) return;
    QPrinterInfo info;
    if (!nombre_.trimmed().isEmpty()) {
        info = QPrinterInfo::printerInfo(nombre_.trimmed());
        if (info.isNull())
            falla(errrpt::Impresora, QStringLiteral("La impresora \"%1\" no está instalada en este equipo.").arg(nombre_.trimmed()));
    } else {
        info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) falla(errrpt::Impresora, QStringLiteral("No hay ninguna impresora instalada en este equipo."));
    }
    // The resolved name is kept for Entregar, so Comprobar must run first for a real printer;
    // otherwise setPrinterName receives an empty name.
    elegida_ = info.printerName();
}

void EnImpresora::Entregar(const Trabajo& t, const std::shared_ptr<QTemporaryFile>& grabadas, int paginas, const AvisoProgreso& progreso) {
    QPrinter impresora(QPrinter::HighResolution);
    if (!archivoPdf_.isEmpty()) {
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(archivoPdf_);
    } else {
        impresora.setPrinterName(elegida_);
    }
    // A copy count of zero or a negative count prints one copy.
    impresora.setCopyCount(std::max(1, copias_));
    impresora.setDocName(t.Info().titulo);
    SalidaDispositivo s(impresora);
    segundaPasada(t, grabadas, paginas, s, progreso);
}

// ---- file ---------------------------------------------------------------------

void EnArchivo::Comprobar() {
    if (ruta_.trimmed().isEmpty()) falla(errrpt::Destino, QStringLiteral("No se indicó el archivo de salida del reporte (PrintFileName)."));
    // Type 7 stores the recorded rows themselves. Every other type must be a page format that
    // FormatoDePaginas knows.
    if (formato_ != formato::ReporteGuardado && !FormatoDePaginas(formato_))
        falla(errrpt::Exportacion, QStringLiteral("El tipo de archivo %1 no se reconoce (PrintFileType).").arg(formato_));
}

// Opened once, on first use. Grabacion (first pass) and Entregar share this object, so a saved
// report's rows are already inside it when Entregar commits.
QSaveFile& EnArchivo::abrir() {
    if (!archivo_) {
        archivo_ = std::make_unique<QSaveFile>(ruta_);
        if (!archivo_->open(QIODevice::WriteOnly)) falla(errrpt::Archivo, QStringLiteral("No se pudo crear el archivo \"%1\".").arg(ruta_));
    }
    return *archivo_;
}

QIODevice* EnArchivo::Grabacion() { return formato_ == formato::ReporteGuardado ? &abrir() : nullptr; }

void EnArchivo::Entregar(const Trabajo& t, const std::shared_ptr<QTemporaryFile>& grabadas, int paginas, const AvisoProgreso& progreso) {
    QSaveFile& f = abrir();
    if (formato_ != formato::ReporteGuardado) {
        const std::unique_ptr<SalidaPaginas> salida = SalidaDeArchivo(f, formato_);
        segundaPasada(t, grabadas, paginas, *salida, progreso);
    }
    // For a saved report nothing more is written here. The commit moves the temporary file onto
    // ruta_; on failure the path is left untouched.
    if (!f.commit()) falla(errrpt::Archivo, QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(ruta_));
}

}  // namespace rpt
