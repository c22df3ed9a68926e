// SQLite backend: a file opened through Qt's QSQLITE driver; statements run
// through the sqlite3 handle the driver exposes, so that errors keep their
// extended codes and columns their declared types.
#include "platform/database_backend.h"
#include "platform/database_conexiones_qt.h"
#include "platform/database_sqlite_valores.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace db {

// ---- error mapping -----------------------------------------------------------------------

Error ErrorSQLite(int codigo, const QString& mensaje, const QString& sentencia) {
    Error e;
    e.Source = QStringLiteral("SQLite");
    // SQLite extended codes keep the primary code in the low byte, so SQLITE_CONSTRAINT_UNIQUE (19
    // | 8 << 8 = 2067) lands on SQLITE_CONSTRAINT (19). The inner switch still sees the full code
    // and can tell unique, not-null and other constraint failures apart.
    const int primario = codigo & 0xff;
    // Only the SQLITE_ERROR branches append the statement, trimmed. An empty statement, as passed
    // by Tablas, Columnas and CrearBaseSQLite, leaves the description as it is.
    auto conSentencia = [&](const QString& d) {
        return sentencia.isEmpty() ? d : QStringLiteral("%1 en la sentencia: %2").arg(d, sentencia.trimmed());
    };
    switch (primario) {
        case SQLITE_CONSTRAINT:
            e.Number = err::Integridad;
            e.SQLState = QStringLiteral("23000");
            switch (codigo) {
                case SQLITE_CONSTRAINT_UNIQUE:
                case SQLITE_CONSTRAINT_PRIMARYKEY:
                case SQLITE_CONSTRAINT_ROWID:
                    e.NativeError = err::NativoDuplicado;
                    e.Description = QStringLiteral("Infracción de la restricción de clave única: no se puede insertar una clave duplicada (%1).").arg(mensaje);
                    break;
                case SQLITE_CONSTRAINT_NOTNULL:
                    e.NativeError = err::NativoNulo;
                    e.Description = QStringLiteral("No se puede insertar el valor NULL en la columna (%1).").arg(mensaje);
                    break;
                default:
                    e.NativeError = err::NativoRestriccion;
                    e.Description = QStringLiteral("Conflicto con una restricción de la base de datos (%1).").arg(mensaje);
            }
            return e;
        // Busy and locked both become a timeout. They are what SQLite returns once the busy
        // timeout set in Ejecutar runs out, or at once when that timeout is zero.
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            e.Number = err::TiempoAgotado;
            e.SQLState = QStringLiteral("HYT00");
            e.Description = QStringLiteral("Tiempo de espera agotado: la base de datos está bloqueada (%1).").arg(mensaje);
            return e;
        // This description carries neither the SQLite message nor the statement.
        case SQLITE_TOOBIG:
            e.Number = -2147217833;
            e.SQLState = QStringLiteral("22001");
            e.NativeError = err::NativoTruncado;
            e.Description = QStringLiteral("Los datos de cadena o binarios se truncarían.");
            return e;
        case SQLITE_ERROR:
            // The SQLITE_ERROR kinds are told apart only by the start of SQLite's message text,
            // compared without regard to case. Any other message counts as a syntax error.
            if (mensaje.startsWith(QLatin1String("no such table"), Qt::CaseInsensitive) ||
                mensaje.startsWith(QLatin1String("no such view"), Qt::CaseInsensitive)) {
                e.Number = err::TablaInexistente;
                e.SQLState = QStringLiteral("42S02");
                e.NativeError = err::NativoSinTabla;
                e.Description = conSentencia(QStringLiteral("El nombre de objeto no es válido (%1)").arg(mensaje));
            } else if (mensaje.startsWith(QLatin1String("no such column"), Qt::CaseInsensitive)) {
                e.Number = err::ErrorSintaxis;
                e.SQLState = QStringLiteral("42S22");
                e.NativeError = err::NativoSinColumna;
                e.Description = conSentencia(QStringLiteral("El nombre de columna no es válido (%1)").arg(mensaje));
            } else {
                e.Number = err::ErrorSintaxis;
                e.SQLState = QStringLiteral("42000");
                e.NativeError = err::NativoSintaxis;
                e.Description = conSentencia(QStringLiteral("Error en el texto del comando (%1)").arg(mensaje));
            }
            return e;
        // Every other primary code keeps the full extended code as NativeError.
        default:
            e.Number = err::Fallo;
            e.SQLState = QStringLiteral("08S01");
            e.NativeError = codigo;
            e.Description = QStringLiteral("Error en la base de datos (%1).").arg(mensaje);
            return e;
    }
}

namespace {

// With a handle, both the extended code and the message come from the connection, and `rc` is used
// only when `h` is null. Callers rely on [[noreturn]] and do their cleanup before calling it.
[[noreturn]] void LanzaSQLite(sqlite3* h, int rc, const QString& sentencia) {
    const int ext = h ? sqlite3_extended_errcode(h) : rc;
    const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw ErrorDe(ErrorSQLite(ext, msg, sentencia));
}

using namespace sqlite;

// A read-only result kept as SQLite gave it (numbers inline, texts and blobs in
// one buffer); values are made when the recordset reads them.
class FilasSQLite : public FilasDiferidas {
public:
    struct Celda {
        // Texts and blobs store (block << 32 | offset) into datos_. Offsets fit in 32 bits because
        // sqlite3_column_bytes returns an int.
        qint64 v;        // integer, double bits, or block << 32 | offset of the bytes
        quint32 largo;
        quint8 tipo;
    };
    // nc_ is the column count, fixed by the declared types given here; every row adds exactly nc_
    // cells.
    explicit FilasSQLite(QVector<Declarado> d) : decl_(std::move(d)), nc_(int(decl_.size())) {}
    // Cells are stored row after row, so rows = cells / columns. A result with no columns reports
    // zero rows instead of dividing by zero.
    int Filas() const override { return nc_ ? int(total_ / nc_) : 0; }
    QVariant Valor(int fila, int col) const override { return valor(fila, col, cache_); }
    // Both readers decode the same cells and differ only in the date cache. sinZona_ is built with
    // its flag set, as CursorSQLite sets it for its own cache.
    QVariant ValorSinZona(int fila, int col) const override { return valor(fila, col, sinZona_); }
    QVariant valor(int fila, int col, CacheFechas& cache) const {
        // Cell i = fila * nc_ + col is found in block i >> 12 at slot i & 4095. Example: fila
        // 1666, col 2, nc_ 3 gives i = 5000, which is block 1, slot 904.
        const qsizetype i = qsizetype(fila) * nc_ + col;
        const Celda& c = celdas_[size_t(i >> kBitsBloque)][size_t(i & (kCeldasBloque - 1))];
        const Declarado& d = decl_[col];
        switch (c.tipo) {
            case SQLITE_INTEGER: return Convertir(c.tipo, c.v, 0, nullptr, 0, d, &cache);
            // The double was stored by copying its bits into v; memcpy restores them without a
            // type-punning cast.
            case SQLITE_FLOAT: { double x; memcpy(&x, &c.v, sizeof x); return Convertir(c.tipo, 0, x, nullptr, 0, d, &cache); }
            case SQLITE_NULL: return rt::Null();
            default: {
                auto p = reinterpret_cast<const unsigned char*>(datos_[size_t(c.v >> 32)].get()) + (c.v & 0xffffffff);
                return Convertir(c.tipo, 0, 0, p, int(c.largo), d, &cache);
            }
        }
    }
    // Copies the row the statement is on now. SQLite's column pointers stop being valid at the
    // next step, so text and blob bytes are copied here and not referenced.
    void Agregar(sqlite3_stmt* st) {
        for (int i = 0; i < nc_; ++i) {
            // A new block of 4096 cells starts whenever total_ is a multiple of 4096, including
            // the very first cell.
            if ((total_ & (kCeldasBloque - 1)) == 0) celdas_.emplace_back(new Celda[kCeldasBloque]);
            Celda& c = celdas_.back()[size_t(total_ & (kCeldasBloque - 1))];
            ++total_;
            // The type is read before any value accessor, so it reflects the stored value and not
            // a converted one.
            c = Celda{0, 0, quint8(sqlite3_column_type(st, i))};
            switch (c.tipo) {
                case SQLITE_INTEGER: c.v = sqlite3_column_int64(st, i); break;
                case SQLITE_FLOAT: { const double x = sqlite3_column_double(st, i); memcpy(&c.v, &x, sizeof x); break; }
                case SQLITE_NULL: break;
                default: {
                    const char* p = c.tipo == SQLITE_BLOB ? static_cast<const char*>(sqlite3_column_blob(st, i))
                                                          : reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                    const size_t n = size_t(sqlite3_column_bytes(st, i));
                    // A value that does not fit in the rest of the current block starts a new one,
                    // and the unused tail is left behind. Example: usado_ 65000 plus n 1000
                    // exceeds 65536, so a new block starts. A value over 64 KiB gets a block of
                    // exactly its own size.
                    if (datos_.empty() || usado_ + n > capacidad_) {
                        capacidad_ = std::max<size_t>(kBytesBloque, n);
                        datos_.emplace_back(new char[capacidad_]);
                        usado_ = 0;
                    }
                    // For an empty value nothing is copied, since the blob pointer may be null;
                    // the cell still records length 0 and the current offset.
                    if (n) memcpy(datos_.back().get() + usado_, p, n);
                    c.largo = quint32(n);
                    c.v = (qint64(datos_.size() - 1) << 32) | qint64(usado_);
                    usado_ += n;
                }
            }
        }
    }
private:
    // Fixed blocks: growing never copies what was already read.
    static constexpr int kBitsBloque = 12;
    // 4096 cells per block, so a block's slot is the low 12 bits of the cell index.
    static constexpr qsizetype kCeldasBloque = qsizetype(1) << kBitsBloque;
    static constexpr size_t kBytesBloque = 64 * 1024;   // below malloc's mmap threshold: freed blocks get reused
    QVector<Declarado> decl_;
    int nc_;
    std::vector<std::unique_ptr<Celda[]>> celdas_;
    qsizetype total_ = 0;
    std::vector<std::unique_ptr<char[]>> datos_;
    size_t usado_ = 0, capacidad_ = 0;
    // Mutable because the const readers fill the date caches while converting.
    mutable CacheFechas cache_;
    mutable CacheFechas sinZona_{{}, true};
};

// Gives each opened connection its own Qt connection name ("db-layer-0", "db-layer-1", ...). It is
// atomic so that backends opened on different threads never get the same name.
QAtomicInt contadorConexiones;

// Cursors' statements at rest, by text: a subreport's query, run once per row
// of its report, is prepared once and bound again each time.
struct SentenciasLibres {
    // Holds at most one resting statement per text.
    QHash<QByteArray, sqlite3_stmt*> libres;
    // The statement is removed from the pool, so two open cursors never share one; null is
    // returned when none rests for that text.
    sqlite3_stmt* Tomar(const QByteArray& texto) { return libres.take(texto); }
    void Dejar(const QByteArray& texto, sqlite3_stmt* st) {
        // At most 16 statements are kept. A statement past that limit, or a second one for a text
        // already resting, is finalized instead.
        if (libres.size() >= 16 || libres.contains(texto)) { sqlite3_finalize(st); return; }
        // Resetting releases the statement's read lock. Clearing the bindings means the next
        // cursor starts with no values left bound.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        libres.insert(texto, st);
    }
    // Runs when the backend drops its pool in Soltar. Cursors hold the pool only weakly, so they
    // never keep it alive past that point.
    ~SentenciasLibres() {
        for (sqlite3_stmt* st : std::as_const(libres)) sqlite3_finalize(st);
    }
};

// A statement stepped as its rows are asked for. Done, it goes back to the
// connection's resting ones; the connection finalizes it when it closes first,
// so a cursor never reads a closed database.
struct SentenciaAbierta {
    // The handle is used only to read error details when a step fails.
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    QByteArray texto;
    // Weak, so that once the connection has dropped its pool the statement is finalized rather
    // than stored.
    std::weak_ptr<SentenciasLibres> libres;
    // Can be called more than once: after the first call st is null and nothing more happens.
    void Finalizar() {
        if (!st) return;
        if (auto l = libres.lock()) l->Dejar(texto, st);
        else sqlite3_finalize(st);
        st = nullptr;
    }
    ~SentenciaAbierta() { Finalizar(); }
};

class CursorSQLite : public CursorFilas {
public:
    CursorSQLite(std::shared_ptr<SentenciaAbierta> s, QVector<Columna> columnas, QVector<Declarado> decl, QString sql)
        : s_(std::move(s)), columnas_(std::move(columnas)), decl_(std::move(decl)), sql_(std::move(sql)) {
        // Dates read through a cursor always use the conversion without zone.
        fechas_.sinZona = true;
    }
    const QVector<Columna>& Columnas() const override { return columnas_; }
    bool Siguiente(QVariantList& fila) override {
        // After the end or an error the statement may already be resting in the pool for another
        // cursor, so it is not touched again.
        if (fin_) return false;
        // A null statement here means the connection's Soltar finalized it while this cursor was
        // still open.
        if (!s_->st) throw ErrorDe(Error{err::Fallo, QStringLiteral("La conexión con la base de datos no está abierta."), QStringLiteral("08003"), 0, QStringLiteral("SQLite")});
        const int rc = sqlite3_step(s_->st);
        if (rc == SQLITE_DONE) {
            fin_ = true;
            // The statement is returned as soon as its rows run out, so the next cursor for the
            // same text can take it.
            s_->Finalizar();
            return false;
        }
        if (rc != SQLITE_ROW) {
            fin_ = true;
            s_->Finalizar();
            // The statement is handed back before the throw, so it is not left mid-step holding a
            // lock.
            LanzaSQLite(s_->h, rc, sql_);
        }
        const int n = int(decl_.size());
        fila.resize(n);
        // Unlike FilasSQLite, a cursor converts every column of each row as the row is stepped.
        for (int i = 0; i < n; ++i) fila[i] = Leer(s_->st, i, decl_[i], &fechas_);
        return true;
    }
private:
    std::shared_ptr<SentenciaAbierta> s_;
    QVector<Columna> columnas_;
    QVector<Declarado> decl_;
    QString sql_;
    CacheFechas fechas_;
    bool fin_ = false;
};

class BackendSQLite : public ConexionBackend {
public:
    explicit BackendSQLite(TipoBackend tipo) : tipo_(tipo), dialecto_(CrearDialecto(tipo)) {}
    ~BackendSQLite() override { Soltar(); }

    TipoBackend Tipo() const override { return tipo_; }
    const Dialecto& Dialect() const override { return *dialecto_; }

    // The two unnamed arguments are not used. Soltar comes first, so opening again drops the
    // previous connection and every statement of it.
    void Abrir(const CadenaConexion& c, const QString&, const QString&) override {
        Soltar();
        const QString ruta = RutaSQLite(c);
        // Only Catalogo reports this name; the file actually opened comes from RutaSQLite.
        catalogo_ = c.Valor({"Database", "Initial Catalog", "Data Source", "DBQ"}).trimmed();
        // A missing path, or a path that is not a regular file, is refused before Qt's driver can
        // create an empty database there.
        if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) {
            // Never creates a database: a wrong name must not leave an empty file behind.
            throw ErrorDe(Error{err::Fallo, QStringLiteral("No se encuentra el archivo de base de datos '%1'.").arg(ruta),
                                QStringLiteral("3024"), 3024, QStringLiteral("SQLite")});
        }
        // The database folder setting is filled only when it is still empty, so the first file
        // opened sets it.
        if (AjustesBaseDatos().carpetaBaseDatos.isEmpty()) AjustesBaseDatos().carpetaBaseDatos = QFileInfo(ruta).absolutePath();
        nombre_ = QStringLiteral("db-layer-%1").arg(contadorConexiones.fetchAndAddRelaxed(1));
        {
            // This QSqlDatabase copy lives in its own block: removeDatabase in Soltar needs every
            // copy of it gone.
            QSqlDatabase base = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre_);
            base.setDatabaseName(ruta);
            if (!base.open()) {
                const QString msg = base.lastError().text();
                // The copy is emptied before removeDatabase for the same reason.
                base = QSqlDatabase();
                QSqlDatabase::removeDatabase(nombre_);
                nombre_.clear();
                throw ErrorDe(Error{err::Fallo, QStringLiteral("No se puede abrir la base de datos '%1' (%2).").arg(ruta, msg),
                                    QStringLiteral("3051"), 3051, QStringLiteral("SQLite")});
            }
            ConexionQtTomada(this);
            const QVariant h = base.driver()->handle();
            // The QSQLITE driver exposes its connection as a QVariant holding a sqlite3*. The
            // pointer is copied only when the type name matches exactly.
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) h_ = *static_cast<sqlite3* const*>(h.data());
        }
        if (!h_) {
            // Soltar closes and removes the Qt connection that did open.
            Soltar();
            throw ErrorDe(Error{err::Fallo, QStringLiteral("El controlador SQLite no da acceso a la base."), QString(), 0, QStringLiteral("SQLite")});
        }
        RegistrarFuncionesSQLite(h_);
        // SQLite leaves foreign-key enforcement off on each new connection, so it is switched on
        // here.
        Directo("PRAGMA foreign_keys = ON");
        nivel_ = 0;
    }

    void Cerrar() override { Soltar(); }
    bool Abierta() const override { return h_ != nullptr; }

    // SQLite's transactions are serialisable; reading uncommitted rows is the one
    // level it can lower to (between connections sharing a cache).
    void NivelAislamiento(long nivel) override {
        Usable();
        // Any level up to and including adXactReadUncommitted turns reading uncommitted rows on;
        // every higher level turns it off.
        Directo(nivel <= adXactReadUncommitted ? "PRAGMA read_uncommitted = 1" : "PRAGMA read_uncommitted = 0");
    }

    Resultado Ejecutar(const QString& sql, int tiempo) override {
        Usable();
        // The timeout is given in seconds and SQLite wants milliseconds: 30 becomes 30000. Zero or
        // less removes the busy handler, so a locked database fails at once.
        sqlite3_busy_timeout(h_, tiempo > 0 ? tiempo * 1000 : 0);
        // The dialect splits and translates the batch; EsFecha tells it which columns hold dates.
        const auto sentencias = dialecto_->Preparar(sql, [this](const QString& t, const QString& c) { return EsFecha(t, c); });
        Resultado total;
        bool hayAfectados = false;
        long afectados = 0;
        for (const auto& s : sentencias) {
            switch (s.clase) {
                // Transaction statements go through the nesting counter instead of being sent as
                // text.
                case SentenciaTraducida::Iniciar: IniciarTransaccion(); continue;
                case SentenciaTraducida::Confirmar: ConfirmarTransaccion(); continue;
                case SentenciaTraducida::Deshacer: DeshacerTransaccion(); continue;
                case SentenciaTraducida::Normal: break;
            }
            // A statement that may change the schema clears both date caches, so they are read
            // again on next use.
            if (s.texto.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive) || s.texto.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive) ||
                s.texto.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive))
                fechas_.clear(), todasLasFechas_ = false;
            // `s.original` is the untranslated text, used only in error messages.
            Resultado r = Correr(s.texto, nullptr, s.original, true);
            // Only the first row set is kept; the counts of the other statements are summed.
            // Example: UPDATE of 3 rows, SELECT, DELETE of 2 rows returns the SELECT's rows with
            // RegistrosAfectados = 5.
            if (r.ConFilas) {
                if (!total.ConFilas) {
                    total.ConFilas = true;
                    total.Columnas = std::move(r.Columnas);
                    total.Valores = std::move(r.Valores);
                    total.Diferidas = std::move(r.Diferidas);
                }
            } else if (r.RegistrosAfectados >= 0) {
                hayAfectados = true;
                afectados += r.RegistrosAfectados;
            }
        }
        // -1 when no statement reported a count (only SELECTs or read-only ones).
        total.RegistrosAfectados = hayAfectados ? afectados : -1;
        return total;
    }

    Resultado EjecutarParametros(const QString& sql, const QVector<QVariant>& p) override {
        Usable();
        // Rows kept as SQLite gave them: a reader makes values only of the columns it reads.
        return Correr(sql, &p, sql, true);
    }

    std::unique_ptr<CursorFilas> AbrirCursor(const QString& sql, const QVector<QVariant>& p) override {
        Usable();
        // The UTF-8 text is both the pool key and what gets prepared.
        const QByteArray texto = sql.toUtf8();
        auto s = std::make_shared<SentenciaAbierta>();
        s->h = h_;
        s->texto = texto;
        // The pool is created on first use; Soltar drops it.
        if (!libres_) libres_ = std::make_shared<SentenciasLibres>();
        // A statement taken from the pool is already reset and has no bindings.
        s->st = libres_->Tomar(texto);
        if (!s->st) {
            const char* resto = nullptr;
            const int rc = sqlite3_prepare_v2(h_, texto.constData(), int(texto.size()), &s->st, &resto);
            if (rc != SQLITE_OK) LanzaSQLite(h_, rc, sql);
            // On this return `s` has no pool yet, so its destructor finalizes the statement just
            // prepared. HaySentencia also counts an unparsable remainder as a further statement.
            if (!s->st || HaySentencia(resto, texto.constData() + texto.size()) || sqlite3_column_count(s->st) == 0)
                return ConexionBackend::AbrirCursor(sql, p);   // not one SELECT: run it as any other text
        }
        // The statement is linked to the pool only once it is known to be a single row-returning
        // statement.
        s->libres = libres_;
        // SQLite parameters are numbered from 1.
        for (int i = 0; i < p.size(); ++i) Enlazar(s->st, i + 1, p[i]);
        const int nc = sqlite3_column_count(s->st);
        QVector<Columna> columnas(nc);
        QVector<Declarado> decl(nc);
        for (int i = 0; i < nc; ++i) {
            decl[i] = DeTipo(sqlite3_column_decltype(s->st, i));
            columnas[i].Nombre = QString::fromUtf8(sqlite3_column_name(s->st, i));
            columnas[i].Tipo = decl[i].tipo;
            columnas[i].Tamano = decl[i].tamano;
        }
        // Expired entries are pruned here so the list does not grow with every cursor opened.
        abiertas_.erase(std::remove_if(abiertas_.begin(), abiertas_.end(), [](const auto& w) { return w.expired(); }), abiertas_.end());
        // Registered so that Soltar can finalize it before the database closes.
        abiertas_.push_back(s);
        return std::make_unique<CursorSQLite>(std::move(s), std::move(columnas), std::move(decl), sql);
    }

    // Transactions nest by counting: only the outermost call sends BEGIN.
    void IniciarTransaccion() override {
        Usable();
        // Syncing first means a transaction SQLite has already ended is not counted as still open.
        Sincronizar();
        if (nivel_ == 0) Directo("BEGIN");
        ++nivel_;
    }
    void ConfirmarTransaccion() override {
        Usable();
        Sincronizar();
        if (nivel_ == 0)
            throw ErrorDe(Error{err::ErrorSintaxis, QStringLiteral("La solicitud COMMIT TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."),
                                QStringLiteral("25000"), 3902, QStringLiteral("SQLite")});
        // Example: two Iniciar calls make nivel_ 2. The first Confirmar only lowers it to 1; the
        // second one sends COMMIT.
        if (nivel_ == 1) Directo("COMMIT");
        --nivel_;
    }
    void DeshacerTransaccion() override {
        Usable();
        Sincronizar();
        if (nivel_ == 0)
            throw ErrorDe(Error{err::ErrorSintaxis, QStringLiteral("La solicitud ROLLBACK TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."),
                                QStringLiteral("25000"), 3903, QStringLiteral("SQLite")});
        // A rollback at any depth undoes the whole outer transaction, so the count drops straight
        // to 0.
        Directo("ROLLBACK");
        nivel_ = 0;
    }

    QVector<Tabla> Tablas() override {
        Usable();
        QVector<Tabla> r;
        // Names starting with sqlite_ are SQLite's own tables and are left out.
        const Resultado res = Correr(QStringLiteral("SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                                                    "AND name NOT LIKE 'sqlite_%' ORDER BY name"), nullptr, QString());
        for (int i = 0; i < res.Filas(); ++i)
            r.push_back({res.Valores[i * 2].toString(), res.Valores[i * 2 + 1].toString().toUpper()});
        return r;
    }

    QVector<ColumnaEsquema> Columnas(const QString& tabla) override {
        Usable();
        QVector<ColumnaEsquema> r;
        const QVector<QVariant> p{tabla};
        const Resultado res = Correr(QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"), &p, QString());
        int claves = 0;
        // Key columns are counted first, because auto-increment depends on the key having a single
        // column.
        for (int i = 0; i < res.Filas(); ++i) if (res.Valores[i * 4 + 3].toInt() > 0) ++claves;
        for (int i = 0; i < res.Filas(); ++i) {
            ColumnaEsquema c;
            c.Nombre = res.Valores[i * 4].toString();
            const QString tipo = res.Valores[i * 4 + 1].toString();
            const Declarado d = DeTipo(tipo.toLatin1().constData());
            // A column with no usable declared type is reported as adVarWChar.
            c.Tipo = d.conv == Conv::Dinamico ? adVarWChar : d.tipo;
            c.Tamano = d.tamano;
            c.Nulos = res.Valores[i * 4 + 2].toInt() == 0;
            c.Clave = res.Valores[i * 4 + 3].toInt() > 0;
            // Only a single-column key declared exactly INTEGER counts. For example "INTEGER
            // PRIMARY KEY" qualifies, while "INT", or INTEGER in a two-column key, does not.
            c.AutoIncremento = c.Clave && claves == 1 && tipo.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
            r.push_back(c);
        }
        return r;
    }

    QVariant UltimaIdentidad() override {
        Usable();
        const qint64 id = sqlite3_last_insert_rowid(h_);
        // SQLite returns 0 when this connection has inserted no row, and that becomes Null.
        if (id == 0) return rt::Null();
        // Ids that fit an int come back as int; larger ones come back as a 64-bit integer.
        if (id >= INT_MIN && id <= INT_MAX) return QVariant(int(id));
        return QVariant(qlonglong(id));
    }
    QString Catalogo() const override { return catalogo_; }
    // Does nothing: a SQLite file holds a single database.
    void CambiarCatalogo(const QString&) override {}   // one database per file

private:
    // Declared date columns, per table (read once per connection).
    bool EsFecha(const QString& tabla, const QString& columna) {
        // With no table named, the column is checked against the columns of every table.
        if (tabla.isEmpty()) {
            if (!todasLasFechas_) {
                QSet<QString> todas, otras;
                // Errors while reading the schema are swallowed, leaving the sets with whatever
                // was gathered.
                try {
                    for (const auto& t : Tablas())
                        for (const auto& c : Columnas(t.Nombre))
                            (c.Tipo == adDBTimeStamp ? todas : otras).insert(c.Nombre.toCaseFolded());
                } catch (const rt::ErrorEjecucion&) {
                }
                fechasEnAlguna_ = todas;
                columnasConocidas_ = todas + otras;
                // The scan runs once, until a schema statement in Ejecutar clears the flag.
                todasLasFechas_ = true;
            }
            const QString c = columna.toCaseFolded();
            // an unknown name (an alias, an expression) may hold a date
            return fechasEnAlguna_.contains(c) || !columnasConocidas_.contains(c);
        }
        // Cached per case-folded table name. A table that cannot be read is cached with an empty
        // set, so it is not read again.
        const QString t = tabla.toCaseFolded();
        auto it = fechas_.find(t);
        if (it == fechas_.end()) {
            QSet<QString> cols;
            try {
                for (const auto& c : Columnas(tabla))
                    if (c.Tipo == adDBTimeStamp) cols.insert(c.Nombre.toCaseFolded());
            } catch (const rt::ErrorEjecucion&) {
            }
            it = fechas_.insert(t, cols);
        }
        return it->contains(columna.toCaseFolded());
    }

    void Usable() const {
        if (!h_) throw ErrorDe(Error{err::Fallo, QStringLiteral("La conexión con la base de datos no está abierta."), QStringLiteral("08003"), 0, QStringLiteral("SQLite")});
    }
    // SQLite undoes a whole transaction on some failures: follow it.
    void Sincronizar() {
        // Autocommit reported while nivel_ > 0 means SQLite has already ended the transaction, for
        // example by rolling it back after an error.
        if (nivel_ > 0 && sqlite3_get_autocommit(h_)) nivel_ = 0;
    }
    // SQLite's message string is freed; the error reported is read from the handle instead.
    void Directo(const char* sql) {
        char* msg = nullptr;
        const int rc = sqlite3_exec(h_, sql, nullptr, nullptr, &msg);
        if (msg) sqlite3_free(msg);
        if (rc != SQLITE_OK) LanzaSQLite(h_, rc, QString::fromLatin1(sql));
    }

    // Runs every statement SQLite finds in the text, in order (a boundary the
    // batch splitter missed never drops a statement): the first row set is kept,
    // the counts of the others are summed. A text with parameters holds one
    // statement only, and is kept prepared: the same text runs again without
    // being parsed (rows written or read one by one in a loop).
    Resultado Correr(const QString& sql, const QVector<QVariant>* params, const QString& original, bool diferir = false) {
        // An empty parameter vector is treated like none: the text is not kept prepared and may
        // hold several statements.
        const bool conParametros = params && !params->isEmpty();
        // Rows written in a loop repeat one text: its UTF-8 is kept, not made again.
        const bool repetido = conParametros && sql.size() == ultimoTexto_.size() &&
                              std::memcmp(sql.constData(), ultimoTexto_.constData(), size_t(sql.size()) * sizeof(QChar)) == 0;
        // The same characters as last time reuse the stored UTF-8. A different text replaces the
        // stored pair.
        if (conParametros && !repetido) {
            ultimoTexto_ = QString(sql.constData(), sql.size());   // its own copy: the caller's text may change
            ultimoUtf8_ = sql.toUtf8();
        }
        // A text without parameters is converted anew on every call and never cached.
        const QByteArray texto = conParametros ? ultimoUtf8_ : sql.toUtf8();
        if (conParametros) {
            auto it = preparadas_.find(texto);
            // A kept statement is only reset afterwards, never finalized.
            if (it != preparadas_.end()) return Paso(it->st, params, original, diferir, &it.value());
        }
        const char* p = texto.constData();
        const char* const finTexto = p + texto.size();
        Resultado total;
        bool hayAfectados = false;
        long afectados = 0;
        while (p < finTexto) {
            sqlite3_stmt* st = nullptr;
            const char* resto = nullptr;
            // `resto` points just past the statement prepared, and the loop goes on from there.
            const int rc = sqlite3_prepare_v2(h_, p, int(finTexto - p), &st, &resto);
            if (rc != SQLITE_OK) LanzaSQLite(h_, rc, original);
            if (!st) break;   // only blanks or comments left
            Preparada* guardada = nullptr;
            if (conParametros) {
                // A parameterised text must hold exactly one statement; the one prepared is
                // finalized before the throw.
                if (HaySentencia(resto, finTexto)) {
                    sqlite3_finalize(st);
                    throw ErrorDe(ErrorSQLite(SQLITE_ERROR, QStringLiteral("un texto con parámetros lleva una sola sentencia"), original));
                }
                // When 32 are kept, all of them are dropped, not only one.
                if (preparadas_.size() >= 32) SoltarPreparadas();
                // The pointer into the hash stays valid while Paso runs, because Paso never
                // inserts into or clears preparadas_.
                guardada = &preparadas_.insert(texto, Preparada{st, -1, {}, {}}).value();
            }
            Resultado r = Paso(st, params, original, diferir, guardada);
            if (r.ConFilas) {
                if (!total.ConFilas) total = std::move(r);
            } else if (r.RegistrosAfectados >= 0) {
                hayAfectados = true;
                afectados += r.RegistrosAfectados;
            }
            p = resto;
        }
        total.RegistrosAfectados = hayAfectados ? afectados : -1;
        return total;
    }

    // Whether the rest of a text holds one more statement (not only blanks or comments).
    bool HaySentencia(const char* desde, const char* hasta) {
        // Preparing is the only check: blanks and comments yield no statement. A parse error also
        // returns true, so callers treat a bad remainder as an extra statement.
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(h_, desde, int(hasta - desde), &st, nullptr);
        if (st) sqlite3_finalize(st);
        return rc != SQLITE_OK || st != nullptr;
    }

    // A kept statement, with its columns described once: read again only when
    // SQLite prepared it anew (the schema changed under it).
    struct Preparada {
        sqlite3_stmt* st = nullptr;
        // -1 never equals a real reprepare count, so the first run always describes the columns.
        int preparaciones = -1;
        QVector<Columna> columnas;
        QVector<Declarado> decl;
    };

    // Table and origin names stay empty for columns SQLite cannot trace to a table, such as
    // expressions.
    static void Describir(sqlite3_stmt* st, QVector<Columna>& columnas, QVector<Declarado>& decl) {
        const int nc = sqlite3_column_count(st);
        columnas.resize(nc);
        decl.resize(nc);
        for (int i = 0; i < nc; ++i) {
            Columna& c = columnas[i];
            c.Nombre = QString::fromUtf8(sqlite3_column_name(st, i));
            decl[i] = DeTipo(sqlite3_column_decltype(st, i));
            c.Tipo = decl[i].tipo;
            c.Tamano = decl[i].tamano;
            if (const char* t = sqlite3_column_table_name(st, i)) c.Tabla = QString::fromUtf8(t);
            if (const char* o = sqlite3_column_origin_name(st, i)) c.ColumnaBase = QString::fromUtf8(o);
        }
    }

    // Steps one prepared statement to its end; a kept one (`guardada`) is reset
    // (so it holds no lock), any other finalized.
    Resultado Paso(sqlite3_stmt* st, const QVector<QVariant>* params, const QString& original, bool diferir,
                   Preparada* guardada = nullptr) {
        Resultado r;
        int rc;
        // Up to 8192 bytes of bound text live on the stack; more spills to the heap.
        QVarLengthArray<char, 8192> textos;   // the bound texts, read by SQLite in place until the reset
        // Fin's destructor runs on every exit, including a throw from LanzaSQLite, so a statement
        // never stays mid-step.
        struct Fin {
            sqlite3_stmt* s;
            bool guardada;
            ~Fin() {
                if (!guardada) {
                    sqlite3_finalize(s);
                } else {
                    sqlite3_reset(s);
                    sqlite3_clear_bindings(s);   // they point into `textos`
                }
            }
        } fin{st, guardada != nullptr};
        if (params) EnlazarTodos(st, *params, textos);
        // The first step comes before the columns: a statement SQLite had to prepare
        // anew (the schema changed under it) shows its new columns only then.
        rc = sqlite3_step(st);
        // The count is read after the first step, so it matches a statement SQLite re-prepared
        // during that step.
        const int nc = sqlite3_column_count(st);
        QVector<Declarado> decl;
        if (guardada) {
            const int veces = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
            // The columns are described again when SQLite re-prepared the statement or when the
            // count differs.
            if (guardada->preparaciones != veces || guardada->columnas.size() != nc) {
                Describir(st, guardada->columnas, guardada->decl);
                guardada->preparaciones = veces;
            }
            r.Columnas = guardada->columnas;
            decl = guardada->decl;
        } else {
            Describir(st, r.Columnas, decl);
        }
        r.ConFilas = nc > 0;
        bool primera = true;
        CacheFechas cache;
        std::shared_ptr<FilasSQLite> diferidas;
        // A deferred result is made only when asked for and when the statement returns columns;
        // otherwise the values are converted here.
        if (diferir && nc > 0) diferidas = std::make_shared<FilasSQLite>(decl);
        for (; rc == SQLITE_ROW; rc = sqlite3_step(st)) {
            // A column with no usable declared type takes its type from its first row's value: an
            // integer makes it adInteger of size 4. Later rows do not change it.
            if (primera && nc > 0) {
                primera = false;
                for (int i = 0; i < nc; ++i) {
                    if (decl[i].conv != Conv::Dinamico) continue;
                    switch (sqlite3_column_type(st, i)) {
                        case SQLITE_INTEGER: r.Columnas[i].Tipo = adInteger; r.Columnas[i].Tamano = 4; break;
                        case SQLITE_FLOAT: r.Columnas[i].Tipo = adDouble; r.Columnas[i].Tamano = 8; break;
                        case SQLITE_BLOB: r.Columnas[i].Tipo = adLongVarBinary; r.Columnas[i].Tamano = 2147483647; break;
                        default: r.Columnas[i].Tipo = adVarWChar; r.Columnas[i].Tamano = 255;
                    }
                }
            }
            if (diferidas) diferidas->Agregar(st);
            else for (int i = 0; i < nc; ++i) r.Valores.append(Leer(st, i, decl[i], &cache));
        }
        // Any error after rows began is thrown, and the rows read so far are lost.
        if (rc != SQLITE_DONE) LanzaSQLite(h_, rc, original);
        r.Diferidas = std::move(diferidas);
        // For a statement without columns, a read-only one reports -1 and any other reports
        // sqlite3_changes. A DELETE of 3 rows gives 3.
        if (nc == 0) r.RegistrosAfectados = sqlite3_stmt_readonly(st) ? -1 : sqlite3_changes(h_);
        // Reached only on success; after a throw, the next transaction call does the sync.
        Sincronizar();
        return r;
    }

    void SoltarPreparadas() {
        for (const Preparada& p : std::as_const(preparadas_)) sqlite3_finalize(p.st);
        preparadas_.clear();
    }

    // All statements are finalized before the Qt connection closes. Dropping the pool first means
    // the cursors' statements are finalized instead of being stored.
    void Soltar() {
        libres_.reset();   // first: statements of open cursors are then finalized, not kept
        for (const auto& w : abiertas_)
            if (auto s = w.lock()) s->Finalizar();
        abiertas_.clear();
        SoltarPreparadas();
        if (!nombre_.isEmpty()) {
            {
                // `false` fetches the connection without opening it. The block ends this copy
                // before removeDatabase.
                QSqlDatabase base = QSqlDatabase::database(nombre_, false);
                base.close();
            }
            QSqlDatabase::removeDatabase(nombre_);
            nombre_.clear();
            ConexionQtSoltada(this);
        }
        h_ = nullptr;
        // The transaction count goes back to 0 along with the handle.
        nivel_ = 0;
    }

    TipoBackend tipo_;
    std::unique_ptr<Dialecto> dialecto_;
    QString nombre_;
    QString catalogo_;
    sqlite3* h_ = nullptr;
    long nivel_ = 0;
    // Date columns per case-folded table name, filled by EsFecha.
    QHash<QString, QSet<QString>> fechas_;
    QHash<QByteArray, Preparada> preparadas_;   // parameterised statements kept prepared
    QString ultimoTexto_;                       // the last parameterised text, and its UTF-8
    QByteArray ultimoUtf8_;
    std::vector<std::weak_ptr<SentenciaAbierta>> abiertas_;   // cursors' statements
    std::shared_ptr<SentenciasLibres> libres_;                 // cursors' statements at rest
    // Set once fechasEnAlguna_ and columnasConocidas_ hold the scan of every table.
    bool todasLasFechas_ = false;
    QSet<QString> fechasEnAlguna_, columnasConocidas_;
};

}  // namespace

std::unique_ptr<ConexionBackend> CrearBackendSQLite(TipoBackend tipo) { return std::make_unique<BackendSQLite>(tipo); }


// Unlike Abrir, this creates the file when it is missing, then runs the script on it.
void CrearBaseSQLite(const QString& ruta, const QString& script) {
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(ruta.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Cierre closes the handle on every exit, including throws; sqlite3_close does nothing for a
    // null handle.
    struct Cierre { sqlite3* h; ~Cierre() { sqlite3_close(h); } } cierre{h};
    // A failed open can still return a handle, and the error is then read from it.
    if (rc != SQLITE_OK) LanzaSQLite(h, rc, QString());
    RegistrarFuncionesSQLite(h);
    char* msg = nullptr;
    // sqlite3_exec runs the script's statements in order and stops at the first error. The
    // statements already run stay applied unless the script wraps them in a transaction.
    rc = sqlite3_exec(h, script.toUtf8().constData(), nullptr, nullptr, &msg);
    if (msg) sqlite3_free(msg);
    if (rc != SQLITE_OK) LanzaSQLite(h, rc, QString());
}

}  // namespace db
