// Prints one stored voucher as the suite's programs do, by the road of voucher
// printing (its print lines, then the print driver). Usage:
//   imprimir_comprobante "<suite command line>" TC IdComprobante [destino]
// destino: "pantalla" (default), "impresora" (the type's configured printer, else
// the default one), "configurado" (the type's configured destination) or
// "pdf=<file>". The type's copies are printed; to a file, copy n > 1 goes to
// "<file>-n.pdf" beside the first.
#include "app/cableado.h"
#include "core/inicio.h"
#include "platform/idioma.h"
#include "platform/report_engine/servicio.h"
#include "report/cierre.h"
#include "voucher_print/comprobante_guardado.h"

#include <QApplication>
#include <QTextStream>

using core::InicioSistema;

namespace {

int Uso(const QString& problema) {
    QTextStream(stderr) << problema << "\nUso: imprimir_comprobante \"@server=sqlite;@dbname=<archivo>;@usuario=oper1\" TC "
                           "IdComprobante [pantalla|impresora|configurado|pdf=<archivo>]\n";
    return 2;
}

// The output the destination argument names; false when it names none.
bool Salida(const QString& destino, rpt::TrabajoImpresion& t) {
    if (destino.compare(QStringLiteral("pantalla"), Qt::CaseInsensitive) == 0) {
        t.destino = MotorReportes::DestinoPantalla;
    } else if (destino.compare(QStringLiteral("impresora"), Qt::CaseInsensitive) == 0) {
        t.destino = MotorReportes::DestinoImpresora;
    } else if (destino.startsWith(QStringLiteral("pdf="), Qt::CaseInsensitive) && destino.size() > 4) {
        t.destino = MotorReportes::DestinoArchivo;
        t.archivo = destino.mid(4);
        t.formato = rpt::Formato::Pdf;
    } else if (destino.compare(QStringLiteral("configurado"), Qt::CaseInsensitive) == 0) {
        t.destino = -1;
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Every way out of main below ends the program in order.
    const report::FinOrdenado fin;
    // An exception that reaches main is told and ends it like any return.
    return report::SinExcepcionSuelta([&]() -> int {
        QApplication::setApplicationName(QStringLiteral("Repartos Pendientes"));
        CargaTraduccionesQt(app);
        const QStringList a = QCoreApplication::arguments();
        if (a.size() < 4) return Uso(QStringLiteral("Faltan argumentos."));
        voucher_print::PedidoImpresion pedido;
        pedido.TC = a[2].trimmed();
        pedido.IdComprobante = a[3].trimmed();
        const QString destino = a.size() > 4 ? a[4].trimmed() : QStringLiteral("pantalla");
        if (pedido.IdComprobante.size() != 13)
            return Uso(QStringLiteral("El comprobante debe tener 13 caracteres (sucursal, número y letra)."));
        rpt::TrabajoImpresion salida;
        if (!Salida(destino, salida)) return Uso(QStringLiteral("Destino desconocido: ") + destino);
        pedido.Salidas = {salida};

        app::CableaPrograma();
        InicioSistema(false, a[1]);
        // The preview stays until the operator closes it.
        rpt::Reportes().EsperaVistasPrevias(true);
        try {
            return voucher_print::ImprimeComprobanteGuardado(pedido).Impreso ? 0 : 1;
        } catch (const rt::ErrorEjecucion& e) {
            QTextStream(stderr) << e.Description << '\n';
            return 1;
        }
    });
}
