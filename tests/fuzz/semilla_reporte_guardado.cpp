// Writes a saved report (template, formulas, rows) of a template file over
// made-up rows: semilla_reporte_guardado <template.rpt> <output>.
#include "platform/report_engine/datos_reporte.h"
#include "platform/report_engine/plantilla.h"
#include "support/maquetado_prueba.h"

#include <QFile>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s plantilla.rpt salida\n", argv[0]);
        return 2;
    }
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::ReadOnly)) return 1;
    const QByteArray json = f.readAll();
    const rpt::Plantilla p = rpt::LeerPlantilla(json, f.fileName());
    rpt::CabeceraGuardado c;
    c.nombre = p.nombre;
    c.plantilla = json;
    c.formulas = {{QStringLiteral("NombreEmpresa"), QStringLiteral("Maderera D'Angelo")}};
    c.fechaImpresion = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    QFile salida(QString::fromLocal8Bit(argv[2]));
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    prueba::DatosInventados origen(p, 5);
    rpt::DatosGrabados grabados(origen, salida, c);
    QVariantList fila;
    while (grabados.Siguiente(fila)) {}
    return grabados.Terminar() ? 0 : 1;
}
