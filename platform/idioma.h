#pragma once
// Qt's own texts in Spanish: the print and file dialogs, the standard buttons
// and the other captions Qt draws itself. Qt's translations (Debian's
// qt6-translations-l10n) are loaded for the Spanish of the regional settings
// (es_AR, es_ES...), or for plain Spanish when those are of another language.

class QCoreApplication;
class QTranslator;

// Installs the translation on `app` (which owns it) and returns it; null when
// no Spanish translation of Qt is installed on the machine.
QTranslator* CargaTraduccionesQt(QCoreApplication& app);
