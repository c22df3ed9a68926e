// The three pending-deliveries listings ("Resumido", "Consolidado",
// "Detallado") through the program's F4 path (the report engine reading the
// program's own data source into a saved report, then the saved report to PDF)
// against a bare program that reads the same rows of the same demo database
// with the sqlite3 C API (the schema's collation registered) and paints the
// same pages with QPdfWriter: the templates' bands, texts, fonts and page
// breaks, so that both print the same number of pages. Each run is a whole process of its own, so that
// its peak memory is measured too; the two are run in pairs, and the medians
// are compared.
//
//   bench_report_engine_bench [--comprobantes=1000,10000,100000] [--millon] [--rondas=3]
//
// The databases are built once by demo/generate_demo.py (every voucher pending)
// into ~/.cache/repartos/bench (XDG_CACHE_HOME is honoured).
#include "app/cableado.h"
#include "core/inicio.h"
#include "messaging/emailaux.h"
#include "messaging/frmenviar.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"
#include "platform/report_engine/datos_reporte.h"
#include "report/rp_tolvanes.h"
#include "platform/runtime.h"
#include "bench/base_demo.h"
#include "platform/database.h"
#include "platform/database_backend.h"
#include "platform/report_engine/fuente_conexion.h"
#include "platform/report_engine/motor_reportes.h"
#include "tests/support/proceso_prueba.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRadioButton>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sqlite3.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using messaging::FrmEnviar, messaging::gArchivoReporteTemporal;
using report::RP_Tolvanes;

namespace {

// Indexed by the benchmark's first argument (0 Resumido, 1 Consolidado, 2 Detallado). The same
// index keys gResultados, and the substrings CONSOLIDADO and DETALLADO in each name choose the
// layout in Listar and the option button in ProgramaF4.
const char* kListados[] = {"Rp_VIAJE_RESUMIDOP", "Rp_VIAJE_CONSOLIDADOP", "Rp_VIAJE_DETALLADOP"};

// ---- the programs (run as child processes) -----------------------------------------------

int Programa(const QString& listado, const QString& base, const QString& carpeta) {
    // The child opens its own connection to the demo file, with sqlite as server and the file as
    // database.
    db::Connection cnn;
    cnn.Open(QStringLiteral("Server=sqlite;Database=") + base);
    // Registered under the name "Bench", the same name given as DSN to Imprimir below, so the
    // report reads through this connection.
    servicios::De<rpt::RegistroFuentes>().Registrar(QStringLiteral("Bench"), std::make_shared<rpt::FuenteConexion>(cnn));
    MotorReportes m;
    m.CarpetaPrograma = QStringLiteral(REPARTOS_SOURCE_DIR "/demo");
    m.MostrarErrores = false;
    // The report is printed to a file: the saved report named by PrintFileName, which is turned
    // into a PDF afterwards.
    m.DestinoImpresion = MotorReportes::DestinoArchivo;
    const QString guardado = QDir(carpeta).filePath(QStringLiteral("programa.rpt"));
    m.AsignaPropiedad(QStringLiteral("PrintFileName"), guardado);
    m.AsignaPropiedad(QStringLiteral("PrintFileType"), 7);
    // The clock starts before Imprimir, so the first figure covers the query and the layout that
    // counts pages.
    const auto t0 = std::chrono::steady_clock::now();
    // On failure the engine's last error goes to stderr and the process ends with 1, which Correr
    // turns into a failed run. The last argument sets the company name that the bare program also
    // prints in its header.
    if (!m.Imprimir(listado, {QString()}, QString(), QStringLiteral("DSN=Bench; UID=sa; PWD=x"),
                    QStringLiteral("NombreEmpresa = 'Distribuidora S.A.'"))) {
        std::fprintf(stderr, "%s\n", qPrintable(m.UltimoError().Description));
        return 1;
    }
    const QString pdf = QDir(carpeta).filePath(QStringLiteral("programa.pdf"));
    const auto t1 = std::chrono::steady_clock::now();
    // The second timed step: the saved report turned into the PDF.
    rpt::ExportarReporte(guardado, pdf, 31);
    // Where the time went: the saved report (query, layout that counts pages) and its PDF.
    std::fprintf(stderr, "guardado %.2f s, PDF %.2f s\n", std::chrono::duration<double>(t1 - t0).count(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
    // The one line Correr parses: pages, seconds of a separate page count (0 here, since this path
    // has no such pass), and the PDF's bytes.
    std::printf("%d 0 %lld\n", m.PaginasUltimoReporte(), static_cast<long long>(QFileInfo(pdf).size()));
    return 0;
}

// The whole F4 path as the operator runs it: the report form on the
// program's wiring and command line, the listing with no range (every pending
// voucher), F4, and the sending form shown with the PDF (answered at once).
int ProgramaF4(const QString& listado, const QString& base, const QString& carpeta) {
    // The program folder and tmp both live inside the run's temporary directory, which Correr
    // removes when the run returns.
    const QString programa = QDir(carpeta).filePath(QStringLiteral("programa"));
    QDir().mkpath(programa + QStringLiteral("/reports"));
    QDir().mkpath(QDir(carpeta).filePath(QStringLiteral("tmp")));
    const QDir plantillas(QStringLiteral(REPARTOS_SOURCE_DIR "/demo/reports"));
    // Every template is copied into the program's reports folder, where the form looks for them
    // through REPARTOS_CARPETA_PROGRAMA.
    for (const QString& f : plantillas.entryList({QStringLiteral("*.rpt")}, QDir::Files))
        QFile::copy(plantillas.filePath(f), programa + QStringLiteral("/reports/") + f);
    qputenv("REPARTOS_CARPETA_PROGRAMA", QFile::encodeName(programa));
    qputenv("TEMP", "1");
    qputenv("TMP", QFile::encodeName(QDir(carpeta).filePath(QStringLiteral("tmp"))));
    // The command line is in the program's own form (server, database, user, box), handed over
    // through a registered process service instead of argv.
    auto proceso = std::make_shared<prueba::ProcesoDe>();
    proceso->lineaComando = QStringLiteral("@server=sqlite;@dbname=") + base + QStringLiteral(";@usuario=oper1;@Caja=1");
    servicios::Registra<Proceso>(proceso);
    RP_Tolvanes forma;
    forma.show();
    // Both date fields are emptied, so no range applies and every pending voucher is listed.
    for (const char* campo : {"fecha_desde", "fecha_hasta"}) Controles::FijaTexto(forma.CampoPorNombre(QString::fromLatin1(campo)), QString());
    // Index 1 for a DETALLADO name, 2 for CONSOLIDADO, 0 otherwise; DETALLADO is tested first.
    forma.OptTipo[listado.contains(QLatin1String("DETALLADO")) ? 1 : listado.contains(QLatin1String("CONSOLIDADO")) ? 2 : 0]->setChecked(true);
    dlg::Respondedor r;
    QString adjunto;
    // Answers the next modal dialog: it keeps the sending form's attachment path, then rejects the
    // dialog at once, so nothing is sent.
    r.AtiendeModal([&](QDialog& d) {
        adjunto = FrmEnviar::Instancia().txtAttach()->text();
        d.reject();
        return int(QDialog::Rejected);
    });
    QString tecla = QStringLiteral("MENSAJE");
    forma.TBarRep1_ButtonClick(tecla);
    // An empty attachment means the sending form never appeared. Any message box also counts as
    // failure; every box's text goes to stderr and the run exits with 1.
    if (adjunto.isEmpty() || !r.CajasDe(QStringLiteral("MsgBox")).empty()) {
        for (const auto& c : r.Cajas()) std::fprintf(stderr, "%s\n", qPrintable(c.texto));
        return 1;
    }
    // Pages are read back from the saved temporary report; the bytes are those of the attached
    // PDF.
    std::printf("%d 0 %lld\n", rpt::DatosGuardados::PaginasGuardadas(gArchivoReporteTemporal), static_cast<long long>(QFileInfo(adjunto).size()));
    // std::_Exit need not flush stdio buffers. Without this flush the parent could read an empty
    // line and see 0 pages.
    std::fflush(stdout);
    // The program's connections are closed by its end of program, which this
    // run does not reach: nothing is left to measure, so no exit handlers.
    std::_Exit(0);
}

// ---- the bare program -------------------------------------------------------------------------
//
// It lays the listings out by hand with the templates' own geometry: their
// millimetres in points, A4 as Qt gives it (595 x 842 pt), 10 mm margins, the
// page header (36 mm) and footer (6 mm) on every page, the open groups'
// headers again at the top of each page, a group header never left alone at
// the foot of a page, the same texts in the same fonts, too long texts cut
// short and figures never. "Página N de M" needs M before the first page is
// painted: a first pass paginates from the rows' group keys only (counted by
// the database), the second one paints.

constexpr double kPt = 72.0 / 25.4;

// A text style: size in points, bold and italic. All three fields make up the key of Hoja's font
// cache.
struct Estilo {
    double tamano = 8;
    bool negrita = false, cursiva = false;
};
constexpr Estilo kNormal{8, false, false}, kNegrita{8, true, false}, kCursiva{8, false, true};
enum Alineacion { Izquierda, Derecha, Centro };

// A column of the page header: x and width in mm from the left margin, its title and alignment. It
// is painted in bold at 30 mm in every header.
struct Columna {
    double x, ancho;
    QString texto;
    Alineacion alineacion = Izquierda;
};

// Keeps a vertical cursor y_ in points from the top of an A4 page 842 pt high. Bands go in through
// Colocar, and pages open and close on demand. The counting pass runs the same arithmetic with no
// painter, so both passes break pages in the same places.
class Hoja {
public:
    // `ruta` empty: the pass that only counts pages. `cairo`: the pages drawn
    // with cairo's PDF surface (its own fonts and widths) instead of QPdfWriter.
    Hoja(const QString& ruta, int total, QString titulo, std::vector<Columna> columnas, bool cairo = false)
        : total_(total), titulo_(std::move(titulo)), columnas_(std::move(columnas)) {
        // A 1x1 image at 72 dpi (72 / 0.0254 ≈ 2835 dots per metre) is the device for font
        // metrics, so widths come out in points in every pass, including the counting pass, which
        // has no writer.
        medida_ = QImage(1, 1, QImage::Format_RGB32);
        medida_.setDotsPerMeterX(qRound(72 / 0.0254));
        medida_.setDotsPerMeterY(qRound(72 / 0.0254));
        // Counting pass: no writer and no cairo context, so Pinta() is false and nothing is drawn.
        if (ruta.isEmpty()) return;
        if (cairo) {
            superficie_ = cairo_pdf_surface_create(QFile::encodeName(ruta).constData(), 595, 842);
            cr_ = cairo_create(superficie_);
            cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
            // Unhinted metrics keep cairo's widths linear in the font size, like the Qt path's
            // PreferNoHinting.
            opciones_ = cairo_font_options_create();
            cairo_font_options_set_hint_metrics(opciones_, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_hint_style(opciones_, CAIRO_HINT_STYLE_NONE);
        } else {
            w_.emplace(ruta);
            w_->setPageSize(QPageSize(QPageSize::A4));
            // With zero margins the painter's origin is the page corner; the 10 mm margins are
            // added by hand in Texto, Linea and abrir.
            w_->setPageMargins(QMarginsF(0, 0, 0, 0));
        }
        // Taken once, so every page shows the same date and time.
        const QDateTime ahora = QDateTime::currentDateTime();
        fecha_ = QStringLiteral("Fecha: ") + ahora.toString(QStringLiteral("dd/MM/yyyy"));
        hora_ = QStringLiteral("Hora: ") + ahora.toString(QStringLiteral("HH:mm:ss"));
    }
    // The painter is ended and the cairo scaled fonts released before the context and surface that
    // use them.
    ~Hoja() {
        if (p_.isActive()) p_.end();
        for (auto& [k, f] : fuentes_)
            if (f.cairo) cairo_scaled_font_destroy(f.cairo);
        if (cr_) cairo_destroy(cr_);
        if (superficie_) cairo_surface_destroy(superficie_);
        if (opciones_) cairo_font_options_destroy(opciones_);
    }
    // True for either painting backend; false in the counting pass.
    bool Pinta() const { return w_.has_value() || cr_; }
    int Paginas() const { return paginas_; }
    double Y() const { return y_; }
    // The top of the last band placed, in points. Listar uses it to put a voucher's items below
    // its band.
    double Base() const { return base_; }
    void FijarY(double y) { y_ = y; }

    // A band of `alto` mm at the current position, on a new page when it does
    // not fit below what the page already holds.
    template <class F>
    void Colocar(double alto, F&& dibujo) {
        // The first band opens the first page. A band that does not fit starts a new page, unless
        // the page holds nothing yet; a band taller than an empty page is then placed anyway
        // instead of opening pages forever.
        if (!abierta_) abrir();
        if (!cabe(alto) && conContenido_) {
            cerrar();
            abrir();
        }
        // Texts inside the band are offset from base_. Example: at y_ = 790 pt a 4.2 mm band (11.9
        // pt) would end at 801.9, past the limit of about 796.6, so it starts a new page after the
        // repeated headers.
        base_ = y_;
        if (Pinta()) dibujo();
        // The cursor moves from base_, not from y_, because the drawing itself never moves it.
        y_ = base_ + alto * kPt;
        conContenido_ = true;
    }
    void Colocar(double alto) { Colocar(alto, [] {}); }
    // A group header with what must follow it on the same page.
    void MantenerJunto(double alto) {
        // Only closes the page; the next Colocar opens the new one. An empty page is never closed,
        // so a header that cannot fit anywhere still goes out.
        if (abierta_ && conContenido_ && !cabe(alto)) cerrar();
    }
    // Headers of open groups, repeated at the top of each page.
    void Repetir(size_t grupo, double alto, std::function<void()> dibujo) {
        // Registered after the header's own Colocar. Otherwise a page break inside that Colocar
        // would replay this header and then place it a second time.
        if (repetidos_.size() <= grupo) repetidos_.resize(grupo + 1);
        // The stored drawing reads Listar's current values when replayed, so each page repeats the
        // headers of the groups open at that point.
        repetidos_[grupo] = {alto, std::move(dibujo), true};
    }
    // Stops that level from being repeated. The index must already exist through Repetir; Listar
    // calls this only for levels 0 and 1.
    void Cerrado(size_t grupo) { repetidos_[grupo].abierto = false; }
    void Terminar() {
        // A report with no bands still gets one page with header and footer.
        if (!abierta_ && paginas_ == 0) abrir();
        cerrar();
        if (p_.isActive()) p_.end();
        if (cr_) {
            cairo_show_page(cr_);
            cairo_surface_finish(superficie_);
        }
    }

    // A text of the band at hand, in the template's millimetres. A figure is
    // never cut short.
    void Texto(double x, double y, double ancho, const QString& s, const Estilo& e = kNormal, Alineacion a = Izquierda,
               bool cifra = false) {
        if (s.isEmpty()) return;
        // The font is switched only when the style changes. actual_ can point into the std::map
        // because map nodes stay put when others are inserted.
        Fuente& f = fuente(e);
        if (&f != actual_) {
            if (cr_) cairo_set_scaled_font(cr_, f.cairo);
            else p_.setFont(f.font);
            actual_ = &f;
        }
        // x is counted from the 10 mm margin. The line height is 1.35 times the size: 10.8 pt for
        // an 8 pt text.
        const double izq = (10 + x) * kPt, anchoPt = ancho * kPt, alto = e.tamano * 1.35;
        const QString* t = &s;
        QString cortado;
        double w = -1;
        // A cheap bound first: widest glyph times characters. Only texts that could overflow get
        // measured. Example: a 9 pt maximum times 20 characters is 180 pt, over the 113.4 pt of a
        // 40 mm column, so the text is measured. Figures skip this and are never cut.
        if (!cifra && f.maximo * s.size() > anchoPt) {
            w = f.Ancho(s);
            if (w > anchoPt) {
                cortado = f.Recortar(s, anchoPt);
                t = &cortado;
                // The cut text's width is unknown, so an aligned cut text is measured again below.
                w = -1;
            }
        }
        double px = izq;
        if (a != Izquierda) {
            if (w < 0) w = f.Ancho(*t);
            px = a == Derecha ? izq + anchoPt - w : izq + anchoPt / 2 - w / 2;
        }
        const double top = base_ + y * kPt;
        // The baseline centres ascent plus descent within the line height, starting from the
        // band's top plus the text's y offset.
        const double linea = top + (alto - f.ascent - f.descent) / 2 + f.ascent;
        if (cr_) {
            cairo_move_to(cr_, px, linea);
            cairo_show_text(cr_, t->toUtf8().constData());
            return;
        }
        // The pen is set again only after Linea has changed it.
        if (!lapizTexto_) {
            p_.setPen(Qt::black);
            lapizTexto_ = true;
        }
        p_.drawText(QPointF(px, linea), *t);
    }
    // A horizontal rule at y mm within the current band, ancho mm long, grosor points thick.
    void Linea(double x, double y, double ancho, double grosor = 0.5) {
        const double izq = (10 + x) * kPt, top = base_ + y * kPt;
        if (cr_) {
            cairo_set_line_width(cr_, grosor);
            cairo_move_to(cr_, izq, top);
            cairo_line_to(cr_, izq + ancho * kPt, top);
            cairo_stroke(cr_);
            return;
        }
        p_.setPen(QPen(Qt::black, grosor));
        lapizTexto_ = false;
        p_.drawLine(QPointF(izq, top), QPointF(izq + ancho * kPt, top));
    }

private:
    // Holds the QFont used for painting and Qt metrics taken on the 72 dpi image. When a cairo
    // font is given, cairo's extents replace Qt's ascent, descent and widest advance.
    struct Fuente {
        Fuente(const QFont& f, const QFont& medida, QPaintDevice* d, cairo_scaled_font_t* c)
            : font(f), m(medida, d), cairo(c), maximo(m.maxWidth()), ascent(m.ascent()), descent(m.descent()) {
            if (c) {
                cairo_font_extents_t e;
                cairo_scaled_font_extents(c, &e);
                maximo = e.max_x_advance;
                ascent = e.ascent;
                descent = e.descent;
            }
        }
        QFont font;
        QFontMetricsF m;
        cairo_scaled_font_t* cairo;
        double maximo, ascent, descent;
        // Widths cached by text.
        QHash<QString, double> anchos;  // most texts repeat: names, codes
        double Medir(const QString& s) const {
            if (!cairo) return m.horizontalAdvance(s);
            cairo_text_extents_t e;
            cairo_scaled_font_text_extents(cairo, s.toUtf8().constData(), &e);
            return e.x_advance;
        }
        double Ancho(const QString& s) {
            auto it = anchos.constFind(s);
            if (it != anchos.constEnd()) return *it;
            // The cache is emptied whole at 8192 entries to bound its memory.
            if (anchos.size() >= 8192) anchos.clear();
            const double a = Medir(s);
            anchos.insert(s, a);
            return a;
        }
        QString Recortar(const QString& s, double ancho) const {
            if (!cairo) return m.elidedText(s, Qt::ElideRight, ancho);
            QString r = s;
            while (!r.isEmpty() && Medir(r + QChar(0x2026)) > ancho) r.chop(1);
            return r + QChar(0x2026);
        }
    };
    struct Repetido {
        double alto = 0;
        std::function<void()> dibujo;
        bool abierto = false;
    };

    Fuente& fuente(const Estilo& e) {
        // The size in hundredths of a point, shifted two bits, with bold in bit 0 and italic in
        // bit 1. Example: 8 pt bold italic gives 800 << 2 | 3 = 3203.
        const int k = (qRound(e.tamano * 100) << 2) | (e.negrita ? 1 : 0) | (e.cursiva ? 2 : 0);
        auto it = fuentes_.find(k);
        if (it != fuentes_.end()) return it->second;
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setBold(e.negrita);
        f.setItalic(e.cursiva);
        // The copy at the true point size is the one measured on the 72 dpi image.
        QFont medida = f;
        medida.setPointSizeF(e.tamano);
        cairo_scaled_font_t* c = nullptr;
        if (cr_) {
            cairo_font_face_t* cara = cairo_toy_font_face_create("DejaVu Sans", e.cursiva ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
                                                                e.negrita ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
            cairo_matrix_t tam, id;
            cairo_matrix_init_scale(&tam, e.tamano, e.tamano);
            cairo_matrix_init_identity(&id);
            // The scaled font holds its own reference to the face, so the face is released right
            // after.
            c = cairo_scaled_font_create(cara, &tam, &id, opciones_);
            cairo_font_face_destroy(cara);
        } else {
            // The painter is scaled by dpi/72 (see abrir), so the size is divided by the same
            // factor. For example, at 1200 dpi an 8 pt font is set to 0.48 points.
            f.setPointSizeF(e.tamano * 72.0 / w_->logicalDpiY());  // points under the painter's scale
        }
        return fuentes_.try_emplace(k, f, medida, &medida_, c).first->second;
    }
    // 842 pt minus the 10 mm bottom margin and the 6 mm footer: about 842 − 28.35 − 17.01 ≈ 796.6
    // pt.
    double limite() const { return 842 - 10 * kPt - 6 * kPt; }
    // The 0.01 pt slack keeps a band that ends exactly on the limit from moving to the next page
    // through rounding.
    bool cabe(double alto) const { return y_ + alto * kPt <= limite() + 0.01; }

    void abrir() {
        // Pages are counted in both passes; this count becomes the total of "Página N de M".
        ++paginas_;
        abierta_ = true;
        conContenido_ = false;
        y_ = 10 * kPt;
        if (Pinta()) {
            if (cr_) {
                if (paginas_ > 1) cairo_show_page(cr_);
                // actual_ is cleared on each new cairo page, so the next Texto sets the font
                // again.
                actual_ = nullptr;
            } else if (paginas_ == 1) {
                // The first page starts the painter, scaled so one unit is one point; later pages
                // use newPage.
                p_.begin(&*w_);
                p_.scale(w_->logicalDpiX() / 72.0, w_->logicalDpiY() / 72.0);
            } else {
                w_->newPage();
            }
            base_ = y_;
            encabezado();
        }
        // The page header's 36 mm is reserved in both passes. Then each open group's header is
        // replayed in level order, each in its own height.
        y_ += 36 * kPt;
        for (const Repetido& r : repetidos_) {
            if (!r.abierto) continue;
            base_ = y_;
            if (Pinta()) r.dibujo();
            y_ += r.alto * kPt;
        }
    }
    void cerrar() {
        if (!abierta_) return;
        if (Pinta()) {
            // The footer sits at a fixed height 16 mm above the page's bottom edge, whatever the
            // cursor holds.
            base_ = 842 - 10 * kPt - 6 * kPt;
            Linea(0, 0.5, 190, 0.4);
            Texto(0, 1.5, 100, QStringLiteral("Repartos Pendientes"), {7, false, true});
            Texto(135, 1.5, 55, paginaNdeM(), {7, false, false}, Derecha, true);
        }
        abierta_ = false;
    }
    // total_ is 0 in the counting pass, where the footer is not painted.
    QString paginaNdeM() const { return QStringLiteral("Página %1 de %2").arg(paginas_).arg(total_); }
    void encabezado() {
        Texto(0, 0, 125, QStringLiteral("Distribuidora S.A."), {11, true, false});
        Texto(135, 0, 55, fecha_, kNormal, Derecha, true);
        Texto(135, 4, 55, hora_, kNormal, Derecha, true);
        Texto(135, 8, 55, paginaNdeM(), kNormal, Derecha, true);
        Texto(0, 13, 125, QStringLiteral("Tel.: "));
        Texto(0, 18, 190, titulo_, {12, true, false}, Centro);
        Linea(0, 29, 190, 0.8);
        for (const Columna& c : columnas_) Texto(c.x, 30, c.ancho, c.texto, kNegrita, c.alineacion);
        Linea(0, 35, 190, 0.4);
    }

    // Empty in the counting pass and with cairo.
    std::optional<QPdfWriter> w_;
    QPainter p_;
    cairo_surface_t* superficie_ = nullptr;
    cairo_t* cr_ = nullptr;
    cairo_font_options_t* opciones_ = nullptr;
    QImage medida_;  // 72 dpi: widths in points
    std::map<int, Fuente> fuentes_;
    Fuente* actual_ = nullptr;
    bool lapizTexto_ = false;
    int total_;
    QString titulo_, fecha_, hora_;
    std::vector<Columna> columnas_;
    std::vector<Repetido> repetidos_;
    // Cursor and top of the current band, both in points from the page's top.
    double y_ = 0, base_ = 0;
    int paginas_ = 0;
    // Whether a page is open, and whether it has a band yet.
    bool abierta_ = false, conContenido_ = false;
};

// A column's text decoded from UTF-8, with its byte count.
QString Col(sqlite3_stmt* st, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}
// The same bytes undecoded, so group keys compare without building QStrings.
QByteArray Crudo(sqlite3_stmt* st, int i) {
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}
// Unlike trimmed(), leading spaces are kept.
QString SinBlancosFinales(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace()) --n;
    s.truncate(n);
    return s;
}
// Takes the first ten characters as yyyy-mm-dd and returns dd/mm/yyyy. Anything shorter gives an
// empty string.
QString Dia(const QString& iso) {
    if (iso.size() < 10) return QString();
    return iso.mid(8, 2) + QLatin1Char('/') + iso.mid(5, 2) + QLatin1Char('/') + iso.left(4); }
// The program's regional figures: "1.234.567" and "1.234,50".
QString Miles(qint64 n) {
    // Points go in from the right every three digits. "1234567": a point at 4, then at 1, gives
    // "1.234.567". The sign is put back afterwards.
    QString s = QString::number(n < 0 ? -n : n);
    for (qsizetype i = s.size() - 3; i > 0; i -= 3) s.insert(i, QLatin1Char('.'));
    return n < 0 ? QLatin1Char('-') + s : s;
}
QString Decimales(double d, bool fijos) {
    // Rounds to cents. Example: -1234.5 → c = 123450 → "1.234" and "50" → "-1.234,50".
    const qint64 c = qRound64(std::fabs(d) * 100);
    QString s = Miles(c / 100);
    QString dec = QStringLiteral("%1").arg(c % 100, 2, 10, QLatin1Char('0'));
    // Without fixed decimals, trailing zeros go: 2.50 → "2,5", 3.00 → "3".
    if (!fijos)
        while (!dec.isEmpty() && dec.endsWith(QLatin1Char('0'))) dec.chop(1);
    if (!dec.isEmpty()) s += QLatin1Char(',') + dec;
    // The minus goes only on a non-zero rounded value, so -0.004 prints "0,00".
    return d < 0 && c != 0 ? QLatin1Char('-') + s : s;
}
QString Importe(double d) { return Decimales(d, true); }
QString Cantidad(double d) { return Decimales(d, false); }
QString Entero(double d) { return Miles(qRound64(d)); }

// Group keys of the row at hand, and, in the counting pass, a voucher's items.
struct Claves {
    // Raw bytes of the driver, day and article keys.
    QByteArray chofer, dia, articulo;
    int items = 0;
};

// Counts pages when ruta is empty and paints them otherwise; total is the page count that "de M"
// prints. Returns the pages laid out, or -1 if a statement fails to prepare.
int Listar(sqlite3* h, const QString& listado, const QString& ruta, int total, bool cairo = false) {
    const bool consolidado = listado.contains(QLatin1String("CONSOLIDADO"));
    const bool detallado = listado.contains(QLatin1String("DETALLADO"));
    const bool resumido = !consolidado && !detallado;
    const QString titulo = QStringLiteral("Repartos Pendientes - ") +
                           (consolidado ? QStringLiteral("Consolidado") : detallado ? QStringLiteral("Detallado") : QStringLiteral("Resumido"));
    std::vector<Columna> columnas;
    if (consolidado)
        columnas = {{4, 40, QStringLiteral("Artículo")}, {45, 88, QStringLiteral("Descripción")}, {134, 14, QStringLiteral("Unidad")},
                    {150, 40, QStringLiteral("Cantidad a cargar"), Derecha}};
    else if (detallado)
        columnas = {{0, 36, QStringLiteral("Comprobante")}, {37, 17, QStringLiteral("Fecha")}, {55, 13, QStringLiteral("Cliente")},
                    {69, 82, QStringLiteral("Razón social")}, {152, 38, QStringLiteral("Importe"), Derecha}};
    else
        columnas = {{0, 33, QStringLiteral("Comprobante")}, {34, 17, QStringLiteral("Fecha")}, {52, 14, QStringLiteral("Cliente")},
                    {67, 42, QStringLiteral("Razón social")}, {110, 22, QStringLiteral("Localidad")}, {133, 18, QStringLiteral("Bultos"), Derecha},
                    {152, 38, QStringLiteral("Importe"), Derecha}};
    // In the counting pass total is 0.
    Hoja hoja(ruta, total, titulo, columnas, cairo);
    const bool pinta = hoja.Pinta();

    // The statements: the rows to paint, or, to count pages, only what moves
    // the layout (rows per group, items per voucher).
    const char* sql = nullptr;
    // Painting pass: the full rows from the views. Counting pass: one row per driver and day with
    // its count (vouchers, or distinct articles in Consolidado), or one row per voucher with its
    // item count in Detallado. The orders must match, or the two passes would break pages
    // differently.
    if (pinta)
        sql = consolidado
            ? "SELECT v_mv_cpte.chofer, v_mv_cpte.NombreChofer, v_mv_cpte.FechaEstInicio, v_mv_cpteitems.Articulo, "
              "v_mv_cpteitems.Descripcion, v_mv_cpteitems.Unidad, v_mv_cpteitems.Cantidad FROM v_mv_cpteitems INNER JOIN v_mv_cpte "
              "ON v_mv_cpte.TC = v_mv_cpteitems.TC AND v_mv_cpte.IDCOMPROBANTE = v_mv_cpteitems.IDCOMPROBANTE "
              "AND v_mv_cpte.IDCOMPLEMENTO = v_mv_cpteitems.IDCOMPLEMENTO WHERE v_mv_cpte.EstadoReparto = 'PENDIENTE' "
              "ORDER BY v_mv_cpte.chofer, substr(v_mv_cpte.FechaEstInicio,1,10), v_mv_cpteitems.Articulo"
            : detallado
            ? "SELECT chofer, NombreChofer, FechaEstInicio, TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, Cuenta, RazonSocial, Localidad, "
              "Bultos, Importe, Domicilio, Telefono FROM v_mv_cpte WHERE EstadoReparto = 'PENDIENTE' "
              "ORDER BY chofer, substr(FechaEstInicio,1,10), FechaEstInicio, TC, IDCOMPROBANTE"
              // Only what the summary prints (its bundles), nothing the detail alone shows.
            : "SELECT chofer, NombreChofer, FechaEstInicio, TC, IDCOMPROBANTE, 0, Fecha, Cuenta, RazonSocial, Localidad, "
              "Bultos, Importe FROM v_mv_cpte WHERE EstadoReparto = 'PENDIENTE' "
              "ORDER BY chofer, substr(FechaEstInicio,1,10), FechaEstInicio, TC, IDCOMPROBANTE";
    else if (consolidado)
        sql = "SELECT c.chofer, substr(c.FechaEstInicio,1,10), count(DISTINCT i.Articulo) FROM MV_CPTEITEMS i INNER JOIN MV_CPTE c "
              "ON c.TC = i.TC AND c.IDCOMPROBANTE = i.IDCOMPROBANTE AND c.IDCOMPLEMENTO = i.IDCOMPLEMENTO "
              "WHERE c.EstadoReparto = 'PENDIENTE' GROUP BY 1, 2 ORDER BY 1, 2";
    else if (detallado)
        sql = "SELECT c.chofer, substr(c.FechaEstInicio,1,10), (SELECT count(*) FROM MV_CPTEITEMS i WHERE i.TC = c.TC "
              "AND i.IDCOMPROBANTE = c.IDCOMPROBANTE AND i.IDCOMPLEMENTO = c.IDCOMPLEMENTO) FROM MV_CPTE c "
              "WHERE c.EstadoReparto = 'PENDIENTE' ORDER BY c.chofer, substr(c.FechaEstInicio,1,10), c.FechaEstInicio, c.TC, c.IDCOMPROBANTE";
    else
        sql = "SELECT chofer, substr(FechaEstInicio,1,10), count(*) FROM MV_CPTE WHERE EstadoReparto = 'PENDIENTE' "
              "GROUP BY 1, 2 ORDER BY 1, 2";
    sqlite3_stmt* st = nullptr;
    sqlite3_stmt* items = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) return -1;
    // The item statement exists only when painting Detallado; it is re-bound for each voucher.
    if (pinta && detallado &&
        sqlite3_prepare_v2(h, "SELECT Item, Articulo, Descripcion, Cantidad, Unidad, PrecioUnitario, Importe FROM v_mv_cpteitems "
                              "WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ? ORDER BY Item", -1, &items, nullptr) != SQLITE_OK)
        return -1;

    // The next row's keys; the counting pass repeats a group's key once per row
    // (per article in Consolidado) it counted.
    Claves c;
    qint64 quedan = 0, n = 0;
    // Counting pass: a row (driver, day, 3) is returned three times, stepping the statement only
    // the first time. Each call gets a new article number, so every counted row in Consolidado
    // starts a new article.
    auto siguiente = [&]() -> bool {
        if (pinta) {
            if (sqlite3_step(st) != SQLITE_ROW) return false;
            c.chofer = Crudo(st, 0);
            // The day is the first ten characters, the same as the counting pass's
            // substr(...,1,10).
            c.dia = Crudo(st, 2).left(10);
            if (consolidado) c.articulo = Crudo(st, 3);
            return true;
        }
        if (!detallado && quedan > 0) {
            --quedan;
            c.articulo = QByteArray::number(++n);
            return true;
        }
        if (sqlite3_step(st) != SQLITE_ROW) return false;
        c.chofer = Crudo(st, 0);
        c.dia = Crudo(st, 1);
        if (detallado) c.items = sqlite3_column_int(st, 2);
        else quedan = sqlite3_column_int64(st, 2) - 1;
        c.articulo = QByteArray::number(++n);
        return true;
    };

    // What the groups' headers and footers show.
    QString chofer, nombreChofer, dia, articulo;
    // Copied because the article's footer is placed after the next row has been stepped, when the
    // column pointers no longer hold this row.
    std::string descripcion, unidad;  // an article's footer shows its last row
    // Group levels: driver and day, plus article in Consolidado.
    const size_t G = consolidado ? 3 : 2;
    // Each row adds to all three counts; a group's opening resets its own.
    qint64 cuenta[3] = {0, 0, 0};  // chofer, day, report
    double bultos[3] = {0, 0, 0}, importe[3] = {0, 0, 0}, cantidad = 0;
    // Height in mm of one detail band, kept together with the headers. Consolidado has no band of
    // its own: its rows are the article footers.
    const double detalle = resumido ? 4.2 : detallado ? 11 : 0;
    const Estilo k9{9, true, false}, kCursivaNegrita{8, true, true};

    auto encabezadoChofer = [&] {
        hoja.Texto(0, 1, 14, QStringLiteral("Chofer:"), k9);
        hoja.Texto(15, 1, 12, chofer.trimmed(), k9);
        hoja.Texto(28, 1, 100, nombreChofer, k9);
    };
    auto encabezadoDia = [&] {
        hoja.Texto(4, 0.5, 40, QStringLiteral("Entrega comprometida:"), kCursiva);
        hoja.Texto(40, 0.5, 20, Dia(dia), kCursivaNegrita, Izquierda, true);
    };
    // Level 0 keeps driver header, day header and one detail band together (6 + 5 + detalle mm).
    // Names come from the current row only when painting, since the counting rows lack those
    // columns. The article level places nothing; it only records the article and zeroes its
    // quantity.
    auto abrir = [&](size_t g) {
        if (g == 0) {
            hoja.MantenerJunto(6 + 5 + detalle);
            if (pinta) {
                chofer = Col(st, 0);
                nombreChofer = SinBlancosFinales(Col(st, 1));
                cuenta[0] = 0;
                bultos[0] = importe[0] = 0;
            }
            hoja.Colocar(6, encabezadoChofer);
            hoja.Repetir(0, 6, encabezadoChofer);
        } else if (g == 1) {
            hoja.MantenerJunto(5 + detalle);
            if (pinta) {
                dia = Col(st, 2).left(10);
                cuenta[1] = 0;
                bultos[1] = importe[1] = 0;
            }
            hoja.Colocar(5, encabezadoDia);
            hoja.Repetir(1, 5, encabezadoDia);
        } else if (pinta) {
            articulo = Col(st, 3).trimmed();
            cantidad = 0;
        }
    };
    // Footers: the article line in Consolidado, the day's totals in Resumido (only a 3 mm gap
    // otherwise), and the driver's totals. They run before the next group's abrir overwrites the
    // variables, so they show the group that is ending.
    auto cerrar = [&](size_t g) {
        if (g == 2) {
            hoja.Colocar(4.2, [&] {
                hoja.Texto(4, 0, 40, articulo);
                hoja.Texto(45, 0, 88, SinBlancosFinales(QString::fromStdString(descripcion)));
                hoja.Texto(134, 0, 14, QString::fromStdString(unidad).trimmed());
                hoja.Texto(150, 0, 40, Cantidad(cantidad), kNegrita, Derecha, true);
            });
            return;
        }
        if (g == 1) {
            if (resumido)
                hoja.Colocar(6, [&] {
                    hoja.Texto(4, 0.5, 26, QStringLiteral("Total del día"), kCursiva);
                    hoja.Texto(30, 0.5, 20, Dia(dia), kCursiva, Izquierda, true);
                    hoja.Texto(67, 0.5, 40, QStringLiteral("Comprobantes: ") + Miles(cuenta[1]), kCursiva, Izquierda, true);
                    hoja.Texto(133, 0.5, 18, Entero(bultos[1]), kCursiva, Derecha, true);
                    hoja.Texto(152, 0.5, 38, Importe(importe[1]), kCursiva, Derecha, true);
                });
            else
                hoja.Colocar(3);
        } else {
            hoja.Colocar(consolidado ? 7 : 8, [&] {
                hoja.Linea(100, 0.5, 90);
                hoja.Texto(0, 1.5, 30, QStringLiteral("Total chofer"), kNegrita);
                hoja.Texto(31, 1.5, 12, chofer.trimmed(), kNegrita);
                if (consolidado) {
                    hoja.Texto(100, 1.5, 60, QStringLiteral("Ítems: ") + Miles(cuenta[0]), kNegrita, Izquierda, true);
                    return;
                }
                hoja.Texto(67, 1.5, 40, QStringLiteral("Comprobantes: ") + Miles(cuenta[0]), kNegrita, Izquierda, true);
                if (resumido) hoja.Texto(133, 1.5, 18, Entero(bultos[0]), kNegrita, Derecha, true);
                hoja.Texto(152, 1.5, 38, Importe(importe[0]), kNegrita, Derecha, true);
            });
        }
        hoja.Cerrado(g);
    };

    Claves previa;
    bool primera = true;
    while (siguiente()) {
        // The outermost key that changed. Example, Consolidado with the same driver and a new day:
        // level 1 closes levels 2 and 1, then opens 1 and 2.
        size_t nivel = G;
        if (primera) nivel = 0;
        else if (c.chofer != previa.chofer) nivel = 0;
        else if (c.dia != previa.dia) nivel = 1;
        else if (consolidado && c.articulo != previa.articulo) nivel = 2;
        if (!primera)
            for (size_t g = G; g-- > nivel;) cerrar(g);
        for (size_t g = nivel; g < G; ++g) abrir(g);
        primera = false;
        previa = c;
        if (pinta) {
            // All three counts grow together: driver, day and report.
            for (qint64& k : cuenta) ++k;
            if (consolidado) {
                cantidad += sqlite3_column_double(st, 6);
                descripcion.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)), sqlite3_column_bytes(st, 4));
                unidad.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 5)), sqlite3_column_bytes(st, 5));
            }
            else {
                const double b = sqlite3_column_double(st, 10), i = sqlite3_column_double(st, 11);
                for (double& x : bultos) x += b;
                for (double& x : importe) x += i;
            }
        }
        if (resumido) {
            hoja.Colocar(4.2, [&] {
                hoja.Texto(0, 0, 8, Col(st, 3).trimmed());
                hoja.Texto(9, 0, 24, Col(st, 4).trimmed());
                hoja.Texto(34, 0, 17, Dia(Col(st, 6)), kNormal, Izquierda, true);
                hoja.Texto(52, 0, 14, Col(st, 7).trimmed());
                hoja.Texto(67, 0, 42, SinBlancosFinales(Col(st, 8)));
                hoja.Texto(110, 0, 22, SinBlancosFinales(Col(st, 9)));
                hoja.Texto(133, 0, 18, Entero(sqlite3_column_double(st, 10)), kNormal, Derecha, true);
                hoja.Texto(152, 0, 38, Importe(sqlite3_column_double(st, 11)), kNormal, Derecha, true);
            });
        } else if (detallado) {
            hoja.Colocar(11, [&] {
                hoja.Linea(0, 0.3, 190, 0.2);
                hoja.Texto(0, 1, 8, Col(st, 3).trimmed(), kNegrita);
                hoja.Texto(9, 1, 27, Col(st, 4).trimmed(), kNegrita);
                hoja.Texto(37, 1, 17, Dia(Col(st, 6)), kNormal, Izquierda, true);
                hoja.Texto(55, 1, 13, Col(st, 7).trimmed(), kNegrita);
                hoja.Texto(69, 1, 82, SinBlancosFinales(Col(st, 8)), kNegrita);
                hoja.Texto(152, 1, 38, Importe(sqlite3_column_double(st, 11)), kNegrita, Derecha, true);
                hoja.Texto(9, 5, 100, QStringLiteral("Domicilio: ") + SinBlancosFinales(Col(st, 12)));
                hoja.Texto(110, 5, 45, SinBlancosFinales(Col(st, 9)));
                hoja.Texto(156, 5, 34, QStringLiteral("Tel.: ") + SinBlancosFinales(Col(st, 13)));
            });
            // The voucher's items, 9 mm into the band; the band ends below
            // them, or where they ended when they ran onto another page.
            const double y0 = hoja.Base();
            const int pagina = hoja.Paginas();
            hoja.FijarY(y0 + 9 * kPt);
            bool hay;
            if (pinta) {
                sqlite3_reset(items);
                // SQLITE_TRANSIENT copies the keys, since st's column buffers can change.
                sqlite3_bind_text(items, 1, reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), sqlite3_column_bytes(st, 3), SQLITE_TRANSIENT);
                sqlite3_bind_text(items, 2, reinterpret_cast<const char*>(sqlite3_column_text(st, 4)), sqlite3_column_bytes(st, 4), SQLITE_TRANSIENT);
                sqlite3_bind_int64(items, 3, sqlite3_column_int64(st, 5));
                hay = sqlite3_step(items) == SQLITE_ROW;
            } else {
                hay = previa.items > 0;
            }
            if (hay) {
                const Estilo k7{7, false, false}, k7c{7, false, true};
                hoja.Colocar(4, [&] {
                    hoja.Texto(9, 0, 8, QStringLiteral("Ítem"), k7c);
                    hoja.Texto(18, 0, 26, QStringLiteral("Artículo"), k7c);
                    hoja.Texto(45, 0, 48, QStringLiteral("Descripción"), k7c);
                    hoja.Texto(94, 0, 27, QStringLiteral("Cantidad"), k7c, Derecha);
                    hoja.Texto(122, 0, 10, QStringLiteral("Unidad"), k7c);
                    hoja.Texto(133, 0, 27, QStringLiteral("Precio"), k7c, Derecha);
                    hoja.Texto(161, 0, 29, QStringLiteral("Importe"), k7c, Derecha);
                });
                // When painting, the first item row was already stepped at 969, so the first pass
                // of the loop uses it without stepping; the counting pass loops over the counted
                // items.
                for (int k = 0; pinta ? k == 0 || sqlite3_step(items) == SQLITE_ROW : k < previa.items; ++k)
                    hoja.Colocar(3.8, [&] {
                        hoja.Texto(9, 0, 8, Miles(sqlite3_column_int64(items, 0)), k7, Izquierda, true);
                        hoja.Texto(18, 0, 26, Col(items, 1).trimmed(), k7);
                        hoja.Texto(45, 0, 48, SinBlancosFinales(Col(items, 2)), k7);
                        hoja.Texto(94, 0, 27, Cantidad(sqlite3_column_double(items, 3)), k7, Derecha, true);
                        hoja.Texto(122, 0, 10, Col(items, 4).trimmed(), k7);
                        hoja.Texto(133, 0, 27, Importe(sqlite3_column_double(items, 5)), k7, Derecha, true);
                        hoja.Texto(161, 0, 29, Importe(sqlite3_column_double(items, 6)), k7, Derecha, true);
                    });
                hoja.Colocar(2);
            }
            // Still on the same page: the band ends at least 11 mm below its top. With no items, y
            // returns to y0 + 31.2 pt. After a page break the cursor stays where the items ended.
            if (hoja.Paginas() == pagina) hoja.FijarY(std::max(y0 + 11 * kPt, hoja.Y()));
        }
    }
    // Every open group is closed, innermost first; nothing is closed when there were no rows.
    if (!primera)
        for (size_t g = G; g-- > 0;) cerrar(g);
    const Estilo& t = k9;
    hoja.Colocar(consolidado ? 8 : 10, [&] {
        hoja.Linea(0, 1, 190, 0.8);
        if (consolidado) {
            hoja.Texto(0, 2.5, 60, QStringLiteral("Total de ítems a cargar"), t);
            hoja.Texto(100, 2.5, 60, QStringLiteral("Ítems: ") + Miles(cuenta[2]), t, Izquierda, true);
            return;
        }
        hoja.Texto(0, 2.5, 40, QStringLiteral("Total general"), t);
        hoja.Texto(67, 2.5, 50, QStringLiteral("Comprobantes: ") + Miles(cuenta[2]), t, Izquierda, true);
        if (resumido) hoja.Texto(133, 2.5, 18, Entero(bultos[2]), t, Derecha, true);
        hoja.Texto(152, 2.5, 38, Importe(importe[2]), t, Derecha, true);
    });
    // Closing the last page writes its footer. In the counting pass the count returned is the M
    // the painting pass prints.
    hoja.Terminar();
    sqlite3_finalize(items);
    sqlite3_finalize(st);
    return hoja.Paginas();
}

// The bare programs: `cairo` false paints with QPdfWriter, true with cairo's PDF surface.
int Directo(const QString& listado, const QString& base, const QString& carpeta, bool cairo) {
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(base.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    // The schema's collation must exist on this handle before the statements that order by those
    // columns can run.
    db::RegistrarFuncionesSQLite(h);  // the schema's collation
    const auto t0 = std::chrono::steady_clock::now();
    // The counting pass is timed apart; its seconds are printed as the middle field.
    const int total = Listar(h, listado, QString(), 0);
    const double cuenta = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const QString pdf = QDir(carpeta).filePath(QStringLiteral("directo.pdf"));
    // A count of zero or less means the counting statement failed, so nothing is painted and the
    // run exits with 2.
    const int paginas = total > 0 ? Listar(h, listado, pdf, total, cairo) : -1;
    sqlite3_close(h);
    if (paginas < 0) return 2;
    // Pages, the seconds the page count took, the file's bytes.
    std::printf("%d %.3f %lld\n", paginas, cuenta, static_cast<long long>(QFileInfo(pdf).size()));
    return 0;
}

// ---- the measuring parent ----------------------------------------------------------------------

struct Corrida {
    double segundos = 0;
    double picoMiB = 0;
    int paginas = 0;
    // Seconds of the bare program's counting pass.
    double cuenta = 0;  // a bare program's pass that counts pages
    // The PDF's size in megabytes (bytes / 1e6).
    double mb = 0;      // the PDF's size
};

// One whole process: wall time, peak resident memory, pages it printed.
Corrida Correr(const QString& modo, const QString& listado, const QString& base) {
    QTemporaryDir carpeta;
    int tubo[2];
    // The child's stdout goes into this pipe; its stderr stays on the terminal.
    if (pipe(tubo) != 0) std::abort();
    const QByteArray exe = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray a1 = "--solo=" + modo.toUtf8(), a2 = "--listado=" + listado.toUtf8(), a3 = "--base=" + QFile::encodeName(base),
                     a4 = "--carpeta=" + QFile::encodeName(carpeta.path());
    const auto t0 = std::chrono::steady_clock::now();
    // The child runs this same executable with --solo, so each run pays for its own process start
    // and Qt setup, and its peak memory is its own.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(tubo[1], 1);
        close(tubo[0]);
        execl(exe.constData(), exe.constData(), a1.constData(), a2.constData(), a3.constData(), a4.constData(), nullptr);
        // If exec fails the exit code is 127, which marks the run as failed.
        _exit(127);
    }
    close(tubo[1]);
    QByteArray salida;
    char buf[256];
    ssize_t n;
    while ((n = read(tubo[0], buf, sizeof buf)) > 0) salida.append(buf, n);
    close(tubo[0]);
    int estado = 0;
    rusage uso{};
    // wait4 reports the child's usage. ru_maxrss is in kilobytes on Linux, hence the division by
    // 1024 for MiB.
    wait4(pid, &estado, 0, &uso);
    Corrida c;
    c.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c.picoMiB = uso.ru_maxrss / 1024.0;
    // "pages seconds bytes"; a missing field reads as 0.
    const QList<QByteArray> campos = salida.trimmed().split(' ');
    c.paginas = campos.value(0).toInt();
    c.cuenta = campos.value(1).toDouble();
    c.mb = campos.value(2).toDouble() / 1e6;
    // Any abnormal or non-zero exit sets pages to -1, which BM_Listado treats as failure.
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) c.paginas = -1;
    return c;
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // The upper middle for even sizes: {1, 2, 3, 4} gives 3. Empty gives 0.
    return v.empty() ? 0 : v[v.size() / 2];
}

double Carga() {
    double l[1] = {0};
    // The one-minute load average, or 0 if it cannot be read.
    return getloadavg(l, 1) == 1 ? l[0] : 0;
}

// The program and its two baselines, their medians.
struct Resultado {
    double segundos[4] = {}, pico[4] = {}, mb[4] = {};
    int paginas[4] = {};
    double cuentaDirecto = 0;  // seconds of the bare's page count, part of its time
    // The highest seen before and after each round.
    double carga = 0;          // the highest load average seen during the rounds
};
// Index of each run in the arrays; the order must match kModos.
enum { kPrograma, kDirecto, kCairo, kF4 };
const char* kModos[] = {"programa", "directo", "cairo", "f4"};
std::map<std::pair<int, int>, Resultado> gResultados;  // (listing, vouchers)

void BM_Listado(benchmark::State& state) {
    const int listado = int(state.range(0));
    const int n = int(state.range(1));
    const QString base = bench::BaseDemo(n);
    std::vector<double> t[4], m[4], mb[4], cd;
    Corrida c[4];
    double carga = Carga();
    int ronda = 0;
    // Each round runs all four processes, in forward order one round and reversed the next, so no
    // run is always first or last.
    for (auto _ : state) {
        // The three in alternating order, round after round, under the same load.
        static const int orden[2][4] = {{kDirecto, kPrograma, kCairo, kF4}, {kF4, kCairo, kPrograma, kDirecto}};
        for (int k : orden[ronda++ % 2]) c[k] = Correr(QString::fromLatin1(kModos[k]), QString::fromLatin1(kListados[listado]), base);
        // Any failed run stops the benchmark. If the first round fails, nothing is recorded and
        // the table has no line for it.
        if (c[0].paginas < 0 || c[1].paginas < 0 || c[2].paginas < 0 || c[3].paginas < 0) {
            state.SkipWithError("a run failed");
            break;
        }
        for (int k = 0; k < 4; ++k) {
            t[k].push_back(c[k].segundos);
            m[k].push_back(c[k].picoMiB);
            mb[k].push_back(c[k].mb);
        }
        cd.push_back(c[kDirecto].cuenta);
        carga = std::max(carga, Carga());
        // The benchmark's own time is the engine program's wall time.
        state.SetIterationTime(c[kPrograma].segundos);
    }
    if (t[0].empty()) return;
    Resultado& r = gResultados[{listado, n}];
    for (int k = 0; k < 4; ++k) {
        r.segundos[k] = Mediana(t[k]);
        // Peak memory is the highest of the rounds, not their median.
        r.pico[k] = *std::max_element(m[k].begin(), m[k].end());
        r.mb[k] = Mediana(mb[k]);
        // Pages come from the last round.
        r.paginas[k] = c[k].paginas;
    }
    r.cuentaDirecto = Mediana(cd);
    r.carga = carga;
    state.counters["directo_s"] = r.segundos[kDirecto];
    state.counters["cairo_s"] = r.segundos[kCairo];
    state.counters["razon"] = r.segundos[kDirecto] > 0 ? r.segundos[kPrograma] / r.segundos[kDirecto] : 0;
    state.counters["pico_MiB"] = r.pico[kPrograma];
    state.counters["pico_directo_MiB"] = r.pico[kDirecto];
    state.counters["pico_F4_MiB"] = r.pico[kF4];
    state.counters["paginas"] = r.paginas[kPrograma];
    state.counters["carga"] = carga;
}

QString Argumento(int argc, char** argv, const char* nombre) {
    // The first argument that starts with "--name=" wins; with none the result is empty.
    const QByteArray pre = QByteArray("--") + nombre + '=';
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith(pre)) return QString::fromLocal8Bit(argv[i] + pre.size());
    return QString();
}

}  // namespace

int main(int argc, char** argv) {
    // Done first, before any QApplication, in child and parent alike.
    rt::FijarZonaHorariaDelProceso();  // as the program's main
    rt::ConservaMemoriaLiberada();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString solo = Argumento(argc, argv, "solo");
    // --solo makes this process a child run: programa or f4, or otherwise the bare program,
    // painted with cairo only for "cairo".
    if (!solo.isEmpty()) {
        QApplication app(argc, argv);
        app::CableaPrograma();
        const QString listado = Argumento(argc, argv, "listado"), base = Argumento(argc, argv, "base"),
                      carpeta = Argumento(argc, argv, "carpeta");
        if (solo == QLatin1String("programa")) return Programa(listado, base, carpeta);
        if (solo == QLatin1String("f4")) return ProgramaF4(listado, base, carpeta);
        return Directo(listado, base, carpeta, solo == QLatin1String("cairo"));
    }
    QApplication app(argc, argv);
    app::CableaPrograma();
    QString tamanos = Argumento(argc, argv, "comprobantes");
    if (tamanos.isEmpty()) tamanos = QStringLiteral("1000,10000,100000");
    bool millon = false;
    for (int i = 1; i < argc; ++i) millon = millon || QByteArray(argv[i]) == "--millon";
    if (millon) tamanos += QStringLiteral(",1000000");
    const QString r = Argumento(argc, argv, "rondas");
    // Default 3 rounds; a value that is not a number reads as 0 and becomes 1.
    const int rondas = r.isEmpty() ? 3 : std::max(1, r.toInt());
    // Google Benchmark sees only its own flags.
    std::vector<char*> args{argv[0]};
    // Only --benchmark flags go through, so Google Benchmark does not reject the file's own flags.
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--benchmark")) args.push_back(argv[i]);
    int n = int(args.size());
    // Three benchmarks per size, one per listing, with Args {listing, vouchers}.
    for (const QString& t : tamanos.split(QLatin1Char(','), Qt::SkipEmptyParts))
        for (int l = 0; l < 3; ++l)
            benchmark::RegisterBenchmark(kListados[l], BM_Listado)->Args({l, t.toInt()})->UseManualTime()->Iterations(rondas)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Goals from 100,000 vouchers on: the engine's PDF (saved report, then
    // PDF) in <= 0.6x the bare QPdfWriter program's time, the same pages, a
    // file no larger; the whole F4 path (form, report, sending form) at <= 1.5x
    // the bare program's peak memory. The bare's own page count (for "Página N
    // de M") is part of its time, shown apart; "carga" is the highest load
    // average seen during the rounds.
    std::printf("\n%-22s %8s %8s %8s %8s %6s %-3s %8s %-3s %5s %5s %5s %-3s %7s %7s %7s %-3s %11s %5s\n", "listado", "compr.", "programa",
                "directo", "cairo", "razon", "<.6", "F4 s", "", "pico", "F4", "dir.", "<1.5", "PDF MB", "directo", "cairo", "<=", "páginas", "carga");
    // The map is ordered by listing, then by voucher count.
    for (const auto& [k, v] : gResultados) {
        const double razon = v.segundos[kDirecto] > 0 ? v.segundos[kPrograma] / v.segundos[kDirecto] : 0;
        // The ok/NO marks appear only from 100,000 vouchers on; smaller sizes leave them blank.
        const bool meta = k.second >= 100000;
        auto ok = [&](bool b) { return meta ? (b ? "ok" : "NO") : ""; };
        // The last mark needs both a PDF no larger than the bare QPdfWriter program's and the same
        // page count.
        std::printf("%-22s %8d %7.2fs %7.2fs %7.2fs %6.2f %-3s %7.2fs %-3s %5.0f %5.0f %5.0f %-4s %6.1f %7.1f %7.1f %-3s %5d/%-5d %5.1f  (cuenta del directo %.2f s)\n",
                    kListados[k.first], k.second, v.segundos[kPrograma], v.segundos[kDirecto], v.segundos[kCairo], razon, ok(razon <= 0.6),
                    v.segundos[kF4], "", v.pico[kPrograma], v.pico[kF4], v.pico[kDirecto], ok(v.pico[kF4] <= 1.5 * v.pico[kDirecto]),
                    v.mb[kPrograma], v.mb[kDirecto], v.mb[kCairo], ok(v.mb[kPrograma] <= v.mb[kDirecto] && v.paginas[kPrograma] == v.paginas[kDirecto]),
                    v.paginas[kPrograma], v.paginas[kDirecto], v.carga, v.cuentaDirecto);
    }
    return 0;
}
