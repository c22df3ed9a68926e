#include "platform/report_engine/fuente_reporte.h"

#include "platform/report_engine/plantilla.h"
#include "platform/runtime.h"

#include <QFile>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include <map>
#include <mutex>
#include <tuple>

namespace rpt {

namespace {

// Every failure to find, read or parse a font ends here, as a template error naming the requested
// family.
[[noreturn]] void sinFuente(const QString& familia) {
    throw rt::ErrorEjecucion(errrpt::PlantillaInvalida, QStringLiteral("No se encontró la fuente \"%1\" del reporte.").arg(familia),
                             QStringLiteral("MotorReportes"));
}

// Code points of a text, surrogate pairs joined.
template <class F>
void porCaracter(QStringView s, F&& f) {
    // The callback gets the code point, its index in UTF-16 units and its length (1 or 2), and
    // stops the walk by returning false.
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i].unicode();
        // A surrogate without its partner is passed on as a single unit with its own value.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(char16_t(c), s[i + 1].unicode());
            if (!f(c, i, 2)) return;
            ++i;
            continue;
        }
        if (!f(c, i, 1)) return;
    }
}

}  // namespace

const FuenteReporte& FuenteReporte::De(const QString& familia, bool negrita, bool cursiva) {
    // Entries are never removed, so the returned reference stays valid for the process.
    // Construction happens under the lock, so two threads never build the same font.
    static std::mutex m;
    static std::map<std::tuple<QString, bool, bool>, std::unique_ptr<FuenteReporte>> fuentes;
    std::lock_guard<std::mutex> l(m);
    // If construction throws, the entry stays null and the next call for the same request tries
    // again.
    auto& f = fuentes[{familia, negrita, cursiva}];
    if (!f) f.reset(new FuenteReporte(familia, negrita, cursiva));
    return *f;
}

// Ranked fonts for the request and the stand-in found for each character.
struct FuenteReporte::Suplentes {
    // The sorted set belongs to this object and is freed with it.
    ~Suplentes() {
        if (orden) FcFontSetDestroy(orden);
    }
    std::mutex m;
    FcFontSet* orden = nullptr;
    // Set before sorting, so a failed sort is not retried: orden stays null and every later lookup
    // returns null.
    bool ordenados = false;
    // Misses are stored as null too, so each character is searched at most once per font.
    std::unordered_map<char32_t, const FuenteReporte*> porCaracter;
};

namespace {

FcPattern* pedido(const QString& familia, bool negrita, bool cursiva) {
    FcInit();
    FcPattern* p = FcPatternCreate();
    // An empty family asks for DejaVu Sans.
    const QByteArray fam = (familia.isEmpty() ? QStringLiteral("DejaVu Sans") : familia).toUtf8();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.constData()));
    FcPatternAddInteger(p, FC_WEIGHT, negrita ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, cursiva ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only scalable faces are asked for, since cargar refuses a face that is not scalable.
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    return p;
}

// Characters that never print: no font stands in for them.
bool invisible(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c < 0xE000); }

}  // namespace

FuenteReporte::FuenteReporte(const QString& familia, bool negrita, bool cursiva)
    : cursiva_(cursiva), familia_(familia), negritaPedida_(negrita), suplentes_(std::make_unique<Suplentes>()) {
    // The file fontconfig picks, as Qt would for the same request.
    FcPattern* p = pedido(familia, negrita, cursiva);
    FcResult r;
    FcPattern* hallada = FcFontMatch(nullptr, p, &r);
    FcPatternDestroy(p);
    if (!hallada) sinFuente(familia);
    FcChar8* archivo = nullptr;
    // Defaults for a match that lacks these properties. cargar compares them with the request to
    // decide synthetic bold and slant.
    int peso = FC_WEIGHT_REGULAR, inclinacion = FC_SLANT_ROMAN;
    FcPatternGetString(hallada, FC_FILE, 0, &archivo);
    FcPatternGetInteger(hallada, FC_INDEX, 0, &indice_);
    FcPatternGetInteger(hallada, FC_WEIGHT, 0, &peso);
    FcPatternGetInteger(hallada, FC_SLANT, 0, &inclinacion);
    nombres(hallada);
    // The path is copied before destroying the pattern that owns its string.
    const QByteArray ruta = archivo ? QByteArray(reinterpret_cast<const char*>(archivo)) : QByteArray();
    FcPatternDestroy(hallada);
    cargar(familia, ruta, peso, inclinacion, negrita);
}

// A stand-in font: the file fontconfig ranked, in the primary font's style.
FuenteReporte::FuenteReporte(const QByteArray& archivo, int indice, int peso, int inclinacion, bool negrita, bool cursiva)
    : cursiva_(cursiva) {
    indice_ = indice;
    cargar(QString::fromUtf8(archivo), archivo, peso, inclinacion, negrita);
}

void FuenteReporte::nombres(FcPattern* p) {
    FcChar8* v = nullptr;
    // Each name is set only when the pattern has it, so missing ones stay empty.
    if (FcPatternGetString(p, FC_FAMILY, 0, &v) == FcResultMatch && v) familiaArchivo_ = QString::fromUtf8(reinterpret_cast<const char*>(v));
    if (FcPatternGetString(p, FC_STYLE, 0, &v) == FcResultMatch && v) estilo_ = QString::fromUtf8(reinterpret_cast<const char*>(v));
}

void FuenteReporte::cargar(const QString& familia, const QByteArray& archivo, int peso, int inclinacion, bool negrita) {
    archivo_ = archivo;
    // Slant is synthetic when italic was asked and the file is roman. Bold is synthetic when bold
    // was asked and the file is lighter than demibold.
    oblicua_ = cursiva_ && inclinacion == FC_SLANT_ROMAN;
    negrita_ = negrita && peso < FC_WEIGHT_DEMIBOLD;
    QFile f(QString::fromUtf8(archivo));
    if (archivo.isEmpty() || !f.open(QIODevice::ReadOnly)) sinFuente(familia);
    // FreeType reads the face from these bytes, which stay in the object for Datos().
    datos_ = f.readAll();
    FT_Library lib = nullptr;
    FT_Face cara = nullptr;
    // An init failure throws with no face to free. A bad or non-scalable face frees the library
    // before throwing.
    if (FT_Init_FreeType(&lib) != 0) sinFuente(familia);
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(datos_.constData()), FT_Long(datos_.size()), indice_, &cara) != 0 ||
        !FT_IS_SCALABLE(cara)) {
        FT_Done_FreeType(lib);
        sinFuente(familia);
    }
    // A face reporting no units per em falls back to 1000, so the measures never divide by zero.
    em_ = cara->units_per_EM > 0 ? cara->units_per_EM : 1000;
    ascenso_ = cara->ascender;
    // FreeType's descender is negative below the baseline, so the sign is flipped to store a
    // distance.
    descenso_ = -cara->descender;
    maximo_ = cara->max_advance_width;
    caja_[0] = int(cara->bbox.xMin);
    caja_[1] = int(cara->bbox.yMin);
    caja_[2] = int(cara->bbox.xMax);
    caja_[3] = int(cara->bbox.yMax);
    if (const char* ps = FT_Get_Postscript_Name(cara)) postscript_ = QString::fromLatin1(ps);
    const FT_Long n = cara->num_glyphs;
    // All advances are read at once, unscaled in font units, then clamped to 0..65535 to fit
    // quint16.
    std::vector<FT_Fixed> av(size_t(std::max<FT_Long>(n, 0)));
    if (n > 0) FT_Get_Advances(cara, 0, FT_UInt(n), FT_LOAD_NO_SCALE, av.data());
    avances_.resize(av.size());
    for (size_t i = 0; i < av.size(); ++i) avances_[i] = quint16(std::clamp<FT_Fixed>(av[i], 0, 65535));
    // One entry per BMP code point (0 where the font has none), read by Glifo without a lock. Code
    // points above the BMP go to otros_.
    bmp_.assign(0x10000, 0);
    FT_Select_Charmap(cara, FT_ENCODING_UNICODE);
    FT_UInt g = 0;
    // The charmap walk ends when FreeType reports glyph 0.
    for (FT_ULong c = FT_Get_First_Char(cara, &g); g != 0; c = FT_Get_Next_Char(cara, c, &g)) {
        if (c < 0x10000) bmp_[c] = quint16(g);
        else otros_.insert(char32_t(c), quint16(g));
    }
    FT_Done_Face(cara);
    FT_Done_FreeType(lib);
    // The first 128 advances feed Ancho's fast path, which runs only when every printable ASCII
    // character (0x20 to 0x7E) has a glyph.
    for (int c = 0; c < 128; ++c) asciiAncho_[c] = Avance(bmp_[c]);
    for (int c = 0x20; c < 0x7F; ++c) asciiCompleto_ = asciiCompleto_ && bmp_[c] != 0;
}

const FuenteReporte* FuenteReporte::Suplente(char32_t c) const {
    if (!suplentes_ || invisible(c) || c > 0x10FFFF) return nullptr;
    Suplentes& s = *suplentes_;
    std::lock_guard<std::mutex> l(s.m);
    // The character is entered as null before the search, so later calls return at once whatever
    // the search finds.
    auto [it, nuevo] = s.porCaracter.try_emplace(c, nullptr);
    if (!nuevo) return it->second;
    // The sort runs on the first lookup only, with fontconfig trimming candidates that add no
    // coverage.
    if (!s.ordenados) {
        s.ordenados = true;
        FcPattern* p = pedido(familia_, negritaPedida_, cursiva_);
        FcResult r;
        s.orden = FcFontSort(nullptr, p, FcTrue, nullptr, &r);
        FcPatternDestroy(p);
    }
    if (!s.orden) return nullptr;
    // Loaded once per file and style for the whole run, shared by every font.
    static std::mutex mc;
    static std::map<std::tuple<QByteArray, int, bool, bool>, std::unique_ptr<FuenteReporte>> cargadas;
    for (int i = 0; i < s.orden->nfont; ++i) {
        FcPattern* f = s.orden->fonts[i];
        FcCharSet* cs = nullptr;
        FcBool escalable = FcFalse, color = FcFalse;
        // A candidate must list c in its charset and be neither a bitmap face nor a colour face.
        if (FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) != FcResultMatch || !FcCharSetHasChar(cs, FcChar32(c))) continue;
        if (FcPatternGetBool(f, FC_SCALABLE, 0, &escalable) == FcResultMatch && !escalable) continue;
        if (FcPatternGetBool(f, FC_COLOR, 0, &color) == FcResultMatch && color) continue;  // bitmaps in a vector page
        FcChar8* archivo = nullptr;
        int indice = 0, peso = FC_WEIGHT_REGULAR, inclinacion = FC_SLANT_ROMAN;
        if (FcPatternGetString(f, FC_FILE, 0, &archivo) != FcResultMatch || !archivo) continue;
        FcPatternGetInteger(f, FC_INDEX, 0, &indice);
        FcPatternGetInteger(f, FC_WEIGHT, 0, &peso);
        FcPatternGetInteger(f, FC_SLANT, 0, &inclinacion);
        const QByteArray ruta(reinterpret_cast<const char*>(archivo));
        // The primary font's own face is skipped, since it already lacks the glyph.
        if (ruta == archivo_ && indice == indice_) continue;
        const FuenteReporte* hallada = nullptr;
        {
            std::lock_guard<std::mutex> lc(mc);
            auto& u = cargadas[{ruta, indice, negritaPedida_, cursiva_}];
            if (!u) {
                try {
                    u.reset(new FuenteReporte(ruta, indice, peso, inclinacion, negritaPedida_, cursiva_));
                    u->nombres(f);
                } catch (const rt::ErrorEjecucion&) {
                    // An unreadable file: the next ranked font.
                }
            }
            hallada = u.get();
        }
        // The glyph is checked in the loaded file itself. A file that failed to load leaves a null
        // entry, so the next candidate is tried.
        if (hallada && hallada->Glifo(c) != 0) {
            it->second = hallada;
            break;
        }
    }
    return it->second;
}

bool FuenteReporte::Tramos(QStringView texto, std::vector<Tramo>& tramos) const {
    tramos.clear();
    bool otra = false;
    porCaracter(texto, [&](char32_t c, qsizetype i, int n) {
        const FuenteReporte* f = this;
        if (Glifo(c) == 0)
            if (const FuenteReporte* s = Suplente(c)) {
                f = s;
                otra = true;
            }
        if (!tramos.empty() && tramos.back().fuente == f) tramos.back().largo += n;
        else tramos.push_back({f, i, n});
        return true;
    });
    if (!otra) tramos.clear();
    return otra;
}


double FuenteReporte::AnchoPropio(QStringView texto, double tamano) const {
    double u = 0;
    porCaracter(texto, [&](char32_t c, qsizetype, int) { u += Avance(Glifo(c)); return true; });
    // Font units become points as size over units per em: 500 units at 10 pt in a 1000-unit em
    // give 5 pt.
    return u * tamano / em_;
}

double FuenteReporte::Ancho(QStringView texto, double tamano) const {
    double u = 0;
    // The fast path walks UTF-16 units through the cached ASCII widths and the BMP table. It
    // leaves at the first unit with glyph 0, which covers surrogate halves and lacking characters.
    bool lento = !asciiCompleto_;
    if (!lento)
        for (QChar ch : texto) {
            const char16_t c = ch.unicode();
            if (c < 128) { u += asciiAncho_[c]; continue; }
            const quint16 g = bmp_[c];
            // Surrogates and lacking characters: the way below.
            if (g == 0) { lento = true; break; }
            u += Avance(g);
        }
    if (!lento) return u * tamano / em_;
    // One piece buffer per thread, reused across calls.
    thread_local std::vector<Tramo> tramos;
    if (!Tramos(texto, tramos)) return AnchoPropio(texto, tamano);
    double ancho = 0;
    // Each piece is measured in its own font at the same size, and the widths add up.
    for (const Tramo& t : tramos) ancho += t.fuente->AnchoPropio(texto.mid(t.desde, t.largo), tamano);
    return ancho;
}

// Advance of a character in this font's units, drawn by whichever font has it.
double FuenteReporte::unidades(char32_t c) const {
    // The advance is always in this font's units, so Recortar can sum mixed characters.
    const quint16 g = Glifo(c);
    if (g != 0) return Avance(g);
    const FuenteReporte* s = Suplente(c);
    return s ? double(s->Avance(s->Glifo(c))) * em_ / s->em_ : Avance(0);
}

QString FuenteReporte::Recortar(const QString& texto, double ancho, double tamano) const {
    if (Ancho(texto, tamano) <= ancho) return texto;
    // The limit is in font units and keeps room for the ellipsis: 100 pt at 10 pt in a 1000 em is
    // 10000 units minus its advance. If not even the ellipsis fits, the result is empty.
    const double limite = ancho * em_ / tamano - unidades(0x2026);
    if (limite < 0) return QString();
    double u = 0;
    qsizetype corte = 0;
    // Characters are kept while the running total stays within the limit. The cut falls after the
    // last whole character, never inside a surrogate pair.
    porCaracter(texto, [&](char32_t c, qsizetype i, int n) {
        u += unidades(c);
        if (u > limite) return false;
        corte = i + n;
        return true;
    });
    return texto.left(corte) + QChar(0x2026);
}

bool FuenteReporte::Glifos(QStringView texto, std::vector<quint16>& glifos, std::vector<char32_t>* codigos) const {
    glifos.clear();
    if (codigos) codigos->clear();
    bool completo = true;
    porCaracter(texto, [&](char32_t c, qsizetype, int) {
        const quint16 g = Glifo(c);
        completo = completo && g != 0;
        glifos.push_back(g);
        if (codigos) codigos->push_back(c);
        return true;
    });
    return completo;
}

}  // namespace rpt
