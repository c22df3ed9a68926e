#pragma once
// ADO-like database access: Connection / Recordset / Field / Errors over
// SQLite (embedded default, demo, tests) and ODBC (SQL Server through FreeTDS,
// Oracle through the site's driver).
//
// This header is the face the program uses. The backend interface and the
// dialect objects are in database_backend.h, the SQL Server -> SQLite
// translation in database_traduccion.h.
//
// The program's SQL is SQL Server text. Each backend has one small dialect
// object for the fragments that differ. Failures are thrown as
// rt::ErrorEjecucion with ADO's numbers; provider failures also leave entries
// in Connection::Errors().
//
// Values are QVariant: rt::Empty() (never assigned) and rt::Null() (database
// NULL) are distinct. Dates come back as QDateTime where the column's declared
// type says date/datetime.
//
// A Connection sends its work to a ConexionBackend chosen from the connection
// string by the pool's service db::FabricaBackends (database_backend.h); tests
// put their own in its place to inject failures and record statements.
//
// The backends use Qt's QSQLITE and QODBC drivers: a QCoreApplication must exist
// before the first Open. One thread (the user-interface thread).

#include "platform/runtime.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace db {

// ---- ADO constants the program uses -------------------------------------------

enum ObjectState : int { adStateClosed = 0, adStateOpen = 1 };
enum CursorTypeEnum : int { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockTypeEnum : int { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };
enum CursorLocationEnum : int { adUseServer = 2, adUseClient = 3 };
enum SchemaEnum : int { adSchemaColumns = 4, adSchemaTables = 20 };
enum EditModeEnum : int { adEditNone = 0, adEditInProgress = 1, adEditAdd = 2 };
enum IsolationLevelEnum : long {
    adXactReadUncommitted = 256, adXactReadCommitted = 4096,
    adXactRepeatableRead = 65536, adXactSerializable = 1048576
};
// Field types (ADO DataTypeEnum).
enum DataTypeEnum : int {
    adEmpty = 0, adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6,
    adDate = 7, adBoolean = 11, adTinyInt = 16, adBigInt = 20, adGUID = 72, adBinary = 128,
    adChar = 129, adWChar = 130, adNumeric = 131, adDBDate = 133, adDBTimeStamp = 135,
    adVarChar = 200, adLongVarChar = 201, adVarWChar = 202, adLongVarWChar = 203,
    adVarBinary = 204, adLongVarBinary = 205
};

// Error numbers raised by this layer (besides those of rt::err).
namespace err {
constexpr long ObjetoCerrado = 3704;        // operation not allowed on a closed object
constexpr long ObjetoAbierto = 3705;        // operation not allowed on an open object
constexpr long ConexionNoUsable = 3709;     // connection closed or not usable
constexpr long ContextoNoPermitido = 3219;  // e.g. Close with a pending edit
constexpr long ItemNoEncontrado = 3265;     // no field of that name / index
constexpr long SinRegistroActual = 3021;    // BOF or EOF, or the row was deleted
constexpr long NoActualizable = 3251;       // recordset does not allow the operation
constexpr long ArgumentoInvalido = 3001;    // wrong argument type or value
constexpr long Fallo = -2147467259;         // E_FAIL; with an entry in Errors: lost connection
constexpr long Integridad = -2147217873;    // unique (native 2627), reference/check (native 547)
constexpr long TablaInexistente = -2147217865;
constexpr long ErrorSintaxis = -2147217900; // error in the command text
constexpr long TiempoAgotado = -2147217871;
// Native (SQL Server) numbers the program tests.
constexpr long NativoDuplicado = 2627;
constexpr long NativoRestriccion = 547;
constexpr long NativoNulo = 515;
constexpr long NativoTruncado = 8152;
constexpr long NativoSinTabla = 208;
constexpr long NativoSinColumna = 207;
constexpr long NativoSintaxis = 102;
}  // namespace err

// ---- backend kind and deployment settings -------------------------------------

enum class TipoBackend { SqlServer, Oracle, SQLite, Access };

// Deployment settings of the database layer. Whoever reads the installation's
// settings file fills them; the defaults serve the demo and the tests.
struct AjustesBD {
    QString controladorSqlServer = QStringLiteral("FreeTDS");  // ODBC driver for "SQLOLEDB"
    QString controladorOracle = QStringLiteral("Oracle");      // ODBC driver for "OraOLEDB.Oracle.1"
    QString puertoSqlServer;                                   // empty: FreeTDS default
    // Folder where a SQLite database named without a folder lies. Empty until
    // set explicitly or by the first SQLite connection opened with a folder.
    QString carpetaBaseDatos;
};
AjustesBD& AjustesBaseDatos();

// ---- connection string ---------------------------------------------------------

// "Key=Value;Key2 = Value2;": keys case-insensitive, blanks around keys and
// values trimmed, values may be quoted with "..." or '...' (a doubled quote
// stands for itself). Later keys override earlier ones.
class CadenaConexion {
public:
    CadenaConexion() = default;
    explicit CadenaConexion(const QString& texto);
    const QString& Texto() const { return texto_; }
    bool Tiene(const QString& clave) const;
    QString Valor(const QString& clave) const;          // empty when absent
    // First present key of several synonyms ("Data Source", "Server", ...).
    QString Valor(std::initializer_list<const char*> claves) const;
    void Poner(const QString& clave, const QString& valor);
    const QList<QPair<QString, QString>>& Pares() const { return pares_; }
private:
    QString texto_;
    QList<QPair<QString, QString>> pares_;
};

// Which backend a connection string selects: server "sqlite" (any case) →
// SQLite; a Jet provider → Access (a SQLite file); "OraOLEDB.Oracle.1" (any
// provider containing "ORACLE") → Oracle over ODBC; otherwise SQL Server over
// ODBC. Decided only from the provider and server keys.
TipoBackend TipoDeCadena(const CadenaConexion& c);

// Path of the SQLite file a connection string names: for server "sqlite" the
// database name, for Jet the data source. A name without a folder lies in
// AjustesBaseDatos().carpetaBaseDatos with ".db" added when it has no extension.
QString RutaSQLite(const CadenaConexion& c);

// A value for an ADO-style connection string: as it stands when ordinary,
// between double quotes (each one doubled) when it holds ";", quotes at its
// start or outer blanks, so that CadenaConexion reads it back whole and no
// value can add or change another key.
QString ValorCadena(const QString& valor);

// ---- SQL text ------------------------------------------------------------------------

// A text value as a SQL literal: between single quotes, each quote doubled. The
// one quoting helper for values concatenated into SQL.
QString CitarTexto(const QString& texto);

// ---- errors ----------------------------------------------------------------------

struct Error {
    long Number = 0;
    QString Description;
    QString SQLState;
    long NativeError = 0;
    QString Source;
};

// The connection's provider error list. Emptied when the connection's Open or
// Execute starts and by Clear(); filled by a failing operation (every entry of a
// batch, the new set replacing the old one) and by warnings.
class Errors {
public:
    int Count() const { return lista_.size(); }
    const Error& Item(int i) const;   // error 3265 when out of range
    const Error& operator[](int i) const { return Item(i); }
    void Clear() { lista_.clear(); }
    void Append(const Error& e) { lista_.append(e); }
    void Reemplazar(const QVector<Error>& nuevos) { lista_ = nuevos; }
    const QVector<Error>& Lista() const { return lista_; }
private:
    QVector<Error> lista_;
};

// A provider failure with several entries (a batch with several errors).
// Backends may throw it instead of a plain rt::ErrorEjecucion; the first entry
// is the error the caller sees.
class ErrorProveedor : public rt::ErrorEjecucion {
public:
    explicit ErrorProveedor(QVector<Error> entradas);
    QVector<Error> Entradas;
};
rt::ErrorEjecucion ErrorDe(const Error& e);
Error EntradaDe(const rt::ErrorEjecucion& e);

// ---- backend side (database_backend.h) ----------------------------------------------

class Dialecto;
class ConexionBackend;
struct Resultado;

// ---- Connection ------------------------------------------------------------------------

class Recordset;
struct EstadoConexion;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens with the given string (or ConnectionString() when empty). A user or
    // password given here overrides the string's. Error 3705 when already open.
    void Open(const QString& connectionString = QString(), const QString& userId = QString(),
              const QString& password = QString(), long options = -1);
    // Error 3704 when already closed. Rolls back an open transaction.
    void Close();
    int State() const;   // adStateClosed / adStateOpen

    QString ConnectionString() const;
    void setConnectionString(const QString& s);   // error 3705 when open
    QString Provider() const;                     // the string's Provider value
    int CommandTimeout() const;                   // seconds, default 30
    void setCommandTimeout(int segundos);
    int ConnectionTimeout() const;                // seconds, default 15
    void setConnectionTimeout(int segundos);
    int CursorLocation() const;                   // default adUseServer
    void setCursorLocation(int ubicacion);
    long IsolationLevel() const;                  // default adXactReadCommitted
    void setIsolationLevel(long nivel);
    QString DefaultDatabase() const;
    void setDefaultDatabase(const QString& nombre);   // error 3709 when closed

    // Runs a statement or a batch. recordsAffected receives the rows affected
    // (-1 when none). Returns a recordset: open (static, read-only) when the last
    // statement returned rows, closed otherwise. Error 3709 when closed.
    std::unique_ptr<Recordset> Execute(const QString& sql, long* recordsAffected = nullptr, long options = -1);
    // The same, opening the caller's recordset on the result (closed when no rows).
    void Execute(const QString& sql, Recordset& destino, long* recordsAffected = nullptr, long options = -1);

    // Transactions; BeginTrans returns the nesting level (1 for the outermost).
    long BeginTrans();
    void CommitTrans();
    void RollbackTrans();

    Errors& errors();   // the provider error list ("Errors" in the program's words)
    const Errors& errors() const;

    // Schema lists as read-only recordsets. adSchemaTables: TABLE_CATALOG,
    // TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE (views included); restrictions
    // (catalog, schema, table, type). adSchemaColumns: TABLE_CATALOG, TABLE_SCHEMA,
    // TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, IS_NULLABLE, DATA_TYPE,
    // CHARACTER_MAXIMUM_LENGTH; restrictions (catalog, schema, table, column).
    // Names are compared case-insensitively; an Empty/Null restriction is none.
    // The catalog restriction is ignored on file databases (one catalog per file).
    std::unique_ptr<Recordset> OpenSchema(int schema, const QVariantList& restricciones = {});

    // Backend kind and dialect of the open (or last opened) connection; the kind
    // is also known before opening, from the connection string.
    TipoBackend Tipo() const;
    const Dialecto& Dialect() const;
    ConexionBackend* Backend() const;   // null before the first Open

    // Internal: shared with the recordsets opened on this connection.
    std::shared_ptr<EstadoConexion> Estado() const { return estado_; }

private:
    std::shared_ptr<EstadoConexion> estado_;
};

// ---- Recordset ---------------------------------------------------------------------------

struct EstadoRecordset;

// One field of the current row; a light handle into its recordset.
class Field {
public:
    Field(Recordset* rs, int indice) : rs_(rs), i_(indice) {}
    QString Name() const;
    int Type() const;            // DataTypeEnum
    long DefinedSize() const;
    long ActualSize() const;
    QVariant Value() const;      // error 3021 at BOF/EOF
    QVariant OriginalValue() const;
    // Setting a value starts an edit of the current row (error 3251 read-only).
    void setValue(const QVariant& v);
    Field& operator=(const QVariant& v) { setValue(v); return *this; }
    bool IsNull() const;
    int Index() const { return i_; }
private:
    Recordset* rs_;
    int i_;
};

class Fields {
public:
    explicit Fields(Recordset* rs) : rs_(rs) {}
    int Count() const;
    Field Item(int indice) const;                // error 3265 when out of range
    Field Item(const QString& nombre) const;     // case-insensitive; error 3265 when absent
    Field operator[](int i) const { return Item(i); }
    Field operator[](const QString& n) const { return Item(n); }
    Field operator[](const char* n) const { return Item(QString::fromUtf8(n)); }
private:
    Recordset* rs_;
};

class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens on a statement. Error 3705 when already open; 3709 when the
    // connection is closed. Cursor type 0-3 and lock type 1-4 (error 3001 otherwise).
    void Open(const QString& source, Connection& activeConnection, int cursorType = adOpenForwardOnly,
              int lockType = adLockReadOnly, long options = -1);
    // The same on a connection of its own, opened from the string and closed with the recordset.
    void Open(const QString& source, const QString& connectionString, int cursorType = adOpenForwardOnly,
              int lockType = adLockReadOnly, long options = -1);
    // Error 3704 when closed; 3219 when an edit is pending.
    void Close();
    int State() const;
    QString Source() const;
    int CursorType() const;
    int LockType() const;
    int EditMode() const;

    bool Bof() const;    // BOF; both Bof and Eof are true on an empty recordset
    bool Eof() const;    // EOF
    void MoveFirst();
    void MoveNext();     // error 3021 at EOF
    void MovePrevious(); // error 3021 at BOF
    void MoveLast();
    void Move(long filas);
    long RecordCount() const;
    long AbsolutePosition() const;   // 1-based; -1 at BOF/EOF or when empty

    db::Fields Fields();
    Field operator()(const QString& nombre) { return db::Fields(this).Item(nombre); }
    Field operator()(int indice) { return db::Fields(this).Item(indice); }

    // Writes on single-table statements, as parameterised statements. Error 3251
    // when read-only or when the statement joins several tables.
    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();          // deletes the current row at once

    // Fills this recordset with an already computed result (read-only, static).
    void AbrirResultado(Resultado r, std::shared_ptr<EstadoConexion> conexion, const QString& source);

private:
    friend class Field;
    friend class db::Fields;
    std::unique_ptr<EstadoRecordset> d_;
};

}  // namespace db
