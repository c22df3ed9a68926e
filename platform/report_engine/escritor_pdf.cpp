/*
 * Writes a PDF 1.4 file directly to a device, one page at a time. The drawing calls build each
 * page's content stream as text. TerminarPagina compresses that stream and writes it together with
 * its page object. Terminar then writes the fonts, the shared resources, the page tree, the
 * catalog, the information dictionary, the cross-reference table and the trailer. Objects 1 to 4
 * have fixed numbers, later ones come from nuevoObjeto, and each object's byte position is kept in
 * offsets_ for the xref. Fonts are embedded at the end as Type0 fonts with two-byte glyph codes;
 * TrueType fonts are reduced to the glyphs used. Comenzar comes first and Terminar last.
 */
#include "platform/report_engine/escritor_pdf.h"

#include "platform/report_engine/fuente_reporte.h"
#include "platform/report_engine/plantilla.h"
#include "platform/runtime.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <charconv>
#include <cmath>
#include <set>
#include <zlib.h>

namespace rpt {

namespace {

// Compression level of the pages: 6 gives files near the size of the best
// level at about half the time of it.
constexpr int kNivel = 6;

// Prints at most three decimals and drops trailing zeros: 12.5 gives "12.500" and then "12.5", and
// 3.0 gives "3". Values below 0.0005 in size become 0, so "-0" is never written.
void num(std::string& o, double v) {
    char b[32];
    if (std::fabs(v) < 0.0005) v = 0;
    auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 3);
    char* fin = r.ptr;
    while (fin > b && fin[-1] == '0') --fin;
    if (fin > b && fin[-1] == '.') --fin;
    o.append(b, size_t(fin - b));
}
void entero(std::string& o, long long v) {
    char b[24];
    auto r = std::to_chars(b, b + sizeof b, v);
    o.append(b, size_t(r.ptr - b));
}
std::string str(long long v) {
    std::string s;
    entero(s, v);
    return s;
}
// A text string of the document information, UTF-16BE in hexadecimal.
std::string textoPdf(const QString& s) {
    // Each UTF-16 unit becomes four hex digits after the byte-order mark, so "AB" gives
    // <FEFF00410042>.
    std::string o = "<FEFF";
    static const char* hex = "0123456789ABCDEF";
    for (QChar c : s) {
        const char16_t u = c.unicode();
        for (int k = 12; k >= 0; k -= 4) o += hex[(u >> k) & 15];
    }
    return o + ">";
}
std::string nombrePdf(const QString& s) {
    std::string o;
    for (char c : s.toLatin1()) {
        // Spaces are dropped, and any other byte outside 33 to 126 or in the PDF delimiter set
        // becomes '-'. "My Font(1)" gives "MyFont-1-", and an empty result falls back to "Fuente".
        if (c > 32 && c < 127 && !std::strchr("()<>[]{}/%#", c)) o += c;
        else if (c != ' ') o += '-';
    }
    return o.empty() ? std::string("Fuente") : o;
}

quint16 u16(const QByteArray& d, qsizetype o) {
    // Big-endian reads that return 0 past the end of the data, so truncated font tables read as
    // zeros instead of overrunning.
    return o + 2 <= d.size() ? quint16((quint8(d[o]) << 8) | quint8(d[o + 1])) : 0;
}
quint32 u32(const QByteArray& d, qsizetype o) { return (quint32(u16(d, o)) << 16) | u16(d, o + 2); }
void pon16(QByteArray& d, qsizetype o, quint16 v) {
    d[o] = char(v >> 8);
    d[o + 1] = char(v);
}
void pon32(QByteArray& d, qsizetype o, quint32 v) {
    pon16(d, o, quint16(v >> 16));
    pon16(d, o + 2, quint16(v));
}
void agrega32(QByteArray& d, quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    d.append(b, 4);
}
quint32 sumaTabla(const QByteArray& d) {
    quint32 s = 0;
    // Sums big-endian 32-bit words and pads the last one with zero bytes. For five bytes, the
    // second word is the fifth byte shifted left by 24.
    for (qsizetype i = 0; i < d.size(); i += 4) {
        quint32 v = 0;
        for (int k = 0; k < 4; ++k) v = (v << 8) | (i + k < d.size() ? quint8(d[i + k]) : 0);
        s += v;
    }
    return s;
}

QByteArray comprimir(const QByteArray& d) {
    uLongf n = compressBound(uLong(d.size()));
    QByteArray o(qsizetype(n), Qt::Uninitialized);
    // Returns an empty array when zlib fails.
    if (compress2(reinterpret_cast<Bytef*>(o.data()), &n, reinterpret_cast<const Bytef*>(d.constData()), uLong(d.size()), kNivel) != Z_OK)
        return QByteArray();
    o.resize(qsizetype(n));
    return o;
}

}  // namespace

// One z_stream is reused for every page. deflateReset clears it, and sizing the output with
// deflateBound lets a single Z_FINISH call finish the stream.
struct EscritorPdf::Compresor {
    z_stream z{};
    Compresor() { deflateInit(&z, kNivel); }
    ~Compresor() { deflateEnd(&z); }
    void Comprimir(const std::string& in, std::string& out) {
        deflateReset(&z);
        out.resize(deflateBound(&z, uLong(in.size())));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        out.resize(out.size() - z.avail_out);
    }
    std::string salida;
};

struct EscritorPdf::FuentePdf {
    const FuenteReporte* f = nullptr;
    int id = 0;           // the Type0 font
    std::string nombre;   // "/F1"
    // texto records, for each glyph, the first character drawn with it. usados marks the glyphs to
    // embed and to give widths in W.
    std::vector<char32_t> texto;  // by glyph: the character it stands for (0: unused)
    std::vector<bool> usados;
};

EscritorPdf::EscritorPdf(QIODevice& destino) : dev_(destino), z_(std::make_unique<Compresor>()) {
    // Object 0 is the xref's free entry. Slots 1 to 4 are filled by Terminar, and pages point to 2
    // and 3 before those objects exist.
    offsets_.assign(5, 0);  // 1 catalog, 2 page tree, 3 resources, 4 information
    buf_.reserve(1 << 17);
    contenido_.reserve(1 << 16);
}

EscritorPdf::~EscritorPdf() = default;

int EscritorPdf::nuevoObjeto() {
    offsets_.push_back(0);
    return int(offsets_.size()) - 1;
}

void EscritorPdf::escribir(const char* s, size_t n) {
    buf_.append(s, n);
    // pos_ counts buffered bytes as well, so comenzarObjeto records true file offsets before the
    // buffer is flushed at 64 KiB.
    pos_ += qint64(n);
    if (buf_.size() >= (1 << 16)) vaciar();
}

void EscritorPdf::vaciar() {
    if (buf_.empty()) return;
    // A short write is not thrown here. error_ stays set and Terminar reports it after the whole
    // file has been attempted.
    if (dev_.write(buf_.data(), qint64(buf_.size())) != qint64(buf_.size())) error_ = true;
    buf_.clear();
}

void EscritorPdf::comenzarObjeto(int id) {
    offsets_[size_t(id)] = pos_;
    escribir(str(id) + " 0 obj\n");
}

void EscritorPdf::flujo(int id, const QByteArray& datos, const std::string& extra) {
    const QByteArray z = comprimir(datos);
    comenzarObjeto(id);
    // /Length is the size of the compressed data, as required when /FlateDecode is declared.
    escribir("<< /Length " + str(z.size()) + " /Filter /FlateDecode" + extra + " >>\nstream\n");
    escribir(z);
    escribir("\nendstream\nendobj\n");
}

void EscritorPdf::Comenzar(const QString& titulo, const QString& creador) {
    titulo_ = titulo;
    creador_ = creador;
    escribir("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

void EscritorPdf::NuevaPagina(double ancho, double alto) {
    if (abierta_) TerminarPagina();
    abierta_ = true;
    ancho_ = ancho;
    alto_ = alto;
    contenido_.clear();
    enTexto_ = false;
    fuenteTexto_ = nullptr;
    // Each content stream starts from the default graphics state. The -1 sentinels and the cleared
    // font force the first Tf, w and Tr on the page to be written again.
    tamanoTexto_ = grosorActual_ = -1;
    modoTexto_ = 0;
    // Square caps and bevel joins, as the other outputs draw lines.
    contenido_ += "2 J 2 j\n";
}

void EscritorPdf::salirDeTexto() {
    if (!enTexto_) return;
    contenido_ += "ET\n";
    enTexto_ = false;
}

void EscritorPdf::Texto(const FuenteReporte& f, double tamano, double x, double base, QStringView texto) {
    if (texto.isEmpty()) return;
    // When Glifos returns true for the whole text, or Tramos yields no split, the text goes out as
    // one run in f. Otherwise each piece is drawn in its own font.
    if (f.Glifos(texto, glifos_, &codigos_) || !f.Tramos(texto, tramos_)) {
        tramo(f, tamano, x, base);
        return;
    }
    // Characters the font lacks, each piece in the font that has them, one
    // after the other with the widths the layout measured.
    for (const FuenteReporte::Tramo& t : tramos_) {
        const QStringView pieza = texto.mid(t.desde, t.largo);
        t.fuente->Glifos(pieza, glifos_, &codigos_);
        tramo(*t.fuente, tamano, x, base);
        // Each piece starts where the previous one ends, by that font's own width at this size.
        x += t.fuente->AnchoPropio(pieza, tamano);
    }
}

void EscritorPdf::tramo(const FuenteReporte& f, double tamano, double x, double base) {
    auto& fp = fuentes_[&f];
    if (!fp) {
        fp = std::make_unique<FuentePdf>();
        fp->f = &f;
        fp->id = nuevoObjeto();
        // The name uses the map size right after insertion, so the first font is /F1, the second
        // /F2, and so on.
        fp->nombre = "/F" + str(long(fuentes_.size()));
        fp->texto.assign(size_t(f.NumeroGlifos()), 0);
        fp->usados.assign(size_t(f.NumeroGlifos()), false);
    }
    std::string& o = contenido_;
    if (!enTexto_) {
        o += "BT\n";
        enTexto_ = true;
        fuenteTexto_ = nullptr;
    }
    if (fuenteTexto_ != fp.get() || tamanoTexto_ != tamano) {
        o += fp->nombre;
        o += ' ';
        num(o, tamano);
        o += " Tf\n";
        fuenteTexto_ = fp.get();
        tamanoTexto_ = tamano;
    }
    // Synthetic bold is render mode 2 (fill and stroke) with a line width of 3% of the size, for
    // example 0.3 at size 10. grosorActual_ is reset so the next line sets its own width again.
    const int modo = f.NegritaSintetica() ? 2 : 0;
    if (modo != modoTexto_) {
        if (modo == 2) {
            num(o, tamano * 0.03);
            o += " w ";
            grosorActual_ = -1;
        }
        o += modo == 2 ? "2 Tr\n" : "0 Tr\n";
        modoTexto_ = modo;
    }
    // Synthetic oblique shears x by 0.2 of y. The y value is flipped from top-down layout
    // coordinates: base 100 on an 842-high page gives 742.
    o += f.OblicuaSintetica() ? "1 0 0.2 1 " : "1 0 0 1 ";
    num(o, x);
    o += ' ';
    num(o, alto_ - base);
    o += " Tm(";
    for (size_t i = 0; i < glifos_.size(); ++i) {
        const quint16 g = glifos_[i];
        // Only the first character drawn with a glyph is kept for the ToUnicode map. Glyph ids
        // past the font's count are still drawn but not recorded.
        if (g < fp->usados.size() && !fp->usados[g]) {
            fp->usados[g] = true;
            fp->texto[g] = codigos_[i];
        }
        // Each glyph is two big-endian bytes (Identity-H). Glyph 0x2829 gives the bytes '(' and
        // ')', which are escaped as \( \). A raw CR is written as \r so that a reader does not
        // turn it into a line feed.
        for (char b : {char(g >> 8), char(g & 0xFF)}) {
            if (b == '(' || b == ')' || b == '\\') { o += '\\'; o += b; }
            else if (b == '\r') o += "\\r";
            else o += b;
        }
    }
    o += ")Tj\n";
}

// Leaves the text at hand and sets the width of the lines to come (0, as a
// cosmetic pen on the other outputs: the thinnest the device draws).
std::string& EscritorPdf::trazo(double grosor) {
    salirDeTexto();
    std::string& o = contenido_;
    if (grosor != grosorActual_) {
        // A negative width is written as 0, but the value as given is kept in grosorActual_ for
        // the comparison.
        num(o, std::max(grosor, 0.0));
        o += " w\n";
        grosorActual_ = grosor;
    }
    return o;
}

void EscritorPdf::Linea(double x1, double y1, double x2, double y2, double grosor) {
    std::string& o = trazo(grosor);
    // Layout y values grow downward and PDF y values grow upward, so each y is taken from alto_.
    num(o, x1); o += ' '; num(o, alto_ - y1); o += " m ";
    num(o, x2); o += ' '; num(o, alto_ - y2); o += " l S\n";
}

void EscritorPdf::Rectangulo(const QRectF& r, double grosor) {
    std::string& o = trazo(grosor);
    // The re operator takes the lower-left corner, which is the rectangle's bottom edge in layout
    // coordinates.
    num(o, r.left()); o += ' '; num(o, alto_ - r.bottom()); o += ' ';
    num(o, r.width()); o += ' '; num(o, r.height()); o += " re S\n";
}

void EscritorPdf::Imagen(const QImage& imagen, const QRectF& r) {
    if (imagen.isNull()) return;
    salirDeTexto();
    // Keyed by cacheKey, so QImage copies that share data are stored only once. Names run /Im1,
    // /Im2 in insertion order across the whole document.
    auto it = imagenes_.find(imagen.cacheKey());
    if (it == imagenes_.end()) {
        // Written at once: a picture repeated on every page is stored once.
        const QImage rgb = imagen.convertToFormat(QImage::Format_RGB888);
        QByteArray pix;
        pix.reserve(rgb.width() * rgb.height() * 3);
        for (int y = 0; y < rgb.height(); ++y) pix.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        std::string extra = " /Type /XObject /Subtype /Image /Width " + str(rgb.width()) + " /Height " + str(rgb.height()) +
                            " /ColorSpace /DeviceRGB /BitsPerComponent 8";
        if (imagen.hasAlphaChannel()) {
            const QImage a = imagen.convertToFormat(QImage::Format_Alpha8);
            QByteArray alfa;
            for (int y = 0; y < a.height(); ++y) alfa.append(reinterpret_cast<const char*>(a.constScanLine(y)), a.width());
            const int idAlfa = nuevoObjeto();
            flujo(idAlfa, alfa, " /Type /XObject /Subtype /Image /Width " + str(a.width()) + " /Height " + str(a.height()) +
                                    " /ColorSpace /DeviceGray /BitsPerComponent 8");
            // The alpha channel goes in as its own grayscale image, linked as a soft mask.
            extra += " /SMask " + str(idAlfa) + " 0 R";
        }
        const int id = nuevoObjeto();
        flujo(id, pix, extra);
        it = imagenes_.emplace(imagen.cacheKey(), std::make_pair(id, int(imagenes_.size()) + 1)).first;
    }
    std::string& o = contenido_;
    o += "q ";
    // The cm operator scales the unit square onto r and places it at r's lower-left corner.
    num(o, r.width()); o += " 0 0 "; num(o, r.height()); o += ' ';
    num(o, r.left()); o += ' '; num(o, alto_ - r.bottom());
    o += " cm /Im" + str(it->second.second) + " Do Q\n";
}

void EscritorPdf::TerminarPagina() {
    if (!abierta_) return;
    salirDeTexto();
    abierta_ = false;
    z_->Comprimir(contenido_, z_->salida);
    // The page points to resources 3, shared by every page, which Terminar fills with all the
    // fonts and images used anywhere.
    const int contenido = nuevoObjeto(), pagina = nuevoObjeto();
    comenzarObjeto(contenido);
    escribir("<< /Length " + str(long(z_->salida.size())) + " /Filter /FlateDecode >>\nstream\n");
    escribir(z_->salida);
    escribir("\nendstream\nendobj\n");
    comenzarObjeto(pagina);
    std::string o = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    num(o, ancho_);
    o += ' ';
    num(o, alto_);
    o += "] /Resources 3 0 R /Contents " + str(contenido) + " 0 R >>\nendobj\n";
    escribir(o);
    paginas_.push_back(pagina);
}

void EscritorPdf::escribirFuente(FuentePdf& fp) {
    const FuenteReporte& f = *fp.f;
    // Marked before the hash and the subset so that glyph 0 goes into both. Its texto entry stays
    // 0, so it gets no Unicode mapping.
    if (!fp.usados.empty()) fp.usados[0] = true;  // .notdef: every subset keeps it
    // The tag of a subset names its glyphs, so that two subsets never share a name.
    QCryptographicHash h(QCryptographicHash::Md5);
    for (size_t g = 0; g < fp.usados.size(); ++g)
        if (fp.usados[g]) h.addData(QByteArrayView(reinterpret_cast<const char*>(&g), sizeof g));
    const QByteArray d = h.result();
    std::string etiqueta;
    // The first six bytes of the digest, each taken mod 26, give six capital letters.
    for (int i = 0; i < 6; ++i) etiqueta += char('A' + quint8(d[i]) % 26);

    const int idArchivo = nuevoObjeto(), idDescriptor = nuevoObjeto(), idCid = nuevoObjeto(), idUnicode = nuevoObjeto();
    // TrueType outlines as a subset; any other font (CFF outlines) whole, as OpenType.
    const QByteArray sub = SubconjuntoTrueType(f.Datos(), f.IndiceCara(), fp.usados);
    const bool trueType = !sub.isEmpty();
    // An empty result from SubconjuntoTrueType means "not a usable TrueType font". The whole font
    // data is then embedded as /OpenType with /FontFile3.
    if (trueType) flujo(idArchivo, sub, " /Length1 " + str(sub.size()));
    else flujo(idArchivo, f.Datos(), " /Subtype /OpenType");
    const std::string base = (trueType ? etiqueta + "+" : std::string()) + nombrePdf(f.NombrePostScript());

    // Converts font units to the thousandths of a point that PDF widths use. With 2048 units per
    // em, an advance of 1229 becomes about 600.
    const double k = 1000.0 / f.UnidadesEm();
    std::string o;
    comenzarObjeto(idDescriptor);
    // 68 is 4 plus the italic bit 64.
    o = "<< /Type /FontDescriptor /FontName /" + base + " /Flags " + (f.Cursiva() ? "68" : "4") + " /FontBBox [";
    for (int i = 0; i < 4; ++i) {
        num(o, f.Caja()[i] * k);
        o += i < 3 ? " " : "]";
    }
    o += " /ItalicAngle " + std::string(f.Cursiva() ? "-11" : "0") + " /Ascent ";
    num(o, f.Ascenso(1000));
    o += " /Descent ";
    num(o, -f.Descenso(1000));
    o += " /CapHeight ";
    num(o, f.Ascenso(1000));
    o += " /StemV 80 " + std::string(trueType ? "/FontFile2 " : "/FontFile3 ") + str(idArchivo) + " 0 R >>\nendobj\n";
    escribir(o);

    comenzarObjeto(idCid);
    o = "<< /Type /Font /Subtype " + std::string(trueType ? "/CIDFontType2" : "/CIDFontType0") + " /BaseFont /" + base +
        " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " + str(idDescriptor) +
        (trueType ? " 0 R /CIDToGIDMap /Identity /DW 0 /W [" : " 0 R /DW 0 /W [");
    // Consecutive used glyphs share one W entry: with glyphs 3, 4, 5 and 9 used, this gives "3 [w3
    // w4 w5] 9 [w9]". Unlisted glyphs take width 0 from /DW.
    for (size_t g = 0; g < fp.usados.size();) {
        if (!fp.usados[g]) { ++g; continue; }
        o += ' ' + str(long(g)) + " [";
        for (; g < fp.usados.size() && fp.usados[g]; ++g) {
            o += ' ';
            num(o, f.Avance(quint16(g)) * k);
        }
        o += " ]";
    }
    o += " ] >>\nendobj\n";
    escribir(o);

    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<size_t> con;
    for (size_t g = 0; g < fp.texto.size(); ++g)
        if (fp.texto[g] != 0) con.push_back(g);
    char b[32];
    // Entries are written in blocks of at most 100 bfchar pairs each.
    for (size_t i = 0; i < con.size(); i += 100) {
        const size_t n = std::min<size_t>(100, con.size() - i);
        cmap += str(long(n)) + " beginbfchar\n";
        for (size_t j = i; j < i + n; ++j) {
            const char32_t c = fp.texto[con[j]];
            if (c >= 0x10000) {
                const char32_t v = c - 0x10000;
                // Characters beyond U+FFFF become a UTF-16 surrogate pair: U+1F600 gives D83D
                // DE00.
                std::snprintf(b, sizeof b, "<%04X> <%04X%04X>\n", unsigned(con[j]), unsigned(0xD800 + (v >> 10)), unsigned(0xDC00 + (v & 0x3FF)));
            } else {
                std::snprintf(b, sizeof b, "<%04X> <%04X>\n", unsigned(con[j]), unsigned(c));
            }
            cmap += b;
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    flujo(idUnicode, QByteArray::fromStdString(cmap));

    comenzarObjeto(fp.id);
    escribir("<< /Type /Font /Subtype /Type0 /BaseFont /" + base + " /Encoding /Identity-H /DescendantFonts [" + str(idCid) +
             " 0 R] /ToUnicode " + str(idUnicode) + " 0 R >>\nendobj\n");
}

void EscritorPdf::Terminar() {
    TerminarPagina();
    // Fonts are written only here, once every page is done, because the set of glyphs used is
    // known only at this point.
    for (auto& [f, fp] : fuentes_) escribirFuente(*fp);
    std::string o;
    comenzarObjeto(3);
    o = "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font <<";
    for (auto& [f, fp] : fuentes_) o += ' ' + fp->nombre + ' ' + str(fp->id) + " 0 R";
    o += " >> /XObject <<";
    for (auto& [k, im] : imagenes_) o += " /Im" + str(im.second) + ' ' + str(im.first) + " 0 R";
    o += " >> >>\nendobj\n";
    escribir(o);
    comenzarObjeto(2);
    escribir("<< /Type /Pages /Count " + str(long(paginas_.size())) + " /Kids [");
    o.clear();
    for (size_t i = 0; i < paginas_.size(); ++i) {
        o += str(paginas_[i]) + " 0 R";
        // A line break after every 16 page references, and flushing past 4096 characters, keep the
        // string short for documents with many pages.
        o += (i % 16 == 15) ? '\n' : ' ';
        if (o.size() > 4096) { escribir(o); o.clear(); }
    }
    o += "] >>\nendobj\n";
    escribir(o);
    comenzarObjeto(1);
    escribir("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    comenzarObjeto(4);
    const QString ahora = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    escribir("<< /Title " + textoPdf(titulo_) + " /Creator " + textoPdf(creador_) + " /Producer " + textoPdf(creador_) +
             " /CreationDate (D:" + ahora.toStdString() + "Z) >>\nendobj\n");
    const qint64 xref = pos_;
    o = "xref\n0 " + str(long(offsets_.size())) + "\n0000000000 65535 f \n";
    char b[24];
    for (size_t i = 1; i < offsets_.size(); ++i) {
        // Every xref entry is exactly 20 bytes, as the format requires.
        std::snprintf(b, sizeof b, "%010lld 00000 n \n", static_cast<long long>(offsets_[i]));
        o += b;
        if (o.size() > 8192) { escribir(o); o.clear(); }
    }
    // The same digest fills both halves of the file identifier.
    const QByteArray id = QCryptographicHash::hash((titulo_ + ahora + QString::number(pos_)).toUtf8(), QCryptographicHash::Md5).toHex();
    o += "trailer\n<< /Size " + str(long(offsets_.size())) + " /Root 1 0 R /Info 4 0 R /ID [<" + id.toStdString() + "> <" +
         id.toStdString() + ">] >>\nstartxref\n" + str(xref) + "\n%%EOF\n";
    escribir(o);
    vaciar();
    if (error_)
        throw rt::ErrorEjecucion(errrpt::Archivo, QStringLiteral("No se pudo escribir el PDF del reporte."), QStringLiteral("MotorReportes"));
}

QByteArray EscritorPdf::SubconjuntoTrueType(const QByteArray& d, int indice, const std::vector<bool>& usados) {
    qsizetype dir = 0;
    if (d.startsWith("ttcf")) {
        // For a collection, the offset of face `indice`'s table directory is read; an out-of-range
        // index gives an empty result.
        if (indice < 0 || quint32(indice) >= u32(d, 8)) return QByteArray();
        dir = qsizetype(u32(d, 12 + 4 * indice));
    }
    const int nTablas = u16(d, dir + 4);
    std::map<QByteArray, QByteArray> tablas;
    for (int i = 0; i < nTablas; ++i) {
        const qsizetype r = dir + 12 + 16 * i;
        if (r + 16 > d.size()) return QByteArray();
        const quint32 off = u32(d, r + 8), len = u32(d, r + 12);
        if (qint64(off) + len > d.size()) return QByteArray();
        // Tables are copied by their four-byte tag. A directory record or table that runs past the
        // data gives an empty result, which means the whole font is embedded.
        tablas[d.mid(r, 4)] = d.mid(off, len);
    }
    for (const char* t : {"head", "hhea", "maxp", "hmtx", "loca", "glyf"})
        if (!tablas.count(t)) return QByteArray();
    QByteArray& head = tablas["head"];
    if (head.size() < 54) return QByteArray();
    const QByteArray& loca = tablas["loca"];
    const QByteArray& glyf = tablas["glyf"];
    // The loca format flag: nonzero means 32-bit offsets; otherwise the values are 16-bit and
    // count pairs of bytes.
    const bool largo = u16(head, 50) != 0;
    const int n = u16(tablas["maxp"], 4);
    auto desde = [&](int g) -> qsizetype { return largo ? qsizetype(u32(loca, 4 * g)) : qsizetype(u16(loca, 2 * g)) * 2; };
    if (loca.size() < (largo ? 4 : 2) * (n + 1)) return QByteArray();

    // The glyphs used and the parts of composite ones.
    std::vector<bool> tomar(size_t(n), false);
    std::vector<int> pendientes;
    for (size_t g = 0; g < usados.size() && g < size_t(n); ++g)
        if (usados[g]) pendientes.push_back(int(g));
    // Glyph 0 is always kept, even when usados is empty.
    if (n > 0) pendientes.push_back(0);
    while (!pendientes.empty()) {
        const int g = pendientes.back();
        pendientes.pop_back();
        if (g < 0 || g >= n || tomar[size_t(g)]) continue;
        tomar[size_t(g)] = true;
        const qsizetype a = desde(g), b = desde(g + 1);
        // A glyph shorter than its 10-byte header, or one with a nonnegative contour count, is
        // simple and has no components to follow.
        if (b - a < 10 || b > glyf.size() || qint16(u16(glyf, a)) >= 0) continue;
        qsizetype p = a + 10;
        while (p + 4 <= b) {
            const quint16 flags = u16(glyf, p);
            pendientes.push_back(u16(glyf, p + 2));
            // After the component's flags and glyph index come two arguments of 2 or 4 bytes, then
            // an optional scale of 2, 4 or 8 bytes. Flag 0x20 means another component follows.
            p += 4 + ((flags & 1) ? 4 : 2);
            if (flags & 8) p += 2;
            else if (flags & 0x40) p += 4;
            else if (flags & 0x80) p += 8;
            if (!(flags & 0x20)) break;
        }
    }
    QByteArray nuevoGlyf, nuevaLoca;
    for (int g = 0; g < n; ++g) {
        agrega32(nuevaLoca, quint32(nuevoGlyf.size()));
        // Every glyph keeps its index. Glyphs that are not taken get zero-length entries, which is
        // why the CID-to-glyph map can stay Identity.
        if (!tomar[size_t(g)]) continue;
        const qsizetype a = desde(g), b = desde(g + 1);
        if (b > a && b <= glyf.size()) nuevoGlyf += glyf.mid(a, b - a);
        while (nuevoGlyf.size() % 4) nuevoGlyf += '\0';
    }
    agrega32(nuevaLoca, quint32(nuevoGlyf.size()));
    tablas["glyf"] = nuevoGlyf;
    tablas["loca"] = nuevaLoca;
    // The new loca is always long. The checksum adjustment is zeroed so that it takes no part in
    // the sums below.
    pon16(head, 50, 1);
    pon32(head, 8, 0);
    // What a renderer needs, and the hinting programs.
    std::map<QByteArray, QByteArray> quedan;
    for (const char* t : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cvt ", "fpgm", "prep", "OS/2"}) {
        auto it = tablas.find(t);
        if (it != tablas.end()) quedan.insert(*it);
    }
    const int nt = int(quedan.size());
    int potencia = 1, log = 0;
    // With 10 tables: potencia 8 and log 3, so the search range is 128 and the range shift is 160
    // - 128 = 32.
    while (potencia * 2 <= nt) { potencia *= 2; ++log; }
    QByteArray out;
    agrega32(out, 0x00010000);
    out.append(char(nt >> 8)).append(char(nt));
    out.append(char((potencia * 16) >> 8)).append(char(potencia * 16));
    out.append(char(log >> 8)).append(char(log));
    out.append(char((nt * 16 - potencia * 16) >> 8)).append(char(nt * 16 - potencia * 16));
    quint32 off = 12 + 16 * quint32(nt);
    qsizetype posHead = 0;
    // std::map iterates the tags in byte order, which gives the sorted table directory the format
    // needs. Each table starts on a four-byte boundary.
    for (const auto& [tag, t] : quedan) {
        out += tag;
        agrega32(out, sumaTabla(t));
        agrega32(out, off);
        agrega32(out, quint32(t.size()));
        if (tag == "head") posHead = off;
        off += (quint32(t.size()) + 3) & ~3u;
    }
    for (const auto& [tag, t] : quedan) {
        out += t;
        while (out.size() % 4) out += '\0';
    }
    // Once the whole file has been summed with the field at zero, the head checksum adjustment is
    // set to the constant minus that sum.
    pon32(out, posHead + 8, 0xB1B0AFBAu - sumaTabla(out));
    return out;
}

}  // namespace rpt
