#include "platform/report_engine/datos_reporte.h"

#include "platform/runtime.h"

#include <QtEndian>
#include <algorithm>
#include <bit>

namespace rpt {

namespace {
const QByteArray kMarca("REPARTOS-REPORTE-GUARDADO");
// Version 1: every row's values as QDataStream writes a QVariantList. Version 2:
// the same, but a value of a main row equal to the one in the same column of
// the main row before is written as kRepite alone: the rows of a listing
// repeat their group's values (driver, day, article) row after row. Version 3
// (written since): the header ends with whether the rows come grouped.
constexpr quint32 kVersion = 3, kVersionConRepetidos = 2, kVersionSinRepetidos = 1;
constexpr quint32 kRepite = 0xfffffffeu;  // a type number no value has
constexpr quint8 kFila = 1, kSub = 2, kFin = 0;
// After the end mark, where readers of the rows never look: the page count.
const QByteArray kMarcaPaginas("REPARTOS-PAGINAS");

QString claveSub(const QString& nombre, const QVariantList& clave) {
    QString k = ClaveSubreporte(nombre);
    for (const QVariant& v : clave) k += QChar(0x1f) + Normalizar(v).toString();
    return k;
}

[[noreturn]] void noEsGuardado(const QString& ruta, const QString& porque) {
    throw rt::ErrorEjecucion(errrpt::ReporteGuardado,
                             QStringLiteral("El archivo \"%1\" no es un reporte guardado válido: %2.").arg(ruta, porque),
                             QStringLiteral("MotorReportes"));
}
// Rows are written and read by hand in exactly the bytes QDataStream (Qt 6.0
// format) gives a QVariantList: a count, then per value its type number, a
// null flag and the value. A report writes and reads every row once each, and
// the generic stream dispatches per value; the plain types the databases give
// are done here, any other type through the stream.
void ponBe32(char* p, quint32 v) {
    p[0] = char(v >> 24); p[1] = char(v >> 16); p[2] = char(v >> 8); p[3] = char(v);
}
void ponBe64(char* p, quint64 v) {
    ponBe32(p, quint32(v >> 32));
    ponBe32(p + 4, quint32(v));
}
quint32 leeBe32(const char* p) {
    return (quint32(quint8(p[0])) << 24) | (quint32(quint8(p[1])) << 16) | (quint32(quint8(p[2])) << 8) | quint32(quint8(p[3]));
}
quint64 leeBe64(const char* p) { return (quint64(leeBe32(p)) << 32) | leeBe32(p + 4); }

void agregaTipo(QByteArray& b, quint32 tipo, bool nulo) {
    char c[5];
    ponBe32(c, tipo);
    c[4] = nulo ? 1 : 0;
    b.append(c, 5);
}

// Appends a QString as the stream writes it: its byte count, then UTF-16 big-endian.
void agregaTexto(QByteArray& b, const QString& s) {
    char c[4];
    if (s.isNull()) {
        ponBe32(c, 0xffffffffu);
        b.append(c, 4);
        return;
    }
    ponBe32(c, quint32(s.size() * 2));
    b.append(c, 4);
    const qsizetype inicio = b.size();
    b.resize(inicio + s.size() * 2);
    char* o = b.data() + inicio;
    for (QChar ch : s) {
        *o++ = char(ch.unicode() >> 8);
        *o++ = char(ch.unicode());
    }
}

// Whether `v` can be written as "the same as `a`": equal, of the same type,
// and read back as `a` is (a date-time of the same kind: UTC or local).
bool mismoValor(const QVariant& v, const QVariant& a) {
    const int tipo = v.metaType().id();
    if (tipo != a.metaType().id() || v.isNull() != a.isNull()) return false;
    switch (tipo) {
    case QMetaType::UnknownType: return true;
    case QMetaType::QString: {
        const QString& x = *static_cast<const QString*>(v.constData());
        const QString& y = *static_cast<const QString*>(a.constData());
        return x.isNull() == y.isNull() && x == y;
    }
    case QMetaType::Double:
        return std::bit_cast<quint64>(*static_cast<const double*>(v.constData())) == std::bit_cast<quint64>(*static_cast<const double*>(a.constData()));
    case QMetaType::LongLong: return *static_cast<const qlonglong*>(v.constData()) == *static_cast<const qlonglong*>(a.constData());
    case QMetaType::Int: return *static_cast<const int*>(v.constData()) == *static_cast<const int*>(a.constData());
    case QMetaType::QDateTime: {
        const QDateTime& x = *static_cast<const QDateTime*>(v.constData());
        const QDateTime& y = *static_cast<const QDateTime*>(a.constData());
        return x.timeSpec() == y.timeSpec() && x.timeSpec() != Qt::TimeZone && x.isValid() && y.isValid() && x == y &&
               x.offsetFromUtc() == y.offsetFromUtc();
    }
    default: return false;
    }
}

// Appends one row, as `QDataStream << QVariantList` writes it; with `previa`,
// a value equal to the one in its column there as kRepite.
void agregaFila(QByteArray& b, const QVariantList& fila, const QVariantList* previa = nullptr) {
    char c[8];
    ponBe32(c, quint32(fila.size()));
    b.append(c, 4);
    for (qsizetype i = 0; i < fila.size(); ++i) {
        const QVariant& v = fila[i];
        if (previa && i < previa->size() && mismoValor(v, (*previa)[i])) {
            agregaTipo(b, kRepite, false);
            continue;
        }
        const int tipo = v.metaType().id();
        // Rows come normalized: a null is an invalid QVariant, any other value is not null.
        if (tipo == QMetaType::UnknownType && !v.isValid()) {
            agregaTipo(b, 0, true);
        } else if (tipo == QMetaType::QString && !v.isNull()) {
            agregaTipo(b, tipo, false);
            agregaTexto(b, *static_cast<const QString*>(v.constData()));
        } else if (tipo == QMetaType::Double && !v.isNull()) {
            agregaTipo(b, tipo, false);
            ponBe64(c, std::bit_cast<quint64>(*static_cast<const double*>(v.constData())));
            b.append(c, 8);
        } else if (tipo == QMetaType::LongLong && !v.isNull()) {
            agregaTipo(b, tipo, false);
            ponBe64(c, quint64(*static_cast<const qlonglong*>(v.constData())));
            b.append(c, 8);
        } else if (tipo == QMetaType::Int && !v.isNull()) {
            agregaTipo(b, tipo, false);
            ponBe32(c, quint32(*static_cast<const int*>(v.constData())));
            b.append(c, 4);
        } else if (const QDateTime* dt = tipo == QMetaType::QDateTime ? static_cast<const QDateTime*>(v.constData()) : nullptr;
                   dt && !v.isNull() && dt->isValid() && (dt->timeSpec() == Qt::UTC || dt->timeSpec() == Qt::LocalTime)) {
            // The day, the milliseconds of the day and UTC or local time: what the
            // stream writes for a date-time (the dates a report reads; the
            // stream costs a device per value).
            agregaTipo(b, tipo, false);
            ponBe64(c, quint64(dt->date().toJulianDay()));
            b.append(c, 8);
            ponBe32(c, quint32(dt->time().msecsSinceStartOfDay()));
            c[4] = char(dt->timeSpec());
            b.append(c, 5);
        } else {
            QByteArray otro;
            QDataStream s(&otro, QIODevice::WriteOnly);
            s.setVersion(QDataStream::Qt_6_0);
            s << v;
            b.append(otro);
        }
    }
}

}  // namespace

// The rows of a saved report are read through a buffer of their own: asking
// the device for every value (peek, skip, read) cost more than the values.
class LectorFilas {
public:
    LectorFilas(QIODevice& d, qint64 tamano) : d_(d), tamano_(tamano), base_(d.pos()) {}
    // At least `n` bytes ahead in the buffer; false when the file has fewer.
    bool Asegurar(qint64 n) {
        if (buf_.size() - pos_ >= n) return true;
        if (n > Restante()) return false;
        buf_.remove(0, pos_);
        base_ += pos_;
        pos_ = 0;
        const qint64 falta = std::max<qint64>(n - buf_.size(), kBloque);
        const qsizetype antes = buf_.size();
        buf_.resize(antes + falta);
        const qint64 leidos = d_.read(buf_.data() + antes, falta);
        buf_.resize(antes + std::max<qint64>(leidos, 0));
        return buf_.size() >= n;
    }
    const char* Datos() const { return buf_.constData() + pos_; }
    qint64 Disponible() const { return buf_.size() - pos_; }
    void Avanzar(qint64 n) { pos_ += n; }
    // Bytes of the file after the position read up to.
    qint64 Restante() const { return tamano_ - (base_ + pos_); }
    bool Byte(quint8& v) {
        if (!Asegurar(1)) return false;
        v = quint8(*Datos());
        Avanzar(1);
        return true;
    }
    bool U32(quint32& v) {
        if (!Asegurar(4)) return false;
        v = leeBe32(Datos());
        Avanzar(4);
        return true;
    }
    // A QString as the stream writes it.
    bool Texto(QString& s) {
        quint32 bytes = 0;
        if (!U32(bytes)) return false;
        if (bytes == 0xffffffffu) {
            s = QString();
            return true;
        }
        if ((bytes & 1) || qint64(bytes) > Restante() || !Asegurar(bytes)) return false;
        s = QString(qsizetype(bytes / 2), Qt::Uninitialized);
        const char* p = Datos();
        char16_t* u = reinterpret_cast<char16_t*>(s.data());
        for (qsizetype k = 0; k < s.size(); ++k) u[k] = char16_t((quint8(p[2 * k]) << 8) | quint8(p[2 * k + 1]));
        Avanzar(bytes);
        return true;
    }
    // Any other value, through the stream, over the bytes at hand.
    bool Generico(QVariant& v) {
        for (qint64 quiero = std::min<qint64>(4096, Restante());; quiero = std::min<qint64>(quiero * 4, Restante())) {
            if (!Asegurar(quiero)) return false;
            const QByteArray vista = QByteArray::fromRawData(Datos(), Disponible());
            QDataStream in(vista);
            in.setVersion(QDataStream::Qt_6_0);
            in >> v;
            if (in.status() == QDataStream::Ok) {
                Avanzar(in.device()->pos());
                return true;
            }
            if (in.status() != QDataStream::ReadPastEnd || Disponible() >= Restante()) return false;
        }
    }
private:
    static constexpr qint64 kBloque = 256 * 1024;
    QIODevice& d_;
    qint64 tamano_;
    qint64 base_;  // file position of the buffer's first byte
    QByteArray buf_;
    qint64 pos_ = 0;
};

namespace {

// Reads one row as the writer stores it (a QVariantList), without trusting the
// file: Qt's own reader reserves room for the count it reads, so a damaged count
// would ask for gigabytes, and a value could nest further lists. The count must
// fit in what is left of the file, and every value must be of a plain type.
bool leeFila(LectorFilas& in, QVariantList& fila, const QVariantList* previa = nullptr) {
    fila.clear();
    quint32 n = 0;
    if (!in.U32(n)) return false;
    constexpr qint64 kMinimoPorValor = 5;   // type number and null flag
    if (qint64(n) * kMinimoPorValor > in.Restante()) return false;
    fila.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        if (!in.Asegurar(5)) return false;
        const char* c = in.Datos();
        const quint32 tipo = leeBe32(c);
        const bool nulo = c[4] != 0;
        if (tipo == kRepite) {
            if (!previa || i >= quint32(previa->size()) || nulo) return false;
            in.Avanzar(5);
            fila.append((*previa)[i]);
            continue;
        }
        switch (tipo) {
        case QMetaType::UnknownType:
            in.Avanzar(5);
            fila.append(QVariant());
            continue;
        case QMetaType::QString:
            if (!nulo) {
                in.Avanzar(5);
                QString s;
                if (!in.Texto(s)) return false;
                fila.append(QVariant(std::move(s)));
                continue;
            }
            break;
        case QMetaType::Double: case QMetaType::LongLong:
            if (!nulo) {
                if (!in.Asegurar(13)) return false;
                const quint64 bits = leeBe64(in.Datos() + 5);
                in.Avanzar(13);
                fila.append(tipo == QMetaType::Double ? QVariant(std::bit_cast<double>(bits)) : QVariant(qlonglong(bits)));
                continue;
            }
            break;
        case QMetaType::QDateTime:
            // A valid day and time in UTC or local time as the writer puts them;
            // anything else through the stream.
            if (!nulo && in.Asegurar(18)) {
                const char* d = in.Datos();
                const qint64 jd = qint64(leeBe64(d + 5));
                const quint32 ms = leeBe32(d + 13);
                const qint8 zona = qint8(d[17]);
                const QDate dia = QDate::fromJulianDay(jd);
                if (dia.isValid() && ms < 86400000u && (zona == Qt::UTC || zona == Qt::LocalTime)) {
                    in.Avanzar(18);
                    fila.append(QVariant(QDateTime(dia, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::TimeSpec(zona))));
                    continue;
                }
            }
            break;
        case QMetaType::Nullptr: case QMetaType::Bool: case QMetaType::Int:
        case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
        case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        case QMetaType::QChar: case QMetaType::QByteArray: case QMetaType::QDate:
        case QMetaType::QTime:
            break;
        default:
            return false;
        }
        QVariant v;
        if (!in.Generico(v)) return false;
        fila.append(std::move(v));
    }
    return true;
}
}  // namespace

QVariant Normalizar(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QVariant();
    if (v.metaType().id() == QMetaType::Nullptr) return QVariant();
    return v;
}

DatosEnVivo::DatosEnVivo(std::shared_ptr<FuenteDatos> fuente, QString sql, QVariantList parametros,
                         std::map<QString, ConsultaSubreporte> subreportes)
    : fuente_(std::move(fuente)), sql_(std::move(sql)), parametros_(std::move(parametros)), subs_(std::move(subreportes)) {}

bool DatosEnVivo::Siguiente(QVariantList& fila) {
    if (!cursor_) cursor_ = fuente_->Consultar(sql_, parametros_);
    if (!cursor_->Siguiente(fila)) return false;
    for (QVariant& v : fila) v = Normalizar(v);
    return true;
}

Filas DatosEnVivo::Subreporte(const QString& nombre, const QVariantList& clave) {
    Filas out;
    auto it = subs_.find(ClaveSubreporte(nombre));
    if (it == subs_.end()) return out;
    QVariantList params = it->second.parametros;
    for (const QVariant& v : clave) params << v;
    auto c = fuente_->Consultar(it->second.sql, params);
    QVariantList f;
    while (c->Siguiente(f)) {
        for (QVariant& v : f) v = Normalizar(v);
        out.push_back(f);
    }
    return out;
}

DatosGrabados::DatosGrabados(DatosReporte& origen, QIODevice& destino, const CabeceraGuardado& c) : origen_(origen), out_(&destino) {
    out_.setVersion(QDataStream::Qt_6_0);
    out_ << kMarca << kVersion << c.nombre << c.plantilla << quint32(c.subplantillas.size());
    for (const auto& s : c.subplantillas) out_ << s.first << s.second;
    out_ << quint32(c.formulas.size());
    for (const auto& f : c.formulas) out_ << f.first << f.second;
    out_ << c.fechaImpresion << quint8(c.filasAgrupadas ? 1 : 0);
}

// Rows go to the device in blocks: a write per row cost as much as the row.
void DatosGrabados::volcar(qsizetype minimo) {
    if (bufer_.size() < minimo) return;
    out_.writeRawData(bufer_.constData(), int(bufer_.size()));
    bufer_.resize(0);
}

bool DatosGrabados::Siguiente(QVariantList& fila) {
    if (!origen_.Siguiente(fila)) return false;
    bufer_.append(char(kFila));
    agregaFila(bufer_, fila, &previa_);
    previa_ = fila;
    volcar(kBloque);
    return true;
}

Filas DatosGrabados::Subreporte(const QString& nombre, const QVariantList& clave) {
    Filas filas = origen_.Subreporte(nombre, clave);
    bufer_.append(char(kSub));
    agregaTexto(bufer_, claveSub(nombre, clave));
    char c[4];
    ponBe32(c, quint32(filas.size()));
    bufer_.append(c, 4);
    for (const QVariantList& f : filas) agregaFila(bufer_, f);
    volcar(kBloque);
    return filas;
}

bool DatosGrabados::Terminar(int paginas) {
    volcar(0);
    out_ << kFin;
    if (paginas > 0) {
        out_.writeRawData(kMarcaPaginas.constData(), int(kMarcaPaginas.size()));
        out_ << qint32(paginas);
    }
    return out_.status() == QDataStream::Ok;
}

bool DatosGuardados::EsReporteGuardado(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return false;
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_6_0);
    QByteArray marca;
    in >> marca;
    return marca == kMarca;
}

int DatosGuardados::PaginasGuardadas(const QString& ruta) {
    QFile f(ruta);
    const qint64 largo = kMarcaPaginas.size() + 4;
    if (!f.open(QIODevice::ReadOnly) || f.size() < largo + 1 || !f.seek(f.size() - largo - 1)) return 0;
    const QByteArray cola = f.read(largo + 1);
    if (cola.size() != largo + 1 || cola[0] != char(kFin) || cola.mid(1, kMarcaPaginas.size()) != kMarcaPaginas) return 0;
    QDataStream in(cola.right(4));
    qint32 n = 0;
    in >> n;
    return n > 0 ? n : 0;
}

DatosGuardados::~DatosGuardados() = default;

DatosGuardados::DatosGuardados(const QString& ruta) : ruta_(ruta), archivo_(ruta) {
    if (!archivo_.open(QIODevice::ReadOnly))
        throw rt::ErrorEjecucion(errrpt::PlantillaNoEncontrada, QStringLiteral("No se encontró el Reporte: %1").arg(ruta),
                                 QStringLiteral("MotorReportes"));
    tamano_ = archivo_.size();
    in_.setDevice(&archivo_);
    in_.setVersion(QDataStream::Qt_6_0);
    QByteArray marca;
    quint32 version = 0;
    in_ >> marca;
    if (marca != kMarca) noEsGuardado(ruta, QStringLiteral("no tiene la marca de un reporte guardado"));
    in_ >> version;
    if (version != kVersion && version != kVersionConRepetidos && version != kVersionSinRepetidos)
        noEsGuardado(ruta, QStringLiteral("versión %1 desconocida").arg(version));
    conRepetidos_ = version >= kVersionConRepetidos;
    quint32 n = 0;
    in_ >> cab_.nombre >> cab_.plantilla >> n;
    for (quint32 i = 0; i < n && in_.status() == QDataStream::Ok; ++i) {
        QString s;
        QByteArray j;
        in_ >> s >> j;
        cab_.subplantillas.emplace_back(s, j);
    }
    in_ >> n;
    for (quint32 i = 0; i < n && in_.status() == QDataStream::Ok; ++i) {
        QString a, b;
        in_ >> a >> b;
        cab_.formulas.emplace_back(a, b);
    }
    in_ >> cab_.fechaImpresion;
    if (version >= kVersion) {
        quint8 agrupadas = 0;
        in_ >> agrupadas;
        if (agrupadas > 1) noEsGuardado(ruta, QStringLiteral("la cabecera está dañada"));
        cab_.filasAgrupadas = agrupadas == 1;
    }
    if (in_.status() != QDataStream::Ok) noEsGuardado(ruta, QStringLiteral("la cabecera está incompleta"));
    lector_ = std::make_unique<LectorFilas>(archivo_, tamano_);
    siguienteMarca();
    leerPendientes();
}

void DatosGuardados::siguienteMarca() {
    if (!lector_->Byte(proxima_)) noEsGuardado(ruta_, QStringLiteral("los datos están incompletos"));
}

void DatosGuardados::leerPendientes() {
    pendientes_.clear();
    while (proxima_ == kSub) {
        QString clave;
        quint32 n = 0;
        if (!lector_->Texto(clave) || !lector_->U32(n)) noEsGuardado(ruta_, QStringLiteral("los datos están incompletos"));
        Filas filas;
        for (quint32 i = 0; i < n; ++i) {
            QVariantList f;
            if (!leeFila(*lector_, f)) noEsGuardado(ruta_, QStringLiteral("los datos están dañados"));
            filas.push_back(std::move(f));
        }
        pendientes_.emplace(clave, std::move(filas));
        siguienteMarca();
    }
}

bool DatosGuardados::Siguiente(QVariantList& fila) {
    if (proxima_ == kFin) return false;
    if (proxima_ != kFila || !leeFila(*lector_, fila, conRepetidos_ ? &previa_ : nullptr))
        noEsGuardado(ruta_, QStringLiteral("los datos están dañados"));
    if (conRepetidos_) previa_ = fila;
    siguienteMarca();
    leerPendientes();
    return true;
}

Filas DatosGuardados::Subreporte(const QString& nombre, const QVariantList& clave) {
    auto it = pendientes_.find(claveSub(nombre, clave));
    if (it == pendientes_.end()) return {};
    Filas f = std::move(it->second);
    pendientes_.erase(it);
    return f;
}

}  // namespace rpt
