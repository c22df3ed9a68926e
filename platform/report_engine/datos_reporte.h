#pragma once
// What one run of a report needs besides its template: the rows, read once
// and in order, and the rows of each subreport for a link key. Three
// implementations: live from a data source, recorded into a saved report while
// they are read, and replayed from a saved report (type 7) without a database.

#include "platform/report_engine/fuente_datos.h"
#include "platform/report_engine/plantilla.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <map>
#include <memory>
#include <vector>

namespace rpt {

using Filas = std::vector<QVariantList>;

class DatosReporte {
public:
    virtual ~DatosReporte() = default;
    virtual bool Siguiente(QVariantList& fila) = 0;
    // Rows of subreport `nombre` whose link fields equal `clave`, in the
    // column order of the subreport template's CamposUsados().
    virtual Filas Subreporte(const QString& nombre, const QVariantList& clave) = 0;
};

// A subreport's query: its SELECT with the link condition last.
struct ConsultaSubreporte {
    QString sql;
    QVariantList parametros;  // fixed parameters before the link values
};

// Reads from a data source: the main SELECT once, each subreport per key.
class DatosEnVivo : public DatosReporte {
public:
    DatosEnVivo(std::shared_ptr<FuenteDatos> fuente, QString sql, QVariantList parametros,
                std::map<QString, ConsultaSubreporte> subreportes);
    bool Siguiente(QVariantList& fila) override;
    Filas Subreporte(const QString& nombre, const QVariantList& clave) override;
private:
    std::shared_ptr<FuenteDatos> fuente_;
    QString sql_;
    QVariantList parametros_;
    std::map<QString, ConsultaSubreporte> subs_;
    std::unique_ptr<CursorDatos> cursor_;
};

// Everything a saved report holds besides its rows.
struct CabeceraGuardado {
    QString nombre;                                   // report name
    QByteArray plantilla;                             // template JSON as read
    std::vector<std::pair<QString, QByteArray>> subplantillas;
    std::vector<std::pair<QString, QString>> formulas; // values in force
    QDateTime fechaImpresion;
    bool filasAgrupadas = false;                      // Trabajo::filasAgrupadas
};

// Passes rows through from another source and writes them, in the order the
// layout asks for them, into a saved report.
class DatosGrabados : public DatosReporte {
public:
    DatosGrabados(DatosReporte& origen, QIODevice& destino, const CabeceraGuardado& cabecera);
    bool Siguiente(QVariantList& fila) override;
    Filas Subreporte(const QString& nombre, const QVariantList& clave) override;
    // Writes the end mark and the page count (0: not known); false when the
    // device failed.
    bool Terminar(int paginas = 0);
private:
    void volcar(qsizetype minimo);
    static constexpr qsizetype kBloque = 256 * 1024;
    DatosReporte& origen_;
    QDataStream out_;
    QByteArray bufer_;  // rows not yet written
    QVariantList previa_;  // the main row written last
};

class LectorFilas;

// Replays a saved report.
class DatosGuardados : public DatosReporte {
public:
    // Opens the file and reads its header; throws a Spanish error when the
    // file is not a saved report.
    explicit DatosGuardados(const QString& ruta);
    ~DatosGuardados() override;
    const CabeceraGuardado& Cabecera() const { return cab_; }
    bool Siguiente(QVariantList& fila) override;
    Filas Subreporte(const QString& nombre, const QVariantList& clave) override;
    static bool EsReporteGuardado(const QString& ruta);
    // The page count recorded after the end mark; 0 when the file has none
    // (written before it was kept), and the pages must be counted.
    static int PaginasGuardadas(const QString& ruta);
private:
    void leerPendientes();
    void siguienteMarca();
    QString ruta_;
    QFile archivo_;
    qint64 tamano_ = 0;
    QDataStream in_;
    CabeceraGuardado cab_;
    std::unique_ptr<LectorFilas> lector_;  // the rows, after the header
    quint8 proxima_ = 0;  // tag of the next entry
    bool conRepetidos_ = false;  // the file's main rows may refer to the row before
    QVariantList previa_;        // the main row read last
    std::multimap<QString, Filas> pendientes_;
};

// A DB null (any type) or rt::Null as an invalid QVariant, so that values
// stream and format alike.
QVariant Normalizar(const QVariant& v);

}  // namespace rpt
