#pragma once
// A file's bytes into a binary field of a row being added or changed.

#include <QString>

#include "platform/database.h"

class ArchivoBinario {
public:
    // Stores the file's bytes in the field; the caller then saves the row.
    // Throws rt::ErrorEjecucion 53 when the file cannot be read.
    void CargaArchivo(db::Field campo, const QString& ruta) const;
};

// The program-wide instance, created on first use.
ArchivoBinario& gArchivoBinario();
