// Tree lookups over the generated demo database through the program-wide
// database object: product families, the chart of accounts, storage positions.
#include "core/globales.h"
#include "app/cableado.h"
#include "support/servicios_prueba.h"
#include "data/db_dll.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "lookup/modelo_arbol.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "support/demo_database.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using data::Ajustes, data::DB_Dll, data::gBaseDatos;
using lookup::Lib_FrmCons3Tree, lookup::gConsulta;

namespace {

// Fixture: builds the demo database once per suite in a temporary folder. Before each test it
// points the program-wide database object at that file through SQLite and resets the shared lookup
// state.
class ArbolDemo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        ruta = QDir(dir->path()).filePath(QStringLiteral("demo.db"));
        // A non-empty result counts as generated. A failure surfaces in every SetUp through the
        // assertion there, not here.
        generada = !prueba::GenerarBaseDemo(ruta, 20).isEmpty();
    }
    static void TearDownTestSuite() {
        // Deleting the QTemporaryDir removes the folder and the demo database with it.
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(generada) << "demo/generate_demo.py did not run";
        DB_Dll& o = gBaseDatos();
        // A fresh connection per test, so no open state carries over between tests; gDBName holds
        // the file path with "sqlite" as server.
        o.gCnn = std::make_shared<db::Connection>();
        o.gProveedor.clear();
        o.gServidor = QStringLiteral("sqlite");
        o.gDBName = ruta;
        o.gUsuario = QStringLiteral("ventas");  // not an administrator: the restricted synonyms are read
        o.gUserPassWord = QStringLiteral("x");
        o.OpenServerADODB(false, 3, QString(), true, true);
        ASSERT_TRUE(o.gOpenFlag);
        // Every setting the lookups read answers " ".
        servicios::Registra<Ajustes>(std::make_shared<prueba::AjustesDe>([](const QString&) { return QStringLiteral(" "); }));
        // gConsulta is global and outlives each test, so masks, checkboxes and the returned field
        // are reset here; tests set only what they need.
        gConsulta().gUsarMascarasConsultas = false;
        gConsulta().Checks = false;
        gConsulta().CampoDevuelto.clear();
    }
    void TearDown() override {
        // The connection is replaced and the open flag cleared before app::CableaPrograma runs,
        // undoing what SetUp installed.
        gBaseDatos().gCnn = std::make_shared<db::Connection>();
        gBaseDatos().gOpenFlag = false;
        app::CableaPrograma();
    }
    // Every node but the root must sit under the node of its code without its last part.
    static void padresPorPartes(const Lib_FrmCons3Tree& f, QChar separador, int* revisados) {
        const auto& n = f.Modelo()->Nodos();
        for (int i = 1; i < n.Cantidad(); ++i) {
            const QString codigo = n[i].clave.mid(1);
            const int corte = codigo.lastIndexOf(separador);
            const QString padre = corte < 0 ? QString() : codigo.left(corte);
            EXPECT_EQ(n[n[i].padre].clave.mid(1), padre) << codigo.toStdString();
            ++*revisados;
        }
    }
    static int profundidad(const Lib_FrmCons3Tree& f, int nodo) {
        int d = 0;
        // Counts parent links until one is negative, so the root has depth 0 and its children
        // depth 1.
        for (int p = f.Modelo()->Nodos()[nodo].padre; p >= 0; p = f.Modelo()->Nodos()[p].padre) ++d;
        return d;
    }

    static inline QTemporaryDir* dir = nullptr;
    static inline QString ruta;
    static inline bool generada = false;
    // Answers the modal dialogs the lookups open (AtiendeModal) and keeps the boxes shown, read
    // back with CajasDe.
    dlg::Respondedor r;
};

}  // namespace

// Family codes have no separator, so each parent is the code two digits shorter: "010102" under
// "0101", under "01", under the root.
TEST_F(ArbolDemo, FamiliasConSuPadreCalculadoPorLaBase) {
    r.AtiendeModal([](QDialog& d) {
        auto& f = static_cast<Lib_FrmCons3Tree&>(d);
        const auto& n = f.Modelo()->Nodos();
        EXPECT_EQ(n.Cantidad(), 36);  // the root and 35 families
        // Stops before the lookups below index nodes that a wrong count may not have.
        if (n.Cantidad() != 36) return 0;
        auto padreDe = [&](const char* codigo) { return n[n[f.NodoDeCodigo(QString::fromLatin1(codigo))].padre].clave.mid(1); };
        EXPECT_EQ(padreDe("01"), QString());
        EXPECT_EQ(padreDe("0101"), QStringLiteral("01"));
        EXPECT_EQ(padreDe("010102"), QStringLiteral("0101"));
        EXPECT_EQ(padreDe("0201"), QStringLiteral("02"));
        EXPECT_EQ(padreDe("0803"), QStringLiteral("08"));
        QTest::keyClicks(f.CmbSearch()->lineEdit(), QStringLiteral("cemen"));
        EXPECT_EQ(n[f.NodoSeleccionado()].texto, QStringLiteral("0201 - Cementos y cales"));
        // The lambda's return becomes the dialog's result, and Return on the selected node makes
        // ValorDevuelto the IDFAMILIA value "0201".
        QTest::keyClick(f.TreeV(), Qt::Key_Return);
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("IDFAMILIA");
    gConsulta().ConsultaSearch(QStringLiteral("SELECT IdFamilia, Descripcion FROM V_TA_FAMILIAS"), nullptr, {}, {}, {}, {}, true);
    EXPECT_EQ(gConsulta().ValorDevuelto, QStringLiteral("0201"));
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty());  // no database error on the way
}

// Runs the form directly, without a modal loop. After a mark and a typed filter, F5 must reload
// all 36 nodes unmarked and put SentenciaFamilias in place of the lower-case query given.
TEST_F(ArbolDemo, F5EnFamiliasVuelveAlArbolCompletoSinMarcas) {
    Lib_FrmCons3Tree f;
    f.SQL = QStringLiteral("select IdFamilia, Descripcion from v_ta_familias");
    f.CampoDevuelto = QStringLiteral("IDFAMILIA");
    f.CheckBoxes = true;
    f.Form_Load();
    f.Modelo()->Marca(f.NodoDeCodigo(QStringLiteral("01")), true);
    QTest::keyClicks(f.CmbSearch()->lineEdit(), QStringLiteral("chapas"));
    QTest::keyClick(f.CmbSearch()->lineEdit(), Qt::Key_F5);
    EXPECT_EQ(f.Modelo()->Nodos().Cantidad(), 36);
    for (int i = 0; i < f.Modelo()->Nodos().Cantidad(); ++i) EXPECT_FALSE(f.Modelo()->Nodos()[i].marcado);
    EXPECT_EQ(f.SQL, lookup::SentenciaFamilias());
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty());
}

TEST_F(ArbolDemo, PlanDeCuentasF5YEnterDevuelveLaCuenta) {
    r.AtiendeModal([](QDialog& d) {
        auto& f = static_cast<Lib_FrmCons3Tree&>(d);
        f.show();
        int revisados = 0;
        padresPorPartes(f, QLatin1Char('.'), &revisados);
        // Every node but the root is checked, so 107 means 108 nodes in the tree.
        EXPECT_EQ(revisados, 107);  // the chart (with the receipts' retention and card accounts) but its two confidential accounts
        QTest::keyClicks(f.CmbSearch()->lineEdit(), QStringLiteral("banco"));
        // F5 with "banco" typed leaves the matching accounts and their parent "1.1.01", in code
        // order.
        QTest::keyClick(f.CmbSearch()->lineEdit(), Qt::Key_F5);
        const auto& n = f.Modelo()->Nodos();
        QStringList textos;
        for (int i = 1; i < n.Cantidad(); ++i) textos << n[i].texto;
        EXPECT_EQ(textos.join(QLatin1Char('|')).toStdString(),
                  "1.1.01 - Caja y bancos|1.1.01.010 - Banco Nación cta. cte.|1.1.01.011 - Banco Santa Fe cta. cte.|"
                  "1.1.01.012 - Banco Galicia cta. cte.");
        QTest::keyClicks(f.CmbSearch()->lineEdit(), QStringLiteral("Banco S"));
        QTest::keyClick(f.CmbSearch()->lineEdit(), Qt::Key_Down);  // on to the tree
        EXPECT_EQ(f.focusWidget(), f.TreeV());
        QTest::keyClick(f.TreeV(), Qt::Key_Return);
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("CODIGO");
    gConsulta().ConsultaSearch(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM MA_CUENTAS ORDER BY CODIGO"), nullptr, {}, {}, {}, {}, true);
    EXPECT_EQ(gConsulta().ValorDevuelto, QStringLiteral("1.1.01.011"));
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty());
}

TEST_F(ArbolDemo, CentroDeCostoAntesQueLaCuentaDelMismoCodigo) {
    r.AtiendeModal([](QDialog& d) {
        auto& f = static_cast<Lib_FrmCons3Tree&>(d);
        int revisados = 0;
        padresPorPartes(f, QLatin1Char('.'), &revisados);
        // The node is chosen by code, not by typing, and CampoDevuelto is given in lower case
        // here.
        f.SeleccionaNodo(f.NodoDeCodigo(QStringLiteral("3.2.1")));
        QTest::keyClick(f.TreeV(), Qt::Key_Return);
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("codigo");
    gConsulta().ConsultaSearch(QStringLiteral("SELECT CODIGO, DESCRIPCION FROM TA_CCOSTO ORDER BY CODIGO"), nullptr, {}, {}, {}, {}, true);
    EXPECT_EQ(gConsulta().ValorDevuelto, QStringLiteral("3.2.1"));
}

TEST_F(ArbolDemo, PosicionesMarcadasHastaElUltimoNivel) {
    r.AtiendeModal([](QDialog& d) {
        auto& f = static_cast<Lib_FrmCons3Tree&>(d);
        int revisados = 0;
        padresPorPartes(f, QLatin1Char('.'), &revisados);
        const int sucursal = f.NodoDeCodigo(QStringLiteral("02"));
        const int lado = f.NodoDeCodigo(QStringLiteral("02.D1.NA.P02.R2.N2.02.T"));
        EXPECT_EQ(profundidad(f, lado) - profundidad(f, sucursal), 7);
        f.SeleccionaNodo(sucursal);
        f.TreeV()->setFocus();
        // Space on branch "02" marks its whole subtree down to the side seven levels below, while
        // branch "01" stays unmarked.
        QTest::keyClick(f.TreeV(), Qt::Key_Space);
        EXPECT_TRUE(f.Modelo()->Nodos()[lado].marcado);
        EXPECT_FALSE(f.Modelo()->Nodos()[f.NodoDeCodigo(QStringLiteral("01"))].marcado);
        QTest::keyClick(f.TreeV(), Qt::Key_Return);
        return f.result();
    });
    gConsulta().Checks = true;
    gConsulta().CampoDevuelto = QStringLiteral("IDPOSICION");
    gConsulta().ConsultaSearch(QStringLiteral("SELECT IDPOSICION, DESCRIPCION FROM MA_POSICIONES ORDER BY IDPOSICION"), nullptr, {}, {}, {}, {},
                               true);
    // With Checks on, the answer comes in Valores, one code per marked node rather than a single
    // ValorDevuelto.
    ASSERT_TRUE(gConsulta().Valores.has_value());
    const QStringList& v = *gConsulta().Valores;
    // Branch 02: one warehouse, 2 bays, 2 aisles, 2 racks, 2 levels, 2 slots, 2 sides.
    EXPECT_EQ(v.size(), 1 + 1 + 2 + 4 + 8 + 16 + 32 + 64);
    EXPECT_EQ(v.first(), QStringLiteral("02"));
    // The first value is the branch and the last the deepest "NB" side, so the list follows tree
    // order, parents before children.
    EXPECT_EQ(v.last(), QStringLiteral("02.D1.NB.P02.R2.N2.02.T"));
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty());
}

// A write through EjecutaConsultaSQL into V_MV_FALTANTES on the demo database must report one
// affected row and show no message box.
TEST_F(ArbolDemo, LaBaseDemoRecibeLosFaltantesDeStock) {
    long afectados = 0;
    QString sql = QStringLiteral("INSERT INTO V_MV_FALTANTES (FechaHora, IdArticulo, Descripcion, Usuario) VALUES ('16/12/2026 10:00:00', 'ART0001', 'Tirante', 'ventas')");
    gBaseDatos().EjecutaConsultaSQL(sql, &afectados);
    EXPECT_EQ(afectados, 1);
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty());
}
