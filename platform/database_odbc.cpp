// ODBC backend: SQL Server through FreeTDS, Oracle through the site's driver,
// over unixODBC. Qt's QODBC driver opens the link (login time-out, schema
// lists, parameterised writes); statements of the program run on the same
// ODBC connection through statement handles of our own, so that each gets the
// command time-out, a batch's every result is walked (row counts summed, an
// error of a later statement seen) and the isolation level reaches the driver.
// The text goes as the dialect prepares it: as written for a server that speaks
// it, translated for a SQLite file reached through ODBC.
#include "platform/database_backend.h"
#include "platform/database_conexiones_qt.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sql.h>
#include <sqlext.h>

namespace db {

namespace {

// Numbers the Qt connection names so that each backend's name is unique; it is atomic so that
// backends opening on different threads never share a number.
QAtomicInt contadorOdbc;

// One diagnostic record of a handle.
struct Diagnostico {
    QString estado;    // SQLSTATE
    long nativo = 0;
    QString texto;
};

QString DeWide(const SQLWCHAR* p, qsizetype n) {
    // The conversion reads SQLWCHAR as UTF-16 code units, which needs a 2-byte SQLWCHAR.
    static_assert(sizeof(SQLWCHAR) == 2, "unixODBC with 2-byte SQLWCHAR");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(p), n);
}

QVector<Diagnostico> Diagnosticos(SQLSMALLINT tipo, SQLHANDLE h) {
    QVector<Diagnostico> r;
    // Records are numbered from 1; reading stops at the first call that does not succeed, which is
    // normally the one past the last record, and never goes beyond 63 records.
    for (SQLSMALLINT i = 1; i < 64; ++i) {
        SQLWCHAR estado[6] = {0};
        SQLINTEGER nativo = 0;
        SQLWCHAR texto[2048];
        SQLSMALLINT largo = 0;
        const SQLRETURN rc = SQLGetDiagRecW(tipo, h, i, estado, &nativo, texto, SQLSMALLINT(std::size(texto)), &largo);
        if (!SQL_SUCCEEDED(rc)) break;
        // largo is the message's full length and may exceed the buffer, so it is clamped to the
        // buffer less its terminator.
        r.push_back({DeWide(estado, 5), long(nativo), DeWide(texto, std::min<qsizetype>(largo, qsizetype(std::size(texto)) - 1))});
    }
    return r;
}

// A driver's failure -> the platform's numbers: from the native number SQL
// Server reports, the SQLSTATE, or the message.
Error ErrorOdbc(const QString& texto, long nativo, const QString& estadoDado, bool deSentencia, const QString& sentencia) {
    // The tests run in order and the first that matches decides, so a time-out outranks every
    // integrity or syntax sign. For example, SQL Server native 2627 becomes Integridad with
    // NativoDuplicado, while 2601 keeps 2601 as its native number.
    Error r;
    r.Source = QStringLiteral("ODBC");
    r.NativeError = nativo;
    r.SQLState = estadoDado;
    // SQLSTATEs are matched upper-cased; the reported SQLState keeps the driver's text unless a
    // branch replaces it.
    const QString estado = estadoDado.toUpper();
    auto contiene = [&](const char* s) { return texto.contains(QLatin1String(s), Qt::CaseInsensitive); };
    auto conSentencia = [&](const QString& d) { return sentencia.isEmpty() ? d : QStringLiteral("%1 en la sentencia: %2").arg(d, sentencia.trimmed()); };
    r.Description = texto;
    // All three time-out states are reported as HYT00.
    if (estado == QLatin1String("HYT00") || estado == QLatin1String("HYT01") || estado == QLatin1String("57014")) {
        r.Number = err::TiempoAgotado;
        r.SQLState = QStringLiteral("HYT00");
        r.Description = QStringLiteral("Tiempo de espera agotado (%1)").arg(texto);
    } else if (nativo == 2627 || nativo == 2601 || estado == QLatin1String("23505") || contiene("UNIQUE constraint") ||
               contiene("duplicate key") || contiene("PRIMARY KEY must be unique")) {
        r.Number = err::Integridad;
        if (nativo != 2601) r.NativeError = err::NativoDuplicado;
        r.SQLState = QStringLiteral("23000");
    } else if (nativo == 547 || estado == QLatin1String("23503") || estado == QLatin1String("23514") ||
               contiene("FOREIGN KEY constraint") || contiene("CHECK constraint")) {
        r.Number = err::Integridad;
        r.NativeError = err::NativoRestriccion;
        r.SQLState = QStringLiteral("23000");
    } else if (nativo == 515 || estado == QLatin1String("23502") || contiene("NOT NULL constraint")) {
        r.Number = err::Integridad;
        r.NativeError = err::NativoNulo;
        r.SQLState = QStringLiteral("23000");
    } else if (nativo == 8152 || estado == QLatin1String("22001")) {
        r.Number = -2147217833;
        r.NativeError = err::NativoTruncado;
        r.SQLState = QStringLiteral("22001");
    } else if (nativo == 208 || nativo == 942 || estado == QLatin1String("42S02") || estado == QLatin1String("42P01") ||
               contiene("no such table") || contiene("Invalid object name")) {
        r.Number = err::TablaInexistente;
        r.SQLState = QStringLiteral("42S02");
        // A native number below 100 is replaced by NativoSinTabla; larger ones, such as 208, are
        // kept.
        if (nativo < 100) r.NativeError = err::NativoSinTabla;
        r.Description = conSentencia(texto);
    } else if (nativo == 102 || nativo == 156 || nativo == 170 || nativo == 207 || nativo == 900 || estado.startsWith(QLatin1String("42")) ||
               estado == QLatin1String("37000") || contiene("syntax error") || contiene("Incorrect syntax") ||
               contiene("no such column") || contiene("Invalid column name")) {
        r.Number = err::ErrorSintaxis;
        if (r.SQLState.isEmpty()) r.SQLState = QStringLiteral("42000");
        // As above, native numbers of 100 or more are kept and smaller ones become
        // NativoSinTabla's syntax counterpart, NativoSintaxis.
        if (nativo < 100) r.NativeError = err::NativoSintaxis;
        r.Description = conSentencia(texto);
    } else if (deSentencia && !estado.startsWith(QLatin1String("08")) && !contiene("link") && !contiene("connection")) {
        r.Number = err::ErrorSintaxis;
        if (r.SQLState.isEmpty()) r.SQLState = QStringLiteral("42000");
        r.Description = conSentencia(texto);
    } else {
        // the link or the server: the lost-connection sign once it is in Errors
        r.Number = err::Fallo;
        // The 08S01 state is set only when the driver gave none.
        if (r.SQLState.isEmpty()) r.SQLState = QStringLiteral("08S01");
    }
    return r;
}

Error ErrorQt(const QSqlError& e, const QString& sentencia) {
    // Prefers the driver's own text over Qt's wrapped one.
    const QString texto = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    bool ok = false;
    const long nativo = e.nativeErrorCode().toLong(&ok);
    static const QRegularExpression estado(QStringLiteral("\\b([0-9A-Z]{5})\\b"));
    const auto m = estado.match(e.nativeErrorCode());
    // A numeric native code is used as the native number. Otherwise a 5-character token found in
    // it is taken as the SQLSTATE, so "42S02" yields state 42S02 and native 0. Qt's StatementError
    // type marks the failure as coming from a statement.
    return ErrorOdbc(texto, ok ? nativo : 0, !ok && m.hasMatch() ? m.captured(1) : QString(),
                     e.type() == QSqlError::StatementError, sentencia);
}

// Every diagnostic of a failed call, the first one being the error the caller sees.
[[noreturn]] void LanzaDiagnosticos(SQLSMALLINT tipo, SQLHANDLE h, bool deSentencia, const QString& sentencia) {
    QVector<Error> entradas;
    // Keeps the driver's order, so the first record becomes the first entry.
    for (const auto& d : Diagnosticos(tipo, h)) entradas << ErrorOdbc(d.texto, d.nativo, d.estado, deSentencia, sentencia);
    if (entradas.isEmpty())
        entradas << Error{err::Fallo, QStringLiteral("Error no especificado del controlador ODBC."), QStringLiteral("HY000"), 0, QStringLiteral("ODBC")};
    throw ErrorProveedor(entradas);
}

int TipoAdo(const QSqlField& f) {
    // Maps Qt's field type for the Qt-driven paths; text whose known length is between 1 and 7999
    // is short text, and anything else is long text.
    switch (f.metaType().id()) {
        case QMetaType::Int: case QMetaType::UInt: return adInteger;
        case QMetaType::Short: case QMetaType::UShort: return adSmallInt;
        case QMetaType::LongLong: case QMetaType::ULongLong: return adBigInt;
        case QMetaType::Double: case QMetaType::Float: return adDouble;
        case QMetaType::Bool: return adBoolean;
        case QMetaType::QDate: case QMetaType::QDateTime: return adDBTimeStamp;
        case QMetaType::QByteArray: return adLongVarBinary;
        default: return f.length() > 0 && f.length() < 8000 ? adVarWChar : adLongVarWChar;
    }
}

// An ODBC column type -> ADO type and how its values are read.
enum class Lectura { Entero, Grande, Logico, Real, Fecha, Binario, Texto };
struct TipoColumna { int ado; Lectura lectura; };
// Maps an ODBC column type for the handle-driven path, using the same 8000 threshold on the
// reported column size. DECIMAL and NUMERIC values are read as double.
TipoColumna TipoDeSql(SQLSMALLINT t, SQLULEN tamano) {
    switch (t) {
        case SQL_INTEGER: return {adInteger, Lectura::Entero};
        case SQL_SMALLINT: return {adSmallInt, Lectura::Entero};
        case SQL_TINYINT: return {adTinyInt, Lectura::Entero};
        case SQL_BIGINT: return {adBigInt, Lectura::Grande};
        case SQL_BIT: return {adBoolean, Lectura::Logico};
        case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE: return {adDouble, Lectura::Real};
        case SQL_DECIMAL: case SQL_NUMERIC: return {adNumeric, Lectura::Real};
        case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATETIME: return {adDBTimeStamp, Lectura::Fecha};
        case SQL_BINARY: case SQL_VARBINARY: return {adVarBinary, Lectura::Binario};
        case SQL_LONGVARBINARY: return {adLongVarBinary, Lectura::Binario};
        case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR: return {adLongVarWChar, Lectura::Texto};
        default: return {tamano > 0 && tamano < 8000 ? adVarWChar : adLongVarWChar, Lectura::Texto};
    }
}

// Frees a statement handle on every way out.
struct Sentencia {
    // The destructor frees the handle on return and on every throw from Lote.
    SQLHSTMT h = SQL_NULL_HSTMT;
    ~Sentencia() { if (h != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, h); }
};

QVariant LeerValor(SQLHSTMT st, SQLUSMALLINT col, Lectura lectura, const QString& sentencia) {
    // A NULL is signalled through the indicator and not through the return code, so each branch
    // tests ind after a successful call.
    SQLLEN ind = 0;
    SQLRETURN rc;
    auto falla = [&] { LanzaDiagnosticos(SQL_HANDLE_STMT, st, true, sentencia); };
    switch (lectura) {
        case Lectura::Entero:
        case Lectura::Grande: {
            SQLBIGINT v = 0;
            rc = SQLGetData(st, col, SQL_C_SBIGINT, &v, sizeof v, &ind);
            if (!SQL_SUCCEEDED(rc)) falla();
            if (ind == SQL_NULL_DATA) return rt::Null();
            // An Entero column whose value fits in an int comes back as int; a BIGINT column
            // always comes back as qlonglong.
            if (lectura == Lectura::Entero && v >= INT_MIN && v <= INT_MAX) return QVariant(int(v));
            return QVariant(qlonglong(v));
        }
        case Lectura::Logico: {
            unsigned char v = 0;
            rc = SQLGetData(st, col, SQL_C_BIT, &v, sizeof v, &ind);
            if (!SQL_SUCCEEDED(rc)) falla();
            if (ind == SQL_NULL_DATA) return rt::Null();
            return QVariant(v != 0);
        }
        case Lectura::Real: {
            double v = 0;
            rc = SQLGetData(st, col, SQL_C_DOUBLE, &v, sizeof v, &ind);
            if (!SQL_SUCCEEDED(rc)) falla();
            if (ind == SQL_NULL_DATA) return rt::Null();
            return QVariant(v);
        }
        case Lectura::Fecha: {
            SQL_TIMESTAMP_STRUCT v{};
            rc = SQLGetData(st, col, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &ind);
            if (!SQL_SUCCEEDED(rc)) falla();
            if (ind == SQL_NULL_DATA) return rt::Null();
            // ODBC's fraction is in nanoseconds; dividing by 1,000,000 gives milliseconds, so
            // 123456789 becomes 123 ms.
            return QVariant(QDateTime(QDate(v.year, v.month, v.day), QTime(v.hour, v.minute, v.second, int(v.fraction / 1000000))));
        }
        case Lectura::Binario: {
            QByteArray r;
            char buf[8192];
            for (;;) {
                // Long values arrive in chunks. SQL_SUCCESS_WITH_INFO means more data remains,
                // SQL_SUCCESS marks the last chunk, and SQL_NO_DATA means nothing is left.
                rc = SQLGetData(st, col, SQL_C_BINARY, buf, sizeof buf, &ind);
                if (rc == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(rc)) falla();
                if (ind == SQL_NULL_DATA) return rt::Null();
                // ind gives the bytes still remaining, so a larger or unknown value means the
                // buffer was filled. For example, 20000 bytes arrive as 8192, then 8192, then 3616
                // with SQL_SUCCESS.
                const qsizetype n = (ind == SQL_NO_TOTAL || ind > SQLLEN(sizeof buf)) ? qsizetype(sizeof buf) : qsizetype(ind);
                r.append(buf, n);
                if (rc == SQL_SUCCESS) break;
            }
            return QVariant(r);
        }
        case Lectura::Texto: {
            QString r;
            SQLWCHAR buf[4096];
            for (;;) {
                rc = SQLGetData(st, col, SQL_C_WCHAR, buf, sizeof buf, &ind);
                if (rc == SQL_NO_DATA) break;
                if (!SQL_SUCCEEDED(rc)) falla();
                if (ind == SQL_NULL_DATA) return rt::Null();
                // The driver terminates each wide chunk, so one chunk carries at most 4095
                // characters.
                const qsizetype cabe = qsizetype(std::size(buf)) - 1;   // the terminator takes one
                // ind counts bytes, so it is divided by the 2-byte unit before it is compared with
                // the room in the buffer.
                const qsizetype n = (ind == SQL_NO_TOTAL || ind / SQLLEN(sizeof(SQLWCHAR)) > cabe) ? cabe : qsizetype(ind / SQLLEN(sizeof(SQLWCHAR)));
                r += DeWide(buf, n);
                if (rc == SQL_SUCCESS) break;
            }
            return QVariant(r);
        }
    }
    return rt::Null();
}

QString AtributoTexto(SQLHSTMT st, SQLUSMALLINT col, SQLUSMALLINT campo) {
    SQLWCHAR buf[256] = {0};
    SQLSMALLINT largo = 0;
    // The buffer length is passed in bytes; a driver that does not answer gives an empty string.
    if (!SQL_SUCCEEDED(SQLColAttributeW(st, col, campo, buf, sizeof buf, &largo, nullptr))) return QString();
    const qsizetype n = std::min<qsizetype>(largo / qsizetype(sizeof(SQLWCHAR)), qsizetype(std::size(buf)) - 1);
    QString s = DeWide(buf, n);
    const int nul = s.indexOf(QChar(0));   // some drivers pad the name
    if (nul >= 0) s.truncate(nul);
    return s.trimmed();
}

// The columns and rows of the current result of a statement.
Resultado LeerFilas(SQLHSTMT st, SQLSMALLINT nc, const QString& sentencia) {
    // All columns are described before any row is fetched. Values are appended flat, row by row,
    // so row k, column i sits at k * nc + (i - 1).
    Resultado r;
    r.ConFilas = true;
    QVector<Lectura> lecturas;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(nc); ++i) {
        SQLWCHAR nombre[256] = {0};
        SQLSMALLINT largo = 0, tipo = 0, decimales = 0, nulos = 0;
        SQLULEN tamano = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(st, i, nombre, SQLSMALLINT(std::size(nombre)), &largo, &tipo, &tamano, &decimales, &nulos)))
            LanzaDiagnosticos(SQL_HANDLE_STMT, st, true, sentencia);
        const TipoColumna t = TipoDeSql(tipo, tamano);
        Columna c;
        c.Nombre = DeWide(nombre, std::min<qsizetype>(largo, qsizetype(std::size(nombre)) - 1));
        c.Tipo = t.ado;
        // The reported size is capped at 2147483647.
        c.Tamano = long(std::min<SQLULEN>(tamano, 2147483647));
        c.Tabla = AtributoTexto(st, i, SQL_DESC_BASE_TABLE_NAME);
        // The base table name is preferred, with the table or alias name as the fallback.
        if (c.Tabla.isEmpty()) c.Tabla = AtributoTexto(st, i, SQL_DESC_TABLE_NAME);
        SQLLEN auto_ = 0;
        // AutoIncremento stays unset when the driver does not answer this attribute.
        if (SQL_SUCCEEDED(SQLColAttributeW(st, i, SQL_DESC_AUTO_UNIQUE_VALUE, nullptr, 0, nullptr, &auto_))) c.AutoIncremento = auto_ == SQL_TRUE;
        r.Columnas << c;
        lecturas << t.lectura;
    }
    for (;;) {
        const SQLRETURN rc = SQLFetch(st);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) LanzaDiagnosticos(SQL_HANDLE_STMT, st, true, sentencia);
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(nc); ++i) r.Valores.append(LeerValor(st, i, lecturas[i - 1], sentencia));
    }
    return r;
}

// ADO isolation levels -> ODBC's.
SQLULEN AislamientoOdbc(long nivel) {
    // 0 means "leave the driver's level"; NivelAislamiento then does nothing. The comparisons rely
    // on ADO's constants growing with strictness, so any level above repeatable read becomes
    // serializable.
    if (nivel <= 0) return 0;
    if (nivel <= adXactReadUncommitted) return SQL_TXN_READ_UNCOMMITTED;   // also adXactChaos
    if (nivel <= adXactReadCommitted) return SQL_TXN_READ_COMMITTED;
    if (nivel <= adXactRepeatableRead) return SQL_TXN_REPEATABLE_READ;
    return SQL_TXN_SERIALIZABLE;
}

class BackendOdbc : public ConexionBackend {
public:
    // The dialect comes from the kind given here; Abrir may replace both for a SQLite driver named
    // directly.
    explicit BackendOdbc(TipoBackend tipo) : tipo_(tipo), dialecto_(CrearDialecto(tipo)) {}
    ~BackendOdbc() override { Soltar(); }

    TipoBackend Tipo() const override { return tipo_; }
    const Dialecto& Dialect() const override { return *dialecto_; }

    void Abrir(const CadenaConexion& c, const QString& usuario, const QString& clave) override {
        // Any earlier connection is released first, so reopening leaves no Qt connection name
        // behind.
        Soltar();
        // With a Driver or DSN key the string is passed on nearly as written; otherwise the
        // dialect builds the ODBC string from its parts.
        const bool directo = c.Tiene("Driver") || c.Tiene("DSN");
        const QString odbc = directo ? CadenaOdbcDirecta(c, usuario, clave) : dialecto_->CadenaOdbc(c, usuario, clave);
        // Remembered as the answer of Catalogo when the server cannot be asked.
        catalogo_ = c.Valor({"Database", "Initial Catalog", "DBQ", "Data Source"}).trimmed();
        // A SQLite file reached through ODBC speaks SQLite, without this layer's
        // collation and functions; another driver named directly gets the text as written.
        if (directo && (c.Valor("Driver").contains(QLatin1String("sqlite"), Qt::CaseInsensitive) ||
                        c.Valor("DSN").contains(QLatin1String("sqlite"), Qt::CaseInsensitive))) {
            tipo_ = TipoBackend::SQLite;
            dialecto_ = CrearDialecto(tipo_, false);
        }
        directo_ = directo;
        // Each open gets a fresh Qt connection name from the shared counter.
        nombre_ = QStringLiteral("db-layer-odbc-%1").arg(contadorOdbc.fetchAndAddRelaxed(1));
        QSqlDatabase base = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nombre_);
        base.setDatabaseName(odbc);
        // The login time-out set through TiempoConexion applies here; a value of 0 or less leaves
        // the driver's default.
        if (tiempoConexion_ > 0) base.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(tiempoConexion_));
        if (!base.open()) {
            Error e = ErrorQt(base.lastError(), QString());
            e.Number = err::Fallo;   // an open that fails is never a statement error
            // The local handle is dropped before Soltar, because Qt's removeDatabase warns about a
            // connection while copies of it are still alive.
            base = QSqlDatabase();
            Soltar();
            throw ErrorDe(e);
        }
        // The backend signs in only after a successful open, so the exit routine releases only
        // connections that exist.
        ConexionQtTomada(this);
        const QVariant h = base.driver()->handle();
        // QODBC's handle() holds the SQLHDBC; the size check guards the read. Statements of our
        // own then share Qt's ODBC connection and its transaction.
        if (h.isValid() && h.metaType().sizeOf() == sizeof(SQLHDBC)) hdbc_ = *static_cast<const SQLHDBC*>(h.constData());
        if (hdbc_ == SQL_NULL_HDBC) {
            base = QSqlDatabase();
            Soltar();
            throw ErrorDe(Error{err::Fallo, QStringLiteral("El controlador ODBC no da acceso a la conexión."), QString(), 0, QStringLiteral("ODBC")});
        }
        // A fresh connection has no transaction open.
        nivel_ = 0;
    }

    void Cerrar() override { Soltar(); }
    bool Abierta() const override { return !nombre_.isEmpty() && Base().isOpen(); }
    void TiempoConexion(int segundos) override { tiempoConexion_ = segundos; }

    void NivelAislamiento(long nivel) override {
        const SQLULEN v = AislamientoOdbc(nivel);
        // Nothing is sent for level 0 or when no connection is open.
        if (!v || hdbc_ == SQL_NULL_HDBC) return;
        const SQLRETURN rc = SQLSetConnectAttr(hdbc_, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(v), 0);
        if (!SQL_SUCCEEDED(rc)) LanzaDiagnosticos(SQL_HANDLE_DBC, hdbc_, false, QString());
    }

    // The dialect may split the text into several statements. Transaction markers go through the
    // counted Iniciar, Confirmar and Deshacer so that nivel_ stays consistent. Only the first row
    // set is kept and counts are summed; for example, an UPDATE of 3 rows followed by a SELECT
    // returns the SELECT's rows with RegistrosAfectados 3. -1 means no statement reported a count.
    Resultado Ejecutar(const QString& sql, int tiempo) override {
        Usable();
        Resultado total;
        bool hayAfectados = false;
        long afectados = 0;
        // No column information is supplied for the translation here.
        for (const auto& s : dialecto_->Preparar(sql, {})) {
            switch (s.clase) {
                case SentenciaTraducida::Iniciar: IniciarTransaccion(); continue;
                case SentenciaTraducida::Confirmar: ConfirmarTransaccion(); continue;
                case SentenciaTraducida::Deshacer: DeshacerTransaccion(); continue;
                case SentenciaTraducida::Normal: break;
            }
            Resultado r = Lote(s.texto, tiempo, s.original);
            if (r.ConFilas) {
                if (!total.ConFilas) {
                    total.ConFilas = true;
                    total.Columnas = std::move(r.Columnas);
                    total.Valores = std::move(r.Valores);
                }
            }
            if (r.RegistrosAfectados >= 0) {
                hayAfectados = true;
                afectados += r.RegistrosAfectados;
            }
        }
        total.RegistrosAfectados = hayAfectados ? afectados : -1;
        return total;
    }

    // Runs through Qt's QSqlQuery with positional bind values in the order given.
    Resultado EjecutarParametros(const QString& sql, const QVector<QVariant>& p) override {
        Usable();
        QSqlQuery q(Base());
        q.setForwardOnly(true);
        bool ok = q.prepare(sql);
        if (ok) {
            // Empty and Null are bound as a null QString, so the driver receives SQL NULL with a
            // text type.
            for (const QVariant& v : p) q.addBindValue(rt::IsEmpty(v) || rt::IsNull(v) ? QVariant(QMetaType(QMetaType::QString)) : v);
            ok = q.exec();
        }
        if (!ok) throw ErrorDe(ErrorQt(q.lastError(), sql));
        Resultado r;
        // Column sizes are not filled in on this path; rows are read through Qt and a Qt null
        // becomes rt::Null.
        if (q.isSelect()) {
            r.ConFilas = true;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i) {
                Columna c;
                c.Nombre = rec.field(i).name();
                c.Tipo = TipoAdo(rec.field(i));
                r.Columnas << c;
            }
            while (q.next())
                for (int i = 0; i < rec.count(); ++i) r.Valores.append(q.value(i).isNull() ? rt::Null() : q.value(i));
        } else {
            // numRowsAffected gives -1 when the driver cannot tell.
            r.RegistrosAfectados = q.numRowsAffected();
        }
        return r;
    }

    void IniciarTransaccion() override {
        Usable();
        // Only the outermost level starts a real transaction; inner levels are only counted. For
        // example, Iniciar, Iniciar, Confirmar leaves nivel_ at 1 with nothing committed, and the
        // next Confirmar commits.
        if (nivel_ == 0) {
            QSqlDatabase b = Base();
            if (!b.transaction()) throw ErrorDe(ErrorQt(b.lastError(), QString()));
        }
        ++nivel_;
    }
    void ConfirmarTransaccion() override {
        // 3902 and 3903 are the native numbers SQL Server itself reports for an unmatched COMMIT
        // or ROLLBACK.
        if (nivel_ == 0)
            throw ErrorDe(Error{err::ErrorSintaxis, QStringLiteral("La solicitud COMMIT TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."),
                                QStringLiteral("25000"), 3902, QStringLiteral("ODBC")});
        if (nivel_ == 1) {
            QSqlDatabase b = Base();
            if (!b.commit()) throw ErrorDe(ErrorQt(b.lastError(), QString()));
        }
        --nivel_;
    }
    void DeshacerTransaccion() override {
        if (nivel_ == 0)
            throw ErrorDe(Error{err::ErrorSintaxis, QStringLiteral("La solicitud ROLLBACK TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."),
                                QStringLiteral("25000"), 3903, QStringLiteral("ODBC")});
        QSqlDatabase b = Base();
        // A rollback at any depth undoes the whole nest. The level is reset before the call, so it
        // is 0 even when the rollback fails.
        nivel_ = 0;
        if (!b.rollback()) throw ErrorDe(ErrorQt(b.lastError(), QString()));
    }

    QVector<Tabla> Tablas() override {
        QSqlDatabase b = Base();
        QVector<Tabla> r;
        // Tables are listed first and then views, each tagged with its kind.
        for (const QString& t : b.tables(QSql::Tables)) r.push_back({t, QStringLiteral("TABLE")});
        for (const QString& t : b.tables(QSql::Views)) r.push_back({t, QStringLiteral("VIEW")});
        return r;
    }

    QVector<ColumnaEsquema> Columnas(const QString& tabla) override {
        QSqlDatabase b = Base();
        // The schema comes from the Qt driver's metadata, not from our own statement handles.
        const QSqlRecord rec = b.record(tabla);
        const QSqlIndex pk = b.primaryIndex(tabla);
        QVector<ColumnaEsquema> r;
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            ColumnaEsquema c;
            c.Nombre = f.name();
            c.Tipo = TipoAdo(f);
            c.Tamano = f.length();
            // A column counts as nullable unless Qt reports it as required, so an unknown status
            // counts as nullable.
            c.Nulos = f.requiredStatus() != QSqlField::Required;
            c.Clave = pk.contains(f.name());
            c.AutoIncremento = f.isAutoValue();
            r.push_back(c);
        }
        return r;
    }

    // The query runs on Qt's connection, which is the same ODBC connection Lote uses, so the
    // identity reflects inserts made through Ejecutar.
    QVariant UltimaIdentidad() override {
        const QString expresion = dialecto_->UltimaIdentidad();
        if (expresion.isEmpty()) return rt::Null();
        QSqlQuery q(Base());
        if (q.exec(QStringLiteral("SELECT ") + expresion) && q.next()) {
            const QVariant v = q.value(0);
            if (v.isNull()) return rt::Null();
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            // A value that fits in an int comes back as int, a larger one as qlonglong, and a
            // non-numeric one unchanged.
            return ok ? (n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : QVariant(n)) : v;
        }
        return rt::Null();
    }

    QString Catalogo() const override {
        const QString consulta = dialecto_->ConsultaCatalogo();
        // For a directly named driver the server is not asked and the remembered name is returned;
        // a failed query also falls back to it.
        if (!consulta.isEmpty() && !directo_) {
            QSqlQuery q(Base());
            if (q.exec(consulta) && q.next()) return q.value(0).toString();
        }
        return catalogo_;
    }
    void CambiarCatalogo(const QString& nombre) override {
        // A blank name, or a dialect without a catalogue command, changes nothing.
        const QString sql = nombre.trimmed().isEmpty() ? QString() : dialecto_->CambioCatalogo(nombre.trimmed());
        if (sql.isEmpty()) return;
        QSqlQuery q(Base());
        if (!q.exec(sql)) {
            // The remembered catalogue is left unchanged in this case.
            if (directo_) return;   // a driver without catalogues: nothing to change
            throw ErrorDe(ErrorQt(q.lastError(), sql));
        }
        catalogo_ = nombre.trimmed();
    }

private:
    // Looks up the named connection without opening it.
    QSqlDatabase Base() const { return QSqlDatabase::database(nombre_, false); }

    void Usable() const {
        // Both the Qt name and the native handle are needed, because Lote uses the handle
        // directly.
        if (nombre_.isEmpty() || hdbc_ == SQL_NULL_HDBC)
            throw ErrorDe(Error{err::Fallo, QStringLiteral("La conexión con la base de datos no está abierta."), QStringLiteral("08003"), 0, QStringLiteral("ODBC")});
    }

    // Runs one text (a statement or a server batch) with the command time-out and
    // walks all its results: the first row set is kept, the counts of the others
    // are summed, and an error of any statement fails the whole call.
    Resultado Lote(const QString& sql, int tiempo, const QString& original) {
        Sentencia st;
        // A failed allocation is reported from the connection handle's diagnostics.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc_, &st.h))) LanzaDiagnosticos(SQL_HANDLE_DBC, hdbc_, false, QString());
        // The command time-out is in seconds; 0 or less leaves the driver's default.
        if (tiempo > 0) SQLSetStmtAttr(st.h, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(tiempo)), 0);
        // Errors quote the program's original text, not the translated text.
        const QString& sentencia = original.isEmpty() ? sql : original;
        // Holds UTF-16 units matching the 2-byte SQLWCHAR; the length is passed explicitly and not
        // through a terminator.
        std::u16string texto = sql.toStdU16String();
        SQLRETURN rc = SQLExecDirectW(st.h, reinterpret_cast<SQLWCHAR*>(texto.data()), SQLINTEGER(texto.size()));
        Resultado total;
        bool hayAfectados = false;
        long afectados = 0;
        for (;;) {
            // SQL_SUCCESS_WITH_INFO goes on as success. An error in any later statement of the
            // batch arrives here through SQLMoreResults and fails the whole call.
            if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) LanzaDiagnosticos(SQL_HANDLE_STMT, st.h, true, sentencia);
            // From SQLExecDirect, SQL_NO_DATA means a searched UPDATE or DELETE that matched
            // nothing, which counts as 0 rows affected.
            if (rc != SQL_NO_DATA) {
                SQLSMALLINT nc = 0;
                if (!SQL_SUCCEEDED(SQLNumResultCols(st.h, &nc))) LanzaDiagnosticos(SQL_HANDLE_STMT, st.h, true, sentencia);
                // A result with columns is a row set; one without columns carries a row count
                // instead.
                if (nc > 0) {
                    Resultado r = LeerFilas(st.h, nc, sentencia);
                    if (!total.ConFilas) {
                        total.ConFilas = true;
                        total.Columnas = std::move(r.Columnas);
                        total.Valores = std::move(r.Valores);
                    }
                } else {
                    SQLLEN n = -1;
                    // A count of -1, meaning unknown, is not added.
                    if (SQL_SUCCEEDED(SQLRowCount(st.h, &n)) && n >= 0) {
                        hayAfectados = true;
                        afectados += long(n);
                    }
                }
            } else {
                hayAfectados = true;   // a searched UPDATE or DELETE that touched no row
            }
            // Moves to the next result of the batch; an error from it loops back to the check at
            // the top of the loop.
            rc = SQLMoreResults(st.h);
            if (rc == SQL_NO_DATA) break;
        }
        total.RegistrosAfectados = hayAfectados ? afectados : -1;
        return total;
    }

    // The handle belongs to Qt's connection, so it is forgotten before that connection goes. The
    // inner scope ends the copy before removeDatabase. Soltar does nothing when no connection is
    // named, which lets the destructor, Cerrar and Abrir all call it.
    void Soltar() {
        hdbc_ = SQL_NULL_HDBC;
        if (!nombre_.isEmpty()) {
            {
                QSqlDatabase b = QSqlDatabase::database(nombre_, false);
                b.close();
            }
            QSqlDatabase::removeDatabase(nombre_);
            nombre_.clear();
            ConexionQtSoltada(this);
        }
        nivel_ = 0;
    }

    // Can change from SQL Server to SQLite in Abrir.
    TipoBackend tipo_;
    std::unique_ptr<Dialecto> dialecto_;
    QString nombre_;
    QString catalogo_;
    SQLHDBC hdbc_ = SQL_NULL_HDBC;
    // The transaction nesting depth; only the change from 0 to 1 and from 1 to 0 reaches the
    // driver.
    long nivel_ = 0;
    // True when the string named its own Driver or DSN.
    bool directo_ = false;
    // Login time-out in seconds, used by the next Abrir.
    int tiempoConexion_ = 15;
};

}  // namespace

// Returns a backend that is not yet connected; Abrir connects it.
std::unique_ptr<ConexionBackend> CrearBackendOdbc(TipoBackend tipo) { return std::make_unique<BackendOdbc>(tipo); }

}  // namespace db
