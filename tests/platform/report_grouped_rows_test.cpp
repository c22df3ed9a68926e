// A report that prints nothing of a row but what its groups show, count and
// sum gets its rows grouped by the database: its pages are those of the rows
// read one by one, also when laid out again from the saved report; any other
// report reads its rows one by one.
#include "platform/report_engine/trabajo_reporte.h"
#include "report_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using namespace prueba;

const QString kConsolidado = QStringLiteral(REPARTOS_SOURCE_DIR "/demo/reports/Rp_VIAJE_CONSOLIDADOP.rpt");

// The program's source as a database that cannot group with free columns.
class FilaPorFila : public rpt::FuenteDatos {
public:
    explicit FilaPorFila(std::shared_ptr<rpt::FuenteDatos> f) : f_(std::move(f)) {}
    std::unique_ptr<rpt::CursorDatos> Consultar(const QString& sql, const QVariantList& p) override { return f_->Consultar(sql, p); }
    QStringList ColumnasDe(const QString& vista) override { return f_->ColumnasDe(vista); }
    QString SoloFecha(const QString& e) const override { return f_->SoloFecha(e); }
private:
    std::shared_ptr<rpt::FuenteDatos> f_;
};

// Every text of every page with its place; the print's date and time apart.
class Textos : public rpt::SalidaPaginas {
public:
    void AgregarPagina(const rpt::Pagina& p, int n, int total) override {
        for (const auto& it : p.items) {
            const QString t = it.TextoFinal(n, total);
            if (t.isEmpty() || t.startsWith(QLatin1String("Fecha: ")) || t.startsWith(QLatin1String("Hora: "))) continue;
            lineas << QStringLiteral("%1 %2,%3 %4").arg(n).arg(it.r.x(), 0, 'f', 2).arg(it.r.y(), 0, 'f', 2).arg(t);
        }
    }
    QStringList lineas;
};

struct Corrida {
    bool agrupadas = false;
    int paginas = 0;
    QStringList lineas;
};

// The print through the saved report (the first pass records it, the second
// lays it out again), as every destination gets it.
Corrida Imprimir(const QString& plantilla, const QString& dsn, const QStringList& orden = {}) {
    QTemporaryDir dir;
    rpt::TrabajoReporte tr(plantilla, [](const QString&) { return QString(); }, dir.path(), FormulasEmpresa());
    tr.Consultar(dsn, QString(), orden);
    Corrida c;
    c.agrupadas = tr.Datos().filasAgrupadas;
    const QString ruta = dir.filePath(QStringLiteral("guardado.rpt"));
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    c.paginas = rpt::PrimeraPasada(tr, f, nullptr);
    f.close();
    rpt::DatosGuardados g(ruta);
    EXPECT_EQ(g.Cabecera().filasAgrupadas, c.agrupadas);
    Textos textos;
    EXPECT_EQ(rpt::Renderizar(rpt::TrabajoGuardado(g, ruta), ruta, c.paginas, textos), c.paginas);
    c.lineas = textos.lineas;
    return c;
}

// More rows of one driver, day and article (different times of the day,
// figures with decimals), enough groups to fill more than one page.
void MasFilas(QSqlDatabase& db) {
    QStringList cptes, items;
    for (int i = 0; i < 60; ++i) {
        const QString id = QStringLiteral("0009%1X").arg(i, 8, 10, QLatin1Char('0'));
        const QString chofer = i % 3 ? QStringLiteral("5   ") : QStringLiteral("12  ");
        cptes << QStringLiteral("('FC  ', '%1', 0, '2024-05-20 00:00:00', '2024-06-%2 %3:15:00', 'C001', '%4', '1   ', 'PENDIENTE', 10, 1)")
                     .arg(id).arg(1 + i % 4, 2, 10, QLatin1Char('0')).arg(8 + i % 9, 2, 10, QLatin1Char('0')).arg(chofer);
        for (int k = 0; k < 1 + i % 3; ++k)
            items << QStringLiteral("('FC  ', '%1', 0, %2, 'ART-%3', 'Artículo %3', %4, 'UN', 1, 1)")
                         .arg(id).arg(k + 1).arg(100 + (i * 7 + k) % 23).arg(0.25 * (1 + (i + k) % 5));
    }
    Ejecutar(db, QStringLiteral("INSERT INTO mv_cpte ") + kColumnasCpte + QStringLiteral(" VALUES ") + cptes.join(QLatin1Char(',')));
    Ejecutar(db, QStringLiteral("INSERT INTO mv_cpteitems (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Item, Articulo, Descripcion, Cantidad, "
                                "Unidad, PrecioUnitario, Importe) VALUES ") + items.join(QLatin1Char(',')));
}

}  // namespace

TEST(FilasAgrupadas, SamePagesAsRowByRowThroughTheSavedReport) {
    BaseReportes base;
    MasFilas(base.Db());
    servicios::De<rpt::RegistroFuentes>().Registrar(QStringLiteral("FilaPorFila"), std::make_shared<FilaPorFila>(base.Fuente()));
    const Corrida agrupada = Imprimir(kConsolidado, kDsn);
    const Corrida filas = Imprimir(kConsolidado, QStringLiteral("DSN=FilaPorFila"));
    EXPECT_TRUE(agrupada.agrupadas);
    EXPECT_FALSE(filas.agrupadas);
    EXPECT_GT(filas.paginas, 1);
    EXPECT_EQ(agrupada.paginas, filas.paginas);
    EXPECT_EQ(agrupada.lineas, filas.lineas);
    // The report's count is every pending item (6 of the fixture but one delivered, 120 added).
    EXPECT_TRUE(agrupada.lineas.filter(QStringLiteral("Ítems: 125")).size() == 1) << agrupada.lineas.join(QLatin1Char('\n')).toStdString();
}

TEST(FilasAgrupadas, OnlyWhenNothingOfARowButItsGroupsIsPrinted) {
    BaseReportes base;
    QTemporaryDir dir;
    QJsonObject original = QJsonDocument::fromJson(rpt::LeerArchivoReporte(kConsolidado)).object();
    // Changes to the template: the article footer gets one more element, or the detail is shown.
    const auto conElemento = [&](const QJsonObject& e) {
        QJsonObject o = original;
        QJsonArray grupos = o[QStringLiteral("grupos")].toArray();
        QJsonObject g = grupos[2].toObject(), pie = g[QStringLiteral("pie")].toObject();
        QJsonArray elementos = pie[QStringLiteral("elementos")].toArray();
        elementos.append(e);
        pie[QStringLiteral("elementos")] = elementos;
        g[QStringLiteral("pie")] = pie;
        grupos[2] = g;
        o[QStringLiteral("grupos")] = grupos;
        return o;
    };
    QJsonObject conDetalle = original;
    QJsonObject detalle = conDetalle[QStringLiteral("detalle")].toObject();
    detalle[QStringLiteral("oculta")] = false;
    conDetalle[QStringLiteral("detalle")] = detalle;
    const QJsonObject resumen{{QStringLiteral("tipo"), QStringLiteral("resumen")}, {QStringLiteral("x"), 0}, {QStringLiteral("y"), 0},
                              {QStringLiteral("ancho"), 10}, {QStringLiteral("campo"), QStringLiteral("v_mv_cpteitems.Cantidad")}};
    QJsonObject promedio = resumen, cuenta = resumen;
    promedio[QStringLiteral("funcion")] = QStringLiteral("promedio");
    cuenta[QStringLiteral("funcion")] = QStringLiteral("cuenta");
    const QJsonObject registro{{QStringLiteral("tipo"), QStringLiteral("especial")}, {QStringLiteral("x"), 0}, {QStringLiteral("y"), 0},
                               {QStringLiteral("ancho"), 10}, {QStringLiteral("valor"), QStringLiteral("numeroRegistro")}};
    struct Caso {
        const char* nombre;
        QJsonObject plantilla;
        QStringList orden;
        bool agrupadas;
    };
    const Caso casos[] = {
        {"as it is", original, {}, true},
        {"another count", conElemento(cuenta), {}, true},
        {"the detail shown", conDetalle, {}, false},
        {"an average", conElemento(promedio), {}, false},
        {"the row number", conElemento(registro), {}, false},
        {"a sort within the groups", original, {QStringLiteral("-{v_mv_cpteitems.Cantidad}")}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = dir.filePath(QStringLiteral("Rp_Prueba.rpt"));
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(c.plantilla).toJson());
        f.close();
        const Corrida r = Imprimir(ruta, kDsn, c.orden);
        EXPECT_EQ(r.agrupadas, c.agrupadas);
        EXPECT_EQ(r.paginas, 1);
    }
}
