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
// The first character of the text that the code page cannot hold (empty when
// every one fits), for refusing a value before it would be stored as "?".
QString PrimeroNoRepresentable(const QString& texto);

}  // namespace w1252
