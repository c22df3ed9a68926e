/*
 * Lays out a report's pages from rows read one at a time. Ejecutar sends the main template's rows
 * through Impl::recorrer, which places the report header, opens and closes group bands as keys
 * change, places the detail per row, and runs subreport elements as nested levels. Nivel holds one
 * level's column map, group keys and running totals. colocar places a band and breaks pages when
 * it does not fit; dibujar turns its elements into page items measured with FuenteReporte.
 * Overflowing text is cut, or, for figures, drawn whole with a warning. Pages go to SalidaPaginas
 * as they close, and page numbers stay variables that TextoFinal resolves.
 */
#include "platform/report_engine/maquetador.h"

#include "platform/report_engine/fuente_reporte.h"
#include "platform/runtime.h"

#include <QDir>
#include <QHash>
#include <bit>
#include <cmath>
#include <set>

namespace rpt {

// With pagina 3 and total 10, a NumeroPagina item whose text is "Pág. " gives "Pág. 3", and
// PaginaNdeM appends "Página 3 de 10".
QString ItemPagina::TextoFinal(int pagina, int total) const {
    switch (variable) {
    case NumeroPagina: return texto + QString::number(pagina);
    case TotalPaginas: return texto + QString::number(total);
    case PaginaNdeM: return texto + QStringLiteral("Página %1 de %2").arg(pagina).arg(total);
    default: return texto;
    }
}

std::vector<std::pair<QString, QString>> Trabajo::FormulasGuardables() const {
    std::vector<std::pair<QString, QString>> out;
    for (const auto& f : formulas) out.emplace_back(f.first, f.second);
    return out;
}

InfoDocumento Trabajo::Info() const {
    InfoDocumento i;
    // A template without a title takes its name.
    i.titulo = plantilla.titulo.isEmpty() ? plantilla.nombre : plantilla.titulo;
    i.familia = plantilla.familia;
    i.pagina = plantilla.pagina;
    i.margenIzq = plantilla.margenIzq;
    i.margenSup = plantilla.margenSup;
    return i;
}

namespace {
// ISO text as the databases store dates ("yyyy-mm-dd[ hh:mm:ss]"), read
// without the general date parser: reports read one per row.
bool fechaIso(const QVariant& v, QDateTime& dt) {
    // Only QString values qualify, with at least ten characters and dashes at positions 4 and 7.
    if (v.metaType().id() != QMetaType::QString) return false;
    const QString s = v.toString();
    if (s.size() < 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-')) return false;
    const QStringView sv(s);  // views: no copy per part
    const QDate d(sv.mid(0, 4).toInt(), sv.mid(5, 2).toInt(), sv.mid(8, 2).toInt());
    if (!d.isValid()) return false;
    QTime t(0, 0);
    // The time is read only when a colon sits at position 13 of a text of 16 or more, and seconds
    // only from 19 characters. An invalid day or time rejects the value.
    if (s.size() >= 16 && s[13] == QLatin1Char(':')) t = QTime(sv.mid(11, 2).toInt(), sv.mid(14, 2).toInt(), s.size() >= 19 ? sv.mid(17, 2).toInt() : 0);
    if (!t.isValid()) return false;
    dt = QDateTime(d, t, Qt::UTC);  // no time zone: local time would ask the system each time
    return true;
}
}  // namespace

// The plain text of a rich-text value (control words and groups dropped,
// paragraphs and line breaks as blanks); a text that is no rich text as it is.
QString TextoDeRtf(const QString& s) {
    // Only values starting with "{\rtf" are converted. Braces are dropped and raw line breaks
    // become a single blank. A backslash before a non-letter emits that character, so "\{" gives
    // "{", except an escaped line break, which gives nothing.
    if (!s.startsWith(QLatin1String("{\\rtf"))) return s;
    QString r;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}')) continue;
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!r.endsWith(QLatin1Char(' '))) r += QLatin1Char(' ');
            continue;
        }
        if (c != QLatin1Char('\\')) {
            r += c;
            continue;
        }
        if (i + 1 >= s.size()) break;
        const QChar n = s[i + 1];
        if (!n.isLetter()) {   // an escaped character
            if (n != QLatin1Char('\r') && n != QLatin1Char('\n')) r += n;
            ++i;
            continue;
        }
        // A control word is its letters, then an optional signed number and one blank, all
        // consumed. Only \par and \line leave a blank: "\b0 bold" keeps "bold".
        qsizetype j = i + 1;
        while (j < s.size() && s[j].isLetter()) ++j;
        const QString palabra = s.mid(i + 1, j - i - 1);
        while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('-'))) ++j;
        if (j < s.size() && s[j] == QLatin1Char(' ')) ++j;
        if (palabra == QLatin1String("par") || palabra == QLatin1String("line")) r += QLatin1Char(' ');
        i = j - 1;
    }
    // Runs of blanks collapse and the ends are trimmed.
    return r.simplified();
}

namespace {
// What rt::Format gives for "#,##0" followed by `decimales` places, `fijos` of
// them always shown (the keyword formats), without reading a pattern per value:
// a report formats one or more figures per row.
QString numeroAgrupado(double v, int decimales, int fijos) {
    // Rounds the absolute value and splits the fixed-point text at its point. Trailing zeros
    // beyond fijos are dropped, then the thousands separator goes every three digits from the
    // right. With -1234.5, 2 decimals and fijos 0: "1234.50" becomes "1234.5", printed as
    // "-1,234.5" with comma grouping.
    const rt::Regional& r = rt::ConfiguracionRegional();
    const double redondeado = rt::Round(std::fabs(v), decimales);
    const QString s = QString::number(redondeado, 'f', decimales);
    QStringView ent(s), dec;
    if (decimales > 0) {
        const qsizetype punto = s.indexOf(QLatin1Char('.'));
        ent = QStringView(s).left(punto);
        dec = QStringView(s).mid(punto + 1);
    }
    while (dec.size() > fijos && dec.endsWith(u'0')) dec.chop(1);
    QString out;
    out.reserve(s.size() + s.size() / 3 + 2);
    // A value that rounds to zero prints no minus: -0.004 with two decimals has none.
    if (v < 0 && redondeado != 0) out += QLatin1Char('-');
    for (qsizetype i = 0; i < ent.size(); ++i) {
        if (i > 0 && (ent.size() - i) % 3 == 0) out += r.separadorMiles;
        out += ent[i];
    }
    // The decimal separator appears only when digits remain or places are fixed: with fijos 0,
    // 12.00 prints as 12.
    if (!dec.isEmpty() || fijos > 0) {
        out += r.separadorDecimal;
        out += dec;
    }
    return out;
}
}  // namespace

// Keyword formats match exactly after trimming, and any other text is a pattern for rt::Format.
// Null or invalid values print empty.
QString FormatearValor(const QVariant& v, const QString& formato) {
    if (!v.isValid() || v.isNull()) return QString();
    const QString f = formato.trimmed();
    const int tipo = v.metaType().id();
    const bool esNumero = tipo == QMetaType::Double || tipo == QMetaType::Float || tipo == QMetaType::Int ||
                          tipo == QMetaType::LongLong || tipo == QMetaType::UInt || tipo == QMetaType::ULongLong;
    if (f.isEmpty() || f == QLatin1String("texto")) {
        // With no format, texts lose trailing blanks; with "texto" they print as stored. Byte
        // arrays print nothing.
        if (tipo == QMetaType::QString) return f.isEmpty() ? rt::RTrim(v.toString()) : v.toString();
        if (tipo == QMetaType::QByteArray) return QString();
        return rt::Format(v);
    }
    if (f == QLatin1String("codigo")) return v.toString().trimmed();
    if (f == QLatin1String("rtf")) return TextoDeRtf(v.toString());
    auto comoNumero = [&](int decimales, int fijos) {
        bool ok = true;
        // A value that is no number type is parsed as trimmed text, and a text that is no number
        // prints as it is.
        const double d = esNumero ? v.toDouble() : v.toString().trimmed().toDouble(&ok);
        return ok ? numeroAgrupado(d, decimales, fijos) : v.toString();
    };
    if (f == QLatin1String("importe")) {
        const int digitos = rt::ConfiguracionRegional().digitosMoneda;
        return comoNumero(digitos, digitos);  // "#,##0.00"
    }
    if (f == QLatin1String("cantidad")) return comoNumero(2, 0);  // "#,##0.##"
    if (f == QLatin1String("entero")) return comoNumero(0, 0);    // "#,##0"
    auto comoFecha = [&](const QString& patron) {
        QDateTime dt;
        // ISO text is tried first with fechaIso, then rt::IsDate. A value that is neither prints
        // as text.
        if (fechaIso(v, dt)) return rt::Format(dt, patron);
        if (!rt::IsDate(v)) return v.toString();
        return rt::Format(rt::CDate(v), patron);
    };
    if (f == QLatin1String("fecha")) return comoFecha(QStringLiteral("dd/mm/yyyy"));
    if (f == QLatin1String("fechaHora")) return comoFecha(QStringLiteral("dd/mm/yyyy hh:nn"));
    if (f == QLatin1String("hora")) return comoFecha(QStringLiteral("hh:nn"));
    if (esNumero) return rt::Format(v.toDouble(), f);
    return rt::Format(v, f);
}

namespace {

// min and max mean something only once n > 0; acumular sets both from the first value.
struct Acum {
    double suma = 0, min = 0, max = 0;
    qint64 n = 0;
};

// Texts count when they parse as numbers after trimming. Nulls, byte arrays, dates and date-times
// never count, so they stay out of totals.
bool aNumero(const QVariant& v, double& d) {
    if (!v.isValid() || v.isNull()) return false;
    const int t = v.metaType().id();
    if (t == QMetaType::QString) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    if (t == QMetaType::QByteArray || t == QMetaType::QDate || t == QMetaType::QDateTime) return false;
    bool ok = false;
    d = v.toDouble(&ok);
    return ok;
}

// A level of layout: the main report or one run of a subreport.
struct Nivel {
    const Plantilla* p = nullptr;
    double x0 = 0;
    QHash<QString, int> col;              // case-folded "vista.campo" -> column
    // The column of each group's field, -1 when the template reads no such field.
    std::vector<int> colGrupo;
    std::vector<int> colResumen;          // columns summed
    std::vector<std::vector<Acum>> acum;  // per group level, then report level
    // Rows per level, indexed like acum, with the report level last.
    std::vector<qint64> cuenta;
    // Each open group's current key, as clave builds it, for mismaClave's last comparison.
    std::vector<QString> claves;
    std::vector<QVariant> crudos;         // value each group's key was taken from
    std::vector<QDate> dias;              // day of a group by day, when its key is one
    // Which groups are open, so abrirPagina can repeat their headers.
    std::vector<bool> abierto;
    // fila is the row just read; previa is the last row placed, which group footers and the report
    // footer show.
    QVariantList fila, previa;
    const QVariantList* visible = nullptr; // row shown by page header/footer
    // Rows placed so far, printed by the NumeroRegistro special.
    qint64 registro = 0;
    bool agrupada = false;                 // rows come grouped (Trabajo::filasAgrupadas)
    int columnas = 0;                      // the template's columns of a row

    // Column i of every row is the i-th name of CamposUsados. There is one accumulator level per
    // group plus one for the report.
    explicit Nivel(const Plantilla& pl, double x) : p(&pl), x0(x) {
        const QStringList campos = pl.CamposUsados();
        columnas = int(campos.size());
        for (int i = 0; i < campos.size(); ++i) col.insert(campos[i].toCaseFolded(), i);
        for (const Grupo& g : pl.grupos) colGrupo.push_back(indice(g.campo));
        colResumen = ColumnasSumadas(pl);
        const size_t G = pl.grupos.size();
        acum.assign(G + 1, std::vector<Acum>(campos.size()));
        cuenta.assign(G + 1, 0);
        claves.assign(G, QString());
        crudos.assign(G, QVariant());
        dias.assign(G, QDate());
        abierto.assign(G, false);
    }
    // -1 for a field the template does not read.
    int indice(const QString& campo) const { return col.value(campo.toCaseFolded(), -1); }
    QVariant valor(const QVariantList& f, const QString& campo) const {
        const int i = indice(campo);
        return i >= 0 && i < f.size() ? f[i] : QVariant();
    }
    // The column of an element's field, looked up once per element.
    QVariant valor(const QVariantList& f, const Elemento& e) {
        auto it = colElemento.constFind(&e);
        if (it == colElemento.constEnd()) it = colElemento.insert(&e, indice(e.campo));
        const int i = *it;
        return i >= 0 && i < f.size() ? f[i] : QVariant();
    }
    QHash<const Elemento*, int> colElemento;
    // Null and missing values all share one key and so one group. Groups by day key on the ISO
    // day, or on the first ten characters of a non-date. Texts drop trailing blanks and case, so
    // "ABC " and "abc" group together; other values key on their text.
    QString clave(const QVariantList& f, size_t g) const {
        const int i = colGrupo[g];
        const QVariant v = i >= 0 && i < f.size() ? f[i] : QVariant();
        if (!v.isValid() || v.isNull()) return QStringLiteral("\x01");
        if (p->grupos[g].porDia) {
            const QDate d = diaDe(v);
            return d.isValid() ? d.toString(Qt::ISODate) : v.toString().left(10);
        }
        if (v.metaType().id() == QMetaType::QString) return rt::RTrim(v.toString()).toCaseFolded();
        return v.toString();
    }
    // The day a value stands for, as a group by day takes it; invalid when it is no date.
    static QDate diaDe(const QVariant& v) {
        // Dates and date-times are read in place. Next comes ISO text, then anything rt::IsDate
        // accepts.
        const int t = v.metaType().id();
        if (t == QMetaType::QDateTime) return static_cast<const QDateTime*>(v.constData())->date();
        if (t == QMetaType::QDate) return *static_cast<const QDate*>(v.constData());
        QDateTime dt;
        if (fechaIso(v, dt)) return dt.date();
        if (rt::IsDate(v)) return rt::CDate(v).date();
        return QDate();
    }
    // The day, when its ISO text (the group's key) has one: years 0 to 9999.
    // Other values are compared by their key.
    static QDate diaConClave(const QVariant& v) {
        const QDate d = diaDe(v);
        return d.isValid() && d.year() >= 0 && d.year() <= 9999 ? d : QDate();
    }
    QVariant crudo(const QVariantList& f, size_t g) const {
        const int i = colGrupo[g];
        return i >= 0 && i < f.size() ? f[i] : QVariant();
    }
    // Whether row `f` stays in group `g`: a value equal to the one the key was
    // taken from gives that key again, without building it.
    bool mismaClave(const QVariantList& f, size_t g) const {
        // When type and nullness agree, two nulls or equal texts stay, integers decide by value,
        // and doubles equal bit for bit stay. Anything else falls through to the day or key
        // comparison.
        const QVariant v = crudo(f, g);
        const QVariant& a = crudos[g];
        const int t = v.metaType().id();
        if (t == a.metaType().id() && v.isNull() == a.isNull()) {
            if (t == QMetaType::UnknownType) return true;
            if (t == QMetaType::QString && *static_cast<const QString*>(v.constData()) == *static_cast<const QString*>(a.constData()))
                return true;
            if (t == QMetaType::LongLong || t == QMetaType::Int) return v == a;
            if (t == QMetaType::Double && std::bit_cast<quint64>(v.toDouble()) == std::bit_cast<quint64>(a.toDouble()))
                return true;  // bit for bit: -0 and 0 print apart
        }
        if (p->grupos[g].porDia && dias[g].isValid()) {
            // Days compared as days: building their text for every row costs
            // more than the rest of the row.
            const QDate d = diaConClave(v);
            // A value that is no date in range falls to the key comparison.
            if (d.isValid()) return d == dias[g];
        }
        // Another text may still give the same key (case, trailing blanks,
        // another time of the same day).
        return clave(f, g) == claves[g];
    }
    void reiniciar(size_t nivel) {
        // Only the opening group's level is reset; outer levels and the report level keep adding.
        for (Acum& a : acum[nivel]) a = Acum();
        cuenta[nivel] = 0;
    }
    // Each row adds to every level at once, so a group needs no roll-up when it closes. With two
    // groups, an amount of 5 adds 5 to acum[0], acum[1] and acum[2].
    void acumular(const QVariantList& f) {
        if (agrupada) return acumularGrupo(f);
        for (size_t l = 0; l < acum.size(); ++l) {
            ++cuenta[l];
            for (int c : colResumen) {
                double d;
                // A column outside the row or a non-numeric value is skipped, so n counts only
                // numbers and Promedio averages over them.
                if (c < 0 || c >= f.size() || !aNumero(f[c], d)) continue;
                Acum& a = acum[l][c];
                if (a.n == 0) { a.min = d; a.max = d; }
                else { a.min = std::min(a.min, d); a.max = std::max(a.max, d); }
                a.suma += d;
                ++a.n;
            }
        }
    }
    // A grouped row: after the template's columns, its rows' count and the
    // sums of colResumen's columns, in that order.
    void acumularGrupo(const QVariantList& f) {
        // With three template columns and colResumen {1}, a row is [c0, c1, c2, count, sum of c1]:
        // count at index 3, sum at 4. Min and max are not kept here.
        const qsizetype base = qsizetype(columnas);
        const qint64 n = base < f.size() ? f[base].toLongLong() : 0;
        for (size_t l = 0; l < acum.size(); ++l) {
            cuenta[l] += n;
            for (size_t k = 0; k < colResumen.size(); ++k) {
                double d;
                const qsizetype i = base + 1 + qsizetype(k);
                if (i >= f.size() || !aNumero(f[i], d)) continue;
                Acum& a = acum[l][colResumen[k]];
                a.suma += d;
                a.n += n;
            }
        }
    }
};

// Thrown from the row loop when the progress callback returns false; Ejecutar turns it into the
// cancellation error.
struct CancelarMaquetado {};

// Widths of one font at one size, as every output draws them.
class Medidas {
public:
    // The widest advance is computed once per font and size, so dibujar can skip measuring texts
    // that cannot overflow.
    Medidas(const FuenteReporte& f, double tamano) : f_(f), tamano_(tamano), maximo_(f.AnchoMaximo(tamano)) {}
    double AnchoMaximo() const { return maximo_; }
    double Ancho(const QString& texto) const { return f_.Ancho(texto, tamano_); }
    QString Recortar(const QString& texto, double ancho) const { return f_.Recortar(texto, ancho, tamano_); }
private:
    const FuenteReporte& f_;
    double tamano_, maximo_;
};

}  // namespace

struct Maquetador::Impl {
    const Trabajo& t;
    DatosReporte& datos;
    SalidaPaginas* salida;
    // Total page count handed with each page to the output.
    int total;
    std::function<bool(qint64)>* progreso = nullptr;

    Pagina pagina;
    // Current page number, which is also Ejecutar's result.
    int numero = 0;
    // conContenido is set by colocar once a band lands. Page headers and repeated group headers
    // leave it false, so breaks do not close a page that holds only them.
    bool abierta = false, conContenido = false;
    double y = 0;
    Nivel* principal = nullptr;
    // Sorted x positions of text elements in points, for columna.
    std::vector<double> gridX;
    QHash<QString, QImage> imagenes;
    // The Medidas are owned here and deleted in the destructor.
    QHash<quint64, Medidas*> metricas;
    qint64 leidas = 0;
    // Elements already warned about, so each one warns once per run.
    std::set<const Elemento*> avisados;

    // Positions are kept in rounded half points, so near-equal ones merge: 100.1 and 100.2 both
    // give 200, one column at 100.
    Impl(const Trabajo& tr, DatosReporte& d, SalidaPaginas* s, int tot) : t(tr), datos(d), salida(s), total(tot) {
        std::set<int> xs;
        recolectarX(t.plantilla, 0, xs, 0);
        for (int x : xs) gridX.push_back(x / 2.0);
    }
    ~Impl() { qDeleteAll(metricas); }

    // Subreports add their elements offset by the element's x, one level deep only. Lines, boxes
    // and images make no columns.
    void recolectarX(const Plantilla& p, double x0, std::set<int>& xs, int prof) {
        auto deBanda = [&](const Banda& b) {
            for (const Elemento& e : b.elementos) {
                if (e.tipo == TipoElemento::Subreporte) {
                    auto it = t.subplantillas.find(ClaveSubreporte(e.nombre));
                    if (it != t.subplantillas.end() && prof < 1) recolectarX(it->second, x0 + e.x, xs, prof + 1);
                } else if (e.tipo != TipoElemento::Linea && e.tipo != TipoElemento::Caja && e.tipo != TipoElemento::Imagen) {
                    xs.insert(qRound((p.margenIzq + x0 + e.x) * 2));
                }
            }
        };
        for (const Banda* b : {&p.encabezadoReporte, &p.pieReporte, &p.encabezadoPagina, &p.piePagina, &p.detalle}) deBanda(*b);
        for (const Grupo& g : p.grupos) { deBanda(g.encabezado); deBanda(g.pie); }
    }

    // Usable bottom: page height less the bottom margin and the page footer, when it has elements.
    double limite() const {
        const Plantilla& p = t.plantilla;
        return p.pagina.height() - p.margenInf - (p.piePagina.Vacia() ? 0 : p.piePagina.alto);
    }
    // A band may pass the limit by up to 0.01 points and still fit.
    bool cabe(double alto) const { return y + alto <= limite() + 0.01; }

    // ---- pages ------------------------------------------------------------

    void abrirPagina() {
        // The page header shows the visible row with report-level totals. Open groups marked to
        // repeat redraw their header below it with their own totals.
        ++numero;
        abierta = true;
        conContenido = false;
        pagina.items.clear();
        const Plantilla& p = t.plantilla;
        y = p.margenSup;
        Nivel& nv = *principal;
        const QVariantList& f = nv.visible ? *nv.visible : nv.fila;
        if (!p.encabezadoPagina.Vacia()) {
            dibujar(nv, p.encabezadoPagina, f, p.grupos.size(), y);
            y += p.encabezadoPagina.alto;
        }
        for (size_t g = 0; g < p.grupos.size(); ++g) {
            const Grupo& gr = p.grupos[g];
            if (!nv.abierto[g] || !gr.repetirEncabezado || gr.encabezado.Vacia()) continue;
            dibujar(nv, gr.encabezado, f, g, y);
            y += gr.encabezado.alto;
        }
    }

    void cerrarPagina() {
        if (!abierta) return;
        const Plantilla& p = t.plantilla;
        Nivel& nv = *principal;
        const QVariantList& f = nv.visible ? *nv.visible : nv.fila;
        // The page footer goes at a fixed place at the bottom, not at y, with the same visible
        // row.
        if (!p.piePagina.Vacia()) dibujar(nv, p.piePagina, f, p.grupos.size(), p.pagina.height() - p.margenInf - p.piePagina.alto);
        // With no output, pages are only counted.
        if (salida) salida->AgregarPagina(pagina, numero, total);
        abierta = false;
    }

    void saltoDePagina() {
        // A page holding only headers stays open, so consecutive breaks make no blank page.
        if (abierta && conContenido) cerrarPagina();
    }

    // ---- bands ------------------------------------------------------------

    void colocar(Nivel& nv, const Banda& b, const QVariantList& f, size_t nivelAcum) {
        // A band that does not fit moves on only when the page already has content. On a page of
        // headers only, it is placed anyway.
        if (b.Vacia()) return;
        if (!abierta) abrirPagina();
        if (!cabe(b.alto) && conContenido) {
            cerrarPagina();
            abrirPagina();
        }
        const double y0 = y;
        dibujar(nv, b, f, nivelAcum, y0);
        // Subreports start at their element's y after the band's own elements are drawn. The band
        // ends at the lowest point reached.
        double fin = y0 + b.alto;
        int paginaFin = numero;
        conContenido = true;
        for (const Elemento& e : b.elementos) {
            if (e.tipo != TipoElemento::Subreporte) continue;
            y = y0 + e.y;
            subreporte(nv, e, f);
            // A subreport that ran onto a later page ends the band there: a
            // position on an earlier page says nothing about that one.
            if (numero != paginaFin) fin = y;
            else fin = std::max(fin, y);
            paginaFin = numero;
        }
        y = fin;
    }

    // Link values come from the parent row in Vinculo order. DatosReporte::Subreporte returns all
    // matching rows at once, and the nested level starts at the parent's x plus the element's.
    void subreporte(Nivel& padre, const Elemento& e, const QVariantList& f) {
        auto it = t.subplantillas.find(ClaveSubreporte(e.nombre));
        if (it == t.subplantillas.end()) return;
        QVariantList clave;
        for (const Vinculo& v : e.vinculos) clave << padre.valor(f, v.campo);
        Filas filas = datos.Subreporte(e.nombre, clave);
        if (filas.empty()) return;  // an empty subreport takes no room
        Nivel sub(it->second, padre.x0 + e.x);
        size_t i = 0;
        // The nested level runs through the same recorrer, with its own headers, groups and
        // totals. Its rows do not count toward progress.
        recorrer(sub, [&](QVariantList& fila) {
            if (i >= filas.size()) return false;
            fila = filas[i++];
            return true;
        });
    }

    // Reads one row ahead: the placed row becomes previa and the next is read, so a key change is
    // seen before footers. Footers then show the old row and headers the new one.
    void recorrer(Nivel& nv, const std::function<bool(QVariantList&)>& siguiente) {
        const Plantilla& p = *nv.p;
        const size_t G = p.grupos.size();
        const bool esPrincipal = &nv == principal;
        bool hay = siguiente(nv.fila);
        // With no rows, the header and footer get an empty row and no group opens.
        if (!hay) nv.fila = QVariantList();
        nv.visible = &nv.fila;
        colocar(nv, p.encabezadoReporte, nv.fila, G);
        if (hay)
            for (size_t g = 0; g < G; ++g) abrirGrupo(nv, g, false);
        while (hay) {
            nv.acumular(nv.fila);
            ++nv.registro;
            colocar(nv, p.detalle, nv.fila, G);
            std::swap(nv.previa, nv.fila);
            nv.visible = &nv.previa;
            hay = siguiente(nv.fila);
            // Progress is reported every 250 rows of the main level only; a false answer cancels
            // the run.
            if (esPrincipal && progreso && *progreso && (++leidas % 250) == 0 && !(*progreso)(leidas)) throw CancelarMaquetado();
            if (!hay) break;
            size_t nivel = G;
            // nivel is the outermost group whose key changed, and every inner group closes too.
            // With groups (zone, client), a new client in the same zone gives 1 and a new zone
            // gives 0.
            for (size_t g = 0; g < G; ++g)
                if (!nv.mismaClave(nv.fila, g)) { nivel = g; break; }
            if (nivel < G) {
                bool saltar = false;
                // Footers close innermost first. A requested break is taken once, after all
                // footers and before the new headers.
                for (size_t g = G; g-- > nivel;) saltar = cerrarGrupo(nv, g) || saltar;
                // The new row becomes visible before the break, so the closing page's footer and
                // the next page's header show it.
                nv.visible = &nv.fila;
                if (saltar) saltoDePagina();
                for (size_t g = nivel; g < G; ++g) abrirGrupo(nv, g, true);
            }
            nv.visible = &nv.fila;
        }
        // With no rows no group opened, so none closes.
        if (nv.registro > 0) {
            nv.visible = &nv.previa;
            for (size_t g = G; g-- > 0;) cerrarGrupo(nv, g);
        }
        colocar(nv, p.pieReporte, nv.registro > 0 ? nv.previa : nv.fila, G);
    }

    // saltoAntes is skipped for groups opened with the first row.
    void abrirGrupo(Nivel& nv, size_t g, bool noPrimero) {
        const Grupo& gr = nv.p->grupos[g];
        if (gr.saltoAntes && noPrimero) saltoDePagina();
        // Only on a page with content: if this header, every inner header and one detail row do
        // not fit, the page closes first. Headers of 20 and 15 with a detail of 12 need 47 points
        // below y.
        if (gr.mantenerJunto && abierta && conContenido) {
            double necesario = gr.encabezado.Vacia() ? 0 : gr.encabezado.alto;
            for (size_t h = g + 1; h < nv.p->grupos.size(); ++h)
                if (!nv.p->grupos[h].encabezado.Vacia()) necesario += nv.p->grupos[h].encabezado.alto;
            if (!nv.p->detalle.Vacia()) necesario += nv.p->detalle.alto;
            if (!cabe(necesario)) cerrarPagina();
        }
        // The group's totals restart. Its key, raw value and day come from the opening row, and
        // mismaClave compares every later row against them.
        nv.reiniciar(g);
        nv.claves[g] = nv.clave(nv.fila, g);
        nv.crudos[g] = nv.crudo(nv.fila, g);
        if (gr.porDia) nv.dias[g] = Nivel::diaConClave(nv.crudos[g]);
        colocar(nv, gr.encabezado, nv.fila, g);
        nv.abierto[g] = true;
    }

    bool cerrarGrupo(Nivel& nv, size_t g) {
        const Grupo& gr = nv.p->grupos[g];
        // A footer shows the group's last row and its own level's totals. Its break is returned,
        // not taken, so recorrer breaks once for all closings.
        colocar(nv, gr.pie, nv.previa, g);
        nv.abierto[g] = false;
        return gr.saltoDespues;
    }

    // ---- items ------------------------------------------------------------

    Medidas& metrica(double tamano, bool negrita, bool cursiva) {
        // Key: size in hundredths of a point shifted two bits, bold in bit 0, italic in bit 1.
        // 10.5 pt bold gives (1050 << 2) | 1 = 4201. The family is always the main template's.
        const quint64 k = (quint64(qRound(tamano * 100)) << 2) | (negrita ? 1 : 0) | (cursiva ? 2 : 0);
        auto it = metricas.find(k);
        if (it != metricas.end()) return **it;
        auto* m = new Medidas(FuenteReporte::De(t.plantilla.familia, negrita, cursiva), tamano);
        metricas.insert(k, m);
        return *m;
    }

    int columna(double x) const {
        // x maps to the first grid position not below x - 0.25, and past the last it takes the
        // last. With grid {10, 50}, x 49.9 gives column 1.
        const int c = int(std::lower_bound(gridX.begin(), gridX.end(), x - 0.25) - gridX.begin());
        return c < int(gridX.size()) ? c : int(gridX.size()) - 1;
    }

    QImage imagenArchivo(const QString& archivo) {
        auto it = imagenes.find(archivo);
        if (it != imagenes.end()) return *it;
        QString ruta = archivo;
        // Relative names resolve in the job's image folder. Each name as written is read once per
        // run, a failed load included, and cached.
        if (QDir::isRelativePath(ruta)) ruta = QDir(t.carpetaImagenes).filePath(archivo);
        QImage img(ruta);
        imagenes.insert(archivo, img);
        return img;
    }

    QString resumen(const Nivel& nv, const Elemento& e, size_t nivelAcum, double& numero) const {
        double v = 0;
        // Cuenta uses the level's row count. Other functions read the field's accumulator, or an
        // empty one when the field is no column; Promedio with no values gives 0.
        if (e.funcion == Funcion::Cuenta) v = double(nv.cuenta[nivelAcum]);
        else {
            const int c = nv.indice(e.campo);
            const Acum a = c >= 0 ? nv.acum[nivelAcum][c] : Acum();
            switch (e.funcion) {
            case Funcion::Suma: v = a.suma; break;
            case Funcion::Promedio: v = a.n ? a.suma / double(a.n) : 0; break;
            case Funcion::Minimo: v = a.min; break;
            case Funcion::Maximo: v = a.max; break;
            default: break;
            }
        }
        numero = v;
        QString fmt = e.formato;
        // Without a format, counts print as integers and other summaries with up to two decimals.
        if (fmt.isEmpty()) fmt = e.funcion == Funcion::Cuenta ? QStringLiteral("entero") : QStringLiteral("cantidad");
        return FormatearValor(v, fmt);
    }

    // Elements whose text is a figure: never elided.
    static bool numeroOFecha(const Elemento& e, const QVariant& v) {
        switch (e.tipo) {
        case TipoElemento::Resumen: return true;
        // "Page N of M" is text and may be cut; the other specials are figures.
        case TipoElemento::Especial: return e.especial != Especial::PaginaNdeM;
        case TipoElemento::Campo: {
            static const QStringList formatos = {QStringLiteral("importe"), QStringLiteral("cantidad"), QStringLiteral("entero"),
                                                 QStringLiteral("fecha"), QStringLiteral("fechaHora"), QStringLiteral("hora")};
            if (formatos.contains(e.formato.trimmed())) return true;
            const int tipo = v.metaType().id();
            double d;
            // A number stored as text is a figure only when its format says so.
            return tipo == QMetaType::QDate || tipo == QMetaType::QDateTime || (tipo != QMetaType::QString && aNumero(v, d));
        }
        default: return false;
        }
    }

    // The box of a text drawn whole: it grows away from the side it is aligned to.
    static void ensanchar(QRectF& r, double ancho, int alineacion) {
        // Right-aligned boxes grow left, centred ones both ways, the rest right. A 40-point box at
        // x 100, centred, for a 60-point text becomes 90 to 150.
        if (alineacion & Qt::AlignRight) r.setLeft(r.right() - ancho);
        else if (alineacion & Qt::AlignHCenter) r = QRectF(r.center().x() - ancho / 2, r.top(), ancho, r.height());
        else r.setWidth(ancho);
    }

    QString nombreBanda(const Plantilla& p, const Banda& b) const {
        if (&b == &p.encabezadoReporte) return QStringLiteral("encabezadoReporte");
        if (&b == &p.pieReporte) return QStringLiteral("pieReporte");
        if (&b == &p.encabezadoPagina) return QStringLiteral("encabezadoPagina");
        if (&b == &p.piePagina) return QStringLiteral("piePagina");
        if (&b == &p.detalle) return QStringLiteral("detalle");
        for (size_t g = 0; g < p.grupos.size(); ++g) {
            if (&b == &p.grupos[g].encabezado) return QStringLiteral("encabezado del grupo %1").arg(g + 1);
            if (&b == &p.grupos[g].pie) return QStringLiteral("pie del grupo %1").arg(g + 1);
        }
        return QStringLiteral("banda");
    }

    // One note per element and run: the figure that did not fit and whether
    // it ran into a neighbour of its band or only into free space.
    void avisarDesborde(const Nivel& nv, const Banda& b, const Elemento& e, const ItemPagina& it, double ancho) {
        // The drawn box is taken back to band coordinates. Neighbours are other text elements
        // whose vertical span overlaps it and whose horizontal span meets it. Sizes are reported
        // in millimetres, points × 25.4 / 72.
        if (!avisados.insert(&e).second) return;
        const auto mm = [](double pt) { return QString::number(pt * 25.4 / 72.0, 'f', 1); };
        const double x0 = it.r.left() - t.plantilla.margenIzq - nv.x0;
        const double x1 = it.r.right() - t.plantilla.margenIzq - nv.x0;
        const double alto = e.alto > 0 ? e.alto : it.tamano * 1.35;
        QStringList vecinos;
        for (size_t i = 0; i < b.elementos.size(); ++i) {
            const Elemento& o = b.elementos[i];
            if (&o == &e || o.tipo == TipoElemento::Linea || o.tipo == TipoElemento::Caja || o.tipo == TipoElemento::Subreporte) continue;
            const double oAlto = o.alto > 0 ? o.alto : (o.tamano > 0 ? o.tamano : it.tamano) * 1.35;
            const bool enLinea = o.y < e.y + alto && e.y < o.y + oAlto;
            if (enLinea && o.x < x1 && x0 < o.x + o.ancho) vecinos << QString::number(i + 1);
        }
        // Element numbers are 1-based positions in the band's list.
        const QString donde = QStringLiteral("elemento %1 de \"%2\"").arg(&e - b.elementos.data() + 1).arg(nombreBanda(*nv.p, b));
        QString aviso = QStringLiteral("El reporte \"%1\": el valor \"%2\" del %3 no cabe en su ancho de %4 mm (necesita %5 mm); se imprime entero")
                            .arg(nv.p->archivo.isEmpty() ? nv.p->nombre : nv.p->archivo, it.texto, donde, mm(e.ancho), mm(ancho));
        aviso += vecinos.isEmpty() ? QStringLiteral(" en el espacio libre de al lado.")
                                   : QStringLiteral(" y se superpone con el elemento %1.").arg(vecinos.join(QStringLiteral(", ")));
        t.avisos << aviso;
    }

    void dibujar(Nivel& nv, const Banda& b, const QVariantList& f, size_t nivelAcum, double yBanda) {
        // With no output nothing is built, so a run that only counts pages does no measuring.
        if (!salida) return;
        const Plantilla& p = *nv.p;
        const double tamBase = t.plantilla.tamano;
        for (const Elemento& e : b.elementos) {
            if (e.tipo == TipoElemento::Subreporte) continue;
            ItemPagina it;
            const double x = t.plantilla.margenIzq + nv.x0 + e.x;
            // The element's size, else its own template's, else the main template's.
            it.tamano = e.tamano > 0 ? e.tamano : (p.tamano > 0 ? p.tamano : tamBase);
            it.negrita = e.negrita;
            it.cursiva = e.cursiva;
            it.alineacion = e.alineacion;
            it.grosor = e.grosor;
            // Text elements without a height get 1.35 times their size.
            const double alto = e.alto > 0 ? e.alto : it.tamano * 1.35;
            it.r = QRectF(x, yBanda + e.y, e.ancho, alto);
            switch (e.tipo) {
            // Lines, boxes and images keep their exact height, even zero, and get no column or
            // measuring.
            case TipoElemento::Linea: it.tipo = ItemPagina::Linea; it.r = QRectF(x, yBanda + e.y, e.ancho, e.alto); pagina.items.push_back(it); continue;
            case TipoElemento::Caja: it.tipo = ItemPagina::Caja; it.r = QRectF(x, yBanda + e.y, e.ancho, e.alto); pagina.items.push_back(it); continue;
            case TipoElemento::Imagen: {
                it.tipo = ItemPagina::Imagen;
                it.r = QRectF(x, yBanda + e.y, e.ancho, e.alto);
                if (!e.archivo.isEmpty()) it.imagen = imagenArchivo(e.archivo);
                else {
                    const QVariant v = nv.valor(f, e);
                    // A field image appears only when the value is a byte array that decodes;
                    // otherwise nothing is placed.
                    if (v.metaType().id() == QMetaType::QByteArray) it.imagen = QImage::fromData(v.toByteArray());
                }
                if (!it.imagen.isNull()) pagina.items.push_back(it);
                continue;
            }
            case TipoElemento::Texto: it.texto = e.texto; break;
            case TipoElemento::Campo: {
                const QVariant v = nv.valor(f, e);
                it.texto = e.texto + FormatearValor(v, e.formato);
                double d;
                const int tipo = v.metaType().id();
                // The numeric value is passed to outputs only for values that are not text and
                // read as numbers.
                if (tipo != QMetaType::QString && aNumero(v, d)) it.numero = d;
                break;
            }
            case TipoElemento::Formula: {
                auto fo = t.formulas.find(e.nombre.toCaseFolded());
                // An unknown formula prints only the element's text.
                it.texto = e.texto + (fo != t.formulas.end() ? fo->second : QString());
                break;
            }
            case TipoElemento::Resumen: it.texto = e.texto + resumen(nv, e, nivelAcum, it.numero); break;
            case TipoElemento::Especial:
                switch (e.especial) {
                case Especial::PaginaNdeM:
                case Especial::Pagina:
                // Page specials keep only their prefix text; TextoFinal adds the number later.
                case Especial::TotalPaginas: it.texto = e.texto; [[fallthrough]];
                default: break;
                }
                switch (e.especial) {
                case Especial::PaginaNdeM: it.variable = ItemPagina::PaginaNdeM; break;
                case Especial::Pagina: it.variable = ItemPagina::NumeroPagina; break;
                case Especial::TotalPaginas: it.variable = ItemPagina::TotalPaginas; break;
                case Especial::FechaImpresion: it.texto = e.texto + rt::Format(t.fechaImpresion, e.formato.isEmpty() ? QStringLiteral("dd/mm/yyyy") : e.formato); break;
                case Especial::HoraImpresion: it.texto = e.texto + rt::Format(t.fechaImpresion, e.formato.isEmpty() ? QStringLiteral("hh:nn:ss") : e.formato); break;
                case Especial::FechaHoraImpresion: it.texto = e.texto + rt::Format(t.fechaImpresion, e.formato.isEmpty() ? QStringLiteral("dd/mm/yyyy hh:nn") : e.formato); break;
                case Especial::NumeroRegistro: it.texto = e.texto + QString::number(nv.registro); break;
                }
                break;
            default: break;
            }
            it.columna = columna(x);
            // Measuring is skipped for page variables, widthless elements, and texts whose length
            // times the widest advance fits. Ten characters at a 6-point maximum never pass 60
            // points.
            if (it.variable == ItemPagina::Ninguna && e.ancho > 0 && !it.texto.isEmpty()) {
                Medidas& m = metrica(it.tamano, it.negrita, it.cursiva);
                if (m.AnchoMaximo() * it.texto.size() > e.ancho) {
                    const double ancho = m.Ancho(it.texto);
                    it.anchoTexto = ancho;  // the painting aligns with it
                    if (ancho > e.ancho) {
                        // A number or a date cut short is a wrong figure: it is
                        // drawn whole, and the template's author is told.
                        if (numeroOFecha(e, nv.valor(f, e))) {
                            ensanchar(it.r, ancho, it.alineacion);
                            avisarDesborde(nv, b, e, it, ancho);
                        } else {
                            // The cut text no longer has the measured width, so -1 drops it.
                            it.texto = m.Recortar(it.texto, e.ancho);
                            it.anchoTexto = -1;
                        }
                    }
                }
            }
            // A widthless element takes its text's width plus one point. A page variable is
            // measured with "Página 9999 de 9999" appended, because its number is not known yet.
            if (e.ancho <= 0) it.r.setWidth(metrica(it.tamano, it.negrita, it.cursiva).Ancho(it.variable ? it.texto + QStringLiteral("Página 9999 de 9999") : it.texto) + 1);
            pagina.items.push_back(std::move(it));
        }
    }
};

namespace {
// Visits the five fixed bands, then each group's header and footer; subreport templates are not
// entered.
template <typename F>
void cadaElemento(const Plantilla& p, F&& f) {
    for (const Banda* b : {&p.encabezadoReporte, &p.pieReporte, &p.encabezadoPagina, &p.piePagina, &p.detalle})
        for (const Elemento& e : b->elementos) f(e);
    for (const Grupo& g : p.grupos)
        for (const Banda* b : {&g.encabezado, &g.pie})
            for (const Elemento& e : b->elementos) f(e);
}
}  // namespace

// Columns named by summary elements, sorted and without repeats. This is the order in which
// grouped rows carry their sums for acumularGrupo.
std::vector<int> ColumnasSumadas(const Plantilla& p) {
    QHash<QString, int> col;
    const QStringList campos = p.CamposUsados();
    for (int i = 0; i < campos.size(); ++i) col.insert(campos[i].toCaseFolded(), i);
    std::set<int> res;
    cadaElemento(p, [&](const Elemento& e) {
        if (e.tipo == TipoElemento::Resumen && !e.campo.isEmpty() && col.contains(e.campo.toCaseFolded()))
            res.insert(col.value(e.campo.toCaseFolded()));
    });
    return {res.begin(), res.end()};
}

// A row shows up only through its groups when the detail is not printed, no
// element numbers the rows or runs a subreport for them, and every summary
// is a count or a sum (the database keeps them exact per group; an average or
// an extreme would need more than a sum). The values a group's bands show
// then come from some row of the group, as they do with rows in no given
// order.
bool FilasAgrupables(const Trabajo& t) {
    const Plantilla& p = t.plantilla;
    // No groups, a printed detail or any subreport template in the job rule grouped rows out.
    if (p.grupos.empty() || !p.detalle.Vacia() || !t.subplantillas.empty()) return false;
    bool si = true;
    cadaElemento(p, [&](const Elemento& e) {
        if (e.tipo == TipoElemento::Subreporte || (e.tipo == TipoElemento::Especial && e.especial == Especial::NumeroRegistro) ||
            (e.tipo == TipoElemento::Resumen && e.funcion != Funcion::Suma && e.funcion != Funcion::Cuenta))
            si = false;
    });
    return si;
}

Maquetador::Maquetador(const Trabajo& trabajo, DatosReporte& datos, SalidaPaginas* salida, int totalPaginas)
    : d(std::make_unique<Impl>(trabajo, datos, salida, totalPaginas)) {}

Maquetador::~Maquetador() = default;

int Maquetador::Ejecutar() {
    // Passed by address, so the callback in the member progreso is read in the row loop; the main
    // level lives on the stack for the run.
    d->progreso = &progreso;
    Nivel principal(d->t.plantilla, 0);
    principal.agrupada = d->t.filasAgrupadas;
    d->principal = &principal;
    try {
        d->recorrer(principal, [&](QVariantList& f) { return d->datos.Siguiente(f); });
        // A run that placed no band still produces one page.
        if (!d->abierta && d->numero == 0) d->abrirPagina();
        d->cerrarPagina();
    } catch (const CancelarMaquetado&) {
        throw rt::ErrorEjecucion(errrpt::Cancelado, QStringLiteral("El reporte fue cancelado por el operador."),
                                 QStringLiteral("MotorReportes"));
    }
    return d->numero;
}

}  // namespace rpt
