#pragma once
// ADO-like database access: Connection / Recordset / Field / Errors over
// SQLite (embedded default, demo, tests) and ODBC (SQL Server through FreeTDS,
// Oracle through the site's driver).
//
// The program's SQL is SQL Server text. Each backend has one small dialect
// object for the fragments that differ; the SQLite backend translates the SQL
// Server text before running it (tokenizer plus rule table, see
// TraducirSQLite). Failures are thrown as rt::ErrorEjecucion with ADO's
// numbers; provider failures also leave entries in Connection::Errors().
//
// Values are QVariant: rt::Empty() (never assigned) and rt::Null() (database
// NULL) are distinct. Dates come back as QDateTime where the column's declared
// type says date/datetime.
//
// A Connection sends its work to a ConexionBackend chosen by a factory from
// the connection string; tests install their own factory (see
// InstalarFabricaBackend) to inject failures and record statements.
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
QString NombreTipo(TipoBackend t);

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
AjustesBD& Ajustes();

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
// Ajustes().carpetaBaseDatos with ".db" added when it has no extension.
QString RutaSQLite(const CadenaConexion& c);

// ODBC connection strings. Every value is quoted with {} (a "}" inside is
// doubled); a value holding CR, LF or NUL is refused (error 3001).
QString ValorOdbc(const QString& valor);
// SQL Server through FreeTDS: Driver, Server, Port, Database, UID, PWD,
// ClientCharset=UTF-8. "host\instance" and "host,port" are understood.
QString CadenaOdbcSqlServer(const CadenaConexion& c, const QString& usuario, const QString& clave);
// Oracle through the driver of Ajustes().controladorOracle: DBQ (data source), UID, PWD.
QString CadenaOdbcOracle(const CadenaConexion& c, const QString& usuario, const QString& clave);
// A "Driver=..." / "DSN=..." string given as it stands (used by the tests of the
// ODBC path): values are quoted with {} only where they hold ";", "{", "}", "="
// or outer blanks, as some drivers (SQLite's) do not unquote; CR/LF/NUL refused.
QString CadenaOdbcDirecta(const CadenaConexion& c, const QString& usuario, const QString& clave);

// ---- dialect objects -------------------------------------------------------------

// The SQL fragments that differ between backends, one object per backend.
class Dialecto {
public:
    virtual ~Dialecto() = default;
    virtual TipoBackend Tipo() const = 0;
    // A date (or date and time) literal, quotes included.
    virtual QString LiteralFecha(const QDateTime& f, bool conHora) const = 0;
    // Joins text expressions (already SQL) into one text expression.
    virtual QString Concatenar(const QStringList& expresiones) const = 0;
    // Expression of the last identity value of this connection.
    virtual QString UltimaIdentidad() const = 0;
    // A table or column name quoted for this backend.
    virtual QString CitarNombre(const QString& nombre) const = 0;
    // A text value between single quotes, each quote doubled.
    virtual QString CitarTexto(const QString& texto) const;
    // What a table hint such as "NOLOCK" becomes after a table name (may be empty).
    virtual QString SugerenciaTabla(const QString& sugerencia) const = 0;
    // Function that gives the text length.
    virtual QString Longitud() const = 0;
};
std::unique_ptr<Dialecto> CrearDialecto(TipoBackend tipo);

// ---- errors ----------------------------------------------------------------------

struct Error {
    long Number = 0;
    QString Description;
    QString SQLState;
    long NativeError = 0;
    QString Source;
};

// The connection's provider error list. Filled by a failing operation (the new
// set replaces the old one) and by warnings; emptied only by Clear().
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

// ---- backend interface -------------------------------------------------------------

// Description of a result column.
struct Columna {
    QString Nombre;
    int Tipo = adVarWChar;       // DataTypeEnum
    long Tamano = 0;             // defined size (characters for text, bytes otherwise)
    QString Tabla;               // base table, empty for an expression
    QString ColumnaBase;         // base column name, empty for an expression
    bool AutoIncremento = false;
};

// Rows a backend keeps in its own compact form and turns into values only when
// they are read (large read-only results).
class FilasDiferidas {
public:
    virtual ~FilasDiferidas() = default;
    virtual int Filas() const = 0;
    virtual QVariant Valor(int fila, int columna) const = 0;
};

// The outcome of one statement text: rows (when it returns any) and the number
// of records affected (-1 when the statement affects none).
struct Resultado {
    bool ConFilas = false;
    QVector<Columna> Columnas;
    QVector<QVariant> Valores;   // row after row, Columnas.size() values each
    std::shared_ptr<const FilasDiferidas> Diferidas;   // instead of Valores when set
    long RegistrosAfectados = -1;
    QVector<Error> Avisos;       // warnings left in Errors although it succeeded
    int Filas() const {
        if (Diferidas) return Diferidas->Filas();
        return Columnas.isEmpty() ? 0 : int(Valores.size() / Columnas.size());
    }
    QVariant Valor(int fila, int columna) const {
        return Diferidas ? Diferidas->Valor(fila, columna) : Valores[qsizetype(fila) * Columnas.size() + columna];
    }
};

// The operations a Connection or Recordset is about to carry out; a backend may
// refuse one by throwing (used by the test fake to inject failures).
enum class Operacion {
    Abrir, Cerrar, Ejecutar, AbrirRecordset, CerrarRecordset, Actualizar, Borrar,
    IniciarTransaccion, ConfirmarTransaccion, DeshacerTransaccion, Esquema
};

class ConexionBackend {
public:
    virtual ~ConexionBackend() = default;
    virtual TipoBackend Tipo() const = 0;
    virtual const Dialecto& Dialect() const = 0;
    // Opens the connection; usuario/clave already resolved (arguments over string).
    virtual void Abrir(const CadenaConexion& cadena, const QString& usuario, const QString& clave) = 0;
    virtual void Cerrar() = 0;
    virtual bool Abierta() const = 0;
    // Runs SQL Server text (a statement or a batch); the backend translates it.
    virtual Resultado Ejecutar(const QString& sql, int tiempoSegundos) = 0;
    // Runs one statement already in this backend's dialect with positional "?" parameters.
    virtual Resultado EjecutarParametros(const QString& sql, const QVector<QVariant>& parametros) = 0;
    virtual void IniciarTransaccion() = 0;
    virtual void ConfirmarTransaccion() = 0;
    virtual void DeshacerTransaccion() = 0;
    // Schema rows: (TABLE_NAME, TABLE_TYPE "TABLE"/"VIEW") and (COLUMN_NAME, DATA_TYPE,
    // CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE) of one table.
    struct Tabla { QString Nombre; QString Tipo; };
    struct ColumnaEsquema { QString Nombre; int Tipo = adVarWChar; long Tamano = 0; bool Nulos = true; bool Clave = false; bool AutoIncremento = false; };
    virtual QVector<Tabla> Tablas() = 0;
    virtual QVector<ColumnaEsquema> Columnas(const QString& tabla) = 0;
    // Last identity value of this connection (Null when none).
    virtual QVariant UltimaIdentidad() = 0;
    virtual QString Catalogo() const = 0;
    virtual void CambiarCatalogo(const QString& nombre) = 0;
    virtual void NivelAislamiento(long nivel) { (void)nivel; }
    // Seconds to wait for the server at Open; called before Abrir.
    virtual void TiempoConexion(int segundos) { (void)segundos; }
    // Called before each operation; the default allows everything.
    virtual void Antes(Operacion op) { (void)op; }
};

// Chooses the backend for a connection string. Tests install their own; an empty
// function restores the standard one. Returns the previous factory.
using FabricaBackend = std::function<std::unique_ptr<ConexionBackend>(const CadenaConexion&)>;
FabricaBackend InstalarFabricaBackend(FabricaBackend fabrica);
std::unique_ptr<ConexionBackend> CrearBackend(const CadenaConexion& cadena);

// ---- SQLite translation ---------------------------------------------------------------

// One statement of a translated batch. Transaction words become kinds of their
// own so that a transaction opened by one Execute and closed by a later one is
// one real transaction.
struct SentenciaTraducida {
    enum Clase { Normal, Iniciar, Confirmar, Deshacer };
    Clase clase = Normal;
    QString texto;       // SQLite text (empty for the transaction kinds)
    QString original;    // the SQL Server statement it came from
};
// Translates SQL Server text to SQLite statements, in order. A construct it
// cannot translate throws -2147217900 with the statement in the description.
// esFecha(table, column) tells whether a column holds dates: a day-month-year
// text written into such a column by INSERT ... VALUES or UPDATE ... SET is
// stored as ISO text, as SQL Server would convert it. Other text is kept as is.
// With an empty table it asks whether any table has a date column of that name:
// a literal compared with a column that is nowhere a date keeps its text.
// Without the function every date-like literal in a comparison is converted.
using EsColumnaFecha = std::function<bool(const QString& tabla, const QString& columna)>;
QVector<SentenciaTraducida> TraducirSQLite(const QString& sqlServer, const EsColumnaFecha& esFecha = {});
// Convenience for tests and logs: the translated statements joined with ";\n".
QString TraducirSQLiteTexto(const QString& sqlServer);

// Creates (or extends) a SQLite database file and runs a native SQLite script in
// it (no translation), with the CI collation and the functions registered, so
// that schemas declaring COLLATE CI can be built. For the demo builder and test
// fixtures. Failures are thrown as the backend maps them.
void CrearBaseSQLite(const QString& ruta, const QString& scriptSQLite);
// Registers the CI collation and the functions on a sqlite3 handle opened
// elsewhere (a `sqlite3*`, e.g. from QSqlDriver::handle()).
void RegistrarFuncionesSQLite(void* manejadorSqlite3);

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
