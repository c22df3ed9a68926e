// Connection, Recordset, Errors, connection strings, dialects and the backend factory.
#include "platform/database.h"
#include "platform/database_backend.h"
#include "platform/servicios.h"

#include <array>
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace db {

// ---- helpers ------------------------------------------------------------------------

namespace {

rt::ErrorEjecucion Falla(long numero, const QString& descripcion) {
    return rt::ErrorEjecucion(numero, descripcion, QStringLiteral("ADODB"));
}
[[noreturn]] void Lanza(long numero, const QString& descripcion) { throw Falla(numero, descripcion); }

QString Clave(const QString& s) { return s.trimmed().toCaseFolded(); }

bool EsVacio(const QVariant& v) { return rt::IsEmpty(v) || rt::IsNull(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty()); }

}  // namespace

AjustesBD& AjustesBaseDatos() {
    static AjustesBD a;
    return a;
}

// ---- connection string ----------------------------------------------------------------

CadenaConexion::CadenaConexion(const QString& texto) : texto_(texto) {
    int i = 0;
    const int n = texto.size();
    while (i < n) {
        // key up to "="
        int ig = texto.indexOf(QLatin1Char('='), i);
        int pc = texto.indexOf(QLatin1Char(';'), i);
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
                    if (i + 1 < n && texto[i + 1] == q) { valor += q; i += 2; continue; }
                    ++i;
                    break;
                }
                valor += texto[i++];
            }
            int fin = texto.indexOf(QLatin1Char(';'), i);
            i = fin < 0 ? n : fin + 1;
        } else {
            int fin = texto.indexOf(QLatin1Char(';'), i);
            if (fin < 0) fin = n;
            valor = texto.mid(i, fin - i).trimmed();
            i = fin + 1;
        }
        if (!clave.isEmpty()) Poner(clave, valor);
    }
}

bool CadenaConexion::Tiene(const QString& clave) const {
    const QString k = Clave(clave);
    for (const auto& p : pares_) if (Clave(p.first) == k) return true;
    return false;
}

QString CadenaConexion::Valor(const QString& clave) const {
    const QString k = Clave(clave);
    for (const auto& p : pares_) if (Clave(p.first) == k) return p.second;
    return QString();
}

QString CadenaConexion::Valor(std::initializer_list<const char*> claves) const {
    for (const char* c : claves) {
        const QString k = QString::fromLatin1(c);
        if (Tiene(k)) return Valor(k);
    }
    return QString();
}

void CadenaConexion::Poner(const QString& clave, const QString& valor) {
    const QString k = Clave(clave);
    for (auto& p : pares_) {
        if (Clave(p.first) == k) { p.second = valor; return; }
    }
    pares_.append({clave.trimmed(), valor});
}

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
    QString nombre = TipoDeCadena(c) == TipoBackend::Access
                         ? c.Valor({"Data Source", "DBQ"})
                         : c.Valor({"Database", "Initial Catalog", "DBQ"});
    nombre = nombre.trimmed();
    if (nombre.isEmpty()) return QString();
    QString normal = QDir::fromNativeSeparators(nombre);
    if (normal.contains(QLatin1Char('\\'))) normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (normal.contains(QLatin1Char('/'))) return QDir::cleanPath(normal);
    QFileInfo fi(normal);
    if (fi.suffix().isEmpty()) normal += QStringLiteral(".db");
    const QString carpeta = AjustesBaseDatos().carpetaBaseDatos;
    return carpeta.isEmpty() ? normal : QDir(carpeta).filePath(normal);
}

QString ValorOdbc(const QString& valor) {
    for (QChar ch : valor) {
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n') || ch == QChar(0))
            Lanza(err::ArgumentoInvalido, QStringLiteral("Valor no válido en la cadena de conexión"));
    }
    QString v = valor;
    v.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

namespace {
QString UsuarioDe(const CadenaConexion& c, const QString& usuario) {
    return usuario.isEmpty() ? c.Valor({"User Id", "UID", "User", "User Name"}) : usuario;
}
QString ClaveDe(const CadenaConexion& c, const QString& clave) {
    return clave.isEmpty() ? c.Valor({"Password", "PWD"}) : clave;
}
}  // namespace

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
    s += QStringLiteral(";UID=") + ValorOdbc(UsuarioDe(c, usuario));
    s += QStringLiteral(";PWD=") + ValorOdbc(ClaveDe(c, clave));
    s += QStringLiteral(";ClientCharset=UTF-8");
    return s;
}

QString CadenaOdbcOracle(const CadenaConexion& c, const QString& usuario, const QString& clave) {
    QString s = QStringLiteral("Driver=") + ValorOdbc(AjustesBaseDatos().controladorOracle);
    s += QStringLiteral(";DBQ=") + ValorOdbc(c.Valor({"Data Source", "DBQ", "Database"}).trimmed());
    s += QStringLiteral(";UID=") + ValorOdbc(UsuarioDe(c, usuario));
    s += QStringLiteral(";PWD=") + ValorOdbc(ClaveDe(c, clave));
    return s;
}

namespace {
// Some drivers (the SQLite one) do not unquote {} values: quote only a value that
// could otherwise end the attribute or change the string.
QString ValorOdbcSiHaceFalta(const QString& v) {
    const QString q = ValorOdbc(v);   // refuses CR, LF and NUL
    const bool especial = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('{')) || v.contains(QLatin1Char('}')) ||
                          v.contains(QLatin1Char('=')) || v != v.trimmed();
    return especial ? q : v;
}
}  // namespace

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
    const QString t = v.trimmed();
    if (!v.contains(QLatin1Char(';')) && !t.startsWith(QLatin1Char('"')) && !t.startsWith(QLatin1Char('\'')) && t == v)
        return v;
    QString r = v;
    r.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + r + QLatin1Char('"');
}

QString CitarTexto(const QString& texto) {
    QString t = texto;
    t.replace(QLatin1String("'"), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// ---- dialects ---------------------------------------------------------------------------

QVector<SentenciaTraducida> Dialecto::Preparar(const QString& sql, const EsColumnaFecha&) const {
    // The server speaks the program's dialect: the text goes as written.
    SentenciaTraducida s;
    s.texto = sql;
    s.original = sql;
    return {s};
}

namespace {

class DialectoSqlServer : public Dialecto {
public:
    TipoBackend Tipo() const override { return TipoBackend::SqlServer; }
    QString LiteralFecha(const QDateTime& f, bool conHora) const override {
        return conHora ? QLatin1Char('\'') + f.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('\'')
                       : QLatin1Char('\'') + f.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
    }
    QString SoloFecha(const QString& e) const override { return QStringLiteral("CAST(%1 AS DATE)").arg(e); }
    QString Concatenar(const QStringList& e) const override { return QLatin1Char('(') + e.join(QLatin1String(" + ")) + QLatin1Char(')'); }
    QString UltimaIdentidad() const override { return QStringLiteral("@@IDENTITY"); }
    QString CitarNombre(const QString& n) const override {
        QString t = n;
        t.replace(QLatin1String("]"), QLatin1String("]]"));
        return QLatin1Char('[') + t + QLatin1Char(']');
    }
    QString Longitud() const override { return QStringLiteral("LEN"); }
    QString SiNulo() const override { return QStringLiteral("ISNULL"); }
    QString Ahora() const override { return QStringLiteral("GETDATE()"); }
    QString Posicion(const QString& texto, const QString& buscado) const override {
        return QStringLiteral("CHARINDEX(%1, %2)").arg(buscado, texto);
    }
    QString FechaDeTexto(const QString& t) const override { return QStringLiteral("CONVERT(DATETIME, %1, 103)").arg(t); }
    QString ConsultaCatalogo() const override { return QStringLiteral("SELECT DB_NAME()"); }
    QString CadenaOdbc(const CadenaConexion& c, const QString& usuario, const QString& clave) const override {
        return CadenaOdbcSqlServer(c, usuario, clave);
    }
    QString CambioCatalogo(const QString& nombre) const override { return QStringLiteral("USE ") + CitarNombre(nombre); }
};

class DialectoComillas : public Dialecto {
public:
    QString Concatenar(const QStringList& e) const override { return QLatin1Char('(') + e.join(QLatin1String(" || ")) + QLatin1Char(')'); }
    QString CitarNombre(const QString& n) const override {
        QString t = n;
        t.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + t + QLatin1Char('"');
    }
    QString Longitud() const override { return QStringLiteral("LENGTH"); }
};

class DialectoOracle : public DialectoComillas {
public:
    TipoBackend Tipo() const override { return TipoBackend::Oracle; }
    QString LiteralFecha(const QDateTime& f, bool conHora) const override {
        return conHora ? QStringLiteral("TO_DATE('%1','YYYY-MM-DD HH24:MI:SS')").arg(f.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                       : QStringLiteral("TO_DATE('%1','YYYY-MM-DD')").arg(f.toString(QStringLiteral("yyyy-MM-dd")));
    }
    QString SoloFecha(const QString& e) const override { return QStringLiteral("TRUNC(%1)").arg(e); }
    QString UltimaIdentidad() const override { return QString(); }  // sequences; no per-connection identity
    QString SiNulo() const override { return QStringLiteral("NVL"); }
    QString FechaDeTexto(const QString& t) const override { return QStringLiteral("TO_DATE(%1, 'DD/MM/YYYY')").arg(t); }
    QString Ahora() const override { return QStringLiteral("SYSDATE"); }
    QString Posicion(const QString& texto, const QString& buscado) const override {
        return QStringLiteral("INSTR(%1, %2)").arg(texto, buscado);
    }
    bool ReescrituraOracle() const override { return true; }
    QString CadenaOdbc(const CadenaConexion& c, const QString& usuario, const QString& clave) const override {
        return CadenaOdbcOracle(c, usuario, clave);
    }
};

class DialectoSQLite : public DialectoComillas {
public:
    DialectoSQLite(TipoBackend tipo, bool propias) : tipo_(tipo), propias_(propias) {}
    TipoBackend Tipo() const override { return tipo_; }
    // Dates are stored as ISO text with the time, so day-only values compare well.
    QString LiteralFecha(const QDateTime& f, bool conHora) const override {
        const QDateTime v = conHora ? f : QDateTime(f.date(), QTime(0, 0));
        return QLatin1Char('\'') + v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
    }
    QString SoloFecha(const QString& e) const override { return QStringLiteral("substr(%1,1,10)").arg(e); }
    QVariant ValorParametro(const QVariant& v) const override {
        if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return v;
    }
    QString UltimaIdentidad() const override { return QStringLiteral("last_insert_rowid()"); }
    QString SiNulo() const override { return QStringLiteral("IFNULL"); }
    QString Ahora() const override { return QStringLiteral("datetime('now','localtime')"); }
    // Day-month-year text needs the layer's FN_FECHA; without it there is no
    // sound form (SQLite's datetime() reads ISO text only).
    QString FechaDeTexto(const QString& t) const override { return propias_ ? QStringLiteral("FN_FECHA(%1)").arg(t) : QString(); }
    QString Posicion(const QString& texto, const QString& buscado) const override {
        return QStringLiteral("INSTR(%1, %2)").arg(texto, buscado);
    }
    // Without the layer's CI collation SQLite's own NOCASE is the nearest: it
    // folds ASCII letters only and keeps trailing blanks.
    QString Intercalacion() const override { return propias_ ? QStringLiteral("CI") : QStringLiteral("NOCASE"); }
    QVector<SentenciaTraducida> Preparar(const QString& sql, const EsColumnaFecha& esFecha) const override {
        return TraducirSQLite(sql, *this, esFecha);
    }
    bool BaseEnArchivo() const override { return true; }

private:
    TipoBackend tipo_;
    bool propias_;
};

}  // namespace

std::unique_ptr<Dialecto> CrearDialecto(TipoBackend tipo, bool funcionesPropias) {
    switch (tipo) {
        case TipoBackend::SqlServer: return std::make_unique<DialectoSqlServer>();
        case TipoBackend::Oracle: return std::make_unique<DialectoOracle>();
        case TipoBackend::SQLite:
        case TipoBackend::Access: return std::make_unique<DialectoSQLite>(tipo, funcionesPropias);  // a SQLite file
    }
    return std::make_unique<DialectoSqlServer>();
}

// ---- errors ----------------------------------------------------------------------------

const Error& Errors::Item(int i) const {
    if (i < 0 || i >= lista_.size())
        Lanza(err::ItemNoEncontrado, QStringLiteral("No se encontró el elemento en la colección que corresponde al nombre o número de referencia solicitado."));
    return lista_[i];
}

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

ErrorProveedor::ErrorProveedor(QVector<Error> entradas)
    : rt::ErrorEjecucion(entradas.isEmpty() ? rt::ErrorEjecucion(err::Fallo, QStringLiteral("Error no especificado"))
                                            : ErrorDe(entradas.first())),
      Entradas(std::move(entradas)) {}

// ---- cursors ----------------------------------------------------------------------------

namespace {
// Walks a result already read whole.
class CursorResultado : public CursorFilas {
public:
    explicit CursorResultado(Resultado r) : r_(std::move(r)) {}
    const QVector<Columna>& Columnas() const override { return r_.Columnas; }
    bool Siguiente(QVariantList& fila) override {
        if (actual_ >= r_.Filas()) return false;
        const int n = int(r_.Columnas.size());
        fila.resize(n);
        for (int i = 0; i < n; ++i) fila[i] = r_.ValorSinZona(actual_, i);
        ++actual_;
        return true;
    }
private:
    Resultado r_;
    int actual_ = 0;
};
}  // namespace

std::unique_ptr<CursorFilas> ConexionBackend::AbrirCursor(const QString& sql, const QVector<QVariant>& parametros) {
    return std::make_unique<CursorResultado>(EjecutarParametros(sql, parametros));
}

// ---- factory ----------------------------------------------------------------------------

std::unique_ptr<ConexionBackend> FabricaBackendsEstandar::Crear(const CadenaConexion& cadena) {
    const TipoBackend tipo = TipoDeCadena(cadena);
    if (tipo == TipoBackend::SQLite || tipo == TipoBackend::Access) return CrearBackendSQLite(tipo);
    return CrearBackendOdbc(tipo);
}

std::unique_ptr<ConexionBackend> CrearBackend(const CadenaConexion& cadena) {
    return servicios::De<FabricaBackends>().Crear(cadena);
}

// ---- Connection --------------------------------------------------------------------------

struct EstadoConexion {
    QString cadenaTexto;
    CadenaConexion cadena;
    std::unique_ptr<ConexionBackend> backend;
    std::unique_ptr<Dialecto> dialecto;   // before the first open
    Errors errores;
    int timeout = 30;
    int timeoutConexion = 15;
    int ubicacion = adUseServer;
    long aislamiento = adXactReadCommitted;
    long nivelTransaccion = 0;
    bool abierta = false;

    // Runs a provider call: its failures replace the error list (HRESULT numbers only;
    // the layer's own numbers such as 3705 never enter it) and go on to the caller.
    template <class F>
    auto Proveedor(F&& f) -> decltype(f()) {
        try {
            return f();
        } catch (const ErrorProveedor& e) {
            errores.Reemplazar(e.Entradas);
            throw;
        } catch (const rt::ErrorEjecucion& e) {
            if (e.Number < 0) errores.Reemplazar({EntradaDe(e)});
            throw;
        }
    }
    void Usable() const {
        if (!abierta || !backend)
            Lanza(err::ConexionNoUsable, QStringLiteral("No se permite la operación cuando el objeto está cerrado o no es válido en este contexto."));
    }
};

Connection::Connection() : estado_(std::make_shared<EstadoConexion>()) {}

Connection::~Connection() {
    if (estado_->abierta && estado_->backend) {
        try { estado_->backend->Cerrar(); } catch (...) {}
        estado_->abierta = false;
    }
}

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
    e.abierta = true;
    if (e.aislamiento != adXactReadCommitted) e.Proveedor([&] { b->NivelAislamiento(e.aislamiento); });
}

void Connection::Close() {
    auto& e = *estado_;
    if (!e.abierta) Lanza(err::ObjetoCerrado, QStringLiteral("No se permite la operación cuando el objeto está cerrado."));
    auto* b = e.backend.get();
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
QString Connection::Provider() const { return CadenaConexion(estado_->cadenaTexto).Valor("Provider"); }
int Connection::CommandTimeout() const { return estado_->timeout; }
void Connection::setCommandTimeout(int s) { estado_->timeout = s; }
int Connection::ConnectionTimeout() const { return estado_->timeoutConexion; }
void Connection::setConnectionTimeout(int s) { estado_->timeoutConexion = s; }
int Connection::CursorLocation() const { return estado_->ubicacion; }
void Connection::setCursorLocation(int u) { estado_->ubicacion = u; }
long Connection::IsolationLevel() const { return estado_->aislamiento; }
void Connection::setIsolationLevel(long n) {
    estado_->aislamiento = n;
    if (estado_->abierta && estado_->backend) estado_->Proveedor([&] { estado_->backend->NivelAislamiento(n); });
}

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
    e.errores.Clear();
    auto* b = e.backend.get();
    Resultado r = e.Proveedor([&] {
        b->Antes(Operacion::Ejecutar);
        return b->Ejecutar(sql, e.timeout);
    });
    for (const auto& a : r.Avisos) e.errores.Append(a);
    if (recordsAffected) *recordsAffected = r.RegistrosAfectados;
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
    return ++e.nivelTransaccion;
}

void Connection::CommitTrans() {
    auto& e = *estado_;
    e.Usable();
    e.Proveedor([&] {
        e.backend->Antes(Operacion::ConfirmarTransaccion);
        e.backend->ConfirmarTransaccion();
    });
    if (e.nivelTransaccion > 0) --e.nivelTransaccion;
}

void Connection::RollbackTrans() {
    auto& e = *estado_;
    e.Usable();
    e.Proveedor([&] {
        e.backend->Antes(Operacion::DeshacerTransaccion);
        e.backend->DeshacerTransaccion();
    });
    if (e.nivelTransaccion > 0) --e.nivelTransaccion;
}

Errors& Connection::errors() { return estado_->errores; }
const Errors& Connection::errors() const { return estado_->errores; }

namespace {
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
        const QVariant tr = restricciones.size() > 2 ? restricciones[2] : QVariant();
        if (!EsVacio(tr)) {
            tablas << tr.toString().trimmed();
        } else {
            for (const auto& t : e.Proveedor([&] { b->Antes(Operacion::Esquema); return b->Tablas(); })) tablas << t.Nombre;
        }
        if (catalogoOk) {
            for (const auto& t : tablas) {
                const auto cols = e.Proveedor([&] {
                    b->Antes(Operacion::Esquema);
                    return b->Columnas(t);
                });
                int pos = 0;
                for (const auto& c : cols) {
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
        Lanza(err::ArgumentoInvalido, QStringLiteral("Tipo de esquema no admitido: %1").arg(schema));
    }
    auto rs = std::make_unique<Recordset>();
    rs->AbrirResultado(std::move(r), estado_, QStringLiteral("OpenSchema(%1)").arg(schema));
    return rs;
}

TipoBackend Connection::Tipo() const {
    if (estado_->backend) return estado_->backend->Tipo();
    return TipoDeCadena(CadenaConexion(estado_->cadenaTexto));
}

const Dialecto& Connection::Dialect() const {
    if (estado_->backend) return estado_->backend->Dialect();
    auto tipo = Tipo();
    if (!estado_->dialecto || estado_->dialecto->Tipo() != tipo) estado_->dialecto = CrearDialecto(tipo);
    return *estado_->dialecto;
}

ConexionBackend* Connection::Backend() const { return estado_->backend.get(); }

// ---- Recordset ---------------------------------------------------------------------------

struct EstadoRecordset {
    bool abierto = false;
    QString source;
    int cursor = adOpenForwardOnly;
    int bloqueo = adLockReadOnly;
    std::shared_ptr<EstadoConexion> conexion;
    std::unique_ptr<Connection> propia;   // opened from a connection string
    QVector<Columna> columnas;
    // Names by the hash of their folded form -> first index (-1: two names share
    // the hash), built at the first look-up. Callers look up by name for every
    // value they read, so the look-up neither allocates nor folds a copy.
    QHash<size_t, int> indice;
    bool indexado = false;
    bool fueraDelIndice = false;          // a name the hash could not take: misses are checked one by one
    QVector<QVariant> valores;            // row after row
    std::shared_ptr<const FilasDiferidas> diferidas;   // read-only results kept compact
    QVector<bool> borrada;
    int filas = 0;
    int pos = -1;                         // -1 BOF, filas EOF
    int modo = adEditNone;
    QVector<QVariant> edicion;
    QVector<bool> cambiado;
    // updatable single-table statements
    bool actualizable = false;
    QString tabla;
    QStringList claves;                    // key columns (base names)
    QStringList autoinc;

    int nc() const { return int(columnas.size()); }
    int vivas = 0;                        // rows not deleted
    bool Vacio() const { return vivas == 0; }
    int RecordCountReal() const { return vivas; }
    void Abierto() const {
        if (!abierto) Lanza(err::ObjetoCerrado, QStringLiteral("No se permite la operación cuando el objeto está cerrado."));
    }
    void Actual() const {
        Abierto();
        if (modo == adEditAdd) return;
        if (pos < 0 || pos >= filas || borrada[pos])
            Lanza(err::SinRegistroActual, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó. La operación solicitada requiere un registro actual."));
    }
    // Most readers go by position: the names are indexed only when asked for.
    void Reindexar() {
        indice.clear();
        indexado = false;
        fueraDelIndice = false;
        if (vistos)
            for (size_t i = 0; i < kVistos; ++i) vistos[i].indice = -1;
    }
    // Names looked up lately, by where the caller's text lies: a literal is
    // always at one address, so a name read on every row is found by one
    // comparison with its own copy, its text never folded nor hashed again.
    // Two places per address hash; the table is made once look-ups repeat.
    struct Visto {
        QString texto;
        int indice = -1;
    };
    static constexpr size_t kVistos = 128;
    std::unique_ptr<Visto[]> vistos;
    static bool Coincide(const Visto& v, const QString& nombre) {
        return v.indice >= 0 && v.texto.size() == nombre.size() &&
               std::memcmp(v.texto.constData(), nombre.constData(), size_t(nombre.size()) * sizeof(QChar)) == 0;
    }
    int busquedas = 0;
    int BuscarVisto(const QString& nombre) {
        if (!vistos) {
            // A recordset read by name a few times only never pays for the table.
            if (++busquedas <= 64) return Buscar(nombre);
            vistos.reset(new Visto[kVistos]);
        }
        const size_t k = size_t((quint64(quintptr(nombre.constData())) * 0x9E3779B97F4A7C15ULL) >> 57);   // 0..127
        Visto& a = vistos[k];
        if (Coincide(a, nombre)) return a.indice;
        Visto& b = vistos[(k + 1) % kVistos];
        if (Coincide(b, nombre)) return b.indice;
        const int i = Buscar(nombre);
        if (i >= 0) {
            Visto& v = a.indice < 0 || b.indice >= 0 ? a : b;
            v.texto = QString(nombre.constData(), nombre.size());   // its own copy: the caller's text may change
            v.indice = i;
        }
        return i;
    }
    // Hash of a name trimmed and case-folded, as the names compare; false for
    // a name outside the basic plane (looked up the slow way).
    static bool HashNombre(QStringView n, size_t& h) {
        h = 1469598103934665603ULL;
        for (const QChar c : n.trimmed()) {
            if (c.isSurrogate()) return false;
            const char16_t u = c.unicode() < 0x80 ? char16_t(c.unicode() | ((c.unicode() - 'A' < 26u) ? 0x20 : 0))
                                                   : c.toCaseFolded().unicode();
            h = (h ^ u) * 1099511628211ULL;
        }
        return true;
    }
    // Index of a column by name (case-insensitive, blanks around ignored); -1 when absent.
    int Buscar(QStringView nombre) {
        if (!indexado) {
            for (int i = 0; i < columnas.size(); ++i) {
                size_t h = 0;
                if (!HashNombre(columnas[i].Nombre, h)) {
                    fueraDelIndice = true;
                    continue;
                }
                auto it = indice.find(h);
                if (it == indice.end()) indice.insert(h, i);
                else if (*it >= 0 && !Igual(columnas[*it].Nombre, columnas[i].Nombre)) *it = -1;
            }
            indexado = true;
        }
        size_t h = 0;
        if (!HashNombre(nombre, h)) return Lineal(nombre);
        const auto it = indice.constFind(h);
        if (it == indice.constEnd()) return fueraDelIndice ? Lineal(nombre) : -1;
        if (*it >= 0 && Igual(columnas[*it].Nombre, nombre)) return *it;
        return Lineal(nombre);   // two names of one hash, or another name of its hash
    }
    int Lineal(QStringView nombre) const {
        for (int i = 0; i < columnas.size(); ++i)
            if (Igual(columnas[i].Nombre, nombre)) return i;
        return -1;
    }
    static bool Igual(QStringView a, QStringView b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }
};

namespace {

// The one table of a single-table SELECT, from the result's base columns or
// the statement text; empty when the statement reads several tables.
QString TablaUnica(const QVector<Columna>& cols, const QString& sql) {
    QString tabla;
    bool varias = false;
    for (const auto& c : cols) {
        if (c.Tabla.isEmpty()) continue;
        if (tabla.isEmpty()) tabla = c.Tabla;
        else if (tabla.compare(c.Tabla, Qt::CaseInsensitive) != 0) varias = true;
    }
    if (varias) return QString();
    static const QRegularExpression joins(QStringLiteral("\\bJOIN\\b"), QRegularExpression::CaseInsensitiveOption);
    if (sql.contains(joins)) return QString();
    if (!tabla.isEmpty()) return tabla;
    static const QRegularExpression desde(
        QStringLiteral("\\bFROM\\s+(?:\\[?dbo\\]?\\.)?\\[?([A-Za-z_#][A-Za-z0-9_$#]*)\\]?\\s*(?:WITH\\s*\\([^)]*\\)\\s*)?(,)?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = desde.match(sql);
    if (!m.hasMatch() || !m.captured(2).isEmpty()) return QString();
    return m.captured(1);
}

QString SinCorchetes(const QString& s) {
    QString t = s.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) t = t.mid(1, t.size() - 2);
    return t;
}

}  // namespace

Recordset::Recordset() : d_(std::make_unique<EstadoRecordset>()) {}
Recordset::~Recordset() = default;

void Recordset::AbrirResultado(Resultado r, std::shared_ptr<EstadoConexion> conexion, const QString& source) {
    auto& d = *d_;
    if (d.abierto) Lanza(err::ObjetoAbierto, QStringLiteral("No se permite la operación cuando el objeto está abierto."));
    d.conexion = std::move(conexion);
    d.source = source;
    d.cursor = adOpenStatic;
    d.bloqueo = adLockReadOnly;
    d.columnas = std::move(r.Columnas);
    d.valores = std::move(r.Valores);
    d.diferidas = std::move(r.Diferidas);
    d.filas = d.diferidas ? d.diferidas->Filas() : (d.columnas.isEmpty() ? 0 : int(d.valores.size() / d.columnas.size()));
    d.borrada = QVector<bool>(d.filas, false);
    d.vivas = d.filas;
    d.pos = d.filas > 0 ? 0 : -1;
    if (d.filas == 0) d.pos = 0;  // BOF and EOF both true: pos == filas == 0
    d.modo = adEditNone;
    d.actualizable = false;
    d.tabla.clear();
    d.claves.clear();
    d.Reindexar();
    d.abierto = true;
}

void Recordset::Open(const QString& source, Connection& activeConnection, int cursorType, int lockType, long) {
    auto& d = *d_;
    if (d.abierto) Lanza(err::ObjetoAbierto, QStringLiteral("No se permite la operación cuando el objeto está abierto."));
    if (cursorType < adOpenForwardOnly || cursorType > adOpenStatic || lockType < adLockReadOnly || lockType > adLockBatchOptimistic)
        Lanza(err::ArgumentoInvalido, QStringLiteral("Los argumentos son del tipo incorrecto, están fuera del intervalo aceptable o están en conflicto con los demás."));
    auto estado = activeConnection.Estado();
    estado->Usable();
    auto* b = estado->backend.get();
    Resultado r = estado->Proveedor([&] {
        b->Antes(Operacion::AbrirRecordset);
        return b->Ejecutar(source, estado->timeout);
    });
    for (const auto& a : r.Avisos) estado->errores.Append(a);
    if (!r.ConFilas) {
        // A statement without rows leaves the recordset closed, as the platform does.
        return;
    }
    AbrirResultado(std::move(r), estado, source);
    d.cursor = cursorType;
    d.bloqueo = lockType;
    if (lockType != adLockReadOnly) {
        if (d.diferidas) {   // rows that will change are kept as values
            d.valores.reserve(qsizetype(d.filas) * d.nc());
            for (int f = 0; f < d.filas; ++f)
                for (int c = 0; c < d.nc(); ++c) d.valores.append(d.diferidas->Valor(f, c));
            d.diferidas.reset();
        }
        d.tabla = TablaUnica(d.columnas, source);
        if (!d.tabla.isEmpty()) {
            d.actualizable = true;
            for (auto& c : d.columnas) {
                if (c.ColumnaBase.isEmpty() && c.Tabla.isEmpty()) c.ColumnaBase = c.Nombre;
            }
            try {
                const auto esquema = b->Columnas(SinCorchetes(d.tabla));   // a failure here is not the caller's
                for (const auto& c : esquema) {
                    if (c.Clave) d.claves << c.Nombre;
                    if (c.AutoIncremento) d.autoinc << c.Nombre;
                }
                for (auto& c : d.columnas) {
                    for (const auto& s : esquema)
                        if (s.AutoIncremento && s.Nombre.compare(c.ColumnaBase, Qt::CaseInsensitive) == 0) c.AutoIncremento = true;
                }
            } catch (const rt::ErrorEjecucion&) {
                // without schema the row is found by all its original values
            }
        }
    }
}

void Recordset::Open(const QString& source, const QString& connectionString, int cursorType, int lockType, long options) {
    if (d_->abierto) Lanza(err::ObjetoAbierto, QStringLiteral("No se permite la operación cuando el objeto está abierto."));
    auto c = std::make_unique<Connection>();
    c->Open(connectionString);
    Open(source, *c, cursorType, lockType, options);
    d_->propia = std::move(c);
}

void Recordset::Close() {
    auto& d = *d_;
    d.Abierto();
    if (d.conexion && d.conexion->backend) d.conexion->backend->Antes(Operacion::CerrarRecordset);
    if (d.modo != adEditNone)
        Lanza(err::ContextoNoPermitido, QStringLiteral("La operación solicitada por la aplicación no se permite en este contexto."));
    d.abierto = false;
    d.columnas.clear();
    d.valores.clear();
    d.diferidas.reset();
    d.borrada.clear();
    d.Reindexar();
    d.filas = 0;
    d.vivas = 0;
    d.pos = -1;
    d.actualizable = false;
    d.claves.clear();
    d.autoinc.clear();
    d.conexion.reset();
    if (d.propia) {
        try { d.propia->Close(); } catch (...) {}
        d.propia.reset();
    }
}

int Recordset::State() const { return d_->abierto ? adStateOpen : adStateClosed; }
QString Recordset::Source() const { return d_->source; }
int Recordset::CursorType() const { return d_->cursor; }
int Recordset::LockType() const { return d_->bloqueo; }
int Recordset::EditMode() const { return d_->modo; }

bool Recordset::Bof() const {
    d_->Abierto();
    return d_->pos < 0 || d_->Vacio();
}

bool Recordset::Eof() const {
    d_->Abierto();
    return d_->pos >= d_->filas || d_->Vacio();
}

namespace {
void GuardarPendiente(Recordset& rs) {
    if (rs.EditMode() != adEditNone) rs.Update();
}
}  // namespace

void Recordset::MoveFirst() {
    auto& d = *d_;
    d.Abierto();
    GuardarPendiente(*this);
    int p = 0;
    while (p < d.filas && d.borrada[p]) ++p;
    d.pos = p;
}

void Recordset::MoveLast() {
    auto& d = *d_;
    d.Abierto();
    GuardarPendiente(*this);
    int p = d.filas - 1;
    while (p >= 0 && d.borrada[p]) --p;
    d.pos = p < 0 ? d.filas : p;
}

void Recordset::MoveNext() {
    auto& d = *d_;
    d.Abierto();
    GuardarPendiente(*this);
    if (d.pos >= d.filas)
        Lanza(err::SinRegistroActual, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó. La operación solicitada requiere un registro actual."));
    int p = d.pos + 1;
    while (p < d.filas && d.borrada[p]) ++p;
    d.pos = p;
}

void Recordset::MovePrevious() {
    auto& d = *d_;
    d.Abierto();
    GuardarPendiente(*this);
    if (d.pos < 0 || d.filas == 0)
        Lanza(err::SinRegistroActual, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó. La operación solicitada requiere un registro actual."));
    int p = d.pos - 1;
    while (p >= 0 && d.borrada[p]) --p;
    d.pos = p;
}

void Recordset::Move(long n) {
    if (n == 0) return;
    for (long i = 0; i < (n > 0 ? n : -n); ++i) {
        if (n > 0) { if (Eof()) break; MoveNext(); }
        else { if (Bof()) break; MovePrevious(); }
    }
}

long Recordset::RecordCount() const {
    d_->Abierto();
    return d_->RecordCountReal();
}

long Recordset::AbsolutePosition() const {
    const auto& d = *d_;
    d.Abierto();
    if (d.pos < 0 || d.pos >= d.filas || d.borrada[d.pos]) return -1;
    long n = 0;
    for (int i = 0; i <= d.pos; ++i) if (!d.borrada[i]) ++n;
    return n;
}

db::Fields Recordset::Fields() { return db::Fields(this); }

int Fields::Count() const {
    rs_->d_->Abierto();
    return rs_->d_->nc();
}

Field Fields::Item(int i) const {
    auto& d = *rs_->d_;
    d.Abierto();
    if (i < 0 || i >= d.nc())
        Lanza(err::ItemNoEncontrado, QStringLiteral("No se encontró el elemento en la colección que corresponde al nombre o número de referencia solicitado."));
    return Field(rs_, i);
}

Field Fields::Item(const QString& nombre) const {
    auto& d = *rs_->d_;
    d.Abierto();
    const int i = d.BuscarVisto(nombre);
    if (i < 0)
        Lanza(err::ItemNoEncontrado, QStringLiteral("No se encontró el elemento en la colección que corresponde al nombre o número de referencia solicitado. (%1)").arg(nombre));
    return Field(rs_, i);
}

QString Field::Name() const { return rs_->d_->columnas[i_].Nombre; }
int Field::Type() const { return rs_->d_->columnas[i_].Tipo; }
long Field::DefinedSize() const { return rs_->d_->columnas[i_].Tamano; }

QVariant Field::Value() const {
    auto& d = *rs_->d_;
    d.Actual();
    if (d.modo != adEditNone) return d.edicion[i_];
    if (d.diferidas) return d.diferidas->Valor(d.pos, i_);
    return d.valores[qsizetype(d.pos) * d.nc() + i_];
}

QVariant Field::OriginalValue() const {
    auto& d = *rs_->d_;
    d.Actual();
    if (d.modo == adEditAdd) return rt::Null();
    if (d.diferidas) return d.diferidas->Valor(d.pos, i_);
    return d.valores[qsizetype(d.pos) * d.nc() + i_];
}

long Field::ActualSize() const {
    const QVariant v = Value();
    if (rt::IsNull(v) || rt::IsEmpty(v)) return 0;
    if (v.typeId() == QMetaType::QByteArray) return long(v.toByteArray().size());
    if (v.typeId() == QMetaType::QString) return long(v.toString().size());
    return DefinedSize();
}

bool Field::IsNull() const { return rt::IsNull(Value()); }

void Field::setValue(const QVariant& v) {
    auto& d = *rs_->d_;
    d.Actual();
    if (d.bloqueo == adLockReadOnly || !d.actualizable)
        Lanza(err::NoActualizable, QStringLiteral("El conjunto de registros actual no admite la actualización. Puede ser una limitación del proveedor o del tipo de bloqueo seleccionado."));
    if (d.modo == adEditNone) {
        d.edicion = d.valores.mid(qsizetype(d.pos) * d.nc(), d.nc());
        d.cambiado = QVector<bool>(d.nc(), false);
        d.modo = adEditInProgress;
    }
    d.edicion[i_] = rt::IsEmpty(v) ? rt::Null() : v;
    d.cambiado[i_] = true;
}

void Recordset::AddNew() {
    auto& d = *d_;
    d.Abierto();
    if (d.bloqueo == adLockReadOnly || !d.actualizable)
        Lanza(err::NoActualizable, QStringLiteral("El conjunto de registros actual no admite la actualización. Puede ser una limitación del proveedor o del tipo de bloqueo seleccionado."));
    GuardarPendiente(*this);
    d.edicion = QVector<QVariant>(d.nc(), rt::Null());
    d.cambiado = QVector<bool>(d.nc(), false);
    d.modo = adEditAdd;
}

void Recordset::CancelUpdate() {
    auto& d = *d_;
    d.Abierto();
    d.modo = adEditNone;
    d.edicion.clear();
    d.cambiado.clear();
}

namespace {

bool EsBinario(int tipo) { return tipo == adBinary || tipo == adVarBinary || tipo == adLongVarBinary; }
bool EsLargo(int tipo) { return tipo == adLongVarChar || tipo == adLongVarWChar || EsBinario(tipo); }

}  // namespace

// The WHERE that finds the current row again: its key columns, or all its
// comparable original values when the table has no key.
static QString CondicionFila(EstadoRecordset& d, const Dialecto& dia, QVector<QVariant>& params) {
    QStringList partes;
    const int base = d.pos * d.nc();
    auto agrega = [&](int i) {
        const auto& c = d.columnas[i];
        const QString nombre = dia.CitarNombre(c.ColumnaBase.isEmpty() ? c.Nombre : c.ColumnaBase);
        const QVariant& v = d.valores[base + i];
        if (rt::IsNull(v) || rt::IsEmpty(v)) {
            partes << nombre + QStringLiteral(" IS NULL");
        } else {
            partes << nombre + QStringLiteral(" = ?");
            params << v;
        }
    };
    QVector<int> claves;
    for (const QString& k : d.claves) {
        int hallada = -1;
        for (int i = 0; i < d.nc(); ++i) {
            const auto& c = d.columnas[i];
            if ((c.ColumnaBase.isEmpty() ? c.Nombre : c.ColumnaBase).compare(k, Qt::CaseInsensitive) == 0) { hallada = i; break; }
        }
        if (hallada < 0) { claves.clear(); break; }
        claves << hallada;
    }
    if (!d.claves.isEmpty() && !claves.isEmpty()) {
        for (int i : claves) agrega(i);
    } else {
        for (int i = 0; i < d.nc(); ++i) {
            const auto& c = d.columnas[i];
            if (EsLargo(c.Tipo) || (c.ColumnaBase.isEmpty() && !c.Tabla.isEmpty())) continue;
            agrega(i);
        }
    }
    return partes.join(QStringLiteral(" AND "));
}

void Recordset::Update() {
    auto& d = *d_;
    d.Abierto();
    if (d.modo == adEditNone) return;
    auto estado = d.conexion;
    estado->Usable();
    auto* b = estado->backend.get();
    const Dialecto& dia = b->Dialect();
    const QString tabla = dia.CitarNombre(SinCorchetes(d.tabla));
    QVector<QVariant> params;
    QString sql;
    auto nombreBase = [&](int i) {
        const auto& c = d.columnas[i];
        return dia.CitarNombre(c.ColumnaBase.isEmpty() ? c.Nombre : c.ColumnaBase);
    };
    if (d.modo == adEditAdd) {
        QStringList cols, marcas;
        for (int i = 0; i < d.nc(); ++i) {
            if (!d.cambiado[i]) continue;
            cols << nombreBase(i);
            marcas << QStringLiteral("?");
            params << d.edicion[i];
        }
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tabla)
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, cols.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (int i = 0; i < d.nc(); ++i) {
            if (!d.cambiado[i]) continue;
            sets << nombreBase(i) + QStringLiteral(" = ?");
            params << d.edicion[i];
        }
        if (sets.isEmpty()) { CancelUpdate(); return; }
        const QString donde = CondicionFila(d, dia, params);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(tabla, sets.join(QStringLiteral(", ")), donde);
    }
    Resultado r = estado->Proveedor([&] {
        b->Antes(Operacion::Actualizar);
        return b->EjecutarParametros(sql, params);
    });
    if (d.modo == adEditInProgress && r.RegistrosAfectados == 0)
        throw ErrorDe(Error{-2147217864, QStringLiteral("No se encuentra la fila para su actualización. Algunos valores pueden haber cambiado desde la última lectura."), QString(), 0, QStringLiteral("ADODB")});
    if (d.modo == adEditAdd) {
        // The identity the database gave the new row.
        for (int i = 0; i < d.nc(); ++i) {
            if (d.columnas[i].AutoIncremento && !d.cambiado[i]) {
                const QVariant id = estado->Proveedor([&] { return b->UltimaIdentidad(); });
                if (!rt::IsNull(id)) d.edicion[i] = id;
            }
        }
        d.valores += d.edicion;
        d.borrada.append(false);
        d.filas += 1;
        d.vivas += 1;
        d.pos = d.filas - 1;
    } else {
        for (int i = 0; i < d.nc(); ++i) d.valores[qsizetype(d.pos) * d.nc() + i] = d.edicion[i];
    }
    d.modo = adEditNone;
    d.edicion.clear();
    d.cambiado.clear();
}

void Recordset::Delete() {
    auto& d = *d_;
    d.Actual();
    if (d.bloqueo == adLockReadOnly || !d.actualizable)
        Lanza(err::NoActualizable, QStringLiteral("El conjunto de registros actual no admite la actualización. Puede ser una limitación del proveedor o del tipo de bloqueo seleccionado."));
    if (d.modo == adEditAdd) { CancelUpdate(); return; }
    d.modo = adEditNone;
    auto estado = d.conexion;
    estado->Usable();
    auto* b = estado->backend.get();
    const Dialecto& dia = b->Dialect();
    QVector<QVariant> params;
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(dia.CitarNombre(SinCorchetes(d.tabla)), CondicionFila(d, dia, params));
    Resultado r = estado->Proveedor([&] {
        b->Antes(Operacion::Borrar);
        return b->EjecutarParametros(sql, params);
    });
    if (r.RegistrosAfectados == 0)
        throw ErrorDe(Error{-2147217864, QStringLiteral("No se encuentra la fila para su eliminación. Algunos valores pueden haber cambiado desde la última lectura."), QString(), 0, QStringLiteral("ADODB")});
    d.borrada[d.pos] = true;
    d.vivas -= 1;
}

}  // namespace db
