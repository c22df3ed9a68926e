#include "platform/report_engine/datos_reporte.h"

#include "platform/runtime.h"

#include <QtEndian>
#include <bit>

namespace rpt {

namespace {
const QByteArray kMarca("REPARTOS-REPORTE-GUARDADO");
constexpr quint32 kVersion = 1;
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

// Appends one row, as `QDataStream << QVariantList` writes it.
void agregaFila(QByteArray& b, const QVariantList& fila) {
    char c[8];
    ponBe32(c, quint32(fila.size()));
    b.append(c, 4);
    for (const QVariant& v : fila) {
        const int tipo = v.metaType().id();
        // Rows come normalized: a null is an invalid QVariant, any other value is not null.
        if (tipo == QMetaType::UnknownType && !v.isValid()) {
            agregaTipo(b, 0, true);
        } else if (tipo == QMetaType::QString && !v.isNull()) {
            agregaTipo(b, tipo, false);
            const QString& s = *static_cast<const QString*>(v.constData());
            if (s.isNull()) {
                ponBe32(c, 0xffffffffu);
                b.append(c, 4);
                continue;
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
        } else {
            QByteArray otro;
            QDataStream s(&otro, QIODevice::WriteOnly);
            s.setVersion(QDataStream::Qt_6_0);
            s << v;
            b.append(otro);
        }
    }
}

// Reads one row as the writer stores it (a QVariantList), without trusting the
// file: Qt's own reader reserves room for the count it reads, so a damaged count
// would ask for gigabytes, and a value could nest further lists. The count must
// fit in what is left of the file, and every value must be of a plain type.
// `tamano` is the file's size, taken once: asking the device costs a system
// call per question.
bool leeFila(QDataStream& in, QVariantList& fila, qint64 tamano) {
    fila.clear();
    QIODevice* d = in.device();
    char c[9];
    if (in.status() != QDataStream::Ok || !d || d->read(c, 4) != 4) {
        if (in.status() == QDataStream::Ok) in.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    const quint32 n = leeBe32(c);
    const auto restante = [&] { return tamano - d->pos(); };
    constexpr qint64 kMinimoPorValor = 5;   // type number and null flag
    if (qint64(n) * kMinimoPorValor > restante()) return false;
    fila.reserve(n);
    for (quint32 i = 0; i < n; ++i) {
        if (d->peek(c, 9) < 5) return false;
        const quint32 tipo = leeBe32(c);
        const bool nulo = c[4] != 0;
        switch (tipo) {
        case QMetaType::UnknownType:
            d->skip(5);
            fila.append(QVariant());
            continue;
        case QMetaType::QString:
            if (!nulo) {
                if (d->peek(c, 9) < 9) return false;
                const quint32 bytes = leeBe32(c + 5);
                if (bytes == 0xffffffffu) {
                    d->skip(9);
                    fila.append(QVariant(QString()));
                    continue;
                }
                if ((bytes & 1) || qint64(bytes) + 9 > restante()) return false;
                d->skip(9);
                QString s(qsizetype(bytes / 2), Qt::Uninitialized);
                char* o = reinterpret_cast<char*>(s.data());
                if (d->read(o, bytes) != qint64(bytes)) return false;
                char16_t* u = reinterpret_cast<char16_t*>(o);
                for (qsizetype k = 0; k < s.size(); ++k) u[k] = qFromBigEndian(u[k]);
                fila.append(QVariant(std::move(s)));
                continue;
            }
            break;
        case QMetaType::Double: case QMetaType::LongLong:
            if (!nulo) {
                if (d->peek(c, 9) < 9 || restante() < 13) return false;
                d->skip(5);
                char x[8];
                if (d->read(x, 8) != 8) return false;
                const quint64 bits = leeBe64(x);
                fila.append(tipo == QMetaType::Double ? QVariant(std::bit_cast<double>(bits)) : QVariant(qlonglong(bits)));
                continue;
            }
            break;
        case QMetaType::Nullptr: case QMetaType::Bool: case QMetaType::Int:
        case QMetaType::UInt: case QMetaType::ULongLong:
        case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char:
        case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        case QMetaType::QChar: case QMetaType::QByteArray: case QMetaType::QDate:
        case QMetaType::QTime: case QMetaType::QDateTime:
            break;
        default:
            return false;
        }
        QVariant v;
        in >> v;
        if (in.status() != QDataStream::Ok) return false;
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
    out_ << c.fechaImpresion;
}

bool DatosGrabados::Siguiente(QVariantList& fila) {
    if (!origen_.Siguiente(fila)) return false;
    bufer_.resize(0);
    bufer_.append(char(kFila));
    agregaFila(bufer_, fila);
    out_.writeRawData(bufer_.constData(), int(bufer_.size()));
    return true;
}

Filas DatosGrabados::Subreporte(const QString& nombre, const QVariantList& clave) {
    Filas filas = origen_.Subreporte(nombre, clave);
    out_ << kSub << claveSub(nombre, clave) << quint32(filas.size());
    bufer_.resize(0);
    for (const QVariantList& f : filas) agregaFila(bufer_, f);
    out_.writeRawData(bufer_.constData(), int(bufer_.size()));
    return filas;
}

bool DatosGrabados::Terminar(int paginas) {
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
    if (version != kVersion) noEsGuardado(ruta, QStringLiteral("versión %1 desconocida").arg(version));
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
    if (in_.status() != QDataStream::Ok) noEsGuardado(ruta, QStringLiteral("la cabecera está incompleta"));
    in_ >> proxima_;
    leerPendientes();
}

void DatosGuardados::leerPendientes() {
    pendientes_.clear();
    while (in_.status() == QDataStream::Ok && proxima_ == kSub) {
        QString clave;
        quint32 n = 0;
        in_ >> clave >> n;
        Filas filas;
        for (quint32 i = 0; i < n && in_.status() == QDataStream::Ok; ++i) {
            QVariantList f;
            if (!leeFila(in_, f, tamano_)) noEsGuardado(ruta_, QStringLiteral("los datos están dañados"));
            filas.push_back(std::move(f));
        }
        pendientes_.emplace(clave, std::move(filas));
        in_ >> proxima_;
    }
    if (in_.status() != QDataStream::Ok) noEsGuardado(ruta_, QStringLiteral("los datos están incompletos"));
}

bool DatosGuardados::Siguiente(QVariantList& fila) {
    if (proxima_ == kFin) return false;
    if (proxima_ != kFila || !leeFila(in_, fila, tamano_)) noEsGuardado(ruta_, QStringLiteral("los datos están dañados"));
    in_ >> proxima_;
    if (in_.status() != QDataStream::Ok) noEsGuardado(ruta_, QStringLiteral("los datos están incompletos"));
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
