// Mails one stored voucher as the suite's programs do, by the mailing rule of its
// type (v_ma_email). Usage:
//   enviar_comprobante "<suite command line>" TC IdComprobante [cuenta] [regla|pantalla|forzar]
// regla (default): the rule decides, sending at once or showing the sending form;
// pantalla: the voucher on the screen only; forzar: the sending form with default
// fields, without a rule. A voucher that is not stored is named on the error
// output and ends the command with status 1.
#include "app/cableado.h"
#include "core/inicio.h"
#include "messaging/frmenviar.h"
#include "platform/idioma.h"
#include "platform/report_engine/servicio.h"
#include "report/cierre.h"
#include "voucher_print/comprobante_guardado.h"

#include <QApplication>
#include <QTextStream>

using core::InicioSistema;
using messaging::FrmEnviar;

namespace {

int Uso(const QString& problema) {
    QTextStream(stderr) << problema << "\nUso: enviar_comprobante \"@server=sqlite;@dbname=<archivo>;@usuario=oper1\" TC "
                           "IdComprobante [cuenta] [regla|pantalla|forzar]\n";
    return 2;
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
        QString tc = a[2].trimmed(), cuenta = a.size() > 4 ? a[4].trimmed() : QString();
        const QString id = a[3].trimmed();
        const QString modo = a.size() > 5 ? a[5].trimmed().toLower() : QStringLiteral("regla");
        if (modo != QStringLiteral("regla") && modo != QStringLiteral("pantalla") && modo != QStringLiteral("forzar"))
            return Uso(QStringLiteral("Modo desconocido: ") + modo);

        app::CableaPrograma();
        InicioSistema(false, a[1]);
        // The preview stays until the operator closes it.
        rpt::Reportes().EsperaVistasPrevias(true);
        // A voucher that is not stored is told here and ends the command: there is nothing to mail.
        if (tc.compare(QStringLiteral("@CJA"), Qt::CaseInsensitive) != 0) {
            try {
                voucher_print::CompruebaComprobante(tc, id);
            } catch (const rt::ErrorEjecucion& e) {
                QTextStream(stderr) << e.Description << '\n';
                return 1;
            }
        }
        bool pantalla = modo == QStringLiteral("pantalla");
        FrmEnviar::Instancia().VerificaeMail(cuenta, tc, id, pantalla, modo == QStringLiteral("forzar"));
        return 0;
    });
}
