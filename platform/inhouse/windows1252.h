#pragma once
// Windows-1252 text, one byte per character: the encoding of the suite's
// fixed-layout files (INI, Comanderas.cfg, error log, lookup files), so that
// files from existing installations stay readable.

#include <QByteArray>
#include <QString>

namespace w1252 {

// A character the code page cannot hold is written as "?".
QByteArray Codifica(const QString& texto);
QString Decodifica(const QByteArray& bytes);

}  // namespace w1252
