// Leaves the process with the program's database objects connected, without
// ending the program in order: salida_base_abierta "<connection string>" exit|main.
// exit: std::exit(3) from inside the event loop, as Qt does when its display
// goes away; main: returns 4 from main. Exit code 2 when it could not connect.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/cableado.h"
#include "data/db_dll.h"
#include "platform/dialogs.h"

using data::DB_Dll, data::gBaseDatos, data::gBaseDatosEstadisticas;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    app::CableaPrograma();
    const QStringList a = app.arguments();
    if (a.size() < 3) return 64;
    dlg::Respondedor r;   // a box is a failure to connect, told on the standard error
    r.Responde(dlg::vbAbort);
    for (DB_Dll* o : {&gBaseDatos(), &gBaseDatosEstadisticas()}) {
        o->gUsuario = QStringLiteral("admin");
        o->OpenServerADODB(false, 3, a[1], true, false);
        if (!o->gOpenFlag) {
            for (const dlg::Caja& c : r.Cajas()) std::fprintf(stderr, "%s\n", qPrintable(c.texto));
            return 2;
        }
    }
    // Something written, so that the write-ahead log holds it until the connections close.
    gBaseDatos().EjecutaConsultaSQL(QStringLiteral("INSERT INTO ta_usuarios VALUES ('oper', 0)"));
    if (a[2] == QLatin1String("main")) return 4;
    QTimer::singleShot(0, [] { std::exit(3); });
    return app.exec();
}
