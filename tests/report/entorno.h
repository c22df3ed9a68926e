#pragma once
// Test surroundings of the report form: a recording report engine and answered
// services in the pool's place, and a temporary folder of the test's own.

#include "support/reportes_prueba.h"
#include "support/servicios_prueba.h"
#include "report/rp_tolvanes.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <set>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct LlamadaImprimir {
    QString reporte;
    QStringList orden;
    QString seleccion;
    QString origenDatos;
    QStringList formulas;
    QStringList subreportes;
    int destino = MotorReportes::DestinoPantalla;
    QStringList formulasAsignadas;
    rpt::TrabajoImpresion trabajo;
};

// Records every print with its job; a print to the file destination writes the file it was told.
class MotorGrabador : public prueba::ReportesInertes {
public:
    bool Imprimir(const rpt::TrabajoImpresion& t, const QString& r, const QStringList& o, const QString& s, const QString& dsn,
                  const QStringList& f, const QStringList& sub, rt::ErrorEjecucion& error) override {
        llamadas.push_back({r, o, s, dsn, f, sub, t.destino, t.formulas, t});
        if (!falla.isEmpty()) { error = rt::ErrorEjecucion(numeroFalla, falla, QStringLiteral("MotorReportes")); return false; }
        if (t.EsArchivo()) {
            QFile a(t.archivo);
            if (a.open(QIODevice::WriteOnly)) a.write("{\"reporte\":\"guardado\"}");
        }
        return true;
    }
    QString falla;
    long numeroFalla = 53;
    std::vector<LlamadaImprimir> llamadas;
};

class Entorno {
public:
    Entorno();
    ~Entorno();
    // The form, shown and active, so that the focus moves as for the operator.
    report::RP_Tolvanes& Forma();
    QWidget* Campo(const QString& dataField) { return Forma().CampoPorNombre(dataField); }
    QWidget* Foco();

    prueba::ProcesoPropio proceso;
    MotorGrabador motor;
    QTemporaryDir carpeta;
    std::set<QString> choferes{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("12")};
    std::vector<QString> condiciones;   // conditions handed to the driver look-up
    QMap<QString, QString> cfg;
    std::vector<QString> consultas;     // lookup tables asked
    QString respuestaConsulta;
    int inicios = 0;
    int fines = 0;
    int exportaciones = 0;
    bool exportacionFalla = false;
    std::shared_ptr<prueba::ConsultasDe> lookups = std::make_shared<prueba::ConsultasDe>();
private:
    std::unique_ptr<report::RP_Tolvanes> forma_;
    QByteArray temp_, tmp_;  // the run's temporary folder, back after the test
    long colorFondo_ = 0, colorLetra_ = 0;
};
