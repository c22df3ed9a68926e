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

[[noreturn]] void sinFuente(const QString& familia) {
    throw rt::ErrorEjecucion(errrpt::PlantillaInvalida, QStringLiteral("No se encontró la fuente \"%1\" del reporte.").arg(familia),
                             QStringLiteral("MotorReportes"));
}

// Code points of a text, surrogate pairs joined.
template <class F>
void porCaracter(QStringView s, F&& f) {
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i].unicode();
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
    static std::mutex m;
    static std::map<std::tuple<QString, bool, bool>, std::unique_ptr<FuenteReporte>> fuentes;
    std::lock_guard<std::mutex> l(m);
    auto& f = fuentes[{familia, negrita, cursiva}];
    if (!f) f.reset(new FuenteReporte(familia, negrita, cursiva));
    return *f;
}

FuenteReporte::FuenteReporte(const QString& familia, bool negrita, bool cursiva) : cursiva_(cursiva) {
    // The file fontconfig picks, as Qt would for the same request.
    FcInit();
    FcPattern* p = FcPatternCreate();
    const QByteArray fam = (familia.isEmpty() ? QStringLiteral("DejaVu Sans") : familia).toUtf8();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.constData()));
    FcPatternAddInteger(p, FC_WEIGHT, negrita ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, cursiva ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult r;
    FcPattern* hallada = FcFontMatch(nullptr, p, &r);
    FcPatternDestroy(p);
    if (!hallada) sinFuente(familia);
    FcChar8* archivo = nullptr;
    int peso = FC_WEIGHT_REGULAR, inclinacion = FC_SLANT_ROMAN;
    FcPatternGetString(hallada, FC_FILE, 0, &archivo);
    FcPatternGetInteger(hallada, FC_INDEX, 0, &indice_);
    FcPatternGetInteger(hallada, FC_WEIGHT, 0, &peso);
    FcPatternGetInteger(hallada, FC_SLANT, 0, &inclinacion);
    const QString ruta = archivo ? QString::fromUtf8(reinterpret_cast<const char*>(archivo)) : QString();
    FcPatternDestroy(hallada);
    oblicua_ = cursiva && inclinacion == FC_SLANT_ROMAN;
    negrita_ = negrita && peso < FC_WEIGHT_DEMIBOLD;
    QFile f(ruta);
    if (ruta.isEmpty() || !f.open(QIODevice::ReadOnly)) sinFuente(familia);
    datos_ = f.readAll();

    FT_Library lib = nullptr;
    FT_Face cara = nullptr;
    if (FT_Init_FreeType(&lib) != 0) sinFuente(familia);
    if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(datos_.constData()), FT_Long(datos_.size()), indice_, &cara) != 0 ||
        !FT_IS_SCALABLE(cara)) {
        FT_Done_FreeType(lib);
        sinFuente(familia);
    }
    em_ = cara->units_per_EM > 0 ? cara->units_per_EM : 1000;
    ascenso_ = cara->ascender;
    descenso_ = -cara->descender;
    maximo_ = cara->max_advance_width;
    caja_[0] = int(cara->bbox.xMin);
    caja_[1] = int(cara->bbox.yMin);
    caja_[2] = int(cara->bbox.xMax);
    caja_[3] = int(cara->bbox.yMax);
    if (const char* ps = FT_Get_Postscript_Name(cara)) postscript_ = QString::fromLatin1(ps);
    const FT_Long n = cara->num_glyphs;
    std::vector<FT_Fixed> av(size_t(std::max<FT_Long>(n, 0)));
    if (n > 0) FT_Get_Advances(cara, 0, FT_UInt(n), FT_LOAD_NO_SCALE, av.data());
    avances_.resize(av.size());
    for (size_t i = 0; i < av.size(); ++i) avances_[i] = quint16(std::clamp<FT_Fixed>(av[i], 0, 65535));
    bmp_.assign(0x10000, 0);
    FT_Select_Charmap(cara, FT_ENCODING_UNICODE);
    FT_UInt g = 0;
    for (FT_ULong c = FT_Get_First_Char(cara, &g); g != 0; c = FT_Get_Next_Char(cara, c, &g)) {
        if (c < 0x10000) bmp_[c] = quint16(g);
        else otros_.insert(char32_t(c), quint16(g));
    }
    FT_Done_Face(cara);
    FT_Done_FreeType(lib);
    for (int c = 0; c < 128; ++c) asciiAncho_[c] = Avance(bmp_[c]);
}

double FuenteReporte::Ancho(QStringView texto, double tamano) const {
    double u = 0;
    for (QChar ch : texto) {
        const char16_t c = ch.unicode();
        if (c < 128) { u += asciiAncho_[c]; continue; }
        if (QChar::isSurrogate(c)) { u = 0; break; }  // rare: the slow way below
        u += Avance(bmp_[c]);
    }
    if (u == 0 && !texto.isEmpty()) {
        porCaracter(texto, [&](char32_t c, qsizetype, int) { u += Avance(Glifo(c)); return true; });
    }
    return u * tamano / em_;
}

QString FuenteReporte::Recortar(const QString& texto, double ancho, double tamano) const {
    if (Ancho(texto, tamano) <= ancho) return texto;
    const double limite = ancho * em_ / tamano - Avance(Glifo(0x2026));
    if (limite < 0) return QString();
    double u = 0;
    qsizetype corte = 0;
    porCaracter(texto, [&](char32_t c, qsizetype i, int n) {
        u += Avance(Glifo(c));
        if (u > limite) return false;
        corte = i + n;
        return true;
    });
    return texto.left(corte) + QChar(0x2026);
}

void FuenteReporte::Glifos(QStringView texto, std::vector<quint16>& glifos, std::vector<char32_t>* codigos) const {
    glifos.clear();
    if (codigos) codigos->clear();
    porCaracter(texto, [&](char32_t c, qsizetype, int) {
        glifos.push_back(Glifo(c));
        if (codigos) codigos->push_back(c);
        return true;
    });
}

}  // namespace rpt
