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
    rpt::RegistroFuentes::Instancia().Limpiar();
    rpt::RegistroFuentes::Instancia().RegistrarPredeterminada(fuente);

    // The view exists and unknown ones give no columns.
    EXPECT_TRUE(fuente->ColumnasDe(QStringLiteral("v_mv_cpte")).contains(QStringLiteral("FechaEstInicio"), Qt::CaseInsensitive));
    EXPECT_TRUE(fuente->ColumnasDe(QStringLiteral("no_existe")).isEmpty());

    MotorReportes motor;
    PrepararMotor(motor);
    motor.DestinoImpresion = MotorReportes::DestinoArchivo;
    motor.AsignaPropiedad(QStringLiteral("PrintFileType"), 31);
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
    rpt::RegistroFuentes::Instancia().Limpiar();
}
