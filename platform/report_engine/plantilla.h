#pragma once
// A report template: our own JSON format (docs/report-templates.md), one
// ".rpt" file per report name in the program's report folder. Banded layout:
// report header/footer, page header/footer, groups with header/footer and
// summaries, detail. Sizes are millimetres in the file, points here.

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace rpt {

enum class TipoElemento { Texto, Campo, Formula, Especial, Resumen, Linea, Caja, Imagen, Subreporte };
enum class Especial { PaginaNdeM, Pagina, TotalPaginas, FechaImpresion, HoraImpresion, FechaHoraImpresion, NumeroRegistro };
enum class Funcion { Suma, Cuenta, Promedio, Minimo, Maximo };

struct Vinculo {
    QString campo;     // "vista.campo" of the main report
    QString subcampo;  // "vista.campo" of the subreport
};

struct Elemento {
    TipoElemento tipo = TipoElemento::Texto;
    double x = 0, y = 0, ancho = 0, alto = 0;  // points, relative to the band
    QString texto;                              // Texto; prefix for fields
    QString campo;                              // "vista.campo" (Campo, Resumen, Imagen from a field)
    QString nombre;                             // formula or subreport name
    QString formato;                            // format keyword or pattern
    Especial especial = Especial::PaginaNdeM;
    Funcion funcion = Funcion::Suma;
    QString archivo;                            // picture file
    std::vector<Vinculo> vinculos;              // subreport links
    int alineacion = 0;                         // Qt::Alignment horizontal flags
    double tamano = 0;                          // font size (0: report's)
    bool negrita = false, cursiva = false;
    double grosor = 0.5;                        // lines and boxes
};

struct Banda {
    double alto = 0;  // points
    bool oculta = false;
    std::vector<Elemento> elementos;
    bool Vacia() const { return oculta || alto <= 0; }
};

struct Grupo {
    QString campo;              // "vista.campo"
    bool porDia = false;        // a date-time field grouped by day
    bool descendente = false;
    bool mantenerJunto = false; // header never left alone at the foot of a page
    bool saltoAntes = false;    // each group (but the first) starts a page
    bool saltoDespues = false;  // a page ends after each group (but the last)
    bool repetirEncabezado = true;
    Banda encabezado, pie;
};

struct CampoOrden {
    QString campo;  // "vista.campo"
    bool descendente = false;
};

struct Plantilla {
    QString nombre;            // report name (file name without extension)
    QString archivo;           // path it was read from
    QString titulo;
    QSizeF pagina;             // points, orientation applied
    double margenIzq = 0, margenDer = 0, margenSup = 0, margenInf = 0;
    QString familia = QStringLiteral("DejaVu Sans");
    double tamano = 8;
    // Data.
    QStringList vistas;        // views named in selections as {vista.campo}
    QString desde;             // FROM clause over those views
    QString filtro;            // base selection formula
    std::vector<CampoOrden> orden;
    std::vector<std::pair<QString, QString>> formulas;  // declared formula fields and defaults
    // Bands.
    Banda encabezadoReporte, pieReporte, encabezadoPagina, piePagina, detalle;
    std::vector<Grupo> grupos;

    // Every "vista.campo" the template reads (items, groups, sorts, links).
    QStringList CamposUsados() const;
    // Declared formula name in its template spelling, or "" when undeclared.
    QString FormulaDeclarada(const QString& nombre) const;
};

// The key of a subreport name: file name without folder or extension, any case.
QString ClaveSubreporte(const QString& nombre);

// Parses a template. A broken one throws rt::ErrorEjecucion with a Spanish
// message naming `origen` (the file) and the problem.
Plantilla LeerPlantilla(const QByteArray& json, const QString& origen);
// Reads a template file.
Plantilla CargarPlantilla(const QString& ruta);

// Error numbers of the report engine.
namespace errrpt {
constexpr long PlantillaNoEncontrada = 53;
constexpr long PlantillaInvalida = 20501;
constexpr long SeleccionInvalida = 20515;
constexpr long SinFuenteDatos = 20520;
constexpr long Impresora = 20525;
constexpr long Archivo = 20530;
constexpr long Exportacion = 20535;
constexpr long Destino = 20540;
constexpr long Cancelado = 20545;
constexpr long ReporteGuardado = 20550;
}

}  // namespace rpt
