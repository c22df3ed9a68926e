// Prints one stored voucher as the suite's programs do: its print lines, then the
// voucher print driver. Usage:
//   imprimir_comprobante "<suite command line>" TC IdComprobante [destino]
// destino: "pantalla" (default), "impresora" (the type's configured printer, else
// the default one), "configurado" (the type's configured destination) or
// "pdf=<file>".
#include "app/cableado.h"
#include "core/inicio.h"
#include "platform/idioma.h"
#include "platform/report_engine/motor_reportes.h"
#include "receipt_lines/recibo_lineas.h"
#include "report/cierre.h"
#include "voucher_lines/lineas_comprobante.h"
#include "voucher_print/imprimir_comprobante.h"

#include <QApplication>
#include <QTextStream>

namespace {

int Uso(const QString& problema) {
    QTextStream(stderr) << problema << "\nUso: imprimir_comprobante \"@server=sqlite;@dbname=<archivo>;@usuario=oper1\" TC "
                           "IdComprobante [pantalla|impresora|configurado|pdf=<archivo>]\n";
    return 2;
}

bool EsRecibo(const QString& tc) {
    for (const char* t : {"CB", "CBCT", "CBFP", "PG", "PGFP", "OPG", "IBR", "IVA", "GAN"})
        if (tc.compare(QString::fromLatin1(t), Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Repartos Pendientes"));
    CargaTraduccionesQt(app);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() < 4) return Uso(QStringLiteral("Faltan argumentos."));
    const QString tc = a[2].trimmed(), id = a[3].trimmed();
    const QString destino = a.size() > 4 ? a[4].trimmed() : QStringLiteral("pantalla");
    if (id.size() != 13) return Uso(QStringLiteral("El comprobante debe tener 13 caracteres (sucursal, número y letra)."));

    cableado::CableaPrograma();
    InicioSistema(false, a[1]);
    MotorReportes& m = gMotorReportes();
    int codigo = -1;
    if (destino.compare(QStringLiteral("pantalla"), Qt::CaseInsensitive) == 0) {
        codigo = MotorReportes::DestinoPantalla;
    } else if (destino.compare(QStringLiteral("impresora"), Qt::CaseInsensitive) == 0) {
        codigo = MotorReportes::DestinoImpresora;
    } else if (destino.startsWith(QStringLiteral("pdf="), Qt::CaseInsensitive)) {
        codigo = MotorReportes::DestinoArchivo;
        m.AsignaPropiedad(QStringLiteral("PrintFileName"), destino.mid(4));
        m.AsignaPropiedad(QStringLiteral("PrintFileType"), 31);
    } else if (destino.compare(QStringLiteral("configurado"), Qt::CaseInsensitive) != 0) {
        return Uso(QStringLiteral("Destino desconocido: ") + destino);
    }
    // The preview stays until the operator closes it.
    m.VistaPreviaModal = true;

    QStringList extra{QString()};
    if (EsRecibo(tc)) {
        GeneraAuxiliarRecibo_PagoCobranza(tc, id.left(4), id.mid(4, 8), id.right(1), QString(), extra, 1, -1);
    } else {
        QString copia = tc;
        GeneraAuxiliarComprobantes(copia, id.left(4), id.mid(4, 8), id.mid(12, 1), QStringLiteral("0"), 3, QString(), QString(),
                                   QString(), QString(), QString(), QString(), QString(), false);
    }
    QStringList orden{QString()};
    QString formula;
    bool contable = false;
    ImprimirComprobante(tc, id, QStringLiteral("0"), tc, orden, formula, extra, codigo, false, QString(),
                        EsRecibo(tc) ? QString() : QStringLiteral("Todos"), contable, true);
    const bool impreso = m.UltimoFinTrabajo() == 30 || contable;
    reporte::TerminaPrograma();
    return impreso ? 0 : 1;
}
