#include "core/skin.h"

#include "platform/runtime.h"
#include "platform/skin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>
#include <QWidget>
#include <cmath>

namespace {

// Start-up values and library services this file reads. Until the start-up and
// the in-house library are in place they are answered here.
QString carpetaPrograma() {
    const QString env = qEnvironmentVariable("REPARTOS_CARPETA_PROGRAMA");
    return QDir(env.isEmpty() ? QCoreApplication::applicationDirPath() : env).absolutePath();
}
QString usuarioWindows() {
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty()) u = qEnvironmentVariable("USERNAME");
    return u;
}
QString leeIni(const QString& archivo, const QString& seccion, const QString& clave, const QString& porDefecto) {
    if (!QFileInfo::exists(archivo)) return porDefecto;
    QSettings ini(archivo, QSettings::IniFormat);
    for (const QString& g : ini.childGroups()) {
        if (g.compare(seccion, Qt::CaseInsensitive) != 0) continue;
        ini.beginGroup(g);
        for (const QString& k : ini.childKeys())
            if (k.compare(clave, Qt::CaseInsensitive) == 0) return ini.value(k).toString();
        ini.endGroup();
    }
    return porDefecto;
}
QString flatToolbars() { return QString(); }

}  // namespace

int NumeroSkin(const QString& valorIni) {
    const double v = rt::Val(valorIni);
    if (v < -32768.5 || v > 32767.5) return 0;
    return int(rt::Round(v));
}

ArchivoSkin SkinDeNumero(int numero) {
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
    const QDir programa(carpetaPrograma());
    const QString valor = leeIni(programa.filePath(QStringLiteral("hq418tz.ini")),
                                 usuarioWindows().toUpper() + QStringLiteral("Styles"),
                                 QStringLiteral("Styles"), QStringLiteral("1"));
    const ArchivoSkin a = SkinDeNumero(NumeroSkin(valor));
    skin->LoadSkin(programa.filePath(a.ruta), a.esquema);
    skin->ApplyWindow(&forma);
    skin->ApplyOptions = skin->ApplyOptions | 1;
}

void IconoFormulario(QWidget& forma) {
    bool conIcono = false;
    rt::IgnorarCadaPaso({
        [&] {
            const QIcon recurso(QStringLiteral(":/ICONQUILLAR"));
            if (!recurso.availableSizes().isEmpty()) { forma.setWindowIcon(recurso); conIcono = true; }
        },
        [&] {
            if (conIcono) return;
            // The icon file sits in the current folder or, failing that, in the program folder.
            QString archivo = QStringLiteral("quillar.ico");
            if (!QFileInfo::exists(archivo)) archivo = QDir(carpetaPrograma()).filePath(archivo);
            const QIcon icono(archivo);
            if (!icono.availableSizes().isEmpty()) forma.setWindowIcon(icono);
        },
    });
    if (QString::fromLatin1(forma.metaObject()->className()).compare(QLatin1String("FRMMDI"), Qt::CaseInsensitive) == 0)
        return;
    const int estilo = NumeroSkin(flatToolbars());
    for (const char* nombre : {"Korvel1", "TBarRep1", "Util0011"}) {
        rt::Ignorar([&] {
            if (QObject* o = forma.findChild<QObject*>(QString::fromLatin1(nombre))) o->setProperty("StyleBar", estilo);
        });
    }
    rt::Ignorar([] { QCoreApplication::processEvents(); });
}
