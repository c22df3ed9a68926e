// Reading the voucher view through Recordset against QSqlQuery directly, and
// the cost of translating one SQL Server statement for SQLite.
#include "platform/database.h"
#include "platform/database_backend.h"
#include "app/cableado.h"
#include "bench/tiempos.h"
#include "platform/runtime.h"
#include "bench/base_demo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <sqlite3.h>
#include <string>

#ifndef REPARTOS_SOURCE_DIR
#define REPARTOS_SOURCE_DIR "."
#endif

namespace {

// The recordset walk over the demo database (demo/generate_demo.py, its
// collation and its spread of dates and times) of 1k, 10k and 100k vouchers,
// against plain QSqlQuery over the same file in the same run; several rounds
// each, the medians compared at the end. `--millon` adds 1M vouchers.

const QString kConsulta = QStringLiteral("SELECT * FROM v_mv_cpte");

void BM_RecordsetVista(benchmark::State& st) {
    db::Connection cn;
    cn.Open(QStringLiteral("Provider=SQLOLEDB;Server=sqlite;Database=%1").arg(bench::BaseDemo(int(st.range(0)))));
    long filas = 0;
    for (auto _ : st) {
        db::Recordset rs;
        rs.Open(kConsulta, cn);
        const int nc = rs.Fields().Count();
        filas = 0;
        while (!rs.Eof()) {
            for (int i = 0; i < nc; ++i) benchmark::DoNotOptimize(rs(i).Value());
            ++filas;
            rs.MoveNext();
        }
        rs.Close();
    }
    st.counters["filas"] = double(filas);
}


void BM_QSqlQueryVista(benchmark::State& st) {
    {
        QSqlDatabase base = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-directo"));
        base.setDatabaseName(bench::BaseDemo(int(st.range(0))));
        base.open();
        sqlite3* h = *static_cast<sqlite3* const*>(base.driver()->handle().data());
        db::RegistrarFuncionesSQLite(h);   // the same collation, so both read the same way
        long filas = 0;
        for (auto _ : st) {
            QSqlQuery q(base);
            q.setForwardOnly(true);
            q.exec(kConsulta);
            const int nc = q.record().count();
            filas = 0;
            while (q.next()) {
                for (int i = 0; i < nc; ++i) benchmark::DoNotOptimize(q.value(i));
                ++filas;
            }
        }
        st.counters["filas"] = double(filas);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-directo"));
}


void BM_TraduccionSentencia(benchmark::State& st) {
    const QString sql = QStringLiteral(
        "SELECT TOP 10 TC, IDCOMPROBANTE, ISNULL(RazonSocial, '') AS Razon, LEN(Domicilio) AS L FROM dbo.v_mv_cpte with(nolock) "
        " WHERE chofer >= '1   ' AND chofer <= '12  ' AND FechaEstInicio >= '01/12/2026' AND FechaEstInicio <= #31/12/2026# "
        " AND Cuenta IN (SELECT TOP 5 CODIGO FROM VT_CLIENTES WITH (NOLOCK) WHERE Dada_De_Baja = 0) ORDER BY FechaEstInicio");
    const auto dialecto = db::CrearDialecto(db::TipoBackend::SQLite);
    for (auto _ : st) benchmark::DoNotOptimize(db::TraducirSQLite(sql, *dialecto));
}
BENCHMARK(BM_TraduccionSentencia)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    rt::FijarZonaHorariaDelProceso();  // as the program's main
    rt::ConservaMemoriaLiberada();
    QCoreApplication app(argc, argv);
    cableado::CableaPrograma();
    std::vector<long> tamanos = {1000, 10000, 100000};
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--millon") tamanos.push_back(1000000);
        else args.push_back(argv[i]);
    }
    for (long n : tamanos) {
        // Our layer first, then the bare query, each several rounds: the medians are compared.
        benchmark::RegisterBenchmark("BM_RecordsetVista", BM_RecordsetVista)->Arg(n)->Unit(benchmark::kMillisecond)
            ->Repetitions(5)->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark("BM_QSqlQueryVista", BM_QSqlQueryVista)->Arg(n)->Unit(benchmark::kMillisecond)
            ->Repetitions(5)->ReportAggregatesOnly(true);
    }
    int n = int(args.size());
    ::benchmark::Initialize(&n, args.data());
    TiemposReportados r;
    ::benchmark::RunSpecifiedBenchmarks(&r);
    ::benchmark::Shutdown();
    std::printf("\nfilas      Recordset / QSqlQuery (medianas)   meta\n");
    for (long t : tamanos) {
        const double a = r.Tiempo("BM_RecordsetVista", std::to_string(t)), b = r.Tiempo("BM_QSqlQueryVista", std::to_string(t));
        if (a > 0 && b > 0) std::printf("%-10ld %8.2f                            <= 1.0 %s\n", t, a / b, t >= 100000 ? (a / b <= 1.0 ? "ok" : "NO") : "");
    }
    return 0;
}
