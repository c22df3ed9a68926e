/*
 * Builds one print of a report and runs its two passes. The TrabajoReporte constructor reads the
 * template JSON, finds and reads each subreport it names, and applies formula values. Consultar,
 * which Filas needs first, checks every field against the registered data source and builds one
 * parameterised SELECT for the main report and one per subreport, held by a DatosEnVivo.
 * PrimeraPasada lays out the live rows once through a DatosGrabados that records them with the
 * Cabecera. Renderizar and TrabajoGuardado later lay that recording out again without the
 * database. Failures are thrown as ErrorEjecucion with an errrpt number and a Spanish text.
 */
#include "platform/report_engine/trabajo_reporte.h"

#include "platform/report_engine/motor_reportes.h"
#include "platform/report_engine/formula_seleccion.h"
#include "platform/runtime.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <algorithm>

using rt::ErrorEjecucion;

namespace rpt {

namespace {

const QString kOrigen = QStringLiteral("MotorReportes");

// Every failure raised in this file goes through here, so all of them carry the same source,
// kOrigen.
[[noreturn]] void falla(long numero, const QString& texto) { throw ErrorEjecucion(numero, texto, kOrigen); }

// Collects subreport names from the report, page and detail bands and from each group's header and
// footer. Names are compared case-insensitively, so "Lineas" and "LINEAS" are read once, with the
// spelling met first, trimmed.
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

// Builds the job's subreports from their JSON.
void cargarSubplantillas(Trabajo& t, const std::vector<std::pair<QString, QByteArray>>& subs) {
    for (const auto& s : subs) {
        Plantilla p = LeerPlantilla(s.second, s.first);
        // A subreport that names subreports of its own is refused, so nesting is one level deep.
        // Consultar builds statements only for the main template's subreports.
        if (!subreportesDe(p).isEmpty())
            falla(errrpt::PlantillaInvalida, QStringLiteral("El reporte \"%1\" no es válido: un subreporte no puede tener subreportes.").arg(s.first));
        // Consultar matches subreport elements to this entry through ClaveSubreporte of the
        // element's name.
        t.subplantillas.emplace(ClaveSubreporte(s.first), std::move(p));
    }
    // The JSON is kept as read so that Cabecera can store it in a saved report.
    t.subplantillasJson = subs;
}

// A column name as SQL: quoted when it is not a plain identifier ("NUMERO ASIENTO").
QString NombreSql(const QString& c) {
    // A name of letters, digits and underscores is returned as is; non-ASCII letters such as "AÑO"
    // count as letters. Any other character quotes the whole name and doubles inner quotes: a"b
    // becomes "a""b".
    for (QChar ch : c)
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char('_'))) return QLatin1Char('"') + QString(c).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return c;
}

// Field names of a template checked against the database.
class Campos {
public:
    // Holds references to the source and the template, so it must not outlive either. Each view's
    // columns are fetched once per Campos and cached under the case-folded view name.
    Campos(FuenteDatos& f, const Plantilla& p) : fuente_(f), p_(p) {}
    // The view must be one the template lists; the last matching spelling is kept. Returns
    // "View.column" in the template's and the database's spellings. It returns empty when the view
    // or the column is unknown, even for a view the database has but the template does not list.
    QString operator()(const QString& vista, const QString& campo) {
        QString nombreVista;
        for (const QString& v : p_.vistas)
            if (v.compare(vista, Qt::CaseInsensitive) == 0) nombreVista = v;
        if (nombreVista.isEmpty()) return QString();
        auto it = columnas_.find(nombreVista.toCaseFolded());
        if (it == columnas_.end()) it = columnas_.emplace(nombreVista.toCaseFolded(), fuente_.ColumnasDe(nombreVista)).first;
        for (const QString& c : it->second)
            if (c.compare(campo, Qt::CaseInsensitive) == 0) return nombreVista + QLatin1Char('.') + NombreSql(c);
        return QString();
    }
    QString Resolver(const QString& vistaCampo) {
        // Splits at the first dot: "CLIENTES.NOMBRE" gives view CLIENTES and field NOMBRE, and
        // "A.B.C" gives view A and field "B.C".
        const QString r = (*this)(vistaCampo.section(QLatin1Char('.'), 0, 0), vistaCampo.section(QLatin1Char('.'), 1));
        if (r.isEmpty()) {
            // A view with no columns in the database is reported as a missing view. Any other miss
            // is reported as a missing field; falla does not return, so only one message is
            // thrown.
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

// `agrupar`: one row per group of the innermost level, then its row count and
// the sum of each summed column (in the order of their columns).
Consulta armarConsulta(FuenteDatos& fuente, const Plantilla& p, const QString& seleccion, const QStringList& orden,
                       const QStringList& vinculos, bool agrupar = false) {
    // The select list follows CamposUsados. With `agrupar`, COUNT(*) and a SUM for each index from
    // ColumnasSumadas into that list are appended. For example, fields A, B, C with C summed give
    // "A, B, C, COUNT(*), SUM(C)".
    Campos campos(fuente, p);
    // The translators get a resolver that returns empty for an unknown field instead of throwing.
    const ResolverCampo resolver = [&](const QString& v, const QString& c) { return campos(v, c); };
    QStringList lista;
    const QStringList usados = p.CamposUsados();
    for (const QString& c : usados) lista << campos.Resolver(c);
    if (agrupar) {
        lista << QStringLiteral("COUNT(*)");
        for (int c : ColumnasSumadas(p)) lista << QStringLiteral("SUM(") + campos.Resolver(usados[c]) + QLatin1Char(')');
    }
    Consulta q;
    q.sql = QStringLiteral("SELECT ") + lista.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + p.desde;
    QStringList where;
    CondicionSql base;
    // A bad filter in the template is the template's fault, so it is rethrown naming the file. A
    // bad caller's selection (at the call below) propagates its own error unchanged.
    try {
        base = TraducirSeleccion(p.filtro, resolver);
    } catch (const ErrorEjecucion& e) {
        falla(errrpt::PlantillaInvalida, QStringLiteral("El reporte \"%1\" no es válido: %2").arg(p.archivo, e.Description));
    }
    // Parameters are appended in the same order as their conditions: base filter, then selection.
    // Each link adds only a "?" placeholder and no value here.
    if (!base.sql.isEmpty()) { where << QLatin1Char('(') + base.sql + QLatin1Char(')'); q.params << base.parametros; }
    const CondicionSql sel = TraducirSeleccion(seleccion, resolver);
    if (!sel.sql.isEmpty()) { where << QLatin1Char('(') + sel.sql + QLatin1Char(')'); q.params << sel.parametros; }
    for (const QString& v : vinculos) where << campos.Resolver(v) + QStringLiteral(" = ?");
    if (!where.isEmpty()) q.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    QStringList ord, grupos;
    // Group keys lead the ORDER BY, so the rows of a group arrive together. A group by day orders
    // and groups on fuente.SoloFecha of its field.
    for (const Grupo& g : p.grupos) {
        const QString c = campos.Resolver(g.campo);
        grupos << (g.porDia ? fuente.SoloFecha(c) : c);
        ord << grupos.back() + (g.descendente ? QStringLiteral(" DESC") : QString());
    }
    // The groups' own order: rows equal in every group key come in no given
    // order, so any of them may stand for the rest.
    if (agrupar) q.sql += QStringLiteral(" GROUP BY ") + grupos.join(QStringLiteral(", "));
    // The caller's order replaces the template's order. The template's is used only when the
    // caller's translates to nothing. Either one follows the group keys.
    std::vector<CampoOrden> extra = TraducirOrden(orden, resolver);
    if (extra.empty())
        for (const CampoOrden& o : p.orden) extra.push_back({campos.Resolver(o.campo), o.descendente});
    for (const CampoOrden& o : extra) ord << o.campo + (o.descendente ? QStringLiteral(" DESC") : QString());
    if (!ord.isEmpty()) q.sql += QStringLiteral(" ORDER BY ") + ord.join(QStringLiteral(", "));
    return q;
}

void aplicarFormulas(Trabajo& t, const QStringList& asignaciones) {
    // Template defaults go in first, keyed case-folded, so that assignments can overwrite them.
    for (const auto& f : t.plantilla.formulas) t.formulas[f.first.toCaseFolded()] = f.second;
    for (const QString& a : asignaciones) {
        QString nombre, valor;
        // Blank and unreadable assignments are skipped without an error, as are assignments to
        // formulas the template does not declare.
        if (a.trimmed().isEmpty() || !LeerAsignacion(a, nombre, valor)) continue;
        const QString declarada = t.plantilla.FormulaDeclarada(nombre);
        if (declarada.isEmpty()) continue;  // the template does not show it
        t.formulas[declarada.toCaseFolded()] = valor;
    }
}

}  // namespace

// Reads the whole file into memory. A file that cannot be opened is reported as a template not
// found, with its path.
QByteArray LeerArchivoReporte(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) falla(errrpt::PlantillaNoEncontrada, QStringLiteral("No se encontró el Reporte: %1").arg(ruta));
    return f.readAll();
}

TrabajoReporte::TrabajoReporte(const QString& ruta, const std::function<QString(const QString&)>& rutaDe,
                               const QString& carpetaImagenes, const QStringList& formulas) {
    // The subreports are read before the formulas are applied. A missing subreport stops the job,
    // and the message names `carpetaImagenes` as the place searched.
    t_.plantillaJson = LeerArchivoReporte(ruta);
    t_.plantilla = LeerPlantilla(t_.plantillaJson, ruta);
    std::vector<std::pair<QString, QByteArray>> subs;
    for (const QString& s : subreportesDe(t_.plantilla)) {
        const QString rs = rutaDe(s);
        if (rs.isEmpty())
            falla(errrpt::PlantillaNoEncontrada, QStringLiteral("El reporte \"%1\" usa el subreporte \"%2\", que no se encontró en %3.")
                                                     .arg(ruta, s, carpetaImagenes));
        subs.emplace_back(rs, LeerArchivoReporte(rs));
    }
    cargarSubplantillas(t_, subs);
    aplicarFormulas(t_, formulas);
    // The print time is taken once here, and Cabecera stores it, so a saved copy shows the same
    // time.
    t_.fechaImpresion = rt::Now();
    t_.carpetaImagenes = carpetaImagenes;
}

TrabajoReporte::~TrabajoReporte() = default;

void TrabajoReporte::Consultar(const QString& cadenaDsn, const QString& seleccion, const QStringList& orden) {
    // The source is shared with DatosEnVivo, so it lives as long as the live rows.
    std::shared_ptr<FuenteDatos> fuente = servicios::De<RegistroFuentes>().Resolver(cadenaDsn);
    if (!fuente)
        falla(errrpt::SinFuenteDatos, QStringLiteral("No hay una fuente de datos registrada para el reporte \"%1\".").arg(t_.plantilla.nombre));
    // Statements: the main one and one per subreport, values as parameters.
    // Nothing of a row printed but its groups' counts and sums: the database
    // groups the rows (a report of millions of rows reads thousands), unless a
    // sort puts the rows of a group in an order that decides what is shown.
    const bool sinOrden = t_.plantilla.orden.empty() &&
                          std::all_of(orden.begin(), orden.end(), [](const QString& o) { return o.trimmed().isEmpty(); });
    // Grouping needs no sort, a template that FilasAgrupables allows, and a source that accepts
    // ungrouped columns. Blank order entries count as none, so {"", " "} still allows it.
    t_.filasAgrupadas = sinOrden && FilasAgrupables(t_) && fuente->ColumnasLibresEnGrupos();
    const Consulta principal = armarConsulta(*fuente, t_.plantilla, seleccion, orden, {}, t_.filasAgrupadas);
    if (t_.filasAgrupadas) fuente->OrdenarEnParalelo();
    std::map<QString, ConsultaSubreporte> consultasSub;
    const Plantilla& p = t_.plantilla;
    // Each subreport gets its own statement, with no selection or order from the caller. It is
    // filtered only by its template's filter and one "?" per link field.
    for (const auto& par : t_.subplantillas) {
        // The link fields of the first subreport element that names it.
        QStringList subcampos;
        const auto deBanda = [&](const Banda& b) {
            for (const Elemento& e : b.elementos)
                if (e.tipo == TipoElemento::Subreporte && ClaveSubreporte(e.nombre) == par.first && subcampos.isEmpty())
                    for (const Vinculo& v : e.vinculos) subcampos << v.subcampo;
        };
        for (const Banda* b : {&p.encabezadoReporte, &p.pieReporte, &p.encabezadoPagina, &p.piePagina, &p.detalle}) deBanda(*b);
        for (const Grupo& g : p.grupos) { deBanda(g.encabezado); deBanda(g.pie); }
        const Consulta q = armarConsulta(*fuente, par.second, QString(), {}, subcampos);
        consultasSub[par.first] = {q.sql, q.params};
    }
    // Replaces any earlier live rows; Filas returns this object.
    vivo_ = std::make_unique<DatosEnVivo>(fuente, principal.sql, principal.params, consultasSub);
}

// Carries the JSON, formulas, print time and grouping flag that TrabajoGuardado needs to rebuild
// the job without the template files.
CabeceraGuardado TrabajoReporte::Cabecera() const {
    CabeceraGuardado cab;
    cab.nombre = t_.plantilla.archivo;
    cab.plantilla = t_.plantillaJson;
    cab.subplantillas = t_.subplantillasJson;
    cab.formulas = t_.FormulasGuardables();
    cab.fechaImpresion = t_.fechaImpresion;
    cab.filasAgrupadas = t_.filasAgrupadas;
    return cab;
}

DatosReporte& TrabajoReporte::Filas() {
    // Calling this before Consultar throws.
    if (!vivo_) falla(errrpt::SinFuenteDatos, QStringLiteral("El reporte \"%1\" no tiene sus datos preparados.").arg(t_.plantilla.nombre));
    return *vivo_;
}

int ContarPaginas(const Trabajo& t, DatosReporte& datos, const AvisoProgreso& progreso) {
    // With no output, the layout only paginates. Its row count is reported as stage 1.
    Maquetador m(t, datos, nullptr);
    if (progreso) m.progreso = [&progreso](qint64 n) { return progreso(1, n); };
    return m.Ejecutar();
}

int PrimeraPasada(TrabajoReporte& trabajo, QIODevice& grabacion, const AvisoProgreso& progreso) {
    // The recorder sits between the live rows and the layout, so one read both counts pages and
    // records the rows.
    DatosGrabados grabador(trabajo.Filas(), grabacion, trabajo.Cabecera());
    const int paginas = ContarPaginas(trabajo.Datos(), grabador, progreso);
    auto* archivo = qobject_cast<QFileDevice*>(&grabacion);
    // The page count is written when the recording ends. Only a file device is flushed, and either
    // failure becomes a write error.
    if (!grabador.Terminar(paginas) || (archivo && !archivo->flush()))
        falla(errrpt::Archivo, QStringLiteral("No se pudo escribir los datos del reporte."));
    return paginas;
}

namespace {
// Hands pages on, asking the progress between them whether to go on.
class SalidaConProgreso : public SalidaPaginas {
public:
    // Keeps references to the output and the progress callback, which must outlive it. Renderizar
    // keeps both alive for the whole run.
    SalidaConProgreso(SalidaPaginas& s, const AvisoProgreso& p) : s_(s), p_(p) {}
    void Comenzar(const InfoDocumento& i, int t) override { s_.Comenzar(i, t); }
    void AgregarPagina(const Pagina& pg, int n, int t) override {
        // The question comes before each page is handed on. A cancel at page n leaves pages 1 to
        // n-1 delivered, and the exception skips Terminar in Renderizar.
        if (p_ && !p_(2, n)) falla(errrpt::Cancelado, QStringLiteral("El reporte fue cancelado por el operador."));
        s_.AgregarPagina(pg, n, t);
    }
    void Terminar() override { s_.Terminar(); }
private:
    SalidaPaginas& s_;
    const AvisoProgreso& p_;
};
}  // namespace

// `total` comes from the first pass, so the output knows "page n of total" before the first page.
// Comenzar comes before the layout and Terminar after it. Returns the pages laid out this time.
int Renderizar(const Trabajo& t, const QString& guardado, int total, SalidaPaginas& salida, const AvisoProgreso& progreso) {
    DatosGuardados datos(guardado);
    SalidaConProgreso s(salida, progreso);
    Maquetador m(t, datos, &s, total);
    s.Comenzar(t.Info(), total);
    const int n = m.Ejecutar();
    s.Terminar();
    return n;
}

Trabajo TrabajoGuardado(const DatosGuardados& g, const QString& ruta) {
    const CabeceraGuardado& c = g.Cabecera();
    Trabajo t;
    // The subreports go through cargarSubplantillas, so the one-level nesting check runs again on
    // a saved report.
    t.plantilla = LeerPlantilla(c.plantilla, c.nombre);
    t.plantillaJson = c.plantilla;
    cargarSubplantillas(t, c.subplantillas);
    for (const auto& f : c.formulas) t.formulas[f.first] = f.second;
    t.fechaImpresion = c.fechaImpresion;
    // The grouping flag is restored so the layout reads the recorded rows as they were written.
    t.filasAgrupadas = c.filasAgrupadas;
    // Pictures are looked for beside the saved file, not in the folder used at print time.
    t.carpetaImagenes = QFileInfo(ruta).absolutePath();
    return t;
}

}  // namespace rpt
