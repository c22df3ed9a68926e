// Entry point of every test program: a QApplication (offscreen) so that forms
// and printing work, the program's wiring, and a private temporary folder per run.
#include "app/cableado.h"
#include "report/cierre.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("repartos-test"));
    QTemporaryDir tmp;
    qputenv("REPARTOS_TEST_DIR", QDir::toNativeSeparators(tmp.path()).toLocal8Bit());
    // The error log and output files of the run stay in the run's own folder.
    qputenv("TEMP", QDir::toNativeSeparators(tmp.path()).toLocal8Bit());
    qputenv("TMP", QDir::toNativeSeparators(tmp.path()).toLocal8Bit());
    // The program's services, as main() wires them; a test puts stand-ins in
    // place with servicios::Sustituto or registers its own and wires again after.
    app::CableaPrograma();
    ::testing::InitGoogleMock(&argc, argv);
    const int resultado = RUN_ALL_TESTS();
    // The program's objects end as main() ends them, while the application lives.
    report::TerminaPrograma();
    return resultado;
}
