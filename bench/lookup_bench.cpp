// The list dialog over 100,000 clients of the demo schema (its CI collation on
// every text column): how long until it is ready, against the bare query of
// the same rows through plain QSqlQuery (the collation registered, nothing of
// ours besides), and how long one keystroke's search takes. The ratios and
// their goals are printed at the end.
#include "core/globales.h"
#include "app/cableado.h"
#include "bench/tiempos.h"
#include "platform/runtime.h"
#include "data/servicios.h"
#include "data/db_dll.h"
#include "lookup/acceso_consultas.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/modelo_consulta.h"
#include "platform/database.h"
#include "platform/database_backend.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <QFile>
#include <QSqlDriver>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>

using data::Ajustes, data::DB_Dll, data::gBaseDatos;
using lookup::Lib_FrmCons3;

namespace {

// The settings of a program whose settings table has none of the keys asked.
class AjustesVacios final : public Ajustes {
public:
    QString Cfg(const QString&) override { return QStringLiteral(" "); }
    bool Confidencialidad() override { return false; }
};

// A benchmark's own lookup access, put in the pool's place for one benchmark.
std::shared_ptr<lookup::AccesoConsultas> SinDueno(lookup::AccesoConsultas& a) {
    return std::shared_ptr<lookup::AccesoConsultas>(&a, [](lookup::AccesoConsultas*) {});
}

constexpr int kClientes = 100000;
const QString kSentencia = QStringLiteral("SELECT RAZON_SOCIAL, CODIGO, CONTACTO FROM VT_CLIENTES ORDER BY RAZON_SOCIAL");
const QString kSinOrden = QStringLiteral("SELECT RAZON_SOCIAL, CODIGO, CONTACTO FROM VT_CLIENTES");

struct Base {
    QTemporaryDir dir;
    QString ruta;

    Base() {
        ruta = dir.filePath(QStringLiteral("clientes.db"));
        {
            QFile esquema(QStringLiteral(REPARTOS_SOURCE_DIR "/demo/schema.sql"));
            esquema.open(QIODevice::ReadOnly);
            db::CrearBaseSQLite(ruta, QString::fromUtf8(esquema.readAll()));
            auto q = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("carga"));
            q.setDatabaseName(ruta);
            q.open();
            db::RegistrarFuncionesSQLite(*static_cast<sqlite3* const*>(q.driver()->handle().data()));
            QSqlQuery s(q);
            q.transaction();
            s.prepare(QStringLiteral("INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO, Dada_De_Baja) VALUES (?,?,?,0)"));
            const char* rubros[] = {"Almacén", "Distribuidora", "Ferretería", "Kiosco", "Panadería", "Supermercado", "Farmacia", "Librería"};
            const char* calles[] = {"Mitre", "Belgrano", "Sarmiento", "Rivadavia", "San Martín", "Urquiza", "Alem", "Moreno"};
            for (int i = 0; i < kClientes; ++i) {
                s.addBindValue(QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')));
                s.addBindValue(QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(rubros[(i * 7) % 8]), QString::fromUtf8(calles[(i / 8) % 8])).arg(i));
                s.addBindValue(QStringLiteral("Contacto %1").arg(i % 977));
                s.exec();
            }
            q.commit();
            q.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("carga"));
        // The program's path: the program-wide database object.
        DB_Dll& o = gBaseDatos();
        o.gServidor = QStringLiteral("sqlite");
        o.gDBName = ruta;
        o.gUsuario = QStringLiteral("bench");
        o.gUserPassWord = QStringLiteral("x");
        o.OpenServerADODB(false, 3, QString(), false, false);
        qputenv("REPARTOS_CARPETA_PROGRAMA", dir.path().toLocal8Bit());
    }
};

// The same rows straight from Qt's SQLite driver, so the dialog's own cost can
// be told apart from the database layer's.
class CursorQt final : public lookup::CursorConsulta {
public:
    explicit CursorQt(QSqlQuery q) : q_(std::move(q)) {
        for (int i = 0; i < q_.record().count(); ++i) campos_.push_back({q_.record().fieldName(i), 202, 40});
        fin_ = !q_.next();
    }
    const QVector<lookup::CampoConsulta>& Campos() const override { return campos_; }
    bool Fin() const override { return fin_; }
    void Siguiente() override { fin_ = !q_.next(); }
    QVariant Valor(int i) const override { return q_.value(i); }
    int FilasEstimadas() const override { return kClientes; }  // as a recordset reports its count
private:
    QSqlQuery q_;
    QVector<lookup::CampoConsulta> campos_;
    bool fin_ = true;
};

struct AccesoQt final : lookup::AccesoConsultas {
    QSqlDatabase db;
    std::unique_ptr<lookup::CursorConsulta> Abrir(const QString& sql) override {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(sql);
        return std::make_unique<CursorQt>(std::move(q));
    }
    bool Ejecutar(const QString&, QString*) override { return true; }
    QString Literal(const QString& v) override { return lookup::LiteralTexto(v); }
    QString Usuario() override { return {}; }
    QString ConnString() override { return {}; }
    QString CarpetaPrograma() override { return QStringLiteral("/nonexistent/"); }
    int TratamientoErrores(const rt::ErrorEjecucion&, const QString&) override { return 3; }
    void MenuExes(const QString&, const QString&) override {}
};

Base& base() {
    static Base b;
    return b;
}

// The same query through our database object: where the layer's own cost shows.
void BM_ConsultaCapa(benchmark::State& st) {
    base();
    for (auto _ : st) {
        db::Recordset rs;
        gBaseDatos().AbrirRecordset(kSentencia, rs);
        long n = 0;
        while (!rs.Eof()) {
            for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(rs(i).Value());
            rs.MoveNext();
            ++n;
        }
        gBaseDatos().CierraRecordset(rs);
        if (n != kClientes) st.SkipWithError("filas de menos");
    }
}
BENCHMARK(BM_ConsultaCapa)->Unit(benchmark::kMillisecond);

// The dialog loaded and shown, ready for the operator.
void DialogoListo(const QString& sql, bool ordenar, benchmark::State& st) {
    Lib_FrmCons3 f;
    f.SQL = sql;
    f.OrdenarPorLwv = ordenar;
    f.Form_Load();
    f.show();
    QApplication::processEvents();
    if (f.Modelo()->rowCount() != kClientes) st.SkipWithError("filas de menos");
}
void dialogoListo(benchmark::State& st, const QString& sql, bool ordenar) {
    base();
    for (auto _ : st) DialogoListo(sql, ordenar, st);
}

AccesoQt& accesoQt() {
    static AccesoQt a = [] {
        AccesoQt r;
        r.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("qt"));
        r.db.setDatabaseName(base().ruta);
        r.db.open();
        db::RegistrarFuncionesSQLite(*static_cast<sqlite3* const*>(r.db.driver()->handle().data()));  // the schema's collation
        return r;
    }();
    return a;
}

// The bare query: every field of every row read once with plain QSqlQuery.
void ConsultaPura(benchmark::State& st) {
    auto c = accesoQt().Abrir(kSentencia);
    long n = 0;
    for (; !c->Fin(); c->Siguiente(), ++n)
        for (int i = 0; i < 3; ++i) benchmark::DoNotOptimize(c->Valor(i));
    if (n != kClientes) st.SkipWithError("filas de menos");
}
void BM_ConsultaPuraQt(benchmark::State& st) {
    for (auto _ : st) ConsultaPura(st);
}
BENCHMARK(BM_ConsultaPuraQt)->Unit(benchmark::kMillisecond);

// The dialog through the program's database object against the bare query,
// in alternating rounds: the goals' ratios.
bench::Rondas gOrdenBase, gOrdenGrilla;
void BM_DialogoContraConsulta(benchmark::State& st) {
    base();
    const bool grilla = st.range(0) != 0;
    bench::Rondas r = bench::Alterna(st, [&] { DialogoListo(grilla ? kSinOrden : kSentencia, grilla, st); }, [&] { ConsultaPura(st); });
    (grilla ? gOrdenGrilla : gOrdenBase) = std::move(r);
}
BENCHMARK(BM_DialogoContraConsulta)->Arg(0)->Arg(1)->ArgName("orden_grilla")->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_DialogoListoQt(benchmark::State& st) {
    servicios::Sustituto<lookup::AccesoConsultas> enUso(SinDueno(accesoQt()));
    dialogoListo(st, kSentencia, false);
}
BENCHMARK(BM_DialogoListoQt)->Unit(benchmark::kMillisecond);

void BM_DialogoListoQtOrdenEnGrilla(benchmark::State& st) {
    servicios::Sustituto<lookup::AccesoConsultas> enUso(SinDueno(accesoQt()));
    dialogoListo(st, kSinOrden, true);
}
BENCHMARK(BM_DialogoListoQtOrdenEnGrilla)->Unit(benchmark::kMillisecond);

// One keystroke in the first search box; the typed texts match rows near the
// end of the grid, or nothing at all (the whole grid is walked).
void BM_TecleoBusqueda(benchmark::State& st) {
    base();
    Lib_FrmCons3 f;
    f.SQL = kSentencia;
    f.Form_Load();
    f.show();
    QApplication::processEvents();
    QLineEdit* cuadro = f.CmbSearch(0);
    const QStringList textos = {QStringLiteral("S"), QStringLiteral("Su"), QStringLiteral("Sup"), QStringLiteral("Supermercado U"),
                                QStringLiteral("Supermercado Urq"), QStringLiteral("Supermercado Urquiza 9"), QStringLiteral("Zzz")};
    int i = 0;
    for (auto _ : st) {
        cuadro->setText(textos[i++ % textos.size()]);
        benchmark::DoNotOptimize(f.FilaSeleccionada());
    }
}
BENCHMARK(BM_TecleoBusqueda)->Unit(benchmark::kMillisecond);

// The worst keystroke: no row matches, so every row is compared.
void BM_TecleoSinCoincidencia(benchmark::State& st) {
    base();
    Lib_FrmCons3 f;
    f.SQL = kSentencia;
    f.Form_Load();
    int i = 0;
    for (auto _ : st) benchmark::DoNotOptimize(f.Busqueda(0, (i++ % 2) ? QStringLiteral("Zzz") : QStringLiteral("Zzzz")));
}
BENCHMARK(BM_TecleoSinCoincidencia)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    rt::FijarZonaHorariaDelProceso();  // as the program's main
    rt::ConservaMemoriaLiberada();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "default.warning=false");
    QApplication app(argc, argv);
    app::CableaPrograma();
    servicios::Registra<Ajustes>(std::make_shared<AjustesVacios>());  // every key missing
    benchmark::Initialize(&argc, argv);
    base();  // the 100,000 clients are written before any timing
    TiemposReportados r;
    benchmark::RunSpecifiedBenchmarks(&r);
    benchmark::Shutdown();
    std::printf("\n");
    if (!gOrdenBase.programa.empty()) bench::ImprimeRazon("lookup: lista lista, orden de la base / consulta pura", gOrdenBase, 1.5);
    if (!gOrdenGrilla.programa.empty()) bench::ImprimeRazon("lookup: lista lista, orden de la grilla / consulta pura", gOrdenGrilla, 1.5);
    for (const char* n : {"BM_TecleoBusqueda", "BM_TecleoSinCoincidencia"})
        if (const double t = r.Tiempo(n); t > 0)
            bench::ImprimeMeta(std::string("lookup: ") + (n[9] == 'B' ? "tecleo de búsqueda" : "tecleo sin coincidencia"), "< 20 ms",
                               bench::Numero(t, "%.2f") + " ms", t < 20, "carga " + bench::Numero(bench::Carga(), "%.1f"));
    return 0;
}
