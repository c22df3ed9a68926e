// SQLite values: declared types, stored values made into the program's, parameters bound.
#include "platform/database_sqlite_valores.h"

#include "platform/database_backend.h"

namespace db::sqlite {

// Maps a column's declared type text to a conversion, a type constant and a size. The text is
// trimmed and upper-cased, and exact names are tried before the substring fallbacks at the end.
// For example, "nvarchar(50)" gives base "NVARCHAR" and n = 50, which yields Texto, adVarWChar and
// 50. An empty or null declaration keeps the defaults: Dinamico, adVarWChar and size 0.
Declarado DeTipo(const char* decl) {
    Declarado d;
    if (!decl || !*decl) return d;
    const QString t = QString::fromLatin1(decl).trimmed().toUpper();
    long n = 0;
    const int par = t.indexOf(QLatin1Char('('));
    // Only the first number inside the parentheses counts, so "DECIMAL(18, 2)" gives n = 18. A
    // non-numeric length such as "(MAX)" gives 0 and is treated as unsized.
    if (par >= 0) n = t.mid(par + 1).section(QLatin1Char(','), 0, 0).remove(QLatin1Char(')')).trimmed().toLong();
    const QString base = (par >= 0 ? t.left(par) : t).trimmed();
    auto es = [&](const char* x) { return base == QLatin1String(x); };
    // The "DATE" substring test comes before the text types, so a name such as "DATETIME2" reads
    // as Fecha. Any name not matched exactly that contains "INT" falls to Entero near the end.
    if (es("INT") || es("INTEGER") || es("MEDIUMINT")) { d.conv = Conv::Entero; d.tipo = adInteger; d.tamano = 4; }
    else if (es("BIGINT")) { d.conv = Conv::Entero; d.tipo = adBigInt; d.tamano = 8; }
    else if (es("SMALLINT")) { d.conv = Conv::Entero; d.tipo = adSmallInt; d.tamano = 2; }
    else if (es("TINYINT")) { d.conv = Conv::Entero; d.tipo = adTinyInt; d.tamano = 1; }
    else if (es("BIT") || es("BOOLEAN") || es("BOOL")) { d.conv = Conv::Logico; d.tipo = adBoolean; d.tamano = 2; }
    else if (es("REAL") || es("FLOAT") || es("DOUBLE") || es("DOUBLE PRECISION")) { d.conv = Conv::Real; d.tipo = adDouble; d.tamano = 8; }
    else if (es("MONEY") || es("SMALLMONEY")) { d.conv = Conv::Real; d.tipo = adCurrency; d.tamano = 8; }
    else if (es("DECIMAL") || es("NUMERIC")) { d.conv = Conv::Real; d.tipo = adNumeric; d.tamano = 19; }
    else if (base.contains(QLatin1String("DATE")) || es("TIMESTAMP")) { d.conv = Conv::Fecha; d.tipo = adDBTimeStamp; d.tamano = 16; }
    else if (es("CHAR") || es("NCHAR") || es("CHARACTER")) {
        // Only a CHAR with a length becomes Fijo, which Convertir pads with blanks up to tamano.
        // CHAR without a length is plain Texto of size 1.
        d.conv = n > 0 ? Conv::Fijo : Conv::Texto;
        d.tipo = es("NCHAR") ? adWChar : adChar;
        d.tamano = n > 0 ? n : 1;
    } else if (es("VARCHAR") || es("NVARCHAR") || es("VARYING CHARACTER") || es("NATIONAL VARYING CHARACTER")) {
        d.conv = Conv::Texto;
        // An unsized VARCHAR or NVARCHAR is reported like TEXT: long wide text with the large
        // size.
        d.tipo = n > 0 ? (es("VARCHAR") ? adVarChar : adVarWChar) : adLongVarWChar;
        d.tamano = n > 0 ? n : 1073741823;
    } else if (es("TEXT") || es("NTEXT") || es("CLOB")) { d.conv = Conv::Texto; d.tipo = adLongVarWChar; d.tamano = 1073741823; }
    else if (es("BLOB") || es("IMAGE")) { d.conv = Conv::Binario; d.tipo = adLongVarBinary; d.tamano = 2147483647; }
    else if (es("VARBINARY") || es("BINARY")) { d.conv = Conv::Binario; d.tipo = n > 0 ? adVarBinary : adLongVarBinary; d.tamano = n > 0 ? n : 2147483647; }
    else if (base.contains(QLatin1String("INT"))) { d.conv = Conv::Entero; d.tipo = adInteger; d.tamano = 4; }
    else if (base.contains(QLatin1String("CHAR")) || base.contains(QLatin1String("TEXT"))) { d.conv = Conv::Texto; d.tipo = adVarWChar; d.tamano = n > 0 ? n : 255; }
    return d;
}
namespace {

// A text without surrogate pairs made UTF-8 at `destino` (room for 3 bytes a
// character): the end of what was written, or nullptr for a surrogate.
char* Utf8SinSustitutos(const QString& s, char* destino) {
    // Each UTF-16 unit is encoded on its own as one, two or three bytes, which is why callers
    // reserve 3 bytes per character. For example, é (0xE9) becomes 0xC3 0xA9.
    char* p = destino;
    for (const QChar qc : s) {
        const char16_t c = qc.unicode();
        if (c < 0x80) {
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            // Callers that get nullptr fall back to QString::toUtf8, which can encode surrogate
            // pairs.
            return nullptr;
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    return p;
}

// Rows are written with many short texts: one that needs no surrogate pair is
// made UTF-8 on the stack (SQLite copies it), not in a new buffer each time.
bool EnlazarTextoCorto(sqlite3_stmt* st, int i, const QString& s) {
    // At most 256 characters at 3 bytes each fit the 768-byte stack buffer. A longer text returns
    // false, and Enlazar converts it with toUtf8.
    constexpr qsizetype kMax = 256;
    if (s.size() > kMax) return false;
    char b[kMax * 3];
    const char* fin = Utf8SinSustitutos(s, b);
    if (!fin) return false;
    // SQLITE_TRANSIENT makes SQLite copy the bytes before b goes out of scope.
    sqlite3_bind_text(st, i, b, int(fin - b), SQLITE_TRANSIENT);
    return true;
}

}  // namespace

void Enlazar(sqlite3_stmt* st, int i, const QVariant& v) {
    // Empty and Null both bind as SQL NULL before any type dispatch.
    if (rt::IsEmpty(v) || rt::IsNull(v)) { sqlite3_bind_null(st, i); return; }
    switch (v.typeId()) {
        case QMetaType::Bool: sqlite3_bind_int(st, i, v.toBool() ? 1 : 0); return;
        case QMetaType::Int: case QMetaType::Short: case QMetaType::UShort: case QMetaType::UInt:
        case QMetaType::Long: case QMetaType::LongLong: case QMetaType::ULong: case QMetaType::ULongLong:
        case QMetaType::Char: case QMetaType::UChar: case QMetaType::SChar:
            // Every integer kind is bound through the 64-bit call.
            sqlite3_bind_int64(st, i, v.toLongLong());
            return;
        case QMetaType::Double: case QMetaType::Float: sqlite3_bind_double(st, i, v.toDouble()); return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDateTime: {
            // Date-times are bound as the ISO text that ParseFecha and the SQL date functions
            // read. A QDate below binds with a midnight time.
            const QByteArray b = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDate: {
            const QByteArray b = v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")).toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QString: {
            // The string is read in place from the variant rather than through toString.
            const QString& s = *static_cast<const QString*>(v.constData());
            if (EnlazarTextoCorto(st, i, s)) return;
            const QByteArray b = s.toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            return;
        }
        default: {
            // Any other type is bound as its string form.
            const QByteArray b = v.toString().toUtf8();
            sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        }
    }
}

// Works in two passes. The first sums 3 bytes per character of each non-null QString, so that
// textos is sized once. The second encodes each text into the next free space and binds it with
// SQLITE_STATIC.
void EnlazarTodos(sqlite3_stmt* st, const QVector<QVariant>& p, QVarLengthArray<char, 8192>& textos) {
    // A null text goes to Enlazar, which binds it as Null.
    const QMetaType tipoTexto = QMetaType::fromType<QString>();
    // Returns the string only when the variant holds exactly a non-null QString. Every other
    // value, including ones convertible to text, goes to Enlazar.
    auto texto = [&](const QVariant& v) -> const QString* {
        if (v.metaType() != tipoTexto) return nullptr;
        const QString* s = static_cast<const QString*>(v.constData());
        return s->isNull() ? nullptr : s;
    };
    qsizetype cabe = 0;
    for (const QVariant& v : p)
        if (const QString* s = texto(v)) cabe += 3 * s->size();
    textos.resize(cabe);   // all the room at once: no text moves once bound
    char* libre = textos.data();
    for (int i = 0; i < p.size(); ++i) {
        const QString* s = texto(p[i]);
        // When a surrogate stops the encoding, libre does not advance, so the next text reuses the
        // partly written space.
        char* fin = s ? Utf8SinSustitutos(*s, libre) : nullptr;
        if (!fin) {
            Enlazar(st, i + 1, p[i]);
            continue;
        }
        // SQLite parameter numbers start at 1, so p[0] is bound as parameter 1.
        sqlite3_bind_text(st, i + 1, libre, int(fin - libre), SQLITE_STATIC);
        libre = fin;
    }
}

}  // namespace db::sqlite
