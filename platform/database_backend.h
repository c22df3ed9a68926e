#pragma once
// The backend side of the database layer: the dialect objects (every SQL
// fragment that differs between SQL Server, Oracle and SQLite, and what each
// backend can do), the interface a Connection drives, the factory that picks a
// backend from the connection string, and the ODBC connection strings.
// Nothing outside the dialects branches on the backend kind: callers ask the
// connection's dialect.

#include "platform/database.h"
#include "platform/database_traduccion.h"

#include <QVector>
#include <functional>
#include <memory>

namespace db {

// ---- dialect objects -------------------------------------------------------------

class Dialecto {
public:
    virtual ~Dialecto() = default;
    virtual TipoBackend Tipo() const = 0;
    // A date (or date and time) literal, quotes included.
    virtual QString LiteralFecha(const QDateTime& f, bool conHora) const = 0;
    // The date part of a date-time expression, comparable with a date
    // parameter bound through ValorParametro.
    virtual QString SoloFecha(const QString& expresion) const = 0;
    // A parameter value as this backend compares it (dates as ISO text on SQLite).
    virtual QVariant ValorParametro(const QVariant& v) const { return v; }
    // Joins text expressions (already SQL) into one text expression.
    virtual QString Concatenar(const QStringList& expresiones) const = 0;
    // Expression of the last identity value of this connection; empty when the
    // backend has none (sequences).
    virtual QString UltimaIdentidad() const = 0;
    // A table or column name quoted for this backend.
    virtual QString CitarNombre(const QString& nombre) const = 0;
    // What SQL Server's LEN, ISNULL, GETDATE(), CHARINDEX(buscado, texto) and
    // CONVERT(DATETIME, texto, 103) become.
    virtual QString Longitud() const = 0;
    virtual QString SiNulo() const = 0;
    virtual QString Ahora() const = 0;
    virtual QString Posicion(const QString& texto, const QString& buscado) const = 0;
    virtual QString FechaDeTexto(const QString& texto) const = 0;   // empty: no sound form
    // The collation of SQL Server's default comparison (case and trailing blanks
    // ignored) that translated text may name; empty when the backend compares
    // so by itself.
    virtual QString Intercalacion() const { return QString(); }
    // The statements the program's SQL Server text becomes on this backend.
    virtual QVector<SentenciaTraducida> Preparar(const QString& sql, const EsColumnaFecha& esFecha) const;
    // One database per file: no catalogue to change, no catalogue restriction.
    virtual bool BaseEnArchivo() const { return false; }
    // Statements need the Oracle rewriting of the data-access object.
    virtual bool ReescrituraOracle() const { return false; }
    // Statement that gives the current catalogue; empty: the one the string named.
    virtual QString ConsultaCatalogo() const { return QString(); }
    // Statement that changes the catalogue; empty when the backend has none to change.
    virtual QString CambioCatalogo(const QString& nombre) const { (void)nombre; return QString(); }
    // The ODBC connection string of a server of this kind (empty: not reached by ODBC).
    virtual QString CadenaOdbc(const CadenaConexion& c, const QString& usuario, const QString& clave) const {
        (void)c, (void)usuario, (void)clave;
        return QString();
    }
};
// funcionesPropias: the connection has this layer's collation and functions
// registered (the native SQLite connection); a SQLite file reached through
// another driver has not, and the translation for it never emits them.
std::unique_ptr<Dialecto> CrearDialecto(TipoBackend tipo, bool funcionesPropias = true);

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
    // The same value with dates and times without a time zone (kept as UTC,
    // same day and time), for readers that only show them.
    virtual QVariant ValorSinZona(int fila, int columna) const { return Valor(fila, columna); }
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
    QVariant ValorSinZona(int fila, int columna) const {
        return Diferidas ? Diferidas->ValorSinZona(fila, columna) : Valores[qsizetype(fila) * Columnas.size() + columna];
    }
};

// The operations a Connection or Recordset is about to carry out; a backend may
// refuse one by throwing (used by the test fake to inject failures).
enum class Operacion {
    Abrir, Cerrar, Ejecutar, AbrirRecordset, CerrarRecordset, Actualizar, Borrar,
    IniciarTransaccion, ConfirmarTransaccion, DeshacerTransaccion, Esquema
};

// Forward-only rows of one statement, read from the database as they are
// asked for, with dates and times without a zone (readers that only show them).
class CursorFilas {
public:
    virtual ~CursorFilas() = default;
    virtual const QVector<Columna>& Columnas() const = 0;
    // Fills `fila` with the next row; false at the end. Failures throw.
    virtual bool Siguiente(QVariantList& fila) = 0;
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
    // The same statement read row by row; the default reads it whole first.
    // The cursor must not outlive the connection's open state.
    virtual std::unique_ptr<CursorFilas> AbrirCursor(const QString& sql, const QVector<QVariant>& parametros);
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

// Chooses the backend for a connection string: a service of the pool
// (platform/servicios.h). The wiring registers FabricaBackendsEstandar; tests put
// their own in its place with servicios::Sustituto.
class FabricaBackends {
public:
    static constexpr char kServicio[] = "fábrica de conexiones";
    virtual ~FabricaBackends() = default;
    virtual std::unique_ptr<ConexionBackend> Crear(const CadenaConexion& cadena) = 0;
};
// SQLite for the SQLite and Access kinds, ODBC for the others.
class FabricaBackendsEstandar final : public FabricaBackends {
public:
    std::unique_ptr<ConexionBackend> Crear(const CadenaConexion& cadena) override;
};
// The backend the registered factory gives.
std::unique_ptr<ConexionBackend> CrearBackend(const CadenaConexion& cadena);

// ---- standard backends -----------------------------------------------------------------

std::unique_ptr<ConexionBackend> CrearBackendSQLite(TipoBackend tipo);   // SQLite or Access
std::unique_ptr<ConexionBackend> CrearBackendOdbc(TipoBackend tipo);     // SqlServer or Oracle

// Maps a SQLite failure to the platform's numbers.
Error ErrorSQLite(int codigoExtendido, const QString& mensaje, const QString& sentencia);

// Creates (or extends) a SQLite database file and runs a native SQLite script in
// it (no translation), with the CI collation and the functions registered, so
// that schemas declaring COLLATE CI can be built. For the demo builder and test
// fixtures. Failures are thrown as the backend maps them.
void CrearBaseSQLite(const QString& ruta, const QString& scriptSQLite);
// Registers the CI collation and the functions on a sqlite3 handle opened
// elsewhere (a `sqlite3*`, e.g. from QSqlDriver::handle()).
void RegistrarFuncionesSQLite(void* manejadorSqlite3);

// ---- ODBC connection strings ---------------------------------------------------------------

// Every value is quoted with {} (a "}" inside is
// doubled); a value holding CR, LF or NUL is refused (error 3001).
QString ValorOdbc(const QString& valor);
// SQL Server through FreeTDS: Driver, Server, Port, Database, UID, PWD,
// ClientCharset=UTF-8. "host\instance" and "host,port" are understood.
QString CadenaOdbcSqlServer(const CadenaConexion& c, const QString& usuario, const QString& clave);
// Oracle through the driver of AjustesBaseDatos().controladorOracle: DBQ (data source), UID, PWD.
QString CadenaOdbcOracle(const CadenaConexion& c, const QString& usuario, const QString& clave);
// A "Driver=..." / "DSN=..." string given as it stands (used by the tests of the
// ODBC path): values are quoted with {} only where they hold ";", "{", "}", "="
// or outer blanks, as some drivers (SQLite's) do not unquote; CR/LF/NUL refused.
QString CadenaOdbcDirecta(const CadenaConexion& c, const QString& usuario, const QString& clave);


}  // namespace db
