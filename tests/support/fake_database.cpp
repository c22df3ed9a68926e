/*
 * Provides a scripted database backend for tests. BaseFalsa holds canned answers matched by
 * case-insensitive regular expressions on the SQL, queued failures per operation, pending
 * warnings, and a shared record of every call. BackendFalso, built by CrearBackendFalso, reads and
 * updates that shared object, so the test can keep its own pointer and inspect what was run.
 * UsarBaseFalsa keeps a factory that builds such a backend for any connection string.
 */
#include "fake_database.h"

namespace prueba {

// Prepending makes the latest registration win, because Responde takes the first match. For
// example, Responder("SELECT", A) followed by Responder("FROM X", B) answers "SELECT * FROM X"
// with B and other SELECTs with A.
void BaseFalsa::Responder(const QString& patron, db::Resultado r) {
    respuestas.prepend({QRegularExpression(patron, QRegularExpression::CaseInsensitiveOption), std::move(r)});
}

// The answer carries only an affected-row count, for UPDATE or DELETE statements whose callers
// check how many rows changed.
void BaseFalsa::ResponderAfectados(const QString& patron, long afectados) {
    db::Resultado r;
    r.RegistrosAfectados = afectados;
    Responder(patron, r);
}

// A negative Number marks a provider error: Antes throws db::ErrorProveedor built from the single
// entry. Any other Number throws the runtime error itself. The failure fires on the next veces
// calls of that operation.
void BaseFalsa::FallarEn(db::Operacion op, const rt::ErrorEjecucion& e, int veces) {
    fallas.push_back({op, e.Number < 0 ? QVector<db::Error>{db::EntradaDe(e)} : QVector<db::Error>{}, e, e.Number < 0, veces});
}

// Entries passed directly always fail as a provider error. The stored runtime error comes from the
// first entry, or from a default entry when the list is empty.
void BaseFalsa::FallarEn(db::Operacion op, const QVector<db::Error>& entradas, int veces) {
    fallas.push_back({op, entradas, db::ErrorDe(entradas.value(0)), true, veces});
}

// This mimics a dropped network link, with SQL state 08S01, on the chosen operation.
void BaseFalsa::PerderConexion(db::Operacion op, int veces) {
    FallarEn(op, rt::ErrorEjecucion(db::err::Fallo,
                                    QStringLiteral("[DBNETLIB][ConnectionWrite (send()).]Error general de red. Consulte la documentación de la red."),
                                    QStringLiteral("Microsoft OLE DB Provider for SQL Server"), 11, QStringLiteral("08S01")),
             veces);
}

// Opening fails as if the connection object were still open.
void BaseFalsa::YaAbierta(int veces) {
    FallarEn(db::Operacion::Abrir, rt::ErrorEjecucion(db::err::ObjetoAbierto,
                                                      QStringLiteral("No se permite la operación cuando el objeto está abierto."),
                                                      QStringLiteral("ADODB.Connection")),
             veces);
}

// Closing a recordset fails as if an edit were still pending.
void BaseFalsa::EdicionPendiente(int veces) {
    FallarEn(db::Operacion::CerrarRecordset,
             rt::ErrorEjecucion(db::err::ContextoNoPermitido,
                                QStringLiteral("La operación solicitada por la aplicación no se permite en este contexto."),
                                QStringLiteral("ADODB.Recordset")),
             veces);
}

// With aviso set, the truncation is attached as a warning to the result of the next statement that
// reaches Responde. Without it, the next Ejecutar (or AbrirRecordset) throws it.
void BaseFalsa::Truncado(bool aviso) {
    db::Error e{-2147217833, QStringLiteral("Los datos de cadena o binarios se truncarían."), QStringLiteral("22001"),
                db::err::NativoTruncado, QStringLiteral("Microsoft OLE DB Provider for SQL Server")};
    if (aviso) avisosPendientes << e;
    else FallarEn(db::Operacion::Ejecutar, QVector<db::Error>{e});
}

// Both this and Restriccion raise the same integrity error number and SQL state 23000. Only the
// native code and text tell a duplicate key apart from a foreign key conflict.
void BaseFalsa::Duplicado() {
    FallarEn(db::Operacion::Ejecutar,
             QVector<db::Error>{{db::err::Integridad,
                                 QStringLiteral("Infracción de la restricción PRIMARY KEY. No se puede insertar una clave duplicada."),
                                 QStringLiteral("23000"), db::err::NativoDuplicado, QStringLiteral("Microsoft OLE DB Provider for SQL Server")}});
}

void BaseFalsa::Restriccion() {
    FallarEn(db::Operacion::Ejecutar,
             QVector<db::Error>{{db::err::Integridad,
                                 QStringLiteral("Conflicto de la instrucción con la restricción FOREIGN KEY."),
                                 QStringLiteral("23000"), db::err::NativoRestriccion, QStringLiteral("Microsoft OLE DB Provider for SQL Server")}});
}

// Column types and sizes are inferred from the first row only. Any other value type, and every
// column when there are no rows, keeps the default type with size 255. Values are stored row after
// row, and short rows are padded with Null. For example, columns {A, B} with rows {{1, "x"}, {2}}
// give A as adInteger size 4, B as default size 255, and values 1, "x", 2, Null.
db::Resultado BaseFalsa::Filas(const QStringList& columnas, const QVector<QVariantList>& filas) {
    db::Resultado r;
    r.ConFilas = true;
    for (int i = 0; i < columnas.size(); ++i) {
        db::Columna c;
        c.Nombre = columnas[i];
        c.Tamano = 255;
        if (!filas.isEmpty() && i < filas[0].size()) {
            const QVariant& v = filas[0][i];
            switch (v.typeId()) {
                case QMetaType::Int: c.Tipo = db::adInteger; c.Tamano = 4; break;
                case QMetaType::LongLong: c.Tipo = db::adBigInt; c.Tamano = 8; break;
                case QMetaType::Double: c.Tipo = db::adDouble; c.Tamano = 8; break;
                case QMetaType::Bool: c.Tipo = db::adBoolean; c.Tamano = 2; break;
                case QMetaType::QDateTime: case QMetaType::QDate: c.Tipo = db::adDBTimeStamp; c.Tamano = 16; break;
                case QMetaType::QByteArray: c.Tipo = db::adLongVarBinary; c.Tamano = 2147483647; break;
                default: break;
            }
        }
        r.Columnas << c;
    }
    for (const auto& f : filas) {
        for (int i = 0; i < columnas.size(); ++i) r.Valores << (i < f.size() ? f[i] : rt::Null());
    }
    return r;
}

namespace {

// Every call is logged in the shared registro: opens, closes, transaction steps, statements with
// their parameters, and affected counts.
class BackendFalso : public db::ConexionBackend {
public:
    explicit BackendFalso(std::shared_ptr<BaseFalsa> b) : base_(std::move(b)), dialecto_(db::CrearDialecto(base_->tipo)) {}
    db::TipoBackend Tipo() const override { return base_->tipo; }
    const db::Dialecto& Dialect() const override { return *dialecto_; }
    // The password is ignored; only the connection text and the user are recorded.
    void Abrir(const db::CadenaConexion& c, const QString& usuario, const QString&) override {
        base_->registro->cadenas << c.Texto();
        base_->registro->usuarios << usuario;
        abierta_ = true;
        base_->registro->aperturas++;
    }
    void Cerrar() override { abierta_ = false; base_->registro->cierres++; }
    bool Abierta() const override { return abierta_; }
    db::Resultado Ejecutar(const QString& sql, int) override { return Responde(sql, {}); }
    db::Resultado EjecutarParametros(const QString& sql, const QVector<QVariant>& p) override { return Responde(sql, p); }
    void IniciarTransaccion() override { base_->registro->transacciones << QStringLiteral("BeginTrans"); }
    void ConfirmarTransaccion() override { base_->registro->transacciones << QStringLiteral("CommitTrans"); }
    void DeshacerTransaccion() override { base_->registro->transacciones << QStringLiteral("RollbackTrans"); }
    QVector<Tabla> Tablas() override { return base_->tablas; }
    // Lookup uses the upper-cased table name, so keys in columnas must be stored in upper case. An
    // unknown table gives an empty list.
    QVector<ColumnaEsquema> Columnas(const QString& t) override { return base_->columnas.value(t.toUpper()); }
    QVariant UltimaIdentidad() override { return base_->ultimaIdentidad; }
    QString Catalogo() const override { return base_->catalogo; }
    void CambiarCatalogo(const QString& n) override { base_->catalogo = n; }
    // Runs before each operation and throws the first queued failure that matches. A failure
    // queued for Ejecutar also fires on AbrirRecordset. Each throw uses up one of its veces, and
    // the entry is dropped once the count reaches zero, so veces 2 fails exactly two calls.
    void Antes(db::Operacion op) override {
        for (auto it = base_->fallas.begin(); it != base_->fallas.end(); ++it) {
            const bool sentencia = it->op == db::Operacion::Ejecutar && op == db::Operacion::AbrirRecordset;
            if (it->op != op && !sentencia) continue;
            BaseFalsa::Falla f = *it;
            if (--it->veces <= 0) base_->fallas.erase(it);
            if (f.proveedor) throw db::ErrorProveedor(f.entradas);
            throw f.error;
        }
    }

private:
    // Without a matching pattern, the answer is an empty result with afectadosPorDefecto rows
    // affected. Pending warnings go to this statement only and are then cleared.
    db::Resultado Responde(const QString& sql, const QVector<QVariant>& p) {
        auto& reg = *base_->registro;
        reg.sentencias << sql;
        reg.parametros << p;
        db::Resultado r;
        r.RegistrosAfectados = base_->afectadosPorDefecto;
        for (const auto& resp : base_->respuestas) {
            if (resp.patron.match(sql).hasMatch()) { r = resp.r; break; }
        }
        r.Avisos += base_->avisosPendientes;
        base_->avisosPendientes.clear();
        reg.afectados << r.RegistrosAfectados;
        return r;
    }
    std::shared_ptr<BaseFalsa> base_;
    std::unique_ptr<db::Dialecto> dialecto_;
    bool abierta_ = false;
};

}  // namespace

// The backend shares ownership of the BaseFalsa, so the script and the record stay valid even
// after the test's own pointer goes away.
std::unique_ptr<db::ConexionBackend> CrearBackendFalso(std::shared_ptr<BaseFalsa> base) {
    return std::make_unique<BackendFalso>(std::move(base));
}

// The lambda captures the shared pointer, so every backend the factory builds works on the same
// BaseFalsa.
UsarBaseFalsa::UsarBaseFalsa(std::shared_ptr<BaseFalsa> base)
    : sustituto_(std::make_shared<FabricaDe>([base](const db::CadenaConexion&) { return CrearBackendFalso(base); })) {}

}  // namespace prueba
