// The report engine reading through the program's own connection: the demo
// schema's collation decides text comparisons, as on the suite's server.
#include "report_fixture.h"
#include "support/demo_database.h"

#include "platform/database.h"
#include "platform/report_engine/fuente_conexion.h"

using namespace prueba;

TEST(FuenteConexion, ReportReadsThroughTheOpenConnection) {
    QTemporaryDir dir;
    const QString cadena = CrearBaseDemo(dir.filePath(QStringLiteral("demo.db")), QStringLiteral(
        "INSERT INTO MA_CHOFERES (CODIGO, Apellido) VALUES ('5   ', 'Pérez Juan');"
        "INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, DOMICILIO, LOCALIDAD) VALUES"
        " ('C001', 'Almacén Ñandú', 'Mitre 10', 'Rosario'), ('C002', 'Kiosco Sol', 'Sarmiento 5', 'Funes');"
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, FechaEstInicio, Cuenta, chofer, EstadoReparto, Importe, Bultos) VALUES"
        " ('RM  ', '000100000001R', 0, '2026-12-01 00:00:00', '2026-12-10 17:30:00', 'C001', '5   ', 'PENDIENTE', 100, 1),"
        " ('RM  ', '000100000002R', 0, '2026-12-01 00:00:00', '2026-12-11 08:00:00', 'C002', '5   ', 'PENDIENTE', 200, 2);"));
    ASSERT_FALSE(cadena.isEmpty());
    db::Connection cnn;
    cnn.Open(cadena);
    auto fuente = std::make_shared<rpt::FuenteConexion>(cnn);
    servicios::De<rpt::RegistroFuentes>().Limpiar();
    servicios::De<rpt::RegistroFuentes>().RegistrarPredeterminada(fuente);

    // The view exists and unknown ones give no columns.
    EXPECT_TRUE(fuente->ColumnasDe(QStringLiteral("v_mv_cpte")).contains(QStringLiteral("FechaEstInicio"), Qt::CaseInsensitive));
    EXPECT_TRUE(fuente->ColumnasDe(QStringLiteral("no_existe")).isEmpty());

    MotorReportes motor;
    PrepararMotor(motor);
    motor.DestinoImpresion = MotorReportes::DestinoArchivo;
    motor.AsignaPropiedad(QStringLiteral("PrintFileType"), rpt::Numero(rpt::Formato::Pdf));
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    motor.AsignaPropiedad(QStringLiteral("PrintFileName"), pdf);
    // Lower-case code with trailing blanks and a whole-day upper date bound.
    ASSERT_TRUE(motor.Imprimir(QStringLiteral("Rp_VIAJE_RESUMIDOP"), {QString()},
                               QStringLiteral(" {v_mv_cpte.Cuenta} <= 'c001  ' AND  {v_mv_cpte.FechaEstInicio} <= Date(2026,12,10)"),
                               QStringLiteral("DSN=demo; UID=x; PWD=y")))
        << motor.UltimoError().Description.toStdString();
    const QString t = Simple(PaginasPdf(pdf).join(QChar('\n')));
    EXPECT_TRUE(t.contains(QStringLiteral("Almacén Ñandú"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Kiosco Sol")));
    servicios::De<rpt::RegistroFuentes>().Limpiar();
}

// The source reads its rows one by one from the database: dates come without a
// zone (the same day and time), other statements run while it is open, and a
// connection closed under it ends it with an error instead of a crash.
TEST(FuenteConexion, RowsStreamWithZonelessDatesAndSurviveAClosedConnection) {
    QTemporaryDir dir;
    const QString cadena = CrearBaseDemo(dir.filePath(QStringLiteral("demo.db")), QStringLiteral(
        "INSERT INTO MA_CHOFERES (CODIGO, Apellido) VALUES ('5   ', 'Pérez Juan'), ('6   ', 'Ríos Ana'), ('7   ', 'Sosa Luis');"
        "INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, DOMICILIO, LOCALIDAD) VALUES ('C001', 'Almacén Ñandú', 'Mitre 10', 'Rosario');"
        "INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, FechaEstInicio, Cuenta, chofer, EstadoReparto, Importe, Bultos) VALUES"
        " ('RM  ', '000100000001R', 0, '2026-12-01 00:00:00', '2026-12-10 17:30:00', 'C001', '5   ', 'PENDIENTE', 100, 1);"));
    ASSERT_FALSE(cadena.isEmpty());
    db::Connection cnn;
    cnn.Open(cadena);
    rpt::FuenteConexion fuente(cnn);

    auto c = fuente.Consultar(QStringLiteral("SELECT FechaEstInicio, Importe FROM mv_cpte WHERE TC = ?"), {QStringLiteral("rm")});
    EXPECT_EQ(c->Columnas(), QStringList({QStringLiteral("FechaEstInicio"), QStringLiteral("Importe")}));
    QVariantList fila;
    ASSERT_TRUE(c->Siguiente(fila));
    ASSERT_EQ(fila[0].metaType().id(), QMetaType::QDateTime);
    const QDateTime f = fila[0].toDateTime();
    EXPECT_EQ(f.timeSpec(), Qt::UTC);
    EXPECT_EQ(f.date(), QDate(2026, 12, 10));
    EXPECT_EQ(f.time(), QTime(17, 30));
    EXPECT_FALSE(c->Siguiente(fila));
    EXPECT_FALSE(c->Siguiente(fila));

    // A subreport's statement runs while the main one is half read.
    auto choferes = fuente.Consultar(QStringLiteral("SELECT CODIGO FROM ma_choferes ORDER BY CODIGO"), {});
    ASSERT_TRUE(choferes->Siguiente(fila));
    EXPECT_EQ(fila[0].toString().trimmed(), QStringLiteral("5"));
    auto otra = fuente.Consultar(QStringLiteral("SELECT Apellido FROM ma_choferes WHERE CODIGO = ?"), {QStringLiteral("7")});
    ASSERT_TRUE(otra->Siguiente(fila));
    EXPECT_EQ(fila[0].toString(), QStringLiteral("Sosa Luis"));
    ASSERT_TRUE(choferes->Siguiente(fila));
    EXPECT_EQ(fila[0].toString().trimmed(), QStringLiteral("6"));

    // A subreport's query, read again and again with other values (its
    // statement kept and bound anew), also while another run of it is open.
    const QString porCodigo = QStringLiteral("SELECT Apellido FROM ma_choferes WHERE CODIGO = ?");
    for (const auto& [codigo, apellido] : {std::pair{"5", "Pérez Juan"}, std::pair{"6", "Ríos Ana"}, std::pair{"7", "Sosa Luis"}}) {
        auto c1 = fuente.Consultar(porCodigo, {QString::fromUtf8(codigo)});
        auto c2 = fuente.Consultar(porCodigo, {QStringLiteral("5")});
        ASSERT_TRUE(c1->Siguiente(fila));
        EXPECT_EQ(fila[0].toString(), QString::fromUtf8(apellido));
        ASSERT_TRUE(c2->Siguiente(fila));
        EXPECT_EQ(fila[0].toString(), QStringLiteral("Pérez Juan"));
        EXPECT_FALSE(c1->Siguiente(fila));
    }

    // A broken statement is a clear error when it is opened.
    EXPECT_THROW(fuente.Consultar(QStringLiteral("SELECT nada FROM no_existe"), {}), rt::ErrorEjecucion);

    cnn.Close();
    EXPECT_THROW(choferes->Siguiente(fila), rt::ErrorEjecucion);
}
