// Connection, Errors, cursors and the backend factory.
#include "platform/database_estado_conexion.h"
#include "platform/servicios.h"

namespace db {

// One settings object per process, built on first use and shared by every caller.
AjustesBD& AjustesBaseDatos() {
    static AjustesBD a;
    return a;
}
// ---- errors ----------------------------------------------------------------------------

const Error& Errors::Item(int i) const {
    // An out-of-range index raises ItemNoEncontrado instead of returning a value; indices start at
    // 0.
    if (i < 0 || i >= lista_.size())
        Lanza(err::ItemNoEncontrado, QStringLiteral("No se encontró el elemento en la colección que corresponde al nombre o número de referencia solicitado."));
    return lista_[i];
}

// Copies the five provider fields into a runtime error; EntradaDe below does the reverse for the
// same fields.
rt::ErrorEjecucion ErrorDe(const Error& e) {
    return rt::ErrorEjecucion(e.Number, e.Description, e.Source, e.NativeError, e.SQLState);
}

Error EntradaDe(const rt::ErrorEjecucion& e) {
    Error r;
    r.Number = e.Number;
    r.Description = e.Description;
    r.SQLState = e.SQLState;
    r.NativeError = e.NativeError;
    r.Source = e.Source;
    return r;
}

// The exception takes the first entry's number and text, or a generic Fallo when the list is
// empty, and keeps the whole list in Entradas.
ErrorProveedor::ErrorProveedor(QVector<Error> entradas)
    : rt::ErrorEjecucion(entradas.isEmpty() ? rt::ErrorEjecucion(err::Fallo, QStringLiteral("Error no especificado"))
                                            : ErrorDe(entradas.first())),
      Entradas(std::move(entradas)) {}

// ---- cursors ----------------------------------------------------------------------------

namespace {
// Walks a result already read whole.
class CursorResultado : public CursorFilas {
public:
    // A cursor over a Resultado already held in memory, handing rows out one at a time.
    explicit CursorResultado(Resultado r) : r_(std::move(r)) {}
    const QVector<Columna>& Columnas() const override { return r_.Columnas; }
    bool Siguiente(QVariantList& fila) override {
        // Returns false once every row has been read, and on every later call.
        if (actual_ >= r_.Filas()) return false;
        const int n = int(r_.Columnas.size());
        fila.resize(n);
        // The caller's list is reused for each row, resized to the column count.
        for (int i = 0; i < n; ++i) fila[i] = r_.ValorSinZona(actual_, i);
        ++actual_;
        return true;
    }
private:
    Resultado r_;
    int actual_ = 0;
};
}  // namespace

// The default cursor runs the whole statement first and then walks its result, so every row is
// read before the first one is returned.
std::unique_ptr<CursorFilas> ConexionBackend::AbrirCursor(const QString& sql, const QVector<QVariant>& parametros) {
    return std::make_unique<CursorResultado>(EjecutarParametros(sql, parametros));
}

// ---- factory ----------------------------------------------------------------------------

std::unique_ptr<ConexionBackend> FabricaBackendsEstandar::Crear(const CadenaConexion& cadena) {
    // SQLite and Access connection strings go to the SQLite backend; every other type goes to
    // ODBC.
    const TipoBackend tipo = TipoDeCadena(cadena);
    if (tipo == TipoBackend::SQLite || tipo == TipoBackend::Access) return CrearBackendSQLite(tipo);
    return CrearBackendOdbc(tipo);
}

// Resolved through the FabricaBackends service, so the factory in use is whichever one that
// service returns.
std::unique_ptr<ConexionBackend> CrearBackend(const CadenaConexion& cadena) {
    return servicios::De<FabricaBackends>().Crear(cadena);
}

// ---- Connection --------------------------------------------------------------------------

Connection::Connection() : estado_(std::make_shared<EstadoConexion>()) {}

// Errors from closing are swallowed so the destructor does not throw.
Connection::~Connection() {
    if (estado_->abierta && estado_->backend) {
        try { estado_->backend->Cerrar(); } catch (...) {}
        estado_->abierta = false;
    }
}

// Fails when already open. An empty connectionString reuses the stored one. Each open creates a
// new backend, resets the transaction depth to 0, and sets the connection timeout before Abrir.
void Connection::Open(const QString& connectionString, const QString& userId, const QString& password, long) {
    auto& e = *estado_;
    if (e.abierta) Lanza(err::ObjetoAbierto, QStringLiteral("No se permite la operación cuando el objeto está abierto."));
    e.errores.Clear();   // a new operation starts a new error list, as the provider does
    if (!connectionString.isEmpty()) e.cadenaTexto = connectionString;
    e.cadena = CadenaConexion(e.cadenaTexto);
    e.backend = CrearBackend(e.cadena);
    e.nivelTransaccion = 0;
    auto* b = e.backend.get();
    b->TiempoConexion(e.timeoutConexion);
    e.Proveedor([&] {
        b->Antes(Operacion::Abrir);
        b->Abrir(e.cadena, UsuarioDe(e.cadena, userId), ClaveDe(e.cadena, password));
    });
    // Marked open only after Abrir has returned, so a failed open leaves the connection closed.
    e.abierta = true;
    // The isolation level is sent only when it differs from read committed; read committed needs
    // no call.
    if (e.aislamiento != adXactReadCommitted) e.Proveedor([&] { b->NivelAislamiento(e.aislamiento); });
}

void Connection::Close() {
    auto& e = *estado_;
    if (!e.abierta) Lanza(err::ObjetoCerrado, QStringLiteral("No se permite la operación cuando el objeto está cerrado."));
    auto* b = e.backend.get();
    // Marked closed before the backend is asked, so a failing Cerrar still leaves the connection
    // closed.
    e.abierta = false;
    e.nivelTransaccion = 0;
    e.Proveedor([&] {
        b->Antes(Operacion::Cerrar);
        b->Cerrar();
    });
}

int Connection::State() const { return estado_->abierta ? adStateOpen : adStateClosed; }
QString Connection::ConnectionString() const { return estado_->cadenaTexto; }
void Connection::setConnectionString(const QString& s) {
    if (estado_->abierta) Lanza(err::ObjetoAbierto, QStringLiteral("No se permite la operación cuando el objeto está abierto."));
    estado_->cadenaTexto = s;
    estado_->cadena = CadenaConexion(s);
}
// Read from the stored string, even while the connection is open.
QString Connection::Provider() const { return CadenaConexion(estado_->cadenaTexto).Valor("Provider"); }
int Connection::CommandTimeout() const { return estado_->timeout; }
void Connection::setCommandTimeout(int s) { estado_->timeout = s; }
int Connection::ConnectionTimeout() const { return estado_->timeoutConexion; }
void Connection::setConnectionTimeout(int s) { estado_->timeoutConexion = s; }
int Connection::CursorLocation() const { return estado_->ubicacion; }
void Connection::setCursorLocation(int u) { estado_->ubicacion = u; }
long Connection::IsolationLevel() const { return estado_->aislamiento; }
// The level is always stored, but sent to the backend only while open. Otherwise Open applies it,
// unless it is read committed.
void Connection::setIsolationLevel(long n) {
    estado_->aislamiento = n;
    if (estado_->abierta && estado_->backend) estado_->Proveedor([&] { estado_->backend->NivelAislamiento(n); });
}

// While open, returns the backend's current catalogue; while closed, returns Database or Initial
// Catalog from the string.
QString Connection::DefaultDatabase() const {
    if (estado_->abierta && estado_->backend) return estado_->backend->Catalogo();
    return CadenaConexion(estado_->cadenaTexto).Valor({"Database", "Initial Catalog"});
}

void Connection::setDefaultDatabase(const QString& nombre) {
    auto& e = *estado_;
    e.Usable();
    e.Proveedor([&] { e.backend->CambiarCatalogo(nombre); });
}

std::unique_ptr<Recordset> Connection::Execute(const QString& sql, long* recordsAffected, long options) {
    auto rs = std::make_unique<Recordset>();
    Execute(sql, *rs, recordsAffected, options);
    return rs;
}

void Connection::Execute(const QString& sql, Recordset& destino, long* recordsAffected, long) {
    auto& e = *estado_;
    e.Usable();
    // Each Execute clears the error list and then appends the backend's notices, so the list holds
    // only this statement's entries.
    e.errores.Clear();
    auto* b = e.backend.get();
    Resultado r = e.Proveedor([&] {
        b->Antes(Operacion::Ejecutar);
        return b->Ejecutar(sql, e.timeout);
    });
    for (const auto& a : r.Avisos) e.errores.Append(a);
    if (recordsAffected) *recordsAffected = r.RegistrosAfectados;
    // The destination is closed first, so a statement that returns no rows leaves it closed.
    if (destino.State() != adStateClosed) destino.Close();
    if (r.ConFilas) destino.AbrirResultado(std::move(r), estado_, sql);
}

long Connection::BeginTrans() {
    auto& e = *estado_;
    e.Usable();
    e.Proveedor([&] {
        e.backend->Antes(Operacion::IniciarTransaccion);
        e.backend->IniciarTransaccion();
    });
    // Returns the new depth; the first BeginTrans returns 1.
    return ++e.nivelTransaccion;
}

void Connection::CommitTrans() {
    auto& e = *estado_;
    e.Usable();
    e.Proveedor([&] {
        e.backend->Antes(Operacion::ConfirmarTransaccion);
        e.backend->ConfirmarTransaccion();
    });
    // The depth never drops below 0, even after an unmatched commit.
    if (e.nivelTransaccion > 0) --e.nivelTransaccion;
}

void Connection::RollbackTrans() {
    auto& e = *estado_;
    e.Usable();
    e.Proveedor([&] {
        e.backend->Antes(Operacion::DeshacerTransaccion);
        e.backend->DeshacerTransaccion();
    });
    // As with commit, the depth stops at 0.
    if (e.nivelTransaccion > 0) --e.nivelTransaccion;
}

Errors& Connection::errors() { return estado_->errores; }
const Errors& Connection::errors() const { return estado_->errores; }

namespace {
// A missing or empty restriction matches anything. Comparison trims both sides and ignores case.
bool CumpleRestriccion(const QVariantList& r, int i, const QString& valor) {
    if (i >= r.size()) return true;
    const QVariant& v = r[i];
    if (EsVacio(v)) return true;
    return v.toString().trimmed().compare(valor.trimmed(), Qt::CaseInsensitive) == 0;
}
Columna Col(const char* nombre, int tipo, long tam = 0) {
    Columna c;
    c.Nombre = QString::fromLatin1(nombre);
    c.Tipo = tipo;
    c.Tamano = tam;
    return c;
}
}  // namespace

std::unique_ptr<Recordset> Connection::OpenSchema(int schema, const QVariantList& restricciones) {
    auto& e = *estado_;
    e.Usable();
    auto* b = e.backend.get();
    // File databases have no catalogue or schema, so those columns come back Null; server
    // databases get the catalogue name and "dbo".
    const bool archivo = b->Dialect().BaseEnArchivo();
    const QString catalogo = b->Catalogo();
    const QVariant catalogoV = archivo ? rt::Null() : QVariant(catalogo);
    Resultado r;
    r.ConFilas = true;
    if (schema == adSchemaTables) {
        r.Columnas = {Col("TABLE_CATALOG", adVarWChar, 128), Col("TABLE_SCHEMA", adVarWChar, 128),
                      Col("TABLE_NAME", adVarWChar, 128), Col("TABLE_TYPE", adVarWChar, 32)};
        const auto tablas = e.Proveedor([&] {
            b->Antes(Operacion::Esquema);
            return b->Tablas();
        });
        for (const auto& t : tablas) {
            // Restriction 0 filters the catalogue (server only), 2 the table name and 3 the type.
            // The schema restriction, 1, is not checked.
            if (!archivo && !CumpleRestriccion(restricciones, 0, catalogo)) continue;
            if (!CumpleRestriccion(restricciones, 2, t.Nombre) || !CumpleRestriccion(restricciones, 3, t.Tipo)) continue;
            r.Valores << catalogoV << QVariant(archivo ? rt::Null() : QVariant(QStringLiteral("dbo")))
                      << QVariant(t.Nombre) << QVariant(t.Tipo);
        }
    } else if (schema == adSchemaColumns) {
        r.Columnas = {Col("TABLE_CATALOG", adVarWChar, 128), Col("TABLE_SCHEMA", adVarWChar, 128),
                      Col("TABLE_NAME", adVarWChar, 128), Col("COLUMN_NAME", adVarWChar, 128),
                      Col("ORDINAL_POSITION", adInteger, 4), Col("IS_NULLABLE", adBoolean, 2),
                      Col("DATA_TYPE", adSmallInt, 2), Col("CHARACTER_MAXIMUM_LENGTH", adInteger, 4)};
        const bool catalogoOk = archivo || CumpleRestriccion(restricciones, 0, catalogo);
        QVector<QString> tablas;
        // Restriction 2 names a single table; without it every table is listed, with one backend
        // call per table for its columns.
        const QVariant tr = restricciones.size() > 2 ? restricciones[2] : QVariant();
        if (!EsVacio(tr)) {
            tablas << tr.toString().trimmed();
        } else {
            for (const auto& t : e.Proveedor([&] { b->Antes(Operacion::Esquema); return b->Tablas(); })) tablas << t.Nombre;
        }
        // When the catalogue does not match, the result has all its columns but no rows.
        if (catalogoOk) {
            for (const auto& t : tablas) {
                const auto cols = e.Proveedor([&] {
                    b->Antes(Operacion::Esquema);
                    return b->Columnas(t);
                });
                int pos = 0;
                for (const auto& c : cols) {
                    // The position counts every column, including those filtered out, so
                    // ORDINAL_POSITION follows the table's own order.
                    ++pos;
                    if (!CumpleRestriccion(restricciones, 3, c.Nombre)) continue;
                    r.Valores << catalogoV << QVariant(archivo ? rt::Null() : QVariant(QStringLiteral("dbo")))
                              << QVariant(t) << QVariant(c.Nombre) << QVariant(pos) << QVariant(c.Nulos)
                              << QVariant(c.Tipo)
                              << (c.Tamano > 0 ? QVariant(int(c.Tamano)) : rt::Null());
                }
            }
        }
    } else {
        // Any schema other than tables or columns raises ArgumentoInvalido.
        Lanza(err::ArgumentoInvalido, QStringLiteral("Tipo de esquema no admitido: %1").arg(schema));
    }
    auto rs = std::make_unique<Recordset>();
    // The recordset's source text names the schema number, for example "OpenSchema(20)" when
    // schema is 20.
    rs->AbrirResultado(std::move(r), estado_, QStringLiteral("OpenSchema(%1)").arg(schema));
    return rs;
}

TipoBackend Connection::Tipo() const {
    if (estado_->backend) return estado_->backend->Tipo();
    return TipoDeCadena(CadenaConexion(estado_->cadenaTexto));
}

// Without a backend, the dialect is built from the string's type and cached, and rebuilt only when
// that type changes.
const Dialecto& Connection::Dialect() const {
    if (estado_->backend) return estado_->backend->Dialect();
    auto tipo = Tipo();
    if (!estado_->dialecto || estado_->dialecto->Tipo() != tipo) estado_->dialecto = CrearDialecto(tipo);
    return *estado_->dialecto;
}

ConexionBackend* Connection::Backend() const { return estado_->backend.get(); }

}  // namespace db
