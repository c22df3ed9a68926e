#pragma once
// The one door to the report engine for the suite's callers: a print job
// carries its own settings (destination, printer, copies, file and format,
// formulas, progress), so nobody sets the program-wide engine and puts it
// back. A service of the object pool (platform/servicios.h): the wiring of
// app/ registers the program's, on gMotorReportes(); tests put a recorder in
// its place.

#include "platform/report_engine/formato.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/runtime.h"
#include "platform/servicios.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace rpt {

struct TrabajoImpresion {
    // Any code but the printer and the file ones shows the report on the screen.
    int destino = MotorReportes::DestinoPantalla;
    // The printer's name (empty: the default one); driver and port are kept
    // for the callers that name them.
    QString impresora, driver, puerto;
    int copias = 1;
    // The file and its format, for the file and mail destinations.
    QString archivo;
    Formato formato = Formato::ReporteGuardado;
    // The job's formula assignments, before the five of the print itself.
    QStringList formulas;
    // An accounting-entry print.
    bool asiento = false;
    // Stage 1 rows read so far, stage 2 page `n` written of `paginas`;
    // false cancels the print.
    std::function<bool(int etapa, qint64 n, qint64 paginas)> progreso;

    bool EsArchivo() const { return destino == MotorReportes::DestinoArchivo || destino == MotorReportes::DestinoEmail; }
};

class ServicioReportes {
public:
    static constexpr char kServicio[] = "motor de reportes";
    virtual ~ServicioReportes() = default;

    // One print of `reporte` as the job says. `formulas`: up to five more
    // assignments (an empty text is left out), `subreportes`: up to three
    // names. False when the print failed or was cancelled, with the engine's
    // number and Spanish message in `error`; nothing is shown to the operator
    // here, the caller tells him once.
    virtual bool Imprimir(const TrabajoImpresion& trabajo, const QString& reporte, const QStringList& orden,
                          const QString& seleccion, const QString& origenDatos, const QStringList& formulas,
                          const QStringList& subreportes, rt::ErrorEjecucion& error) = 0;
    // The end of a job (30 after a voucher, 10 after an accounting entry).
    virtual void FinTrabajo(int codigo) = 0;
    // The folder of the report templates, with a trailing separator.
    virtual QString CarpetaReportes() const = 0;
    // The program's folder, whose "reports" folder holds the templates.
    virtual QString CarpetaPrograma() const = 0;
    virtual void FijaCarpetaPrograma(const QString& carpeta) = 0;
    // Whether a preview window keeps its caller until it is closed (the
    // one-voucher commands) or not (the suite's forms).
    virtual void EsperaVistasPrevias(bool esperar) = 0;
    // Closes every preview window still open (the program's end).
    virtual void CierraVistasPrevias() = 0;
    // The preview window shown last, while it is open (else null).
    virtual VistaPrevia* UltimaVistaPrevia() const = 0;
    // The code of the last job's end (0 before any).
    virtual int UltimoFinTrabajo() const = 0;
};

// The program's: gMotorReportes().
std::shared_ptr<ServicioReportes> CreaServicioDelPrograma();

// The service registered in the object pool.
ServicioReportes& Reportes();

// The file of copy `n` of a print to a file: the file itself for the first,
// "name-n.ext" beside it for the others.
QString ArchivoDeCopia(const QString& archivo, int n);

}  // namespace rpt
