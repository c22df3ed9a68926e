// The company data of a voucher's business unit, read through the program-wide
// database object and the settings.
#include "app/cableado.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/database_backend.h"
#include "platform/dialogs.h"
#include "support/base_global.h"
#include "support/servicios_prueba.h"
#include "voucher_print/unidad_negocio.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using data::Ajustes;
using voucher_print::DatosUnidadNegocio;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

class UnidadNegocio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QString ruta = dir_.filePath(S("empresa.db"));
        db::CrearBaseSQLite(ruta, S(
            "CREATE TABLE v_ta_unidadNegocio (codigo varchar(4) COLLATE CI, razon_social varchar(60), cuit varchar(13));"
            "INSERT INTO v_ta_unidadNegocio VALUES ('1   ', 'Sucursal Norte SA', '30-11111111-1');"
            "INSERT INTO v_ta_unidadNegocio VALUES ('2   ', 'Sin CUIT SRL', NULL);"
            "INSERT INTO v_ta_unidadNegocio VALUES ('3   ', '', '30-33333333-3');"
            "INSERT INTO v_ta_unidadNegocio VALUES ('O''B ', 'Apostrofe SA', '30-44444444-4');"));
        servicios::Registra<Ajustes>(std::make_shared<prueba::AjustesDe>([this](const QString& clave) {
            const auto i = ajustes_.find(clave.toUpper());
            return i == ajustes_.end() ? S(" ") : i->second;
        }));
        ASSERT_TRUE(prueba::ConectaBaseGlobal(ruta));
    }
    void TearDown() override {
        prueba::DesconectaBaseGlobal();
        app::CableaPrograma();
    }

    QTemporaryDir dir_;
    std::map<QString, QString> ajustes_;
    dlg::Respondedor resp_;
};

TEST_F(UnidadNegocio, DatosUnidadNegocio) {
    ajustes_ = {{S("NOMBRE"), S("Empresa Central SA")}, {S("CUIT"), S("30-99999999-9")}};
    struct Caso { const char* codigo; const char* razon; const char* cuit; };
    const Caso casos[] = {
        {"1", "Sucursal Norte SA", "30-11111111-1"},   // the unit's own pair, code in its 4-character form
        {"2", "Empresa Central SA", "30-99999999-9"},  // no tax id: both from the settings
        {"3", "Empresa Central SA", "30-33333333-3"},  // no name: the settings' name, the unit's tax id
        {"O'B", "Apostrofe SA", "30-44444444-4"},      // a quote in the code is a value, not SQL
        {"9", "Empresa Central SA", "30-99999999-9"},  // no such unit
        {"", "Empresa Central SA", "30-99999999-9"},   // no code
    };
    for (const Caso& c : casos) {
        QString razon, cuit;
        DatosUnidadNegocio(S(c.codigo), razon, cuit);
        EXPECT_EQ(razon, S(c.razon)) << c.codigo;
        EXPECT_EQ(cuit, S(c.cuit)) << c.codigo;
    }
    // Missing settings read as one blank each.
    ajustes_.clear();
    QString razon, cuit;
    DatosUnidadNegocio(QString(), razon, cuit);
    EXPECT_EQ(razon, S(" "));
    EXPECT_EQ(cuit, S(" "));
    EXPECT_TRUE(resp_.Cajas().empty());
}

}  // namespace
