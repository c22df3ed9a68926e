// Entry point of every test program: a QApplication (offscreen) so that forms
// and printing work, and a private temporary folder per run.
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
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
