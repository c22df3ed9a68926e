// The CI collation orders exactly as full Unicode case folding does, whichever
// of its roads (Latin-1 character by character, or folded strings) it takes.
#include "platform/database_backend.h"

#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Every ordered pair is checked, each text against itself and both orders of every pair, so a
// collation that is not symmetric fails in one of the two directions.
TEST(ColacionCI, SameOrderAsFullCaseFolding) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &h), SQLITE_OK);
    // COLLATE CI names a collation SQLite does not have by itself, so without this registration
    // the prepare below fails.
    db::RegistrarFuncionesSQLite(h);
    sqlite3_stmt* st = nullptr;
    // The CASE turns the collation's answer into -1, 0 or 1 to match the sign of QString::compare;
    // ?1 and ?2 each appear twice but are bound once, since numbered parameters share one slot.
    ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT CASE WHEN ?1 < ?2 COLLATE CI THEN -1 WHEN ?1 = ?2 COLLATE CI THEN 0 ELSE 1 END",
                                 -1, &st, nullptr), SQLITE_OK);
    // The mix covers the null QString, trailing blanks, the ASCII signs lying between "Z" and "a",
    // Latin-1 letters in both cases, foldings that change length such as ß to ss and ﬀ to ff, text
    // outside Latin-1 and a character beyond the BMP.
    const QStringList textos = {
        QString(), QStringLiteral(" "), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a  "), QStringLiteral("ab"),
        QStringLiteral("AB "), QStringLiteral("b"), QStringLiteral("Z"), QStringLiteral("["), QStringLiteral("_"), QStringLiteral("`"),
        QStringLiteral("n"), QStringLiteral("ñ"), QStringLiteral("Ñ"), QStringLiteral("ñandú"), QStringLiteral("ÑANDÚ  "),
        QStringLiteral("Ñandu"), QStringLiteral("o"), QStringLiteral("á"), QStringLiteral("Á"), QStringLiteral("Ángel"),
        QStringLiteral("ángel "), QStringLiteral("Angel"), QStringLiteral("ß"), QStringLiteral("ss"), QStringLiteral("SS"),
        QStringLiteral("straße"), QStringLiteral("STRASSE"), QStringLiteral("strasse "), QStringLiteral("µ"), QStringLiteral("μ"),
        QStringLiteral("Μ"), QStringLiteral("ÿ"), QStringLiteral("Ÿ"), QStringLiteral("×"), QStringLiteral("÷"), QStringLiteral("Þ"),
        QStringLiteral("þ"), QStringLiteral("é\t"), QStringLiteral("É"), QStringLiteral("Ø"), QStringLiteral("ø"),
        QStringLiteral("Œ"), QStringLiteral("œ"), QStringLiteral("€"), QStringLiteral("日本"), QStringLiteral("\U0001F600"),
        QStringLiteral("a\u0301"), QStringLiteral("zé"), QStringLiteral("ZÉ"), QStringLiteral("Ẑ"), QStringLiteral("ǅ"),
        QStringLiteral("ǆ"), QStringLiteral("K"), QStringLiteral("\u212A"), QStringLiteral("ﬀ"), QStringLiteral("ff"),
        QStringLiteral("Almacén Don José"), QStringLiteral("ALMACÉN DON JOSÉ   "), QStringLiteral("Almacen Don Jose"),
        // common bytes that end inside a character (ñ and Ñ share their first byte)
        QStringLiteral("añb"), QStringLiteral("aÑc"), QStringLiteral("añ"), QStringLiteral("aña"), QStringLiteral("stras")};
    // Expected key: only trailing spaces are chopped, so the tab after é stays, and then the whole
    // text is folded; for example "ÑANDÚ  " becomes "ñandú" and equals the third Ñ entry.
    auto plegado = [](const QString& s) {
        QString t = s;
        while (t.endsWith(QLatin1Char(' '))) t.chop(1);
        return t.toCaseFolded();
    };
    for (const QString& x : textos) {
        for (const QString& y : textos) {
            const QByteArray bx = x.toUtf8(), by = y.toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because bx and by are
            // destroyed at the end of each pass.
            sqlite3_bind_text(st, 1, bx.constData(), int(bx.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, by.constData(), int(by.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
            // Both sides are folded first and then compared code unit by code unit, so "straße"
            // and "STRASSE" both become "strasse" and compare equal.
            const int c = plegado(x).compare(plegado(y));
            // Only the sign is compared, and the streamed text names the pair that disagreed.
            EXPECT_EQ(sqlite3_column_int(st, 0), c < 0 ? -1 : (c > 0 ? 1 : 0)) << x.toStdString() << " / " << y.toStdString();
            // Resetting lets the same prepared statement start over with the next pair's bindings.
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
}
