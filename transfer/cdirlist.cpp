/*
 * Builds cDirList entries from an attribute word and three times, finds them by 1-based position
 * or by name, and converts platform file times and FTP listing entries into the values Add takes.
 */
#include "transfer/cdirlist.h"
#include <QDateTime>

#include "platform/ftp.h"
#include "platform/runtime.h"

namespace transfer {

void cDirList::Add(long lAttrib, const QDateTime& dtCreationTime, const QDateTime& dtLastAccessTime,
                   const QDateTime& dtLastWriteTime, qint64 lFileSize, const QString& sFilename) {
    cDirItem e;
    // Each flag is whether its bit is present; 0x11 sets both ReadOnly and Directory.
    e.ReadOnly = lAttrib & atributo::ReadOnly;
    e.Hidden = lAttrib & atributo::Hidden;
    e.System = lAttrib & atributo::System;
    e.Directory = lAttrib & atributo::Directory;
    e.Archive = lAttrib & atributo::Archive;
    e.Normal = lAttrib & atributo::Normal;
    e.Temporary = lAttrib & atributo::Temporary;
    e.Compressed = lAttrib & atributo::Compressed;
    e.Offline = lAttrib & atributo::Offline;
    e.CreationTime = dtCreationTime;
    e.LastAccessTime = dtLastAccessTime;
    e.LastWriteTime = dtLastWriteTime;
    e.FileSize = lFileSize;
    e.Filename = sFilename;
    items_.append(e);
}

const cDirItem& cDirList::Item(int Index) const {
    // Position 1 is the first entry; both 0 and Count()+1 raise error 9.
    if (Index < 1 || Index > items_.size())
        throw rt::ErrorEjecucion(9, QStringLiteral("Subíndice fuera del intervalo"), QStringLiteral("cDirList"));
    return items_.at(Index - 1);
}

const cDirItem& cDirList::Item(const QString& Index) const {
    // The exact pass runs first, so with "a.txt" and "A.TXT" both listed, "A.TXT" finds its own
    // entry and not the earlier one.
    for (const cDirItem& e : items_)
        if (e.Filename == Index) return e;
    // Only then the case-insensitive pass, which takes the first match in listing order.
    for (const cDirItem& e : items_)
        if (e.Filename.compare(Index, Qt::CaseInsensitive) == 0) return e;
    throw rt::ErrorEjecucion(5, QStringLiteral("Argumento o llamada a procedimiento no válida"), QStringLiteral("cDirList"));
}

QDateTime FileTimeToDate(qint64 tiempoArchivo) {
    // 11644473600 seconds lie between 1 January 1601 and 1 January 1970.
    const qint64 ms = tiempoArchivo / 10000 - Q_INT64_C(11644473600000);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime();
}

long AtributosEntrada(const ftp::Entrada& e) {
    if (e.directorio) return atributo::Directory;
    // A listing never sets the hidden, system or other bits.
    return e.soloLectura ? atributo::ReadOnly : atributo::Normal;
}

}  // namespace transfer
