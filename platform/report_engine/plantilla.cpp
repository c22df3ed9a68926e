/*
 * Turns a JSON report template into a Plantilla, throwing rt::ErrorEjecucion (error
 * PlantillaInvalida) with a Spanish message that names the file and the place, such as "el
 * elemento 2 de \"detalle\"", at the first problem. Lector holds the source name and the typed
 * readers; each leer* function fills one part of the Plantilla, and every level rejects keys it
 * does not know. Lengths in the file are millimetres and are stored as points. LeerPlantilla runs
 * the readers in turn and calls validarReferencias last, because that check needs the views,
 * formulas, bands and groups already read; CargarPlantilla is the entry point for a path.
 */
#include "platform/report_engine/plantilla.h"

#include "platform/runtime.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QRegularExpression>
#include <QSet>

namespace rpt {

namespace {

// 72 points per inch over 25.4 mm per inch, about 2.8346, so 210 mm becomes about 595.3 points;
// every millimetre value read below is multiplied by it.
constexpr double kPuntosPorMm = 72.0 / 25.4;
// Sane ranges of the file's numbers: lengths in millimetres (a long roll of
// paper at most), font sizes and line widths in points.
constexpr double kMaxMm = 5000;
constexpr double kMaxFuente = 500;
constexpr double kMaxGrosor = 50;

// Carries `origen`, the name shown in every message. Its readers return the default when a key is
// absent and fail when the key is present with the wrong JSON type, so a wrong type is never
// silently replaced by the default.
struct Lector {
    QString origen;

    // Always throws; [[noreturn]] lets callers go on after a check as if the value were good.
    [[noreturn]] void falla(const QString& problema) const {
        throw rt::ErrorEjecucion(errrpt::PlantillaInvalida,
                                 QStringLiteral("El reporte \"%1\" no es válido: %2.").arg(origen, problema),
                                 QStringLiteral("MotorReportes"));
    }

    // Any key outside `permitidas` fails, so a misspelt key is reported instead of being ignored;
    // "comentario" is allowed only where a list includes it.
    void soloClaves(const QJsonObject& o, const QStringList& permitidas, const QString& donde) const {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!permitidas.contains(it.key()))
                falla(QStringLiteral("la clave \"%1\" no se reconoce en %2").arg(it.key(), donde));
    }

    // A number from 0 to `maximo`: the layout works in points and font sizes, and
    // a value far beyond any page would overflow it.
    double numero(const QJsonObject& o, const QString& clave, const QString& donde, double porDefecto, double maximo,
                  bool requerido = false) const {
        // Absent: the default, or a failure when the key is required.
        if (!o.contains(clave)) {
            if (requerido) falla(QStringLiteral("falta \"%1\" en %2").arg(clave, donde));
            return porDefecto;
        }
        const QJsonValue v = o.value(clave);
        // Any JSON number passes, integers included, since QJsonValue keeps numbers as double.
        if (!v.isDouble()) falla(QStringLiteral("\"%1\" debe ser un número en %2").arg(clave, donde));
        const double d = v.toDouble();
        if (d < 0) falla(QStringLiteral("\"%1\" no puede ser negativo en %2").arg(clave, donde));
        // Written as a negated <= so a value that compares false with everything, such as NaN,
        // fails too.
        if (!(d <= maximo))
            falla(QStringLiteral("\"%1\" vale %2 en %3 y no puede pasar de %4").arg(clave, QString::number(d, 'g', 6), donde,
                                                                                  QString::number(maximo)));
        return d;
    }

    // Absent gives a null QString; callers test isEmpty, so an absent key and "" are treated
    // alike.
    QString texto(const QJsonObject& o, const QString& clave, const QString& donde, bool requerido = false) const {
        if (!o.contains(clave)) {
            if (requerido) falla(QStringLiteral("falta \"%1\" en %2").arg(clave, donde));
            return QString();
        }
        const QJsonValue v = o.value(clave);
        if (!v.isString()) falla(QStringLiteral("\"%1\" debe ser un texto en %2").arg(clave, donde));
        return v.toString();
    }

    bool logico(const QJsonObject& o, const QString& clave, const QString& donde, bool porDefecto) const {
        if (!o.contains(clave)) return porDefecto;
        const QJsonValue v = o.value(clave);
        if (!v.isBool()) falla(QStringLiteral("\"%1\" debe ser true o false en %2").arg(clave, donde));
        return v.toBool();
    }

    // Absent gives an empty object, so a missing section is read with all its defaults.
    QJsonObject objeto(const QJsonObject& o, const QString& clave, const QString& donde) const {
        if (!o.contains(clave)) return {};
        const QJsonValue v = o.value(clave);
        if (!v.isObject()) falla(QStringLiteral("\"%1\" debe ser un objeto en %2").arg(clave, donde));
        return v.toObject();
    }

    QJsonArray lista(const QJsonObject& o, const QString& clave, const QString& donde) const {
        if (!o.contains(clave)) return {};
        const QJsonValue v = o.value(clave);
        if (!v.isArray()) falla(QStringLiteral("\"%1\" debe ser una lista en %2").arg(clave, donde));
        return v.toArray();
    }
};

// Keys accepted on an element of any type; a key that the type does not use (for example "valor"
// on a text) is accepted and left unchecked.
const QStringList kClavesElemento = {
    QStringLiteral("tipo"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("ancho"), QStringLiteral("alto"),
    QStringLiteral("texto"), QStringLiteral("campo"), QStringLiteral("nombre"), QStringLiteral("formato"),
    QStringLiteral("valor"), QStringLiteral("funcion"), QStringLiteral("archivo"), QStringLiteral("vinculos"),
    QStringLiteral("alineacion"), QStringLiteral("tamano"), QStringLiteral("negrita"), QStringLiteral("cursiva"),
    QStringLiteral("grosor"), QStringLiteral("comentario")};

// Reads the geometry, texts and style every element has, then applies the checks of its type;
// `donde` is the place used in messages.
Elemento leerElemento(const Lector& l, const QJsonObject& o, const QString& donde) {
    l.soloClaves(o, kClavesElemento, donde);
    Elemento e;
    const QString tipo = l.texto(o, QStringLiteral("tipo"), donde, true);
    static const QHash<QString, TipoElemento> tipos = {
        {QStringLiteral("texto"), TipoElemento::Texto},       {QStringLiteral("campo"), TipoElemento::Campo},
        {QStringLiteral("formula"), TipoElemento::Formula},   {QStringLiteral("especial"), TipoElemento::Especial},
        {QStringLiteral("resumen"), TipoElemento::Resumen},   {QStringLiteral("linea"), TipoElemento::Linea},
        {QStringLiteral("caja"), TipoElemento::Caja},         {QStringLiteral("imagen"), TipoElemento::Imagen},
        {QStringLiteral("subreporte"), TipoElemento::Subreporte}};
    if (!tipos.contains(tipo)) l.falla(QStringLiteral("el tipo \"%1\" no se reconoce en %2").arg(tipo, donde));
    e.tipo = tipos.value(tipo);
    // Position and size default to 0 mm; x = 20 becomes about 56.69 points.
    e.x = l.numero(o, QStringLiteral("x"), donde, 0, kMaxMm) * kPuntosPorMm;
    e.y = l.numero(o, QStringLiteral("y"), donde, 0, kMaxMm) * kPuntosPorMm;
    e.ancho = l.numero(o, QStringLiteral("ancho"), donde, 0, kMaxMm) * kPuntosPorMm;
    e.alto = l.numero(o, QStringLiteral("alto"), donde, 0, kMaxMm) * kPuntosPorMm;
    e.texto = l.texto(o, QStringLiteral("texto"), donde);
    e.campo = l.texto(o, QStringLiteral("campo"), donde);
    e.nombre = l.texto(o, QStringLiteral("nombre"), donde);
    e.formato = l.texto(o, QStringLiteral("formato"), donde);
    e.archivo = l.texto(o, QStringLiteral("archivo"), donde);
    // Font size and line width are points and are not converted; the width defaults to 0.5.
    e.tamano = l.numero(o, QStringLiteral("tamano"), donde, 0, kMaxFuente);
    e.negrita = l.logico(o, QStringLiteral("negrita"), donde, false);
    e.cursiva = l.logico(o, QStringLiteral("cursiva"), donde, false);
    e.grosor = l.numero(o, QStringLiteral("grosor"), donde, 0.5, kMaxGrosor);
    const QString al = l.texto(o, QStringLiteral("alineacion"), donde);
    // Absent or "izquierda" is left; any other name than "centro" or "derecha" fails.
    if (al.isEmpty() || al == QLatin1String("izquierda")) e.alineacion = Qt::AlignLeft;
    else if (al == QLatin1String("centro")) e.alineacion = Qt::AlignHCenter;
    else if (al == QLatin1String("derecha")) e.alineacion = Qt::AlignRight;
    else l.falla(QStringLiteral("la alineación \"%1\" no se reconoce en %2").arg(al, donde));

    auto requiereCampo = [&] {
        if (e.campo.isEmpty()) l.falla(QStringLiteral("falta \"campo\" en %1").arg(donde));
    };
    // Texto, Linea and Caja need nothing beyond the common keys.
    switch (e.tipo) {
    case TipoElemento::Campo: requiereCampo(); break;
    case TipoElemento::Formula:
        if (e.nombre.isEmpty()) l.falla(QStringLiteral("falta \"nombre\" en %1").arg(donde));
        break;
    // A special field needs "valor", one of seven names such as "paginaNdeM".
    case TipoElemento::Especial: {
        static const QHash<QString, Especial> especiales = {
            {QStringLiteral("paginaNdeM"), Especial::PaginaNdeM},           {QStringLiteral("pagina"), Especial::Pagina},
            {QStringLiteral("totalPaginas"), Especial::TotalPaginas},       {QStringLiteral("fechaImpresion"), Especial::FechaImpresion},
            {QStringLiteral("horaImpresion"), Especial::HoraImpresion},     {QStringLiteral("fechaHoraImpresion"), Especial::FechaHoraImpresion},
            {QStringLiteral("numeroRegistro"), Especial::NumeroRegistro}};
        const QString v = l.texto(o, QStringLiteral("valor"), donde, true);
        if (!especiales.contains(v)) l.falla(QStringLiteral("el campo especial \"%1\" no se reconoce en %2").arg(v, donde));
        e.especial = especiales.value(v);
        break;
    }
    // Every summary except "cuenta" needs a field to work on.
    case TipoElemento::Resumen: {
        static const QHash<QString, Funcion> funciones = {
            {QStringLiteral("suma"), Funcion::Suma},       {QStringLiteral("cuenta"), Funcion::Cuenta},
            {QStringLiteral("promedio"), Funcion::Promedio}, {QStringLiteral("minimo"), Funcion::Minimo},
            {QStringLiteral("maximo"), Funcion::Maximo}};
        const QString f = l.texto(o, QStringLiteral("funcion"), donde, true);
        if (!funciones.contains(f)) l.falla(QStringLiteral("la función \"%1\" no se reconoce en %2").arg(f, donde));
        e.funcion = funciones.value(f);
        if (e.funcion != Funcion::Cuenta) requiereCampo();
        break;
    }
    // Fails when both or neither of "archivo" and "campo" are given: an image takes its picture
    // from exactly one source.
    case TipoElemento::Imagen:
        if (e.campo.isEmpty() == e.archivo.isEmpty())
            l.falla(QStringLiteral("una imagen lleva \"archivo\" o \"campo\" (uno solo) en %1").arg(donde));
        break;
    // A subreport needs "nombre"; each link is an object with both "campo" and "subcampo",
    // numbered from 1 in messages.
    case TipoElemento::Subreporte: {
        if (e.nombre.isEmpty()) l.falla(QStringLiteral("falta \"nombre\" en %1").arg(donde));
        const QJsonArray vs = l.lista(o, QStringLiteral("vinculos"), donde);
        for (int i = 0; i < vs.size(); ++i) {
            const QString d2 = QStringLiteral("el vínculo %1 de %2").arg(i + 1).arg(donde);
            if (!vs[i].isObject()) l.falla(QStringLiteral("%1 debe ser un objeto").arg(d2));
            const QJsonObject vo = vs[i].toObject();
            l.soloClaves(vo, {QStringLiteral("campo"), QStringLiteral("subcampo")}, d2);
            e.vinculos.push_back({l.texto(vo, QStringLiteral("campo"), d2, true), l.texto(vo, QStringLiteral("subcampo"), d2, true)});
        }
        break;
    }
    default: break;
    }
    return e;
}

// An absent band comes back as a default Banda. When present, "alto" is required. The place reads
// "\"detalle\"" at the top level or "\"pie\" de el grupo 1" inside a group.
Banda leerBanda(const Lector& l, const QJsonObject& padre, const QString& clave, const QString& donde) {
    Banda b;
    if (!padre.contains(clave)) return b;
    const QString d = donde.isEmpty() ? QStringLiteral("\"%1\"").arg(clave) : QStringLiteral("\"%1\" de %2").arg(clave, donde);
    const QJsonObject o = l.objeto(padre, clave, d);
    l.soloClaves(o, {QStringLiteral("alto"), QStringLiteral("oculta"), QStringLiteral("elementos"), QStringLiteral("comentario")}, d);
    b.alto = l.numero(o, QStringLiteral("alto"), d, 0, kMaxMm, true) * kPuntosPorMm;
    b.oculta = l.logico(o, QStringLiteral("oculta"), d, false);
    const QJsonArray els = l.lista(o, QStringLiteral("elementos"), d);
    for (int i = 0; i < els.size(); ++i) {
        const QString de = QStringLiteral("el elemento %1 de %2").arg(i + 1).arg(d);
        if (!els[i].isObject()) l.falla(QStringLiteral("%1 debe ser un objeto").arg(de));
        b.elementos.push_back(leerElemento(l, els[i].toObject(), de));
    }
    return b;
}

QString lineaColumna(const QByteArray& json, int offset) {
    int linea = 1, col = 1;
    for (int i = 0; i < offset && i < json.size(); ++i) {
        if (json[i] == '\n') { ++linea; col = 1; }
        else ++col;
    }
    return QStringLiteral("línea %1, columna %2").arg(linea).arg(col);
}

// "vista.campo" with plain identifiers.
bool esCampo(const QString& c) {
    // Exactly one dot between two identifiers: "cli.nombre" matches, "nombre", "a.b.c" and
    // "{cli.nombre}" do not.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(c).hasMatch();
}

}  // namespace

// Lists every field the template reads: group fields first, then element fields and link fields
// (not subfields) band by band. Names that differ only in case count once, keeping the first
// spelling; empty names are skipped.
QStringList Plantilla::CamposUsados() const {
    QStringList out;
    auto agrega = [&](const QString& c) {
        if (c.isEmpty()) return;
        for (const QString& y : out)
            if (y.compare(c, Qt::CaseInsensitive) == 0) return;
        out << c;
    };
    auto deBanda = [&](const Banda& b) {
        for (const Elemento& e : b.elementos) {
            agrega(e.campo);
            for (const Vinculo& v : e.vinculos) agrega(v.campo);
        }
    };
    for (const Grupo& g : grupos) agrega(g.campo);
    for (const Banda* b : {&encabezadoReporte, &pieReporte, &encabezadoPagina, &piePagina, &detalle}) deBanda(*b);
    for (const Grupo& g : grupos) { deBanda(g.encabezado); deBanda(g.pie); }
    return out;
}

// Matches the trimmed name against the declared formulas in any case and returns the declared
// spelling, so a caller can use it as the key; empty when none matches.
QString Plantilla::FormulaDeclarada(const QString& n) const {
    for (const auto& f : formulas)
        if (f.first.compare(n.trimmed(), Qt::CaseInsensitive) == 0) return f.first;
    return QString();
}

// Reduces a subreport name to a comparison key: trimmed, either slash taken as a separator, last
// path part only, ".rpt" dropped in any case, case-folded. "  Sub\\Detalle.RPT " gives "detalle".
QString ClaveSubreporte(const QString& nombre) {
    QString n = nombre.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    n = n.section(QLatin1Char('/'), -1);
    if (n.endsWith(QLatin1String(".rpt"), Qt::CaseInsensitive)) n.chop(4);
    return n.toCaseFolded();
}

namespace {

// The page: size by name or in millimetres, orientation and margins, in points.
void leerPagina(const Lector& l, const QJsonObject& raiz, Plantilla& p) {
    const QString r = QStringLiteral("el reporte");
    const QString dp = QStringLiteral("\"pagina\"");
    const QJsonObject pag = l.objeto(raiz, QStringLiteral("pagina"), r);
    l.soloClaves(pag, {QStringLiteral("tamano"), QStringLiteral("ancho"), QStringLiteral("alto"), QStringLiteral("orientacion"),
                       QStringLiteral("margenes")}, dp);
    QSizeF tam;
    // The size name defaults to A4. When "ancho" or "alto" is given, the name is still read, so it
    // must be a text, but its value is not used.
    const QString nombreTam = pag.contains(QStringLiteral("tamano")) ? l.texto(pag, QStringLiteral("tamano"), dp) : QStringLiteral("A4");
    // Either size key requires both, in millimetres.
    if (pag.contains(QStringLiteral("ancho")) || pag.contains(QStringLiteral("alto"))) {
        tam = QSizeF(l.numero(pag, QStringLiteral("ancho"), dp, 0, kMaxMm, true), l.numero(pag, QStringLiteral("alto"), dp, 0, kMaxMm, true)) * kPuntosPorMm;
    } else {
        static const QHash<QString, QPageSize::PageSizeId> tamanos = {
            {QStringLiteral("A4"), QPageSize::A4}, {QStringLiteral("A5"), QPageSize::A5}, {QStringLiteral("A3"), QPageSize::A3},
            {QStringLiteral("Carta"), QPageSize::Letter}, {QStringLiteral("Oficio"), QPageSize::Legal}};
        if (!tamanos.contains(nombreTam)) l.falla(QStringLiteral("el tamaño de página \"%1\" no se reconoce").arg(nombreTam));
        // Named sizes come in points from QPageSize; A4 is about 595 × 842.
        tam = QPageSize(tamanos.value(nombreTam)).size(QPageSize::Point);
    }
    const QString ori = l.texto(pag, QStringLiteral("orientacion"), dp);
    // "horizontal" swaps the sides only of a portrait size; "vertical" never swaps, so a wide
    // custom size stays wide.
    if (ori == QLatin1String("horizontal")) { if (tam.width() < tam.height()) tam.transpose(); }
    else if (!ori.isEmpty() && ori != QLatin1String("vertical")) l.falla(QStringLiteral("la orientación \"%1\" no se reconoce").arg(ori));
    // Each side needs at least 50 points, about 17.6 mm.
    if (tam.width() < 50 || tam.height() < 50) l.falla(QStringLiteral("la página es demasiado chica"));
    p.pagina = tam;
    const QString dm = QStringLiteral("\"margenes\"");
    const QJsonObject mar = l.objeto(pag, QStringLiteral("margenes"), dp);
    l.soloClaves(mar, {QStringLiteral("izquierdo"), QStringLiteral("derecho"), QStringLiteral("superior"), QStringLiteral("inferior")}, dm);
    // Margins default to 10 mm, about 28.35 points each.
    p.margenIzq = l.numero(mar, QStringLiteral("izquierdo"), dm, 10, kMaxMm) * kPuntosPorMm;
    p.margenDer = l.numero(mar, QStringLiteral("derecho"), dm, 10, kMaxMm) * kPuntosPorMm;
    p.margenSup = l.numero(mar, QStringLiteral("superior"), dm, 10, kMaxMm) * kPuntosPorMm;
    p.margenInf = l.numero(mar, QStringLiteral("inferior"), dm, 10, kMaxMm) * kPuntosPorMm;
    // At least 10 points must be left across and down: on A4 (595.3 wide) the left and right
    // margins together must stay under 585.3 points.
    if (p.margenIzq + p.margenDer >= p.pagina.width() - 10 || p.margenSup + p.margenInf >= p.pagina.height() - 10)
        l.falla(QStringLiteral("los márgenes no dejan lugar para imprimir en la página"));
}

void leerFuente(const Lector& l, const QJsonObject& raiz, Plantilla& p) {
    const QString r = QStringLiteral("el reporte");
    const QString df = QStringLiteral("\"fuente\"");
    const QJsonObject fu = l.objeto(raiz, QStringLiteral("fuente"), r);
    l.soloClaves(fu, {QStringLiteral("familia"), QStringLiteral("tamano")}, df);
    // Without "familia" the Plantilla keeps its own default family.
    if (fu.contains(QStringLiteral("familia"))) p.familia = l.texto(fu, QStringLiteral("familia"), df);
    // The size defaults to 8 points; 0 is accepted by numero but fails the test below.
    p.tamano = l.numero(fu, QStringLiteral("tamano"), df, 8, kMaxFuente);
    if (p.tamano < 1) l.falla(QStringLiteral("el tamaño de la fuente no es válido"));
}

// The views, the FROM text, the fixed filter and the sort order.
void leerDatos(const Lector& l, const QJsonObject& raiz, Plantilla& p) {
    const QString r = QStringLiteral("el reporte");
    const QString dd = QStringLiteral("\"datos\"");
    // Checked here because objeto returns an empty object for an absent key.
    if (!raiz.contains(QStringLiteral("datos"))) l.falla(QStringLiteral("falta \"datos\""));
    const QJsonObject datos = l.objeto(raiz, QStringLiteral("datos"), r);
    l.soloClaves(datos, {QStringLiteral("vistas"), QStringLiteral("desde"), QStringLiteral("filtro"), QStringLiteral("orden")}, dd);
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Each view must be a plain identifier, the same form esCampo requires before the dot.
    for (const QJsonValue& v : l.lista(datos, QStringLiteral("vistas"), dd)) {
        if (!v.isString() || !ident.match(v.toString()).hasMatch())
            l.falla(QStringLiteral("cada vista de \"vistas\" debe ser un nombre simple"));
        p.vistas << v.toString();
    }
    if (p.vistas.isEmpty()) l.falla(QStringLiteral("\"vistas\" debe nombrar al menos una vista"));
    p.desde = l.texto(datos, QStringLiteral("desde"), dd);
    // A blank FROM text becomes the first view.
    if (p.desde.trimmed().isEmpty()) p.desde = p.vistas.first();
    // The FROM text is otherwise taken as written; only ';' and "--" are rejected.
    if (p.desde.contains(QLatin1Char(';')) || p.desde.contains(QLatin1String("--")))
        l.falla(QStringLiteral("\"desde\" no puede contener ';' ni comentarios"));
    p.filtro = l.texto(datos, QStringLiteral("filtro"), dd);
    // " - { fac.fecha } " gives field "fac.fecha", descending; spaces around the sign and braces
    // are allowed.
    static const QRegularExpression reOrden(QStringLiteral("^\\s*([+-])\\s*\\{\\s*([A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*)\\s*\\}\\s*$"));
    for (const QJsonValue& v : l.lista(datos, QStringLiteral("orden"), dd)) {
        const auto m = reOrden.match(v.toString());
        // A non-string item is matched as an empty text, so it fails with an empty name in the
        // message.
        if (!v.isString() || !m.hasMatch()) l.falla(QStringLiteral("el orden \"%1\" debe escribirse +{vista.campo} o -{vista.campo}").arg(v.toString()));
        p.orden.push_back({m.captured(2), m.captured(1) == QLatin1String("-")});
    }
}

void leerFormulas(const Lector& l, const QJsonObject& raiz, Plantilla& p) {
    const QString r = QStringLiteral("el reporte");
    const QJsonObject forms = l.objeto(raiz, QStringLiteral("formulas"), r);
    for (auto it = forms.begin(); it != forms.end(); ++it) {
        if (!it.value().isString()) l.falla(QStringLiteral("el valor de la fórmula \"%1\" debe ser un texto").arg(it.key()));
        p.formulas.emplace_back(it.key(), it.value().toString());
    }
}

// Groups keep the file's order. "campo" is required; "repetirEncabezado" defaults to true while
// the other flags default to false, and "saltoPagina" sets at most one of saltoAntes and
// saltoDespues.
void leerGrupos(const Lector& l, const QJsonObject& raiz, Plantilla& p) {
    const QString r = QStringLiteral("el reporte");
    const QJsonArray grupos = l.lista(raiz, QStringLiteral("grupos"), r);
    for (int i = 0; i < grupos.size(); ++i) {
        const QString dg = QStringLiteral("el grupo %1").arg(i + 1);
        if (!grupos[i].isObject()) l.falla(QStringLiteral("%1 debe ser un objeto").arg(dg));
        const QJsonObject go = grupos[i].toObject();
        l.soloClaves(go, {QStringLiteral("campo"), QStringLiteral("por"), QStringLiteral("descendente"), QStringLiteral("mantenerJunto"),
                          QStringLiteral("saltoPagina"), QStringLiteral("repetirEncabezado"), QStringLiteral("encabezado"),
                          QStringLiteral("pie"), QStringLiteral("comentario")}, dg);
        Grupo g;
        g.campo = l.texto(go, QStringLiteral("campo"), dg, true);
        const QString por = l.texto(go, QStringLiteral("por"), dg);
        if (por == QLatin1String("dia")) g.porDia = true;
        else if (!por.isEmpty() && por != QLatin1String("valor")) l.falla(QStringLiteral("\"por\" debe ser \"valor\" o \"dia\" en %1").arg(dg));
        g.descendente = l.logico(go, QStringLiteral("descendente"), dg, false);
        g.mantenerJunto = l.logico(go, QStringLiteral("mantenerJunto"), dg, false);
        g.repetirEncabezado = l.logico(go, QStringLiteral("repetirEncabezado"), dg, true);
        const QString salto = l.texto(go, QStringLiteral("saltoPagina"), dg);
        if (salto == QLatin1String("antes")) g.saltoAntes = true;
        else if (salto == QLatin1String("despues")) g.saltoDespues = true;
        else if (!salto.isEmpty() && salto != QLatin1String("ninguno"))
            l.falla(QStringLiteral("\"saltoPagina\" debe ser \"antes\", \"despues\" o \"ninguno\" en %1").arg(dg));
        g.encabezado = leerBanda(l, go, QStringLiteral("encabezado"), dg);
        g.pie = leerBanda(l, go, QStringLiteral("pie"), dg);
        p.grupos.push_back(std::move(g));
    }
}

// Every field must be "vista.campo" over a declared view, every formula
// declared, and the page bands must leave room for the detail.
void validarReferencias(const Lector& l, const Plantilla& p) {
    // Views are compared in any case; a link's subfield is not checked here.
    for (const QString& c : p.CamposUsados()) {
        if (!esCampo(c)) l.falla(QStringLiteral("el campo \"%1\" debe escribirse vista.campo").arg(c));
        if (!p.vistas.contains(c.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive))
            l.falla(QStringLiteral("el campo \"%1\" es de una vista que no figura en \"vistas\"").arg(c));
    }
    // Sort fields already matched the vista.campo form in leerDatos, so only their view is
    // checked.
    for (const CampoOrden& o : p.orden)
        if (!p.vistas.contains(o.campo.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive))
            l.falla(QStringLiteral("el orden por \"%1\" es de una vista que no figura en \"vistas\"").arg(o.campo));
    // Formula elements in any band, group bands included, must name a formula declared in
    // "formulas", compared in any case.
    auto formulasDe = [&](const Banda& b) {
        for (const Elemento& e : b.elementos)
            if (e.tipo == TipoElemento::Formula && p.FormulaDeclarada(e.nombre).isEmpty())
                l.falla(QStringLiteral("la fórmula \"%1\" no está declarada en \"formulas\"").arg(e.nombre));
    };
    for (const Banda* b : {&p.encabezadoReporte, &p.pieReporte, &p.encabezadoPagina, &p.piePagina, &p.detalle}) formulasDe(*b);
    for (const Grupo& g : p.grupos) { formulasDe(g.encabezado); formulasDe(g.pie); }
    // Only the page header, page footer and one detail band count; on A4 with default margins the
    // usable height is about 842 − 2 × 28.35 = 785.3 points, and their heights together must stay
    // below it.
    const double altoUtil = p.pagina.height() - p.margenSup - p.margenInf;
    if (p.encabezadoPagina.alto + p.piePagina.alto + p.detalle.alto >= altoUtil)
        l.falla(QStringLiteral("los encabezados y pies de página no dejan lugar para el detalle"));
}

}  // namespace

Plantilla LeerPlantilla(const QByteArray& json, const QString& origen) {
    Lector l{origen};
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // The message gives the line and column of the syntax error together with Qt's description.
    if (pe.error != QJsonParseError::NoError)
        l.falla(QStringLiteral("error de sintaxis JSON en la %1 (%2)").arg(lineaColumna(json, pe.offset), pe.errorString()));
    if (!doc.isObject()) l.falla(QStringLiteral("el archivo debe contener un objeto JSON"));
    const QJsonObject raiz = doc.object();
    const QString r = QStringLiteral("el reporte");
    l.soloClaves(raiz, {QStringLiteral("formato"), QStringLiteral("version"), QStringLiteral("titulo"), QStringLiteral("pagina"),
                        QStringLiteral("fuente"), QStringLiteral("datos"), QStringLiteral("formulas"), QStringLiteral("grupos"),
                        QStringLiteral("encabezadoReporte"), QStringLiteral("pieReporte"), QStringLiteral("encabezadoPagina"),
                        QStringLiteral("piePagina"), QStringLiteral("detalle"), QStringLiteral("comentario")}, r);
    // A missing or non-text "formato" reads as an empty text and fails the same way.
    if (raiz.value(QStringLiteral("formato")).toString() != QLatin1String("reporte"))
        l.falla(QStringLiteral("\"formato\" debe ser \"reporte\""));
    // A missing or non-numeric "version" reads as 0 and fails.
    if (raiz.value(QStringLiteral("version")).toInt() != 1) l.falla(QStringLiteral("\"version\" debe ser 1"));

    Plantilla p;
    p.archivo = origen;
    // The name is the file name without its last suffix: "/r/ventas.mes.json" gives "ventas.mes".
    p.nombre = QFileInfo(origen).completeBaseName();
    p.titulo = l.texto(raiz, QStringLiteral("titulo"), r);
    leerPagina(l, raiz, p);
    leerFuente(l, raiz, p);
    leerDatos(l, raiz, p);
    leerFormulas(l, raiz, p);
    p.encabezadoReporte = leerBanda(l, raiz, QStringLiteral("encabezadoReporte"), QString());
    p.pieReporte = leerBanda(l, raiz, QStringLiteral("pieReporte"), QString());
    p.encabezadoPagina = leerBanda(l, raiz, QStringLiteral("encabezadoPagina"), QString());
    p.piePagina = leerBanda(l, raiz, QStringLiteral("piePagina"), QString());
    p.detalle = leerBanda(l, raiz, QStringLiteral("detalle"), QString());
    leerGrupos(l, raiz, p);
    // Runs last: it reads the views, formulas, page size and bands filled by all the readers
    // above.
    validarReferencias(l, p);
    return p;
}

// An unreadable file raises PlantillaNoEncontrada, a separate error from the PlantillaInvalida
// raised for a bad template; the path becomes the name used in later messages.
Plantilla CargarPlantilla(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw rt::ErrorEjecucion(errrpt::PlantillaNoEncontrada, QStringLiteral("No se encontró el Reporte: %1").arg(ruta),
                                 QStringLiteral("MotorReportes"));
    return LeerPlantilla(f.readAll(), ruta);
}

}  // namespace rpt
