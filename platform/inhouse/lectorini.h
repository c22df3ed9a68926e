#pragma once
// Reader of the workstation's INI file: "[section]" lines and "key=value"
// lines, Windows-1252 text (a UTF-8 file with its byte-order mark is read too).
// Sections and keys are found without regard to letter case; a section name may
// hold "|" (the workstation key). The first section and key of a name win.

#include <QString>

class LectorIni {
public:
    // The value of the key, trimmed, without enclosing double quotes; the
    // default when the file, the section or the key is missing. A file named
    // without a folder is looked for in the program folder.
    QString LeeIni(const QString& archivo, const QString& seccion, const QString& clave,
                   const QString& porDefecto = QString()) const;
};

// The program-wide instance, created on first use.
LectorIni& gLectorIni();
