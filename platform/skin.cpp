/*
 * Reads one style sheet into memory and sets it on a window on request.
 */
#include "platform/skin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

SkinFramework::SkinFramework(QObject* padre) : QObject(padre) { setObjectName(QStringLiteral("SkinFramework1")); }

// The previous sheet is cleared first, so a failed load leaves nothing for ApplyWindow to set.
// With a folder or a scheme, the file is ruta/<scheme base name>.qss: "Azul.ini" gives "Azul.qss".
bool SkinFramework::LoadSkin(const QString& ruta, const QString& esquema) {
    ruta_ = ruta;
    esquema_ = esquema;
    hoja_.clear();
    QString archivo = ruta;
    if (QFileInfo(ruta).isDir() || !esquema.isEmpty())
        archivo = QDir(ruta).filePath(QFileInfo(esquema).completeBaseName() + QStringLiteral(".qss"));
    QFile f(archivo);
    if (!f.open(QIODevice::ReadOnly)) return false;
    hoja_ = QString::fromUtf8(f.readAll());
    return true;
}

void SkinFramework::ApplyWindow(QWidget* ventana) {
    if (ventana && !hoja_.isEmpty()) ventana->setStyleSheet(hoja_);
}
