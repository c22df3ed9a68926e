#pragma once
// One font of a report (family, bold, italic) as fontconfig resolves it, read
// once with FreeType into plain tables: the layout measures with it, and every
// output (PDF, printer, preview) places the glyphs with the same advances, so
// that widths, cuts and alignments are the same everywhere. No kerning and no
// shaping: a report's texts are codes, names and figures. A character the
// font lacks is measured and drawn with the first installed font fontconfig
// ranks for the same request that has it (names from the database carry
// arrows, check marks, other scripts).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

struct _FcPattern;

namespace rpt {

class FuenteReporte {
public:
    // The font for a template's family; the same object for the same request
    // during the whole run (never freed). Thread-safe; the object is read-only.
    static const FuenteReporte& De(const QString& familia, bool negrita, bool cursiva);

    quint16 Glifo(char32_t c) const {
        if (c < 0x10000) return bmp_[c];
        return otros_.value(c, 0);
    }
    // Advance of a glyph in font units.
    int Avance(quint16 g) const { return g < avances_.size() ? avances_[g] : 0; }
    int UnidadesEm() const { return em_; }
    // Width of a text in points at `tamano` points, each character in the
    // font that draws it.
    double Ancho(QStringView texto, double tamano) const;
    // Width of a text all in this font, lacking characters as its glyph 0.
    double AnchoPropio(QStringView texto, double tamano) const;
    // Widest advance of a character: this font's, and at least an em for the
    // characters drawn with another font.
    double AnchoMaximo(double tamano) const { return std::max(maximo_, em_) * tamano / em_; }
    double Ascenso(double tamano) const { return ascenso_ * tamano / em_; }
    double Descenso(double tamano) const { return descenso_ * tamano / em_; }
    // The text cut with "…" to fit `ancho` points; the text itself when it fits.
    QString Recortar(const QString& texto, double ancho, double tamano) const;
    // Glyphs of a text, surrogate pairs joined; `codigos` (when given) gets
    // the character of each glyph. False when some glyph is 0 (a character
    // this font lacks).
    bool Glifos(QStringView texto, std::vector<quint16>& glifos, std::vector<char32_t>* codigos = nullptr) const;

    // The font that draws `c` where this one lacks it; null when no installed
    // font has it (then this font's glyph 0 stands for it). Cached per
    // character; thread-safe.
    const FuenteReporte* Suplente(char32_t c) const;
    // A piece of a text drawn in one font.
    struct Tramo {
        const FuenteReporte* fuente;
        qsizetype desde, largo;
    };
    // The pieces of a text, each in the font that draws it; false (and no
    // pieces) when this font draws the whole text.
    bool Tramos(QStringView texto, std::vector<Tramo>& tramos) const;

    // The font file's bytes and the face inside it (collections hold several).
    const QByteArray& Datos() const { return datos_; }
    int IndiceCara() const { return indice_; }
    QString NombrePostScript() const { return postscript_; }
    // Family and style fontconfig names the file by (a painter asks for the
    // font by them).
    QString Familia() const { return familiaArchivo_; }
    QString Estilo() const { return estilo_; }
    // Slant or weight the file lacks, to be drawn by the outputs.
    bool OblicuaSintetica() const { return oblicua_; }
    bool NegritaSintetica() const { return negrita_; }
    bool Cursiva() const { return cursiva_; }
    int NumeroGlifos() const { return int(avances_.size()); }
    // The box of all glyphs in font units: left, bottom, right, top.
    const int* Caja() const { return caja_; }

private:
    FuenteReporte(const QString& familia, bool negrita, bool cursiva);
    FuenteReporte(const QByteArray& archivo, int indice, int peso, int inclinacion, bool negrita, bool cursiva);
    void cargar(const QString& familia, const QByteArray& archivo, int peso, int inclinacion, bool negrita);
    double unidades(char32_t c) const;
    void nombres(_FcPattern* p);

    std::vector<quint16> bmp_;
    QHash<char32_t, quint16> otros_;
    std::vector<quint16> avances_;
    double asciiAncho_[128] = {};
    int em_ = 1000, maximo_ = 0, ascenso_ = 800, descenso_ = 200;
    int caja_[4] = {0, -200, 1000, 800};
    QByteArray datos_;
    int indice_ = 0;
    QString postscript_, familiaArchivo_, estilo_;
    bool oblicua_ = false, negrita_ = false, cursiva_ = false;
    bool asciiCompleto_ = true;  // every printable ASCII character has a glyph

    // The request, for the fonts that stand in for lacking characters.
    QString familia_;
    bool negritaPedida_ = false;
    QByteArray archivo_;
    struct Suplentes;
    std::unique_ptr<Suplentes> suplentes_;
};

}  // namespace rpt
