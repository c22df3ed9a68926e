#pragma once
// One print of a report before it meets a destination: the job (template and
// subreports read, formula values applied, statements built over the data
// source) and the first pass, which reads the rows once, records them as a
// saved report and counts the pages. The destinations (destinos.h) lay the
// recorded rows out a second time.

#include "platform/report_engine/datos_reporte.h"
#include "platform/report_engine/maquetador.h"

#include <QIODevice>
#include <QStringList>
#include <functional>
#include <memory>

namespace rpt {

// Progress of a run: stage 1 rows read so far, stage 2 page just written.
// Returning false cancels the run.
using AvisoProgreso = std::function<bool(int etapa, qint64 cantidad)>;

class TrabajoReporte {
public:
    // Reads the template at `ruta` and every subreport it names (found by
    // `rutaDe`, which gives "" for a missing one), and applies the formula
    // assignments. Pictures are read from `carpetaImagenes`. Throws a
    // Spanish error naming the file and the problem.
    TrabajoReporte(const QString& ruta, const std::function<QString(const QString&)>& rutaDe, const QString& carpetaImagenes,
                   const QStringList& formulas);
    ~TrabajoReporte();

    // Builds the run's statements over the data source registered for
    // `cadenaDsn`, fields checked against the database, values as parameters.
    void Consultar(const QString& cadenaDsn, const QString& seleccion, const QStringList& orden);

    const Trabajo& Datos() const { return t_; }
    // Everything a saved report keeps besides its rows.
    CabeceraGuardado Cabecera() const;
    // The rows, live from the data source (after Consultar).
    DatosReporte& Filas();

private:
    Trabajo t_;
    std::unique_ptr<DatosEnVivo> vivo_;
};

// First pass: reads the job's rows once, records them as a saved report on
// `grabacion` and paginates. Returns the number of pages.
int PrimeraPasada(TrabajoReporte& trabajo, QIODevice& grabacion, const AvisoProgreso& progreso);

// The job of a saved report, for exporting it again without the database.
Trabajo TrabajoGuardado(const DatosGuardados& guardado, const QString& ruta);

// Lays the rows out without an output: the number of pages.
int ContarPaginas(const Trabajo& t, DatosReporte& datos, const AvisoProgreso& progreso = nullptr);

// Second pass: the recorded rows of `guardado` laid out onto an output; the
// progress hears of each page (stage 2) and may cancel.
int Renderizar(const Trabajo& t, const QString& guardado, int total, SalidaPaginas& salida, const AvisoProgreso& progreso = nullptr);

// Reads a whole file; error 53 when it cannot be read.
QByteArray LeerArchivoReporte(const QString& ruta);

}  // namespace rpt
