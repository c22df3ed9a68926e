#include "app/cableado.h"
#include "core/inicio.h"
#include "platform/idioma.h"
#include "report/cierre.h"
#include "platform/runtime.h"
#include "report/rp_tolvanes.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

using core::RegistraArgumentosProceso;
using report::RP_Tolvanes;

int main(int argc, char** argv) {
    rt::FijarZonaHorariaDelProceso();
    rt::ConservaMemoriaLiberada();
    QApplication app(argc, argv);
    // Every way out of main below ends the program in order.
    const report::FinOrdenado fin;
    // An exception that reaches main is told and ends it like any return.
    return report::SinExcepcionSuelta([&]() -> int {
        // Start-up blanks the password of "@Password=" in this memory once read.
        RegistraArgumentosProceso(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Repartos Pendientes"));
        // Qt's own dialogs and buttons in Spanish.
        CargaTraduccionesQt(app);
        const QIcon icono(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quillar.ico")));
        if (!icono.availableSizes().isEmpty()) QApplication::setWindowIcon(icono);
        // Every service the subsystems ask of each other, before any of them runs.
        app::CableaPrograma();
        int codigo = 0;
        {
            // The start-up form: its load starts the program.
            RP_Tolvanes forma;
            forma.show();
            codigo = app.exec();
        }
        return codigo;
    });
}
