// Print lines of 1,000 vouchers of 20 items, against the same rows written by
// plain prepared inserts in one transaction, in alternating rounds.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <sqlite3.h>

#include "platform/runtime.h"
#include "core/configuracion.h"
#include "app/cableado.h"
#include "core/inicio.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/database_backend.h"
#include "platform/dialogs.h"
#include "voucher_lines/lineas_comprobante.h"
#include "bench/tiempos.h"

using core::gSeccionIni;
using data::DB_Dll, data::gBaseDatos;
using voucher_lines::GeneraAuxiliarComprobantes;

#ifndef REPARTOS_SOURCE_DIR
#define REPARTOS_SOURCE_DIR "."
#endif

namespace {

// Sizes of the seeded data: %1 and %2 in the seed script. They give 1000 FC headers, 1000 × 20 =
// 20,000 item rows and 1000 observations.
constexpr int kComprobantes = 1000;
constexpr int kItems = 20;

// Joins demo/schema.sql and then every *.sql in demo/subsistemas, sorted by name, each followed by
// a newline. A file that fails to open is skipped without error, so the schema just comes out
// shorter.
QString Esquema() {
    // With the default "." for the source folder, the paths are relative to the working directory
    // of the run.
    QStringList partes{QStringLiteral(REPARTOS_SOURCE_DIR "/demo/schema.sql")};
    const QDir sub(QStringLiteral(REPARTOS_SOURCE_DIR "/demo/subsistemas"));
    for (const QString& n : sub.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) partes << sub.filePath(n);
    QString texto;
    for (const QString& p : partes) {
        QFile f(p);
        if (f.open(QIODevice::ReadOnly)) texto += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
    }
    return texto;
}

// Builds the database once per process; every later call returns the cached path. The
// QTemporaryDir is static, so the default file lives until the process exits.
const QString& Base() {
    static QTemporaryDir dir;
    static QString ruta;
    if (!ruta.isEmpty()) return ruta;
    // LINEAS_DB keeps the database, to compare the rows of two builds.
    ruta = qEnvironmentVariableIsSet("LINEAS_DB") ? qEnvironmentVariable("LINEAS_DB") : dir.filePath(QStringLiteral("lineas.db"));
    // Seeds one customer, the 40 articles ART0001..ART0040, and the FC vouchers numbered
    // printf('0001%08dA', i) with their items and observations. The items come from the cross join
    // n × m. Their article is 1 + (i + j) % 40: i=1, j=1 gives ART0003, i=19, j=20 gives ART0040,
    // and i=20, j=20 wraps to ART0001.
    const QString datos = QStringLiteral(R"(
        INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CUIT) VALUES ('000001', 'Corralón Pérez S.A.', '30-71111111-1');
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
        INSERT INTO MA_ARTICULOS (CODIGO, DESCRIPCION, UNIDAD, PRECIO, CodigoArtProveedor)
        SELECT printf('ART%04d', i), 'Artículo de prueba ' || i, 'UN', i * 10, 'PRV-' || i FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, Cuenta, Importe)
        SELECT 'FC  ', printf('0001%08dA', i), 0, '2026-12-16 10:00:00', '000001', i * 100.5 FROM n;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1),
                       m(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM m WHERE j < %2)
        INSERT INTO MV_CPTEITEMS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Item, Articulo, Descripcion, Cantidad, Unidad, PrecioUnitario,
                                  Importe, Nro_Lote, Nro_Serie)
        SELECT 'FC  ', printf('0001%08dA', i), 0, j, printf('ART%04d', 1 + (i + j) % 40), 'Artículo de prueba ' || j, j, 'UN', 10,
               j * 10, 'L' || j || '|M' || j, '1|0' FROM n, m;
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
        INSERT INTO MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Tipo_Obs, Observacion)
        SELECT 'FC  ', printf('0001%08dA', i), 0, 'EN', 'Obra ' || i FROM n;
    )").arg(kComprobantes).arg(kItems);
    // The schema text comes before the seed rows, so the tables exist when the INSERTs run.
    db::CrearBaseSQLite(ruta, Esquema() + datos);
    return ruta;
}

void Conecta() {
    DB_Dll& g = gBaseDatos();
    // gOpenFlag guards re-entry, so every benchmark run shares the one program-wide connection.
    // Base() is first evaluated here.
    if (g.gOpenFlag) return;
    g.gServidor = QStringLiteral("sqlite");
    g.gDBName = Base();
    g.gUsuario = QStringLiteral("oper1");
    g.gUserPassWord = QStringLiteral("x");
    g.OpenServerADODB(false, 3, QString(), true, false);
    // Set after opening, for code that reads the workstation and operator section during
    // generation.
    gSeccionIni = QStringLiteral("PC-BENCH|OPERADOR");
}

// One call of the line generator for voucher type FC: one timed round of the program's side.
void Genera() {
    QString tc = QStringLiteral("FC");
    GeneraAuxiliarComprobantes(tc, QString(), QString(), QString(), QStringLiteral("0"), 3, QString(), QString(), QString(), QString(),
                               QString(), QString(), QString(), false);
}

// The same rows, as the generator left them, by one prepared INSERT in one transaction.
class Inserciones {
public:
    // Order matters: Genera runs first so AUX_MV_CPTE holds the generator's rows and
    // ClaveImpresion has the key it used. The 27 columns are then read back in ID order, a raw
    // handle is opened on the same file, and the INSERT is prepared as text.
    Inserciones() {
        const QStringList columnas{"USUARIO", "TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "TIPO", "Seccion", "COLUMNA1", "COLUMNA2",
                                   "COLUMNA3", "COLUMNA4", "COLUMNA5", "COLUMNA6", "COLUMNA7", "COLUMNA8", "Encabezado", "PieDePagina",
                                   "COLUMNA9", "COLUMNA10", "COLUMNA11", "COLUMNA12", "COLUMNA13", "COLUMNA14", "COLUMNA15",
                                   "COLUMNA16", "COLUMNA17", "CANTIDAD_ORIGEN", "IMPORTEENLETRAS"};
        Genera();
        // Escribe deletes only rows with USUARIO equal to this key. It is bound with
        // SQLITE_STATIC, which holds because clave_ outlives every statement.
        clave_ = voucher_lines::ClaveImpresion().toUtf8();
        auto rs = gBaseDatos().Cnn().Execute(QStringLiteral("SELECT %1 FROM AUX_MV_CPTE ORDER BY ID").arg(columnas.join(',')));
        while (!rs->Eof()) {
            QVector<QVariant> f;
            // Values are kept by position in the order of columnas, so index i later binds to
            // parameter i + 1 of the same column.
            for (int i = 0; i < columnas.size(); ++i) f.append(rs->Fields().Item(i).Value());
            filas_.append(f);
            rs->MoveNext();
        }
        // A separate sqlite3 handle, so the bare inserts skip the program's data layer. It also
        // gets the functions db::RegistrarFuncionesSQLite registers, so statements on it can use
        // them.
        sqlite3_open(Base().toUtf8().constData(), &h_);
        db::RegistrarFuncionesSQLite(h_);
        QStringList marcas;
        for (int i = 0; i < columnas.size(); ++i) marcas << QStringLiteral("?");
        // For example "INSERT INTO AUX_MV_CPTE (USUARIO,TC,…,IMPORTEENLETRAS) VALUES (?,?,…,?)",
        // with 27 marks.
        sql_ = QStringLiteral("INSERT INTO AUX_MV_CPTE (%1) VALUES (%2)").arg(columnas.join(','), marcas.join(',')).toUtf8();
    }
    ~Inserciones() { sqlite3_close(h_); }
    qsizetype Filas() const { return filas_.size(); }
    // One transaction: delete the key's rows in AUX_MV_CPTE and AUX_MV_CPTEQR, then insert every
    // stored row through one prepared statement. Return codes are not checked.
    void Escribe() {
        sqlite3_exec(h_, "BEGIN", nullptr, nullptr, nullptr);
        // The workstation's rows by its key, as the program deletes them (an
        // unkeyed DELETE would let SQLite truncate the table at no cost).
        for (const char* borra : {"DELETE FROM AUX_MV_CPTE WHERE USUARIO = ?", "DELETE FROM AUX_MV_CPTEQR WHERE USUARIO = ?"}) {
            sqlite3_stmt* d = nullptr;
            sqlite3_prepare_v2(h_, borra, -1, &d, nullptr);
            sqlite3_bind_text(d, 1, clave_.constData(), int(clave_.size()), SQLITE_STATIC);
            sqlite3_step(d);
            sqlite3_finalize(d);
        }
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(h_, sql_.constData(), int(sql_.size()), &s, nullptr);
        for (const auto& f : filas_) {
            for (int i = 0; i < f.size(); ++i) {
                const QVariant& v = f[i];
                // Mapping by type: null or invalid becomes NULL, Double becomes REAL, Int and
                // LongLong become INTEGER. Any other type goes as its toString() text, for example
                // a bool or a date.
                if (v.isNull() || !v.isValid()) sqlite3_bind_null(s, i + 1);
                else if (v.typeId() == QMetaType::Double) sqlite3_bind_double(s, i + 1, v.toDouble());
                else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) sqlite3_bind_int64(s, i + 1, v.toLongLong());
                else {
                    const QByteArray t = v.toString().toUtf8();
                    // SQLITE_TRANSIENT makes SQLite copy the text, since t is destroyed at the end
                    // of this branch.
                    sqlite3_bind_text(s, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(s);
            // The reset lets the same statement run for the next row; all 27 parameters are bound
            // again each time.
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        // The deletes and the inserts commit together, so there is no per-row journal sync.
        sqlite3_exec(h_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    QVector<QVector<QVariant>> filas_;
    sqlite3* h_ = nullptr;
    QByteArray sql_, clave_;
};

// Filled by the benchmark and read by main after all runs. It stays empty when the benchmark did
// not run, for example when filtered out.
bench::Rondas gRondas;

// The generator and the bare inserts in alternating rounds, so that both meet
// the same load on the machine; the time reported is the generator's.
void BM_LineasContraInserciones(benchmark::State& st) {
    // Must come before Inserciones, whose constructor runs Genera on gBaseDatos.
    Conecta();
    Inserciones bare;
    // bare is captured by reference; it lives until this function returns, after Alterna.
    gRondas = bench::Alterna(st, [] { Genera(); }, [&] { bare.Escribe(); });
    // The number of rows each insert round writes, shown beside the timing.
    st.counters["filas"] = double(bare.Filas());
}
// With UseManualTime the reported time is what the rounds set per iteration, not the loop's wall
// clock. There are 11 fixed iterations, in milliseconds.
BENCHMARK(BM_LineasContraInserciones)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(11);

}  // namespace

int main(int argc, char** argv) {
    rt::ConservaMemoriaLiberada();  // as the program's main
    QCoreApplication app(argc, argv);
    app::CableaPrograma();
    dlg::Respondedor cajas;   // a box here is a failure of the run: shown on the standard error
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    for (const dlg::Caja& c : cajas.Cajas()) fprintf(stderr, "%s: %s\n", qPrintable(c.titulo), qPrintable(c.texto));
    ::benchmark::Shutdown();
    // The ratio is printed only when rounds were recorded.
    if (!gRondas.programa.empty()) {
        std::printf("\n");
        bench::ImprimeRazon("voucher_lines: líneas de 1000 comprobantes x 20 ítems / inserciones preparadas", gRondas, 1.5);
    }
    // Drops the program-wide object's hold on the connection Conecta opened, inside main rather
    // than during static destruction.
    gBaseDatos().gCnn = std::make_shared<db::Connection>();
    return 0;
}
