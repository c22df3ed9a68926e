/*
 * Puts the suite's report service on the one program-wide engine, gMotorReportes(). Every
 * ServicioDelPrograma call forwards to that engine. A print wraps the call in an
 * AjustesDelTrabajo, which writes the job's destination, printer, copies, file, formulas and
 * progress into the engine and puts the earlier values back when the scope ends, including when
 * the print throws. CreaServicioDelPrograma makes the object, and Reportes() reaches whichever
 * service the object pool holds. ArchivoDeCopia names the files of later copies of a print to a
 * file.
 */
#include "platform/report_engine/servicio.h"

#include "platform/inhouse/utilgeneral.h"
#include "platform/report_engine/motor_reportes.h"

#include <QDir>
#include <QFileInfo>

namespace rpt {

// The enum overload turns the format into the engine's number with Numero and hands it to the
// overload that takes an int.
void ExportarReporte(const QString& archivoReporte, const QString& destino, Formato formato,
                     const std::function<bool(int, qint64)>& progreso) {
    ExportarReporte(archivoReporte, destino, Numero(formato), progreso);
}

namespace {

// The engine's settings of one print, put back when it ends: the engine is
// program-wide and a job's settings are the job's.
class AjustesDelTrabajo {
public:
    // Saves each setting before writing the job's over it, so the destructor can restore exactly
    // what it found.
    AjustesDelTrabajo(MotorReportes& m, const TrabajoImpresion& t)
        : m_(m), destino_(m.DestinoImpresion), nombre_(m.ImpresoraNombre), driver_(m.ImpresoraDriver),
          puerto_(m.ImpresoraPuerto), copias_(m.Copias), mostrar_(m.MostrarErrores), progreso_(m.AlProgresar),
          archivo_(m.ArchivoImpresion()), tipo_(m.TipoArchivoImpresion()) {
        m.DestinoImpresion = t.destino;
        m.ImpresoraNombre = t.impresora;
        m.ImpresoraDriver = t.driver;
        m.ImpresoraPuerto = t.puerto;
        m.Copias = t.copias;
        m.MostrarErrores = false;
        m.AsignaPropiedad(QStringLiteral("PrintFileName"), t.archivo);
        m.AsignaPropiedad(QStringLiteral("PrintFileType"), Numero(t.formato));
        // The job's assignments replace the engine's own; the destructor clears them with an empty
        // list instead of restoring them.
        m.AsignaFormulas(t.formulas, 0);
        m.OpcionAsiento(t.asiento);
        // Cleared first so that a job without progress does not inherit the callback of the
        // settings in force.
        m.AlProgresar = nullptr;
        if (t.progreso) {
            const auto progreso = t.progreso;
            // The engine calls back with a stage and a count. The wrapper adds the engine's page
            // count of its last report at the moment of each call. The job's callback is copied so
            // it outlives `t`.
            m.AlProgresar = [progreso, &m](int etapa, qint64 n) { return progreso(etapa, n, m.PaginasUltimoReporte()); };
        }
    }
    ~AjustesDelTrabajo() {
        m_.DestinoImpresion = destino_;
        m_.ImpresoraNombre = nombre_;
        m_.ImpresoraDriver = driver_;
        m_.ImpresoraPuerto = puerto_;
        m_.Copias = copias_;
        m_.MostrarErrores = mostrar_;
        m_.AlProgresar = progreso_;
        m_.AsignaPropiedad(QStringLiteral("PrintFileName"), archivo_);
        m_.AsignaPropiedad(QStringLiteral("PrintFileType"), tipo_);
        m_.AsignaFormulas({}, 0);
    }

private:
    MotorReportes& m_;
    int destino_;
    QString nombre_, driver_, puerto_;
    int copias_;
    bool mostrar_;
    std::function<bool(int, qint64)> progreso_;
    QString archivo_;
    int tipo_;
};

class ServicioDelPrograma final : public ServicioReportes {
public:
    // `de` turns missing entries into empty strings, so shorter lists are accepted and extra ones
    // are ignored. For example, f = {"a","b"} passes "a", "b" and three empty formulas. The job's
    // settings hold only within this call.
    bool Imprimir(const TrabajoImpresion& t, const QString& reporte, const QStringList& orden, const QString& seleccion,
                  const QString& origenDatos, const QStringList& f, const QStringList& s, rt::ErrorEjecucion& error) override {
        MotorReportes& m = gMotorReportes();
        const AjustesDelTrabajo ajustes(m, t);
        const auto de = [](const QStringList& l, int i) { return i < l.size() ? l.at(i) : QString(); };
        const bool impreso = m.Imprimir(reporte, orden, seleccion, origenDatos, de(f, 0), de(f, 1), de(f, 2), de(f, 3), de(f, 4),
                                        de(s, 0), de(s, 1), de(s, 2));
        // `error` is left untouched when the print succeeds.
        if (!impreso) error = m.UltimoError();
        return impreso;
    }
    void FinTrabajo(int codigo) override { gMotorReportes().FinTrabajo(codigo); }
    QString CarpetaReportes() const override { return gUtilGeneral().BarraFinal(gMotorReportes().CarpetaReportes()); }
    QString CarpetaPrograma() const override { return gMotorReportes().CarpetaPrograma; }
    void FijaCarpetaPrograma(const QString& carpeta) override { gMotorReportes().CarpetaPrograma = carpeta; }
    void EsperaVistasPrevias(bool esperar) override { gMotorReportes().VistaPreviaModal = esperar; }
    void CierraVistasPrevias() override { gMotorReportes().CierraVistasPrevias(); }
    VistaPrevia* UltimaVistaPrevia() const override { return gMotorReportes().UltimaVistaPrevia(); }
    int UltimoFinTrabajo() const override { return gMotorReportes().UltimoFinTrabajo(); }
};

}  // namespace

// Each call makes a new object, but all of them work on the same engine.
std::shared_ptr<ServicioReportes> CreaServicioDelPrograma() { return std::make_shared<ServicioDelPrograma>(); }

ServicioReportes& Reportes() { return servicios::De<ServicioReportes>(); }

// A count of 1 or less returns the file unchanged. Otherwise "-n" goes before the last suffix:
// "out/rep.pdf", 3 gives "out/rep-3.pdf"; "rep.tar.gz", 2 gives "rep.tar-2.gz"; "informe", 2 gives
// "informe-2".
QString ArchivoDeCopia(const QString& archivo, int n) {
    if (n <= 1) return archivo;
    const QFileInfo fi(archivo);
    const QString sufijo = fi.suffix();
    const QString nombre = fi.completeBaseName() + QStringLiteral("-%1").arg(n) + (sufijo.isEmpty() ? QString() : QLatin1Char('.') + sufijo);
    // A bare name stays bare. A name written as "./x.pdf" keeps its folder and becomes
    // "./x-2.pdf".
    return fi.path() == QLatin1String(".") && !archivo.startsWith(QLatin1String("./")) ? nombre : QDir(fi.path()).filePath(nombre);
}

}  // namespace rpt
