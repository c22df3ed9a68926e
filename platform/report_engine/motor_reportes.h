#pragma once
// The suite's report engine: runs a report template (docs/report-templates.md)
// over a registered data source to the screen, a printer or a file, and
// exports saved reports. One program-wide object, gMotorReportes().

#include "platform/report_engine/formato.h"
#include "platform/report_engine/fuente_datos.h"
#include "platform/report_engine/plantilla.h"
#include "platform/runtime.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include <memory>
#include <vector>

namespace rpt {
class Destino;
class VistaPrevia;
}

class MotorReportes {
public:
    // Destination codes. Any other code prints to the screen.
    static constexpr int DestinoPantalla = 0;
    static constexpr int DestinoImpresora = 1;
    static constexpr int DestinoArchivo = 2;
    // Like the file destination: the file named by "PrintFileName" is written
    // for the messaging layer to send.
    static constexpr int DestinoEmail = 3;

    MotorReportes();
    ~MotorReportes();

    // Destination of the next prints; it stays until changed.
    int DestinoImpresion = DestinoPantalla;
    // Program folder; templates are read from its "reports" folder. Default:
    // the process's (Proceso::CarpetaPrograma).
    QString CarpetaPrograma;
    // Printer of the next prints: the name chooses the printer (empty: the
    // default one); driver and port are kept for callers that read them back.
    QString ImpresoraNombre, ImpresoraDriver, ImpresoraPuerto;
    int Copias = 1;
    // The preview window waits until it is closed.
    bool VistaPreviaModal = false;
    // A failed print is also shown to the operator in a message box.
    bool MostrarErrores = true;
    // When set, the printer destination writes its pages to this PDF file
    // instead of a printer (machines without a printer, tests).
    QString ArchivoSalidaImpresora;
    // Called with (stage, count): stage 1 rows read so far, stage 2 page
    // written (of PaginasUltimoReporte()); returning false cancels the print.
    // The caller's user interface shows its own progress through it.
    std::function<bool(int, qint64)> AlProgresar;

    // "PrintFileName" (path) and "PrintFileType" (7 saved report, 15 RTF,
    // 22 HTML, 25 spreadsheet, 31 PDF; 0 = 7) for the file destination.
    void AsignaPropiedad(const QString& nombre, const QVariant& valor);
    QString ArchivoImpresion() const { return archivo_; }
    int TipoArchivoImpresion() const { return tipoArchivo_; }

    // Formula assignments "Name = 'value'" for the next prints; `cantidad` > 0
    // takes the first `cantidad` texts, 0 all of them.
    void AsignaFormulas(const QStringList& formulas, int cantidad = 0);

    // One print of `reporte` (a name in the report folder, or a path) to the
    // destination. `orden`: "+{vista.campo}"/"-{vista.campo}" (blank items
    // skipped); `seleccion`: selection formula; `cadenaDsn`: the data-source
    // text, resolved through rpt::RegistroFuentes; f1..f5 more formula
    // assignments; s1..s3 subreport names (the template's subreports always
    // run; named ones that it lacks are ignored). True when the report
    // reached its destination; false on a failure or a cancel, with the error
    // number and a Spanish message in UltimoError() (also shown when
    // MostrarErrores, a cancel excepted). A failed print leaves no file at
    // the target path.
    bool Imprimir(const QString& reporte, const QStringList& orden, const QString& seleccion, const QString& cadenaDsn,
                  const QString& f1 = QString(), const QString& f2 = QString(), const QString& f3 = QString(),
                  const QString& f4 = QString(), const QString& f5 = QString(),
                  const QString& s1 = QString(), const QString& s2 = QString(), const QString& s3 = QString());

    // Flag set before an accounting-entry print; cleared by FinTrabajo.
    void OpcionAsiento(bool valor) { opcionAsiento_ = valor; }
    bool OpcionAsientoActiva() const { return opcionAsiento_; }
    // End of a job (30 after a voucher, 10 after an entry).
    void FinTrabajo(int codigo);
    int UltimoFinTrabajo() const { return finTrabajo_; }

    QString CarpetaReportes() const;
    // The template file of a report name; empty when there is none.
    QString RutaPlantilla(const QString& reporte) const;
    // The last preview window still open (null when none is).
    rpt::VistaPrevia* UltimaVistaPrevia() const;
    // Closes every preview window still open (the program's end).
    void CierraVistasPrevias();
    const rt::ErrorEjecucion& UltimoError() const { return ultimoError_; }
    int PaginasUltimoReporte() const { return paginas_; }
    // Notes for the template's author from the last print (a number or a
    // date wider than its box, printed whole), also written as warnings.
    const QStringList& AvisosUltimoReporte() const { return avisos_; }

private:
    void imprimir(const QString& reporte, const QStringList& orden, const QString& seleccion, const QString& cadenaDsn,
                  const QStringList& formulas);
    std::unique_ptr<rpt::Destino> destino();
    QStringList formulas_;
    QString archivo_;
    int tipoArchivo_ = 7;
    bool opcionAsiento_ = false;
    int finTrabajo_ = 0;
    int paginas_ = 0;
    QStringList avisos_;
    rt::ErrorEjecucion ultimoError_;
    std::vector<QPointer<rpt::VistaPrevia>> vistas_;
};

// The program-wide engine, created on first use.
MotorReportes& gMotorReportes();

namespace rpt {

// Exports a saved report (type 7) to `destino` in `formato` (31 PDF, 22 HTML,
// 15 RTF, 25 spreadsheet, 7 a copy), with no database. The file is written
// under a temporary name and renamed at the end. Throws a Spanish error.
// `progreso` hears of each page written (stage 2, page number) and cancels
// the export by answering false: error 20545, and no file is left.
void ExportarReporte(const QString& archivoReporte, const QString& destino, int formato,
                     const std::function<bool(int, qint64)>& progreso = nullptr);
void ExportarReporte(const QString& archivoReporte, const QString& destino, Formato formato,
                     const std::function<bool(int, qint64)>& progreso = nullptr);

// The value of a formula assignment: the text between the first and the last
// quote, with doubled quotes undone; the whole text after "=" when unquoted.
// False when the text is not an assignment.
bool LeerAsignacion(const QString& texto, QString& nombre, QString& valor);

// A text value for a formula, quote marks doubled (the reader above undoes it).
QString ComillasFormula(const QString& valor);

// The file at `ruta`, its name matched in any case: templates are named by
// installations made on Windows. Empty when there is no such file.
QString ArchivoEnCualquierCaso(const QString& ruta);

}  // namespace rpt
