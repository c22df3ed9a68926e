#pragma once
// The look of a form of the suite: the program's icon, the toolbar style and
// the operator's skin.

#include <QString>
#include <functional>

class QWidget;

namespace core {

// Gives the form the program's icon and, unless it is the suite's main window
// ("FRMMDI"), sets StyleBar from gFlatToolbars on its toolbars "Korvel1",
// "TBarRep1" and "Util0011". Never fails.
void IconoFormulario(QWidget& forma);

// Loads the operator's skin (INI "hq418tz.ini", section <OS USER>Styles, key
// "Styles", default 1) into the form's skin control "SkinFramework1".
void AplicaSkin(QWidget& forma);

// Skin file and colour-scheme file, relative to the program folder, for a skin number.
struct ArchivoSkin {
    QString ruta;
    QString esquema;
};
ArchivoSkin SkinDeNumero(int numero);
// The skin number of an INI value: its leading number rounded to 16 bits.
int NumeroSkin(const QString& valorIni);

}  // namespace core
