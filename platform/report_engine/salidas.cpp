/*
 * Draws laid-out pages onto three kinds of output: a paged Qt paint device, the engine's own PDF
 * writer, and streamed HTML, spreadsheet or RTF text. Every output is driven in the same order:
 * Comenzar once, AgregarPagina for each page with its number and the page total, then Terminar.
 * Text items are placed by ColocarTexto, so the painter and the PDF writer put baselines and
 * aligned starts at the same spots, each taking fonts from a per-page FuentesDe cache.
 * ExportarPaginas replays a stored Documento through the output SalidaDeArchivo picks and writes
 * the file under a temporary name.
 */
#include "platform/report_engine/salidas.h"

#include "platform/report_engine/escritor_pdf.h"
#include "platform/report_engine/fuente_reporte.h"
#include "platform/runtime.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QSaveFile>
#include <map>

namespace rpt {

// Qt takes the page size upright and lets the orientation turn it, so an 842×595 page becomes a
// 595×842 size marked Landscape. Full-page mode with zero margins puts the painter's origin at the
// paper's corner, where the layout's coordinates start.
void PrepararDispositivo(QPagedPaintDevice& dev, const InfoDocumento& info) {
    const QSizeF s = info.pagina;
    const bool horizontal = s.width() > s.height();
    const QSizeF vertical = horizontal ? s.transposed() : s;
    QPageLayout layout(QPageSize(vertical, QPageSize::Point, QString(), QPageSize::ExactMatch),
                       horizontal ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::FullPageMode);
    dev.setPageLayout(layout);
}

namespace {

// The template's family in its four styles, looked up once per page.
class FuentesDe {
public:
    // Only a reference to the family string is kept, so that string must outlive the cache.
    explicit FuentesDe(const QString& familia) : familia_(familia) {}
    const FuenteReporte& De(bool negrita, bool cursiva) {
        // The slot index has bit 0 for bold and bit 1 for italic, so bold italic is slot 3. An
        // empty slot is filled on first use and reused after that.
        const FuenteReporte*& f = f_[(negrita ? 1 : 0) | (cursiva ? 2 : 0)];
        if (!f) f = &FuenteReporte::De(familia_, negrita, cursiva);
        return *f;
    }
private:
    const QString& familia_;
    const FuenteReporte* f_[4] = {};
};

}  // namespace

bool ColocarTexto(const ItemPagina& it, int numero, int total, const InfoDocumento& info, TextoColocado& out) {
    out.texto = it.TextoFinal(numero, total);
    if (out.texto.isEmpty()) return false;
    // A font the caller already set is reused; the lookup by the item's style happens only when
    // there is none.
    if (!out.fuente) out.fuente = &FuenteReporte::De(info.familia, it.negrita, it.cursiva);
    const FuenteReporte& f = *out.fuente;
    const double ascenso = f.Ascenso(it.tamano), descenso = f.Descenso(it.tamano);
    // The text is centred vertically on the font's full height. A box at 100 that is 12 high, with
    // ascent 7 and descent 2, gives a baseline at 100 + 1.5 + 7 = 108.5.
    out.base = it.r.top() + (it.r.height() - ascenso - descenso) / 2 + ascenso;
    out.x = it.r.left();
    // Left-aligned text starts at the box edge and needs no measuring. Otherwise the layout's
    // width is trusted only for items without a page-number variable, because their final text can
    // differ from the text that was measured.
    if (it.alineacion & (Qt::AlignRight | Qt::AlignHCenter)) {
        // The layout measured most texts already, with the same font.
        const double ancho = it.anchoTexto >= 0 && it.variable == ItemPagina::Ninguna ? it.anchoTexto : f.Ancho(out.texto, it.tamano);
        // Right alignment ends the text at the box's right edge, so right 200 and width 30 give x
        // 170. Centring puts half the width on each side of the box centre.
        out.x = (it.alineacion & Qt::AlignRight) ? it.r.right() - ancho : it.r.center().x() - ancho / 2;
    }
    return true;
}

void PintarPagina(QPainter& p, const Pagina& pagina, int numero, int total, const InfoDocumento& info) {
    // The painter is expected to be scaled from points to device pixels, as SalidaDispositivo
    // does, so font sizes below are divided back by this dpi.
    const double dpi = p.device()->logicalDpiY();
    FuentesDe fuentes(info.familia);
    TextoColocado t;
    // Without kerning and hinting Qt advances each glyph as the layout does.
    QFont f(info.familia);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    // These hold the last style set on the painter, so setFont runs only when an item's size, bold
    // or italic differs. The -1 makes the first text always set it.
    double tamanoActual = -1;
    bool negActual = false, curActual = false;
    std::vector<FuenteReporte::Tramo> tramos;
    for (const ItemPagina& it : pagina.items) {
        switch (it.tipo) {
        case ItemPagina::Linea: {
            p.setPen(QPen(Qt::black, it.grosor));
            // The line runs from the box's top-left to its opposite corner. A zero-height box
            // therefore gives a horizontal line and a zero-width box a vertical one.
            p.drawLine(QPointF(it.r.left(), it.r.top()), QPointF(it.r.left() + it.r.width(), it.r.top() + it.r.height()));
            break;
        }
        case ItemPagina::Caja:
            p.setPen(QPen(Qt::black, it.grosor));
            p.setBrush(Qt::NoBrush);
            p.drawRect(it.r);
            break;
        case ItemPagina::Imagen: {
            // The picture is fitted inside the box keeping its proportions and pinned to the
            // top-left corner, so any spare space is left at the right or bottom.
            QSizeF s = QSizeF(it.imagen.size()).scaled(it.r.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(it.r.topLeft(), s), it.imagen);
            break;
        }
        case ItemPagina::Texto: {
            t.fuente = &fuentes.De(it.negrita, it.cursiva);
            if (!ColocarTexto(it, numero, total, info, t)) break;
            if (it.tamano != tamanoActual || it.negrita != negActual || it.cursiva != curActual) {
                // Points of the report become device pixels under the painter's scale.
                f.setPointSizeF(it.tamano * 72.0 / dpi);
                f.setBold(it.negrita);
                f.setItalic(it.cursiva);
                p.setFont(f);
                tamanoActual = it.tamano;
                negActual = it.negrita;
                curActual = it.cursiva;
            }
            p.setPen(Qt::black);
            // When Tramos does not split the text, it is drawn in a single call with the painter's
            // current font.
            if (!t.fuente->Tramos(t.texto, tramos)) {
                p.drawText(QPointF(t.x, t.base), t.texto);
                break;
            }
            // Characters the font lacks: their pieces in the font the layout
            // measured them with, not in the one Qt would pick.
            double x = t.x;
            for (const FuenteReporte::Tramo& tr : tramos) {
                const QStringView pieza = QStringView(t.texto).mid(tr.desde, tr.largo);
                if (tr.fuente == t.fuente) {
                    p.drawText(QPointF(x, t.base), pieza.toString());
                } else {
                    // Asked by the file's own family and style, so that Qt
                    // draws the file the layout measured.
                    QFont g(tr.fuente->Familia());
                    g.setStyleName(tr.fuente->Estilo());
                    g.setHintingPreference(QFont::PreferNoHinting);
                    g.setKerning(false);
                    g.setPointSizeF(it.tamano * 72.0 / dpi);
                    // Save and restore keep the fallback font, the translation and any shear from
                    // leaking into the next piece.
                    p.save();
                    p.setFont(g);
                    p.translate(x, t.base);
                    // A font with a synthetic oblique is slanted by hand, using a horizontal shear
                    // about the baseline origin.
                    if (tr.fuente->OblicuaSintetica()) p.shear(-0.2, 0);
                    p.drawText(QPointF(0, 0), pieza.toString());
                    p.restore();
                }
                // Each piece advances by its width in its own font, so the next piece starts where
                // the layout measured it.
                x += tr.fuente->AnchoPropio(pieza, it.tamano);
            }
            break;
        }
        }
    }
}

// The total is unused here. The device's page layout must be set before the painter begins on the
// first page.
void SalidaDispositivo::Comenzar(const InfoDocumento& info, int) {
    info_ = info;
    PrepararDispositivo(dev_, info);
}

void SalidaDispositivo::AgregarPagina(const Pagina& pagina, int numero, int total) {
    // The painter begins only on the first page, since beginning opens that page; each later page
    // asks the device for a new one. A failed begin throws a file error.
    if (primera_) {
        if (!painter_.begin(&dev_))
            throw rt::ErrorEjecucion(errrpt::Archivo, QStringLiteral("No se pudo comenzar la impresión del reporte."),
                                     QStringLiteral("MotorReportes"));
        primera_ = false;
    } else {
        dev_.newPage();
    }
    // The scale maps report points to device pixels for this page only. Save and restore keep the
    // scale from compounding across pages.
    painter_.save();
    const double escala = painter_.device()->logicalDpiX() / 72.0;
    painter_.scale(escala, painter_.device()->logicalDpiY() / 72.0);
    PintarPagina(painter_, pagina, numero, total, info_);
    painter_.restore();
}

void SalidaDispositivo::Terminar() {
    // A run that added no page never began the painter, so there is nothing to end.
    if (painter_.isActive()) painter_.end();
}

// ---- text exports -----------------------------------------------------------

namespace {

QString html(const QString& s) { return s.toHtmlEscaped(); }

// Lines of a page: text items grouped by their top edge, left to right.
std::vector<std::vector<const ItemPagina*>> lineas(const Pagina& pagina) {
    std::map<long, std::vector<const ItemPagina*>> porY;
    for (const ItemPagina& it : pagina.items)
        if (it.tipo == ItemPagina::Texto) porY[qRound(it.r.top() * 2)].push_back(&it);
    std::vector<std::vector<const ItemPagina*>> out;
    for (auto& par : porY) {
        std::sort(par.second.begin(), par.second.end(), [](auto a, auto b) { return a->r.left() < b->r.left(); });
        out.push_back(std::move(par.second));
    }
    return out;
}

QString rtf(const QString& s) {
    QString o;
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) { o += QLatin1Char('\\'); o += c; }
        else if (c.unicode() < 128) o += c;
        else o += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
    }
    return o;
}

}  // namespace

void SalidaTexto::Comenzar(const InfoDocumento& info, int total) {
    info_ = info;
    out_.setEncoding(QStringConverter::Utf8);
    if (formato_ == formato::Rtf) {
        // RTF measures in twips, twenty per point, so a 595-point width is written as 11900.
        auto twips = [](double pt) { return qRound(pt * 20); };
        out_ << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss " << rtf(info.familia) << ";}}\n"
             << "\\paperw" << twips(info.pagina.width()) << "\\paperh" << twips(info.pagina.height())
             << "\\margl" << twips(info.margenIzq) << "\\margr" << twips(info.margenIzq) << "\\margt" << twips(info.margenSup)
             << "\\margb" << twips(info.margenSup) << (info.pagina.width() > info.pagina.height() ? "\\landscape" : "") << "\n";
        return;
    }
    // The spreadsheet is this HTML document with Office namespaces, and its body is a single table
    // to which every page adds rows.
    const bool xls = formato_ == formato::Xls;
    out_ << "<!DOCTYPE html>\n<html" << (xls ? " xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\"" : "")
         << ">\n<head>\n<meta charset=\"utf-8\">\n<title>" << html(info.titulo) << "</title>\n"
         << "<style>body{font-family:'" << html(info.familia) << "',sans-serif;font-size:9pt}"
         << "table{border-collapse:collapse}td{padding:1px 6px;white-space:nowrap}"
         << ".pagina{margin-bottom:2em;page-break-after:always}.b{font-weight:bold}.i{font-style:italic}"
         << ".d{text-align:right}.c{text-align:center}</style>\n</head>\n<body>\n";
    if (xls) out_ << "<table>\n";
}

void SalidaTexto::AgregarPagina(const Pagina& pagina, int numero, int total) {
    const auto ls = lineas(pagina);
    if (formato_ == formato::Rtf) {
        // Each page after the first starts with an RTF page break.
        if (numero > 1) out_ << "\\page\n";
        for (const auto& l : ls) {
            out_ << "\\pard\\plain\\f0";
            // One tab stop per item, at its left, centre or right edge.
            for (const ItemPagina* it : l) {
                // An item's tab stop sits at the edge its alignment names, measured from the left
                // margin. An item at or left of the margin gets no stop, because its text already
                // starts the paragraph.
                const double x = (it->alineacion & Qt::AlignRight) ? it->r.right() : (it->alineacion & Qt::AlignHCenter) ? it->r.center().x() : it->r.left();
                if (x - info_.margenIzq <= 0) continue;
                out_ << ((it->alineacion & Qt::AlignRight) ? "\\tqr" : (it->alineacion & Qt::AlignHCenter) ? "\\tqc" : "")
                     << "\\tx" << qRound((x - info_.margenIzq) * 20);
            }
            out_ << " ";
            bool primero = true;
            for (const ItemPagina* it : l) {
                const double x = (it->alineacion & Qt::AlignRight) ? it->r.right() : (it->alineacion & Qt::AlignHCenter) ? it->r.center().x() : it->r.left();
                // Only the first item may skip the tab, and only when it lies at the margin; every
                // other item moves to its stop.
                if (!primero || x - info_.margenIzq > 0) out_ << "\\tab ";
                primero = false;
                // RTF font sizes are in half-points, so an 8-point item writes \fs16.
                out_ << "{\\fs" << qRound(it->tamano * 2) << (it->negrita ? "\\b" : "") << (it->cursiva ? "\\i" : "") << " "
                     << rtf(it->TextoFinal(numero, total)) << "}";
            }
            out_ << "\\par\n";
        }
        return;
    }
    const bool xls = formato_ == formato::Xls;
    if (!xls) out_ << "<div class=\"pagina\">\n<table>\n";
    for (const auto& l : ls) {
        out_ << "<tr>";
        int col = 0;
        for (const ItemPagina* it : l) {
            // Empty cells pad the row up to the item's column, so items on different lines with
            // the same column stay under one another.
            while (col < it->columna) { out_ << "<td></td>"; ++col; }
            QString clases;
            if (it->negrita) clases += QStringLiteral("b ");
            if (it->cursiva) clases += QStringLiteral("i ");
            if (it->alineacion & Qt::AlignRight) clases += QStringLiteral("d");
            else if (it->alineacion & Qt::AlignHCenter) clases += QStringLiteral("c");
            out_ << "<td";
            if (!clases.isEmpty()) out_ << " class=\"" << clases.trimmed() << "\"";
            // Spreadsheets read x:num as the cell's value. A NaN marks a non-numeric item, and 15
            // significant digits keep a double's value.
            if (xls && !std::isnan(it->numero)) out_ << " x:num=\"" << QString::number(it->numero, 'g', 15) << "\"";
            out_ << ">" << html(it->TextoFinal(numero, total)) << "</td>";
            // The next free column follows the furthest one used, so an item whose column is
            // already passed still moves one cell to the right.
            col = std::max(col, it->columna) + 1;
        }
        out_ << "</tr>\n";
    }
    if (!xls) out_ << "</table>\n</div>\n";
}

void SalidaTexto::Terminar() {
    if (formato_ == formato::Rtf) out_ << "}\n";
    else {
        if (formato_ == formato::Xls) out_ << "</table>\n";
        out_ << "</body>\n</html>\n";
    }
    // The stream buffers its text, and flushing hands it to the device before the caller commits
    // or closes it.
    out_.flush();
}

SalidaPdf::SalidaPdf(QIODevice& destino) : escritor_(std::make_unique<EscritorPdf>(destino)) {}

SalidaPdf::~SalidaPdf() = default;

void SalidaPdf::Comenzar(const InfoDocumento& info, int) {
    info_ = info;
    escritor_->Comenzar(info.titulo, QStringLiteral("Repartos Pendientes"));
}

void SalidaPdf::AgregarPagina(const Pagina& pagina, int numero, int total) {
    EscritorPdf& w = *escritor_;
    // Whole points, as Qt sizes the printer's and the preview's pages.
    w.NuevaPagina(qRound(info_.pagina.width()), qRound(info_.pagina.height()));
    FuentesDe fuentes(info_.familia);
    TextoColocado t;
    for (const ItemPagina& it : pagina.items) {
        switch (it.tipo) {
        case ItemPagina::Linea:
            w.Linea(it.r.left(), it.r.top(), it.r.left() + it.r.width(), it.r.top() + it.r.height(), it.grosor);
            break;
        case ItemPagina::Caja: w.Rectangulo(it.r, it.grosor); break;
        case ItemPagina::Imagen:
            w.Imagen(it.imagen, QRectF(it.r.topLeft(), QSizeF(it.imagen.size()).scaled(it.r.size(), Qt::KeepAspectRatio)));
            break;
        case ItemPagina::Texto:
            t.fuente = &fuentes.De(it.negrita, it.cursiva);
            // The text goes to the writer with the same baseline and start that the painter uses,
            // in the cached font for the item's style.
            if (ColocarTexto(it, numero, total, info_, t)) w.Texto(*t.fuente, it.tamano, t.x, t.base, t.texto);
            break;
        }
    }
    w.TerminarPagina();
}

void SalidaPdf::Terminar() { escritor_->Terminar(); }

bool FormatoDePaginas(int fmt) { return fmt == formato::Pdf || fmt == formato::Html || fmt == formato::Xls || fmt == formato::Rtf; }

std::unique_ptr<SalidaPaginas> SalidaDeArchivo(QIODevice& destino, int fmt) {
    if (fmt == formato::Pdf) return std::make_unique<SalidaPdf>(destino);
    if (FormatoDePaginas(fmt)) return std::make_unique<SalidaTexto>(destino, fmt);
    throw rt::ErrorEjecucion(errrpt::Exportacion, QStringLiteral("El formato de exportación %1 no se reconoce.").arg(fmt),
                             QStringLiteral("MotorReportes"));
}

void ExportarPaginas(const Documento& doc, const QString& destino, int fmt) {
    // The format is checked before the file is opened, so an unknown number leaves no file behind.
    if (!FormatoDePaginas(fmt))
        throw rt::ErrorEjecucion(errrpt::Exportacion, QStringLiteral("El formato de exportación %1 no se reconoce.").arg(fmt),
                                 QStringLiteral("MotorReportes"));
    // QSaveFile writes to a temporary file and renames it only on commit. If anything below
    // throws, the temporary file is discarded and any existing file is kept.
    QSaveFile f(destino);
    if (!f.open(QIODevice::WriteOnly))
        throw rt::ErrorEjecucion(errrpt::Archivo, QStringLiteral("No se pudo crear el archivo \"%1\".").arg(destino), QStringLiteral("MotorReportes"));
    // Pages are numbered from 1, and the total is the number of stored pages.
    const int total = int(doc.paginas.size());
    {
        // The inner scope destroys the output, and the stream it writes with, before commit, so
        // nothing reaches the file after it is renamed.
        const std::unique_ptr<SalidaPaginas> s = SalidaDeArchivo(f, fmt);
        s->Comenzar(doc.info, total);
        for (int i = 0; i < total; ++i) s->AgregarPagina(doc.paginas[i], i + 1, total);
        s->Terminar();
    }
    if (!f.commit())
        throw rt::ErrorEjecucion(errrpt::Archivo, QStringLiteral("No se pudo escribir el archivo \"%1\".").arg(destino), QStringLiteral("MotorReportes"));
}

}  // namespace rpt
