// One workstation generating print lines: lineas_estacion <database> <workstation key> <runs>.
// Generates every FC voucher <runs> times into the shared database. Exit code 0
// when every run went through without any box for the operator; 2 otherwise,
// with the boxes' texts on the standard error.
#include <QCoreApplication>
#include <cstdio>

#include "core/configuracion.h"
#include "app/cableado.h"
#include "core/inicio.h"
#include "data/db_dll.h"
#include "platform/dialogs.h"
#include "voucher_lines/lineas_comprobante.h"

using core::gSeccionIni;
using data::DB_Dll, data::gBaseDatos;
using voucher_lines::GeneraAuxiliarComprobantes;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    app::CableaPrograma();
    const QStringList a = app.arguments();
    if (a.size() < 4) return 64;
    DB_Dll& g = gBaseDatos();
    g.gServidor = QStringLiteral("sqlite");
    g.gDBName = a[1];
    g.gUsuario = QStringLiteral("oper1");
    g.gUserPassWord = QStringLiteral("x");
    dlg::Respondedor r;   // any box is an error of the run: answered "Abort" and reported
    r.Responde(dlg::vbAbort);
    g.OpenServerADODB(false, 3, QString(), true, false);
    if (!g.gOpenFlag) return 3;
    gSeccionIni = a[2];
    for (int i = 0; i < a[3].toInt(); ++i) {
        QString tc = QStringLiteral("FC");
        GeneraAuxiliarComprobantes(tc, QString(), QString(), QString(), QStringLiteral("0"), 3, QString(), QString(), QString(),
                                   QString(), QString(), QString(), QString(), false);
    }
    g.gCnn = std::make_shared<db::Connection>();   // closed while the application lives
    for (const dlg::Caja& c : r.Cajas()) std::fprintf(stderr, "%s\n", qPrintable(c.titulo + QStringLiteral(": ") + c.texto));
    return r.Cajas().empty() ? 0 : 2;
}
