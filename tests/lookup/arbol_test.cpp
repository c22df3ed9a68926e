// The tree dialog over small fixtures: how rows find their parents, type-ahead,
// F5, check marks and what confirming returns through the lookup controller.
#include "acceso_prueba.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3tree.h"
#include "lookup/modelo_arbol.h"
#include "platform/dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using lookup::Lib_FrmCons3Tree, lookup::gConsulta;

namespace {

class Arbol : public ::testing::Test {
protected:
    void SetUp() override {
        // ORDEN exists only to fix the row order: sentencia() sorts by it, so rows reach the
        // dialog in the order filas() inserts them, and the parent rule depends on that order.
        a.Sql(QStringLiteral("CREATE TABLE T (ORDEN INTEGER, CODIGO TEXT, DESCRIPCION TEXT)"));
        // These controller fields are shared state that earlier tests or lookups may have left
        // set, so each test starts from known values.
        gConsulta().gUsarMascarasConsultas = false;
        gConsulta().Checks = false;
        gConsulta().CampoDevuelto.clear();
    }
    // Rows of T in the given order; a description "-" is stored as Null.
    void filas(const QStringList& codigos, const QStringList& descripciones = {}) {
        // Row i gets ORDEN i. A missing description defaults to "Cuenta " plus the code, so code
        // "10" becomes "Cuenta 10".
        for (int i = 0; i < codigos.size(); ++i) {
            const QString d = i < descripciones.size() ? descripciones[i] : QStringLiteral("Cuenta ") + codigos[i];
            // Both text values go through LiteralTexto, so a code with an apostrophe such as O'1
            // inserts without breaking the statement.
            a.Sql(QStringLiteral("INSERT INTO T VALUES (%1, %2, %3)")
                      .arg(i)
                      .arg(lookup::LiteralTexto(codigos[i]), d == QStringLiteral("-") ? QStringLiteral("NULL") : lookup::LiteralTexto(d)));
        }
    }
    static QString sentencia() { return QStringLiteral("SELECT CODIGO, DESCRIPCION FROM T ORDER BY ORDEN"); }
    // Loads a fresh dialog over T.
    void carga(Lib_FrmCons3Tree& f, bool marcas = false, const QString& campo = QStringLiteral("CODIGO")) {
        // All three settings go in before Form_Load, which reads them to run the query and build
        // the nodes.
        f.SQL = sentencia();
        f.CampoDevuelto = campo;
        f.CheckBoxes = marcas;
        f.Form_Load();
    }
    // The parent's code of every node but the root, in insertion order ("" for the root).
    static QStringList padres(const Lib_FrmCons3Tree& f) {
        // Node 0 is the root. Keys are "A" followed by the code, so mid(1) turns "A10" into "10"
        // and the root's "A" into "".
        const auto& n = f.Modelo()->Nodos();
        QStringList r;
        for (int i = 1; i < n.Cantidad(); ++i) r << n[n[i].padre].clave.mid(1);
        return r;
    }
    static QString textoSeleccionado(const Lib_FrmCons3Tree& f) {
        // A negative node means nothing is selected, and the helper then gives an empty string.
        const int n = f.NodoSeleccionado();
        return n < 0 ? QString() : f.Modelo()->Nodos()[n].texto;
    }
    static int marcados(const Lib_FrmCons3Tree& f) {
        const auto& n = f.Modelo()->Nodos();
        int k = 0;
        // Counts every marked node, the root included.
        for (int i = 0; i < n.Cantidad(); ++i) k += n[i].marcado ? 1 : 0;
        return k;
    }

    AccesoPrueba a;
    dlg::Respondedor r;
};

}  // namespace

TEST_F(Arbol, CadaFilaVaBajoElPrefijoMasLargoYaAgregado) {
    struct Caso {
        QStringList codigos, padres;
    };
    // Tracing the first case: "101" could go under "1" or "10", and the longer prefix "10" wins.
    // "11" is not under "10", so it goes to "1". "2" has no prefix among the added codes, so it
    // goes to the root.
    const Caso casos[] = {
        {{"1", "10", "101", "11", "2"}, {"", "1", "10", "1", ""}},
        {{"10", "1"}, {"", ""}},                                  // a prefix listed later does not adopt
        {{"AB", "abc"}, {"", "AB"}},                              // letter case ignored
        {{"1", "1.1", "1.1.01", "1.2", "1.1.01.001", "2"}, {"", "1", "1.1", "1", "1.1.01", ""}},
        {{"AB", "ab", "abc"}, {"", "AB", "AB"}},                  // equal length: the earlier node
    };
    for (const Caso& c : casos) {
        // The table is emptied and a new dialog is made for each case, so no rows or nodes carry
        // over between cases.
        a.Sql(QStringLiteral("DELETE FROM T"));
        filas(c.codigos);
        Lib_FrmCons3Tree f;
        carga(f);
        // Printing the codes shows which case failed.
        EXPECT_EQ(padres(f), c.padres) << c.codigos.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(a.errores.isEmpty()) << a.errores.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(Arbol, NodosConClaveYTextoYRaizExpandida) {
    // Two rows make three nodes counting the root. The second row's description is stored as Null.
    filas({"1", "1.1"}, {"Activo", "-"});
    Lib_FrmCons3Tree f;
    carga(f);
    const auto& n = f.Modelo()->Nodos();
    ASSERT_EQ(n.Cantidad(), 3);
    // A node's text is the code, " - " and the description. The root's key is just "A", and its
    // text is the window title.
    EXPECT_EQ(n[0].clave, QStringLiteral("A"));
    EXPECT_EQ(n[0].texto, QStringLiteral("Consulta..."));
    EXPECT_EQ(n[1].clave, QStringLiteral("A1"));
    EXPECT_EQ(n[1].texto, QStringLiteral("1 - Activo"));
    EXPECT_EQ(n[2].texto, QStringLiteral("1.1 - "));  // a null description
    // Only the root starts expanded. Node 1 stays collapsed even though it has a child.
    EXPECT_TRUE(f.TreeV()->isExpanded(f.Modelo()->IndiceDe(0)));
    EXPECT_FALSE(f.TreeV()->isExpanded(f.Modelo()->IndiceDe(1)));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Consulta..."));
    EXPECT_EQ(f.CmbSearch()->toolTip(), QStringLiteral("F5 realiza nueva busqueda"));
}

TEST_F(Arbol, CodigoRepetidoSeInformaYElOperadorDecide) {
    // Code "1" appears twice: the third row is the repeat, and "3" comes after it.
    filas({"1", "2", "1", "3"});
    {
        a.respuestaError = dlg::vbIgnore;  // skips the repeated row
        Lib_FrmCons3Tree f;
        carga(f);
        // With Ignore the repeat is skipped and building goes on. The result is the root plus "1",
        // "2" and "3", all directly under the root.
        EXPECT_EQ(padres(f), (QStringList{"", "", ""}));
        ASSERT_EQ(a.errores.size(), 1);
        EXPECT_TRUE(a.errores[0].startsWith(QStringLiteral("ArmarTreeVAutomatico: ")));
    }
    {
        a.errores.clear();
        a.respuestaError = dlg::vbAbort;  // leaves with the tree built so far
        Lib_FrmCons3Tree f;
        carga(f);
        // With Abort building stops at the repeat. Only the root, "1" and "2" get nodes, and "3"
        // never does.
        EXPECT_EQ(f.Modelo()->Nodos().Cantidad(), 3);
        EXPECT_EQ(a.errores.size(), 1);
    }
}

TEST_F(Arbol, EscrituraAnticipadaPorCodigoODescripcion) {
    // The insertion order is 02, 01, 011, 03, so a text that matches two codes selects whichever
    // was inserted first.
    filas({"02", "01", "011", "03"}, {"Materiales", "Maderas", "Tirantes", "Techos"});
    Lib_FrmCons3Tree f;
    carga(f);
    QComboBox* c = f.CmbSearch();
    // "con" matches no row's code or description, but it does match the root's text.
    c->setEditText(QStringLiteral("con"));
    EXPECT_EQ(f.NodoSeleccionado(), 0);  // the root: "Consulta..."
    // "01" is also a prefix of "011", but "01" was inserted earlier.
    c->setEditText(QStringLiteral("01"));
    EXPECT_EQ(textoSeleccionado(f), QStringLiteral("01 - Maderas"));  // first in insertion order
    c->setEditText(QStringLiteral("tir"));
    EXPECT_EQ(textoSeleccionado(f), QStringLiteral("011 - Tirantes"));
    // Selecting a deeper node expands its parent, so the selection is visible.
    EXPECT_TRUE(f.TreeV()->isExpanded(f.Modelo()->IndiceDe(f.NodoDeCodigo(QStringLiteral("01")))));
    c->setEditText(QStringLiteral("zzz"));
    EXPECT_EQ(textoSeleccionado(f), QStringLiteral("011 - Tirantes"));  // nothing matches: nothing changes
    // Clearing the text returns the selection to the root.
    c->setEditText(QString());
    EXPECT_EQ(f.NodoSeleccionado(), 0);
}

TEST_F(Arbol, F5BuscaLaDescripcionConElTextoComoLiteral) {
    // Two descriptions contain an apostrophe. Rows "1" and "2" do not match the search.
    filas({"1", "1.1", "1.2", "2"}, {"Proveedores", "O'Brien maderas", "O'Brien chapas", "Bancos"});
    Lib_FrmCons3Tree f;
    carga(f);
    QTest::keyClicks(f.CmbSearch()->lineEdit(), QStringLiteral("o'brien"));
    QTest::keyClick(f.CmbSearch()->lineEdit(), Qt::Key_F5);
    // After filtering, the parent "1" is no longer loaded, so both rows hang directly from the
    // root.
    EXPECT_EQ(f.Modelo()->Nodos().Cantidad(), 3);  // the root and both O'Brien rows, now under the root
    // F5 empties the search box after running.
    EXPECT_EQ(f.CmbSearch()->currentText(), QString());
    // The condition goes before ORDER BY, with % at both ends and the apostrophe doubled. The
    // typed letter case is kept as it was entered.
    EXPECT_EQ(f.SQL, QStringLiteral("SELECT CODIGO, DESCRIPCION FROM T  where Descripcion like '%o''brien%' ORDER BY ORDEN"));
    // A second text narrows further; "Nueva Busqueda" keeps the narrowing.
    QTest::keyClicks(f.CmbSearch()->lineEdit(), QStringLiteral("chap"));
    // The second F5 narrows the already narrowed statement, leaving only the root and "O'Brien
    // chapas".
    QTest::keyClick(f.CmbSearch()->lineEdit(), Qt::Key_F5);
    EXPECT_EQ(f.Modelo()->Nodos().Cantidad(), 2);
    f.CmdNueva()->click();
    EXPECT_EQ(f.Modelo()->Nodos().Cantidad(), 2);
    EXPECT_EQ(f.Modelo()->Nodos()[1].texto, QStringLiteral("1.2 - O'Brien chapas"));
    // Text meant to break out of the literal stays inside it.
    QTest::keyClicks(f.CmbSearch()->lineEdit(), QStringLiteral("x' OR '1'='1"));
    QTest::keyClick(f.CmbSearch()->lineEdit(), Qt::Key_F5);
    // Every quote in the typed text is doubled, so the whole input is one literal. It matches no
    // row, and only the root is left.
    EXPECT_EQ(f.Modelo()->Nodos().Cantidad(), 1);
    EXPECT_TRUE(f.SQL.contains(QStringLiteral("like '%x'' OR ''1''=''1%'")));
    EXPECT_TRUE(a.errores.isEmpty()) << a.errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Arbol, MarcaSeExtiendeATodoElSubarbol) {
    // Ten levels: 1, 1.1, 1.1.1, ...; a sibling branch 2 keeps its state.
    QStringList codigos{QStringLiteral("1")};
    // Builds 1, 1.1, 1.1.1 and so on. Each code is a prefix of the next, so each row is the only
    // child of the one before it.
    for (int i = 1; i < 10; ++i) codigos << codigos.last() + QStringLiteral(".1");
    codigos << QStringLiteral("2") << QStringLiteral("2.1");
    filas(codigos);
    Lib_FrmCons3Tree f;
    carga(f, true);
    // The dialog is shown so the tree view can take focus and receive the key press.
    f.show();
    const int uno = f.NodoDeCodigo(QStringLiteral("1"));
    const int hoja = f.NodoDeCodigo(codigos[9]);
    f.SeleccionaNodo(uno);
    f.TreeV()->setFocus();
    QTest::keyClick(f.TreeV(), Qt::Key_Space);  // the operator checks node 1
    EXPECT_TRUE(f.Modelo()->Nodos()[hoja].marcado);  // nine levels below
    // Ten marks: node 1 and its nine descendants. The root and branch 2 stay unchecked.
    EXPECT_EQ(marcados(f), 10);
    EXPECT_EQ(f.Modelo()->IndiceDe(hoja).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Unchecking a middle node clears its subtree only; ancestors keep their mark.
    const int medio = f.NodoDeCodigo(codigos[2]);
    // Unchecking 1.1.1 clears it and its seven descendants. That takes 8 marks off the 10, leaving
    // 2, on 1 and 1.1.
    f.Modelo()->setData(f.Modelo()->IndiceDe(medio), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(marcados(f), 2);
    EXPECT_TRUE(f.Modelo()->Nodos()[f.NodoDeCodigo(codigos[1])].marcado);
    EXPECT_FALSE(f.Modelo()->Nodos()[f.NodoDeCodigo(QStringLiteral("2"))].marcado);
}

TEST_F(Arbol, VariosPorElControladorSinValorVacioDeLaRaiz) {
    filas({"1", "1.1", "2", "3", "3.1"});
    // The handler acts as the operator while the controller's modal dialog is open, and it returns
    // the dialog's result.
    r.AtiendeModal([](QDialog& d) {
        auto& f = static_cast<Lib_FrmCons3Tree&>(d);
        // Marking the root marks all six nodes. Unmarking "2", which has no children, leaves 1,
        // 1.1, 3, 3.1 and the root.
        f.Modelo()->Marca(0, true);  // the root: every node
        f.Modelo()->Marca(f.NodoDeCodigo(QStringLiteral("2")), false);
        QTest::keyClick(f.TreeV(), Qt::Key_Return);
        return f.result();
    });
    gConsulta().Checks = true;
    gConsulta().CampoDevuelto = QStringLiteral("codigo");
    // The last argument, true, asks for the tree dialog instead of the list.
    gConsulta().ConsultaSearch(sentencia(), nullptr, {}, {}, {}, {}, true);
    ASSERT_TRUE(gConsulta().Valores.has_value());
    // The root is marked, yet it adds no empty entry to the list.
    EXPECT_EQ(*gConsulta().Valores, (QStringList{"1", "1.1", "3", "3.1"}));
    // After the lookup the controller clears Checks and CampoDevuelto, so a caller must set them
    // again before each lookup.
    EXPECT_FALSE(gConsulta().Checks);
    EXPECT_TRUE(gConsulta().CampoDevuelto.isEmpty());
}

TEST_F(Arbol, UnoPorElControladorBuscaPrimeroElCentroDeCosto) {
    // On acceptance the chosen code is looked up in these two tables. Both hold a row with code
    // "1".
    a.Sql(QStringLiteral("CREATE TABLE TA_CCOSTO (CODIGO TEXT, DESCRIPCION TEXT)"));
    a.Sql(QStringLiteral("CREATE TABLE MA_CUENTAS (CODIGO TEXT, DESCRIPCION TEXT)"));
    // The code is stored with trailing spaces, so the test can show that the value comes back as
    // stored, not trimmed.
    a.Sql(QStringLiteral("INSERT INTO TA_CCOSTO VALUES ('1  ', 'Administración')"));  // the stored value comes back
    a.Sql(QStringLiteral("INSERT INTO MA_CUENTAS VALUES ('1', 'ACTIVO'), ('1.1', 'Activo corriente'), ('O''1', 'Rara')"));
    filas({"1", "1.1", "O'1", "9"});
    struct Caso {
        QString tecleado, campo, esperado;
    };
    const Caso casos[] = {
        {"1 ", "CODIGO", "1  "},      // in both tables: the cost centre's row
        {"1.1", "codigo", "1.1"},      // only an account; any letter case
        {"O'1", "Codigo", "O'1"},      // an apostrophe in the code
        {"9", "CODIGO", ""},           // in neither table
        {"1.1", "OTRO", ""},           // an unknown kind returns nothing
    };
    for (const Caso& c : casos) {
        r.AtiendeModal([&](QDialog& d) {
            auto& f = static_cast<Lib_FrmCons3Tree&>(d);
            // The typed code is trimmed to find the node, so "1 " selects node "1".
            f.SeleccionaNodo(f.NodoDeCodigo(rt::Trim(c.tecleado)));
            QTest::keyClick(f.TreeV(), Qt::Key_Return);
            return f.result();
        });
        // The field name is matched without regard to case. "OTRO" matches neither table, so
        // nothing is returned.
        gConsulta().CampoDevuelto = c.campo;
        gConsulta().ConsultaSearch(sentencia(), nullptr, {}, {}, {}, {}, true);
        EXPECT_EQ(gConsulta().ValorDevuelto, c.esperado) << c.tecleado.toStdString();
    }
    EXPECT_TRUE(a.errores.isEmpty()) << a.errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Arbol, AceptarSinNodoElegidoInformaElError) {
    // MA_POSICIONES exists but is empty, so the IDPOSICION lookup finds nothing.
    a.Sql(QStringLiteral("CREATE TABLE MA_POSICIONES (IDPOSICION TEXT, DESCRIPCION TEXT)"));
    filas({"1"});
    {
        a.respuestaError = dlg::vbAbort;  // the dialog stays open
        Lib_FrmCons3Tree f;
        carga(f, false, QStringLiteral("IDPOSICION"));
        // No node is selected, so clicking accept reports an error tagged with the handler's name.
        f.CmdAceptar_Click();
        // With Abort the dialog stays open with result 0, meaning it was not accepted.
        EXPECT_EQ(f.result(), 0);
        ASSERT_EQ(a.errores.size(), 1);
        EXPECT_TRUE(a.errores[0].startsWith(QStringLiteral("CmdAceptar_Click: ")));
    }
    {
        a.respuestaError = dlg::vbIgnore;  // goes on with an empty code: nothing found
        Lib_FrmCons3Tree f;
        carga(f, false, QStringLiteral("IDPOSICION"));
        // A value left from before, so the test can show that an ignored error clears it rather
        // than keeping it.
        f.ValorDevuelto = QStringLiteral("viejo");
        f.CmdAceptar_Click();
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
        EXPECT_EQ(f.ValorDevuelto, QString());
    }
}

TEST_F(Arbol, SinFilasSoloLaRaiz) {
    // Only the two tables are created and T stays empty. Accepting the root's empty code queries
    // them, finds nothing and raises no error.
    a.Sql(QStringLiteral("CREATE TABLE TA_CCOSTO (CODIGO TEXT, DESCRIPCION TEXT)"));
    a.Sql(QStringLiteral("CREATE TABLE MA_CUENTAS (CODIGO TEXT, DESCRIPCION TEXT)"));
    Lib_FrmCons3Tree f;
    carga(f);
    EXPECT_EQ(f.Modelo()->Nodos().Cantidad(), 1);
    EXPECT_EQ(f.Modelo()->rowCount(f.Modelo()->IndiceDe(0)), 0);
    f.SeleccionaNodo(0);
    f.CmdAceptar_Click();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(f.ValorDevuelto, QString());
    EXPECT_TRUE(a.errores.isEmpty()) << a.errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Arbol, CancelarYCerrarNoDevuelvenNada) {
    filas({"1"});
    // A value left from before, so the test can show that a cancel clears it.
    gConsulta().ValorDevuelto = QStringLiteral("viejo");
    r.AtiendeModal([](QDialog& d) {
        auto& f = static_cast<Lib_FrmCons3Tree&>(d);
        f.SeleccionaNodo(1);
        // Escape in the search box cancels even after a node has been selected.
        QTest::keyClick(f.CmbSearch()->lineEdit(), Qt::Key_Escape);
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("CODIGO");
    gConsulta().ConsultaSearch(sentencia(), nullptr, {}, {}, {}, {}, true);
    EXPECT_EQ(gConsulta().ValorDevuelto, QString());
    // A cancel gives no list at all, not an empty one.
    EXPECT_FALSE(gConsulta().Valores.has_value());

    // The close box: what loading left, an empty list and no value.
    r.AtiendeModal([](QDialog& d) {
        d.show();
        d.close();
        EXPECT_FALSE(d.isVisible());
        return d.result();
    });
    // With Checks set, closing through the close box yields an empty list, and the single value
    // stays empty.
    gConsulta().Checks = true;
    gConsulta().ConsultaSearch(sentencia(), nullptr, {}, {}, {}, {}, true);
    ASSERT_TRUE(gConsulta().Valores.has_value());
    EXPECT_TRUE(gConsulta().Valores->isEmpty());
    EXPECT_EQ(gConsulta().ValorDevuelto, QString());
}
