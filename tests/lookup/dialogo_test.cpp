// The lookup controller and the list dialog over a small database of drivers,
// clients and articles; the dialog is answered in place of the operator.
#include "acceso_prueba.h"
#include "lookup/def_qconsulta.h"
#include "lookup/lib_clscons3.h"
#include "lookup/lib_frmcons3.h"
#include "lookup/modelo_consulta.h"
#include "platform/dialogs.h"
#include "platform/runtime.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using lookup::CreaMascarasConsultas, lookup::Lib_FrmCons3, lookup::gConsulta;

namespace {

class Consulta : public ::testing::Test {
protected:
    void SetUp() override {
        // Four drivers. Listed by NOMBRE they come Ana, Beto, Carla, Juan, with codes 0002, 0003,
        // 0004, 0001.
        a.Sql(QStringLiteral("CREATE TABLE MA_choferes (ID INTEGER, CODIGO VARCHAR(4), APELLIDO VARCHAR(30), NOMBRE VARCHAR(100), FECHAHORA_GRABACION DATETIME)"));
        a.Sql(QStringLiteral("INSERT INTO MA_choferes VALUES (1,'0001','Perez','Juan','2024-01-01'),(2,'0002','Garcia','Ana','2024-01-01'),"
                             "(3,'0003','Gomez','Beto','2024-01-01'),(4,'0004','Lopez','Carla','2024-01-01')"));
        a.Sql(QStringLiteral("CREATE TABLE VT_CLIENTES (CODIGO VARCHAR(4), RAZON_SOCIAL VARCHAR(40), CONTACTO VARCHAR(20), DADA_DE_BAJA INTEGER)"));
        // Five clients, and C005 has DADA_DE_BAJA 1.
        a.Sql(QStringLiteral("INSERT INTO VT_CLIENTES VALUES ('C001','Almacén Sur','Ana',0),('C002','D''Angelo Hnos','Bruno',0),"
                             "('C003','Distribuidora Norte','Ceci',0),('C004','Zapatería Oeste','Dani',0),('C005','Baja SA','Eva',1)"));
        a.Sql(QStringLiteral("CREATE TABLE VT_MA_ARTICULOS (DESCRIPCION TEXT, IDARTICULO TEXT, PUNTOPEDIDO REAL, Stock REAL, SUSPENDIDO INTEGER)"));
        // PUNTOPEDIDO and Stock per article: A5 has both Null, A6 has a negative stock, and A3's
        // description contains an apostrophe.
        a.Sql(QStringLiteral("INSERT INTO VT_MA_ARTICULOS VALUES ('Lapiz azul','A1',0,5,0),('Lapiz rojo','A2',10,11,0),"
                             "('Goma O''Brien','A3',10,9,0),('Regla','A4',10,10,0),('Tinta','A5',NULL,NULL,0),('Cinta','A6',0,-2,0)"));
        a.Sql(QStringLiteral("CREATE TABLE V_MV_FALTANTES (FechaHora TEXT, IdArticulo TEXT, Descripcion TEXT, Usuario TEXT)"));
        // The definition file goes into the test folder and is written fresh. Class_Initialize
        // then reads the settings.
        gConsulta().gRutaMascaraConsultas = a.carpeta + QStringLiteral("consultas.qrk");
        gConsulta().gUsarMascarasConsultas = true;
        gConsulta().Checks = false;
        gConsulta().CampoDevuelto.clear();
        // These shared controller fields are reset because lookups and earlier tests change them.
        gConsulta().UsaCantidades = false;
        CreaMascarasConsultas();
        gConsulta().Class_Initialize();
    }

    static QTableView* grilla(QDialog& f) { return f.findChild<QTableView*>(QStringLiteral("ListView1")); }
    // Search box k sits above grid column k, so box 0 belongs to column 0.
    static QLineEdit* cuadro(QDialog& f, int k) { return f.findChild<QLineEdit*>(QStringLiteral("CmbSearch%1").arg(k)); }
    static QString celda(QDialog& f, int fila, int col) { return grilla(f)->model()->index(fila, col).data().toString(); }
    // Gives the first selected row, or -1 when no row is selected.
    static int seleccionada(QDialog& f) {
        const auto s = grilla(f)->selectionModel()->selectedRows();
        return s.isEmpty() ? -1 : s.first().row();
    }

    AccesoPrueba a;
    dlg::Respondedor r;
};

}  // namespace

TEST_F(Consulta, ChoferDelFormularioDeReporteConBusquedaYEnter) {
    r.AtiendeModal([](QDialog& f) {
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Consulta..."));
        QTableView* g = grilla(f);
        EXPECT_EQ(g->model()->columnCount(), 3);
        EXPECT_EQ(g->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("NOMBRE"));
        EXPECT_EQ(celda(f, 0, 0), QStringLiteral("Ana"));  // the statement's order
        // Box 1 searches column 1, APELLIDO, without regard to case, so "GAR" selects Garcia.
        QTest::keyClicks(cuadro(f, 1), QStringLiteral("GAR"));  // APELLIDO
        EXPECT_EQ(celda(f, seleccionada(f), 1), QStringLiteral("Garcia"));
        // The text is appended, so the box now holds "GARzzz", which matches nothing.
        QTest::keyClicks(cuadro(f, 1), QStringLiteral("zzz"));  // no match: the selection stays
        EXPECT_EQ(celda(f, seleccionada(f), 1), QStringLiteral("Garcia"));
        QTest::keyClick(g, Qt::Key_Return);
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("CODIGO");
    gConsulta().ConsultaSearch(QStringLiteral("MA_choferes"));
    // Enter returns the CODIGO of the selected row, Garcia's 0002.
    EXPECT_EQ(gConsulta().ValorDevuelto, QStringLiteral("0002"));
    EXPECT_TRUE(gConsulta().CampoDevuelto.isEmpty());
    // The statement built from the definition carries a TOP 1000 limit and is ordered by its first
    // column.
    EXPECT_TRUE(a.abiertas.contains(QStringLiteral("SELECT TOP 1000 NOMBRE,APELLIDO,CODIGO FROM MA_choferes  ORDER BY NOMBRE ")));
    EXPECT_TRUE(a.errores.isEmpty()) << a.errores.join(QLatin1Char('\n')).toStdString();
}

TEST_F(Consulta, EscapeNoDevuelveNadaNiElValorAnterior) {
    // Old results are set so the test can show that Escape clears both.
    gConsulta().ValorDevuelto = QStringLiteral("viejo");
    gConsulta().Valores = QStringList{QStringLiteral("viejo")};
    r.AtiendeModal([](QDialog& f) {
        f.show();
        QTest::keyClick(grilla(f), Qt::Key_Down);
        QTest::keyClick(grilla(f), Qt::Key_Escape);
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("codigo");
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    EXPECT_EQ(gConsulta().ValorDevuelto, QString());
    EXPECT_FALSE(gConsulta().Valores.has_value());
    // The clients definition leaves out dropped clients and sorts by RAZON_SOCIAL.
    EXPECT_TRUE(a.abiertas.first().contains(QStringLiteral("WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL")));
}

TEST_F(Consulta, FaltaConfigurarLimpiaElResultadoAnterior) {
    QFile f(gConsulta().gRutaMascaraConsultas);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is overwritten with one VT_CLIENTES record that lists only CODIGO. With it the test
    // expects a notice and no dialog.
    f.write(lookup::ArmaRegistroMascara({QStringLiteral("X"), QStringLiteral("VT_CLIENTES"), QStringLiteral("|CODIGO|"), {}}));
    f.close();
    gConsulta().ValorDevuelto = QStringLiteral("0002");
    gConsulta().Valores = QStringList{QStringLiteral("0002")};
    gConsulta().Checks = true;
    gConsulta().ConsultaSearch(QStringLiteral("VT_CLIENTES"));
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("Debe configurar la consulta para esta tabla"));
    EXPECT_EQ(r.Cajas()[0].titulo, QStringLiteral("Aviso al operador"));
    EXPECT_EQ(r.Cajas()[0].estilo, dlg::vbInformation);
    EXPECT_TRUE(r.CajasDe(QStringLiteral("Modal")).empty());
    // Even though no dialog opened, the old ValorDevuelto, Valores and Checks are all cleared.
    EXPECT_EQ(gConsulta().ValorDevuelto, QString());
    EXPECT_FALSE(gConsulta().Valores.has_value());
    EXPECT_FALSE(gConsulta().Checks);
}

TEST_F(Consulta, OrdenPorColumnaAlternaEntreAscendenteYDescendente) {
    r.AtiendeModal([](QDialog& f) {
        QHeaderView* cab = grilla(f)->horizontalHeader();
        auto& d = static_cast<Lib_FrmCons3&>(f);
        // The first click on a column sorts it descending, putting Perez first. The second click
        // sorts ascending, putting Garcia first.
        d.OrdenaPorColumna(1);  // first click: descending
        EXPECT_EQ(celda(f, 0, 1), QStringLiteral("Perez"));
        d.OrdenaPorColumna(1);
        EXPECT_EQ(celda(f, 0, 1), QStringLiteral("Garcia"));
        // Clicking another column's header, CODIGO, carries on the alternation, so it sorts
        // descending with 0004 at the top.
        emit cab->sectionClicked(2);  // another column goes on toggling: descending
        EXPECT_EQ(celda(f, 0, 2), QStringLiteral("0004"));
        // The search follows the grid's order.
        EXPECT_EQ(d.Busqueda(1, QStringLiteral("g")), 2);  // 0004 Lopez, 0003 Gomez, ...
        // Box 0 searches NOMBRE in the grid's current order. "b" finds Beto, whose code 0003 is
        // returned.
        QTest::keyClicks(cuadro(f, 0), QStringLiteral("b"));
        EXPECT_EQ(celda(f, seleccionada(f), 0), QStringLiteral("Beto"));
        QTest::keyClick(grilla(f), Qt::Key_Return);
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("CODIGO");
    gConsulta().ConsultaSearch(QStringLiteral("MA_choferes"));
    EXPECT_EQ(gConsulta().ValorDevuelto, QStringLiteral("0003"));
}

TEST_F(Consulta, F5BuscaEnElServidorConElTextoComoLiteral) {
    r.AtiendeModal([this](QDialog& f) {
        f.show();
        auto& d = static_cast<Lib_FrmCons3&>(f);
        QLineEdit* razon = cuadro(f, 0);
        EXPECT_EQ(razon->property("DataField").toString(), QStringLiteral("RAZON_SOCIAL"));
        QTest::keyClicks(razon, QStringLiteral("D'Ang"));
        QTest::keyClick(razon, Qt::Key_F5);
        // The typed text becomes a prefix like with the apostrophe doubled. It is appended after
        // the definition's own WHERE and before ORDER BY.
        EXPECT_TRUE(a.abiertas.last().contains(
            QStringLiteral("WHERE Dada_De_Baja = 0  and RAZON_SOCIAL like 'D''Ang%' ORDER BY RAZON_SOCIAL")))
            << a.abiertas.last().toStdString();
        EXPECT_EQ(grilla(f)->model()->rowCount(), 1);
        // The box is emptied once the search runs.
        EXPECT_EQ(razon->text(), QString());
        // Prefix search shows the replaced text, then a second F5 adds another condition.
        QTest::keyClicks(cuadro(f, 2), QStringLiteral("B*o"));
        QTest::keyClick(cuadro(f, 2), Qt::Key_F5);
        EXPECT_TRUE(a.abiertas.last().contains(QStringLiteral("and RAZON_SOCIAL like 'D''Ang%'  and CONTACTO like 'B%o%' ORDER BY")))
            << a.abiertas.last().toStdString();
        EXPECT_EQ(grilla(f)->model()->rowCount(), 1);
        // "Nueva Busqueda" goes back to the first statement.
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdNueva")), Qt::LeftButton);
        // "Nueva Busqueda" brings back four rows and the original statement.
        EXPECT_EQ(grilla(f)->model()->rowCount(), 4);
        EXPECT_EQ(d.SQL.trimmed(), d.SQLOriginal().trimmed());
        d.SeleccionaFila(1);
        // A double-click accepts the selected row. Row 1 is D'Angelo Hnos, C002.
        emit grilla(f)->doubleClicked(grilla(f)->model()->index(1, 0));
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("codigo");
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    EXPECT_EQ(gConsulta().ValorDevuelto, QStringLiteral("C002"));
}

TEST_F(Consulta, BusquedaQueContieneConUsaConsultaLike) {
    // With USACONSULTALIKE set to "si", spaces become % and % goes at both ends, so "sur alm"
    // becomes '%sur%alm%'.
    a.cfg[QStringLiteral("USACONSULTALIKE")] = QStringLiteral("si");
    // Class_Initialize rereads the settings. The test calls it again after clearing cfg, so later
    // lookups are back to the default.
    gConsulta().Class_Initialize();
    r.AtiendeModal([this](QDialog& f) {
        QTest::keyClicks(cuadro(f, 0), QStringLiteral("sur alm"));
        QTest::keyClick(cuadro(f, 0), Qt::Key_F5);
        EXPECT_TRUE(a.abiertas.last().contains(QStringLiteral("RAZON_SOCIAL like '%sur%alm%'")));
        return f.result();
    });
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    a.cfg.clear();
    gConsulta().Class_Initialize();
}

TEST_F(Consulta, VariasFilasConMarcarYEspacio) {
    r.AtiendeModal([](QDialog& f) {
        f.show();
        QTableView* g = grilla(f);
        EXPECT_EQ(g->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        // All four rows start unchecked, so inverting them all checks every row.
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdTodos")), Qt::LeftButton);  // "&Marcar" inverts all
        static_cast<Lib_FrmCons3&>(f).SeleccionaFila(1);
        // Space toggles the mark of the selected row.
        QTest::keyClick(g, Qt::Key_Space);  // unchecks D'Angelo
        EXPECT_EQ(g->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        QTest::keyClick(g, Qt::Key_Return);
        return f.result();
    });
    gConsulta().Checks = true;
    gConsulta().CampoDevuelto = QStringLiteral("codigo");
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    ASSERT_TRUE(gConsulta().Valores.has_value());
    // The codes of the checked rows come back in grid order, with D'Angelo left out.
    EXPECT_EQ(*gConsulta().Valores, (QStringList{QStringLiteral("C001"), QStringLiteral("C003"), QStringLiteral("C004")}));
    EXPECT_FALSE(gConsulta().Checks);

    // Nothing checked: an empty collection; a cancel after checking: none.
    r.AtiendeModal([](QDialog& f) { static_cast<Lib_FrmCons3&>(f).CmdAceptar_Click(); return f.result(); });
    gConsulta().Checks = true;
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    ASSERT_TRUE(gConsulta().Valores.has_value());
    EXPECT_TRUE(gConsulta().Valores->isEmpty());
    r.AtiendeModal([](QDialog& f) {
        // Checks every row, then cancels. The marks are thrown away and Valores stays unset.
        static_cast<Lib_FrmCons3&>(f).CmdTodos_Click();
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdCancelar")), Qt::LeftButton);
        return f.result();
    });
    gConsulta().Checks = true;
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    EXPECT_FALSE(gConsulta().Valores.has_value());
    EXPECT_EQ(gConsulta().ValorDevuelto, QString());
}

TEST_F(Consulta, ValoresPorDefectoMarcanSoloElementosEnteros) {
    r.AtiendeModal([](QDialog& f) {
        auto* m = grilla(f)->model();
        QStringList marcadas;
        for (int i = 0; i < m->rowCount(); ++i)
            if (m->index(i, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked) marcadas << m->index(i, 2).data().toString();
        EXPECT_EQ(marcadas, (QStringList{QStringLiteral("0003"), QStringLiteral("0001")}));  // Beto, Juan
        return f.result();
    });
    gConsulta().Checks = true;
    gConsulta().CampoDevuelto = QStringLiteral("CODIGO");
    // The last argument lists default codes. "0001" and "0003" match whole codes; "000" matches
    // none, although every code starts with it. Marked rows appear in NOMBRE order: Beto 0003,
    // then Juan 0001.
    gConsulta().ConsultaSearch(QStringLiteral("MA_choferes"), nullptr, {}, {}, {}, {}, false, QStringLiteral("0001|0003|000"));
}

TEST_F(Consulta, UnaFilaDevuelveLasColumnasPedidas) {
    r.AtiendeModal([](QDialog& f) {
        static_cast<Lib_FrmCons3&>(f).SeleccionaFila(2);
        // In RAZON_SOCIAL order, row 2 is Distribuidora Norte, C003.
        QTest::keyClick(grilla(f), Qt::Key_Enter);
        return f.result();
    });
    // The middle name is not a column of the query.
    std::optional<QStringList> cmps = QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOEXISTE"), QStringLiteral("RAZON_SOCIAL")};
    QString clave, campo, where, opcional, defecto;
    bool arbol = false;
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"), cmps, clave, campo, where, opcional, arbol, defecto);
    ASSERT_TRUE(gConsulta().Valores.has_value());
    // There is one value per requested name, and NOEXISTE yields C003, the same as the entry
    // before it.
    EXPECT_EQ(*gConsulta().Valores, (QStringList{QStringLiteral("C003"), QStringLiteral("C003"), QStringLiteral("Distribuidora Norte")}));
    EXPECT_EQ(gConsulta().ValorDevuelto, QStringLiteral("Distribuidora Norte"));  // no returned column: the last value
    // The column list passed by reference is reset to none, and campo receives the last requested
    // name.
    EXPECT_FALSE(cmps.has_value());
    EXPECT_EQ(campo, QStringLiteral("RAZON_SOCIAL"));
}

TEST_F(Consulta, TecleoEnLaGrillaVaAlCuadroDeBusqueda) {
    r.AtiendeModal([](QDialog& f) {
        f.show();
        QTableView* g = grilla(f);
        // The third argument, "Bet", fills box 0 and selects Beto when the dialog opens.
        EXPECT_EQ(cuadro(f, 0)->text(), QStringLiteral("Bet"));  // the initial filter
        EXPECT_EQ(celda(f, seleccionada(f), 0), QStringLiteral("Beto"));
        cuadro(f, 0)->clear();
        // Keys typed in the grid go to box 0, which was cleared first, so "ca" selects Carla.
        QTest::keyClicks(g, QStringLiteral("ca"));
        EXPECT_EQ(cuadro(f, 0)->text(), QStringLiteral("ca"));
        EXPECT_EQ(celda(f, seleccionada(f), 0), QStringLiteral("Carla"));
        // Backspace in the grid removes the last letter of box 0. "c" still selects Carla, so
        // Return gives 0004.
        QTest::keyClick(g, Qt::Key_Backspace);
        EXPECT_EQ(cuadro(f, 0)->text(), QStringLiteral("c"));
        QTest::keyClick(g, Qt::Key_Return);
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("CODIGO");
    gConsulta().ConsultaSearch(QStringLiteral("MA_choferes"), nullptr, QStringLiteral("Bet"));
    EXPECT_EQ(gConsulta().ValorDevuelto, QStringLiteral("0004"));
}

TEST_F(Consulta, ArticulosColoresDeStockYFaltanteConF12) {
    // Stock colouring is on, with three colours given by number and the fourth left empty.
    a.cfg[QStringLiteral("MOSTRARSTOCKENCONSULTAS")] = QStringLiteral("si");
    a.cfg[QStringLiteral("STK_NIVEL1")] = QStringLiteral("255");       // red
    a.cfg[QStringLiteral("STK_NIVEL2")] = QStringLiteral("65280");     // green
    a.cfg[QStringLiteral("STK_NIVEL3")] = QStringLiteral("16711680");  // blue
    a.cfg[QStringLiteral("STK_NIVEL4")] = QString();                   // empty: bold black
    gConsulta().Class_Initialize();
    // Answers for the two F12 questions, in order: Yes, then No.
    r.Responde(dlg::vbYes).Responde(dlg::vbNo);
    r.AtiendeModal([this](QDialog& f) {
        auto& d = static_cast<Lib_FrmCons3&>(f);
        EXPECT_TRUE(d.EsArticulos());
        auto* m = d.Modelo();
        // "-" stands for a row with no style.
        auto color = [&](int fila) { return m->Estilo(fila) ? m->Estilo(fila)->name() : QStringLiteral("-"); };
        // Lapiz azul P0 S5, Lapiz rojo P10 S11, Goma P10 S9, Regla P10 S10, Tinta nulls, Cinta P0 S-2
        std::map<QString, QString> porCodigo;
        for (int i = 0; i < m->Filas(); ++i) porCodigo[m->Texto(i, 1)] = color(i);
        // Expected results from the fixture's PUNTOPEDIDO and Stock pairs: A1 (0, 5) is red, A2
        // (10, 11) green and A3 (10, 9) blue. A4 (10, 10), A5 (Null, Null) and A6 (0, -2) are all
        // black.
        EXPECT_EQ(porCodigo[QStringLiteral("A1")], QStringLiteral("#ff0000"));
        EXPECT_EQ(porCodigo[QStringLiteral("A2")], QStringLiteral("#00ff00"));
        EXPECT_EQ(porCodigo[QStringLiteral("A3")], QStringLiteral("#0000ff"));
        EXPECT_EQ(porCodigo[QStringLiteral("A4")], QStringLiteral("#000000"));
        EXPECT_EQ(porCodigo[QStringLiteral("A5")], QStringLiteral("#000000"));
        EXPECT_EQ(porCodigo[QStringLiteral("A6")], QStringLiteral("#000000"));
        d.SeleccionaFila(d.Busqueda(0, QStringLiteral("goma")) - 1);
        // F12 on the grid asks to report the selected article, and the Yes answer writes it.
        QTest::keyClick(grilla(f), Qt::Key_F12);  // Yes
        // F12 in box 0 asks the same question, and the No answer writes nothing.
        QTest::keyClick(cuadro(f, 0), Qt::Key_F12);  // No
        return f.result();
    });
    gConsulta().ConsultaSearch(QStringLiteral("select DESCRIPCION, IDARTICULO, PUNTOPEDIDO, Stock from V_MA_ARTICULOS order by DESCRIPCION"));
    EXPECT_TRUE(a.errores.isEmpty()) << a.errores.join(QLatin1Char('\n')).toStdString();  // null stock counts as 0
    const auto cajas = r.CajasDe(QStringLiteral("MsgBox"));
    ASSERT_EQ(cajas.size(), 2u);
    EXPECT_EQ(cajas[0].texto, QStringLiteral("Desea informar el articulo A3 Goma O'Brien\r\ncomo un faltante de stock?"));
    EXPECT_EQ(cajas[0].titulo, QStringLiteral("Atención!"));
    EXPECT_EQ(cajas[0].estilo, dlg::vbQuestion + dlg::vbYesNo);
    // Only one statement runs, the one that follows the Yes.
    ASSERT_EQ(a.ejecutadas.size(), 1);
    // The code is padded to 25 characters, the apostrophe is doubled inside the literal, and the
    // user is OPERADOR.
    EXPECT_TRUE(a.ejecutadas[0].contains(QStringLiteral("'A3                       ','Goma O''Brien','OPERADOR')")))
        << a.ejecutadas[0].toStdString();
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT IdArticulo, Descripcion, Usuario FROM V_MV_FALTANTES"), a.cnn);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs(1).Value().toString(), QStringLiteral("Goma O'Brien"));
    rs.MoveNext();
    // There is exactly one row in the table.
    EXPECT_TRUE(rs.Eof());
}

TEST_F(Consulta, F12FueraDeArticulosNoHaceNada) {
    r.AtiendeModal([](QDialog& f) {
        static_cast<Lib_FrmCons3&>(f).SeleccionaFila(0);
        QTest::keyClick(grilla(f), Qt::Key_F12);
        return f.result();
    });
    // F12 on a lookup that is not articles asks no question and inserts nothing.
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty());
    EXPECT_TRUE(a.ejecutadas.isEmpty());
}

TEST_F(Consulta, CantidadesConLaConfiguracionRegional) {
    // The quantity column's name has asterisks, and its values are text with a decimal comma.
    a.Sql(QStringLiteral("CREATE TABLE PEDIDO (IDARTICULO TEXT, \"**Cantidad**\" TEXT)"));
    a.Sql(QStringLiteral("INSERT INTO PEDIDO VALUES ('A1','2,50'),('A2','1,00'),('A3','0')"));
    // Queued answers for the two input boxes: "2,5" for the first, a cancel for the second.
    r.Escribe(QStringLiteral("2,5")).CancelaEntrada();
    r.AtiendeModal([](QDialog& f) {
        auto& d = static_cast<Lib_FrmCons3&>(f);
        auto* m = d.Modelo();
        QTableView* g = grilla(f);
        d.SeleccionaFila(0);
        // Insert adds one to the quantity, so 2,50 becomes 3,50, and the row is marked.
        QTest::keyClick(g, Qt::Key_Insert);
        EXPECT_EQ(m->Texto(0, 1), QStringLiteral("3,50"));
        EXPECT_TRUE(m->Marcada(0));
        d.SeleccionaFila(1);
        // Delete sets the quantity to 0,00 and unmarks the row.
        QTest::keyClick(g, Qt::Key_Delete);
        EXPECT_EQ(m->Texto(1, 1), QStringLiteral("0,00"));
        EXPECT_FALSE(m->Marcada(1));
        d.SeleccionaFila(2);
        // Shift+Insert asks for the quantity. The answer "2,5" is stored as 2,50 and the row is
        // marked.
        QTest::keyClick(g, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(m->Texto(2, 1), QStringLiteral("2,50"));
        EXPECT_TRUE(m->Marcada(2));
        // The second Shift+Insert is cancelled, which sets the quantity to 0,00.
        QTest::keyClick(g, Qt::Key_Insert, Qt::ShiftModifier);  // cancelled: 0
        EXPECT_EQ(m->Texto(2, 1), QStringLiteral("0,00"));
        QTest::keyClick(g, Qt::Key_Return);
        return f.result();
    });
    gConsulta().UsaCantidades = true;
    gConsulta().Checks = true;
    gConsulta().CampoDevuelto = QStringLiteral("**Cantidad**");
    gConsulta().ConsultaSearch(QStringLiteral("select IDARTICULO, \"**Cantidad**\" from PEDIDO"));
    ASSERT_TRUE(gConsulta().Valores.has_value());
    // Two quantities come back from the returned column **Cantidad**.
    EXPECT_EQ(*gConsulta().Valores, (QStringList{QStringLiteral("3,50"), QStringLiteral("0,00")}));
    const auto entradas = r.CajasDe(QStringLiteral("InputBox"));
    // Both Shift+Insert presses opened an input box with the same prompt and title.
    ASSERT_EQ(entradas.size(), 2u);
    EXPECT_EQ(entradas[0].texto, QStringLiteral("Ingrese la Cantidad del Articulo..."));
    EXPECT_EQ(entradas[0].titulo, QStringLiteral("Carga de Datos"));
    gConsulta().UsaCantidades = false;
}

TEST_F(Consulta, AnchosDeColumnaGuardadosYGrabados) {
    {
        QFile f(a.carpeta + QStringLiteral("CONSULTASLEN.QRK"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Widths saved under the lower-case table name.
        f.write("\"vt_clientes\",\"1500|750|3000|\"\r\n");
    }
    r.AtiendeModal([](QDialog& f) {
        auto& d = static_cast<Lib_FrmCons3&>(f);
        // The lookup reports its table name in upper case.
        EXPECT_EQ(d.TablaConsulta(), QStringLiteral("VT_CLIENTES"));
        EXPECT_EQ(d.AnchosColumnas(), (QVector<double>{1500, 750, 3000}));
        // The saved 750 gives a 50-pixel column, at 15 per pixel. The search box above column 1 is
        // 3 pixels narrower than its column.
        EXPECT_EQ(cuadro(f, 1)->width(), 50 - 3);
        // Column 1 is widened to 90 pixels and GrabarCfg is set. Closing then writes 90 × 15 =
        // 1350 in its place, under the upper-case name.
        grilla(f)->horizontalHeader()->resizeSection(1, 90);
        d.GrabarCfg = true;
        return f.result();
    });
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    QFile f(a.carpeta + QStringLiteral("CONSULTASLEN.QRK"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\"VT_CLIENTES\",\"1500|1350|3000|\"\r\n"));
}

TEST_F(Consulta, ColumnasPorTamanoYArroba10) {
    // The declared sizes are 10, 100 and 40, plus NUMERIC(18,4).
    a.Sql(QStringLiteral("CREATE TABLE T (A VARCHAR(10), B VARCHAR(100), C VARCHAR(40), D NUMERIC(18,4))"));
    a.Sql(QStringLiteral("INSERT INTO T VALUES ('x','y','z',1.5)"));
    std::vector<int> anchos;
    auto mide = [&](QDialog& f) {
        anchos.clear();
        for (int i = 0; i < 4; ++i) anchos.push_back(grilla(f)->horizontalHeader()->sectionSize(i));
        // The numeric 1.5 is shown with a decimal comma.
        EXPECT_EQ(celda(f, 0, 3), QStringLiteral("1,5"));
        // The form fits its columns: total + 360 for the grid, + 280 for the form.
        const int total = 15 * (anchos[0] + anchos[1] + anchos[2] + anchos[3]);
        const int pantalla = 15 * QGuiApplication::primaryScreen()->geometry().width();
        EXPECT_EQ(static_cast<Lib_FrmCons3&>(f).AnchoFormaTwips(), total + 720 < pantalla ? total + 640 : pantalla - 480);
        return f.result();
    };
    r.AtiendeModal(mide);
    gConsulta().ConsultaSearch(QStringLiteral("select A, B, C, D from T"));
    // A dialog's own font is used to measure widths in X characters.
    Lib_FrmCons3 ref;
    const auto fm = ref.fontMetrics();
    auto x = [&](int n) { return fm.horizontalAdvance(QString(n, QLatin1Char('X'))); };
    // Expected widths: VARCHAR(10) as 10 X, VARCHAR(100) held at 60, VARCHAR(40) as 40, and the
    // numeric as 12.
    EXPECT_EQ(anchos, (std::vector<int>{x(10), x(60), x(40), x(12)}));
    r.AtiendeModal(mide);
    // The default "@10" adds 10 characters to each column, giving 20, 70, 50 and 22.
    gConsulta().ConsultaSearch(QStringLiteral("select A, B, C, D from T"), nullptr, {}, {}, {}, {}, false, QStringLiteral("@10"));
    EXPECT_EQ(anchos, (std::vector<int>{x(20), x(70), x(50), x(22)}));
}

TEST_F(Consulta, SentenciaRechazadaVaAlDialogoDeErrores) {
    r.AtiendeModal([](QDialog& f) {
        // With the table missing, the dialog still opens with no rows, and the error is reported
        // tagged FORM_LOAD.
        EXPECT_EQ(grilla(f)->model()->rowCount(), 0);
        return f.result();
    });
    gConsulta().ConsultaSearch(QStringLiteral("select * from NO_EXISTE"));
    ASSERT_EQ(a.errores.size(), 1);
    EXPECT_TRUE(a.errores[0].startsWith(QStringLiteral("FORM_LOAD: ")));
}

// A tree dialog that answers through a function, or shows nothing when it has none.
class ArbolDe final : public lookup::DialogoArbol {
public:
    // With no function set, the dialog returns a default-built ResultadoArbol. The test below
    // expects that to leave no value.
    lookup::ResultadoArbol Muestra(const lookup::PedidoArbol& p) override { return muestra ? muestra(p) : lookup::ResultadoArbol{}; }
    // Set by the test; nullptr means the dialog shows nothing.
    std::function<lookup::ResultadoArbol(const lookup::PedidoArbol&)> muestra;
};

TEST_F(Consulta, ArbolSinDialogoNoDevuelveNada) {
    gConsulta().ValorDevuelto = QStringLiteral("x");
    lookup::PedidoArbol visto;
    auto arbol = std::make_shared<ArbolDe>();
    // Sustituto puts this object in place of the tree-dialog service for the scope of this test.
    servicios::Sustituto<lookup::DialogoArbol> enUso(arbol);
    arbol->muestra = [&](const lookup::PedidoArbol& p) {
        visto = p;
        return lookup::ResultadoArbol{QStringLiteral("F01"), QStringList{QStringLiteral("F01")}};
    };
    gConsulta().Checks = true;
    gConsulta().CampoDevuelto = QStringLiteral("IDFAMILIA");
    // The tree request carries the statement and the returned field, plus CheckBoxes taken from
    // Checks.
    gConsulta().ConsultaSearch(QStringLiteral("select IDFAMILIA, Descripcion from V_TA_FAMILIAS"), nullptr, {}, {}, {}, {}, true);
    EXPECT_EQ(visto.SQL, QStringLiteral("select IDFAMILIA, Descripcion from V_TA_FAMILIAS"));
    EXPECT_EQ(visto.CampoDevuelto, QStringLiteral("IDFAMILIA"));
    EXPECT_TRUE(visto.CheckBoxes);
    // The result's value becomes ValorDevuelto, and Checks is reset.
    EXPECT_EQ(gConsulta().ValorDevuelto, QStringLiteral("F01"));
    EXPECT_FALSE(gConsulta().Checks);
    arbol->muestra = nullptr;
    // With no function, the tree lookup yields nothing, and no list dialog opens in its place.
    gConsulta().ConsultaSearch(QStringLiteral("select 1"), nullptr, {}, {}, {}, {}, true);
    EXPECT_EQ(gConsulta().ValorDevuelto, QString());
    EXPECT_TRUE(r.CajasDe(QStringLiteral("Modal")).empty());
}

TEST_F(Consulta, NuevoAbreElProgramaDeMantenimiento) {
    r.AtiendeModal([](QDialog& f) {
        // CmdNuevo launches the maintenance program tied to the client table, as recorded in
        // programas.
        QTest::mouseClick(f.findChild<QPushButton*>(QStringLiteral("CmdNuevo")), Qt::LeftButton);
        return f.result();
    });
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    EXPECT_EQ(a.programas, QStringList{QStringLiteral("SHELL:ClientesProveedores|1")});
}

TEST_F(Consulta, OpcionesMenuYArchivo) {
    r.AtiendeModal([](QDialog& f) {
        auto* m = grilla(f)->model();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Opciones"));
        EXPECT_EQ(m->rowCount(), 3);
        EXPECT_EQ(m->index(1, 0).data().toString(), QStringLiteral("Dos"));
        EXPECT_EQ(m->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
        EXPECT_EQ(m->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_FALSE(f.findChild<QPushButton*>(QStringLiteral("CmdNueva"))->isVisibleTo(&f));
        // Short options keep the form at 960 twips.
        EXPECT_EQ(static_cast<Lib_FrmCons3&>(f).AnchoFormaTwips(), 8 * 120);
        QTest::keyClick(grilla(f), Qt::Key_Return);
        return f.result();
    });
    // The first character of each option sets its starting mark, 1 for checked and 0 for not, and
    // is cut from the text. The call returns an empty string and puts the checked options in
    // Valores.
    EXPECT_EQ(gConsulta().CheckOpciones(QStringLiteral("Opciones"), {}, {QStringLiteral("1Uno"), QStringLiteral("0Dos"), QStringLiteral("1Tres")}),
              QString());
    ASSERT_TRUE(gConsulta().Valores.has_value());
    EXPECT_EQ(*gConsulta().Valores, (QStringList{QStringLiteral("Uno"), QStringLiteral("Tres")}));

    r.AtiendeModal([](QDialog& f) { QTest::keyClick(grilla(f), Qt::Key_Escape); return f.result(); });
    // Escape leaves Valores unset.
    gConsulta().CheckOpciones(QStringLiteral("Opciones"), {}, {QStringLiteral("1Uno")});
    EXPECT_FALSE(gConsulta().Valores.has_value());

    r.AtiendeModal([](QDialog& f) {
        static_cast<Lib_FrmCons3&>(f).SeleccionaFila(1);
        QTest::keyClick(grilla(f), Qt::Key_Return);
        return f.result();
    });
    // MenuOpciones returns the text of the chosen row.
    EXPECT_EQ(gConsulta().MenuOpciones(QStringLiteral("Menu"), {QStringLiteral("Primero"), QStringLiteral("Segundo")}), QStringLiteral("Segundo"));
    r.AtiendeModal([](QDialog& f) {
        const int pantalla = 15 * QGuiApplication::primaryScreen()->geometry().width();
        // A 400-character option makes the form as wide as the screen in twips.
        EXPECT_EQ(static_cast<Lib_FrmCons3&>(f).AnchoFormaTwips(), pantalla);  // a very long option: the screen's width
        QTest::keyClick(grilla(f), Qt::Key_Escape);
        return f.result();
    });
    EXPECT_EQ(gConsulta().MenuOpciones(QStringLiteral("Menu"), {QStringLiteral("Primero"), QString(400, QLatin1Char('x'))}), QString());

    const QString ruta = a.carpeta + QStringLiteral("lineas.txt");
    {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The blank middle line stays as an empty row. The non-ASCII byte comes back as í in the
        // value returned below.
        f.write("primera\r\n\r\nTercera l\xEDnea\r\n");
    }
    r.AtiendeModal([](QDialog& f) {
        auto* m = grilla(f)->model();
        EXPECT_EQ(m->rowCount(), 3);
        EXPECT_EQ(m->index(1, 0).data().toString(), QString());
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Lineas"));
        // Typing in the grid searches the rows, so "ter" finds the third line.
        QTest::keyClicks(grilla(f), QStringLiteral("ter"));
        QTest::keyClick(grilla(f), Qt::Key_Return);
        return f.result();
    });
    EXPECT_EQ(gConsulta().ConsultaDesdeArchivo(QStringLiteral("Lineas"), ruta, QStringLiteral(";")), QStringLiteral("Tercera línea"));
    r.Limpiar();
    // A missing file gives an empty string and one message naming the path.
    EXPECT_EQ(gConsulta().ConsultaDesdeArchivo(QStringLiteral("Lineas"), a.carpeta + QStringLiteral("no.txt")), QString());
    ASSERT_EQ(r.Cajas().size(), 1u);
    EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("No existe el archivo ") + a.carpeta + QStringLiteral("no.txt que desea consultar consulta "));
}

TEST_F(Consulta, StockQueNoEsNumeroVaAlOperador) {
    // A3's stock becomes non-numeric. The rows are ordered by IDARTICULO, so A3 is read third.
    a.Sql(QStringLiteral("UPDATE VT_MA_ARTICULOS SET Stock = 'mucho' WHERE IDARTICULO = 'A3'"));
    int filas = 0;
    auto cuenta = [&](QDialog& f) { filas = grilla(f)->model()->rowCount(); return f.result(); };
    const QString sql = QStringLiteral("select IDARTICULO, DESCRIPCION, PUNTOPEDIDO, Stock from V_MA_ARTICULOS order by IDARTICULO");
    a.respuestaError = dlg::vbIgnore;  // continue: the row keeps the previous value
    r.AtiendeModal(cuenta);
    gConsulta().ConsultaSearch(sql);
    // With Ignore, reading goes on, and all six rows load.
    EXPECT_EQ(filas, 6);
    ASSERT_EQ(a.errores.size(), 1);
    EXPECT_TRUE(a.errores[0].startsWith(QStringLiteral("FORM_LOAD: ")));
    a.respuestaError = dlg::vbAbort;  // leave: the rows read so far stay
    r.AtiendeModal(cuenta);
    gConsulta().ConsultaSearch(sql);
    // With Abort, reading stops at A3, leaving only A1 and A2.
    EXPECT_EQ(filas, 2);
}

TEST_F(Consulta, EnterAlAbrirDevuelveLaPrimeraFila) {
    r.AtiendeModal([](QDialog& f) {
        f.show();
        // Focus is either in box 0 or nowhere.
        EXPECT_EQ(QApplication::focusWidget() == nullptr || QApplication::focusWidget() == cuadro(f, 0), true);
        // Return in the box with nothing searched accepts the first row, Almacén Sur's C001.
        QTest::keyClick(cuadro(f, 0), Qt::Key_Return);
        return f.result();
    });
    gConsulta().CampoDevuelto = QStringLiteral("codigo");
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    EXPECT_EQ(gConsulta().ValorDevuelto, QStringLiteral("C001"));
}

TEST_F(Consulta, CantidadSinColumnaDeCantidadVaAlOperador) {
    r.AtiendeModal([](QDialog& f) {
        // Insert on a query with no quantity column reports an error tagged with the key handler.
        QTest::keyClick(grilla(f), Qt::Key_Insert);
        return f.result();
    });
    gConsulta().UsaCantidades = true;
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    gConsulta().UsaCantidades = false;
    ASSERT_EQ(a.errores.size(), 1);
    EXPECT_TRUE(a.errores[0].startsWith(QStringLiteral("ListView1_KeyDown: ")));
}

TEST_F(Consulta, TitulosDePreciosYAnchosDeArticulos) {
    // The view renames IDARTICULO as Precio3, precio1 and PRECIO9 to exercise the price column
    // headings.
    a.Sql(QStringLiteral("CREATE VIEW STK_MA_ARTICULOS AS SELECT DESCRIPCION, IDARTICULO AS Precio3, IDARTICULO AS precio1, "
                         "IDARTICULO AS PRECIO9 FROM VT_MA_ARTICULOS"));
    // Precio3 takes the NOM_PCLASE3 name, precio1 shows a single space, and PRECIO9 keeps its own
    // name.
    a.cfg[QStringLiteral("NOM_PCLASE3")] = QStringLiteral("Mayorista");
    {
        QFile f(a.carpeta + QStringLiteral("CONSULTASLEN.QRK"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"VT_MA_ARTICULOS\",\"1500|750|600|450|\"\r\n");
    }
    r.AtiendeModal([](QDialog& f) {
        auto& d = static_cast<Lib_FrmCons3&>(f);
        auto* m = grilla(f)->model();
        QStringList titulos;
        for (int i = 0; i < m->columnCount(); ++i) titulos << m->headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(titulos, (QStringList{QStringLiteral("DESCRIPCION"), QStringLiteral("Mayorista"), QStringLiteral(" "), QStringLiteral("PRECIO9")}));
        // Widths are looked up under VT_MA_ARTICULOS, not under the view's name.
        EXPECT_EQ(d.TablaConsulta(), QStringLiteral("VT_MA_ARTICULOS"));
        EXPECT_EQ(d.AnchosColumnas(), (QVector<double>{1500, 750, 600, 450}));
        return f.result();
    });
    gConsulta().ConsultaSearch(QStringLiteral("select * from Stk_ma_articulos"));
}

TEST_F(Consulta, LimiteDeFilasLeidoEnCadaConsulta) {
    // TOPCONSART sets the limit, so the statement uses TOP 2 and two rows load.
    a.cfg[QStringLiteral("TOPCONSART")] = QStringLiteral("2");
    r.AtiendeModal([](QDialog& f) {
        EXPECT_EQ(grilla(f)->model()->rowCount(), 2);
        return f.result();
    });
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    EXPECT_TRUE(a.abiertas.last().startsWith(QStringLiteral("SELECT TOP 2 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES")));
    // A limit of zero falls back to TOP 1000.
    a.cfg[QStringLiteral("TOPCONSART")] = QStringLiteral("0");
    r.AtiendeModal([](QDialog& f) { return f.result(); });
    gConsulta().ConsultaSearch(QStringLiteral("vt_clientes"));
    EXPECT_TRUE(a.abiertas.last().startsWith(QStringLiteral("SELECT TOP 1000 ")));
}
