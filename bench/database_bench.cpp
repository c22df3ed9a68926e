// Reading the voucher view through Recordset against QSqlQuery directly, and
// the cost of translating one SQL Server statement for SQLite.
#include "platform/database.h"
#include "platform/database_backend.h"
#include "app/cableado.h"
#include "bench/tiempos.h"
#include "platform/runtime.h"
#include "bench/base_demo.h"
#include "platform/inhouse/utilgeneral.h"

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
// against plain QSqlQuery over the same file, in alternating rounds; the
// ratio of the medians is printed with its goal. `--millon` adds 1M vouchers.
// Two ways of reading: every value touched, and every value read as callers
// read it: found by its name, its type asked and its text taken.

const QString kConsulta = QStringLiteral("SELECT * FROM v_mv_cpte");

// A plain program reads a value's type and its text.
inline void Lee(const QVariant& v, long& suma) {
    suma += v.typeId();
    if (!v.isNull()) suma += v.toString().size();
}

struct Directo {
    QSqlDatabase base;
    explicit Directo(const QString& ruta) {
        base = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-directo"));
        base.setDatabaseName(ruta);
        base.open();
        sqlite3* h = *static_cast<sqlite3* const*>(base.driver()->handle().data());
        db::RegistrarFuncionesSQLite(h);   // the same collation, so both read the same way
    }
    ~Directo() {
        base.close();
        base = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bench-directo"));
    }
    // A plain program finds each column's position once, before the loop.
    long Recorre(bool leer) {
        QSqlQuery q(base);
        q.setForwardOnly(true);
        q.exec(kConsulta);
        const QSqlRecord reg = q.record();
        const int nc = reg.count();
        long filas = 0, suma = 0;
        while (q.next()) {
            for (int i = 0; i < nc; ++i) {
                if (leer) Lee(q.value(i), suma);
                else benchmark::DoNotOptimize(q.value(i));
            }
            ++filas;
        }
        benchmark::DoNotOptimize(suma);
        return filas;
    }
};

// Callers name their fields with literals, each read a look-up by name.
long Recorre(db::Connection& cn, const QVector<QString>& nombres, bool leer) {
    db::Recordset rs;
    rs.Open(kConsulta, cn);
    const int nc = rs.Fields().Count();
    long filas = 0, suma = 0;
    while (!rs.Eof()) {
        if (leer) {
            for (const QString& n : nombres) {
                // as callers do: the value's text through the library (dates in the regional format)
                const QVariant v = rs(n).Value();
                suma += v.typeId();
                if (!rt::IsNull(v)) suma += gUtilGeneral().NoNuloTexto(v).size();
            }
        } else {
            for (int i = 0; i < nc; ++i) benchmark::DoNotOptimize(rs(i).Value());
        }
        ++filas;
        rs.MoveNext();
    }
    rs.Close();
    benchmark::DoNotOptimize(suma);
    return filas;
}

struct Figura {
    long filas;
    bool leer;
    bench::Rondas r;
};
std::vector<Figura> gFiguras;

void BM_Recorrido(benchmark::State& st) {
    const long n = st.range(0);
    const bool leer = st.range(1) != 0;
    const QString ruta = bench::BaseDemo(int(n));
    db::Connection cn;
    cn.Open(QStringLiteral("Provider=SQLOLEDB;Server=sqlite;Database=%1").arg(ruta));
    QVector<QString> nombres;
    {
        db::Recordset rs;
        rs.Open(kConsulta + QStringLiteral(" WHERE 1 = 0"), cn);
        for (int i = 0; i < rs.Fields().Count(); ++i) nombres.append(rs(i).Name());
    }
    Directo directo(ruta);
    long filas = 0, filasDirecto = 0;
    bench::Rondas r = bench::Alterna(st, [&] { filas = Recorre(cn, nombres, leer); }, [&] { filasDirecto = directo.Recorre(leer); });
    if (filas != filasDirecto) st.SkipWithError("filas distintas");
    st.counters["filas"] = double(filas);
    gFiguras.push_back({n, leer, std::move(r)});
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
    app::CableaPrograma();
    std::vector<long> tamanos = {1000, 10000, 100000};
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--millon") tamanos.push_back(1000000);
        else args.push_back(argv[i]);
    }
    for (long n : tamanos) {
        const int rondas = n >= 1000000 ? 5 : n >= 100000 ? 9 : 21;
        for (int leer : {0, 1})
            benchmark::RegisterBenchmark("BM_Recorrido", BM_Recorrido)->Args({n, leer})->ArgNames({"filas", "leido"})
                ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(rondas);
    }
    int n = int(args.size());
    ::benchmark::Initialize(&n, args.data());
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    std::printf("\n");
    // The goal is held from 100,000 rows on; the smaller sizes are shown.
    for (const Figura& f : gFiguras) {
        const std::string que = "database: recorrido " + std::to_string(f.filas) + " comprobantes, " +
                                (f.leer ? "cada valor leído (nombre, tipo, texto)" : "cada valor tocado") + " / QSqlQuery";
        if (f.filas >= 100000) bench::ImprimeRazon(que, f.r, 1.0);
        else std::printf("%s: %.2fx\n", que.c_str(), f.r.Razon());
    }
    return 0;
}
