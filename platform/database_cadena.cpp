// Connection strings: their keys, the SQLite file they name, the ODBC strings
// built from them, and quoting of values inside them.
#include "platform/database_estado_conexion.h"

#include <QDir>
#include <QFileInfo>

namespace db {

// Reads "key=value" pieces separated by ";" from left to right. A value that starts with a double
// or single quote runs to the matching quote, where a doubled quote stands for one; anything after
// the closing quote up to the next ";" is dropped. For example, `Server=x; Password='a''b;c'
// z;DB=d` gives Server=x, Password=a'b;c and DB=d. A repeated key goes through Poner, so its last
// value wins.
CadenaConexion::CadenaConexion(const QString& texto) : texto_(texto) {
    int i = 0;
    const int n = texto.size();
    while (i < n) {
        // key up to "="
        int ig = texto.indexOf(QLatin1Char('='), i);
        int pc = texto.indexOf(QLatin1Char(';'), i);
        // The next ";" comes before the next "=", so the piece from i to that ";" has no key; with
        // no ";" left at all, the rest of the text is ignored.
        if (ig < 0 || (pc >= 0 && pc < ig)) {  // a piece without "=": skipped
            if (pc < 0) break;
            i = pc + 1;
            continue;
        }
        QString clave = texto.mid(i, ig - i).trimmed();
        i = ig + 1;
        while (i < n && texto[i].isSpace()) ++i;
        QString valor;
        if (i < n && (texto[i] == QLatin1Char('"') || texto[i] == QLatin1Char('\''))) {
            const QChar q = texto[i++];
            while (i < n) {
                if (texto[i] == q) {
                    // Two quote characters in a row inside a quoted value stand for one quote and
                    // do not end it.
                    if (i + 1 < n && texto[i + 1] == q) { valor += q; i += 2; continue; }
                    ++i;
                    break;
                }
                valor += texto[i++];
            }
            // Text between the closing quote and the next ";" is discarded; with no ";" left,
            // parsing ends.
            int fin = texto.indexOf(QLatin1Char(';'), i);
            i = fin < 0 ? n : fin + 1;
        } else {
            int fin = texto.indexOf(QLatin1Char(';'), i);
            if (fin < 0) fin = n;
            valor = texto.mid(i, fin - i).trimmed();
            // When no ";" was found, fin is n, so i becomes n + 1 and the loop ends.
            i = fin + 1;
        }
        // A piece such as "=x" with an empty key is parsed past but not stored.
        if (!clave.isEmpty()) Poner(clave, valor);
    }
}

bool CadenaConexion::Tiene(const QString& clave) const {
    // Keys are compared after trimming and case folding through Clave, so " user id" finds "User
    // Id".
    const QString k = Clave(clave);
    for (const auto& p : pares_) if (Clave(p.first) == k) return true;
    return false;
}

QString CadenaConexion::Valor(const QString& clave) const {
    const QString k = Clave(clave);
    for (const auto& p : pares_) if (Clave(p.first) == k) return p.second;
    return QString();
}

// The first alias that is present wins even when its value is empty; later aliases are not
// consulted in that case.
QString CadenaConexion::Valor(std::initializer_list<const char*> claves) const {
    for (const char* c : claves) {
        const QString k = QString::fromLatin1(c);
        if (Tiene(k)) return Valor(k);
    }
    return QString();
}

// An existing key keeps its original spelling and position and only its value changes; a new key
// is appended with its spelling trimmed.
void CadenaConexion::Poner(const QString& clave, const QString& valor) {
    const QString k = Clave(clave);
    for (auto& p : pares_) {
        if (Clave(p.first) == k) { p.second = valor; return; }
    }
    pares_.append({clave.trimmed(), valor});
}

// Only Server=sqlite, in any case, selects SQLite; a Jet or ACE OLE DB provider selects Access,
// and a provider mentioning ORACLE selects Oracle. Every other string, including an empty one, is
// treated as SQL Server.
TipoBackend TipoDeCadena(const CadenaConexion& c) {
    const QString servidor = c.Valor({"Server", "Data Source", "Address", "Addr"}).trimmed();
    const QString proveedor = c.Valor("Provider").trimmed();
    if (c.Valor("Server").trimmed().compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0)
        return TipoBackend::SQLite;
    if (proveedor.startsWith(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive) ||
        proveedor.startsWith(QLatin1String("Microsoft.ACE.OLEDB"), Qt::CaseInsensitive))
        return TipoBackend::Access;
    if (proveedor.contains(QLatin1String("ORACLE"), Qt::CaseInsensitive)) return TipoBackend::Oracle;
    (void)servidor;
    return TipoBackend::SqlServer;
}

QString RutaSQLite(const CadenaConexion& c) {
    // Access strings name the file in Data Source or DBQ; the other kinds use Database, Initial
    // Catalog or DBQ, with the first alias present winning.
    QString nombre = TipoDeCadena(c) == TipoBackend::Access
                         ? c.Valor({"Data Source", "DBQ"})
                         : c.Valor({"Database", "Initial Catalog", "DBQ"});
    nombre = nombre.trimmed();
    if (nombre.isEmpty()) return QString();
    QString normal = QDir::fromNativeSeparators(nombre);
    // fromNativeSeparators converts backslashes only on Windows, so they are replaced here on
    // every platform.
    if (normal.contains(QLatin1Char('\\'))) normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name that contains a separator is taken as a path and only cleaned. For example,
    // C:\datos\v.mdb becomes C:/datos/v.mdb.
    if (normal.contains(QLatin1Char('/'))) return QDir::cleanPath(normal);
    QFileInfo fi(normal);
    // A bare name without a suffix gets ".db"; with a configured folder, Database=ventas becomes
    // <folder>/ventas.db.
    if (fi.suffix().isEmpty()) normal += QStringLiteral(".db");
    const QString carpeta = AjustesBaseDatos().carpetaBaseDatos;
    return carpeta.isEmpty() ? normal : QDir(carpeta).filePath(normal);
}

// Wraps the value in braces and doubles each "}" inside it, so a}b becomes {a}}b}. CR, LF and NUL
// cannot be carried this way and are refused with ArgumentoInvalido.
QString ValorOdbc(const QString& valor) {
    for (QChar ch : valor) {
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QChar(0))
            Lanza(err::ArgumentoInvalido, QStringLiteral("Valor no válido en la cadena de conexión"));
    }
    QString v = valor;
    v.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString UsuarioDe(const CadenaConexion& c, const QString& usuario) {
    // A non-empty user given by the caller wins; otherwise the first user alias present in the
    // string is used.
    return usuario.isEmpty() ? c.Valor({"User Id", "UID", "User", "User Name"}) : usuario;
}
QString ClaveDe(const CadenaConexion& c, const QString& clave) {
    return clave.isEmpty() ? c.Valor({"Password", "PWD"}) : clave;
}

// Splits "host,port" first and then "host\instance". For example, Server=db1\PROD,1433 gives port
// 1433, then instance PROD and server db1. The configured default port is used only when the
// string gives neither a port nor an instance.
QString CadenaOdbcSqlServer(const CadenaConexion& c, const QString& usuario, const QString& clave) {
    QString servidor = c.Valor({"Server", "Data Source", "Address", "Addr"}).trimmed();
    QString puerto = c.Valor("Port").trimmed();
    QString instancia;
    const int coma = servidor.indexOf(QLatin1Char(','));
    if (coma >= 0) {
        puerto = servidor.mid(coma + 1).trimmed();
        servidor = servidor.left(coma).trimmed();
    }
    const int barra = servidor.indexOf(QLatin1Char('\\'));
    if (barra >= 0) {
        instancia = servidor.mid(barra + 1).trimmed();
        servidor = servidor.left(barra).trimmed();
    }
    if (puerto.isEmpty() && instancia.isEmpty()) puerto = AjustesBaseDatos().puertoSqlServer;
    QString s = QStringLiteral("Driver=") + ValorOdbc(AjustesBaseDatos().controladorSqlServer);
    s += QStringLiteral(";Server=") + ValorOdbc(servidor);
    if (!instancia.isEmpty()) s += QStringLiteral(";Instance=") + ValorOdbc(instancia);
    if (!puerto.isEmpty()) s += QStringLiteral(";Port=") + ValorOdbc(puerto);
    const QString base = c.Valor({"Database", "Initial Catalog"}).trimmed();
    if (!base.isEmpty()) s += QStringLiteral(";Database=") + ValorOdbc(base);
    // UID and PWD are always written, even when empty, and every value is braced through
    // ValorOdbc.
    s += QStringLiteral(";UID=") + ValorOdbc(UsuarioDe(c, usuario));
    s += QStringLiteral(";PWD=") + ValorOdbc(ClaveDe(c, clave));
    s += QStringLiteral(";ClientCharset=UTF-8");
    return s;
}

QString CadenaOdbcOracle(const CadenaConexion& c, const QString& usuario, const QString& clave) {
    QString s = QStringLiteral("Driver=") + ValorOdbc(AjustesBaseDatos().controladorOracle);
    // Oracle's DBQ takes the first of Data Source, DBQ or Database, trimmed.
    s += QStringLiteral(";DBQ=") + ValorOdbc(c.Valor({"Data Source", "DBQ", "Database"}).trimmed());
    s += QStringLiteral(";UID=") + ValorOdbc(UsuarioDe(c, usuario));
    s += QStringLiteral(";PWD=") + ValorOdbc(ClaveDe(c, clave));
    return s;
}

namespace {
// Some drivers (the SQLite one) do not unquote {} values: quote only a value that
// could otherwise end the attribute or change the string.
QString ValorOdbcSiHaceFalta(const QString& v) {
    // The braced form is built even when it is not returned, so that CR, LF and NUL are refused in
    // either case.
    const QString q = ValorOdbc(v);   // refuses CR, LF and NUL
    const bool especial = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) || v.contains(QLatin1Char('}')) ||
                          v.contains(QLatin1Char('=')) || v != v.trimmed();
    return especial ? q : v;
}
}  // namespace

// Copies every pair except Provider, keeping the caller's key spelling and order. A UID, User Id,
// PWD or Password entry is rewritten under the ODBC name, using the credentials given or else the
// string's own. Credentials that were given but are absent from the string are appended at the
// end.
QString CadenaOdbcDirecta(const CadenaConexion& c, const QString& usuario, const QString& clave) {
    QStringList partes;
    bool hayUsuario = false, hayClave = false;
    for (const auto& p : c.Pares()) {
        const QString k = Clave(p.first);
        if (k == QLatin1String("provider")) continue;
        QString v = p.second;
        if (k == QLatin1String("uid") || k == QLatin1String("user id")) {
            hayUsuario = true;
            partes << QStringLiteral("UID=") + ValorOdbcSiHaceFalta(UsuarioDe(c, usuario));
            continue;
        }
        if (k == QLatin1String("pwd") || k == QLatin1String("password")) {
            hayClave = true;
            partes << QStringLiteral("PWD=") + ValorOdbcSiHaceFalta(ClaveDe(c, clave));
            continue;
        }
        partes << p.first + QLatin1Char('=') + ValorOdbcSiHaceFalta(v);
    }
    if (!hayUsuario && !usuario.isEmpty()) partes << QStringLiteral("UID=") + ValorOdbcSiHaceFalta(usuario);
    if (!hayClave && !clave.isEmpty()) partes << QStringLiteral("PWD=") + ValorOdbcSiHaceFalta(clave);
    return partes.join(QLatin1Char(';'));
}

// ---- quoting ----------------------------------------------------------------------------

QString ValorCadena(const QString& v) {
    // The value is returned unchanged unless the constructor would read it differently: it holds
    // ";", starts with a quote after trimming, or has leading or trailing blanks. In those cases
    // it is wrapped in double quotes with inner double quotes doubled, so a;b becomes "a;b".
    const QString t = v.trimmed();
    if (!v.contains(QLatin1Char(';')) && !t.startsWith(QLatin1Char('"')) && !t.startsWith(QLatin1Char('\'')) && t == v)
        return v;
    QString r = v;
    r.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

// Builds an SQL text literal with inner single quotes doubled, so O'Brien becomes 'O''Brien'.
QString CitarTexto(const QString& texto) {
    QString t = texto;
    t.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

}  // namespace db
