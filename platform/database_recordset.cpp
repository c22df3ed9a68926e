// Recordset: rows read from a statement, walked, edited and written back.
#include "platform/database_estado_conexion.h"

#include <cstring>

#include <QHash>
#include <QRegularExpression>

namespace db {

// Each recordset's state, shared by Recordset, Fields and Field through the d_ pointer; all access
// is by column position, which a name resolves to first.
struct EstadoRecordset {
    bool abierto = false;
    QString source;
    int cursor = adOpenForwardOnly;
    int bloqueo = adLockReadOnly;
    std::shared_ptr<EstadoConexion> conexion;
    std::unique_ptr<Connection> propia;   // opened from a connection string
    // Column order here fixes the layout of every row in valores and of the edit buffers edicion
    // and cambiado.
    QVector<Columna> columnas;
    // Names by the hash of their folded form -> first index (-1: two names share
    // the hash), built at the first look-up. Callers look up by name for every
    // value they read, so the look-up neither allocates nor folds a copy.
    QHash<size_t, int> indice;
    // False until the first name look-up, so a recordset read only by position never builds the
    // hash table.
    bool indexado = false;
    bool fueraDelIndice = false;          // a name the hash could not take: misses are checked one by one
    // Rows are stored one after another: column c of row f sits at f * nc() + c, so with 3 columns
    // row 2 starts at index 6.
    QVector<QVariant> valores;            // row after row
    // When set, values are read from here and valores stays empty; Open copies these rows into
    // valores before any edit, so editing code reads only valores.
    std::shared_ptr<const FilasDiferidas> diferidas;   // read-only results kept compact
    // Deleted rows keep their slot so positions stay stable; one flag per row, filas long.
    QVector<bool> borrada;
    // Counts every row, deleted ones included; vivas counts only the live ones.
    int filas = 0;
    int pos = -1;                         // -1 BOF, filas EOF
    // adEditNone, adEditInProgress after the first setValue, or adEditAdd after AddNew; while not
    // adEditNone, reads come from edicion.
    int modo = adEditNone;
    QVector<QVariant> edicion;
    // Marks which columns the caller set; only these go into the INSERT or UPDATE that Update
    // builds.
    QVector<bool> cambiado;
    // updatable single-table statements
    bool actualizable = false;
    QString tabla;
    QStringList claves;                    // key columns (base names)
    // Names of the table's auto-increment columns as the schema gives them.
    QStringList autoinc;

    int nc() const { return int(columnas.size()); }
    int vivas = 0;                        // rows not deleted
    bool Vacio() const { return vivas == 0; }
    int RecordCountReal() const { return vivas; }
    void Abierto() const {
        // Every operation that needs an open recordset goes through here first.
        if (!abierto) Lanza(err::ObjetoCerrado, QStringLiteral("No se permite la operación cuando el objeto está cerrado."));
    }
    void Actual() const {
        Abierto();
        // A row being added has no position yet, so the position checks are skipped.
        if (modo == adEditAdd) return;
        // A position on BOF (-1), on EOF (filas) or on a deleted row has no current record.
        if (pos < 0 || pos >= filas || borrada[pos])
            Lanza(err::SinRegistroActual, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó. La operación solicitada requiere un registro actual."));
    }
    // Most readers go by position: the names are indexed only when asked for.
    void Reindexar() {
        indice.clear();
        indexado = false;
        fueraDelIndice = false;
        // The cached look-ups hold column indexes, so they are cleared too; slots with a negative
        // index never match in Coincide.
        if (vistos)
            for (size_t i = 0; i < kVistos; ++i) vistos[i].indice = -1;
    }
    // Names looked up lately, by where the caller's text lies: a literal is
    // always at one address, so a name read on every row is found by one
    // comparison with its own copy, its text never folded nor hashed again.
    // Two places per address hash; the table is made once look-ups repeat.
    // A caller's text with a buffer of its own is kept shared: while this copy
    // holds the buffer it can neither change (a change copies it) nor be freed,
    // so the same address is the same text without comparing it.
    struct Visto {
        QString texto;
        int indice = -1;
        bool compartido = false;
    };
    static constexpr size_t kVistos = 128;
    std::unique_ptr<Visto[]> vistos;
    static bool Coincide(const Visto& v, const QString& nombre) {
        // A different length can never be the same text, and a slot with a negative index is
        // empty.
        if (v.indice < 0 || v.texto.size() != nombre.size()) return false;
        // Same shared buffer means same text, so only the addresses are compared.
        if (v.compartido) return v.texto.constData() == nombre.constData();
        // Exact comparison with no case folding: the same name spelled another way misses here and
        // is found by Buscar.
        return std::memcmp(v.texto.constData(), nombre.constData(), size_t(nombre.size()) * sizeof(QChar)) == 0;
    }
    // Counts look-ups until the table exists; after 64 of them the table is allocated.
    int busquedas = 0;
    int BuscarVisto(const QString& nombre) {
        if (!vistos) {
            // A recordset read by name a few times only never pays for the table.
            if (++busquedas <= 64) return Buscar(nombre);
            vistos.reset(new Visto[kVistos]);
        }
        // Multiplying spreads the address over the high bits and shifting by 57 keeps the top 7 of
        // 64 bits, giving a slot from 0 to 127.
        const size_t k = size_t((quint64(quintptr(nombre.constData())) * 0x9E3779B97F4A7C15ULL) >> 57);   // 0..127
        Visto& a = vistos[k];
        if (Coincide(a, nombre)) return a.indice;
        Visto& b = vistos[(k + 1) % kVistos];
        if (Coincide(b, nombre)) return b.indice;
        const int i = Buscar(nombre);
        if (i >= 0) {
            // The first slot is used unless it is taken and the second is free; when both are
            // taken the first is replaced.
            Visto& v = a.indice < 0 || b.indice >= 0 ? a : b;
            // Literals and raw data are copied: their text may change under the same address.
            v.compartido = const_cast<QString&>(nombre).data_ptr().d_ptr() != nullptr;
            v.texto = v.compartido ? nombre : QString(nombre.constData(), nombre.size());
            v.indice = i;
        }
        return i;
    }
    // Hash of a name trimmed and case-folded, as the names compare; false for
    // a name outside the basic plane (looked up the slow way).
    static bool HashNombre(QStringView n, size_t& h) {
        // Each folded character is xored into the hash and then multiplied, one step per UTF-16
        // unit.
        h = 1469598103934665603ULL;
        for (const QChar c : n.trimmed()) {
            if (c.isSurrogate()) return false;
            // An ASCII letter is lowered by setting bit 0x20: 'N' (0x4E) becomes 'n' (0x6E); the
            // unsigned subtraction makes every other character fail the range test.
            const char16_t u = c.unicode() < 0x80 ? char16_t(c.unicode() | ((c.unicode() - 'A' < 26u) ? 0x20 : 0))
                                                   : c.toCaseFolded().unicode();
            h = (h ^ u) * 1099511628211ULL;
        }
        return true;
    }
    // Index of a column by name (case-insensitive, blanks around ignored); -1 when absent.
    int Buscar(QStringView nombre) {
        // The index maps each name's hash to its first column; equal names keep the first index
        // and two different names on one hash mark the entry -1.
        if (!indexado) {
            for (int i = 0; i < columnas.size(); ++i) {
                size_t h = 0;
                if (!HashNombre(columnas[i].Nombre, h)) {
                    // A name with surrogates cannot be hashed, so a miss in the table no longer
                    // proves the name absent.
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
        // With no column outside the table, a hash that is missing means the name is missing.
        if (it == indice.constEnd()) return fueraDelIndice ? Lineal(nombre) : -1;
        // A hash match is checked against the real name, since another name can share the hash.
        if (*it >= 0 && Igual(columnas[*it].Nombre, nombre)) return *it;
        return Lineal(nombre);   // two names of one hash, or another name of its hash
    }
    int Lineal(QStringView nombre) const {
        for (int i = 0; i < columnas.size(); ++i)
            if (Igual(columnas[i].Nombre, nombre)) return i;
        return -1;
    }
    // Blanks around either name are ignored and case does not matter, so " Nombre" matches
    // "NOMBRE".
    static bool Igual(QStringView a, QStringView b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }
};

namespace {

// The one table of a single-table SELECT, from the result's base columns or
// the statement text; empty when the statement reads several tables.
QString TablaUnica(const QVector<Columna>& cols, const QString& sql) {
    // The table named by every column that reports one; columns with no table, such as computed
    // ones, are skipped.
    QString tabla;
    bool varias = false;
    for (const auto& c : cols) {
        if (c.Tabla.isEmpty()) continue;
        if (tabla.isEmpty()) tabla = c.Tabla;
        else if (tabla.compare(c.Tabla, Qt::CaseInsensitive) != 0) varias = true;
    }
    // Columns from two tables make the result not updatable.
    if (varias) return QString();
    static const QRegularExpression joins(QStringLiteral("\\bJOIN\\b"), QRegularExpression::CaseInsensitiveOption);
    // A JOIN makes the result not updatable even when every column reports the same table.
    if (sql.contains(joins)) return QString();
    if (!tabla.isEmpty()) return tabla;
    // Without table information, the name after FROM is taken, with an optional dbo. prefix,
    // brackets and a WITH (...) hint; a comma after it, as in FROM a, b, means several tables.
    static const QRegularExpression desde(
        QStringLiteral("\\bFROM\\s+(?:\\[?dbo\\]?\\.)?\\[?([A-Za-z_#][A-Za-z0-9_$#]*)\\]?\\s*(?:WITH\\s*\\([^)]*\\)\\s*)?(,)?"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = desde.match(sql);
    // For "SELECT * FROM [dbo].[Clientes] WITH (NOLOCK)" group 1 is "Clientes" and group 2 is
    // empty.
    if (!m.hasMatch() || !m.captured(2).isEmpty()) return QString();
    return m.captured(1);
}

QString SinCorchetes(const QString& s) {
    QString t = s.trimmed();
    // "[Clientes]" becomes "Clientes"; a name with only one bracket is kept as it is.
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) t = t.mid(1, t.size() - 2);
    return t;
}

}  // namespace

Recordset::Recordset() : d_(std::make_unique<EstadoRecordset>()) {}
Recordset::~Recordset() = default;

// Loads a finished result into a closed recordset as a static, read-only cursor; Open widens the
// cursor and lock afterwards.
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
    // Deferred rows report their own count; otherwise the count is the number of values divided by
    // the columns, and no columns means no rows.
    d.filas = d.diferidas ? d.diferidas->Filas() : (d.columnas.isEmpty() ? 0 : int(d.valores.size() / d.columnas.size()));
    d.borrada = QVector<bool>(d.filas, false);
    d.vivas = d.filas;
    d.pos = d.filas > 0 ? 0 : -1;
    if (d.filas == 0) d.pos = 0;  // BOF and EOF both true: pos == filas == 0
    d.modo = adEditNone;
    d.actualizable = false;
    d.tabla.clear();
    d.claves.clear();
    // Column indexes from a previous result must not answer look-ups for this one.
    d.Reindexar();
    d.abierto = true;
}

void Recordset::Open(const QString& source, Connection& activeConnection, int cursorType, int lockType, long) {
    auto& d = *d_;
    if (d.abierto) Lanza(err::ObjetoAbierto, QStringLiteral("No se permite la operación cuando el objeto está abierto."));
    // Cursor and lock must fall within their enumerations; anything outside is rejected before the
    // statement runs.
    if (cursorType < adOpenForwardOnly || cursorType > adOpenStatic || lockType < adLockReadOnly || lockType > adLockBatchOptimistic)
        Lanza(err::ArgumentoInvalido, QStringLiteral("Los argumentos son del tipo incorrecto, están fuera del intervalo aceptable o están en conflicto con los demás."));
    auto estado = activeConnection.Estado();
    estado->Usable();
    auto* b = estado->backend.get();
    Resultado r = estado->Proveedor([&] {
        b->Antes(Operacion::AbrirRecordset);
        return b->Ejecutar(source, estado->timeout);
    });
    // Warnings from the statement are added to the connection's error collection even when no rows
    // come back.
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
            // Deferred rows are copied cell by cell into valores, in the row-major layout the
            // editing code expects.
            d.valores.reserve(qsizetype(d.filas) * d.nc());
            for (int f = 0; f < d.filas; ++f)
                for (int c = 0; c < d.nc(); ++c) d.valores.append(d.diferidas->Valor(f, c));
            d.diferidas.reset();
        }
        d.tabla = TablaUnica(d.columnas, source);
        if (!d.tabla.isEmpty()) {
            d.actualizable = true;
            for (auto& c : d.columnas) {
                // A column with neither a base name nor a table is taken to be named as in the
                // table; computed columns that report a table keep an empty base name and
                // CondicionFila leaves them out.
                if (c.ColumnaBase.isEmpty() && c.Tabla.isEmpty()) c.ColumnaBase = c.Nombre;
            }
            try {
                // The schema supplies key and auto-increment columns; without keys, CondicionFila
                // finds a row by all its comparable values.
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
    // The recordset opens its own connection; if that Open or the statement throws, the connection
    // is freed right here.
    auto c = std::make_unique<Connection>();
    c->Open(connectionString);
    Open(source, *c, cursorType, lockType, options);
    // Kept so that Close can close the connection the recordset opened itself.
    d_->propia = std::move(c);
}

void Recordset::Close() {
    auto& d = *d_;
    d.Abierto();
    // The backend is told before the edit check, so it is told even when the close is refused.
    if (d.conexion && d.conexion->backend) d.conexion->backend->Antes(Operacion::CerrarRecordset);
    // A pending edit or add must be saved or cancelled first, and the recordset stays open.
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
        // Errors from closing the recordset's own connection are ignored and the connection is
        // freed anyway.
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
    // Also true when every row has been deleted, so Bof and Eof are both true on an empty
    // recordset.
    return d_->pos < 0 || d_->Vacio();
}

bool Recordset::Eof() const {
    d_->Abierto();
    return d_->pos >= d_->filas || d_->Vacio();
}

namespace {
void GuardarPendiente(Recordset& rs) {
    // Moving saves any pending edit first; if Update throws, the move does not happen.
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
    // With no live row the position is EOF, not -1.
    d.pos = p < 0 ? d.filas : p;
}

void Recordset::MoveNext() {
    auto& d = *d_;
    d.Abierto();
    GuardarPendiente(*this);
    // Moving past EOF is an error, while moving from BOF (-1) lands on the first live row.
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
    // From EOF the previous live row is the last one; from the first live row the position becomes
    // -1, which is BOF.
    if (d.pos < 0 || d.filas == 0)
        Lanza(err::SinRegistroActual, QStringLiteral("BOF o EOF es True, o el registro actual se eliminó. La operación solicitada requiere un registro actual."));
    int p = d.pos - 1;
    while (p >= 0 && d.borrada[p]) --p;
    d.pos = p;
}

void Recordset::Move(long n) {
    // Stops early on BOF or EOF instead of throwing: Move(5) with two rows left ends at EOF after
    // two steps.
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
    // No position on BOF, EOF or a deleted row.
    if (d.pos < 0 || d.pos >= d.filas || d.borrada[d.pos]) return -1;
    long n = 0;
    // Positions count live rows only, from 1: with rows 0, 1 and 2 where row 1 is deleted, pos 2
    // gives 2.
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
    // Names go through the look-up cache, so a name read on every row costs one comparison once
    // the cache exists.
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
    // During an edit or add the edited copy is what the caller reads.
    if (d.modo != adEditNone) return d.edicion[i_];
    if (d.diferidas) return d.diferidas->Valor(d.pos, i_);
    return d.valores[qsizetype(d.pos) * d.nc() + i_];
}

QVariant Field::OriginalValue() const {
    auto& d = *rs_->d_;
    d.Actual();
    // A row being added has no original values, so Null is returned.
    if (d.modo == adEditAdd) return rt::Null();
    if (d.diferidas) return d.diferidas->Valor(d.pos, i_);
    // The stored row keeps the values last read or saved until Update succeeds, so this is the
    // value from before the edit.
    return d.valores[qsizetype(d.pos) * d.nc() + i_];
}

long Field::ActualSize() const {
    const QVariant v = Value();
    // Null and Empty both have size 0.
    if (rt::IsNull(v) || rt::IsEmpty(v)) return 0;
    if (v.typeId() == QMetaType::QByteArray) return long(v.toByteArray().size());
    // Strings are measured in UTF-16 units; other types report their defined size.
    if (v.typeId() == QMetaType::QString) return long(v.toString().size());
    return DefinedSize();
}

bool Field::IsNull() const { return rt::IsNull(Value()); }

void Field::setValue(const QVariant& v) {
    auto& d = *rs_->d_;
    d.Actual();
    // Only updatable recordsets opened with a lock other than read-only accept values.
    if (d.bloqueo == adLockReadOnly || !d.actualizable)
        Lanza(err::NoActualizable, QStringLiteral("El conjunto de registros actual no admite la actualización. Puede ser una limitación del proveedor o del tipo de bloqueo seleccionado."));
    if (d.modo == adEditNone) {
        // The first change copies the whole current row, so columns left alone keep their values
        // in the buffer.
        d.edicion = d.valores.mid(qsizetype(d.pos) * d.nc(), d.nc());
        d.cambiado = QVector<bool>(d.nc(), false);
        d.modo = adEditInProgress;
    }
    // Empty is stored as Null, so unset and cleared columns are written the same way.
    d.edicion[i_] = rt::IsEmpty(v) ? rt::Null() : v;
    d.cambiado[i_] = true;
}

void Recordset::AddNew() {
    auto& d = *d_;
    d.Abierto();
    if (d.bloqueo == adLockReadOnly || !d.actualizable)
        Lanza(err::NoActualizable, QStringLiteral("El conjunto de registros actual no admite la actualización. Puede ser una limitación del proveedor o del tipo de bloqueo seleccionado."));
    // A pending edit is saved first, and the new row starts with every column Null and none marked
    // changed.
    GuardarPendiente(*this);
    d.edicion = QVector<QVariant>(d.nc(), rt::Null());
    d.cambiado = QVector<bool>(d.nc(), false);
    d.modo = adEditAdd;
}

void Recordset::CancelUpdate() {
    auto& d = *d_;
    d.Abierto();
    // Only the buffers are dropped; no statement is sent and the stored row is unchanged.
    d.modo = adEditNone;
    d.edicion.clear();
    d.cambiado.clear();
}

namespace {

bool EsBinario(int tipo) { return tipo == adBinary || tipo == adVarBinary || tipo == adLongVarBinary; }
// Long text and binary columns are the ones left out of a row's WHERE condition.
bool EsLargo(int tipo) { return tipo == adLongVarChar || tipo == adLongVarWChar || EsBinario(tipo); }

}  // namespace

// The WHERE that finds the current row again: its key columns, or all its
// comparable original values when the table has no key.
static QString CondicionFila(EstadoRecordset& d, const Dialecto& dia, QVector<QVariant>& params) {
    // Original values come from valores, which Update changes only after the statement succeeds,
    // so the condition matches the row as read.
    QStringList partes;
    const int base = d.pos * d.nc();
    auto agrega = [&](int i) {
        const auto& c = d.columnas[i];
        const QString nombre = dia.CitarNombre(c.ColumnaBase.isEmpty() ? c.Nombre : c.ColumnaBase);
        const QVariant& v = d.valores[base + i];
        // A Null must be tested with IS NULL, since = ? would never match it.
        if (rt::IsNull(v) || rt::IsEmpty(v)) {
            partes << nombre + QStringLiteral(" IS NULL");
        } else {
            partes << nombre + QStringLiteral(" = ?");
            // Parameters are added after any SET parameters already in params, in the order of the
            // question marks.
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
        // If any key column is missing from the result, the key cannot identify the row, so all
        // values are used instead.
        if (hallada < 0) { claves.clear(); break; }
        claves << hallada;
    }
    if (!d.claves.isEmpty() && !claves.isEmpty()) {
        for (int i : claves) agrega(i);
    } else {
        for (int i = 0; i < d.nc(); ++i) {
            const auto& c = d.columnas[i];
            // Long columns and computed columns, those with a table but no base name, are left out
            // of the comparison.
            if (EsLargo(c.Tipo) || (c.ColumnaBase.isEmpty() && !c.Tabla.isEmpty())) continue;
            agrega(i);
        }
    }
    return partes.join(QStringLiteral(" AND "));
}

void Recordset::Update() {
    auto& d = *d_;
    d.Abierto();
    // With no pending edit, Update does nothing.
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
        // An added row with no column set is inserted with the table's defaults.
        sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(tabla)
                             : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, cols.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (int i = 0; i < d.nc(); ++i) {
            if (!d.cambiado[i]) continue;
            sets << nombreBase(i) + QStringLiteral(" = ?");
            params << d.edicion[i];
        }
        // An edit that changed nothing sends no statement.
        if (sets.isEmpty()) { CancelUpdate(); return; }
        const QString donde = CondicionFila(d, dia, params);
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(tabla, sets.join(QStringLiteral(", ")), donde);
    }
    Resultado r = estado->Proveedor([&] {
        b->Antes(Operacion::Actualizar);
        return b->EjecutarParametros(sql, params);
    });
    // An edit that found no row throws with the edit still pending, so the caller can change the
    // values or cancel.
    if (d.modo == adEditInProgress && r.RegistrosAfectados == 0)
        throw ErrorDe(Error{-2147217864, QStringLiteral("No se encuentra la fila para su actualización. Algunos valores pueden haber cambiado desde la última lectura."), QString(), 0, QStringLiteral("ADODB")});
    if (d.modo == adEditAdd) {
        // The identity the database gave the new row.
        for (int i = 0; i < d.nc(); ++i) {
            // Only auto-increment columns the caller left unset take the identity the database
            // assigned.
            if (d.columnas[i].AutoIncremento && !d.cambiado[i]) {
                const QVariant id = estado->Proveedor([&] { return b->UltimaIdentidad(); });
                if (!rt::IsNull(id)) d.edicion[i] = id;
            }
        }
        // The new row goes at the end of the rows and becomes the current one.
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
    // A row not yet inserted is deleted by dropping its buffer.
    if (d.modo == adEditAdd) { CancelUpdate(); return; }
    // Any pending edit of the current row is discarded before the delete is sent.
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
    // The row is only marked deleted, so the position stays on it and needs a move before anything
    // requires a current record again.
    d.borrada[d.pos] = true;
    d.vivas -= 1;
}

}  // namespace db
