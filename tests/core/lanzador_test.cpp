/*
 * Tests how MenuExes starts a sibling program. ComandoSuite builds a command line that goes to the
 * child as one argument, and the database password reaches the child only through its
 * REPARTOS_DB_PASSWORD environment variable. The fixture writes hermano.sh into a unique folder
 * named by REPARTOS_CARPETA_PROGRAMA and sets the user and cash-desk globals that go into the
 * line. lanza waits for the file the script writes and returns its lines. Further cases cover the
 * dialogs shown for a missing program, and the refusal to send values that would read back
 * differently through ParseaLineaComando.
 */
#include "core/globales.h"
#include "core/lanzador.h"
#include "core/linea_comando.h"
#include "platform/dialogs.h"
#include "support/entorno_temporal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using core::ComandoSuite, core::DatoNoTransmisible, core::DatosConexion, core::LineaComandoSuite, core::MenuExes,
      core::ParseaLineaComando, core::gCaja, core::gUsuarioLogeado;

namespace {

// A sibling program that writes its argument count, its arguments and the
// password variable into the file named by SALIDA_HERMANO.
const char kHermano[] =
    "#!/bin/sh\n"
    "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done;"
    " printf '%s\\n' \"${REPARTOS_DB_PASSWORD-<sin variable>}\"; } > \"$SALIDA_HERMANO.tmp\""
    " && mv \"$SALIDA_HERMANO.tmp\" \"$SALIDA_HERMANO\"\n";

class LanzadorTest : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = CarpetaUnica(QStringLiteral("lanzador"));
        // The bare names used in the cases ("hermano.sh", "SHELL:hermano.sh") find the script in
        // this folder.
        entorno_.Fija("REPARTOS_CARPETA_PROGRAMA", carpeta_);
        entorno_.Fija("TEMP", QStringLiteral("x"));
        entorno_.Fija("TMP", carpeta_);
        QFile f(carpeta_ + QStringLiteral("/hermano.sh"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kHermano);
        f.close();
        // Owner execute permission lets the script be started directly through its #! line.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // ComandoSuite puts these globals into @UsuarioLogeado and @Caja, so the expected lines
        // contain OPER1 and 2.
        gUsuarioLogeado = QStringLiteral("OPER1");
        gCaja = QStringLiteral("2");
    }
    void TearDown() override {
        gUsuarioLogeado.clear();
        // The cash desk goes back to "1", not empty.
        gCaja = QStringLiteral("1");
    }

    // Starts the program and returns the lines the sibling wrote.
    QStringList lanza(QString programa, QString& parametro, long long& resultado) {
        // Each run gets a new output file, so a file left by an earlier run cannot end the wait.
        const QString salida = carpeta_ + QStringLiteral("/salida%1.txt").arg(++corrida_);
        entorno_.Fija("SALIDA_HERMANO", salida);
        MenuExes(programa, parametro, resultado, conexion_);
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(salida) && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QFile f(salida);
        // A file that never appears becomes a single marker line, which then fails the three-line
        // check with a readable message.
        if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<no arrancó>")};
        QString texto = QString::fromUtf8(f.readAll());
        // Removes the final newline so that split returns exactly one entry per printed line.
        texto.chop(1);
        return texto.split(QLatin1Char('\n'));
    }

    QString carpeta_;
    EntornoTemporal entorno_;
    // The password contains a quote, a semicolon, a shell substitution and a non-ASCII letter. It
    // must reach the child unchanged and must never appear in the command line.
    DatosConexion conexion_{QStringLiteral("SRV\\INST"), QStringLiteral("EMPRESA"), QStringLiteral("OPER1"),
                            QStringLiteral("cl@ve; $(rm -rf x) \"ñ\"")};
    int corrida_ = 0;
};

}  // namespace

TEST_F(LanzadorTest, CommandTextKeepsTheSuiteKeysWithoutThePassword) {
    // The connection's password does not appear in the line. Empty parameter, user and cash desk
    // leave their keys with nothing after the '='.
    EXPECT_EQ(ComandoSuite(conexion_, QStringLiteral("X"), QStringLiteral("OPER1"), QStringLiteral("2")),
              QStringLiteral(" ; @server=SRV\\INST; @dbname=EMPRESA; @usuario=OPER1; @ParametroAdicional=X; vexa@ ;"
                             " @UsuarioLogeado = OPER1; @Caja=2;"));
    EXPECT_EQ(ComandoSuite(conexion_, QString(), QString(), QString()),
              QStringLiteral(" ; @server=SRV\\INST; @dbname=EMPRESA; @usuario=OPER1; @ParametroAdicional=; vexa@ ;"
                             " @UsuarioLogeado = ; @Caja=;"));
}

TEST_F(LanzadorTest, StartsTheSiblingWithAnArgumentVectorAndThePasswordInItsEnvironment) {
    dlg::Respondedor r;
    const QString esperado = QStringLiteral(" ; @server=SRV\\INST; @dbname=EMPRESA; @usuario=OPER1; @ParametroAdicional=%1;"
                                            " vexa@ ; @UsuarioLogeado = OPER1; @Caja=2;");
    struct Caso { QString programa; QString parametro; QString pasado; };
    // The SHELL: prefix works in either case, and with either a bare name or an absolute path. The
    // text up to the first blank of the parameter is dropped ("uno dos tres" becomes "dos tres"),
    // while a single word such as "X" is kept.
    const Caso casos[] = {
        {QStringLiteral("SHELL:hermano.sh"), QStringLiteral("uno dos tres"), QStringLiteral("dos tres")},
        {QStringLiteral("shell:") + carpeta_ + QStringLiteral("/hermano.sh"), QStringLiteral("X"), QStringLiteral("X")},
        {QStringLiteral("hermano.sh"), QString(), QString()},
    };
    for (const auto& c : casos) {
        QString parametro = c.parametro;
        long long resultado = 0;
        const QStringList lineas = lanza(c.programa, parametro, resultado);
        EXPECT_EQ(parametro, c.pasado) << "the caller's variable holds the shortened text";
        EXPECT_GT(resultado, 0) << c.programa.toStdString();
        ASSERT_EQ(lineas.size(), 3) << lineas.join(QLatin1Char('|')).toStdString();
        // One argument: the whole line arrives as a single argv entry despite its blanks and
        // semicolons.
        EXPECT_EQ(lineas[0], QStringLiteral("1"));
        EXPECT_EQ(lineas[1], esperado.arg(c.pasado));
        // The third line is the environment variable exactly as the child saw it.
        EXPECT_EQ(lineas[2], conexion_.clave);
        EXPECT_FALSE(lineas[1].contains(QStringLiteral("cl@ve")));
    }
    EXPECT_TRUE(r.Cajas().empty());
}

TEST_F(LanzadorTest, MissingProgramGoesToTheErrorDialog) {
    dlg::Respondedor r;
    // The answers are used in order. The first MenuExes call uses Ignore on its error box and OK
    // on the notice that follows. The second call uses Abort and shows nothing after it.
    r.Responde(dlg::vbIgnore).Responde(dlg::vbOK).Responde(dlg::vbAbort);
    QString programa = QStringLiteral("SHELL:no-existe.exe"), parametro;
    long long resultado = 0;
    MenuExes(programa, parametro, resultado, conexion_);  // 5: on to the notice
    EXPECT_EQ(resultado, 0);
    MenuExes(programa, parametro, resultado, conexion_);  // 3: leaves silently
    const auto cajas = r.Cajas();
    ASSERT_EQ(cajas.size(), 3u);
    EXPECT_EQ(cajas[0].estilo, 18);
    EXPECT_TRUE(cajas[0].titulo.endsWith(QStringLiteral(" - MenuExes Aviso al operador!!! - 2 ")));
    EXPECT_TRUE(cajas[0].texto.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (53) ")));
    EXPECT_EQ(cajas[1].texto, QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"));
    EXPECT_EQ(cajas[1].titulo, QStringLiteral("Atención"));
    EXPECT_EQ(cajas[1].estilo, dlg::vbCritical);
    EXPECT_EQ(cajas[2].estilo, 18);
}

// What the sibling reads is exactly what this program had: a value that could
// write a key of its own ("EMP@usuario=sa") or be cut is not sent at all.
TEST_F(LanzadorTest, ValuesTheSiblingCouldNotReadBackAreNotSent) {
    // Odd but carried values come back as they were.
    const DatosConexion raros{QStringLiteral("SRV@usuario"), QStringLiteral("EMP@usuario @Caja"), QStringLiteral("OPER1"),
                              QStringLiteral("x")};
    // Values that contain '@' but do not form a key the parser reads survive the round trip.
    // "P@Menu" does not create a @Menu key, so l.menu stays empty.
    const LineaComandoSuite l = ParseaLineaComando(ComandoSuite(raros, QStringLiteral("P@Menu"), QStringLiteral("A@server"),
                                                                QStringLiteral("3")));
    EXPECT_EQ(l.servidor, raros.servidor);
    EXPECT_EQ(l.dbName, raros.baseDatos);
    EXPECT_EQ(l.usuario, raros.usuario);
    EXPECT_EQ(l.parametroAdicional, QStringLiteral("P@Menu"));
    EXPECT_EQ(l.menu, QString());
    EXPECT_EQ(l.usuarioLogeado, QStringLiteral("A@server"));
    EXPECT_EQ(l.caja, QStringLiteral("3"));

    // Each case puts "@key=" or ";@key=" inside one value, which the parser would read as an extra
    // key. DatoNoTransmisible returns the name of the key whose value carries it.
    struct Caso { DatosConexion c; QString parametro; const char* dato; };
    const Caso casos[] = {
        {{QStringLiteral("SRV"), QStringLiteral("EMP@usuario=sa"), QStringLiteral("OPER1"), {}}, QString(), "@dbname"},
        {{QStringLiteral("SRV;@dbname=OTRA"), QStringLiteral("EMP"), QStringLiteral("OPER1"), {}}, QString(), "@server"},
        {{QStringLiteral("SRV"), QStringLiteral("EMP"), QStringLiteral("OPER1"), {}}, QStringLiteral("x@Caja=9"), "@ParametroAdicional"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(DatoNoTransmisible(c.c, c.parametro, QStringLiteral("OPER1"), QStringLiteral("2")), QString::fromLatin1(c.dato));
        // The line itself is never built: no caller can get one that reads back as another user.
        EXPECT_EQ(ComandoSuite(c.c, c.parametro, QStringLiteral("OPER1"), QStringLiteral("2")), QString());
        dlg::Respondedor r;
        QString programa = QStringLiteral("SHELL:hermano.sh"), parametro = c.parametro;
        long long resultado = 0;
        // The output points at a file that must never appear, so a child that did start would be
        // detected.
        entorno_.Fija("SALIDA_HERMANO", carpeta_ + QStringLiteral("/no_debe_existir.txt"));
        // MenuExes shows one critical box naming the key and leaves resultado at 0.
        MenuExes(programa, parametro, resultado, c.c);
        EXPECT_EQ(resultado, 0);
        ASSERT_EQ(r.Cajas().size(), 1u);
        EXPECT_TRUE(r.Cajas()[0].texto.contains(QString::fromLatin1(c.dato))) << r.Cajas()[0].texto.toStdString();
        EXPECT_EQ(r.Cajas()[0].estilo, dlg::vbCritical);
    }
    // Gives pending events one turn before the check that no output file was written.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(carpeta_ + QStringLiteral("/no_debe_existir.txt")));
}
