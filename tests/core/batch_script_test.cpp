// Statement lists run in one transaction over a SQLite database.
#include <QDateTime>

#include "core/script.h"
#include "platform/dialogs.h"
#include "startup_fixture.h"

using core::GActualizarDatoScript, core::GrabaErrorAux;
using data::gBaseDatos;

using prueba_inicio::BaseDePrueba;

namespace {

class BatchScript : public BaseDePrueba {
protected:
    // Marker values let a test tell when the call left an output untouched.
    struct Salida {
        bool hayError = false;
        long numero = -1;
        QString textoSQL = QStringLiteral("sin tocar");
        QString textoError = QStringLiteral("sin tocar");
    };
    // Every run passes false as the fifth argument.
    Salida Corre(const QStringList& sentencias, bool ignorarDuplicado = false, bool mostrar = true) {
        Salida s;
        GActualizarDatoScript(sentencias, s.hayError, s.numero, ignorarDuplicado, false, s.textoSQL, s.textoError, mostrar);
        return s;
    }
    // Consulta returns each row as its columns joined by "|".
    QStringList Lote() const { return Consulta(QStringLiteral("SELECT Codigo, Nombre FROM PRUEBA_LOTE ORDER BY Codigo")); }
};

}  // namespace

TEST_F(BatchScript, ListaEnBlancoNoCorreNada) {
    Conecta();
    // A list of only blank statements runs nothing, so the number and both texts keep their
    // markers.
    const Salida s = Corre({QStringLiteral("  "), QString()});
    EXPECT_FALSE(s.hayError);
    EXPECT_EQ(s.numero, -1);
    EXPECT_EQ(s.textoSQL, QStringLiteral("sin tocar"));
    EXPECT_EQ(s.textoError, QStringLiteral("sin tocar"));
}

TEST_F(BatchScript, ConfirmaElLote) {
    Conecta();
    dlg::Respondedor r;
    const Salida s = Corre({QStringLiteral("INSERT INTO PRUEBA_LOTE (Codigo, Nombre) VALUES ('A', 'Uno')"), QString(),
                            QStringLiteral("INSERT INTO PRUEBA_LOTE (Codigo, Nombre) VALUES ('B', 'Dos')")});
    EXPECT_FALSE(s.hayError);
    EXPECT_EQ(s.numero, 0);
    // The reported SQL is the batch text, built as in ArmaLoteScript.
    EXPECT_EQ(s.textoSQL, QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO PRUEBA_LOTE (Codigo, Nombre) VALUES ('A', 'Uno')"
                                         "\rINSERT INTO PRUEBA_LOTE (Codigo, Nombre) VALUES ('B', 'Dos')\r"));
    EXPECT_EQ(Lote(), (QStringList{QStringLiteral("A|Uno"), QStringLiteral("B|Dos")}));
    EXPECT_TRUE(r.Cajas().empty());
    // A committed batch writes no AUX_ERR row.
    EXPECT_TRUE(Consulta(QStringLiteral("SELECT * FROM AUX_ERR")).isEmpty());
}

TEST_F(BatchScript, DuplicadoDeshaceElLoteYLoRegistra) {
    // The row with code A is written straight to the file before connecting, so the batch's second
    // insert collides with it.
    prueba_inicio::EjecutaCrudo(ruta, {QStringLiteral("INSERT INTO PRUEBA_LOTE (Codigo, Nombre) VALUES ('A', 'Viejo')")});
    Conecta();
    const QStringList lista{QStringLiteral("INSERT INTO PRUEBA_LOTE (Codigo, Nombre) VALUES ('B', 'Nuevo')"),
                            QStringLiteral("INSERT INTO PRUEBA_LOTE (Codigo, Nombre) VALUES ('A', 'Repetido')")};
    // Runs once reporting the duplicate and once ignoring it, clearing AUX_ERR before each round.
    for (bool ignorar : {false, true}) {
        SCOPED_TRACE(ignorar);
        prueba_inicio::EjecutaCrudo(ruta, {QStringLiteral("DELETE FROM AUX_ERR")});
        dlg::Respondedor r;
        // Lower bound for the logged date, with a two-second margin.
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-2);
        const Salida s = Corre(lista, ignorar);
        EXPECT_TRUE(s.hayError);
        EXPECT_EQ(s.numero, 2627);
        // Rolled back: the first insert is undone too, and no transaction is left open.
        EXPECT_EQ(Lote(), QStringList{QStringLiteral("A|Viejo")});
        const auto cajas = r.CajasDe(QStringLiteral("MsgBox"));
        // When the duplicate is ignored no box is shown, and the text is the bare message, without
        // the "2627 : " prefix or the final line break.
        if (ignorar) {
            EXPECT_TRUE(cajas.empty());
            EXPECT_FALSE(s.textoError.isEmpty());
            EXPECT_FALSE(s.textoError.startsWith(QStringLiteral("2627 : ")));
            EXPECT_FALSE(s.textoError.endsWith(QStringLiteral("\r\n")));
        } else {
            ASSERT_EQ(cajas.size(), 1u);
            EXPECT_EQ(cajas[0].titulo, QStringLiteral("Aviso al Operador!"));
            EXPECT_EQ(cajas[0].estilo, int(dlg::vbCritical));
            EXPECT_TRUE(cajas[0].texto.startsWith(QStringLiteral("2627 : ")));
            EXPECT_EQ(s.textoError, cajas[0].texto);
        }
        // The AUX_ERR row survives the rollback: written after it, on the same connection.
        gBaseDatos().Cnn().Close();
        const QStringList aux = Consulta(QStringLiteral("SELECT Proceso, Error, SQL, Usuario, length(Descripcion) FROM AUX_ERR"));
        ASSERT_EQ(aux.size(), 1);
        const QStringList c = aux[0].split(QLatin1Char('|'));
        EXPECT_EQ(c[0], QStringLiteral("repartos"));
        EXPECT_EQ(c[1], QStringLiteral("2627"));
        EXPECT_EQ(c[2], s.textoSQL);
        EXPECT_EQ(c[3], QStringLiteral("OPER1"));
        // The stored description is 250 characters long, the size GrabaErrorAux pads or cuts it
        // to.
        EXPECT_EQ(c[4], QStringLiteral("250"));
        const QStringList fecha = Consulta(QStringLiteral("SELECT fecha FROM AUX_ERR"));
        const QDateTime f = QDateTime::fromString(fecha.value(0).left(19), Qt::ISODate);
        EXPECT_TRUE(f.isValid()) << fecha.value(0).toStdString();
        EXPECT_GE(f, antes);
        // The databases are rebuilt and reconnected so the second round starts from the same
        // state.
        prueba_inicio::ReiniciaBases();
        Conecta();
    }
}

TEST_F(BatchScript, GrabaErrorAuxAjustaLaDescripcion) {
    Conecta();
    // An empty process name falls back to "repartos", and a 300-character description is cut to
    // 250.
    GrabaErrorAux(QStringLiteral("SELECT 1"), QString(), -2147217900, QString(300, QLatin1Char('x')));
    GrabaErrorAux(QStringLiteral("SELECT 2"), QStringLiteral("OTRO"), 13, QStringLiteral("diez letra"));
    gBaseDatos().Cnn().Close();
    const QStringList filas = Consulta(QStringLiteral("SELECT Proceso, Error, Descripcion, SQL, Usuario FROM AUX_ERR ORDER BY id"));
    ASSERT_EQ(filas.size(), 2);
    EXPECT_EQ(filas[0], QStringLiteral("repartos|-2147217900|") + QString(250, QLatin1Char('x')) + QStringLiteral("|SELECT 1|OPER1"));
    // A short description is padded with blanks up to 250 characters; the user is the fixture's
    // OPER1.
    EXPECT_EQ(filas[1], QStringLiteral("OTRO|13|diez letra") + QString(240, QLatin1Char(' ')) + QStringLiteral("|SELECT 2|OPER1"));
}
