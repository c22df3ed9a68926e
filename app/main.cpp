#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Repartos Pendientes"));
    QLabel w(QStringLiteral("Repartos Pendientes"));
    w.setWindowTitle(QStringLiteral("Repartos Pendientes"));
    w.resize(480, 200);
    w.show();
    return app.exec();
}
