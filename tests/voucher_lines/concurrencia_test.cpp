// Twenty workstations generating print lines into one SQLite database at once.
#include <QProcess>
#include <gtest/gtest.h>

#include "fixture.h"

using core::gSeccionIni;
using data::gBaseDatos;
using voucher_lines::GeneraAuxiliarComprobantes;

using namespace prueba_lineas;

namespace {

// Ten invoices of twenty items, with observations, in the fixture.
QString Facturas() {
    // Ten FC vouchers with ids of "0001", an 8-digit number and "A" (v=3 gives "000100000003A").
    // Each has 20 items with pipe-separated lots and series, plus an EN and a PP observation. TC
    // is stored padded as 'FC  '.
    QString sql;
    for (int v = 1; v <= 10; ++v) {
        const QString id = QStringLiteral("0001%1A").arg(v, 8, 10, QLatin1Char('0'));
        sql += Cpte(QStringLiteral("FC"), id, 1000 + v);
        for (int i = 1; i <= 20; ++i)
            sql += QStringLiteral("INSERT INTO MV_CPTEITEMS (TC, IDCOMPROBANTE, Item, Articulo, Descripcion, Cantidad, Unidad, "
                                  "PrecioUnitario, Importe, Nro_Lote, Nro_Serie) VALUES ('FC  ', '%1', %2, 'ART0001', 'Item %2 de %1', "
                                  "%2, 'UN', 10, %3, 'L%2|M%2', '1|0');\n").arg(id).arg(i).arg(i * 10);
        sql += QStringLiteral("INSERT INTO MV_CPTE_OBSERV (TC, IDCOMPROBANTE, Tipo_Obs, Observacion) VALUES "
                              "('FC  ', '%1', 'EN', 'Encabezado de %1'), ('FC  ', '%1', 'PP', 'Pie de %1');\n").arg(id);
    }
    return sql;
}

class Concurrencia : public BaseLineas {};

}  // namespace

TEST_F(Concurrencia, VeinteEstacionesCadaUnaConSusFilas) {
    Crea(Facturas());
    // The reference: one workstation alone.
    gSeccionIni = QStringLiteral("REFERENCIA|SOLA");
    QString tc = QStringLiteral("FC");
    GeneraAuxiliarComprobantes(tc, QString(), QString(), QString(), QStringLiteral("0"), 3, QString(), QString(), QString(),
                               QString(), QString(), QString(), QString(), false);
    const QString columnas = QStringLiteral("TC, TIPO, Seccion, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, COLUMNA2, COLUMNA4, COLUMNA6, "
                                            "COLUMNA8, Encabezado, PieDePagina, IMPORTEENLETRAS");
    auto filasDe = [&](const QString& clave) {
        return Filas(QStringLiteral("SELECT %1 FROM AUX_MV_CPTE WHERE USUARIO = '%2' ORDER BY ID").arg(columnas, clave));
    };
    const auto referencia = filasDe(gSeccionIni);
    // 26 rows per voucher, 260 in all, for the reference key.
    ASSERT_EQ(referencia.size(), 10 * (1 + 3 + 20 + 1 + 1));
    // Closing the connection leaves the database file to the helpers.
    gBaseDatos().Cnn().Close();   // the workers have the file to themselves

    std::vector<std::unique_ptr<QProcess>> procesos;
    // Twenty helpers, keyed PC-00|USUARIO to PC-19|USUARIO, each make three runs. Separate
    // channels keep the helper's standard error, which carries any box texts, readable below.
    for (int i = 0; i < 20; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(QStringLiteral(AYUDANTE_lineas_estacion), {ruta, QStringLiteral("PC-%1|USUARIO").arg(i, 2, 10, QLatin1Char('0')),
                                                             QStringLiteral("3")});
        procesos.push_back(std::move(p));
    }
    for (int i = 0; i < 20; ++i) {
        QProcess& p = *procesos[i];
        // Up to 240 s per helper. Exit code 0 means no box appeared, and otherwise its texts are
        // printed.
        ASSERT_TRUE(p.waitForFinished(240000)) << i;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << i;
        EXPECT_EQ(p.exitCode(), 0) << i << ": " << p.readAllStandardError().toStdString();
    }
    gBaseDatos().OpenServerADODB(false, 3, QString(), true, false);
    ASSERT_TRUE(gBaseDatos().gOpenFlag);
    // Each station must end with exactly the reference rows in ID order, although it ran three
    // times and wrote alongside nineteen others.
    for (int i = 0; i < 20; ++i) {
        const QString clave = QStringLiteral("PC-%1|USUARIO").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(filasDe(clave), referencia) << clave.toStdString();
    }
    // 21 × 260 = 5460: the reference plus twenty stations, with no rows left over from repeated
    // runs.
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE"))[0][0], QString::number(21 * referencia.size()));
}
