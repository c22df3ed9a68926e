/*
 * Gives a suite form its look. AplicaSkin reads the operator's skin number from an INI section
 * named after the OS user, maps it through NumeroSkin and SkinDeNumero to a style file under the
 * program folder, and loads it into the form's SkinFramework1 control. IconoFormulario sets the
 * window icon from a resource, or from quillar.ico, then styles the named toolbars unless the
 * form's class is FRMMDI.
 */
#include "core/skin.h"

#include "core/inicio.h"
#include "platform/inhouse/lectorini.h"
#include "platform/inhouse/sistema.h"
#include "platform/runtime.h"
#include "platform/skin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QWidget>
#include <cmath>

namespace core {

int NumeroSkin(const QString& valorIni) {
    const double v = rt::Val(valorIni);
    // Out-of-range values give 0, which SkinDeNumero maps to the default; "3" gives 3, "70000"
    // gives 0.
    if (v < -32768.5 || v > 32767.5) return 0;
    return int(rt::Round(v));
}

ArchivoSkin SkinDeNumero(int numero) {
    // 0 and any unlisted number fall to Office2007; skin 4 is a folder with a colour-scheme file.
    switch (numero) {
    case 1: return {QStringLiteral("Styles/Vista.qss"), QString()};
    case 2: return {QStringLiteral("Styles/WinXP.Luna.qss"), QString()};
    case 3: return {QStringLiteral("Styles/WinXP.Royale.qss"), QString()};
    case 4: return {QStringLiteral("Styles/iTunes"), QStringLiteral("Normalitunes.ini")};
    default: return {QStringLiteral("Styles/Office2007.qss"), QString()};
    }
}

void AplicaSkin(QWidget& forma) {
    auto* skin = forma.findChild<SkinFramework*>(QStringLiteral("SkinFramework1"));
    if (!skin) return;
    const QDir programa(CarpetaPrograma());
    // The section is the upper-cased OS user name plus "Styles"; the default "1" selects Vista.
    const QString valor = gLectorIni().LeeIni(QStringLiteral("hq418tz.ini"), gSistema().UsuarioWindows().toUpper() + QStringLiteral("Styles"),
                                              QStringLiteral("Styles"), QStringLiteral("1"));
    const ArchivoSkin a = SkinDeNumero(NumeroSkin(valor));
    skin->LoadSkin(programa.filePath(a.ruta), a.esquema);
    skin->ApplyWindow(&forma);
    // OR-ing keeps the other option bits set.
    skin->ApplyOptions = skin->ApplyOptions | 1;
}

void IconoFormulario(QWidget& forma) {
    bool conIcono = false;
    rt::IgnorarCadaPaso({
        [&] {
            const QIcon recurso(QStringLiteral(":/ICONQUILLAR"));
            // An icon built from a missing resource has no sizes, which is how a missing one is
            // detected.
            if (!recurso.availableSizes().isEmpty()) { forma.setWindowIcon(recurso); conIcono = true; }
        },
        [&] {
            if (conIcono) return;
            // The icon file sits in the current folder or, failing that, in the program folder.
            QString archivo = QStringLiteral("quillar.ico");
            if (!QFileInfo::exists(archivo)) archivo = QDir(CarpetaPrograma()).filePath(archivo);
            const QIcon icono(archivo);
            if (!icono.availableSizes().isEmpty()) forma.setWindowIcon(icono);
        },
    });
    if (QString::fromLatin1(forma.metaObject()->className()).compare(QLatin1String("FRMMDI"), Qt::CaseInsensitive) == 0)
        return;
    const int estilo = NumeroSkin(gFlatToolbars.toString());
    for (const char* nombre : {"Korvel1", "TBarRep1", "Util0011"}) {
        // Each toolbar is optional; missing ones are skipped and a failing one does not stop the
        // others.
        rt::Ignorar([&] {
            if (QObject* o = forma.findChild<QObject*>(QString::fromLatin1(nombre))) o->setProperty("StyleBar", estilo);
        });
    }
    rt::Ignorar([] { QCoreApplication::processEvents(); });
}

}  // namespace core
