// Reading the voucher view through Recordset against QSqlQuery directly, and
// the cost of translating one SQL Server statement for SQLite.
#include "platform/database.h"
#include "platform/database_backend.h"
#include "app/cableado.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#ifndef REPARTOS_SOURCE_DIR
#define REPARTOS_SOURCE_DIR "."
#endif

namespace {

constexpr int kFilas = 100000;

// A demo-schema database with kFilas vouchers (built once per run).
const QString& Base() {
    static QTemporaryDir dir;
    static QString ruta;
    if (!ruta.isEmpty()) return ruta;
    ruta = dir.filePath(QStringLiteral("bench.db"));
    QString esquema;
    for (const QString& p : {QStringLiteral(REPARTOS_SOURCE_DIR "/demo/schema.sql"), QStringLiteral("demo/schema.sql"),
                             QStringLiteral("../demo/schema.sql")}) {
        QFile f(p);
        if (f.open(QIODevice::ReadOnly)) { esquema = QString::fromUtf8(f.readAll()); break; }
    }
    const QString datos = QStringLiteral(R"(
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12)
        INSERT INTO MA_CHOFERES (CODIGO, Apellido) SELECT printf('%-4d', i), 'Chofer ' || i FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)
        INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, DOMICILIO, LOCALIDAD, TELEFONO)
        SELECT printf('%06d', i), 'Corralón Cliente ' || i, 'San Martín ' || (i * 7), 'Rosario', '(0341) 448-' || (1000 + i) FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, FechaEstInicio, Cuenta, chofer, UNEGOCIO, EstadoReparto, Importe, Bultos)
        SELECT 'FC  ', printf('0001%08dA', i), 0, datetime('2026-07-01', '+' || (i % 160) || ' days'),
               date('2026-07-01', '+' || (i % 170) || ' days') || ' 00:00:00', printf('%06d', 1 + i % 400),
               printf('%-4d', 1 + i % 12), '1   ', CASE WHEN i % 5 = 0 THEN 'PENDIENTE' ELSE 'ENTREGADO' END,
               (i % 997) * 13.25, 1 + i % 9 FROM n;
    )").arg(kFilas);
    db::CrearBaseSQLite(ruta, esquema + datos);
    return ruta;
}

const QString kConsulta = QStringLiteral("SELECT * FROM v_mv_cpte");

void BM_RecordsetVista(benchmark::State& st) {
    db::Connection cn;
    cn.Open(QStringLiteral("Provider=SQLOLEDB;Server=sqlite;Database=%1").arg(Base()));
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
BENCHMARK(BM_RecordsetVista)->Unit(benchmark::kMillisecond);

void BM_QSqlQueryVista(benchmark::State& st) {
    {
        QSqlDatabase base = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-directo"));
        base.setDatabaseName(Base());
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
BENCHMARK(BM_QSqlQueryVista)->Unit(benchmark::kMillisecond);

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
    QCoreApplication app(argc, argv);
    cableado::CableaPrograma();
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
