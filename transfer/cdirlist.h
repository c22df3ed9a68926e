#pragma once
// A listing of a remote directory: its entries in the server's order, reachable
// by 1-based position or by name (any case), and the conversion of the
// platform's file times to local date-times.
//   for (const cDirItem& e : ftp.Directory()) if (!e.Directory) ...

#include <QDateTime>
#include <QList>
#include <QString>

namespace ftp { struct Entrada; }

namespace transfer {

// File attribute bits of an entry.
namespace atributo {
constexpr long ReadOnly = 0x1, Hidden = 0x2, System = 0x4, Directory = 0x10, Archive = 0x20, Normal = 0x80,
               Temporary = 0x100, Compressed = 0x800, Offline = 0x1000;
}

struct cDirItem {
    bool ReadOnly = false;
    bool Hidden = false;
    bool System = false;
    bool Directory = false;
    bool Archive = false;
    bool Normal = false;
    bool Temporary = false;
    bool Compressed = false;
    bool Offline = false;
    QDateTime CreationTime;
    QDateTime LastAccessTime;
    QDateTime LastWriteTime;
    qint64 FileSize = 0;
    QString Filename;
};

class cDirList {
public:
    // Appends an entry with the flags decoded from the attribute word.
    void Add(long lAttrib, const QDateTime& dtCreationTime, const QDateTime& dtLastAccessTime,
             const QDateTime& dtLastWriteTime, qint64 lFileSize, const QString& sFilename);
    // The entry at a 1-based position (error 9 when out of range) or with a name
    // compared in any case; an exact match wins over one differing in case
    // (error 5 when there is none).
    const cDirItem& Item(int Index) const;
    const cDirItem& Item(const QString& Index) const;
    int Count() const { return int(items_.size()); }

    QList<cDirItem>::const_iterator begin() const { return items_.cbegin(); }
    QList<cDirItem>::const_iterator end() const { return items_.cend(); }

private:
    // Two names that differ only in case are both kept: servers on case-sensitive
    // file systems list such pairs, and each must stay reachable.
    QList<cDirItem> items_;
};

// A file time (100-nanosecond units since 1 January 1601, UTC) as a local
// date-time.
QDateTime FileTimeToDate(qint64 tiempoArchivo);

// The attribute word of a listed entry: directory, or normal file (read-only
// when the listing says it cannot be written).
long AtributosEntrada(const ftp::Entrada& e);

}  // namespace transfer
