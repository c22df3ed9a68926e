// The operator's skin and the form's icon and toolbar style.

#include "core/inicio.h"
#include "core/skin.h"
#include "platform/inhouse/sistema.h"
#include "platform/report_toolbar.h"
#include "platform/skin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using core::AplicaSkin, core::ArchivoSkin, core::IconoFormulario, core::NumeroSkin, core::SkinDeNumero,
      core::gFlatToolbars;

namespace {

// A program folder of its own with the shipped skins and an INI file.
class CarpetaConSkins {
public:
    // The copies land in the temporary folder's Styles subfolder, and REPARTOS_CARPETA_PROGRAMA is
    // pointed at that folder for the object's lifetime. The destructor unsets the variable rather
    // than restoring an earlier value.
    CarpetaConSkins() {
        const QString origen = QStringLiteral(REPARTOS_SOURCE_DIR "/app/Styles");
        // QFile::copy does not create missing folders, so Styles/iTunes must exist before the
        // nested iTunes sheet is copied.
        QDir().mkpath(dir.filePath(QStringLiteral("Styles/iTunes")));
        for (const QString& f : {QStringLiteral("Vista.qss"), QStringLiteral("WinXP.Luna.qss"), QStringLiteral("WinXP.Royale.qss"),
                                 QStringLiteral("Office2007.qss"), QStringLiteral("iTunes/Normalitunes.qss")})
            QFile::copy(origen + QLatin1Char('/') + f, dir.filePath(QStringLiteral("Styles/") + f));
        qputenv("REPARTOS_CARPETA_PROGRAMA", dir.path().toLocal8Bit());
    }
    ~CarpetaConSkins() { qunsetenv("REPARTOS_CARPETA_PROGRAMA"); }
    // Each call rewrites the whole INI file. The leading OTRO section with Styles=3 is a decoy: a
    // reader that took the wrong section would pick the Royale skin instead of the requested one.
    void Ini(const QString& seccion, const QString& valor) {
        QFile f(dir.filePath(QStringLiteral("hq418tz.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[OTRO]\r\nStyles=3\r\n[%1]\r\nStyles=%2\r\n").arg(seccion, valor).toLatin1());
    }
    QTemporaryDir dir;
};

// The skin object is parented to the widget, so the widget's destruction deletes it.
struct FormaConSkin : QWidget {
    FormaConSkin() { skin = new SkinFramework(this); }
    SkinFramework* skin;
};

}  // namespace

// Only the leading number of the value counts. "3 azul" reads as 3, and "Luna" reads as 0, which
// selects the same Office2007 sheet as 7. Skin 4 is the only case that gives a folder plus a
// scheme file instead of a single sheet.
TEST(Skin, NumberChoosesTheFile) {
    struct Caso { QString valor; QString ruta; QString esquema; };
    const Caso casos[] = {
        {QStringLiteral("1"), QStringLiteral("Styles/Vista.qss"), QString()},
        {QStringLiteral("2"), QStringLiteral("Styles/WinXP.Luna.qss"), QString()},
        {QStringLiteral("3 azul"), QStringLiteral("Styles/WinXP.Royale.qss"), QString()},
        {QStringLiteral("4"), QStringLiteral("Styles/iTunes"), QStringLiteral("Normalitunes.ini")},
        {QStringLiteral("7"), QStringLiteral("Styles/Office2007.qss"), QString()},
        {QStringLiteral("Luna"), QStringLiteral("Styles/Office2007.qss"), QString()},  // no leading number: 0
    };
    for (const Caso& c : casos) {
        const ArchivoSkin a = SkinDeNumero(NumeroSkin(c.valor));
        EXPECT_EQ(a.ruta, c.ruta) << c.valor.toStdString();
        EXPECT_EQ(a.esquema, c.esquema) << c.valor.toStdString();
    }
}

TEST(Skin, TheOperatorsSectionChoosesTheSkin) {
    CarpetaConSkins carpeta;
    {
        FormaConSkin f;  // no INI file: Vista
        AplicaSkin(f);
        EXPECT_TRUE(f.skin->RutaCargada().endsWith(QStringLiteral("Styles/Vista.qss")));
        EXPECT_TRUE(f.styleSheet().contains(QStringLiteral("Vista")));
        EXPECT_EQ(f.skin->ApplyOptions & 1, 1);
    }
    // The section name is the upper-cased Windows user name followed by "Styles", so only this
    // operator's entry (4) applies.
    carpeta.Ini(gSistema().UsuarioWindows().toUpper() + QStringLiteral("Styles"), QStringLiteral("4"));
    FormaConSkin f;
    AplicaSkin(f);
    EXPECT_TRUE(f.skin->RutaCargada().endsWith(QStringLiteral("Styles/iTunes")));
    EXPECT_EQ(f.skin->EsquemaCargado(), QStringLiteral("Normalitunes.ini"));
    EXPECT_TRUE(f.styleSheet().contains(QStringLiteral("iTunes")));
}

TEST(Skin, IconAndToolbarStyle) {
    CarpetaConSkins carpeta;
    // The icon goes into the program folder that CarpetaConSkins set up.
    QFile::copy(QStringLiteral(REPARTOS_SOURCE_DIR "/app/quillar.ico"), carpeta.dir.filePath(QStringLiteral("quillar.ico")));
    QWidget f;
    auto* barra = new TBarRep(&f);
    barra->setStyleBar(1);
    // With gFlatToolbars empty, IconoFormulario sets the toolbar back to style 0, even though
    // setStyleBar(1) was just called.
    gFlatToolbars = QVariant();  // before start-up: the style's zero value
    IconoFormulario(f);
    EXPECT_FALSE(f.windowIcon().availableSizes().isEmpty());
    EXPECT_EQ(barra->StyleBar(), 0);
    gFlatToolbars = QVariant(1.0);  // as start-up reads "FlatToolbars"
    IconoFormulario(f);
    EXPECT_EQ(barra->StyleBar(), 1);
    // gFlatToolbars is global, so it is cleared here to keep later tests from seeing 1.0.
    gFlatToolbars = QVariant();
}
