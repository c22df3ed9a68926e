/*
 * Checks the Comanderas.cfg record and its lookup. ConfigComandera::ABytes and DesdeBytes convert
 * a fixed 910-byte Windows-1252 record. ExisteComandera reads such records back to back from the
 * folder named by REPARTOS_CARPETA_PROGRAMA, sets its flag, and fills the global gComandera with
 * the first record whose workstation key (machine name, '|', Windows user) and printer name match.
 * Each test writes the file in a folder of its own and clears gComandera first, so an earlier find
 * cannot satisfy a later check.
 */
#include "order_printer/comanderas.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/windows1252.h"
#include "support/entorno_temporal.h"

#include <QFile>
#include <gtest/gtest.h>

using order_printer::ConfigComandera, order_printer::ExisteComandera, order_printer::gComandera;

namespace {

// Fills only the fields the lookup and layout checks need; the lower-case "s" shows that flags are
// stored as given.
ConfigComandera registro(const QString& clave, const QString& nombre, const QString& puerto = QStringLiteral("COM1")) {
    ConfigComandera c;
    c.ClaveEstacion = clave;
    c.Nombre = nombre;
    c.Puerto = puerto;
    c.ImprimeEncabezado1 = QStringLiteral("s");
    c.Encabezado1 = QStringLiteral("Parrilla Doña Rosa");
    c.ItemDosLineas = QStringLiteral("N");
    return c;
}

class ComanderaTest : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta_ = CarpetaUnica(QStringLiteral("comandera"));
        entorno_.Fija("REPARTOS_CARPETA_PROGRAMA", carpeta_);
        clave_ = gSistema().NombreEquipo() + QLatin1Char('|') + gSistema().UsuarioWindows();
        // Clears the global that the lookup fills, so each test sees only its own result.
        gComandera = ConfigComandera();
    }
    void escribe(const QByteArray& bytes) {
        // Truncate so each case starts from exactly its own bytes.
        QFile f(carpeta_ + QStringLiteral("/Comanderas.cfg"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString clave_, carpeta_;
    EntornoTemporal entorno_;
};

}  // namespace

TEST_F(ComanderaTest, RecordLayoutIs910Windows1252Bytes) {
    const QByteArray b = registro(clave_, QStringLiteral("Cocina"), QStringLiteral("COM3")).ABytes();
    ASSERT_EQ(b.size(), 910);
    // Nombre starts at byte 254, Puerto at 404 (padded to five), the first header flag at 411 and
    // its text at 412, and ItemDosLineas at 907.
    EXPECT_EQ(b.mid(254, 6), QByteArray("Cocina"));
    EXPECT_EQ(b.mid(404, 5), QByteArray("COM3 "));
    EXPECT_EQ(b.mid(411, 1), QByteArray("s"));
    // ñ takes one byte, so 18 characters take 18 bytes.
    EXPECT_EQ(b.mid(412, 18), w1252::Codifica(QStringLiteral("Parrilla Doña Rosa")));
    EXPECT_EQ(b.at(907), 'N');
    const ConfigComandera c = ConfigComandera::DesdeBytes(b);
    EXPECT_EQ(c.Puerto, QStringLiteral("COM3 "));  // as stored, padding kept
    EXPECT_EQ(c.Encabezado1.trimmed(), QStringLiteral("Parrilla Doña Rosa"));
}

TEST_F(ComanderaTest, LooksUpThisWorkstationsPrinter) {
    const QString otra = QStringLiteral("OTRAPC|otro");
    struct Caso {
        const char* descripcion;
        std::vector<ConfigComandera> registros;
        QByteArray extra;
        QString pedido;
        bool existe;
        QString puerto;  // of the record found
    };
    // An empty request skips nameless records and takes the first named one. 1000 bytes hold one
    // whole record plus 90 ignored bytes, and 909 bytes hold no record at all.
    const std::vector<Caso> casos = {
        {"key in another letter case, asked name in lower case",
         {registro(clave_.toUpper(), QStringLiteral("COCINA"), QStringLiteral("COM2"))}, {}, QStringLiteral("cocina"), true, QStringLiteral("COM2 ")},
        {"first record without printer name is passed over",
         {registro(clave_, QString(), QStringLiteral("COM1")), registro(clave_, QStringLiteral("Barra"), QStringLiteral("COM4"))}, {}, QString(), true, QStringLiteral("COM4 ")},
        {"same key and name twice: the first wins",
         {registro(clave_, QStringLiteral("Cocina"), QStringLiteral("COM5")), registro(clave_, QStringLiteral("Cocina"), QStringLiteral("COM6"))}, {}, QStringLiteral("Cocina"), true, QStringLiteral("COM5 ")},
        {"another workstation's printer of that name is not found",
         {registro(otra, QStringLiteral("Cocina"))}, {}, QStringLiteral("Cocina"), false, {}},
        {"a name that differs is not found",
         {registro(clave_, QStringLiteral("Barra"))}, {}, QStringLiteral("Cocina"), false, {}},
        {"bytes after the last whole record are ignored",
         {registro(clave_, QStringLiteral("Cocina"), QStringLiteral("COM7"))}, QByteArray(90, 'x'), QString(), true, QStringLiteral("COM7 ")},
        {"an incomplete record is not read",
         {}, registro(clave_, QStringLiteral("Cocina")).ABytes().left(909), QString(), false, {}},
    };
    for (const auto& c : casos) {
        QByteArray bytes;
        for (const auto& r : c.registros) bytes += r.ABytes();
        ASSERT_NO_FATAL_FAILURE(escribe(bytes + c.extra));
        bool existe = false;
        ExisteComandera(existe, c.pedido);
        EXPECT_EQ(existe, c.existe) << c.descripcion;
        // gComandera is only checked when a record was found.
        if (c.existe) EXPECT_EQ(gComandera.Puerto, c.puerto) << c.descripcion;
    }
}

TEST_F(ComanderaTest, MissingFileFindsNothingAndIsLeftEmpty) {
    bool existe = false;
    ExisteComandera(existe, QString());
    EXPECT_FALSE(existe);
    QFile f(carpeta_ + QStringLiteral("/Comanderas.cfg"));
    // The lookup creates a missing file, empty.
    EXPECT_TRUE(f.exists());
    EXPECT_EQ(f.size(), 0);
}
