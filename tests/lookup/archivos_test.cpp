// The lookup-definition file and the column-width file.
#include "lookup/anchos_columnas.h"
#include "lookup/def_qconsulta.h"
#include "lookup/lib_clscons3.h"
#include "platform/inhouse/windows1252.h"
#include "platform/runtime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using lookup::AplicaAnchosGuardados, lookup::ArmaRegistroMascara, lookup::BuscaMascara, lookup::CreaMascarasConsultas,
      lookup::GrabaAnchosColumnas, lookup::LimpiaCampoMascara, lookup::PreparaConsultas, lookup::RegMascaraConsulta,
      lookup::gConsulta;

using namespace lookup;

namespace {
// Reads the whole file. If the file cannot be opened the result is empty, and the size checks that
// follow then fail.
QByteArray leer(const QString& ruta) {
    QFile f(ruta);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
void escribir(const QString& ruta, const QByteArray& b) {
    QFile f(ruta);
    // ASSERT_TRUE here returns only from this helper. A failed open skips the write but does not
    // stop the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}
}  // namespace

TEST(ArchivoMascaras, CreaLasOnceDefinicionesPorDefecto) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("consultas.qrk"));
    gConsulta().gRutaMascaraConsultas = ruta;
    CreaMascarasConsultas();
    const QByteArray b = leer(ruta);
    // The file holds 11 records of 1202 bytes each: 11 × 1202 = 13222.
    ASSERT_EQ(b.size(), 13222);
    // Each record is 1200 bytes of fixed fields followed by CR at offset 1200 and LF at offset
    // 1201.
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(b[k * 1202 + 1200], '\r') << k;
        EXPECT_EQ(b[k * 1202 + 1201], '\n') << k;
    }
    // Record 8's table field starts at offset 100 and is padded with spaces to 100 bytes.
    EXPECT_EQ(b.mid(8 * 1202 + 100, 100), QByteArray("V_TA_Tareas").leftJustified(100, ' '));
    // The field list starts at offset 200 of each record; here it is checked in record 1.
    EXPECT_EQ(b.mid(1202 + 200, 30), QByteArray("|RAZON_SOCIAL|CODIGO|CONTACTO|"));
    EXPECT_EQ(b.mid(0, 9), QByteArray("ARTICULOS"));
    // Bytes 700 to 1199 of the first record are blank.
    EXPECT_EQ(b.mid(700, 500), QByteArray(500, ' '));

    // BuscaMascara trims the table name and ignores its case.
    const auto r = BuscaMascara(ruta, QStringLiteral(" v_ta_deposito "));
    ASSERT_TRUE(r);
    EXPECT_EQ(LimpiaCampoMascara(r->Campos), QStringLiteral("|Descripcion|IdDeposito|"));
    EXPECT_FALSE(BuscaMascara(ruta, QStringLiteral("MA_CHOFERES")));

    // existe starts as true, so the test can prove that the call sets it to false when the file is
    // missing.
    bool existe = true;
    EXPECT_FALSE(BuscaMascara(dir.filePath(QStringLiteral("no.qrk")), QStringLiteral("VT_CLIENTES"), &existe));
    EXPECT_FALSE(existe);
}

TEST(ArchivoMascaras, RegistrosEditadosFueraDelPrograma) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("consultas.qrk"));
    RegMascaraConsulta r{QStringLiteral("Ñandú"), QStringLiteral("  vt_clientes  "), QStringLiteral("|RAZON_SOCIAL|CODIGO|"), {}};
    QByteArray b = ArmaRegistroMascara(r);
    // Damages the first record's table field at bytes 150 and 151, after the name. The cleaned
    // table name still comes out as vt_clientes.
    b[150] = '\0';
    b[151] = char(0xFF);
    // A second record for the same table follows, and it must not be the one chosen.
    b += ArmaRegistroMascara({QStringLiteral("x"), QStringLiteral("VT_CLIENTES"), QStringLiteral("|OTRA|COSA|"), {}});
    escribir(ruta, b);
    const auto m = BuscaMascara(ruta, QStringLiteral("VT_CLIENTES"));
    ASSERT_TRUE(m);
    EXPECT_EQ(LimpiaCampoMascara(m->Tabla), QStringLiteral("vt_clientes"));
    EXPECT_EQ(LimpiaCampoMascara(m->Campos), QStringLiteral("|RAZON_SOCIAL|CODIGO|"));  // the first record wins
    EXPECT_EQ(LimpiaCampoMascara(m->Titulo), QStringLiteral("Ñandú"));
    EXPECT_EQ(b.mid(0, 5), QByteArray("\xD1" "and\xFA"));  // one byte per character
}

TEST(ArchivoMascaras, ElInicioEscribeElArchivoSoloCuandoFalta) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("consultas.qrk"));
    // The file is missing, so PreparaConsultas stores the connection string and path, turns masks
    // on and writes the default 13222-byte file.
    PreparaConsultas(QStringLiteral("Server=sqlite;Database=x"), ruta);
    EXPECT_EQ(gConsulta().gConnString, QStringLiteral("Server=sqlite;Database=x"));
    EXPECT_TRUE(gConsulta().gUsarMascarasConsultas);
    EXPECT_EQ(gConsulta().gRutaMascaraConsultas, ruta);
    EXPECT_EQ(QFileInfo(ruta).size(), 13222);
    // An existing file, edited outside the program, is left as it is.
    escribir(ruta, ArmaRegistroMascara({QStringLiteral("X"), QStringLiteral("VT_CLIENTES"), QStringLiteral("|A|B|"), {}}));
    // Now the file exists with one 1202-byte record, so it is left as it is.
    PreparaConsultas(QString(), ruta);
    EXPECT_EQ(QFileInfo(ruta).size(), 1202);
    gConsulta().gConnString.clear();
}

TEST(ArchivoMascaras, CarpetaSinPermisoLlegaAlLlamador) {
    gConsulta().gRutaMascaraConsultas = QStringLiteral("/proc/no/existe/consultas.qrk");
    // The folder cannot be created, so writing the default file throws rt::ErrorEjecucion to the
    // caller.
    EXPECT_THROW(CreaMascarasConsultas(), rt::ErrorEjecucion);
}

TEST(ArchivoAnchos, LecturaGrabacionYReemplazo) {
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("CONSULTASLEN.QRK"));
    QVector<double> a{100, 200, 300};
    // With no widths file, the widths passed in stay unchanged.
    AplicaAnchosGuardados(ruta, QStringLiteral("VT_CLIENTES"), a);  // no file
    EXPECT_EQ(a, (QVector<double>{100, 200, 300}));

    // Table names are compared without regard to case, so two of these three lines apply to
    // VT_CLIENTES.
    escribir(ruta, "\"MA_CHOFERES\",\"1|2|\"\r\n"
                   "\"vt_clientes\",\"4035|1335|2415|\"\r\n"
                   "\"VT_CLIENTES\",\"500|600|\"\r\n");
    // Two lines: the second applies over the first, and a short list stops the reading.
    AplicaAnchosGuardados(ruta, QStringLiteral("VT_CLIENTES"), a);
    // Tracing it: vt_clientes sets 4035, 1335 and 2415. The next line sets 500 and 600 over the
    // first two and, being shorter, leaves 2415.
    EXPECT_EQ(a, (QVector<double>{500, 600, 2415}));
    QVector<double> dos{1, 1};
    AplicaAnchosGuardados(ruta, QStringLiteral("vt_CLIENTES"), dos);
    EXPECT_EQ(dos, (QVector<double>{500, 600}));  // extra entries ignored

    // Saving drops both lines for this table and keeps MA_CHOFERES. It writes one upper-case line,
    // with 1335.5 written as "1335,5".
    GrabaAnchosColumnas(ruta, QStringLiteral("VT_CLIENTES"), {4035, 1335.5, 2415});
    const QByteArray b = leer(ruta);
    EXPECT_EQ(b, QByteArray("\"MA_CHOFERES\",\"1|2|\"\r\n\"VT_CLIENTES\",\"4035|1335,5|2415|\"\r\n"));
    QVector<double> c{0, 0, 0};
    AplicaAnchosGuardados(ruta, QStringLiteral("VT_CLIENTES"), c);
    EXPECT_EQ(c, (QVector<double>{4035, 1335.5, 2415}));  // read back as written
    // Only the widths file is left in the folder after saving.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("CONSULTASLEN.QRK")});

    const QString nueva = dir.filePath(QStringLiteral("otro/CONSULTASLEN.QRK"));
    QDir().mkpath(dir.filePath(QStringLiteral("otro")));
    // Saving to a file that does not yet exist writes a single line.
    GrabaAnchosColumnas(nueva, QStringLiteral("MA_CHOFERES"), {10});
    EXPECT_EQ(leer(nueva), QByteArray("\"MA_CHOFERES\",\"10|\"\r\n"));

    // The closing quote before CR LF is missing, so the line is not applied.
    escribir(ruta, "\"VT_CLIENTES\",\"4035|1335|2415|\r\n");  // damaged
    QVector<double> d{1, 2, 3};
    AplicaAnchosGuardados(ruta, QStringLiteral("VT_CLIENTES"), d);
    EXPECT_EQ(d, (QVector<double>{1, 2, 3}));
}
