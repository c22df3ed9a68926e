// The "Resumido" pending-deliveries report over 100,000 pending vouchers to
// PDF through the report engine, against a minimal program that runs the same
// query and writes the same lines with QPdfWriter and no layout logic.
#include "app/cableado.h"
#include "platform/database.h"
#include "platform/report_engine/fuente_conexion.h"
#include "platform/report_engine/motor_reportes.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kComprobantes = 100000;
QTemporaryDir* gDir = nullptr;
double gMotor = 0, gDirecto = 0;

void Sql(QSqlDatabase& db, const QString& s) {
    QSqlQuery q(db);
    if (!q.exec(s)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(s));
        std::abort();
    }
}

void PrepararBase() {
    if (gDir) return;
    gDir = new QTemporaryDir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(gDir->filePath(QStringLiteral("bench.db")));
    db.open();
    Sql(db, QStringLiteral("CREATE TABLE mv_cpte (TC TEXT, IDCOMPROBANTE TEXT, IDCOMPLEMENTO INTEGER, Fecha TEXT, FechaEstInicio TEXT, "
                           "Cuenta TEXT, chofer TEXT, UNEGOCIO TEXT, EstadoReparto TEXT, Importe REAL, Bultos INTEGER)"));
    Sql(db, QStringLiteral("CREATE TABLE vt_clientes (codigo TEXT PRIMARY KEY, RazonSocial TEXT, Domicilio TEXT, Localidad TEXT, Telefono TEXT)"));
    Sql(db, QStringLiteral("CREATE TABLE ma_choferes (CODIGO TEXT PRIMARY KEY, Apellido TEXT)"));
    Sql(db, QStringLiteral("CREATE VIEW v_mv_cpte AS SELECT c.TC, c.IDCOMPROBANTE, c.IDCOMPLEMENTO, c.Fecha, c.FechaEstInicio, c.Cuenta, "
                           "k.RazonSocial, k.Domicilio, k.Localidad, k.Telefono, c.chofer, ch.Apellido AS NombreChofer, c.UNEGOCIO, "
                           "c.EstadoReparto, c.Importe, c.Bultos FROM mv_cpte c LEFT JOIN vt_clientes k ON k.codigo = c.Cuenta "
                           "LEFT JOIN ma_choferes ch ON ch.CODIGO = c.chofer"));
    db.transaction();
    Sql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                           "INSERT INTO ma_choferes SELECT printf('%-4d', i), 'Chofer número ' || i FROM n"));
    Sql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                           "INSERT INTO vt_clientes SELECT printf('C%03d', i), 'Cliente de prueba número ' || i, 'Calle ' || i, "
                           "'Rosario', '341-' || (4000000 + i) FROM n"));
    Sql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO mv_cpte SELECT 'FC  ', printf('0001%08dA', i), 0, '2024-05-01 00:00:00', "
                           "printf('2024-05-%02d %02d:00:00', 1 + i % 30, 8 + i % 10), printf('C%03d', 1 + i % 500), "
                           "printf('%-4d', 1 + i % 20), '1   ', 'PENDIENTE', (i % 1000) * 1.25, 1 + i % 7 FROM n").arg(kComprobantes));
    db.commit();
    // The engine reads through the program's own data source, as the program does.
    static db::Connection cnn;
    cnn.Open(QStringLiteral("Server=sqlite;Database=") + gDir->filePath(QStringLiteral("bench.db")));
    rpt::RegistroFuentes::Instancia().Registrar(QStringLiteral("Bench"), std::make_shared<rpt::FuenteConexion>(cnn));
}

void BM_MotorResumidoPdf(benchmark::State& state) {
    PrepararBase();
    MotorReportes m;
    m.CarpetaPrograma = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../demo");
    m.MostrarErrores = false;
    m.DestinoImpresion = MotorReportes::DestinoArchivo;
    m.AsignaPropiedad(QStringLiteral("PrintFileName"), gDir->filePath(QStringLiteral("motor.pdf")));
    m.AsignaPropiedad(QStringLiteral("PrintFileType"), 31);
    for (auto _ : state) {
        if (!m.Imprimir(QStringLiteral("Rp_VIAJE_RESUMIDOP"), {QString()}, QString(), QStringLiteral("DSN=Bench; UID=sa; PWD=x"),
                        QStringLiteral("NombreEmpresa = 'Distribuidora S.A.'"))) {
            state.SkipWithError(m.UltimoError().Description.toStdString().c_str());
            break;
        }
    }
    state.counters["paginas"] = m.PaginasUltimoReporte();
}

// Same statement, same lines, fixed positions, a page every 60 lines.
void BM_PdfDirecto(benchmark::State& state) {
    PrepararBase();
    QSqlDatabase db = QSqlDatabase::database(QStringLiteral("bench"));
    int paginas = 0;
    for (auto _ : state) {
        QPdfWriter w(gDir->filePath(QStringLiteral("directo.pdf")));
        w.setPageSize(QPageSize(QPageSize::A4));
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        p.scale(w.logicalDpiX() / 72.0, w.logicalDpiY() / 72.0);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(8 * 72.0 / w.logicalDpiY());
        p.setFont(f);
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT v_mv_cpte.TC, v_mv_cpte.IDCOMPROBANTE, v_mv_cpte.Fecha, v_mv_cpte.Cuenta, v_mv_cpte.RazonSocial, "
                              "v_mv_cpte.Localidad, v_mv_cpte.Bultos, v_mv_cpte.Importe FROM v_mv_cpte WHERE v_mv_cpte.EstadoReparto = ? "
                              "ORDER BY v_mv_cpte.chofer, substr(v_mv_cpte.FechaEstInicio,1,10), v_mv_cpte.FechaEstInicio, v_mv_cpte.TC, "
                              "v_mv_cpte.IDCOMPROBANTE").replace(QLatin1String("= ?"), QLatin1String("= 'PENDIENTE'")));
        int linea = 0;
        paginas = 1;
        while (q.next()) {
            if (linea == 60) { w.newPage(); linea = 0; ++paginas; }
            const double y = 120 + linea * 11.9;
            p.drawText(QPointF(28, y), q.value(0).toString().trimmed());
            p.drawText(QPointF(54, y), q.value(1).toString());
            p.drawText(QPointF(125, y), q.value(2).toString().left(10));
            p.drawText(QPointF(175, y), q.value(3).toString());
            p.drawText(QPointF(218, y), q.value(4).toString());
            p.drawText(QPointF(368, y), q.value(5).toString());
            p.drawText(QPointF(470, y), q.value(6).toString());
            p.drawText(QPointF(520, y), QString::number(q.value(7).toDouble(), 'f', 2));
            ++linea;
        }
        p.end();
    }
    state.counters["paginas"] = paginas;
}

BENCHMARK(BM_MotorResumidoPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdfDirecto)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps the mean of each benchmark to print the ratio at the end.
class Reportero : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const double s = r.GetAdjustedRealTime();
            if (r.benchmark_name().find("Motor") != std::string::npos) gMotor = s;
            else gDirecto = s;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    cableado::CableaPrograma();
    benchmark::Initialize(&argc, argv);
    Reportero r;
    benchmark::RunSpecifiedBenchmarks(&r);
    if (gMotor > 0 && gDirecto > 0) std::printf("Motor / directo: %.2f\n", gMotor / gDirecto);
    benchmark::Shutdown();
    delete gDir;
    return 0;
}
