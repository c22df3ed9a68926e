#pragma once
// The engine's PDF writer: lines, boxes, pictures and texts in the report's
// fonts, written page by page to a device (each page's contents compressed as
// soon as the page ends), the fonts embedded at the end as subsets of the
// glyphs used, with the text of every glyph for search and copy. What it
// holds while writing: the page at hand, the object offsets and the glyph
// sets, never the pages already written.
//
// Coordinates are points from the page's top-left corner.

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QRectF>
#include <QString>
#include "platform/report_engine/fuente_reporte.h"
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rpt {

class EscritorPdf {
public:
    explicit EscritorPdf(QIODevice& destino);
    ~EscritorPdf();
    void Comenzar(const QString& titulo, const QString& creador);
    void NuevaPagina(double ancho, double alto);
    // A text from `x` on the baseline `base`, its glyphs `tamano` points high.
    void Texto(const FuenteReporte& f, double tamano, double x, double base, QStringView texto);
    void Linea(double x1, double y1, double x2, double y2, double grosor);
    void Rectangulo(const QRectF& r, double grosor);
    void Imagen(const QImage& imagen, const QRectF& r);
    void TerminarPagina();
    // Fonts, page tree and cross-reference table. Throws a Spanish error when
    // the device refused bytes.
    void Terminar();

    // TrueType subset of the face `indice` of `datos` keeping the glyph
    // numbers (unused glyphs left empty); empty when it is no TrueType font.
    static QByteArray SubconjuntoTrueType(const QByteArray& datos, int indice, const std::vector<bool>& usados);

private:
    struct FuentePdf;
    int nuevoObjeto();
    void comenzarObjeto(int id);
    void escribir(const char* s, size_t n);
    void escribir(const std::string& s) { escribir(s.data(), s.size()); }
    void escribir(const QByteArray& s) { escribir(s.constData(), size_t(s.size())); }
    void escribir(const char* s) { escribir(s, std::strlen(s)); }
    void flujo(int id, const QByteArray& datos, const std::string& extra = std::string());
    void vaciar();
    void salirDeTexto();
    std::string& trazo(double grosor);
    void escribirFuente(FuentePdf& f);
    void tramo(const FuenteReporte& f, double tamano, double x, double base);

    QIODevice& dev_;
    std::string buf_;           // bytes not yet handed to the device
    qint64 pos_ = 0;
    bool error_ = false;
    std::vector<qint64> offsets_;  // by object number
    std::vector<int> paginas_;
    std::map<const FuenteReporte*, std::unique_ptr<FuentePdf>> fuentes_;
    std::map<qint64, std::pair<int, int>> imagenes_;  // cacheKey -> (object, name number)
    QString titulo_, creador_;

    // The page at hand.
    bool abierta_ = false;
    double alto_ = 0, ancho_ = 0;
    std::string contenido_;
    bool enTexto_ = false;
    const FuentePdf* fuenteTexto_ = nullptr;
    double tamanoTexto_ = -1, grosorActual_ = -1;
    int modoTexto_ = 0;
    std::vector<quint16> glifos_;
    std::vector<char32_t> codigos_;
    std::vector<FuenteReporte::Tramo> tramos_;
    struct Compresor;
    std::unique_ptr<Compresor> z_;
};

}  // namespace rpt
