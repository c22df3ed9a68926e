// The lookups the report form and the other callers make, over the demo
// database through the program-wide database object.
#include "core/globales.h"
#include "app/cableado.h"
#include "support/servicios_prueba.h"
#include "data/db_dll.h"
#include "lookup/acceso_consultas.h"
#include "lookup/def_qconsulta.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "support/base_global.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using data::Ajustes, data::gBaseDatos;
using lookup::CreaMascarasConsultas, lookup::Lib_FrmCons3, lookup::gConsulta;

namespace {

// Several names carry an apostrophe, and client C005 has Dada_De_Baja 1. V_MV_FALTANTES is created
// empty for the stock-shortage tests.
const char* kDatos = R"(
INSERT INTO MA_CHOFERES (CODIGO, Apellido, DNI, Telefono, Patente, Activo) VALUES
 ('0001','Pérez','20111222','011-4444','AB123CD',1), ('0002','García','21333444','011-5555','AC456EF',1),
 ('0003','Gómez','22555666','011-6666','AD789GH',1), ('0004','O''Connor','23777888','011-7777','AE012IJ',1);
INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CONTACTO, Dada_De_Baja) VALUES
 ('C001','Almacén Sur','Ana',0), ('C002','D''Angelo Hnos','Bruno',0), ('C003','Distribuidora Norte','Ceci',0),
 ('C004','Zapatería Oeste','Dani',0), ('C005','Baja SA','Eva',1);
INSERT INTO MA_ARTICULOS (CODIGO, DESCRIPCION, SUSPENDIDO) VALUES ('A1','Lápiz azul',0), ('A2','Goma O''Brien',0);
CREATE TABLE V_MV_FALTANTES (FechaHora VARCHAR(30), IdArticulo VARCHAR(25), Descripcion VARCHAR(100), Usuario VARCHAR(30));
)";

class ConsultaDemo : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh demo database in its own temporary folder.
        ruta = QDir(dir.path()).filePath(QStringLiteral("demo.db"));
        ASSERT_FALSE(prueba::CrearBaseDemo(ruta, QString::fromUtf8(kDatos)).isEmpty());
        ASSERT_TRUE(prueba::ConectaBaseGlobal(ruta));
        // The program folder points at the temporary folder. The locked-database test reads
        // ZQERR.LOG from there.
        qputenv("REPARTOS_CARPETA_PROGRAMA", QDir::toNativeSeparators(dir.path()).toLocal8Bit());
        // Every setting read through Ajustes answers a single space.
        servicios::Registra<Ajustes>(std::make_shared<prueba::AjustesDe>([](const QString&) { return QStringLiteral(" "); }));
        // Cleared so that a value left by another test does not reach the controller. Lookups here
        // go through the database connected above.
        gConsulta().gConnString.clear();
        gConsulta().gRutaMascaraConsultas = QDir(dir.path()).filePath(QStringLiteral("consultas.qrk"));
        gConsulta().gUsarMascarasConsultas = true;
        // The definition file is written into the temporary folder before Class_Initialize runs.
        CreaMascarasConsultas();
        gConsulta().Class_Initialize();
    }
    void TearDown() override {
        // Undoes SetUp: disconnects the database, rewires the program after the Ajustes
        // registration made in SetUp, and unsets the folder variable.
        prueba::DesconectaBaseGlobal();
        app::CableaPrograma();
        qunsetenv("REPARTOS_CARPETA_PROGRAMA");
    }
    static QTableView* grilla(QDialog& f) { return f.findChild<QTableView*>(QStringLiteral("ListView1")); }
    // Finds the visible box whose DataField property names the field, compared without regard to
    // case. Returns null if there is none.
    static QLineEdit* cuadro(QDialog& f, const QString& campo) {
        for (auto* c : f.findChildren<QLineEdit*>())
            if (c->isVisibleTo(&f) && c->property("DataField").toString().compare(campo, Qt::CaseInsensitive) == 0) return c;
        return nullptr;
    }

    QTemporaryDir dir;
    QString ruta;
    dlg::Respondedor r;
};

}  // namespace

TEST_F(ConsultaDemo, CampoChoferDelReporte) {
    r.AtiendeModal([](QDialog& f) {
        f.show();
        // All four drivers are loaded.
        EXPECT_EQ(grilla(f)->model()->rowCount(), 4);
        QLineEdit* apellido = cuadro(f, QStringLiteral("Apellido"));
        EXPECT_NE(apellido, nullptr);
        if (!apellido) return f.result();
        // "g" followed by "Ó" makes "gÓ", which must match Gómez.
        QTest::keyClicks(apellido, QStringLiteral("g"));
        apellido->insert(QStringLiteral("Ó"));  // any letter case, accents too: Gómez
        QTest::keyClick(grilla(f), Qt::Key_Return);
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("CODIGO");
    gConsulta().ConsultaSearch(QStringLiteral("MA_choferes"));
    EXPECT_EQ(gConsulta().ValorDevuelto.trimmed(), QStringLiteral("0003"));

    // Escape gives an empty value, and neither lookup shows a message box.
    r.AtiendeModal([](QDialog& f) { QTest::keyClick(grilla(f), Qt::Key_Escape); return f.result(); });
    gConsulta().CampoDevuelto = QStringLiteral("CODIGO");
    gConsulta().ConsultaSearch(QStringLiteral("MA_choferes"));
    EXPECT_EQ(gConsulta().ValorDevuelto, QString());
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty());
}

TEST_F(ConsultaDemo, CampoClienteDelReporteConF5) {
    r.AtiendeModal([](QDialog& f) {
        f.show();
        // kDatos has five clients, and C005 is left out.
        EXPECT_EQ(grilla(f)->model()->rowCount(), 4);  // the dropped client is not offered
        QLineEdit* razon = cuadro(f, QStringLiteral("RAZON_SOCIAL"));
        // Typed in lower case with the apostrophe, F5 must still find D'Angelo Hnos.
        QTest::keyClicks(razon, QStringLiteral("d'ang"));
        QTest::keyClick(razon, Qt::Key_F5);
        EXPECT_EQ(grilla(f)->model()->rowCount(), 1);
        EXPECT_EQ(grilla(f)->model()->index(0, 0).data().toString(), QStringLiteral("D'Angelo Hnos"));
        static_cast<Lib_FrmCons3&>(f).SeleccionaFila(0);
        QTest::keyClick(grilla(f), Qt::Key_Return);
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("codigo");
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    EXPECT_EQ(gConsulta().ValorDevuelto, QStringLiteral("C002"));
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty());  // no database error on the way
}

TEST_F(ConsultaDemo, DestinatariosVariosConMarcar) {
    r.AtiendeModal([](QDialog& f) {
        // "Marcar" checks every row shown.
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdTodos")), Qt::LeftButton);
        QTest::keyClick(grilla(f), Qt::Key_Return);
        return f.result();
    });
    gConsulta().Checks = true;
    gConsulta().CampoDevuelto = QStringLiteral("codigo");
    // This explicit statement has no filter on Dada_De_Baja, so C005 is included. Values come in
    // razon_social order: Almacén Sur, Baja SA, D'Angelo Hnos, Distribuidora Norte, Zapatería
    // Oeste.
    gConsulta().ConsultaSearch(QStringLiteral("Select CODIGO, RAZON_SOCIAL from vt_clientes order by razon_social"));
    ASSERT_TRUE(gConsulta().Valores.has_value());
    EXPECT_EQ(*gConsulta().Valores,
              (QStringList{QStringLiteral("C001"), QStringLiteral("C005"), QStringLiteral("C002"), QStringLiteral("C003"), QStringLiteral("C004")}));
}

TEST_F(ConsultaDemo, FaltanteDeStockPasaPorElAyudanteDeComillas) {
    // Yes answers the question that F12 asks.
    r.Responde(dlg::vbYes);
    r.AtiendeModal([](QDialog& f) {
        auto& d = static_cast<Lib_FrmCons3&>(f);
        // Busqueda returns a 1-based row, hence the minus one.
        d.SeleccionaFila(d.Busqueda(0, QStringLiteral("goma")) - 1);
        QTest::keyClick(grilla(f), Qt::Key_F12);
        return f.result();
    });
    gConsulta().ConsultaSearch(QStringLiteral("select DESCRIPCION, CODIGO AS IdArticulo from V_MA_ARTICULOS order by DESCRIPCION"));
    db::Recordset rs;
    gBaseDatos().AbrirRecordset(QStringLiteral("SELECT IdArticulo, Descripcion, Usuario FROM V_MV_FALTANTES"), rs);
    ASSERT_FALSE(rs.Eof());
    // The code comes back padded with spaces to 25 characters, and the description keeps its
    // single apostrophe.
    EXPECT_EQ(rs(0).Value().toString(), QStringLiteral("A2").leftJustified(25));
    EXPECT_EQ(rs(1).Value().toString(), QStringLiteral("Goma O'Brien"));
    EXPECT_EQ(rs(2).Value().toString(), QStringLiteral("oper1"));
    gBaseDatos().CierraRecordset(rs);
}

// Another workstation holds the database locked beyond the time-out: the
// stock-shortage row cannot be written, and the operator is told so, with the
// statement in ZQERR.LOG, instead of losing it without a word.
TEST_F(ConsultaDemo, FaltanteDeStockQueNoSePuedeGrabarSeAvisa) {
    // A second connection to the same file opens a transaction and inserts a row, which holds the
    // database locked.
    db::Connection otra;
    otra.Open(QStringLiteral("Provider=SQLOLEDB;Server=sqlite;Database =%1;UId=x;Pwd=y;").arg(ruta));
    otra.BeginTrans();
    otra.Execute(QStringLiteral("INSERT INTO V_MV_FALTANTES (IdArticulo) VALUES ('OTRA')"));
    // A one-second timeout makes the insert fail quickly instead of waiting.
    gBaseDatos().Cnn().setCommandTimeout(1);

    // Yes answers the F12 question, then OK answers the failure notice.
    r.Responde(dlg::vbYes).Responde(dlg::vbOK);
    r.AtiendeModal([](QDialog& f) {
        auto& d = static_cast<Lib_FrmCons3&>(f);
        d.SeleccionaFila(d.Busqueda(0, QStringLiteral("goma")) - 1);
        QTest::keyClick(grilla(f), Qt::Key_F12);
        return f.result();
    });
    gConsulta().ConsultaSearch(QStringLiteral("select DESCRIPCION, CODIGO AS IdArticulo from V_MA_ARTICULOS order by DESCRIPCION"));
    // The other connection rolls back after the lookup, so its row is not kept. The count of zero
    // then shows that the lookup's row was never written.
    otra.RollbackTrans();

    const auto cajas = r.CajasDe(QStringLiteral("MsgBox"));
    // Two boxes: first the question, then the critical notice.
    ASSERT_EQ(cajas.size(), 2u);
    EXPECT_TRUE(cajas[1].texto.startsWith(QStringLiteral("No se pudo informar el articulo A2 como faltante de stock.")))
        << cajas[1].texto.toStdString();
    EXPECT_EQ(cajas[1].estilo, dlg::vbCritical);
    QFile log(QDir(dir.path()).filePath(QStringLiteral("ZQERR.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(log.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("EjecutaConsultaSQL"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("INSERT INTO V_MV_FALTANTES"))) << texto.toStdString();
    db::Recordset rs;
    gBaseDatos().AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM V_MV_FALTANTES"), rs);
    EXPECT_EQ(rs(0).Value().toInt(), 0);
    gBaseDatos().CierraRecordset(rs);
}
