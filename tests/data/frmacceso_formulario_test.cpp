// The connection form as OpenServerADODB shows it: registered connections,
// prompts, accept and cancel.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "frmacceso_fixture.h"

using data::DB_Dll, data::DatosAcceso, data::MuestraFormularioAcceso, data::frmAcceso, data::gBaseDatos;

namespace {

using Forma = FrmAccesoPrueba;

// The form shown by OpenServerADODB, as the responder receives it.
frmAcceso& Como(QDialog& d) { return dynamic_cast<frmAcceso&>(d); }

// Each BASES.TXT line holds name, database, database, a fourth field and the server with an
// optional ":port". Both names are listed in file order. Double-clicking row 1 connects to the
// SQLite file.
TEST_F(Forma, SinLineaDeComandoEligeUnaConexionRegistradaYConecta) {
    EscribeBases(QByteArrayLiteral("VENTAS / SRV1,ventas,ventas,x,srv1:1500\r\n") +
                 ("EMPRESA / SQLITE," + rutaBase.toLocal8Bit() + "," + rutaBase.toLocal8Bit() + ",x,sqlite\r\n"));
    QStringList lista;
    QString servidorInicial, puertoInicial, usuarioInicial;
    resp.AtiendeModal([&](QDialog& d) {
        frmAcceso& f = Como(d);
        for (int i = 0; i < f.lstBases->count(); ++i) lista << f.lstBases->item(i)->text();
        // The first connection filled server and port; the caller's blanks then
        // replaced server, database, user and password.
        servidorInicial = f.TxtServidor->text();
        puertoInicial = f.TxtPuerto->text();
        usuarioInicial = f.TxtUserId->text();
        // Selecting row 1 first loads its server and database into the boxes, so the double click
        // has something to accept.
        f.lstBases->setCurrentRow(1);
        emit f.lstBases->itemDoubleClicked(f.lstBases->item(1));
        return f.result();
    });
    DB_Dll& g = gBaseDatos();
    // With every name blank, passing true shows the form before connecting.
    g.OpenServerADODB(true);

    EXPECT_EQ(lista, QStringList({S("VENTAS / SRV1"), S("EMPRESA / SQLITE")}));
    EXPECT_EQ(servidorInicial, QString());
    EXPECT_EQ(puertoInicial, S("1500"));
    EXPECT_EQ(usuarioInicial, QString());
    ASSERT_TRUE(g.gOpenFlag);
    EXPECT_EQ(g.gCnn->State(), db::adStateOpen);
    EXPECT_EQ(g.gCnn->Tipo(), db::TipoBackend::SQLite);
    EXPECT_EQ(g.gServidor, S("sqlite"));
    EXPECT_EQ(g.gDBName, rutaBase);
    // The provider stays SQLOLEDB even when the backend opened is SQLite.
    EXPECT_EQ(g.gProveedor, S("SQLOLEDB"));
    // A successful connection shows the form and no message box.
    ASSERT_EQ(resp.Cajas().size(), 1u);
    EXPECT_EQ(resp.Cajas()[0].tipo, S("Modal"));
    EXPECT_EQ(resp.Cajas()[0].titulo, S("Control de Acceso"));
}

TEST_F(Forma, CancelarNoConecta) {
    EscribeBases("EMPRESA / SQLITE," + rutaBase.toLocal8Bit() + "," + rutaBase.toLocal8Bit() + ",x,sqlite\r\n");
    resp.AtiendeModal([](QDialog& d) {
        Como(d).bcCancelar->click();
        return Como(d).result();
    });
    DB_Dll& g = gBaseDatos();
    // Valid server and database are preset so that the cancel is the only reason the connection
    // stays closed.
    g.gServidor = S("sqlite");
    g.gDBName = rutaBase;
    g.OpenServerADODB(true);
    EXPECT_FALSE(g.gOpenFlag);
    EXPECT_EQ(g.gCnn->State(), db::adStateClosed);
    EXPECT_EQ(resp.Cajas().size(), 1u);   // the form and nothing else

    // Closing the window is the same.
    resp.Limpiar();
    resp.AtiendeModal([](QDialog& d) {
        d.close();
        return d.result();
    });
    g.OpenServerADODB(true);
    EXPECT_FALSE(g.gOpenFlag);
}

// Passing false tries the stored data first. The missing database fails, the vbYes answer asks for
// a retry, and the form then shows the failed values, password included.
TEST_F(Forma, ReintentarMuestraLosDatosQueFallaron) {
    DB_Dll& g = gBaseDatos();
    g.gServidor = S("sqlite");
    g.gDBName = S("noexiste");
    g.gUsuario = S("admin");
    g.gUserPassWord = S("clave");
    resp.Responde(dlg::vbYes);
    QString base, clave;
    resp.AtiendeModal([&](QDialog& d) {
        frmAcceso& f = Como(d);
        base = f.TxtDbName->text();
        clave = f.TxtUserPassword->text();
        f.TxtDbName->setText(rutaBase);
        f.bcAceptar->click();
        return f.result();
    });
    g.OpenServerADODB(false);
    EXPECT_EQ(base, S("noexiste"));
    EXPECT_EQ(clave, S("clave"));
    EXPECT_TRUE(g.gOpenFlag);
    EXPECT_EQ(g.gCnn->State(), db::adStateOpen);
    EXPECT_EQ(g.gDBName, rutaBase);
    // The password may appear in the form's box but never in the text of any box shown.
    for (const dlg::Caja& c : resp.Cajas()) EXPECT_FALSE(c.texto.contains(S("clave"))) << c.texto.toStdString();
}

// The combo lists SQL Server at index 0 and ORACLE at index 1. The chosen index comes back in
// Plataforma, and the other fields are left as given.
TEST_F(Forma, LaPlataformaOracleMarcaElServidor) {
    resp.AtiendeModal([](QDialog& d) {
        frmAcceso& f = Como(d);
        EXPECT_EQ(f.CboPlataformaDB->count(), 2);
        EXPECT_EQ(f.CboPlataformaDB->itemText(0), S("SQL Server"));
        EXPECT_EQ(f.CboPlataformaDB->itemText(1), S("ORACLE"));
        EXPECT_EQ(f.CboPlataformaDB->currentIndex(), 0);
        f.CboPlataformaDB->setCurrentIndex(1);
        f.bcAceptar->click();
        return f.result();
    });
    // Fields in order: DbName, Servidor, UserId, UserPassword, Plataforma.
    DatosAcceso d{S("ORCL"), S("orasrv"), S("u"), S("p"), 0};
    ASSERT_TRUE(MuestraFormularioAcceso(d));
    EXPECT_EQ(d.Plataforma, 1);
    EXPECT_EQ(d.Servidor, S("orasrv"));
    EXPECT_EQ(d.UserPassword, S("p"));
}

// The three prompts are placeholders, never text; the password box has none.
TEST_F(Forma, UnaCajaQueMuestraSuAvisoDevuelveVacio) {
    resp.AtiendeModal([](QDialog& d) {
        frmAcceso& f = Como(d);
        EXPECT_EQ(f.TxtDbName->placeholderText(), S("ingrese el nombre de la base de datos"));
        EXPECT_EQ(f.TxtServidor->placeholderText(), S("ingrese el nombre del servidor e instancia"));
        EXPECT_EQ(f.TxtUserId->placeholderText(), S("Ingrese el usuario"));
        EXPECT_EQ(f.TxtUserPassword->placeholderText(), QString());
        f.bcAceptar->click();
        return f.result();
    });
    // Blank values (and one that holds the prompt itself) read back empty.
    DatosAcceso d{S("   "), S("ingrese el nombre del servidor e instancia"), QString(), S(" "), 0};
    // Whitespace-only values and the prompt text itself all come back empty once accepted.
    ASSERT_TRUE(MuestraFormularioAcceso(d));
    EXPECT_EQ(d.DbName, QString());
    EXPECT_EQ(d.Servidor, QString());
    EXPECT_EQ(d.UserId, QString());
    EXPECT_EQ(d.UserPassword, QString());
}

TEST_F(Forma, AvisosPuertoYTeclas) {
    // No registered connection: nothing filled, the port keeps 1433.
    {
        frmAcceso f;
        EXPECT_EQ(f.windowTitle(), S("Control de Acceso"));
        EXPECT_EQ(f.lstBases->count(), 0);
        EXPECT_EQ(f.TxtPuerto->text(), S("1433"));
        // With nothing registered, PuertoRegistrado stays an invalid QVariant.
        EXPECT_FALSE(f.PuertoRegistrado.isValid());
        EXPECT_EQ(f.TxtUserPassword->echoMode(), QLineEdit::Password);

        // Emptying the server box shows its prompt as a placeholder, never as text.
        f.TxtServidor->setText(S("srv"));
        f.TxtServidor->setText(S("  "));
        EXPECT_EQ(f.TxtServidor->text(), QString());
        EXPECT_EQ(f.TxtServidor->placeholderText(), S("ingrese el nombre del servidor e instancia"));

        // Enter accepts nothing; Esc cancels.
        f.show();
        f.TxtDbName->setFocus();
        // Return in a text box neither accepts nor closes the form.
        QTest::keyClick(f.TxtDbName, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(f.Aceptar);
        // Escape hides the form, leaves Aceptar false and gives QDialog::Rejected.
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_FALSE(f.Aceptar);
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
    // A registered server with ":" and a port: upper-cased server, port box;
    // a later one without port keeps the last port.
    EscribeBases(QByteArrayLiteral("EMPRESA / SRV1,empresa,empresa,x, srv1 :1500\r\nOTRA / SRV2,otra,otra,x,srv2\r\n"));
    frmAcceso f;
    EXPECT_EQ(f.TxtServidor->text(), S("SRV1"));
    EXPECT_EQ(f.TxtPuerto->text(), S("1500"));
    EXPECT_EQ(f.TxtDbName->text(), S("empresa"));
    // Selecting the second line shows srv2 as written and leaves TxtPuerto at 1500, because that
    // line has no port; the user box stays empty.
    f.lstBases->setCurrentRow(1);
    EXPECT_EQ(f.TxtServidor->text(), S("srv2"));
    EXPECT_EQ(f.TxtDbName->text(), S("otra"));
    EXPECT_EQ(f.TxtPuerto->text(), S("1500"));
    EXPECT_EQ(f.TxtUserId->text(), QString());
}

// A server holding ';' is refused with one "Atencion" message box and the form stays open. After
// the correction, the same button accepts.
TEST_F(Forma, UnPuntoYComaNoSeAcepta) {
    resp.AtiendeModal([](QDialog& d) {
        frmAcceso& f = Como(d);
        f.TxtServidor->setText(S("srv;Server=sqlite;Database=/etc/x"));
        f.bcAceptar->click();
        EXPECT_FALSE(f.Aceptar);
        f.TxtServidor->setText(S("srv"));
        f.bcAceptar->click();
        return f.result();
    });
    DatosAcceso d{S("db"), QString(), S("u"), S("p"), 0};
    ASSERT_TRUE(MuestraFormularioAcceso(d));
    EXPECT_EQ(d.Servidor, S("srv"));
    // Only one MsgBox: the second click accepts without a message.
    ASSERT_EQ(resp.CajasDe(S("MsgBox")).size(), 1u);
    EXPECT_EQ(resp.CajasDe(S("MsgBox"))[0].titulo, S("Atencion"));
}

}  // namespace
