// The printer destination against a private CUPS server with a cups-pdf
// queue: the report really goes through CUPS and comes out as a PDF. The server
// runs in a mount namespace of its own where /etc/cups (where cups-pdf reads its
// queue settings) is the test's folder: nothing of the machine's is changed.
#include "report_fixture.h"
#include "support/cups_privado.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <dlfcn.h>
#include <unistd.h>

using namespace prueba;

using prueba::CupsPrivado;

TEST_F(CupsPrivado, PrinterDestinationPrintsOnTheNamedCupsQueue) {
    BaseReportes base;
    MotorReportes motor;
    PrepararMotor(motor);
    motor.DestinoImpresion = MotorReportes::DestinoImpresora;
    motor.ImpresoraNombre = cola_;
    motor.ImpresoraPuerto = QStringLiteral("LPT1:");
    const QStringList f = FormulasEmpresa();
    ASSERT_TRUE(motor.Imprimir(QStringLiteral("Rp_VIAJE_RESUMIDOP"), {QString()}, QString(), kDsn, f[0], f[1], f[2], f[3]));
    const QString salida = EsperarSalida();
    ASSERT_FALSE(salida.isEmpty()) << "the queue wrote no PDF";
    // The queue's PostScript round trip keeps the drawing but not the text
    // encoding: check the job's title, its page count and that the page is drawn.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {salida});
    info.waitForFinished(30000);
    const QString datos = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(datos.contains(QStringLiteral("Repartos Pendientes - Resumido"))) << datos.toStdString();
    EXPECT_TRUE(datos.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << datos.toStdString();
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                                            QStringLiteral("-singlefile"), salida, d_ + QStringLiteral("/pagina")}), 0);
    const QImage img(d_ + QStringLiteral("/pagina.png"));
    ASSERT_FALSE(img.isNull());
    int tinta = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) tinta += qGray(img.pixel(x, y)) < 128;
    EXPECT_GT(tinta, 500);
}
