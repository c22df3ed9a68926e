/*
 * Builds the texts the database object works with: connection strings for the Oracle, SQL Server
 * and Access providers, their password-masked form for boxes and logs, date and number literals,
 * the look-up, maximum, minimum and ALTER TABLE statements, the synonym rewriting for restricted
 * users, and the wording of the error boxes. Every function is free and keeps no state of its own.
 * The statement builders read the ADO type code through CodigoTipo or TipoLookup and pick one
 * WHERE form per code. Synonym rewriting and the removal of the "@Admin_" mark both go through
 * FueraDeLiterales, so quoted SQL literals keep their text.
 */
#include "data/db_dll_textos.h"

#include <QRegularExpression>

#include "platform/database.h"
#include "platform/runtime.h"

namespace data {

namespace {
const QString CRLF = QStringLiteral("\r\n");
const QString CR = QStringLiteral("\r");
// The read hint placed right after the table name in the existence and DatosTabla statements.
const QString kHint = QStringLiteral(" with(nolock)");

// Case-insensitive, so a condition's " where " is found in any letter case.
bool Contiene(const QString& s, const QString& b) { return s.contains(b, Qt::CaseInsensitive); }
}  // namespace

// ---- connection strings -----------------------------------------------------

QString CadenaOracle(const QString& DBName, const QString& Usuario, const QString& Clave) {
    // The provider is fixed; the "Password" key is one that OcultaClave masks.
    return QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + db::ValorCadena(DBName) + QStringLiteral(";User Id=") +
           db::ValorCadena(Usuario) + QStringLiteral(";Password=") + db::ValorCadena(Clave) + QStringLiteral(";");
}

QString CadenaSQLServer(const QString& Servidor, const QString& DBName, const QString& Usuario,
                        const QString& Clave, const QString& Extended) {
    // Extended is appended unchanged after the final ";", so its own pairs follow the built ones.
    QString s = QStringLiteral("PROVIDER=") + QStringLiteral("SQLOLEDB") + QStringLiteral(";");
    s += QStringLiteral("Server=") + db::ValorCadena(Servidor) + QStringLiteral(";");
    s += QStringLiteral("Database =") + db::ValorCadena(DBName) + QStringLiteral(";");
    s += QStringLiteral("UId=") + db::ValorCadena(Usuario) + QStringLiteral(";");
    s += QStringLiteral("Pwd=") + db::ValorCadena(Clave) + QStringLiteral(";");
    s += Extended;
    return s;
}

// CadenaID and CadenaPWD are key names, not values, and are pasted without going through
// db::ValorCadena.
QString CadenaAccess(const QString& Proveedor, const QString& DBName, const QString& CadenaID,
                     const QString& Usuario, const QString& CadenaPWD, const QString& Clave,
                     const QString& Extended) {
    return QStringLiteral("PROVIDER=") + db::ValorCadena(Proveedor) + QStringLiteral(";") + QStringLiteral("Data Source =") +
           db::ValorCadena(DBName) + QStringLiteral(";") + CadenaID + QStringLiteral("=") + db::ValorCadena(Usuario) +
           QStringLiteral(";") + CadenaPWD + QStringLiteral("=") + db::ValorCadena(Clave) + QStringLiteral(";") + Extended;
}

namespace {
// Where a connection-string value that starts at `i` ends (exclusive): a value
// in double or single quotes (the quote doubled inside) or in braces ("}}"
// inside) runs to its closing mark, and whatever follows it up to the next ";"
// belongs to it too; a plain value runs to the next ";". An unclosed one runs
// to the end of the text.
qsizetype FinValor(const QString& s, qsizetype i) {
    // Example: for Pwd="a;b""c";X=1 with i at 4 (the opening quote), the doubled quote at 8-9 is
    // skipped, the quote at 11 closes the value and the result is 12, the ";" before X, so the ";"
    // inside the quotes does not end the value.
    const qsizetype n = s.size();
    while (i < n && s[i].isSpace()) ++i;
    if (i < n && (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\'') || s[i] == QLatin1Char('{'))) {
        const QChar cierre = s[i] == QLatin1Char('{') ? QLatin1Char('}') : s[i];
        qsizetype j = i + 1;
        for (;;) {
            // An unclosed quote or brace makes the value run to the end of the text.
            if (j >= n) return n;
            if (s[j] == cierre) {
                // A doubled closing mark is an escaped one and stays inside the value.
                if (j + 1 < n && s[j + 1] == cierre) { j += 2; continue; }
                ++j;
                break;
            }
            ++j;
        }
        i = j;
    }
    // Whatever follows the closing mark up to the next ";" still belongs to the value.
    const qsizetype pc = s.indexOf(QLatin1Char(';'), i);
    return pc < 0 ? n : pc;
}

// A substring test in any case, so "Jet OLEDB:Database Password" and "PWD" both count as password
// keys.
bool ClaveDeContrasena(const QString& clave) {
    return clave.contains(QLatin1String("pwd"), Qt::CaseInsensitive) ||
           clave.contains(QLatin1String("password"), Qt::CaseInsensitive) ||
           clave.contains(QLatin1String("clave"), Qt::CaseInsensitive);
}
}  // namespace

QString OcultaClave(const QString& cadena) {
    // Any key naming a password ("Pwd", "Password", "Jet OLEDB:Database Password",
    // "PWD" of ODBC): its whole value as the connection-string syntax delimits it.
    // The key of an "=" is the text since the last ";" or "=", so a password is
    // found inside messages and statements too.
    QString r;
    const qsizetype n = cadena.size();
    // copiado is how far the input has been copied into r; clave is where the current key starts.
    qsizetype copiado = 0, clave = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (cadena[i] == QLatin1Char(';')) { clave = i + 1; continue; }
        if (cadena[i] != QLatin1Char('=')) continue;
        // Example: "Server=x;Pwd=abc;Uid=u" gives the key "Pwd" at the second "=", FinValor
        // returns the ";" after abc, and the result is "Server=x;Pwd=****;Uid=u".
        if (ClaveDeContrasena(cadena.mid(clave, i - clave))) {
            const qsizetype fin = FinValor(cadena, i + 1);
            r += cadena.mid(copiado, i + 1 - copiado) + QStringLiteral("****");
            copiado = fin;
            // fin - 1 makes the loop's ++i land on the ";" that ends the value, which starts the
            // next key.
            i = fin - 1;
            continue;
        }
        // After an "=" whose key is not a password, the next key begins right after that "=".
        clave = i + 1;
    }
    // The text after the last masked value is copied unchanged.
    return r + cadena.mid(copiado);
}

QString ValorClave(const QString& cadena, const QString& clave) {
    // The value is read by the connection-string parser of platform/database.h and returned with
    // surrounding spaces removed.
    return db::CadenaConexion(cadena).Valor(clave).trimmed();
}

// ---- literals ---------------------------------------------------------------

QDate FechaMinimaBase() { return QDate(1753, 1, 1); }
QDate FechaMaximaBase() { return QDate(9999, 12, 31); }
// The bounds are inclusive; an invalid (null) date is refused before they are compared.
bool FechaAdmitida(const QDate& fecha) { return fecha.isValid() && fecha >= FechaMinimaBase() && fecha <= FechaMaximaBase(); }

bool TextoFechaAdmitida(const QString& texto) {
    if (!rt::IsDate(texto)) return false;
    // d starts as a null QDate, which FechaAdmitida refuses, so a text whose conversion never
    // assigns it is rejected.
    QDate d;
    rt::Ignorar([&] { d = rt::CDate(texto).date(); });
    return FechaAdmitida(d);
}

QString TextoNumero(double v) {
    // Zero is written as "0" directly, which also keeps a negative zero from coming out as "-0".
    if (v == 0) return QStringLiteral("0");
    // Fifteen significant digits in shortest form: 1234.5 gives "1234.5", 0.1 + 0.2 gives "0.3",
    // and 1e20 gives "1e+20".
    return QString::number(v, 'g', 15);
}

// The look-up value is written as a number literal rather than pasted as the caller's text.
QString Numero(const QString& texto) { return TextoNumero(rt::Val(texto)).trimmed(); }

double CodigoTipo(const QVariant& Qtype) {
    // No type given counts as code 0, which matches none of the look-up codes.
    if (rt::IsEmpty(Qtype) || rt::IsNull(Qtype)) return 0;
    if (Qtype.typeId() == QMetaType::QString) {
        const QString t = Qtype.toString().trimmed();
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (ok) return d;
        if (rt::IsNumeric(Qtype)) return rt::CDbl(Qtype);
        throw rt::ErrorEjecucion(rt::err::TipoNoCoincide, QStringLiteral("No coinciden los tipos"));
    }
    bool ok = false;
    const double d = Qtype.toDouble(&ok);
    // A non-text value that does not convert to a number raises the same error 13.
    if (!ok) throw rt::ErrorEjecucion(rt::err::TipoNoCoincide, QStringLiteral("No coinciden los tipos"));
    return d;
}

// ---- statements ---------------------------------------------------------------

namespace {
// The type code of a look-up; a text that does not read as a number matches
// none of the known codes.
double TipoLookup(const QVariant& Tipodato) {
    try {
        return CodigoTipo(Tipodato);
    } catch (...) {
        // -1 matches no known code, so the look-up pastes the value unchanged.
        return -1;
    }
}
// The ADO numeric codes 3, 4 and 5.
bool EsNumerico(double t) { return t == 3 || t == 4 || t == 5; }
}  // namespace

QString SentenciaExisteEnTabla(bool st, const QString& Tabla, const QString& ValorBuscado,
                               const QString& Campo, const QVariant& Tipodato, const QString& Condicion) {
    // A given condition replaces the value test entirely, so ValorBuscado and Campo go unused;
    // when the condition already holds " WHERE " (any case) it follows a space, otherwise " WHERE
    // ".
    if (!Condicion.isEmpty()) {
        const QString joint = Contiene(Condicion, QStringLiteral(" WHERE ")) ? QStringLiteral(" ")
                                                                           : QStringLiteral(" WHERE ");
        if (st) return QStringLiteral("SELECT * FROM ") + Tabla + kHint + QStringLiteral("  ") + joint + Condicion;
        return QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + kHint + QStringLiteral(" ") + joint + Condicion;
    }
    const double t = TipoLookup(Tipodato);
    const QString cabeza = st ? QStringLiteral("SELECT * FROM ") + Tabla + kHint + QStringLiteral("   WHERE ")
                              : QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + kHint + QStringLiteral("  WHERE ");
    // The plain (st) form compares the column as stored; the other trims both sides, e.g. " 7 " on
    // Codigo gives LTRIM(RTRIM(Codigo)) = with the quoted text of "7".
    if (t == 8) {
        if (st) return cabeza + Campo + QStringLiteral(" =") + db::CitarTexto(ValorBuscado);
        return QStringLiteral("SELECT TOP 1  * FROM ") + Tabla + kHint + QStringLiteral("  WHERE LTRIM(RTRIM(") +
               Campo + QStringLiteral(")) =") + db::CitarTexto(rt::Trim(ValorBuscado));
    }
    // Date code: the trimmed value is pasted without quoting, so the caller supplies the literal.
    if (t == 7) return cabeza + Campo + QStringLiteral(" = ") + rt::Trim(ValorBuscado) + QStringLiteral(" ");
    if (EsNumerico(t)) return cabeza + Campo + QStringLiteral(" = ") + Numero(ValorBuscado);
    // Any other code, including -1, pastes the value as given.
    return cabeza + Campo + QStringLiteral(" = ") + ValorBuscado;
}

QString SentenciaDatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                            const QVariant& Tipodato, const QString& Condicion, bool UsaTrim,
                            const std::function<QString(const QString&)>& literalFecha) {
    const double t = TipoLookup(Tipodato);
    const QString w = kHint + QStringLiteral("  WHERE ");
    QString clave;
    // UsaTrim only matters for text; dates go through the caller's literalFecha, numbers through
    // Numero.
    if (t == 8 && UsaTrim)
        clave = w + QStringLiteral("LTRIM(RTRIM(") + Campo + QStringLiteral(")) =") +
                db::CitarTexto(rt::Trim(ValorBuscado)) + QStringLiteral(" ");
    else if (t == 8)
        clave = w + Campo + QStringLiteral(" =") + db::CitarTexto(ValorBuscado) + QStringLiteral(" ");
    else if (t == 7)
        clave = w + Campo + QStringLiteral(" = ") + literalFecha(rt::Trim(ValorBuscado)) + QStringLiteral(" ");
    else if (EsNumerico(t))
        clave = w + Campo + QStringLiteral(" = ") + Numero(ValorBuscado);
    else
        clave = w + Campo + QStringLiteral(" = ") + ValorBuscado;
    // " AND " is added only for a non-blank condition, so a blank one leaves the statement ending
    // at the key test.
    const QString link = rt::Trim(Condicion).isEmpty() ? QString() : QStringLiteral(" AND ");
    return QStringLiteral("SELECT TOP 1 * FROM ") + Tabla + clave + link + Condicion;
}

QString SentenciaMaximo(const QString& QueTabla, const QString& QueCampo, const QString* Condicion) {
    QString s = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    // nullptr means no condition; a given one is trimmed and follows " WHERE ".
    if (Condicion) s += QStringLiteral(" WHERE ") + rt::Trim(*Condicion);
    return s;
}

QString SentenciaMinimo(const QString& QueTabla, const QString& QueCampo, const QString* Condicion) {
    // Unlike the maximum, the minimum carries the read hint before its WHERE.
    QString s = QStringLiteral("SELECT MIN(") + QueCampo + QStringLiteral(") AS MENOR FROM ") + QueTabla +
                QStringLiteral("  with(nolock) ");
    if (Condicion) s += QStringLiteral(" WHERE ") + rt::Trim(*Condicion);
    return s;
}

QString SentenciaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const QString& Condicion) {
    QString s = QStringLiteral("SELECT MAX(") + QueCampo + QStringLiteral(") AS MAYOR FROM ") + QueTabla;
    // A blank condition is skipped here; a non-blank one is used untrimmed.
    if (!rt::Trim(Condicion).isEmpty()) s += QStringLiteral(" WHERE ") + Condicion;
    return s;
}

QString SentenciaAddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                          const QVariant& ValorDefault) {
    const QString nulos = PermiteNulos ? QStringLiteral(" Null ") : QStringLiteral(" Not Null ");
    QString defecto;
    // The DEFAULT constraint is named DF_<Tabla>_<Campo> from the trimmed names, and the value is
    // inserted through rt::CStr without quoting, so a text default must carry its own quotes.
    if (ValorDefault.isValid())
        defecto = QStringLiteral(" CONSTRAINT DF_") + rt::Trim(Tabla) + QStringLiteral("_") + rt::Trim(Campo) +
                  QStringLiteral(" DEFAULT (") + rt::CStr(ValorDefault) + QStringLiteral(")");
    // Example: ("ART", "Peso", "float", false, a value whose CStr is "0") gives "ALTER TABLE
    // dbo.ART ADD Peso float Not Null  CONSTRAINT DF_ART_Peso DEFAULT (0)".
    return QStringLiteral("ALTER TABLE dbo.") + Tabla + QStringLiteral(" ADD ") + Campo + QStringLiteral(" ") +
           Tipo + nulos + defecto;
}

// ---- synonyms -----------------------------------------------------------------

QString FueraDeLiterales(const QString& sql, const std::function<QString(const QString&)>& f) {
    // f receives each stretch outside single-quoted literals, even an empty one, and the literals
    // are copied verbatim; e.g. "FROM T WHERE N='T'" gives f "FROM T WHERE N=" and then "".
    QString r;
    r.reserve(sql.size() + 16);
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        int q = sql.indexOf(QLatin1Char('\''), i);
        if (q < 0) q = n;
        r += f(sql.mid(i, q - i));
        // The last stretch had no quote after it, so there is no literal to copy.
        if (q >= n) break;
        // A literal runs to the closing quote; '' inside it is an escaped quote.
        int j = q + 1;
        for (;;) {
            const int c = sql.indexOf(QLatin1Char('\''), j);
            // An unclosed literal runs to the end of the text and is kept whole.
            if (c < 0) { j = n; break; }
            if (c + 1 < n && sql.at(c + 1) == QLatin1Char('\'')) { j = c + 2; continue; }
            j = c + 1;
            break;
        }
        r += sql.mid(q, j - q);
        i = j;
    }
    return r;
}

bool ContieneFueraDeLiterales(const QString& sql, const QString& buscado) {
    bool hallado = false;
    // The callback returns each stretch unchanged; only the flag matters here.
    FueraDeLiterales(sql, [&](const QString& parte) {
        if (Contiene(parte, buscado)) hallado = true;
        return parte;
    });
    return hallado;
}

namespace {
QString ReemplazaTodo(const QString& s, const QString& viejo, const QString& nuevo) {
    QString r = s;
    // Every occurrence, in any letter case.
    r.replace(viejo, nuevo, Qt::CaseInsensitive);
    return r;
}
QString SinMarca(const QString& s) { return ReemplazaTodo(s, QStringLiteral("@Admin_"), QString()); }

// A table name is replaced only between the delimiter pairs " T ", "(T ", " T.", "(T.", ",T." and,
// with conLlave, "{T.", so a name at the very start or end of a stretch, or followed by "," or
// ")", keeps its text.
QString Formas(const QString& s, const QString& tabla, const QString& sinonimo, bool conLlave) {
    static const char* antes[] = {" ", "(", " ", "(", ",", "{"};
    static const char* despues[] = {" ", " ", ".", ".", ".", "."};
    QString r = s;
    const int formas = conLlave ? 6 : 5;
    for (int f = 0; f < formas; ++f) {
        const QString a = QLatin1String(antes[f]), d = QLatin1String(despues[f]);
        r.replace(a + tabla + d, a + sinonimo + d, Qt::CaseInsensitive);
    }
    return r;
}
}  // namespace

QString QuitaMarcaAdmin(const QString& sql) { return FueraDeLiterales(sql, SinMarca); }

QString Sinonimos(const QString& sql, bool esAdmin, bool confidencialidad, const QString& ejecutable) {
    // Administrators get only the "@Admin_" mark removed, with no synonyms.
    if (esAdmin) return QuitaMarcaAdmin(sql);
    // Without confidentiality, a statement that names MV_ASIENTOS outside literals also skips
    // every synonym.
    if (ContieneFueraDeLiterales(sql, QStringLiteral("MV_ASIENTOS")) && !confidencialidad) return QuitaMarcaAdmin(sql);
    const bool galpon = rt::IgualTexto(ejecutable, QStringLiteral("V_CONS_PLANO_GALPON")) ||
                        rt::IgualTexto(ejecutable, QStringLiteral("RP_GALPON"));
    const bool trans = rt::IgualTexto(ejecutable, QStringLiteral("ZQTRANS")) ||
                       rt::IgualTexto(ejecutable, QStringLiteral("ZOV"));
    return FueraDeLiterales(sql, [&](const QString& parte) {
        // MA_CUENTAS inside "@Admin_MA_CUENTAS" follows "_" and is not matched, so the next line
        // turns the marked form into the real table.
        QString s = Formas(parte, QStringLiteral("MA_CUENTAS"), QStringLiteral("SS_MA_CUENTAS"), true);
        s = ReemplazaTodo(s, QStringLiteral("@Admin_MA_CUENTAS"), QStringLiteral("MA_CUENTAS"));
        // The two galpon executables keep V_TA_DEPOSITO; ZQTRANS and ZOV keep V_TA_FAMILIAS on the
        // next lines.
        if (!galpon) s = Formas(s, QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("SS_V_TA_DEPOSITO"), false);
        s = Formas(s, QStringLiteral("MV_ASIENTOS"), QStringLiteral("SS_MV_ASIENTOS"), false);
        if (!trans) s = Formas(s, QStringLiteral("V_TA_FAMILIAS"), QStringLiteral("SS_V_TA_FAMILIAS"), false);
        s = Formas(s, QStringLiteral("V_TA_CAJAS"), QStringLiteral("SS_V_TA_CAJAS"), false);
        // The delimiters keep AC_CUENTASDIARIO from matching inside AC_CUENTASDIARIO_CCOSTO, since
        // "_" follows it, so the order of these two lines is harmless.
        s = Formas(s, QStringLiteral("AC_CUENTASDIARIO"), QStringLiteral("SS_AC_CUENTASDIARIO"), false);
        s = Formas(s, QStringLiteral("AC_CUENTASDIARIO_CCOSTO"), QStringLiteral("SS_AC_CUENTAS_DIARIO_CCOSTO"), false);
        // The mark is removed only after the synonyms, so "@Admin_V_TA_CAJAS" ends as the real
        // V_TA_CAJAS.
        return SinMarca(s);
    });
}

// ---- boxes and log ------------------------------------------------------------

QString MensajeConexionPerdida(const QString& DBName, const QString& Servidor) {
    // The database and server names are inserted as given, between blank lines.
    return CRLF + CRLF + CRLF + QStringLiteral("Se perdio la conexion con la base de datos ") + DBName + CRLF +
           QStringLiteral(" Servidor ") + Servidor + CRLF + CRLF + QStringLiteral("Elija SI para reintentar conectarse") +
           CRLF + QStringLiteral("Elija NO para cerrar la aplicacion") + CRLF + CRLF + CRLF;
}

QString MensajeExplicacionConexion(const QString& estadoSQL, long numero, const QString& descripcion,
                                   long nativo, const QString& proceso, const QString& servidor,
                                   const QString& usuario) {
    QString m;
    m += QStringLiteral(" Estado de Sql: ") + estadoSQL + CR;
    m += QStringLiteral("Numero de Error: ") + QString::number(numero) + CR;
    m += QStringLiteral("Descripcion: ") + descripcion + CR;
    m += QStringLiteral("Codigo Nativo: ") + QString::number(nativo) + CR + CRLF;
    m += QStringLiteral("Nombre de Proceso: ") + proceso + CR + CRLF + CRLF;
    m += QStringLiteral("1. Verifique el Usuario, contraseña y base de datos") + CRLF;
    m += QStringLiteral("2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de la instancia, "
                        "por ejemplo : ") +
         servidor + QStringLiteral("\\VEXADOR") + CRLF;
    m += QStringLiteral("3. Verifique si el inicio de sesion para el usuario ") + usuario + QStringLiteral(" existe") +
         CRLF + CRLF + CRLF;
    m += QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
    return m;
}

QString MensajeError(long numero, const QString& descripcion) {
    // Example: (13, "  x ") gives "Ha ocurrido el Siguiente Error (13) x".
    return QStringLiteral("Ha ocurrido el Siguiente Error (") + QString::number(numero) + QStringLiteral(") ") +
           rt::Trim(descripcion);
}

QString ParteRutina(const std::optional<QString>& rutina) {
    // No routine gives an empty part, so the title has no " - ".
    return rutina ? QStringLiteral(" - ") + *rutina : QString();
}

QString TituloError(const QString& origen, const std::optional<QString>& rutina, const QString& sufijo) {
    // Example: ("DB", "Abre", "") gives "DB - Abre".
    return origen + ParteRutina(rutina) + sufijo;
}

}  // namespace data
