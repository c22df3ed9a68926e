// Listing parsers (Unix and DOS styles of LIST, MLSD) and the listing kept by
// the client: order, lookup by name in any case, attributes and file times.
#include <gtest/gtest.h>

#include "platform/ftp.h"
#include "platform/runtime.h"
#include "transfer/cdirlist.h"

#include <QTimeZone>
#include <ctime>

using transfer::FileTimeToDate, transfer::cDirItem, transfer::cDirList;

namespace {

// A fixed "now" makes dates without a year resolve the same on every run: Dec 01 is before Dec 17
// 2026 and stays in 2026, while Dec 24 is after it and goes to 2025.
const QDateTime kAhora(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC);

// One LIST line with the name, size, directory flag and UTC time it must parse to.
struct CasoLinea {
    const char* linea;
    const char* nombre;
    qint64 tamano;
    bool directorio;
    QDateTime hora;
};

TEST(ListadoLIST, LineasUnixYDos) {
    // Cases the expectations pin down. A symbolic link keeps only the name before " -> ".
    // Directories report size 0 whatever the line says. DOS two-digit years give 2026 for 26 and
    // 1999 for 99. 12:15AM parses to 00:15 and 10:00PM to 22:00. A trailing carriage return is
    // dropped.
    const std::vector<CasoLinea> casos = {
        {"-rw-r--r--   1 owner    group         510 Dec 01 10:05 uno.txt", "uno.txt", 510, false,
         QDateTime(QDate(2026, 12, 1), QTime(10, 5), Qt::UTC)},
        // A date without year later than today belongs to last year.
        {"-rw-r--r--   1 owner    group           7 Dec 24 08:00 navidad.txt", "navidad.txt", 7, false,
         QDateTime(QDate(2025, 12, 24), QTime(8, 0), Qt::UTC)},
        {"drwxr-xr-x   2 owner    group        4096 Jan  1  2024 sub carpeta", "sub carpeta", 0, true,
         QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC)},
        {"-rw-r--r-- 1 ftp 5368709120 Mar 04  2023 grande.iso", "grande.iso", Q_INT64_C(5368709120), false,
         QDateTime(QDate(2023, 3, 4), QTime(0, 0), Qt::UTC)},
        {"lrwxrwxrwx   1 owner    group          11 Feb 02  2022 enlace -> destino", "enlace", 11, false,
         QDateTime(QDate(2022, 2, 2), QTime(0, 0), Qt::UTC)},
        {"12-17-26  03:28AM       <DIR>          docs", "docs", 0, true, QDateTime(QDate(2026, 12, 17), QTime(3, 28), Qt::UTC)},
        {"01-01-24  10:00PM                  510 Factura A.pdf", "Factura A.pdf", 510, false,
         QDateTime(QDate(2024, 1, 1), QTime(22, 0), Qt::UTC)},
        {"01-01-2024  12:15AM                  0 vacio.txt\r", "vacio.txt", 0, false,
         QDateTime(QDate(2024, 1, 1), QTime(0, 15), Qt::UTC)},
        {"07-04-99  12:00PM                  3 viejo.txt", "viejo.txt", 3, false,
         QDateTime(QDate(1999, 7, 4), QTime(12, 0), Qt::UTC)},
    };
    for (const auto& c : casos) {
        // The raw line goes into any failure message, so a failing case can be told apart from the
        // others.
        SCOPED_TRACE(c.linea);
        const auto e = ftp::AnalizaLineaLIST(QString::fromUtf8(c.linea), kAhora);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->nombre, QString::fromUtf8(c.nombre));
        EXPECT_EQ(e->tamano, c.tamano);
        EXPECT_EQ(e->directorio, c.directorio);
        EXPECT_EQ(e->modificado, c.hora);
    }
}

// "total", ".", "..", an unparseable line and a DOS ".." are all dropped, leaving one entry. Its
// mode "-r--r--r--" makes it read-only.
TEST(ListadoLIST, LoQueNoEsEntradaQuedaFuera) {
    const QByteArray texto =
        "total 12\r\n"
        "drwxr-xr-x   2 owner group 4096 Dec 01 10:05 .\r\n"
        "drwxr-xr-x   2 owner group 4096 Dec 01 10:05 ..\r\n"
        "-r--r--r--   1 owner group   12 Dec 01 10:05 solo lectura.txt\r\n"
        "basura sin forma\r\n"
        "12-17-26  03:28AM       <DIR>          ..\r\n";
    const auto l = ftp::AnalizaLIST(texto, kAhora);
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].nombre, QStringLiteral("solo lectura.txt"));
    EXPECT_TRUE(l[0].soloLectura);
}

// Each name is everything after the first "; ", so a semicolon inside it survives. cdir and pdir
// entries are dropped. Fact names match in any case. A directory's sizd is not taken as its size.
// Fractional seconds are cut off. perm=radfw leaves the file writable, while perm=r alone makes it
// read-only.
TEST(ListadoMLSD, HechosYNombres) {
    const QByteArray texto =
        "type=cdir;perm=elcmp;modify=20240101000000; .\r\n"
        "type=pdir;modify=20240101000000; ..\r\n"
        "type=file;size=510;modify=20240101123000;perm=radfw; uno; con punto y coma.txt\r\n"
        "type=dir;sizd=4096;modify=20231231235959.123;perm=flcdmpe; sub\r\n"
        "Type=File;Size=3;Modify=20240202010203;Perm=r; solo\r\n";
    const auto l = ftp::AnalizaMLSD(texto);
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].nombre, QStringLiteral("uno; con punto y coma.txt"));
    EXPECT_EQ(l[0].tamano, 510);
    EXPECT_EQ(l[0].modificado, QDateTime(QDate(2024, 1, 1), QTime(12, 30), Qt::UTC));
    EXPECT_FALSE(l[0].soloLectura);
    EXPECT_TRUE(l[1].directorio);
    EXPECT_EQ(l[1].tamano, 0);
    EXPECT_EQ(l[1].modificado, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59), Qt::UTC));
    EXPECT_TRUE(l[2].soloLectura);
}

// Add takes the attribute bits, three times and a size. 0x30 must give Directory and Archive
// without Normal.
TEST(CDirList, OrdenNombreYAtributos) {
    cDirList l;
    const QDateTime t = QDateTime::currentDateTime();
    l.Add(0x30, t, t, t, 0, QStringLiteral("Carpeta"));
    l.Add(0x80, t, t, t, 510, QStringLiteral("b.txt"));
    l.Add(0x1, t, t, t, Q_INT64_C(5000000000), QStringLiteral("B.TXT"));
    EXPECT_EQ(l.Count(), 3);
    // Items are numbered from 1 in insertion order, so index 2 is the second one added.
    EXPECT_EQ(l.Item(2).Filename, QStringLiteral("b.txt"));
    EXPECT_TRUE(l.Item(QStringLiteral("carpeta")).Directory);
    EXPECT_TRUE(l.Item(QStringLiteral("carpeta")).Archive);
    EXPECT_FALSE(l.Item(QStringLiteral("carpeta")).Normal);
    // Two names that differ only in case stay reachable: the exact one wins.
    EXPECT_EQ(l.Item(QStringLiteral("B.TXT")).FileSize, Q_INT64_C(5000000000));
    EXPECT_EQ(l.Item(QStringLiteral("b.txt")).FileSize, 510);
    EXPECT_EQ(l.Item(QStringLiteral("b.Txt")).FileSize, 510);
    QStringList orden;
    for (const cDirItem& e : l) orden << e.Filename;
    EXPECT_EQ(orden, (QStringList{QStringLiteral("Carpeta"), QStringLiteral("b.txt"), QStringLiteral("B.TXT")}));
    // With three items, 0 and 4 both lie outside 1..3. Each must throw ErrorEjecucion with Number
    // 9 rather than return, so reaching the next line is a failure.
    for (const int i : {0, 4}) {
        try {
            l.Item(i);
            ADD_FAILURE();
        } catch (const rt::ErrorEjecucion& e) {
            EXPECT_EQ(e.Number, 9);
        }
    }
    EXPECT_THROW(l.Item(QStringLiteral("no")), rt::ErrorEjecucion);
    // Every attribute bit.
    cDirList a;
    // All nine bits at once: each must set its own flag without masking another.
    a.Add(0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x80 | 0x100 | 0x800 | 0x1000, t, t, t, 0, QStringLiteral("x"));
    const cDirItem& x = a.Item(1);
    EXPECT_TRUE(x.ReadOnly && x.Hidden && x.System && x.Directory && x.Archive && x.Normal && x.Temporary &&
                x.Compressed && x.Offline);
}

// Buenos Aires sits at UTC-3 with no daylight saving, so the local result is fixed. tzset makes
// the C library reread TZ.
TEST(CDirList, HoraDeArchivoEnHoraLocal) {
    const QByteArray antes = qgetenv("TZ");
    qputenv("TZ", "America/Argentina/Buenos_Aires");
    tzset();
    // 1 January 2024 00:00 UTC in 100-nanosecond units since 1601.
    const qint64 ft = (Q_INT64_C(1704067200) + Q_INT64_C(11644473600)) * 10000000;
    // (1704067200 s since 1970 + 11644473600 s from 1601 to 1970) × 10^7 gives 2024-01-01 00:00
    // UTC, which shows as 2023-12-31 21:00 at UTC-3.
    const QDateTime d = FileTimeToDate(ft);
    EXPECT_EQ(d.date(), QDate(2023, 12, 31));
    EXPECT_EQ(d.time(), QTime(21, 0));
    // The original zone is put back, or TZ is removed if it was unset, so later tests in the
    // process see their usual local time.
    if (antes.isEmpty()) qunsetenv("TZ");
    else qputenv("TZ", antes);
    tzset();
}

}  // namespace
