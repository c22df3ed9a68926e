#pragma once
// Template plus rows to laid-out pages. The layout runs twice per print: the
// first pass only paginates (and records the rows), the second one knows the
// page count and hands each finished page to an output. Nothing but the
// current page is held in memory.

#include "platform/report_engine/datos_reporte.h"
#include "platform/report_engine/plantilla.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <vector>

namespace rpt {

struct ItemPagina {
    enum Tipo : quint8 { Texto, Linea, Caja, Imagen };
    enum Variable : quint8 { Ninguna, NumeroPagina, TotalPaginas, PaginaNdeM };
    Tipo tipo = Texto;
    Variable variable = Ninguna;   // text that depends on the page numbers
    QRectF r;                      // points, from the page's top-left corner
    QString texto;
    int alineacion = 1;            // Qt::AlignLeft / AlignHCenter / AlignRight
    double tamano = 8;
    bool negrita = false, cursiva = false;
    double grosor = 0.5;
    QImage imagen;
    int columna = -1;              // column of the report's grid (HTML/XLS)
    double numero = std::numeric_limits<double>::quiet_NaN();  // numeric value, when it has one
    double anchoTexto = -1;        // width of `texto` as the layout measured it (points); < 0: not measured
    QString TextoFinal(int pagina, int total) const;
};

struct Pagina {
    std::vector<ItemPagina> items;
};

struct InfoDocumento {
    QString titulo;
    QString familia;
    QSizeF pagina;                 // points
    double margenIzq = 0, margenSup = 0;
    int columnas = 0;              // width of the column grid
};

// Receives finished pages of the second pass.
class SalidaPaginas {
public:
    virtual ~SalidaPaginas() = default;
    virtual void Comenzar(const InfoDocumento&, int totalPaginas) {}
    virtual void AgregarPagina(const Pagina& pagina, int numero, int total) = 0;
    virtual void Terminar() {}
};

// One print: the template, its subreports and the values that fill it.
struct Trabajo {
    Plantilla plantilla;
    QByteArray plantillaJson;
    std::map<QString, Plantilla> subplantillas;                // by case-folded name
    std::vector<std::pair<QString, QByteArray>> subplantillasJson;
    std::map<QString, QString> formulas;                       // case-folded name -> value
    QDateTime fechaImpresion;
    QString carpetaImagenes;                                   // base of relative picture files
    // The rows come one per group of the innermost level, each followed by
    // its row count and the sum of every summed column (FilasAgrupables).
    bool filasAgrupadas = false;
    // Notes of the layout for the template's author (a figure wider than its
    // box, drawn whole), one per element; filled by the pass with an output.
    mutable QStringList avisos;

    // The declared formula values with assignments applied, for saving.
    std::vector<std::pair<QString, QString>> FormulasGuardables() const;
    InfoDocumento Info() const;
};

// A value as a report shows it: "fecha", "fechaHora", "hora", "importe",
// "cantidad", "entero", "codigo", "texto", or a Format pattern.
QString FormatearValor(const QVariant& v, const QString& formato);
// The plain text of a rich-text value ("rtf" format).
QString TextoDeRtf(const QString& s);

// Whether the report prints nothing of a row but what its groups show and
// count and sum: the database may then hand the rows over already grouped.
bool FilasAgrupables(const Trabajo& t);
// The columns (of the template's CamposUsados()) its summaries read, ascending.
std::vector<int> ColumnasSumadas(const Plantilla& p);

class Maquetador {
public:
    // `salida` null: count pages only.
    Maquetador(const Trabajo& trabajo, DatosReporte& datos, SalidaPaginas* salida, int totalPaginas = 0);
    ~Maquetador();
    // Called every few rows with the rows read so far; false cancels (throws).
    std::function<bool(qint64)> progreso;
    // Lays the whole report out; returns the number of pages.
    int Ejecutar();
private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace rpt
