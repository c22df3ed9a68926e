#pragma once
// Outputs of laid-out pages: a QPainter device (PDF file, printer, preview
// image), memory (the preview window), and the text exports HTML, RTF and a
// spreadsheet (an HTML table that spreadsheets open as .xls).

#include "platform/report_engine/formato.h"
#include "platform/report_engine/maquetador.h"

#include <QFile>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextStream>
#include <map>
#include <memory>

class QPagedPaintDevice;
class QPdfWriter;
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

// Widths of aligned texts measured on one device, by font, kept from page to
// page (`AnchoRecordado`): most of them repeat (amounts, quantities).
class AnchosPintados {
public:
    using Tabla = QHash<QString, double>;
    Tabla& De(double tamano, bool negrita, bool cursiva) { return anchos_[{tamano, (negrita ? 1 : 0) | (cursiva ? 2 : 0)}]; }
private:
    std::map<std::pair<double, int>, Tabla> anchos_;
};

// Paints one page on a painter whose unit is the point. `anchos`, when given,
// keeps the measured widths for the next pages on the same device.
void PintarPagina(QPainter& p, const Pagina& pagina, int numero, int total, const InfoDocumento& info,
                  AnchosPintados* anchos = nullptr);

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
    AnchosPintados anchos_;
    bool primera_ = true;
};

// A PDF file: the one PDF writer of the engine (titled after the report),
// shared by the file destination and the exports.
class SalidaPdf : public SalidaPaginas {
public:
    explicit SalidaPdf(QIODevice& destino);
    ~SalidaPdf() override;
    void Comenzar(const InfoDocumento& info, int total) override;
    void AgregarPagina(const Pagina& pagina, int numero, int total) override { pintor_->AgregarPagina(pagina, numero, total); }
    void Terminar() override { pintor_->Terminar(); }
private:
    std::unique_ptr<QPdfWriter> escritor_;
    std::unique_ptr<SalidaDispositivo> pintor_;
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
