/*
 * Converts between QString and Windows-1252 bytes, one byte per UTF-16 unit. ASCII and U+00A0 to
 * U+00FF map to the byte of the same value, and bytes 0x80 to 0x9F go through kAltos in both
 * directions. Codifica writes '?' for anything else, and PrimeroNoRepresentable relies on that.
 */
#include "platform/inhouse/windows1252.h"

namespace w1252 {

// 0x80..0x9F; the five holes of the code page map to the C1 controls, as Windows does.
static const char16_t kAltos[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QByteArray Codifica(const QString& texto) {
    QByteArray out;
    out.reserve(texto.size());
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(static_cast<char>(u));
            continue;
        }
        char b = '?';
        // Linear search of the table; the matching index is the offset from 0x80.
        for (int i = 0; i < 32; ++i)
            if (kAltos[i] == u) { b = static_cast<char>(0x80 + i); break; }
        out.append(b);
    }
    return out;
}

QString PrimeroNoRepresentable(const QString& texto) {
    const QByteArray b = Codifica(texto);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        // One byte per unit keeps the indexes of b and texto aligned; a '?' that was already in
        // the text does not count.
        if (b[i] != '?' || texto[i] == QLatin1Char('?')) continue;
        const bool par = texto[i].isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate();
        return texto.mid(i, par ? 2 : 1);
    }
    return QString();
}

QString Decodifica(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(kAltos[b - 0x80]) : QChar(b));
    }
    return out;
}

}  // namespace w1252
