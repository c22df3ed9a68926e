// Every family of voucher types through the voucher command on the demo
// database: a stored voucher prints (its PDF shows it, or its ticket reaches
// the order printer's serial line), one that is not stored prints nothing and
// says so. The order printers are socat pseudo-terminal pairs named in the
// program folder's repartos.conf, as COM1 (kitchen) and COM2 (bar) of the
// demo's Comanderas.cfg.
#include "support/base_global.h"
#include "support/linea_serie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <array>
#include <gtest/gtest.h>

namespace {

// Where a print goes: a PDF file, or the kitchen or bar line.
enum class Salida { Pdf, Cocina, Barra };

struct Fila {
    const char* nombre;
    const char* tc;
    const char* id;
    Salida salida;
    // What shows the voucher printed; null: it is not stored and nothing prints.
    const char* texto;
    // The destination argument; null: "pdf=<file>".
    const char* destino = nullptr;
};

void PrintTo(const Fila& f, std::ostream* os) { *os << f.tc << ' ' << f.id; }

constexpr Salida kPdf = Salida::Pdf, kCocina = Salida::Cocina, kBarra = Salida::Barra;

// One type of each family, stored and missing; the two families without a
// stored voucher print with any id.
const Fila kFilas[] = {
    {"Factura", "FC", "000300000101A", kPdf, "Obra: ampliación depósito calle Italia 2250"},
    {"FacturaFalta", "FC", "000300099999A", kPdf, nullptr},
    {"OrdenProduccion", "OP", "000100000001X", kPdf, "Deck de eucalipto cepillado y cortado a medida"},
    {"OrdenProduccionFalta", "OP", "000100099999X", kPdf, nullptr},
    {"ParteConsumo", "PE", "000100099999A", kPdf, "Sr. D'Alessandro"},
    // A type and letter whose destination is an order printer go there, whatever the destination asked.
    {"PedidoComandera", "PE", "000100000001X", kCocina, "TOTAL $ 69900,00"},
    {"IngresoRemito", "IR", "000100000001X", kPdf, "Remito del proveedor 0008-00031877"},
    {"IngresoRemitoFalta", "IR", "000100099999X", kPdf, nullptr},
    {"Comanda", "PEC", "000100000001X", kCocina, "TOTAL $ 69900,00", "configurado"},
    {"ComandaFalta", "PEC", "000100099999X", kCocina, nullptr, "configurado"},
    {"ComandaCocina", "PECO", "000100000001X", kCocina, "** COCINA **", "configurado"},
    {"ComandaCocinaFalta", "PECO", "000100099999X", kCocina, nullptr, "configurado"},
    {"ComandaBarra", "PEBA", "000100000001X", kBarra, "** BARRA **", "configurado"},
    {"ComandaBarraFalta", "PEBA", "000100099999X", kBarra, nullptr, "configurado"},
    {"ComandaBarra2", "PEBR", "000100000001X", kBarra, "** BARRA **", "configurado"},
    {"ComandaBarra2Falta", "PEBR", "000100099999X", kBarra, nullptr, "configurado"},
    {"Terceros", "T3", "000100000501X", kPdf, "Perfil solera 70 mm"},
    {"TercerosFalta", "T3", "000100099999X", kPdf, nullptr},
    {"LiquidacionComision", "LQ", "000100000501X", kPdf, "Perfil montante 69 mm"},
    {"LiquidacionComisionFalta", "LQ", "000100099999X", kPdf, nullptr},
    {"MovimientoStock", "STK5", "000100000001X", kPdf, "Reposición del corralón para la semana"},
    {"MovimientoStockFalta", "STK5", "000100099999X", kPdf, nullptr},
    {"MovimientoSinStock", "STK7", "000100099999X", kPdf, "Reposición del corralón para la semana"},
    {"OrdenPagoCliente", "OPG", "000100000001X", kPdf, "Devolución de saldo a favor"},
    {"OrdenPagoClienteFalta", "OPG", "000100099999X", kPdf, nullptr},
    {"OrdenPago", "PG", "000100000001X", kPdf, "Pago a proveedor de madera"},
    {"OrdenPagoFalta", "PG", "000100099999X", kPdf, nullptr},
    {"Recibo", "CB", "000100000001X", kPdf, "Cobranza facturas de diciembre"},
    {"ReciboFalta", "CB", "000100099999X", kPdf, nullptr},
    {"AutorizacionOt", "AutOt", "000100000501X", kPdf, "Armado de estructura de steel frame"},
    {"AutorizacionOtFalta", "AutOt", "000100099999X", kPdf, nullptr},
    {"Compra", "FCC", "000300004511A", kPdf, "Tirantes de pino secados en horno"},
    {"CompraFalta", "FCC", "000300099999A", kPdf, nullptr},
};

QString TextoPdf(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

class ImprimirFamiliasTest : public ::testing::TestWithParam<Fila> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        base_ = prueba::BaseDemoGenerada();
        ASSERT_FALSE(base_.isEmpty()) << "the demo generator did not run";
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) << "pdftotext is missing: scripts/setup installs it";

        // The program folder: the built templates, the demo's Comanderas.cfg, the ports.
        programa_ = dir_.filePath(QStringLiteral("programa"));
        const QDir plantillas(QStringLiteral(REPARTOS_BINARY_DIR "/bin/reports"));
        ASSERT_TRUE(QDir().mkpath(programa_ + QStringLiteral("/reports")) && QDir().mkpath(dir_.filePath(QStringLiteral("tmp"))));
        const QStringList rpt = plantillas.entryList({QStringLiteral("*.rpt")}, QDir::Files);
        ASSERT_FALSE(rpt.isEmpty()) << "no templates in " << plantillas.path().toStdString();
        for (const QString& f : rpt) ASSERT_TRUE(QFile::copy(plantillas.filePath(f), programa_ + QStringLiteral("/reports/") + f));
        QProcess cfg;
        cfg.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(REPARTOS_SOURCE_DIR "/demo/subsistemas/10_comandas.py"),
                                                      programa_ + QStringLiteral("/Comanderas.cfg")});
        ASSERT_TRUE(cfg.waitForFinished(30000) && cfg.exitCode() == 0) << cfg.readAllStandardError().toStdString();
        lineas_[0].Abre(dir_.path(), QStringLiteral("cocina"));
        lineas_[1].Abre(dir_.path(), QStringLiteral("barra"));
        if (HasFatalFailure()) return;
        QFile conf(programa_ + QStringLiteral("/repartos.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("[PuertosSerie]\nCOM1=%1\nCOM2=%2\n").arg(lineas_[0].Dispositivo(), lineas_[1].Dispositivo()).toUtf8());
    }

    QTemporaryDir dir_;
    QString base_, programa_;
    std::array<prueba::LineaSerie, 2> lineas_;
};

TEST_P(ImprimirFamiliasTest, StoredPrintsMissingPrintsNothing) {
    const Fila& f = GetParam();
    const QString tc = QString::fromLatin1(f.tc), id = QString::fromLatin1(f.id);
    const QString pdf = dir_.filePath(QStringLiteral("salida.pdf"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TEMP"), QStringLiteral("1"));
    env.insert(QStringLiteral("TMP"), dir_.filePath(QStringLiteral("tmp")));
    env.insert(QStringLiteral("REPARTOS_CARPETA_PROGRAMA"), programa_);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(REPARTOS_BINARY_DIR "/bin/imprimir_comprobante"),
            {QStringLiteral("@server=sqlite;@dbname=") + base_ + QStringLiteral(";@usuario=oper1;@Caja=1"), tc, id,
             f.destino ? QString::fromLatin1(f.destino) : QStringLiteral("pdf=") + pdf});
    // A message box would wait for ever under offscreen: bounded, then ended.
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished(5000);
        FAIL() << "the program did not end (a message box?):\n" << p.readAll().toStdString();
    }
    const QString salida = QString::fromUtf8(p.readAll());
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << salida.toStdString();

    const QByteArray ticket = f.salida == Salida::Pdf || !f.texto ? QByteArray() : QByteArray(f.texto);
    // Until the expected ticket came; a line that expects none is only drained.
    const auto hasta = [](const QByteArray& t) { return [t](const QByteArray& b) { return t.isEmpty() || b.contains(t); }; };
    const QByteArray cocina = lineas_[0].Leido(hasta(f.salida == Salida::Cocina ? ticket : QByteArray()));
    const QByteArray barra = lineas_[1].Leido(hasta(f.salida == Salida::Barra ? ticket : QByteArray()));
    if (!f.texto) {
        EXPECT_EQ(p.exitCode(), 1) << salida.toStdString();
        const QString nombre = QStringLiteral("%1 %2-%3-%4").arg(tc, id.left(4), id.mid(4, 8), id.right(1));
        EXPECT_TRUE(salida.contains(QStringLiteral("El comprobante %1 no existe: no se imprime nada.").arg(nombre))) << salida.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
        EXPECT_TRUE(cocina.isEmpty() && barra.isEmpty()) << "printed on a line:\n" << (cocina + barra).toStdString();
        return;
    }
    EXPECT_EQ(p.exitCode(), 0) << salida.toStdString();
    if (f.salida == Salida::Pdf) {
        ASSERT_TRUE(QFileInfo::exists(pdf)) << salida.toStdString();
        const QString texto = TextoPdf(pdf);
        EXPECT_TRUE(texto.contains(QString::fromUtf8(f.texto))) << texto.toStdString();
        EXPECT_TRUE(cocina.isEmpty() && barra.isEmpty()) << "printed on a line:\n" << (cocina + barra).toStdString();
        return;
    }
    // The ticket on its printer's line, of this order, and nothing on the other line nor in a file.
    const QByteArray& suya = f.salida == Salida::Cocina ? cocina : barra;
    const QByteArray& otra = f.salida == Salida::Cocina ? barra : cocina;
    EXPECT_TRUE(suya.contains(ticket) && suya.contains(QByteArray("PE ") + f.id)) << suya.toStdString() << salida.toStdString();
    EXPECT_TRUE(otra.isEmpty()) << otra.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

INSTANTIATE_TEST_SUITE_P(Familias, ImprimirFamiliasTest, ::testing::ValuesIn(kFilas),
                         [](const ::testing::TestParamInfo<Fila>& i) { return std::string(i.param.nombre); });

}  // namespace
