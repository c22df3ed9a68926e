// The demo database: its view contract, read through the database layer.
#include "platform/database.h"
#include "support/demo_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// GenerarBaseDemo runs the generator script and returns an empty string when it cannot run it,
// which the assertion below reports.
TEST(BaseDemo, VistasDelContratoConDatosGenerados) {
    QTemporaryDir dir;
    const QString cadena = prueba::GenerarBaseDemo(dir.filePath("demo.db"), 150);
    ASSERT_FALSE(cadena.isEmpty()) << "No se pudo ejecutar /usr/bin/python3 demo/generate_demo.py";
    db::Connection cn;
    cn.Open(cadena);
    db::Recordset rs;
    // The SQL Server forms here (TOP, with(nolock)) must run on the demo file, and 'pendiente '
    // must match the stored "PENDIENTE" read below, so the match ignores case and trailing blanks.
    rs.Open("SELECT TOP 5 * FROM v_mv_cpte with(nolock) WHERE EstadoReparto = 'pendiente ' ORDER BY FechaEstInicio", cn);
    ASSERT_FALSE(rs.Eof());
    // Each contract column has to resolve by name, because rs(c) throws for a name it cannot find.
    for (const char* c : {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "Fecha", "FechaEstInicio", "Cuenta", "RazonSocial", "Domicilio",
                          "Localidad", "Telefono", "chofer", "NombreChofer", "UNEGOCIO", "EstadoReparto", "Importe", "Bultos"})
        EXPECT_NO_THROW(rs(c)) << c;
    // Fixed widths survive the views: TC and chofer come back as 4 characters and IDCOMPROBANTE as
    // 13.
    EXPECT_EQ(rs("TC").Value().toString().size(), 4);
    EXPECT_EQ(rs("IDCOMPROBANTE").Value().toString().size(), 13);
    EXPECT_EQ(rs("chofer").Value().toString().size(), 4);
    EXPECT_EQ(rs("FechaEstInicio").Value().typeId(), QMetaType::QDateTime);
    EXPECT_EQ(rs("EstadoReparto").Value().toString(), "PENDIENTE");
    EXPECT_GT(rs("Importe").Value().toDouble(), 0.0);
    // The first row's key is reused for the item view; TC is trimmed before it goes into the
    // literal, and the padded id is used as read.
    const QString tc = rs("TC").Value().toString(), id = rs("IDCOMPROBANTE").Value().toString();
    rs.Close();

    // The key is pasted into the SQL rather than bound, so a quote inside the values would break
    // this statement.
    rs.Open("SELECT * FROM v_mv_cpteitems WHERE TC = '" + tc.trimmed() + "' AND IDCOMPROBANTE = '" + id + "' ORDER BY Item", cn);
    ASSERT_FALSE(rs.Eof());
    for (const char* c : {"Item", "Articulo", "Descripcion", "Cantidad", "Unidad", "PrecioUnitario", "Importe", "chofer",
                          "FechaEstInicio", "Cuenta", "RazonSocial", "EstadoReparto"})
        EXPECT_NO_THROW(rs(c)) << c;
    rs.Close();

    // a driver code entered without padding finds the padded one
    rs.Open("SELECT COUNT(*) AS N FROM v_mv_cpte WHERE chofer = '1'", cn);
    // Codes are stored padded, so the count is above zero only if the comparison ignores the
    // trailing blanks.
    EXPECT_GT(rs("N").Value().toInt(), 0);
    rs.Close();
    // The double blank before WHERE and the lower-case key must not matter.
    rs.Open("SELECT Valor FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'nombre'", cn);
    EXPECT_EQ(rs("Valor").Value().toString(), QString::fromUtf8("Maderera Los Álamos S.R.L."));
    rs.Close();

    // the statistics database lies beside the main one
    const QString previa = db::AjustesBaseDatos().carpetaBaseDatos;
    db::AjustesBaseDatos().carpetaBaseDatos = dir.path();
    db::Connection zq;
    // Server=sqlite selects the SQLite backend, and a bare Database name is looked up in
    // carpetaBaseDatos.
    zq.Open("PROVIDER=SQLOLEDB;Server=sqlite;Database =ZQ_ESTADISTICAS;UId=ZQ_ESTADISTICAS;Pwd=x;");
    zq.setDefaultDatabase("ZQ_ESTADISTICAS");
    // The column requested as VALOR is read back as Valor, because field names match without
    // regard to case.
    rs.Open("SELECT VALOR, valoraux FROM TA_CONFIGURACION with(nolock)  WHERE CLAVE = 'TimeOut'", zq);
    EXPECT_EQ(rs("Valor").Value().toString(), "360");
    db::AjustesBaseDatos().carpetaBaseDatos = previa;
}

// A day/month/two-digit-year text written inside a batch must be stored as a date, so it reads
// back as 16 Dec 2026 08:15 and a dd/mm/yyyy comparison finds it.
TEST(BaseDemo, FechaEscritaComoTextoSeGuardaComoFecha) {
    QTemporaryDir dir;
    db::Connection cn;
    cn.Open(prueba::CrearBaseDemo(dir.filePath("acceso.db")));
    // Carriage returns separate the statements; the transaction begun here stays open until the
    // COMMIT in the next Execute.
    cn.Execute("BEGIN TRANSACTION \r\r\rINSERT INTO Control_Acceso (Maquina,Usuario,Formulario,Tarea,Ingreso,NombreUsuario) "
               "VALUES ('PC1','OPER1','REPARTOSPENDIENTES','REPARTOS PENDIENTES','16/12/26 08:15','oper1')\r");
    cn.Execute("COMMIT TRANSACTION");
    db::Recordset rs;
    rs.Open("select  top 1 * from Control_Acceso  with(nolock) WHERE Ingreso >= '16/12/2026'", cn);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs("Ingreso").Value().toDateTime(), QDateTime(QDate(2026, 12, 16), QTime(8, 15)));
}

TEST(BaseDemo, EsquemaVacioParaFixtures) {
    QTemporaryDir dir;
    // The optional SQL runs after the empty schema, which leaves only the fixture rows in the
    // file.
    const QString cadena = prueba::CrearBaseDemo(dir.filePath("vacia.db"),
                                                 "INSERT INTO MA_CHOFERES (CODIGO, Apellido) VALUES ('7   ', 'Pérez, Juan');");
    db::Connection cn;
    cn.Open(cadena);
    db::Recordset rs;
    // '7   ' is stored padded, so the match depends on the lTRIM/rTRIM spelling being accepted.
    rs.Open("SELECT Apellido FROM MA_CHOFERES WHERE lTRIM(rTRIM(CODIGO)) = '7'", cn);
    EXPECT_EQ(rs("Apellido").Value().toString(), QString::fromUtf8("Pérez, Juan"));
}
