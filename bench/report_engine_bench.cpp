// The three pending-deliveries listings ("Resumido", "Consolidado",
// "Detallado") through the program's F4 path (the report engine reading the
// program's own data source into a saved report, then the saved report to PDF)
// against a bare program that reads the same rows of the same demo database
// with the sqlite3 C API (the schema's collation registered) and writes the
// same lines with QPdfWriter. Each run is a whole process of its own, so that
// its peak memory is measured too; the two are run in pairs, and the medians
// are compared.
//
//   bench_report_engine_bench [--comprobantes=1000,10000,100000] [--millon] [--rondas=3]
//
// The databases are built once by demo/generate_demo.py (every voucher pending)
// into ~/.cache/repartos/bench (XDG_CACHE_HOME is honoured).
#include "app/cableado.h"
#include "platform/runtime.h"
#include "bench/base_demo.h"
#include "platform/database.h"
#include "platform/database_backend.h"
#include "platform/report_engine/fuente_conexion.h"
#include "platform/report_engine/motor_reportes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* kListados[] = {"Rp_VIAJE_RESUMIDOP", "Rp_VIAJE_CONSOLIDADOP", "Rp_VIAJE_DETALLADOP"};

// ---- the two programs (run as child processes) -----------------------------------------------

int Programa(const QString& listado, const QString& base, const QString& carpeta) {
    db::Connection cnn;
    cnn.Open(QStringLiteral("Server=sqlite;Database=") + base);
    rpt::RegistroFuentes::Instancia().Registrar(QStringLiteral("Bench"), std::make_shared<rpt::FuenteConexion>(cnn));
    MotorReportes m;
    m.CarpetaPrograma = QStringLiteral(REPARTOS_SOURCE_DIR "/demo");
    m.MostrarErrores = false;
    m.DestinoImpresion = MotorReportes::DestinoArchivo;
    const QString guardado = QDir(carpeta).filePath(QStringLiteral("programa.rpt"));
    m.AsignaPropiedad(QStringLiteral("PrintFileName"), guardado);
    m.AsignaPropiedad(QStringLiteral("PrintFileType"), 7);
    if (!m.Imprimir(listado, {QString()}, QString(), QStringLiteral("DSN=Bench; UID=sa; PWD=x"),
                    QStringLiteral("NombreEmpresa = 'Distribuidora S.A.'"))) {
        std::fprintf(stderr, "%s\n", qPrintable(m.UltimoError().Description));
        return 1;
    }
    rpt::ExportarReporte(guardado, QDir(carpeta).filePath(QStringLiteral("programa.pdf")), 31);
    std::printf("%d\n", m.PaginasUltimoReporte());
    return 0;
}

// Lines at fixed positions, in millimetres as the templates give them.
class Hoja {
public:
    Hoja(const QString& ruta, const QString& titulo, std::vector<std::pair<double, QString>> columnas)
        : w_(ruta), titulo_(titulo), columnas_(std::move(columnas)) {
        w_.setPageSize(QPageSize(QPageSize::A4));
        w_.setPageMargins(QMarginsF(0, 0, 0, 0));
        p_.begin(&w_);
        p_.scale(w_.logicalDpiX() / 25.4, w_.logicalDpiY() / 25.4);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(8 * 25.4 / w_.logicalDpiY());
        p_.setFont(f);
        encabezado();
    }
    ~Hoja() { p_.end(); }
    void Texto(double x, double dy, const QString& s) { p_.drawText(QPointF(10 + x, y_ + dy + 3), s); }
    // Room for a band of `alto` mm, or a new page.
    void Banda(double alto) {
        if (y_ + alto > 281) {
            pie();
            w_.newPage();
            encabezado();
        }
    }
    void Avanzar(double alto) { y_ += alto; }
    double Y() const { return y_; }
    int Paginas() const { return paginas_; }
    void Terminar() { pie(); }
private:
    void encabezado() {
        ++paginas_;
        y_ = 10;
        // The template's page header: company, print date and time, page, title, column titles.
        Texto(0, 0, QStringLiteral("Distribuidora S.A."));
        Texto(135, 0, QStringLiteral("Fecha: 16/12/2026"));
        Texto(135, 4, QStringLiteral("Hora: 09:15:00"));
        Texto(135, 8, QStringLiteral("Página %1").arg(paginas_));
        Texto(0, 18, titulo_);
        p_.drawLine(QPointF(10, y_ + 29), QPointF(200, y_ + 29));
        for (const auto& c : columnas_) Texto(c.first, 30, c.second);
        p_.drawLine(QPointF(10, y_ + 35), QPointF(200, y_ + 35));
        y_ = 46;
    }
    void pie() {
        p_.drawLine(QPointF(10, 281.5), QPointF(200, 281.5));
        p_.drawText(QPointF(10, 285.5), QStringLiteral("Repartos Pendientes"));
        p_.drawText(QPointF(145, 285.5), QStringLiteral("Página %1").arg(paginas_));
    }
    QPdfWriter w_;
    QPainter p_;
    QString titulo_;
    std::vector<std::pair<double, QString>> columnas_;
    double y_ = 0;
    int paginas_ = 0;
};

QString Col(sqlite3_stmt* st, int i) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
}
QString Dia(const QString& iso) { return iso.mid(8, 2) + QLatin1Char('/') + iso.mid(5, 2) + QLatin1Char('/') + iso.left(4); }
QString Importe(double d) { return QString::number(d, 'f', 2); }

int Directo(const QString& listado, const QString& base, const QString& carpeta) {
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(base.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    db::RegistrarFuncionesSQLite(h);  // the schema's collation
    const bool consolidado = listado.contains(QLatin1String("CONSOLIDADO"));
    const bool detallado = listado.contains(QLatin1String("DETALLADO"));
    const char* sql = consolidado
        ? "SELECT v_mv_cpte.chofer, v_mv_cpte.NombreChofer, v_mv_cpte.FechaEstInicio, v_mv_cpteitems.Articulo, "
          "v_mv_cpteitems.Descripcion, v_mv_cpteitems.Unidad, v_mv_cpteitems.Cantidad FROM v_mv_cpteitems INNER JOIN v_mv_cpte "
          "ON v_mv_cpte.TC = v_mv_cpteitems.TC AND v_mv_cpte.IDCOMPROBANTE = v_mv_cpteitems.IDCOMPROBANTE "
          "AND v_mv_cpte.IDCOMPLEMENTO = v_mv_cpteitems.IDCOMPLEMENTO WHERE v_mv_cpte.EstadoReparto = 'PENDIENTE' "
          "ORDER BY v_mv_cpte.chofer, substr(v_mv_cpte.FechaEstInicio,1,10), v_mv_cpteitems.Articulo"
        : "SELECT chofer, NombreChofer, FechaEstInicio, TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, Cuenta, RazonSocial, Localidad, "
          "Bultos, Importe, Domicilio, Telefono FROM v_mv_cpte WHERE EstadoReparto = 'PENDIENTE' "
          "ORDER BY chofer, substr(FechaEstInicio,1,10), FechaEstInicio, TC, IDCOMPROBANTE";
    sqlite3_stmt* st = nullptr;
    sqlite3_stmt* items = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK) return 2;
    if (detallado &&
        sqlite3_prepare_v2(h, "SELECT Item, Articulo, Descripcion, Cantidad, Unidad, PrecioUnitario, Importe FROM v_mv_cpteitems "
                              "WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ? ORDER BY Item", -1, &items, nullptr) != SQLITE_OK)
        return 2;
    std::vector<std::pair<double, QString>> columnas;
    if (consolidado) columnas = {{4, QStringLiteral("Artículo")}, {45, QStringLiteral("Descripción")}, {134, QStringLiteral("Unidad")}, {150, QStringLiteral("Cantidad a cargar")}};
    else if (detallado) columnas = {{0, QStringLiteral("Comprobante")}, {37, QStringLiteral("Fecha")}, {55, QStringLiteral("Cliente")}, {69, QStringLiteral("Razón social")}, {152, QStringLiteral("Importe")}};
    else columnas = {{0, QStringLiteral("Comprobante")}, {34, QStringLiteral("Fecha")}, {52, QStringLiteral("Cliente")}, {67, QStringLiteral("Razón social")},
                     {110, QStringLiteral("Localidad")}, {133, QStringLiteral("Bultos")}, {152, QStringLiteral("Importe")}};
    Hoja hoja(QDir(carpeta).filePath(QStringLiteral("directo.pdf")), QStringLiteral("Repartos Pendientes"), columnas);
    QString chofer, dia, articulo;
    bool primera = true;
    double cantidad = 0, importeDia = 0;
    qint64 cuentaDia = 0;
    QString artDesc, artUnidad;
    auto cierraArticulo = [&] {
        if (articulo.isEmpty()) return;
        hoja.Banda(4.2);
        hoja.Texto(4, 0, articulo);
        hoja.Texto(45, 0, artDesc);
        hoja.Texto(134, 0, artUnidad);
        hoja.Texto(150, 0, QString::number(cantidad, 'f', 2));
        hoja.Avanzar(4.2);
        articulo.clear();
    };
    auto cierraDia = [&] {
        if (consolidado) { cierraArticulo(); hoja.Banda(3); hoja.Avanzar(3); return; }
        hoja.Banda(6);
        hoja.Texto(4, 0.5, QStringLiteral("Total del día ") + Dia(dia));
        hoja.Texto(67, 0.5, QStringLiteral("Comprobantes: %1").arg(cuentaDia));
        hoja.Texto(152, 0.5, Importe(importeDia));
        hoja.Avanzar(6);
    };
    double importeChofer = 0;
    qint64 cuentaChofer = 0;
    auto cierraChofer = [&] {
        hoja.Banda(8);
        hoja.Texto(0, 1.5, QStringLiteral("Total chofer"));
        hoja.Texto(31, 1.5, chofer);
        hoja.Texto(67, 1.5, QStringLiteral("Comprobantes: %1").arg(cuentaChofer));
        hoja.Texto(152, 1.5, Importe(importeChofer));
        hoja.Avanzar(8);
        cuentaChofer = 0;
        importeChofer = 0;
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString ch = Col(st, 0);
        const QString d = Col(st, 2).left(10);
        if (primera || ch != chofer) {
            if (!primera) { cierraDia(); cierraChofer(); }
            chofer = ch;
            hoja.Banda(6 + 5 + 4.2);
            hoja.Texto(0, 1, QStringLiteral("Chofer:"));
            hoja.Texto(15, 1, ch.trimmed());
            hoja.Texto(28, 1, Col(st, 1));
            hoja.Avanzar(6);
            dia.clear();
        }
        if (d != dia) {
            if (!dia.isEmpty()) cierraDia();
            dia = d;
            cuentaDia = 0;
            importeDia = 0;
            hoja.Banda(5 + 4.2);
            hoja.Texto(4, 0.5, QStringLiteral("Entrega comprometida:"));
            hoja.Texto(40, 0.5, Dia(d));
            hoja.Avanzar(5);
        }
        primera = false;
        if (consolidado) {
            const QString a = Col(st, 3);
            if (a != articulo) {
                cierraArticulo();
                articulo = a;
                artDesc = Col(st, 4);
                artUnidad = Col(st, 5);
                cantidad = 0;
            }
            cantidad += sqlite3_column_double(st, 6);
            continue;
        }
        ++cuentaDia;
        ++cuentaChofer;
        importeDia += sqlite3_column_double(st, 11);
        importeChofer += sqlite3_column_double(st, 11);
        const double alto = detallado ? 11 : 4.2;
        hoja.Banda(alto);
        const double y0 = hoja.Y();
        hoja.Texto(0, detallado ? 1 : 0, Col(st, 3).trimmed());
        hoja.Texto(9, detallado ? 1 : 0, Col(st, 4));
        hoja.Texto(detallado ? 37 : 34, detallado ? 1 : 0, Dia(Col(st, 6)));
        hoja.Texto(detallado ? 55 : 52, detallado ? 1 : 0, Col(st, 7));
        hoja.Texto(detallado ? 69 : 67, detallado ? 1 : 0, Col(st, 8));
        hoja.Texto(152, detallado ? 1 : 0, Importe(sqlite3_column_double(st, 11)));
        if (!detallado) {
            hoja.Texto(110, 0, Col(st, 9));
            hoja.Texto(133, 0, QString::number(sqlite3_column_int(st, 10)));
            hoja.Avanzar(alto);
            continue;
        }
        hoja.Texto(9, 5, Col(st, 12));
        hoja.Texto(110, 5, Col(st, 9));
        hoja.Texto(156, 5, Col(st, 13));
        // The voucher's items: one statement, bound again per voucher.
        sqlite3_reset(items);
        sqlite3_bind_text(items, 1, reinterpret_cast<const char*>(sqlite3_column_text(st, 3)), sqlite3_column_bytes(st, 3), SQLITE_TRANSIENT);
        sqlite3_bind_text(items, 2, reinterpret_cast<const char*>(sqlite3_column_text(st, 4)), sqlite3_column_bytes(st, 4), SQLITE_TRANSIENT);
        sqlite3_bind_int64(items, 3, sqlite3_column_int64(st, 5));
        const int pagina = hoja.Paginas();
        hoja.Avanzar(9);
        bool hay = false;
        while (sqlite3_step(items) == SQLITE_ROW) {
            if (!hay) {
                hoja.Banda(4);
                hoja.Texto(9, 0, QStringLiteral("Ítem   Artículo   Descripción   Cantidad   Unidad   Precio   Importe"));
                hoja.Avanzar(4);
                hay = true;
            }
            hoja.Banda(3.8);
            hoja.Texto(9, 0, QString::number(sqlite3_column_int(items, 0)));
            hoja.Texto(18, 0, Col(items, 1));
            hoja.Texto(45, 0, Col(items, 2));
            hoja.Texto(94, 0, QString::number(sqlite3_column_double(items, 3), 'f', 2));
            hoja.Texto(122, 0, Col(items, 4));
            hoja.Texto(133, 0, Importe(sqlite3_column_double(items, 5)));
            hoja.Texto(161, 0, Importe(sqlite3_column_double(items, 6)));
            hoja.Avanzar(3.8);
        }
        if (hay) { hoja.Banda(2); hoja.Avanzar(2); }
        // Where the items ended, or the band's own end on its page.
        if (hoja.Paginas() == pagina) hoja.Avanzar(std::max(0.0, y0 + alto - hoja.Y()));
    }
    if (!primera) { cierraDia(); cierraChofer(); }
    hoja.Banda(10);
    hoja.Texto(0, 2.5, QStringLiteral("Total general"));
    hoja.Terminar();
    std::printf("%d\n", hoja.Paginas());
    sqlite3_finalize(items);
    sqlite3_finalize(st);
    sqlite3_close(h);
    return 0;
}

// ---- the measuring parent ----------------------------------------------------------------------

struct Corrida {
    double segundos = 0;
    double picoMiB = 0;
    int paginas = 0;
};

// One whole process: wall time, peak resident memory, pages it printed.
Corrida Correr(const QString& modo, const QString& listado, const QString& base) {
    QTemporaryDir carpeta;
    int tubo[2];
    if (pipe(tubo) != 0) std::abort();
    const QByteArray exe = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray a1 = "--solo=" + modo.toUtf8(), a2 = "--listado=" + listado.toUtf8(), a3 = "--base=" + QFile::encodeName(base),
                     a4 = "--carpeta=" + QFile::encodeName(carpeta.path());
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(tubo[1], 1);
        close(tubo[0]);
        execl(exe.constData(), exe.constData(), a1.constData(), a2.constData(), a3.constData(), a4.constData(), nullptr);
        _exit(127);
    }
    close(tubo[1]);
    QByteArray salida;
    char buf[256];
    ssize_t n;
    while ((n = read(tubo[0], buf, sizeof buf)) > 0) salida.append(buf, n);
    close(tubo[0]);
    int estado = 0;
    rusage uso{};
    wait4(pid, &estado, 0, &uso);
    Corrida c;
    c.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c.picoMiB = uso.ru_maxrss / 1024.0;
    c.paginas = salida.trimmed().toInt();
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) c.paginas = -1;
    return c;
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Resultado {
    double programa = 0, directo = 0, picoPrograma = 0, picoDirecto = 0;
    int paginasPrograma = 0, paginasDirecto = 0;
};
std::map<std::pair<int, int>, Resultado> gResultados;  // (listing, vouchers)

void BM_Listado(benchmark::State& state) {
    const int listado = int(state.range(0));
    const int n = int(state.range(1));
    const QString base = bench::BaseDemo(n);
    std::vector<double> tp, td, mp, md;
    Corrida p, d;
    for (auto _ : state) {
        // Paired: the bare program and ours one after the other, under the same load.
        d = Correr(QStringLiteral("directo"), QString::fromLatin1(kListados[listado]), base);
        p = Correr(QStringLiteral("programa"), QString::fromLatin1(kListados[listado]), base);
        if (p.paginas < 0 || d.paginas < 0) {
            state.SkipWithError("a run failed");
            break;
        }
        tp.push_back(p.segundos);
        td.push_back(d.segundos);
        mp.push_back(p.picoMiB);
        md.push_back(d.picoMiB);
        state.SetIterationTime(p.segundos);
    }
    Resultado& r = gResultados[{listado, n}];
    r = {Mediana(tp), Mediana(td), *std::max_element(mp.begin(), mp.end()), *std::max_element(md.begin(), md.end()), p.paginas, d.paginas};
    state.counters["directo_s"] = r.directo;
    state.counters["razon"] = r.directo > 0 ? r.programa / r.directo : 0;
    state.counters["pico_MiB"] = r.picoPrograma;
    state.counters["pico_directo_MiB"] = r.picoDirecto;
    state.counters["paginas"] = r.paginasPrograma;
    state.counters["paginas_directo"] = r.paginasDirecto;
}

QString Argumento(int argc, char** argv, const char* nombre) {
    const QByteArray pre = QByteArray("--") + nombre + '=';
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith(pre)) return QString::fromLocal8Bit(argv[i] + pre.size());
    return QString();
}

}  // namespace

int main(int argc, char** argv) {
    rt::FijarZonaHorariaDelProceso();  // as the program's main
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString solo = Argumento(argc, argv, "solo");
    if (!solo.isEmpty()) {
        QApplication app(argc, argv);
        cableado::CableaPrograma();
        const QString listado = Argumento(argc, argv, "listado"), base = Argumento(argc, argv, "base"),
                      carpeta = Argumento(argc, argv, "carpeta");
        return solo == QLatin1String("programa") ? Programa(listado, base, carpeta) : Directo(listado, base, carpeta);
    }
    QApplication app(argc, argv);
    cableado::CableaPrograma();
    QString tamanos = Argumento(argc, argv, "comprobantes");
    if (tamanos.isEmpty()) tamanos = QStringLiteral("1000,10000,100000");
    bool millon = false;
    for (int i = 1; i < argc; ++i) millon = millon || QByteArray(argv[i]) == "--millon";
    if (millon) tamanos += QStringLiteral(",1000000");
    const QString r = Argumento(argc, argv, "rondas");
    const int rondas = r.isEmpty() ? 3 : std::max(1, r.toInt());
    // Google Benchmark sees only its own flags.
    std::vector<char*> args{argv[0]};
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--benchmark")) args.push_back(argv[i]);
    int n = int(args.size());
    for (const QString& t : tamanos.split(QLatin1Char(','), Qt::SkipEmptyParts))
        for (int l = 0; l < 3; ++l)
            benchmark::RegisterBenchmark(kListados[l], BM_Listado)->Args({l, t.toInt()})->UseManualTime()->Iterations(rondas)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nlistado                  comprobantes  programa/directo  meta        pico programa/directo (MiB)  páginas programa/directo\n");
    for (const auto& [k, v] : gResultados) {
        const double razon = v.directo > 0 ? v.programa / v.directo : 0;
        const double meta = k.second >= 1000000 ? 1.3 : 1.2;
        std::printf("%-24s %12d  %16.2f  <= %.1f %-4s %8.0f / %-8.0f (meta <= 2x: %s)  %d / %d%s\n", kListados[k.first], k.second, razon, meta,
                    k.second >= 100000 ? (razon <= meta ? "ok" : "NO") : "", v.picoPrograma, v.picoDirecto,
                    v.picoPrograma <= 2 * v.picoDirecto ? "ok" : "NO", v.paginasPrograma, v.paginasDirecto,
                    k.first == 2 ? (std::abs(v.paginasPrograma - v.paginasDirecto) <= 0.05 * v.paginasDirecto ? "  (meta 5%: ok)" : "  (meta 5%: NO)") : "");
    }
    return 0;
}
