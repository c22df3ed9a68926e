#pragma once
// The destinations of a print: the screen (a preview window), a printer and a
// file. Each takes the job after its first pass (trabajo_reporte.h) and lays
// the recorded rows out a second time, now knowing the page count, onto its
// own output. A destination checks what it needs before any row is read.

#include "platform/report_engine/trabajo_reporte.h"

#include <QPointer>
#include <QSaveFile>
#include <QString>
#include <QTemporaryFile>
#include <functional>
#include <memory>

namespace rpt {

class VistaPrevia;

class Destino {
public:
    virtual ~Destino() = default;
    // Checked before any row is read; throws a Spanish error.
    virtual void Comprobar() {}
    // The device the first pass records the rows into when the destination
    // keeps them as they are (a saved report); null: a temporary file.
    virtual QIODevice* Grabacion() { return nullptr; }
    // Second pass of the rows recorded in `grabadas` (null when they went to
    // Grabacion()), `paginas` pages long.
    virtual void Entregar(const Trabajo& t, const std::shared_ptr<QTemporaryFile>& grabadas, int paginas,
                          const AvisoProgreso& progreso) = 0;
};

// A preview window with the pages; it keeps the recorded rows for its export
// as a saved report. `abierta` is told of each window opened.
class EnPantalla : public Destino {
public:
    EnPantalla(bool modal, std::function<void(VistaPrevia*)> abierta) : modal_(modal), abierta_(std::move(abierta)) {}
    void Comprobar() override;
    void Entregar(const Trabajo& t, const std::shared_ptr<QTemporaryFile>& grabadas, int paginas, const AvisoProgreso& progreso) override;
private:
    bool modal_;
    std::function<void(VistaPrevia*)> abierta_;
};

// The printer named (empty: the default one) through Qt and CUPS; with
// `archivoPdf` set, the printer's own PDF output to that file instead.
class EnImpresora : public Destino {
public:
    EnImpresora(QString nombre, int copias, QString archivoPdf)
        : nombre_(std::move(nombre)), copias_(copias), archivoPdf_(std::move(archivoPdf)) {}
    void Comprobar() override;
    void Entregar(const Trabajo& t, const std::shared_ptr<QTemporaryFile>& grabadas, int paginas, const AvisoProgreso& progreso) override;
private:
    QString nombre_;
    int copias_;
    QString archivoPdf_;
    QString elegida_;
};

// A file in a format (7 saved report, 31 PDF, 22 HTML, 15 RTF, 25
// spreadsheet), written under a temporary name and renamed at the end, so
// that a failed or cancelled print leaves nothing at the path.
class EnArchivo : public Destino {
public:
    EnArchivo(QString ruta, int formato) : ruta_(std::move(ruta)), formato_(formato) {}
    void Comprobar() override;
    QIODevice* Grabacion() override;
    void Entregar(const Trabajo& t, const std::shared_ptr<QTemporaryFile>& grabadas, int paginas, const AvisoProgreso& progreso) override;
private:
    QSaveFile& abrir();
    QString ruta_;
    int formato_;
    std::unique_ptr<QSaveFile> archivo_;
};

}  // namespace rpt
