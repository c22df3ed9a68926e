#pragma once
// Outputs of laid-out pages: a QPainter device (PDF file, printer, preview
// image), memory (the preview window), and the text exports HTML, RTF and a
// spreadsheet (an HTML table that spreadsheets open as .xls).

#include "platform/report_engine/formato.h"
#include "platform/report_engine/maquetador.h"

#include <QFile>
#include <QPainter>
#include <QTextStream>
#include <memory>

class QPagedPaintDevice;
class QPrinter;

namespace rpt {

// Export format numbers, as the engine's code compares them.
namespace formato {
constexpr int ReporteGuardado = Numero(Formato::ReporteGuardado);
constexpr int Rtf = Numero(Formato::Rtf);
constexpr int Html = Numero(Formato::Html);
constexpr int Xls = Numero(Formato::Xls);
constexpr int Pdf = Numero(Formato::Pdf);
}

class FuenteReporte;
class EscritorPdf;

// Where a text item of a page is drawn: its font, its text with the page
// numbers in, the start of its baseline. Every output places texts by it.
struct TextoColocado {
    const FuenteReporte* fuente = nullptr;
    QString texto;
    double x = 0, base = 0;
};
// False for an empty text.
bool ColocarTexto(const ItemPagina& it, int numero, int total, const InfoDocumento& info, TextoColocado& out);

// Paints one page on a painter whose unit is the point, each text from where
// the layout placed it.
void PintarPagina(QPainter& p, const Pagina& pagina, int numero, int total, const InfoDocumento& info);

// Pages onto a paged device (QPdfWriter, QPrinter): a page per page.
class SalidaDispositivo : public SalidaPaginas {
public:
    explicit SalidaDispositivo(QPagedPaintDevice& dispositivo) : dev_(dispositivo) {}
    void Comenzar(const InfoDocumento& info, int total) override;
    void AgregarPagina(const Pagina& pagina, int numero, int total) override;
    void Terminar() override;
private:
    QPagedPaintDevice& dev_;
    QPainter painter_;
    InfoDocumento info_;
    bool primera_ = true;
};

// A PDF file: the one PDF writer of the engine (titled after the report),
// shared by the file destination and the exports. Written page by page.
class SalidaPdf : public SalidaPaginas {
public:
    explicit SalidaPdf(QIODevice& destino);
    ~SalidaPdf() override;
    void Comenzar(const InfoDocumento& info, int total) override;
    void AgregarPagina(const Pagina& pagina, int numero, int total) override;
    void Terminar() override;
private:
    std::unique_ptr<EscritorPdf> escritor_;
    InfoDocumento info_;
};

// The output of a file format (31 PDF, 22 HTML, 15 RTF, 25 spreadsheet) on an
// open device. Throws a Spanish error for any other number.
std::unique_ptr<SalidaPaginas> SalidaDeArchivo(QIODevice& destino, int formato);
// True for the formats SalidaDeArchivo writes.
bool FormatoDePaginas(int formato);

// Keeps the pages (the preview window's document).
struct Documento {
    InfoDocumento info;
    std::vector<Pagina> paginas;
};
class SalidaMemoria : public SalidaPaginas {
public:
    explicit SalidaMemoria(Documento& doc) : doc_(doc) {}
    void Comenzar(const InfoDocumento& info, int) override { doc_.info = info; doc_.paginas.clear(); }
    void AgregarPagina(const Pagina& pagina, int, int) override { doc_.paginas.push_back(pagina); }
private:
    Documento& doc_;
};

// HTML (22), spreadsheet (25) and RTF (15) written as the pages come.
class SalidaTexto : public SalidaPaginas {
public:
    SalidaTexto(QIODevice& destino, int formato) : out_(&destino), formato_(formato) {}
    void Comenzar(const InfoDocumento& info, int total) override;
    void AgregarPagina(const Pagina& pagina, int numero, int total) override;
    void Terminar() override;
private:
    QTextStream out_;
    int formato_;
    InfoDocumento info_;
};

// A QPdfWriter or QPrinter set to the report's page, no margins.
void PrepararDispositivo(QPagedPaintDevice& dev, const InfoDocumento& info);

// Writes already laid-out pages to a file in a format (31, 22, 25, 15) by way
// of a temporary name renamed at the end. Throws a Spanish error on failure.
void ExportarPaginas(const Documento& doc, const QString& destino, int formato);

}  // namespace rpt
