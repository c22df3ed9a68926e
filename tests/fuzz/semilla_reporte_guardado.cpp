// Writes a saved report (template, subreports, formulas, rows as the layout
// asks for them) of a template file over made-up rows:
//   semilla_reporte_guardado <template.rpt> <output> [subreport.rpt...]
#include "platform/report_engine/datos_reporte.h"
#include "platform/report_engine/plantilla.h"
#include "platform/proceso.h"
#include "platform/servicios.h"
#include "support/maquetado_prueba.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace {
// Reads a whole file. An unreadable path ends the program with status 1 before any output is
// opened.
QByteArray Lee(const char* ruta) {
    QFile f(QString::fromLocal8Bit(ruta));
    if (!f.open(QIODevice::ReadOnly)) std::exit(1);
    return f.readAll();
}
}  // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, so the offscreen platform is the one it starts with and
    // no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    servicios::Registra<Proceso>(std::make_shared<ProcesoPrograma>());
    // Fewer than two paths prints the usage and exits with status 2.
    if (argc < 3) {
        std::fprintf(stderr, "uso: %s plantilla.rpt salida [subreporte.rpt...]\n", argv[0]);
        return 2;
    }
    const QByteArray json = Lee(argv[1]);
    rpt::Trabajo t;
    t.plantilla = rpt::LeerPlantilla(json, QString::fromLocal8Bit(argv[1]));
    // A fixed print date, copied into the header below, keeps the written output the same on every
    // run.
    t.fechaImpresion = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    rpt::CabeceraGuardado c;
    c.nombre = t.plantilla.nombre;
    // The header keeps the template's raw bytes as read, not the parsed form.
    c.plantilla = json;
    for (int i = 3; i < argc; ++i) {
        // The name is the file's complete base name: "x/Rp_A.rpt" gives "Rp_A". The header gets
        // the raw bytes under that name, and the layout gets the parsed template under
        // ClaveSubreporte of it.
        const QString nombre = QFileInfo(QString::fromLocal8Bit(argv[i])).completeBaseName();
        const QByteArray sub = Lee(argv[i]);
        c.subplantillas.emplace_back(nombre, sub);
        t.subplantillas.emplace(rpt::ClaveSubreporte(nombre), rpt::LeerPlantilla(sub, nombre));
    }
    c.formulas = {{QStringLiteral("NombreEmpresa"), QStringLiteral("Maderera D'Angelo")}};
    c.fechaImpresion = t.fechaImpresion;
    QFile salida(QString::fromLocal8Bit(argv[2]));
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    // Five made-up rows feed DatosGrabados, which writes to salida whatever the layout asks for.
    // The layout runs with no output device, and the exit status is Terminar's result.
    prueba::DatosInventados origen(t, 5);
    rpt::DatosGrabados grabados(origen, salida, c);
    rpt::Maquetador(t, grabados, nullptr).Ejecutar();
    return grabados.Terminar() ? 0 : 1;
}
