#include "core/inicio.h"
#include "data/frmacceso.h"
#include "lookup/lib_clscons3.h"
#include "report/rp_tolvanes.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Start-up blanks the password of "@Password=" in this memory once read.
    RegistraArgumentosProceso(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Repartos Pendientes"));
    const QIcon icono(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quillar.ico")));
    if (!icono.availableSizes().isEmpty()) QApplication::setWindowIcon(icono);
    // Start-up hands the lookup object its connection and definition file.
    GanchosDeInicio().preparaConsultas = PreparaConsultas;
    // Without connection data, start-up asks for them in the connection form.
    InstalaFormularioAcceso();
    // The start-up form: its load starts the program.
    RP_Tolvanes forma;
    forma.show();
    return app.exec();
}
