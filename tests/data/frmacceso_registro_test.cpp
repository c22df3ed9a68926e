// Registered connections: the BASES.TXT line format, "Registrar", the desktop
// shortcut and the data-source helper.
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "frmacceso_fixture.h"
#include "platform/inhouse/windows1252.h"
#include "support/fake_database.h"

using data::AgregaBaseEnArchivo, data::CamposBases, data::ContenidoAccesoDirecto, data::LeeBases,
      data::LeeLoginRegistro, data::LineaBases, data::LoginRegistro, data::RegistroBase, data::ServidorBases,
      data::frmAcceso, data::gBaseDatos, data::gPuertoBases, data::gRutaBases;

namespace {

using Registro = FrmAccesoPrueba;

// The fourth BASES.TXT field as the tests expect it: the Latin-1 bytes of gUtilGeneral().Encripta.
QByteArray Enc(const QString& s) { return gUtilGeneral().Encripta(s).toLatin1(); }

// ServidorBases trims the server and adds "/instance" when an instance is given. It adds ":port"
// when a port is given, and also whenever an instance is given, which yields "srv1/SQLEXP:" with
// no port. Oracle puts '#' in front.
TEST(FrmAccesoBases, CampoServidorConPuertoEInstancia) {
    struct Caso { const char* instancia; bool oracle; const char* puerto; const char* esperado; };
    const Caso casos[] = {
        {"", false, "", "srv1"},
        {"", false, "1433", "srv1:1433"},
        {"SQLEXP", false, "1433", "srv1/SQLEXP:1433"},
        {"SQLEXP", false, "", "srv1/SQLEXP:"},
        {"", true, "", "#srv1"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ServidorBases(S(" srv1 "), S(c.instancia), c.oracle, S(c.puerto)), S(c.esperado)) << c.esperado;
}

TEST(FrmAccesoBases, CamposComoLosLeeLaEntradaLibre) {
    EXPECT_EQ(CamposBases(S("A / B,a,a,x,srv")), QStringList({S("A / B"), S("a"), S("a"), S("x"), S("srv")}));
    // Unquoted fields are trimmed, a quoted field keeps its comma, and an empty field between
    // commas stays as an empty string.
    EXPECT_EQ(CamposBases(S("  A ,\"b,c\" ,,x")), QStringList({S("A"), S("b,c"), QString(), S("x")}));
    // Empty input gives one empty field, not an empty list.
    EXPECT_EQ(CamposBases(QString()), QStringList({QString()}));
    // A field with a comma is written quoted and reads back whole.
    const RegistroBase r{S("N"), S("a,b"), S("a,b"), S("x"), S("srv")};
    // Only fields holding a comma are quoted, so CamposBases reads them back whole.
    EXPECT_EQ(LineaBases(r), S("N,\"a,b\",\"a,b\",x,srv"));
    EXPECT_EQ(CamposBases(LineaBases(r))[1], S("a,b"));
}

// AgregaBaseEnArchivo appends after the existing line in Windows-1252 with CRLF and sets
// gRutaBases to the program folder's BASES.TXT. Name and database fields are trimmed; the fourth
// field is scrambled untrimmed.
TEST_F(Registro, AgregaLaLineaEnWindows1252ConCRLF) {
    EscribeBases(QByteArrayLiteral("VIEJA / SRV,vieja,vieja,x,srv\r\n"));
    // The port written in the server field comes from gPuertoBases: with instance SQLEXP and
    // Oracle set, " srv1 " becomes "#srv1/SQLEXP:1433".
    gPuertoBases = S("1433");
    AgregaBaseEnArchivo(S(" COMPAÑÍA / SRV1 "), S(" compañía "), S("compañía"), S(" compañía "), S(" srv1 "),
                        S("SQLEXP"), true);
    EXPECT_EQ(gRutaBases, carpeta + S("/BASES.TXT"));
    EXPECT_EQ(LeeArchivo(RutaBases()),
              QByteArrayLiteral("VIEJA / SRV,vieja,vieja,x,srv\r\n") +
                  w1252::Codifica(S("COMPAÑÍA / SRV1,compañía,compañía,")) + Enc(S(" compañía ")) +
                  QByteArrayLiteral(",#srv1/SQLEXP:1433\r\n"));
    const auto lineas = LeeBases(RutaBases());
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(lineas[1].Nombre, S("COMPAÑÍA / SRV1"));
    EXPECT_EQ(gUtilGeneral().Desencripta(lineas[1].Dato4), S(" compañía "));   // scrambled as given

    // A value no line can carry is refused, nothing written.
    const QByteArray antes = LeeArchivo(RutaBases());
    // A double quote can't be written in a field, so the call throws before the file changes.
    EXPECT_THROW(AgregaBaseEnArchivo(S("X"), S("a\"b"), S("a"), S("a"), S("s"), QString(), false), rt::ErrorEjecucion);
    EXPECT_EQ(LeeArchivo(RutaBases()), antes);
}

TEST_F(Registro, LineasCortasYNombresEnBlanco) {
    // The line with a blank name is skipped. The line with only two fields is still listed.
    EscribeBases(QByteArrayLiteral(" ,sin,nombre,x,srv\r\nCORTA / S,corta\r\nBUENA / S,buena,buena,x,s\r\n"));
    frmAcceso f;
    ASSERT_EQ(f.lstBases->count(), 2);
    EXPECT_EQ(f.lstBases->item(0)->text(), S("CORTA / S"));
    EXPECT_EQ(f.lstBases->item(1)->text(), S("BUENA / S"));
    // Case-sensitive look-up by name.
    f.ServidorRegistrado.clear();
    f.DatosBase(S("buena / s"));
    EXPECT_TRUE(f.ServidorRegistrado.isEmpty());
    f.DatosBase(S(" BUENA / S "));
    EXPECT_EQ(f.ServidorRegistrado, S("s"));
    EXPECT_EQ(f.BaseRegistrada, S("buena"));
}

// With no registration login set, Registrar does not try the connection. The name is built as
// upper-cased database, " / ", upper-cased trimmed server. The fourth field scrambles the database
// name, and the password is never written.
TEST_F(Registro, RegistrarSinPruebaConectaConElUsuarioYAgregaLaLinea) {
    EXPECT_FALSE(QFileInfo::exists(RutaBases()));
    frmAcceso f;
    EXPECT_EQ(f.lstBases->count(), 0);
    f.TxtServidor->setText(S(" sqlite "));
    f.TxtDbName->setText(S("empresa "));
    f.TxtUserId->setText(S("admin"));
    f.TxtUserPassword->setText(S("secreta"));
    f.CmdRegistrar->click();

    // No ODBC helper in the folder: the line is still written and the list refilled.
    EXPECT_EQ(LeeArchivo(RutaBases()),
              QByteArrayLiteral("EMPRESA / SQLITE,empresa,empresa,") + Enc(S("empresa")) + QByteArrayLiteral(",sqlite\r\n"));
    EXPECT_FALSE(LeeArchivo(RutaBases()).contains("secreta"));
    ASSERT_EQ(f.lstBases->count(), 1);
    EXPECT_EQ(f.lstBases->item(0)->text(), S("EMPRESA / SQLITE"));
    // The refilled list has no port on its line, so PuertoRegistrado takes 1433.
    EXPECT_EQ(f.PuertoRegistrado.toInt(), 1433);
    EXPECT_TRUE(resp.Cajas().empty());
    EXPECT_EQ(gBaseDatos().gCnn->State(), db::adStateClosed);
    // The form's user reaches gUsuario even though the connection stays closed.
    EXPECT_EQ(gBaseDatos().gUsuario, S("admin"));

    // The same name again is refused, nothing written.
    f.TxtServidor->setText(S("SQLite:99"));
    f.TxtDbName->setText(S("EMPRESA"));
    f.CmdRegistrar->click();
    ASSERT_EQ(resp.Cajas().size(), 1u);
    EXPECT_EQ(resp.Cajas()[0].texto, S("La conexion que intenta registrar ya existe "));
    EXPECT_EQ(resp.Cajas()[0].titulo, S("Atencion"));
    EXPECT_EQ(resp.Cajas()[0].estilo, dlg::vbInformation);
    EXPECT_EQ(LeeArchivo(RutaBases()).count("\r\n"), 1);
}

// A name Windows-1252 cannot hold would be stored as "???" and could not be
// chosen again: the registration is refused with a message, nothing written.
TEST_F(Registro, NombresFueraDeWindows1252SeRechazan) {
    for (const char* nombre : {"Zoë€ok", "emp\xC5\x91"  /* ő */, "caf\xE2\x98\x95" /* ☕ */, "\xF0\x9F\x98\x80"}) {
        const QString n = QString::fromUtf8(nombre);
        // Of the four names, only the first can be written in Windows-1252; the rest take the
        // refusal path.
        const bool cabe = w1252::PrimeroNoRepresentable(n).isEmpty();
        EXPECT_EQ(cabe, n == S("Zoë€ok")) << nombre;
        if (cabe) continue;
        EXPECT_THROW(AgregaBaseEnArchivo(n + S(" / SRV"), n, n, n, S("srv"), QString(), false), rt::ErrorEjecucion);
        EXPECT_FALSE(QFileInfo::exists(RutaBases()));

        frmAcceso f;
        f.TxtServidor->setText(S("sqlite"));
        // Through the form, the name comes from the database path. The single message names the
        // first character BASES.TXT can't hold.
        f.TxtDbName->setText(QDir(dir.path()).filePath(n));
        f.TxtUserId->setText(S("admin"));
        resp.Limpiar();
        f.CmdRegistrar->click();
        ASSERT_EQ(resp.Cajas().size(), 1u);
        EXPECT_TRUE(resp.Cajas()[0].texto.contains(S("que BASES.TXT no puede guardar"))) << resp.Cajas()[0].texto.toStdString();
        EXPECT_TRUE(resp.Cajas()[0].texto.contains(w1252::PrimeroNoRepresentable(n)));
        EXPECT_FALSE(QFileInfo::exists(RutaBases()));
    }
    // The server name too.
    EXPECT_THROW(AgregaBaseEnArchivo(S("E / S"), S("e"), S("e"), S("e"), QString::fromUtf8("srv\xC5\x91"), QString(), false),
                 rt::ErrorEjecucion);
}

// Connecting to a missing SQLite file shows the connection error, then the operator notice,
// answered vbNo so there is no retry. Nothing is registered, and the attempt creates no database
// file.
TEST_F(Registro, ConexionFallidaMuestraElAvisoYNoRegistra) {
    frmAcceso f;
    f.TxtServidor->setText(S("sqlite"));
    f.TxtDbName->setText(S("noexiste"));
    f.TxtUserId->setText(S("admin"));
    resp.Responde(dlg::vbNo);   // the explanation box: do not retry
    f.CmdRegistrar->click();
    ASSERT_EQ(resp.Cajas().size(), 2u);
    EXPECT_EQ(resp.Cajas()[0].titulo, S(" Error de Conexion a Base de Datos"));
    EXPECT_EQ(resp.Cajas()[1].texto,
              S("NO SE PUDO CONECTAR AL SERVIDOR sqlite VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO"));
    EXPECT_EQ(resp.Cajas()[1].titulo, S("AVISO AL OPERADOR"));
    EXPECT_EQ(resp.Cajas()[1].estilo, dlg::vbInformation);
    EXPECT_FALSE(QFileInfo::exists(RutaBases()));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + S("/noexiste.db")));
}

// With a registration login, Registrar tries the connection first through the fake base, which
// records each connection string. The server keeps ":1500", the database is upper-cased, and a
// password holding ';' is quoted.
TEST_F(Registro, ConElUsuarioDeRegistroPruebaConDatosCitados) {
    auto base = std::make_shared<prueba::BaseFalsa>();
    prueba::UsarBaseFalsa uso(base);
    registro->login = LoginRegistro{S("registro"), S("cla;ve")};
    // OpenServerADODB left the flag set on a connection that is not open yet.
    gBaseDatos().gOpenFlag = true;
    frmAcceso f;
    f.TxtServidor->setText(S("srv1:1500"));
    f.TxtDbName->setText(S("empresa"));
    // A non-numeric port box changes neither the connection string nor the server field written.
    f.TxtPuerto->setText(S("abc"));
    f.CmdRegistrar->click();
    ASSERT_EQ(base->registro->cadenas.size(), 1);
    EXPECT_EQ(base->registro->cadenas[0],
              S("PROVIDER=SQLOLEDB;Server=srv1:1500;Database =EMPRESA;UId=registro;Pwd=\"cla;ve\";"));
    EXPECT_EQ(LeeArchivo(RutaBases()),
              QByteArrayLiteral("EMPRESA / SRV1,empresa,empresa,") + Enc(S("empresa")) + QByteArrayLiteral(",srv1:1500\r\n"));
    // The refilled list selected the new line: its port is in the box.
    EXPECT_EQ(f.TxtServidor->text(), S("SRV1"));
    EXPECT_EQ(f.TxtPuerto->text(), S("1500"));
    EXPECT_TRUE(resp.Cajas().empty());
    // The attempt leaves the database object's connection fields as they were.
    EXPECT_EQ(gBaseDatos().gServidor, QString());   // the database object's data untouched
}

TEST_F(Registro, LaInstalacionDaElUsuarioDeRegistro) {
    // With no repartos.conf in the program folder, no login is configured. The [BaseDeDatos] keys
    // are read with a comma kept inside the value.
    EXPECT_FALSE(LeeLoginRegistro().Configurado());
    QFile conf(carpeta + S("/repartos.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write("[BaseDeDatos]\nUsuarioRegistro=reg\nClaveRegistro=a,b\n");
    conf.close();
    const LoginRegistro l = LeeLoginRegistro();
    EXPECT_EQ(l.Usuario, S("reg"));
    EXPECT_EQ(l.Clave, S("a,b"));
}

// An executable named ODBC in the program folder is started with that folder as its working
// directory and one argument, "Server=sqlite;DB=empresa;".
TEST_F(Registro, IniciaElAyudanteODBCSinShellYSinEsperar) {
    const QString salida = dir.path() + S("/args.txt");
    QFile ayudante(carpeta + S("/ODBC"));
    ASSERT_TRUE(ayudante.open(QIODevice::WriteOnly));
    // The script writes to a .tmp file and renames it, so the wait below only sees a finished
    // file.
    ayudante.write(QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                       .arg(salida).toUtf8());
    ayudante.close();
    ayudante.setPermissions(ayudante.permissions() | QFileDevice::ExeOwner);
    frmAcceso f;
    f.TxtServidor->setText(S("sqlite"));
    f.TxtDbName->setText(S("empresa"));
    f.CmdRegistrar->click();
    // Registrar does not wait for the helper, so the test polls for its output for up to ten
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(salida); }, 10000));
    EXPECT_EQ(QString::fromUtf8(LeeArchivo(salida)),
              QDir(carpeta).canonicalPath() + S("\n[Server=sqlite;DB=empresa;]\n"));
    EXPECT_EQ(LeeArchivo(RutaBases()).count("\r\n"), 1);
}

// CmdLineaComando writes QuenMar.desktop into the registration's desktop folder, marks it
// executable, points Exec at the running program, and shows no box.
TEST_F(Registro, AccesoDirectoEnElEscritorio) {
    frmAcceso f;
    f.CmdLineaComando->click();
    const QString ruta = dir.path() + S("/Escritorio/QuenMar.desktop");
    ASSERT_TRUE(QFileInfo::exists(ruta));
    const QString texto = QString::fromUtf8(LeeArchivo(ruta));
    EXPECT_TRUE(texto.startsWith(S("[Desktop Entry]\n")));
    EXPECT_TRUE(texto.contains(S("\nName=QuenMar\n")));
    EXPECT_TRUE(texto.contains(S("\nExec=") + QCoreApplication::applicationFilePath() + S("\n"))) << texto.toStdString();
    EXPECT_TRUE(QFileInfo(ruta).isExecutable());
    EXPECT_TRUE(resp.Cajas().empty());
    // Paths with blanks and shell characters are quoted as the desktop entry wants.
    EXPECT_TRUE(ContenidoAccesoDirecto(S("/opt/mi prog/$x%")).contains(S("Exec=\"/opt/mi prog/\\\\$x%%\"\n")));

    // A desktop that cannot be written goes to the error dialog.
    QFile bloqueo(dir.path() + S("/bloqueo"));
    // A plain file named bloqueo means a desktop folder under it can't be created. The
    // Abort/Retry/Ignore critical box is answered with Abort.
    ASSERT_TRUE(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    registro->escritorio = dir.path() + S("/bloqueo/Escritorio");
    resp.Responde(dlg::vbAbort);
    f.CmdLineaComando->click();
    ASSERT_EQ(resp.Cajas().size(), 1u);
    EXPECT_EQ(resp.Cajas()[0].estilo, dlg::vbAbortRetryIgnore | dlg::vbCritical);
}

}  // namespace
