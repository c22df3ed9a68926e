#include "platform/report_engine/motor_reportes.h"

#include "platform/dialogs.h"
#include "platform/report_engine/datos_reporte.h"
#include "platform/report_engine/maquetador.h"
#include "platform/report_engine/salidas.h"
#include "platform/report_engine/seleccion.h"
#include "platform/report_engine/vista_previa.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QTemporaryFile>

using rt::ErrorEjecucion;

namespace rpt {

namespace {

const QString kOrigen = QStringLiteral("MotorReportes");

[[noreturn]] void falla(long numero, const QString& texto) { throw ErrorEjecucion(numero, texto, kOrigen); }

// Progress of a long run: the test hook and, with a GUI, a dialog that can cancel.
class Progreso {
public:
    Progreso(const MotorReportes& m, const QString& titulo) : hook_(m.AlProgresar) {
        const bool gui = qobject_cast<QApplication*>(QCoreApplication::instance()) &&
                         QGuiApplication::platformName() != QLatin1String("offscreen") && !dlg::RespondedorActivo();
        if (gui) {
            dlg_ = std::make_unique<QProgressDialog>(QStringLiteral("Leyendo los datos del reporte..."), QStringLiteral("Cancelar"), 0, 0);
            dlg_->setWindowTitle(titulo);
            dlg_->setWindowModality(Qt::ApplicationModal);
            dlg_->setMinimumDuration(700);
        }
    }
    bool Filas(qint64 n) {
        if (dlg_) {
            dlg_->setLabelText(QStringLiteral("Leyendo los datos del reporte... %1 registros").arg(n));
            dlg_->setValue(0);
            QCoreApplication::processEvents();
            if (dlg_->wasCanceled()) return false;
        }
        return !hook_ || hook_(1, n);
    }
    bool Pagina(int n, int total) {
        if (dlg_) {
            dlg_->setMaximum(total);
            dlg_->setLabelText(QStringLiteral("Generando la página %1 de %2...").arg(n).arg(total));
            dlg_->setValue(n);
            if (dlg_->wasCanceled()) return false;
        }
        return !hook_ || hook_(2, n);
    }
private:
    std::function<bool(int, qint64)> hook_;
    std::unique_ptr<QProgressDialog> dlg_;
};

// Hands pages on, checking for a cancel between them.
class SalidaConProgreso : public SalidaPaginas {
public:
    SalidaConProgreso(SalidaPaginas& s, Progreso& p) : s_(s), p_(p) {}
    void Comenzar(const InfoDocumento& i, int t) override { s_.Comenzar(i, t); }
    void AgregarPagina(const Pagina& pg, int n, int t) override {
        if (!p_.Pagina(n, t)) falla(errrpt::Cancelado, QStringLiteral("El reporte fue cancelado por el operador."));
        s_.AgregarPagina(pg, n, t);
    }
    void Terminar() override { s_.Terminar(); }
private:
    SalidaPaginas& s_;
    Progreso& p_;
};

// Second pass: the recorded rows laid out onto an output.
int Renderizar(const Trabajo& t, const QString& guardado, int total, SalidaPaginas& salida) {
    DatosGuardados datos(guardado);
    Maquetador m(t, datos, &salida, total);
    salida.Comenzar(t.Info(), total);
    const int n = m.Ejecutar();
    salida.Terminar();
    return n;
}

int Contar(const Trabajo& t, DatosReporte& datos, Progreso* progreso) {
    Maquetador m(t, datos, nullptr);
    if (progreso) m.progreso = [progreso](qint64 n) { return progreso->Filas(n); };
    return m.Ejecutar();
}

QStringList subreportesDe(const Plantilla& p) {
    QStringList out;
    auto deBanda = [&](const Banda& b) {
        for (const Elemento& e : b.elementos)
            if (e.tipo == TipoElemento::Subreporte && !out.contains(e.nombre, Qt::CaseInsensitive)) out << e.nombre.trimmed();
    };
    for (const Banda* b : {&p.encabezadoReporte, &p.pieReporte, &p.encabezadoPagina, &p.piePagina, &p.detalle}) deBanda(*b);
    for (const Grupo& g : p.grupos) { deBanda(g.encabezado); deBanda(g.pie); }
    return out;
}

QByteArray leerArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) falla(errrpt::PlantillaNoEncontrada, QStringLiteral("No se encontró el Reporte: %1").arg(ruta));
    return f.readAll();
}

// Builds the job's subreports from their JSON.
void cargarSubplantillas(Trabajo& t, const std::vector<std::pair<QString, QByteArray>>& subs) {
    for (const auto& s : subs) {
        Plantilla p = LeerPlantilla(s.second, s.first);
        if (!subreportesDe(p).isEmpty())
            falla(errrpt::PlantillaInvalida, QStringLiteral("El reporte \"%1\" no es válido: un subreporte no puede tener subreportes.").arg(s.first));
        t.subplantillas.emplace(ClaveSubreporte(s.first), std::move(p));
    }
    t.subplantillasJson = subs;
}

// Field names of a template checked against the database.
class Campos {
public:
    Campos(FuenteDatos& f, const Plantilla& p) : fuente_(f), p_(p) {}
    QString operator()(const QString& vista, const QString& campo) {
        QString nombreVista;
        for (const QString& v : p_.vistas)
            if (v.compare(vista, Qt::CaseInsensitive) == 0) nombreVista = v;
        if (nombreVista.isEmpty()) return QString();
        auto it = columnas_.find(nombreVista.toCaseFolded());
        if (it == columnas_.end()) it = columnas_.emplace(nombreVista.toCaseFolded(), fuente_.ColumnasDe(nombreVista)).first;
        for (const QString& c : it->second)
            if (c.compare(campo, Qt::CaseInsensitive) == 0) return nombreVista + QLatin1Char('.') + c;
        return QString();
    }
    QString Resolver(const QString& vistaCampo) {
        const QString r = (*this)(vistaCampo.section(QLatin1Char('.'), 0, 0), vistaCampo.section(QLatin1Char('.'), 1));
        if (r.isEmpty()) {
            if (fuente_.ColumnasDe(vistaCampo.section(QLatin1Char('.'), 0, 0)).isEmpty())
                falla(errrpt::PlantillaInvalida, QStringLiteral("El reporte \"%1\" no es válido: la vista \"%2\" no existe en la base de datos.")
                                                     .arg(p_.archivo, vistaCampo.section(QLatin1Char('.'), 0, 0)));
            falla(errrpt::PlantillaInvalida,
                  QStringLiteral("El reporte \"%1\" no es válido: el campo \"%2\" no existe en la base de datos.").arg(p_.archivo, vistaCampo));
        }
        return r;
    }
private:
    FuenteDatos& fuente_;
    const Plantilla& p_;
    std::map<QString, QStringList> columnas_;
};

// SELECT of a template: its fields, its FROM, base filter and selection, order.
struct Consulta {
    QString sql;
    QVariantList params;
};

Consulta armarConsulta(FuenteDatos& fuente, const Plantilla& p, const QString& seleccion, const QStringList& orden,
                       const QStringList& vinculos) {
    Campos campos(fuente, p);
    const ResolverCampo resolver = [&](const QString& v, const QString& c) { return campos(v, c); };
    QStringList lista;
    for (const QString& c : p.CamposUsados()) lista << campos.Resolver(c);
    Consulta q;
    q.sql = QStringLiteral("SELECT ") + lista.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + p.desde;
    QStringList where;
    CondicionSql base;
    try {
        base = TraducirSeleccion(p.filtro, resolver);
    } catch (const ErrorEjecucion& e) {
        falla(errrpt::PlantillaInvalida, QStringLiteral("El reporte \"%1\" no es válido: %2").arg(p.archivo, e.Description));
    }
    if (!base.sql.isEmpty()) { where << QLatin1Char('(') + base.sql + QLatin1Char(')'); q.params << base.parametros; }
    const CondicionSql sel = TraducirSeleccion(seleccion, resolver);
    if (!sel.sql.isEmpty()) { where << QLatin1Char('(') + sel.sql + QLatin1Char(')'); q.params << sel.parametros; }
    for (const QString& v : vinculos) where << campos.Resolver(v) + QStringLiteral(" = ?");
    if (!where.isEmpty()) q.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    QStringList ord;
    for (const Grupo& g : p.grupos) {
        const QString c = campos.Resolver(g.campo);
        ord << (g.porDia ? fuente.SoloFecha(c) : c) + (g.descendente ? QStringLiteral(" DESC") : QString());
    }
    std::vector<CampoOrden> extra = TraducirOrden(orden, resolver);
    if (extra.empty())
        for (const CampoOrden& o : p.orden) extra.push_back({campos.Resolver(o.campo), o.descendente});
    for (const CampoOrden& o : extra) ord << o.campo + (o.descendente ? QStringLiteral(" DESC") : QString());
    if (!ord.isEmpty()) q.sql += QStringLiteral(" ORDER BY ") + ord.join(QStringLiteral(", "));
    return q;
}

void aplicarFormulas(Trabajo& t, const QStringList& asignaciones) {
    for (const auto& f : t.plantilla.formulas) t.formulas[f.first.toCaseFolded()] = f.second;
    for (const QString& a : asignaciones) {
        QString nombre, valor;
        if (a.trimmed().isEmpty() || !LeerAsignacion(a, nombre, valor)) continue;
        const QString declarada = t.plantilla.FormulaDeclarada(nombre);
        if (declarada.isEmpty()) continue;  // the template does not show it
        t.formulas[declarada.toCaseFolded()] = valor;
    }
}

Trabajo trabajoGuardado(const DatosGuardados& g, const QString& ruta) {
    const CabeceraGuardado& c = g.Cabecera();
    Trabajo t;
    t.plantilla = LeerPlantilla(c.plantilla, c.nombre);
    t.plantillaJson = c.plantilla;
    cargarSubplantillas(t, c.subplantillas);
    for (const auto& f : c.formulas) t.formulas[f.first] = f.second;
    t.fechaImpresion = c.fechaImpresion;
    t.carpetaImagenes = QFileInfo(ruta).absolutePath();
    return t;
}

}  // namespace

bool LeerAsignacion(const QString& texto, QString& nombre, QString& valor) {
    const int igual = texto.indexOf(QLatin1Char('='));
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
    if (ultima <= primera) { valor = resto.mid(primera + 1); return true; }
    valor = resto.mid(primera + 1, ultima - primera - 1);
    valor.replace(QString(2, comilla), QString(comilla));
    return true;
}

void ExportarReporte(const QString& archivoReporte, const QString& destino, int fmt) {
    if (!QFileInfo::exists(archivoReporte)) falla(errrpt::PlantillaNoEncontrada, QStringLiteral("No se encontró el Reporte: %1").arg(archivoReporte));
    if (!DatosGuardados::EsReporteGuardado(archivoReporte))
        falla(errrpt::ReporteGuardado, QStringLiteral("El archivo \"%1\" no es un reporte guardado.").arg(archivoReporte));
    if (fmt == formato::ReporteGuardado || fmt == 0) {
        QSaveFile f(destino);
        if (!f.open(QIODevice::WriteOnly)) falla(errrpt::Archivo, QStringLiteral("No se pudo crear el archivo \"%1\".").arg(destino));
        f.write(leerArchivo(archivoReporte));
        if (!f.commit()) falla(errrpt::Archivo, QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(destino));
        return;
    }
    if (fmt != formato::Pdf && fmt != formato::Html && fmt != formato::Rtf && fmt != formato::Xls)
        falla(errrpt::Exportacion, QStringLiteral("El formato de exportación %1 no se reconoce.").arg(fmt));
    int total = 0;
    Trabajo t;
    {
        DatosGuardados datos(archivoReporte);
        t = trabajoGuardado(datos, archivoReporte);
        total = Contar(t, datos, nullptr);
    }
    QSaveFile f(destino);
    if (!f.open(QIODevice::WriteOnly)) falla(errrpt::Archivo, QStringLiteral("No se pudo crear el archivo \"%1\".").arg(destino));
    if (fmt == formato::Pdf) {
        QPdfWriter w(&f);
        w.setTitle(t.Info().titulo);
        w.setCreator(QStringLiteral("Repartos Pendientes"));
        SalidaDispositivo s(w);
        Renderizar(t, archivoReporte, total, s);
    } else {
        SalidaTexto s(f, fmt);
        Renderizar(t, archivoReporte, total, s);
    }
    if (!f.commit()) falla(errrpt::Archivo, QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(destino));
}

}  // namespace rpt

using namespace rpt;

MotorReportes::MotorReportes() {
    CarpetaPrograma = qEnvironmentVariable("REPARTOS_CARPETA_PROGRAMA");
    if (CarpetaPrograma.isEmpty() && QCoreApplication::instance()) CarpetaPrograma = QCoreApplication::applicationDirPath();
}

MotorReportes::~MotorReportes() {
    // The program-wide engine outlives the application object: its window is gone by then.
    if (vista_ && QCoreApplication::instance()) delete vista_.data();
}

MotorReportes& gMotorReportes() {
    static MotorReportes motor;
    return motor;
}

void MotorReportes::AsignaPropiedad(const QString& nombre, const QVariant& valor) {
    if (nombre.compare(QLatin1String("PrintFileName"), Qt::CaseInsensitive) == 0) archivo_ = valor.toString();
    else if (nombre.compare(QLatin1String("PrintFileType"), Qt::CaseInsensitive) == 0) tipoArchivo_ = valor.toInt();
}

void MotorReportes::AsignaFormulas(const QStringList& formulas, int cantidad) {
    formulas_ = cantidad > 0 ? formulas.mid(0, cantidad) : formulas;
}

void MotorReportes::FinTrabajo(int codigo) {
    finTrabajo_ = codigo;
    opcionAsiento_ = false;
}

QString MotorReportes::CarpetaReportes() const { return QDir(CarpetaPrograma).filePath(QStringLiteral("reports")); }

QString MotorReportes::RutaPlantilla(const QString& reporte) const {
    QString nombre = reporte.trimmed();
    if (nombre.isEmpty()) return QString();
    nombre.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!nombre.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive)) nombre += QStringLiteral(".rpt");
    const QFileInfo fi(QDir::isAbsolutePath(nombre) ? nombre : QDir(CarpetaReportes()).filePath(nombre));
    if (fi.isFile()) return fi.absoluteFilePath();
    // Names come from Windows installations: match the file name in any case.
    const QDir carpeta = fi.absoluteDir();
    for (const QString& f : carpeta.entryList(QDir::Files))
        if (f.compare(fi.fileName(), Qt::CaseInsensitive) == 0) return carpeta.filePath(f);
    return QString();
}

VistaPrevia* MotorReportes::UltimaVistaPrevia() const { return vista_.data(); }

bool MotorReportes::Imprimir(const QString& reporte, const QStringList& orden, const QString& seleccion, const QString& cadenaDsn,
                             const QString& f1, const QString& f2, const QString& f3, const QString& f4, const QString& f5,
                             const QString& s1, const QString& s2, const QString& s3) {
    Q_UNUSED(s1) Q_UNUSED(s2) Q_UNUSED(s3)
    QStringList formulas = formulas_;
    formulas << f1 << f2 << f3 << f4 << f5;
    try {
        imprimir(reporte, orden, seleccion, cadenaDsn, formulas);
        ultimoError_ = ErrorEjecucion();
        return true;
    } catch (const ErrorEjecucion& e) {
        ultimoError_ = e;
    } catch (const std::exception& e) {
        ultimoError_ = ErrorEjecucion(rt::err::Fallo, QStringLiteral("Error al imprimir el reporte: %1").arg(QString::fromLocal8Bit(e.what())), kOrigen);
    }
    if (ultimoError_.Source.isEmpty()) ultimoError_.Source = kOrigen;
    if (MostrarErrores && ultimoError_.Number != errrpt::Cancelado)
        dlg::MsgBox(ultimoError_.Description, dlg::vbCritical, QStringLiteral("Aviso al operador"));
    throw ultimoError_;
}

void MotorReportes::imprimir(const QString& reporte, const QStringList& orden, const QString& seleccion, const QString& cadenaDsn,
                             const QStringList& formulas) {
    paginas_ = 0;
    const QString ruta = RutaPlantilla(reporte);
    if (ruta.isEmpty())
        falla(errrpt::PlantillaNoEncontrada,
              QStringLiteral("No se encontró el Reporte: %1").arg(QDir(CarpetaReportes()).filePath(reporte.trimmed())));
    Trabajo t;
    t.plantillaJson = leerArchivo(ruta);
    t.plantilla = LeerPlantilla(t.plantillaJson, ruta);
    std::vector<std::pair<QString, QByteArray>> subs;
    for (const QString& s : subreportesDe(t.plantilla)) {
        const QString rs = RutaPlantilla(s);
        if (rs.isEmpty())
            falla(errrpt::PlantillaNoEncontrada, QStringLiteral("El reporte \"%1\" usa el subreporte \"%2\", que no se encontró en %3.")
                                                     .arg(ruta, s, CarpetaReportes()));
        subs.emplace_back(rs, leerArchivo(rs));
    }
    cargarSubplantillas(t, subs);
    aplicarFormulas(t, formulas);
    t.fechaImpresion = rt::Now();
    t.carpetaImagenes = CarpetaReportes();

    const bool aArchivo = DestinoImpresion == DestinoArchivo || DestinoImpresion == DestinoEmail;
    const int tipo = tipoArchivo_ == 0 ? formato::ReporteGuardado : tipoArchivo_;
    if (aArchivo) {
        if (archivo_.trimmed().isEmpty())
            falla(errrpt::Destino, QStringLiteral("No se indicó el archivo de salida del reporte (PrintFileName)."));
        if (tipo != formato::ReporteGuardado && tipo != formato::Pdf && tipo != formato::Html && tipo != formato::Rtf && tipo != formato::Xls)
            falla(errrpt::Exportacion, QStringLiteral("El tipo de archivo %1 no se reconoce (PrintFileType).").arg(tipo));
    }

    std::shared_ptr<FuenteDatos> fuente = RegistroFuentes::Instancia().Resolver(cadenaDsn);
    if (!fuente)
        falla(errrpt::SinFuenteDatos, QStringLiteral("No hay una fuente de datos registrada para el reporte \"%1\".").arg(t.plantilla.nombre));

    // Statements: the main one and one per subreport, values as parameters.
    const Consulta principal = armarConsulta(*fuente, t.plantilla, seleccion, orden, {});
    std::map<QString, ConsultaSubreporte> consultasSub;
    for (const auto& par : t.subplantillas) {
        // The link fields of every subreport element that names it.
        QStringList subcampos;
        std::function<void(const Banda&)> deBanda = [&](const Banda& b) {
            for (const Elemento& e : b.elementos)
                if (e.tipo == TipoElemento::Subreporte && ClaveSubreporte(e.nombre) == par.first && subcampos.isEmpty())
                    for (const Vinculo& v : e.vinculos) subcampos << v.subcampo;
        };
        const Plantilla& p = t.plantilla;
        for (const Banda* b : {&p.encabezadoReporte, &p.pieReporte, &p.encabezadoPagina, &p.piePagina, &p.detalle}) deBanda(*b);
        for (const Grupo& g : p.grupos) { deBanda(g.encabezado); deBanda(g.pie); }
        const Consulta q = armarConsulta(*fuente, par.second, QString(), {}, subcampos);
        consultasSub[par.first] = {q.sql, q.params};
    }
    DatosEnVivo vivo(fuente, principal.sql, principal.params, consultasSub);

    CabeceraGuardado cab;
    cab.nombre = t.plantilla.archivo;
    cab.plantilla = t.plantillaJson;
    cab.subplantillas = t.subplantillasJson;
    cab.formulas = t.FormulasGuardables();
    cab.fechaImpresion = t.fechaImpresion;

    Progreso progreso(*this, t.plantilla.titulo.isEmpty() ? t.plantilla.nombre : t.plantilla.titulo);

    // Pass 1: read and record the rows while paginating.
    if (aArchivo && tipo == formato::ReporteGuardado) {
        QSaveFile f(archivo_);
        if (!f.open(QIODevice::WriteOnly)) falla(errrpt::Archivo, QStringLiteral("No se pudo crear el archivo \"%1\".").arg(archivo_));
        DatosGrabados grabador(vivo, f, cab);
        paginas_ = Contar(t, grabador, &progreso);
        if (!grabador.Terminar() || !f.commit()) falla(errrpt::Archivo, QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(archivo_));
        return;
    }
    auto spool = std::make_shared<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("reporte-XXXXXX.rpt")));
    if (!spool->open()) falla(errrpt::Archivo, QStringLiteral("No se pudo crear un archivo temporal para el reporte."));
    int total = 0;
    {
        DatosGrabados grabador(vivo, *spool, cab);
        total = Contar(t, grabador, &progreso);
        if (!grabador.Terminar() || !spool->flush()) falla(errrpt::Archivo, QStringLiteral("No se pudo escribir el archivo temporal del reporte."));
    }
    paginas_ = total;

    // Pass 2: pages to the destination.
    if (aArchivo) {
        QSaveFile f(archivo_);
        if (!f.open(QIODevice::WriteOnly)) falla(errrpt::Archivo, QStringLiteral("No se pudo crear el archivo \"%1\".").arg(archivo_));
        if (tipo == formato::Pdf) {
            QPdfWriter w(&f);
            w.setTitle(t.Info().titulo);
            w.setCreator(QStringLiteral("Repartos Pendientes"));
            SalidaDispositivo s(w);
            SalidaConProgreso sp(s, progreso);
            Renderizar(t, spool->fileName(), total, sp);
        } else {
            SalidaTexto s(f, tipo);
            SalidaConProgreso sp(s, progreso);
            Renderizar(t, spool->fileName(), total, sp);
        }
        if (!f.commit()) falla(errrpt::Archivo, QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(archivo_));
        return;
    }
    if (DestinoImpresion == DestinoImpresora) {
        QPrinter impresora(QPrinter::HighResolution);
        if (!ArchivoSalidaImpresora.isEmpty()) {
            impresora.setOutputFormat(QPrinter::PdfFormat);
            impresora.setOutputFileName(ArchivoSalidaImpresora);
        } else {
            QPrinterInfo info;
            if (!ImpresoraNombre.trimmed().isEmpty()) {
                info = QPrinterInfo::printerInfo(ImpresoraNombre.trimmed());
                if (info.isNull())
                    falla(errrpt::Impresora, QStringLiteral("La impresora \"%1\" no está instalada en este equipo.").arg(ImpresoraNombre.trimmed()));
            } else {
                info = QPrinterInfo::defaultPrinter();
                if (info.isNull()) falla(errrpt::Impresora, QStringLiteral("No hay ninguna impresora instalada en este equipo."));
            }
            impresora.setPrinterName(info.printerName());
        }
        impresora.setCopyCount(std::max(1, Copias));
        impresora.setDocName(t.Info().titulo);
        SalidaDispositivo s(impresora);
        SalidaConProgreso sp(s, progreso);
        Renderizar(t, spool->fileName(), total, sp);
        return;
    }
    // Screen.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        falla(errrpt::Destino, QStringLiteral("No se puede mostrar el reporte en pantalla: el programa no tiene interfaz gráfica."));
    auto doc = std::make_shared<Documento>();
    SalidaMemoria mem(*doc);
    SalidaConProgreso sp(mem, progreso);
    Renderizar(t, spool->fileName(), total, sp);
    auto* vista = new VistaPrevia(doc, spool);
    vista_ = vista;
    vista->show();
    if (VistaPreviaModal) {
        QEventLoop bucle;
        QObject::connect(vista, &QObject::destroyed, &bucle, &QEventLoop::quit);
        bucle.exec();
    }
}
