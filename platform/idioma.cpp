/*
 * Loads Qt's own translation catalogue for the system's Spanish variant, or for Argentine Spanish
 * when the system speaks another language, from Qt's translations folder, and installs it on the
 * application.
 */
#include "platform/idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QTranslator* CargaTraduccionesQt(QCoreApplication& app) {
    const QLocale regional = QLocale::system();
    // The program speaks Spanish whatever the machine's language is.
    const QLocale idioma = regional.language() == QLocale::Spanish ? regional : QLocale(QLocale::Spanish, QLocale::Argentina);
    auto* traduccion = new QTranslator(&app);
    if (!traduccion->load(idioma, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A failed load deletes the translator at once, so no unused child of app is left behind.
        delete traduccion;
        return nullptr;
    }
    QCoreApplication::installTranslator(traduccion);
    return traduccion;
}
