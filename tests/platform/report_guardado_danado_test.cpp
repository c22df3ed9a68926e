// A damaged saved report is refused with the engine's error, never with an
// attempt to allocate what a broken count asks for.
#include "platform/report_engine/datos_reporte.h"
#include "platform/runtime.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace rpt;

namespace {

class SinFilas : public DatosReporte {
public:
    bool Siguiente(QVariantList&) override { return false; }
    Filas Subreporte(const QString&, const QVariantList&) override { return {}; }
};

CabeceraGuardado CabeceraPrueba() {
    CabeceraGuardado c;
    c.nombre = QStringLiteral("Rp_X");
    c.plantilla = "{}";
    return c;
}

// The header of a saved report with no rows (its end mark cut off).
QByteArray Cabecera() {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    SinFilas vacio;
    DatosGrabados g(vacio, b, CabeceraPrueba());
    g.Terminar();
    return b.data().chopped(1);
}

QByteArray Numeros(std::initializer_list<quint32> ns, quint8 entre = 0) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    for (quint32 n : ns) s << n;
    if (entre) s << quint8(entre);
    return out;
}

}  // namespace

TEST(ReporteGuardado, CuentasDanadasSeRechazanSinReservarMemoria) {
    QTemporaryDir dir;
    const QByteArray fila = QByteArray(1, '\x01');   // a row follows
    const QByteArray sub = QByteArray(1, '\x02');    // subreport rows follow
    struct Caso { const char* nombre; QByteArray resto; } casos[] = {
        {"row count far beyond the file", fila + Numeros({0xFFFFFFF0u})},
        {"a value that is itself a list with a huge count",
         fila + Numeros({1, QMetaType::QVariantList}) + QByteArray(1, '\0') + Numeros({0xFFFFFFF0u})},
        {"a value of a type of its own", fila + Numeros({1, QMetaType::User}) + QByteArray(1, '\0') + Numeros({3})},
        {"subreport rows with a huge count",
         sub + Numeros({0}) + Numeros({1}) + Numeros({0xFFFFFFF0u})},
        {"the first row repeating a row before it", fila + Numeros({1, 0xFFFFFFFEu}) + QByteArray(1, '\0')},
        {"a row repeating a column the row before lacks",
         fila + Numeros({0}) + fila + Numeros({1, 0xFFFFFFFEu}) + QByteArray(1, '\0')},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString ruta = dir.filePath(QStringLiteral("danado.rpt"));
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Cabecera() + c.resto);
        f.close();
        try {
            DatosGuardados d(ruta);
            QVariantList v;
            while (d.Siguiente(v)) {}
            ADD_FAILURE() << "accepted";
        } catch (const rt::ErrorEjecucion& e) {
            EXPECT_EQ(e.Number, errrpt::ReporteGuardado);
            EXPECT_TRUE(e.Description.contains(QStringLiteral("no es un reporte guardado válido"))) << e.Description.toStdString();
        }
    }
}

namespace {
// Hands out fixed rows, and fixed rows for every subreport key.
class FilasFijas : public DatosReporte {
public:
    explicit FilasFijas(Filas f) : filas_(std::move(f)) {}
    bool Siguiente(QVariantList& fila) override {
        if (i_ >= filas_.size()) return false;
        fila = filas_[i_++];
        return true;
    }
    Filas Subreporte(const QString&, const QVariantList&) override { return filas_; }
private:
    Filas filas_;
    size_t i_ = 0;
};

// Writes `filas` as a saved report, then one subreport's rows (the same rows).
bool Graba(QIODevice& destino, const Filas& filas, bool conSubreporte = true) {
    FilasFijas origen(filas);
    DatosGrabados g(origen, destino, CabeceraPrueba());
    QVariantList f;
    while (g.Siguiente(f)) {}
    if (conSubreporte) g.Subreporte(QStringLiteral("Sub"), {QStringLiteral("k")});
    return g.Terminar();
}

// Reads every main row of a saved report file.
Filas LeeTodas(const QString& ruta) {
    DatosGuardados d(ruta);
    Filas out;
    QVariantList f;
    while (d.Siguiente(f)) out.push_back(f);
    return out;
}
void EsperaIguales(const Filas& leidas, const Filas& filas) {
    ASSERT_EQ(leidas.size(), filas.size());
    for (size_t n = 0; n < filas.size(); ++n) {
        ASSERT_EQ(leidas[n].size(), filas[n].size());
        for (qsizetype i = 0; i < filas[n].size(); ++i) {
            SCOPED_TRACE(testing::Message() << "fila " << n << " columna " << i);
            const QVariant& a = leidas[n][i];
            const QVariant& b = filas[n][i];
            ASSERT_EQ(a.metaType(), b.metaType());
            EXPECT_EQ(a.isNull(), b.isNull());
            if (!b.isNull()) EXPECT_EQ(a, b);
            if (b.metaType().id() == QMetaType::QString) EXPECT_EQ(a.toString().isNull(), b.toString().isNull());
            if (b.metaType().id() == QMetaType::Double) EXPECT_EQ(std::signbit(a.toDouble()), std::signbit(b.toDouble()));
            if (b.metaType().id() == QMetaType::QDateTime) EXPECT_EQ(a.toDateTime().timeSpec(), b.toDateTime().timeSpec());
        }
    }
}
}  // namespace

// The rows are written in the very bytes the generic stream gives them, so that
// files written before and after read alike, and they read back value by value.
TEST(ReporteGuardado, FilasEnLosBytesDelStreamYDeVueltaIguales) {
    Filas filas = {
        {QVariant(), QStringLiteral("Ñandú  "), QString(), QStringLiteral(""), 3.25, -0.0, qlonglong(-7), 42},
        {QStringLiteral("\U0001F600 x"), 1e300, qlonglong(1) << 40, QDate(2026, 12, 16), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC),
         QByteArray("\x00\xff", 2), true, QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<double>())},
        {},
        // Date-times of every kind, and a value longer than a read ahead.
        {QDateTime(QDate(2026, 3, 4), QTime(23, 59, 59, 999)), QDateTime(QDate(2026, 3, 4), QTime(5, 6), Qt::OffsetFromUTC, -10800),
         QDateTime(), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), QByteArray(300000, 'x')},
    };
    // Enough rows to be written and read in several blocks.
    for (int i = 0; i < 3000; ++i)
        filas.push_back({QString(100, QChar(u'a' + i % 26)), double(i), QDateTime(QDate(2026, 1, 1).addDays(i), QTime(8, 0), Qt::UTC)});
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Graba(b, filas));

    // The same through QDataStream.
    QByteArray esperado = Cabecera();
    {
        QDataStream s(&esperado, QIODevice::WriteOnly | QIODevice::Append);
        s.setVersion(QDataStream::Qt_6_0);
        for (const QVariantList& fila : filas) s << quint8(1) << fila;
        s << quint8(2);
    }
    const QByteArray escrito = b.data();
    ASSERT_TRUE(escrito.startsWith(esperado));

    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("filas.rpt"));
    QFile arch(ruta);
    ASSERT_TRUE(arch.open(QIODevice::WriteOnly));
    arch.write(escrito);
    arch.close();
    DatosGuardados leidos(ruta);
    Filas leidas;
    for (QVariantList l; leidos.Siguiente(l);) leidas.push_back(l);
    EsperaIguales(leidas, filas);
    const Filas sub = leidos.Subreporte(QStringLiteral("Sub"), {QStringLiteral("k")});
    ASSERT_EQ(sub.size(), filas.size());
    EXPECT_EQ(sub[0][1].toString(), QStringLiteral("Ñandú  "));
    EXPECT_EQ(sub[1][0].toString(), QStringLiteral("\U0001F600 x"));
}


// A row's value equal to the one above it is stored as a reference to it, and
// reads back as that very value, whatever its type; values that only look
// alike (an empty and a null text, 0 and -0, the same instant as local time,
// a whole number of another type) are stored apart.
TEST(ReporteGuardado, ValoresRepetidosSeGuardanUnaVezYSeLeenIguales) {
    const QDateTime utc(QDate(2026, 5, 6), QTime(7, 8), Qt::UTC);
    const Filas filas = {
        {QStringLiteral("Chofer 1"), utc, 1.5, qlonglong(3), 4, QString(), QVariant(), QByteArray("ab")},
        {QStringLiteral("Chofer 1"), utc, 1.5, qlonglong(3), 4, QString(), QVariant(), QByteArray("ab")},
        {QStringLiteral("Chofer 1"), utc.toLocalTime(), -1.5, 3, qlonglong(4), QStringLiteral(""), QVariant(), QByteArray("ab")},
        {QStringLiteral("chofer 1"), utc.toLocalTime(), 0.0, 3, qlonglong(4), QString(), QVariant(QMetaType::fromType<QString>()), QByteArray()},
        {QStringLiteral("chofer 1"), utc.toLocalTime(), -0.0, 3, qlonglong(4), QString(), QVariant(QMetaType::fromType<QString>()), QByteArray()},
        {QStringLiteral("chofer 1"), utc},
        {QStringLiteral("chofer 1"), utc, QStringLiteral("una columna más")},
    };
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("repetidos.rpt"));
    {
        QFile arch(ruta);
        ASSERT_TRUE(arch.open(QIODevice::WriteOnly));
        ASSERT_TRUE(Graba(arch, filas));
    }
    EsperaIguales(LeeTodas(ruta), filas);
    // The rows take far less room than written whole.
    const auto bytesDeFilas = [&](const Filas& f) {
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        Graba(b, f, false);
        return b.size();
    };
    QByteArray enteras;
    QDataStream s(&enteras, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_0);
    for (const QVariantList& f : filas) s << quint8(1) << f;
    EXPECT_LT(bytesDeFilas(filas) - bytesDeFilas({}), enteras.size() * 3 / 4);
}

// Files saved before repeated values were stored by reference (version 1) open
// and read as they were written.
TEST(ReporteGuardado, ArchivosDeLaVersionAnteriorSiguenAbriendo) {
    const QDateTime dt(QDate(2026, 5, 6), QTime(7, 8), Qt::UTC);
    const Filas filas = {
        {QStringLiteral("Chofer 1"), dt, 1.5, qlonglong(3)},
        {QStringLiteral("Chofer 1"), dt, 1.5, qlonglong(3)},
        {QStringLiteral("Chofer 2"), dt.addDays(1), QVariant(), qlonglong(3)},
    };
    // Versions 1 and 2 differ in rows only when a value repeats (none here);
    // neither says whether its rows come grouped: they never do.
    for (const quint32 version : {1u, 2u}) {
        SCOPED_TRACE(version);
        QByteArray archivo;
        {
            QDataStream s(&archivo, QIODevice::WriteOnly);
            s.setVersion(QDataStream::Qt_6_0);
            s << QByteArray("REPARTOS-REPORTE-GUARDADO") << version << QStringLiteral("Rp_VIEJO") << QByteArray("{}") << quint32(0)
              << quint32(1) << QStringLiteral("NombreEmpresa") << QStringLiteral("Distribuidora S.A.") << dt;
            s << quint8(1) << filas[0] << quint8(2) << QStringLiteral("sub\x1f" "k") << quint32(1) << filas[1];
            for (size_t i = 1; i < filas.size(); ++i) s << quint8(1) << filas[i];
            s << quint8(0);
            s.writeRawData("REPARTOS-PAGINAS", 16);
            s << qint32(3);
        }
        QTemporaryDir dir;
        const QString ruta = dir.filePath(QStringLiteral("viejo.rpt"));
        QFile arch(ruta);
        ASSERT_TRUE(arch.open(QIODevice::WriteOnly));
        arch.write(archivo);
        arch.close();
        EXPECT_EQ(DatosGuardados::PaginasGuardadas(ruta), 3);
        DatosGuardados d(ruta);
        EXPECT_EQ(d.Cabecera().nombre, QStringLiteral("Rp_VIEJO"));
        ASSERT_EQ(d.Cabecera().formulas.size(), 1u);
        EXPECT_EQ(d.Cabecera().formulas[0].second, QStringLiteral("Distribuidora S.A."));
        QVariantList f;
        ASSERT_TRUE(d.Siguiente(f));
        const Filas sub = d.Subreporte(QStringLiteral("Sub"), {QStringLiteral("k")});
        ASSERT_EQ(sub.size(), 1u);
        EXPECT_EQ(sub[0], filas[1]);
        Filas leidas = {f};
        while (d.Siguiente(f)) leidas.push_back(f);
        EsperaIguales(leidas, filas);
        EXPECT_FALSE(d.Cabecera().filasAgrupadas);
    }
}
