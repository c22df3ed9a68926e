/*
 * Runs a report print and exports saved reports. Imprimir resolves the template path, builds a
 * TrabajoReporte from the stored and passed formulas, and checks the destination chosen by the
 * Destino* settings. It then runs the query and lays the report out with PrimeraPasada into a
 * recording, which is the destination's own device or a temporary file. Last, it gives the data
 * and that recording to the destination. MotorReportes keeps the settings made before a print
 * (output file, its type, the formulas) and the open preview windows. ExportarReporte writes an
 * already saved report to a file, either copying it or rendering it into a paged format.
 */
#include "platform/report_engine/motor_reportes.h"

#include "platform/dialogs.h"
#include "platform/proceso.h"
#include "platform/report_engine/destinos.h"
#include "platform/report_engine/salidas.h"
#include "platform/report_engine/trabajo_reporte.h"
#include "platform/report_engine/vista_previa.h"
#include "platform/servicios.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

using rt::ErrorEjecucion;

namespace rpt {

namespace {

const QString kOrigen = QStringLiteral("MotorReportes");

[[noreturn]] void falla(long numero, const QString& texto) { throw ErrorEjecucion(numero, texto, kOrigen); }

}  // namespace

// Splits "name = value" and unquotes the value. For `Nombre = 'O''Brien'`, igual is 7 and resto is
// " 'O''Brien'". The first quote is at 1 and the last at 10, so the text taken is "O''Brien",
// which becomes "O'Brien". A value with no quote is just trimmed.
bool LeerAsignacion(const QString& texto, QString& nombre, QString& valor) {
    const int igual = texto.indexOf(QLatin1Char('='));
    // -1 (no '=') and 0 (nothing before the '=') both reject the text.
    if (igual <= 0) return false;
    nombre = texto.left(igual).trimmed();
    if (nombre.isEmpty()) return false;
    const QString resto = texto.mid(igual + 1);
    int primera = -1;
    QChar comilla;
    for (int i = 0; i < resto.size(); ++i)
        if (resto[i] == QLatin1Char('\'') || resto[i] == QLatin1Char('"')) { primera = i; comilla = resto[i]; break; }
    if (primera < 0) { valor = resto.trimmed(); return true; }
    const int ultima = resto.lastIndexOf(comilla);
    // A lone opening quote takes everything after it, untrimmed.
    if (ultima <= primera) { valor = resto.mid(primera + 1); return true; }
    valor = resto.mid(primera + 1, ultima - primera - 1);
    // Only the quote kind that opened the value is unescaped; the other kind stays as written.
    valor.replace(QString(2, comilla), QString(comilla));
    return true;
}

// Doubles single quotes, the form LeerAsignacion turns back into one quote for a value in single
// quotes.
QString ComillasFormula(const QString& valor) { return QString(valor).replace(QLatin1Char('\''), QStringLiteral("''")); }

// A saved-report target, or format 0, gets a byte copy of the file. Any other format must be a
// paged one and is rendered from the saved data. QSaveFile replaces the destination only on
// commit, so a failure leaves any earlier file as it was.
void ExportarReporte(const QString& archivoReporte, const QString& destino, int fmt, const AvisoProgreso& progreso) {
    if (!QFileInfo::exists(archivoReporte)) falla(errrpt::PlantillaNoEncontrada, QStringLiteral("No se encontró el Reporte: %1").arg(archivoReporte));
    if (!DatosGuardados::EsReporteGuardado(archivoReporte))
        falla(errrpt::ReporteGuardado, QStringLiteral("El archivo \"%1\" no es un reporte guardado.").arg(archivoReporte));
    if (fmt == formato::ReporteGuardado || fmt == 0) {
        QSaveFile f(destino);
        if (!f.open(QIODevice::WriteOnly)) falla(errrpt::Archivo, QStringLiteral("No se pudo crear el archivo \"%1\".").arg(destino));
        f.write(LeerArchivoReporte(archivoReporte));
        if (!f.commit()) falla(errrpt::Archivo, QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(destino));
        return;
    }
    if (!FormatoDePaginas(fmt)) falla(errrpt::Exportacion, QStringLiteral("El formato de exportación %1 no se reconoce.").arg(fmt));
    int total = 0;
    Trabajo t;
    {
        DatosGuardados datos(archivoReporte);
        t = TrabajoGuardado(datos, archivoReporte);
        // Counted by the run that saved it; an older file is counted here.
        total = DatosGuardados::PaginasGuardadas(archivoReporte);
        // If the saved page total is zero or negative, the pages are counted again from the saved
        // data before rendering.
        if (total <= 0) total = ContarPaginas(t, datos);
    }
    QSaveFile f(destino);
    if (!f.open(QIODevice::WriteOnly)) falla(errrpt::Archivo, QStringLiteral("No se pudo crear el archivo \"%1\".").arg(destino));
    {
        // The output lives in this block, so it is destroyed before the commit below.
        const std::unique_ptr<SalidaPaginas> salida = SalidaDeArchivo(f, fmt);
        Renderizar(t, archivoReporte, total, *salida, progreso);
    }
    if (!f.commit()) falla(errrpt::Archivo, QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(destino));
}

}  // namespace rpt

using namespace rpt;

// CarpetaReportes, and through it every relative template path, is built from this folder.
MotorReportes::MotorReportes() {
    CarpetaPrograma = servicios::De<Proceso>().CarpetaPrograma();
}

MotorReportes::~MotorReportes() { CierraVistasPrevias(); }

void MotorReportes::CierraVistasPrevias() {
    // Windows can only go while the application lives; the program closes
    // them before it ends (after that only null pointers are left).
    for (const QPointer<VistaPrevia>& v : vistas_)
        if (v && QCoreApplication::instance()) delete v.data();
    vistas_.clear();
}

MotorReportes& gMotorReportes() {
    // Never destroyed: its destructor among the exit handlers would delete the
    // previews after Qt's globals (an exit() while the application lives). The
    // program's end closes them (report::TerminaPrograma).
    static auto* motor = new MotorReportes;
    return *motor;
}

void MotorReportes::AsignaPropiedad(const QString& nombre, const QVariant& valor) {
    // Names are matched without regard to case; any other property name is ignored without an
    // error.
    if (nombre.compare(QLatin1String("PrintFileName"), Qt::CaseInsensitive) == 0) archivo_ = valor.toString();
    else if (nombre.compare(QLatin1String("PrintFileType"), Qt::CaseInsensitive) == 0) tipoArchivo_ = valor.toInt();
}

void MotorReportes::AsignaFormulas(const QStringList& formulas, int cantidad) {
    // When cantidad is zero or negative, the whole list is kept; for example, cantidad 2 out of 5
    // keeps the first two.
    formulas_ = cantidad > 0 ? formulas.mid(0, cantidad) : formulas;
}

void MotorReportes::FinTrabajo(int codigo) {
    finTrabajo_ = codigo;
    // Ending a job also clears opcionAsiento_.
    opcionAsiento_ = false;
}

QString MotorReportes::CarpetaReportes() const { return QDir(CarpetaPrograma).filePath(QStringLiteral("reports")); }

// For example, "ventas\Diario" becomes "<CarpetaPrograma>/reports/ventas/Diario.rpt". Only the
// file name part may then differ in case from the file on disk.
QString MotorReportes::RutaPlantilla(const QString& reporte) const {
    QString nombre = reporte.trimmed();
    if (nombre.isEmpty()) return QString();
    nombre.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!nombre.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive)) nombre += QStringLiteral(".rpt");
    return rpt::ArchivoEnCualquierCaso(QDir::isAbsolutePath(nombre) ? nombre : QDir(CarpetaReportes()).filePath(nombre));
}

QString rpt::ArchivoEnCualquierCaso(const QString& ruta) {
    if (ruta.isEmpty()) return QString();
    const QFileInfo fi(ruta);
    // An exact match is preferred over scanning the folder.
    if (fi.isFile()) return fi.absoluteFilePath();
    const QDir carpeta = fi.absoluteDir();
    // The folder part of the path must exist as written; only the file name is compared without
    // case.
    for (const QString& f : carpeta.entryList(QDir::Files))
        if (f.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return carpeta.filePath(f);
    return QString();
}

VistaPrevia* MotorReportes::UltimaVistaPrevia() const {
    // Searches newest first and skips previews that have already closed, whose QPointer is null.
    for (auto it = vistas_.rbegin(); it != vistas_.rend(); ++it)
        if (*it) return it->data();
    return nullptr;
}

bool MotorReportes::Imprimir(const QString& reporte, const QStringList& orden, const QString& seleccion, const QString& cadenaDsn,
                             const QString& f1, const QString& f2, const QString& f3, const QString& f4, const QString& f5,
                             const QString& s1, const QString& s2, const QString& s3) {
    // s1 to s3 are ignored. f1 to f5 are always appended after the stored formulas, empty ones
    // included.
    Q_UNUSED(s1) Q_UNUSED(s2) Q_UNUSED(s3)
    QStringList formulas = formulas_;
    formulas << f1 << f2 << f3 << f4 << f5;
    // Cleared first, so after a call ultimoError_ describes that call only.
    ultimoError_ = ErrorEjecucion();
    try {
        imprimir(reporte, orden, seleccion, cadenaDsn, formulas);
        return true;
    } catch (const ErrorEjecucion& e) {
        ultimoError_ = e;
    } catch (const std::exception& e) {
        ultimoError_ = ErrorEjecucion(rt::err::Fallo, QStringLiteral("Error al imprimir el reporte: %1").arg(QString::fromLocal8Bit(e.what())), kOrigen);
    }
    if (ultimoError_.Source.isEmpty()) ultimoError_.Source = kOrigen;
    // A cancellation is recorded as an error but never shown.
    if (MostrarErrores && ultimoError_.Number != errrpt::Cancelado)
        dlg::MsgBox(ultimoError_.Description, dlg::vbCritical, QStringLiteral("Aviso al operador"));
    return false;
}

std::unique_ptr<Destino> MotorReportes::destino() {
    // File and email both write a file. A file type of 0 means the saved-report format.
    if (DestinoImpresion == DestinoArchivo || DestinoImpresion == DestinoEmail)
        return std::make_unique<EnArchivo>(archivo_, tipoArchivo_ == 0 ? formato::ReporteGuardado : tipoArchivo_);
    if (DestinoImpresion == DestinoImpresora) return std::make_unique<EnImpresora>(ImpresoraNombre, Copias, ArchivoSalidaImpresora);
    // Any DestinoImpresion value not handled above previews on screen.
    return std::make_unique<EnPantalla>(VistaPreviaModal, [this](VistaPrevia* v) {
        // Closed previews are dropped before each new one is added, so the list does not grow with
        // every print.
        std::erase_if(vistas_, [](const QPointer<VistaPrevia>& p) { return p.isNull(); });
        vistas_.emplace_back(v);
    });
}

void MotorReportes::imprimir(const QString& reporte, const QStringList& orden, const QString& seleccion, const QString& cadenaDsn,
                             const QStringList& formulas) {
    // Reset here so that a failed print leaves 0 pages and no notices from an earlier run.
    paginas_ = 0;
    avisos_.clear();
    const QString ruta = RutaPlantilla(reporte);
    if (ruta.isEmpty())
        falla(errrpt::PlantillaNoEncontrada,
              QStringLiteral("No se encontró el Reporte: %1").arg(QDir(CarpetaReportes()).filePath(reporte.trimmed())));
    TrabajoReporte trabajo(ruta, [this](const QString& nombre) { return RutaPlantilla(nombre); }, CarpetaReportes(), formulas);
    const std::unique_ptr<Destino> d = destino();
    // The destination is checked before the query runs.
    d->Comprobar();
    trabajo.Consultar(cadenaDsn, seleccion, orden);

    std::shared_ptr<QTemporaryFile> grabadas;
    QIODevice* grabacion = d->Grabacion();
    // If the destination offers no recording device of its own, a temporary .rpt file takes the
    // laid-out data. It is passed on to Entregar together with the data.
    if (!grabacion) {
        grabadas = std::make_shared<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("reporte-XXXXXX.rpt")));
        if (!grabadas->open()) falla(errrpt::Archivo, QStringLiteral("No se pudo crear un archivo temporal para el reporte."));
        grabacion = grabadas.get();
    }
    paginas_ = PrimeraPasada(trabajo, *grabacion, AlProgresar);
    d->Entregar(trabajo.Datos(), grabadas, paginas_, AlProgresar);
    // What the template's author should mend (figures wider than their box).
    avisos_ = trabajo.Datos().avisos;
    // Each notice is also written to the Qt warning log.
    for (const QString& a : avisos_) qWarning("%s", qUtf8Printable(a));
}
