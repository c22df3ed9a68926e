#include "platform/inhouse/lectorini.h"
#include "support/proceso_prueba.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/inhouse/windows1252.h"
#include "platform/runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns an empty string when REPARTOS_TEST_DIR is unset, and the paths built from it then fall
// directly under the root folder.
QString carpetaPrueba() { return qEnvironmentVariable("REPARTOS_TEST_DIR"); }

// Truncate makes a rerun replace a file left by an earlier run instead of overwriting only its
// start. ASSERT_TRUE returns only from this void helper, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE to stop the test too.
void escribe(const QString& ruta, const QByteArray& bytes) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

TEST(UtilGeneral, FormatoCodigoPadsOnTheRightKeepsLongCodesAndIsIdempotent) {
    const UtilGeneral& u = gUtilGeneral();
    struct Caso { QVariant codigo; int ancho; QString esperado; };
    // Each row is an input, a width and the expected result. The input is trimmed, then padded on
    // the right to the width. A code at or past the width comes back whole, null and empty both
    // give a width of blanks, and 7 is formatted as text. In the last row 'ART-001' has 7
    // characters, so 18 blanks bring it to 25.
    const Caso casos[] = {
        {QStringLiteral("12"), 4, QStringLiteral("12  ")},
        {QStringLiteral("  12 "), 4, QStringLiteral("12  ")},
        {QStringLiteral("FA"), 4, QStringLiteral("FA  ")},
        {QStringLiteral("ABCD"), 4, QStringLiteral("ABCD")},
        {QStringLiteral("ABCDEF"), 4, QStringLiteral("ABCDEF")},
        {QString(), 4, QStringLiteral("    ")},
        {rt::Null(), 4, QStringLiteral("    ")},
        {7, 4, QStringLiteral("7   ")},
        {QStringLiteral("ART-001"), 25, QStringLiteral("ART-001") + QString(18, QLatin1Char(' '))},
    };
    for (const auto& c : casos) {
        const QString una = u.FormatoCodigo(c.codigo, c.ancho);
        EXPECT_EQ(una, c.esperado) << c.codigo.toString().toStdString();
        // Trimming and then padding an already padded code must land on the same text.
        EXPECT_EQ(u.FormatoCodigo(una, c.ancho), una) << "not idempotent for " << una.toStdString();
    }
    // With no width given the call only trims, so the result has no padding.
    EXPECT_EQ(u.FormatoCodigo(QStringLiteral("  celda ")), QStringLiteral("celda"));
}

TEST(UtilGeneral, EncriptaRoundTripsSpanishTextWithoutForbiddenCharacters) {
    const UtilGeneral& u = gUtilGeneral();
    const QString textos[] = {
        QStringLiteral("Quillar"),
        QStringLiteral("contraseña"),
        QStringLiteral("Pingüino, \"árbol\" y 'ñandú'"),
        QStringLiteral(" con blancos "),
        QStringLiteral("línea1\r\nlínea2"),
        QStringLiteral("a|b=c;d"),
        QStringLiteral("€ ÁÉÍÓÚ ü Ñ"),
        QStringLiteral("x"),
    };
    // Each sample must scramble to different text built only from ASCII letters, digits, '-' and
    // '_'. That text must unscramble exactly and scramble the same way every time. The samples
    // cover accents, the euro sign, quotes, CR LF and the characters |, = and ;.
    for (const QString& t : textos) {
        const QString e = u.Encripta(t);
        EXPECT_NE(e, t);
        for (const QChar c : e) {
            EXPECT_TRUE(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
                << "character " << int(c.unicode()) << " in " << e.toStdString();
            EXPECT_LT(c.unicode(), 128);
        }
        EXPECT_EQ(u.Desencripta(e), t) << t.toStdString();
        EXPECT_EQ(u.Encripta(t), e) << "scrambling must be repeatable";
    }
    EXPECT_EQ(u.Encripta(QString()), QString());
    EXPECT_EQ(u.Desencripta(QString()), QString());
    // A value stored by hand, not scrambled, is read as it is.
    EXPECT_EQ(u.Desencripta(QStringLiteral("clave plana")), QStringLiteral("clave plana"));
    // 'Quillar' scrambles to something else, as the loop shows, yet passing the plain word to
    // Desencripta must still return it unchanged.
    EXPECT_EQ(u.Desencripta(QStringLiteral("Quillar")), QStringLiteral("Quillar"));
}

TEST(UtilGeneral, CantidadPalabras) {
    // Words split on runs of blanks, tabs and line breaks. Punctuation does not split, so 'LEN(x)'
    // is one word and the lone '*' in the select counts as one.
    const struct { const char* texto; int palabras; } casos[] = {
        {"", 0}, {"   ", 0}, {"LEN", 1}, {"  LEN  ", 1}, {"LEN(x)", 1},
        {"select * from t", 4}, {"a\tb\r\nc", 3}, {"dos  palabras", 2},
    };
    for (const auto& c : casos)
        EXPECT_EQ(gUtilGeneral().CantidadPalabras(QString::fromUtf8(c.texto)), c.palabras) << c.texto;
}

TEST(UtilGeneral, SeparaRutaGivesDriveFolderExtensionAndName) {
    // Each row is a path and its expected drive, folder, extension and name. The folder keeps its
    // trailing separator. The extension is what follows the last dot, so 'informe.final.PDF' gives
    // the name 'informe.final'. A name that starts with a dot, such as '.oculto', has no
    // extension. Only a 'C:' prefix fills the drive, and both '/' and '\\' split folders.
    const struct { const char* ruta; const char* unidad; const char* carpeta; const char* ext; const char* nombre; } casos[] = {
        {"/tmp/fotos/TMP_2024352209.jpg", "", "/tmp/fotos/", "jpg", "TMP_2024352209"},
        {"C:\\Datos\\informe.final.PDF", "C:", "\\Datos\\", "PDF", "informe.final"},
        {"archivo", "", "", "", "archivo"},
        {"IMAGENES\\foto.png", "", "IMAGENES\\", "png", "foto"},
        {"/home/u/.oculto", "", "/home/u/", "", ".oculto"},
    };
    for (const auto& c : casos) {
        QString unidad, carpeta, ext, nombre;
        gUtilGeneral().SeparaRuta(QString::fromUtf8(c.ruta), unidad, carpeta, ext, nombre);
        EXPECT_EQ(unidad, QString::fromUtf8(c.unidad)) << c.ruta;
        EXPECT_EQ(carpeta, QString::fromUtf8(c.carpeta)) << c.ruta;
        EXPECT_EQ(ext, QString::fromUtf8(c.ext)) << c.ruta;
        EXPECT_EQ(nombre, QString::fromUtf8(c.nombre)) << c.ruta;
    }
}

TEST(UtilGeneral, TextHelpers) {
    const UtilGeneral& u = gUtilGeneral();
    const QString sep = QDir::separator();
    // Repeated trailing slashes collapse to one platform separator. The root '/' and an empty
    // string come back as they are.
    EXPECT_EQ(u.BarraFinal(QStringLiteral("/opt/app")), QStringLiteral("/opt/app") + sep);
    EXPECT_EQ(u.BarraFinal(QStringLiteral("/opt/app//")), QStringLiteral("/opt/app") + sep);
    EXPECT_EQ(u.BarraFinal(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(u.BarraFinal(QString()), QString());

    // Day/month/year text becomes a Date(year,month,day) formula with two-digit month and day.
    EXPECT_EQ(u.FechaFormula(QStringLiteral("01/05/2024")), QStringLiteral("Date(2024,05,01)"));
    EXPECT_EQ(u.FechaFormula(QDate(2023, 12, 31)), QStringLiteral("Date(2023,12,31)"));
    // 31/02/2024 is no real date, so the call must throw rt::ErrorEjecucion with Number 13. A
    // normal return reaches ADD_FAILURE.
    try {
        u.FechaFormula(QStringLiteral("31/02/2024"));
        ADD_FAILURE() << "a date text that is not a date must fail";
    } catch (const rt::ErrorEjecucion& e) {
        EXPECT_EQ(e.Number, 13);
    }

    // AlineaIzquierda pads or cuts to the width. AlineaDerecha pads on the left but leaves longer
    // text whole, as '12345,00' at width 7 shows.
    EXPECT_EQ(u.AlineaIzquierda(QStringLiteral("abc"), 5), QStringLiteral("abc  "));
    EXPECT_EQ(u.AlineaIzquierda(QStringLiteral("abcdef"), 4), QStringLiteral("abcd"));
    EXPECT_EQ(u.AlineaDerecha(QStringLiteral("1,50"), 7), QStringLiteral("   1,50"));
    EXPECT_EQ(u.AlineaDerecha(QStringLiteral("12345,00"), 7), QStringLiteral("12345,00"));
    EXPECT_EQ(u.TextoFijo(QStringLiteral("Cocina   ")), QStringLiteral("Cocina"));
    // Every character listed in any trailing argument is dropped. LimpiaTexto drops CR, LF and
    // tabs, and returns empty for blanks only.
    EXPECT_EQ(u.QuitaCaracteres(QStringLiteral("a|b|c-d"), QStringLiteral("|"), QStringLiteral("-")), QStringLiteral("abcd"));
    EXPECT_EQ(u.LimpiaTexto(QStringLiteral("12\r\n34\t")), QStringLiteral("1234"));
    EXPECT_EQ(u.LimpiaTexto(QStringLiteral("   ")), QString());
    EXPECT_EQ(u.Reemplaza(QStringLiteral("a*B*c"), QStringLiteral("*"), QStringLiteral("%")), QStringLiteral("a%B%c"));
    // The table name is matched without regard to case, and the replacement is written as given.
    EXPECT_EQ(u.CambiaTabla(QStringLiteral("select * from v_ma_Articulos"), QStringLiteral("V_MA_ARTICULOS"),
                            QStringLiteral("VT_MA_ARTICULOS")),
              QStringLiteral("select * from VT_MA_ARTICULOS"));
    // The value is trimmed and case is ignored, but it must match a whole entry: 'FC' does not
    // match 'FCC'.
    EXPECT_TRUE(u.EstaEnLista(QStringLiteral("fcc "), {QStringLiteral("RMC"), QStringLiteral("FCC")}));
    EXPECT_FALSE(u.EstaEnLista(QStringLiteral("FC"), {QStringLiteral("RMC"), QStringLiteral("FCC")}));

    // A comma is the decimal mark and a dot separates thousands. Values round to four decimals, so
    // 1234,56789 gives 1234.5679. Blanks read as 0, and reading stops at the first non-numeric
    // character, so '12abc' gives 12.
    EXPECT_DOUBLE_EQ(u.ValorMoneda(QStringLiteral("1234,56789")), 1234.5679);
    EXPECT_DOUBLE_EQ(u.ValorMoneda(QStringLiteral("  ")), 0);
    EXPECT_DOUBLE_EQ(u.ValorMoneda(QStringLiteral("1.234,5")), 1234.5);
    EXPECT_DOUBLE_EQ(u.ValorMoneda(QStringLiteral("12abc")), 12);
    EXPECT_EQ(u.ValorEntero(QStringLiteral("-1")), -1);
    EXPECT_EQ(u.ValorEntero(QStringLiteral("3")), 3);
    // Both helpers turn a null into empty text.
    EXPECT_EQ(u.NoNuloTexto(rt::Null()), QString());
    EXPECT_EQ(u.NoNulo(rt::Null()).toString(), QString());
}

TEST(LectorIni, ReadsWindows1252SectionsAndKeysWithoutRegardToCase) {
    const QString ruta = carpetaPrueba() + QStringLiteral("/hq418tz.ini");
    // The file has a comment line, a section repeated later in lower case, an empty value, a
    // quoted value with blanks and non-ASCII text. It is encoded as Windows-1252 with CR LF line
    // ends.
    const QByteArray contenido = w1252::Codifica(QStringLiteral(
        "; comentario\r\n"
        "[EQUIPO1|JUAN]\r\n"
        "FlatToolbars = 0\r\n"
        "Nota=Año señal €\r\n"
        "\r\n"
        "[EQUIPO1|JUANBaseDeDatos]\r\n"
        "Servidor=SRV\\INST\r\n"
        "Vacio=\r\n"
        "Comillas=\"  con blancos  \"\r\n"
        "[equipo1|juan]\r\n"
        "FlatToolbars=9\r\n"));
    ASSERT_NO_FATAL_FAILURE(escribe(ruta, contenido));
    const LectorIni& ini = gLectorIni();
    // The first section of that name wins over its lower-case copy further down, so FlatToolbars
    // reads 0 rather than 9. Blanks around '=' are dropped.
    EXPECT_EQ(ini.LeeIni(ruta, QStringLiteral("equipo1|juan"), QStringLiteral("FLATTOOLBARS"), QStringLiteral("1")),
              QStringLiteral("0"));
    EXPECT_EQ(ini.LeeIni(ruta, QStringLiteral("EQUIPO1|JUAN"), QStringLiteral("nota")), QStringLiteral("Año señal €"));
    EXPECT_EQ(ini.LeeIni(ruta, QStringLiteral("Equipo1|Juanbasededatos"), QStringLiteral("servidor")),
              QStringLiteral("SRV\\INST"));
    // A key present with an empty value returns empty, not the default 'd'. Only a missing key,
    // section or file gives the default.
    EXPECT_EQ(ini.LeeIni(ruta, QStringLiteral("EQUIPO1|JUANBaseDeDatos"), QStringLiteral("Vacio"), QStringLiteral("d")),
              QString());
    // Surrounding double quotes are stripped and the blanks inside them kept.
    EXPECT_EQ(ini.LeeIni(ruta, QStringLiteral("EQUIPO1|JUANBaseDeDatos"), QStringLiteral("Comillas")),
              QStringLiteral("  con blancos  "));
    EXPECT_EQ(ini.LeeIni(ruta, QStringLiteral("EQUIPO1|JUAN"), QStringLiteral("Falta"), QStringLiteral("def")),
              QStringLiteral("def"));
    EXPECT_EQ(ini.LeeIni(ruta, QStringLiteral("OTRO|USER"), QStringLiteral("FlatToolbars"), QStringLiteral("1")),
              QStringLiteral("1"));
    EXPECT_EQ(ini.LeeIni(carpetaPrueba() + QStringLiteral("/no-existe.ini"), QStringLiteral("A"), QStringLiteral("B"),
                         QStringLiteral("x")),
              QStringLiteral("x"));

    // A name without a folder is looked for in the program folder.
    qputenv("REPARTOS_CARPETA_PROGRAMA", carpetaPrueba().toLocal8Bit());
    // With REPARTOS_CARPETA_PROGRAMA set, CarpetaPrograma returns it with a trailing separator,
    // and a bare INI name is then looked up there.
    EXPECT_EQ(CarpetaPrograma(), carpetaPrueba() + QDir::separator());
    EXPECT_EQ(ini.LeeIni(QStringLiteral("hq418tz.ini"), QStringLiteral("EQUIPO1|JUANBASEDEDATOS"),
                         QStringLiteral("Servidor")),
              QStringLiteral("SRV\\INST"));
    qunsetenv("REPARTOS_CARPETA_PROGRAMA");
    // Once the variable is unset, the executable's own folder must come back, so later tests see
    // the real program folder.
    EXPECT_EQ(CarpetaPrograma(), QCoreApplication::applicationDirPath() + QDir::separator());
}

TEST(Sistema, WorkingFolderIsPrivateAndOpenerGetsAnArgumentVector) {
    // Machine and user names must not be empty. The working folder must exist and carry no group
    // or other permission bits.
    const Sistema& s = gSistema();
    EXPECT_FALSE(s.NombreEquipo().isEmpty());
    EXPECT_FALSE(s.UsuarioWindows().isEmpty());
    const QFileInfo trabajo(s.CarpetaTrabajo());
    ASSERT_TRUE(trabajo.isDir());
    EXPECT_EQ(trabajo.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                       QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());

    // The opener receives the path as one argument, quotes dropped, shell characters untouched.
    const QString registro = carpetaPrueba() + QStringLiteral("/abridor.txt");
    const QString script = carpetaPrueba() + QStringLiteral("/abridor.sh");
    // The script writes its argument count and first argument to a temporary file, then renames it
    // onto the log. The log therefore appears whole in one step, and the wait below never reads
    // half a file.
    ASSERT_NO_FATAL_FAILURE(escribe(script, QByteArrayLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" ")
                                                + registro.toLocal8Bit() + "\n"));
    // Owner-only read, write and execute, so the script can run as the opener.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    prueba::ProcesoPropio proceso;
    proceso->abridor = script;
    // The name holds a blank, a semicolon and $(...). A shell would split or run these, so the
    // expected log shows one argument with the text unchanged.
    const QString archivo = carpetaPrueba() + QStringLiteral("/un informe; $(echo x).pdf");
    // The path is passed wrapped in double quotes, which must be gone by the time it reaches the
    // script.
    EXPECT_TRUE(s.AbrirConPrograma(0, QString(), QLatin1Char('"') + archivo + QLatin1Char('"'), QString(), QString(), 6));
    proceso->abridor = QString();
    // The opener may still be running after the call returns, so the test polls for the log for up
    // to 10 seconds, handling events in 50 ms slices.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(registro) && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Expects '1' for a single argument, then the path without its quotes.
    EXPECT_EQ(QString::fromLocal8Bit(f.readAll()), QStringLiteral("1\n") + archivo + QStringLiteral("\n"));
}
