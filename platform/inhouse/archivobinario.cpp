/*
 * Reads a whole file into a database field through one shared instance; a file that cannot be
 * opened raises an ArchivoNoEncontrado run-time error naming the path.
 */
#include "platform/inhouse/archivobinario.h"

#include <QFile>

void ArchivoBinario::CargaArchivo(db::Field campo, const QString& ruta) const {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se encontró el archivo %1.").arg(ruta),
                                 QStringLiteral("ArchivoBinario"));
    campo.setValue(f.readAll());
}

ArchivoBinario& gArchivoBinario() {
    static ArchivoBinario a;
    return a;
}
