// The tree lookup over a chart of up to 20,000 accounts with dotted codes
// (1, 1.1, 1.1.01, 1.1.01.001): building the nodes alone, the dialog loaded
// from rows in memory, and the dialog loaded through the database object.
// Growth from 2,000 to 20,000 rows should stay near n log n (ratio ~13).
// The dialog through the database object runs against its bare work (the
// same rows by plain QSqlQuery, the same nodes built) in alternating rounds.
#include "platform/runtime.h"
#include "core/globales.h"
#include "app/cableado.h"
#include "data/servicios.h"
#include "data/db_dll.h"
#include "lookup/acceso_consultas.h"
#include "lookup/lib_frmcons3tree.h"
#include "lookup/modelo_arbol.h"
#include "platform/database.h"
#include "platform/database_backend.h"
#include "bench/tiempos.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

using data::Ajustes, data::DB_Dll, data::gBaseDatos;
using lookup::Lib_FrmCons3Tree;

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

constexpr int kCuentas = 20000;

struct Cuenta {
    QString codigo, descripcion;
};

// Parents before their children, as a chart ordered by code reads.
const std::vector<Cuenta>& plan() {
    static const std::vector<Cuenta> p = [] {
        std::vector<Cuenta> r;
        const char* rubros[] = {"Activo", "Pasivo", "Patrimonio neto", "Ingresos", "Egresos"};
        for (int a = 1; a <= 5 && int(r.size()) < kCuentas; ++a) {
            const QString c1 = QString::number(a);
            r.push_back({c1, QString::fromUtf8(rubros[a - 1])});
            for (int b = 1; b <= 10 && int(r.size()) < kCuentas; ++b) {
                const QString c2 = c1 + QLatin1Char('.') + QString::number(b);
                r.push_back({c2, QStringLiteral("Rubro %1").arg(c2)});
                for (int c = 1; c <= 20 && int(r.size()) < kCuentas; ++c) {
                    const QString c3 = c2 + QLatin1Char('.') + QStringLiteral("%1").arg(c, 2, 10, QLatin1Char('0'));
                    r.push_back({c3, QStringLiteral("Cuenta %1").arg(c3)});
                    for (int d = 1; d <= 19 && int(r.size()) < kCuentas; ++d) {
                        const QString c4 = c3 + QLatin1Char('.') + QStringLiteral("%1").arg(d, 3, 10, QLatin1Char('0'));
                        r.push_back({c4, QStringLiteral("Subcuenta %1").arg(c4)});
                    }
                }
            }
        }
        return r;
    }();
    return p;
}

// The first n accounts of the chart, as rows of a statement.
class CursorPlan final : public lookup::CursorConsulta {
public:
    explicit CursorPlan(int n) : n_(n) {}
    const QVector<lookup::CampoConsulta>& Campos() const override { return campos_; }
    bool Fin() const override { return i_ >= n_; }
    void Siguiente() override { ++i_; }
    QVariant Valor(int c) const override { return c == 0 ? plan()[i_].codigo : plan()[i_].descripcion; }
    int FilasEstimadas() const override { return n_; }
private:
    int n_, i_ = 0;
    QVector<lookup::CampoConsulta> campos_{{QStringLiteral("CODIGO"), 202, 20}, {QStringLiteral("DESCRIPCION"), 202, 100}};
};

struct AccesoPlan final : lookup::AccesoConsultas {
    int filas = 0;
    std::unique_ptr<lookup::CursorConsulta> Abrir(const QString&) override { return std::make_unique<CursorPlan>(filas); }
    bool Ejecutar(const QString&, QString*) override { return true; }
    QString Literal(const QString& v) override { return lookup::LiteralTexto(v); }
    QString Usuario() override { return {}; }
    QString ConnString() override { return {}; }
    QString CarpetaPrograma() override { return QStringLiteral("/nonexistent/"); }
    int TratamientoErrores(const rt::ErrorEjecucion&, const QString&) override { return 3; }
    void MenuExes(const QString&, const QString&) override {}
};

// The chart in a SQLite file, read through the program-wide database object.
struct Base {
    QTemporaryDir dir;
    QString ruta;
    Base() {
        ruta = dir.filePath(QStringLiteral("cuentas.db"));
        {
            auto q = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("carga"));
            q.setDatabaseName(ruta);
            q.open();
            QSqlQuery s(q);
            s.exec(QStringLiteral("CREATE TABLE MA_CUENTAS (NRO INTEGER PRIMARY KEY, CODIGO VARCHAR(20), DESCRIPCION VARCHAR(100))"));
            q.transaction();
            s.prepare(QStringLiteral("INSERT INTO MA_CUENTAS VALUES (?,?,?)"));
            for (int i = 0; i < int(plan().size()); ++i) {
                s.addBindValue(i);
                s.addBindValue(plan()[i].codigo);
                s.addBindValue(plan()[i].descripcion);
                s.exec();
            }
            q.commit();
            q.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("carga"));
        DB_Dll& o = gBaseDatos();
        o.gServidor = QStringLiteral("sqlite");
        o.gDBName = ruta;
        o.gUsuario = QStringLiteral("bench");
        o.gUserPassWord = QStringLiteral("x");
        o.OpenServerADODB(false, 3, QString(), false, false);
    }
};

Base& base() {
    static Base b;
    return b;
}

// The nodes alone: each account's parent by longest prefix, then added.
void BM_ArmaNodos(benchmark::State& st) {
    const int n = int(st.range(0));
    for (auto _ : st) {
        lookup::NodosArbol nodos;
        nodos.Reserva(n);
        for (int i = 0; i < n; ++i) {
            const QString clave = QLatin1Char('A') + plan()[i].codigo;
            nodos.AgregaPorPrefijo(clave, plan()[i].codigo + QStringLiteral(" - ") + plan()[i].descripcion);
        }
        if (nodos.Cantidad() != n + 1) st.SkipWithError("nodos de menos");
    }
    st.SetComplexityN(n);
}
BENCHMARK(BM_ArmaNodos)->Arg(2000)->Arg(20000)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);

// The dialog loaded from rows in memory and shown: builder, model and view.
void BM_DialogoArbolMemoria(benchmark::State& st) {
    static AccesoPlan acceso;
    acceso.filas = int(st.range(0));
    servicios::Sustituto<lookup::AccesoConsultas> enUso(SinDueno(acceso));
    for (auto _ : st) {
        Lib_FrmCons3Tree f;
        f.SQL = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO");
        f.CampoDevuelto = QStringLiteral("CODIGO");
        f.CheckBoxes = true;
        f.Form_Load();
        f.show();
        QApplication::processEvents();
        if (f.Modelo()->Nodos().Cantidad() != acceso.filas + 1) st.SkipWithError("nodos de menos");
        st.PauseTiming();
        f.hide();
        st.ResumeTiming();
    }
    st.SetComplexityN(st.range(0));
}
BENCHMARK(BM_DialogoArbolMemoria)->Arg(2000)->Arg(20000)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);

// The same through the database object over SQLite, as the program runs it.
void DialogoBase(int n, benchmark::State& st) {
    Lib_FrmCons3Tree f;
    f.SQL = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE NRO < %1 ORDER BY NRO").arg(n);
    f.CampoDevuelto = QStringLiteral("CODIGO");
    f.Form_Load();
    f.show();
    QApplication::processEvents();
    if (f.Modelo()->Nodos().Cantidad() != n + 1) st.SkipWithError("nodos de menos");
}
void BM_DialogoArbolBase(benchmark::State& st) {
    base();
    const int n = int(st.range(0));
    for (auto _ : st) DialogoBase(n, st);
    st.SetComplexityN(n);
}
BENCHMARK(BM_DialogoArbolBase)->Arg(2000)->Arg(20000)->Complexity(benchmark::oNLogN)->Unit(benchmark::kMillisecond);

// The bare work of that dialog: the same rows by plain QSqlQuery, the same nodes built.
QSqlDatabase& directa() {
    static QSqlDatabase d = [] {
        QSqlDatabase r = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("directa"));
        r.setDatabaseName(base().ruta);
        r.open();
        db::RegistrarFuncionesSQLite(*static_cast<sqlite3* const*>(r.driver()->handle().data()));
        return r;
    }();
    return d;
}
void ArbolDirecto(int n, benchmark::State& st) {
    QSqlQuery q(directa());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS WHERE NRO < %1 ORDER BY NRO").arg(n));
    lookup::NodosArbol nodos;
    nodos.Reserva(n);
    while (q.next()) {
        const QString codigo = q.value(0).toString();
        nodos.AgregaPorPrefijo(QLatin1Char('A') + codigo, codigo + QStringLiteral(" - ") + q.value(1).toString());
    }
    if (nodos.Cantidad() != n + 1) st.SkipWithError("nodos de menos");
}

bench::Rondas gArbol;
void BM_ArbolContraDirecto(benchmark::State& st) {
    base();
    gArbol = bench::Alterna(st, [&] { DialogoBase(kCuentas, st); }, [&] { ArbolDirecto(kCuentas, st); });
}
BENCHMARK(BM_ArbolContraDirecto)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

// Checking the first root account: the mark spreads over its whole subtree (4,000 nodes at 20,000).
void BM_MarcaSubarbol(benchmark::State& st) {
    static AccesoPlan acceso;
    acceso.filas = kCuentas;
    servicios::Sustituto<lookup::AccesoConsultas> enUso(SinDueno(acceso));
    Lib_FrmCons3Tree f;
    f.SQL = QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO");
    f.CheckBoxes = true;
    f.Form_Load();
    f.show();
    QApplication::processEvents();
    const int uno = f.NodoDeCodigo(QStringLiteral("1"));
    bool si = true;
    for (auto _ : st) {
        f.Modelo()->Marca(uno, si);
        si = !si;
    }
}
BENCHMARK(BM_MarcaSubarbol)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    rt::ConservaMemoriaLiberada();  // as the program's main
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "default.warning=false");
    QApplication app(argc, argv);
    app::CableaPrograma();
    servicios::Registra<Ajustes>(std::make_shared<AjustesVacios>());  // every key missing
    benchmark::Initialize(&argc, argv);
    if (int(plan().size()) != kCuentas) return 1;
    base();  // the accounts are written before any timing
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!gArbol.programa.empty()) {
        std::printf("\n");
        bench::ImprimeRazon("lookup_tree: árbol de 20000 cuentas listo / consulta y nodos directos", gArbol, 1.5);
    }
    return 0;
}
