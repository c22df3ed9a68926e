#pragma once
// Windows-1252 text, one byte per character, for the fixed-layout files of the
// program folder (lookup definitions, column widths) shared with older installations.

#include <QByteArray>
#include <QString>

namespace lookup {

// Characters without a Windows-1252 byte become "?".
QByteArray AAnsi(const QString& texto);
QString DeAnsi(const QByteArray& bytes);

}  // namespace lookup
