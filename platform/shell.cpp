#include "platform/shell.h"

#include "platform/inhouse/sistema.h"

#include <QDesktopServices>

bool EscritorioPrograma::AbrirArchivo(const QString& ruta, bool mostrarVentana) {
    // The desktop opens the path itself; no shell sees it, so it needs no quotes.
    return gSistema().AbrirConPrograma(0, QString(), ruta, QString(), QString(), mostrarVentana ? 6 : 0);
}

bool EscritorioPrograma::AbrirURL(const QUrl& url) { return url.isValid() && QDesktopServices::openUrl(url); }
