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
