// A damaged saved report is refused with the engine's error, never with an
// attempt to allocate what a broken count asks for.
#include "platform/report_engine/datos_reporte.h"
#include "platform/runtime.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace rpt;

namespace {

class SinFilas : public DatosReporte {
public:
    bool Siguiente(QVariantList&) override { return false; }
    Filas Subreporte(const QString&, const QVariantList&) override { return {}; }
};

// The header of a saved report with no rows (its end mark cut off).
QByteArray Cabecera() {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    SinFilas vacio;
    CabeceraGuardado c;
    c.nombre = QStringLiteral("Rp_X");
    c.plantilla = "{}";
    DatosGrabados g(vacio, b, c);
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
    CabeceraGuardado c;
    c.nombre = QStringLiteral("Rp_X");
    c.plantilla = "{}";
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    FilasFijas origen(filas);
    DatosGrabados g(origen, b, c);
    QVariantList f;
    while (g.Siguiente(f)) {}
    g.Subreporte(QStringLiteral("Sub"), {QStringLiteral("k")});
    ASSERT_TRUE(g.Terminar());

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
    for (const QVariantList& fila : filas) {
        QVariantList l;
        ASSERT_TRUE(leidos.Siguiente(l));
        ASSERT_EQ(l.size(), fila.size());
        for (qsizetype i = 0; i < l.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(l[i].metaType(), fila[i].metaType());
            EXPECT_EQ(l[i].isNull(), fila[i].isNull());
            if (!fila[i].isNull()) EXPECT_EQ(l[i], fila[i]);
            if (fila[i].metaType().id() == QMetaType::QDateTime)
                EXPECT_EQ(l[i].toDateTime().timeSpec(), fila[i].toDateTime().timeSpec());
        }
    }
    QVariantList fin;
    EXPECT_FALSE(leidos.Siguiente(fin));
    const Filas sub = leidos.Subreporte(QStringLiteral("Sub"), {QStringLiteral("k")});
    ASSERT_EQ(sub.size(), filas.size());
    EXPECT_EQ(sub[0][1].toString(), QStringLiteral("Ñandú  "));
    EXPECT_EQ(sub[1][0].toString(), QStringLiteral("\U0001F600 x"));
}
