/*
 * Turns a voucher type into the selection formula, sort field and report templates used to print
 * it. SeleccionComprobante reads DatosSeleccion and writes EstadoSeleccion, appending to the
 * formula it already holds except where a branch clears or replaces it. Templates come from the
 * nombreReporte callback, which also fills the four copy files. Numbers placed in formulas pass
 * NumeroFormula first.
 */
#include "voucher_print/seleccion.h"

#include "platform/inhouse/utilgeneral.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/runtime.h"
#include "receipt_lines/recibo_lineas.h"

#include <QRegularExpression>

namespace impresion {

namespace {

// Wraps a value in single quotes after rpt::ComillasFormula escapes it for the report formula.
QString Q(const QString& v) { return QLatin1Char('\'') + rpt::ComillasFormula(v) + QLatin1Char('\''); }

void Agrega(QString& formula, const QString& termino) {
    // A blank formula takes the term alone; otherwise " AND " joins them: "" and "X" give "X", "A"
    // and "B" give "A AND B".
    formula = formula + (rt::Trim(formula).isEmpty() ? QString() : QStringLiteral(" AND ")) + termino;
}


}  // namespace

bool EsVarianteRetencion(const QString& v) { return EsTipo(v, {"RETIGAN", "RETIBR", "RETIVA", "RETSUSS"}); }

QString NumeroFormula(const QString& valor, const QString& que) {
    // Accepts an optional minus sign and 1 to 18 digits with surrounding spaces, and returns the
    // text untouched. " 12 " passes; "1.5", "" and "12a" throw a type mismatch naming `que`.
    static const QRegularExpression entero(QStringLiteral("^\\s*-?\\d{1,18}\\s*$"));
    if (!entero.match(valor).hasMatch())
        throw rt::ErrorEjecucion(rt::err::TipoNoCoincide,
                                 QStringLiteral("%1 \"%2\" no es un número: no se imprime.").arg(que, valor));
    return valor;
}

void SeleccionComprobante(const DatosSeleccion& d, EstadoSeleccion& e, const BuscaReporte& nombreReporte) {
    const QString id = rt::Trim(d.IdComprobante);
    const QString tc4 = gUtilGeneral().FormatoCodigo(d.TC, 4);
    const QString tcLetra = d.TC + QLatin1Char('-') + d.Letra;
    // Called with an empty prefix and no voucher id, so the workstation row is tried first and the
    // RM-R and electronic overrides never apply.
    const auto reporte = [&](const QString& nombre) { e.Reporte = nombreReporte(nombre, QString(), &e.Archivos, QString()); };
    const auto complemento = [&] { return NumeroFormula(d.Complemento, QStringLiteral("El complemento")); };
    // The voucher, complement and workstation term of the voucher print lines.
    const auto terminoLineas = [&] {
        return QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + Q(id) + QStringLiteral(" AND {V_MV_CPTE.IDCOMPLEMENTO} = ") +
               complemento() + QStringLiteral(" AND {Aux_MV_CPte.USUARIO} = ") + Q(d.ClaveEstacion);
    };
    const auto terminoPedido = [&] {
        return QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + Q(id) + QStringLiteral(" AND {V_MV_CPTE.TC} = 'PE'");
    };
    // Several branches write OrdenCampos[0], so an empty list gets one element first.
    if (e.OrdenCampos.isEmpty()) e.OrdenCampos << QString();

    // This block runs before the type chain, so a stock voucher whose type also matches a branch
    // gets both sets of terms, and that branch may replace STK5.
    if (d.EsStock) {
        Agrega(e.Formula, QStringLiteral(" {V_MV_STOCK.TC} = ") + Q(d.TC));
        if (!d.SoloTipo) Agrega(e.Formula, QStringLiteral("{V_MV_STOCK.IDCOMPROBANTE} = ") + Q(id) + QLatin1Char(' '));
        e.OrdenCampos[0].clear();
        reporte(QStringLiteral("STK5"));
    }

    const QString t = rt::Trim(d.TC);
    if (EsTipo(t, {"OT", "PR", "RM", "FC", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "REC"})) {
        Agrega(e.Formula, QStringLiteral(" {V_MV_CPTE.TC} = ") + Q(tc4));
        if (!d.SoloTipo) Agrega(e.Formula, terminoLineas());
        // Read before the lookup below overwrites Reporte. An incoming "OT2" turns every resolved
        // path into its "2" variant, so "OT-A.rpt" becomes "OT-A2.rpt"; a path under four
        // characters throws.
        const bool ot2 = rt::IgualTexto(rt::Trim(e.Reporte), QStringLiteral("OT2"));
        e.Reporte = nombreReporte(tcLetra, QString(), &e.Archivos, id);
        if (ot2) {
            const auto a2 = [](const QString& f) {
                if (f.size() < 4) throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido, QStringLiteral("Llamada a procedimiento o argumento no válido"));
                return f.left(f.size() - 4) + QStringLiteral("2.rpt");
            };
            e.Reporte = a2(e.Reporte);
            for (QString& f : e.Archivos) f = a2(f);
        }
    } else if (EsTipo(t, {"OP"})) {
        Agrega(e.Formula, QStringLiteral(" {V_MV_CPTE.TC} = ") + Q(tc4));
        if (!d.SoloTipo) Agrega(e.Formula, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + Q(id) + QLatin1Char(' '));
        e.OrdenCampos[0] = QStringLiteral("+{V_Mv_CpteInsumos.Id}");
        reporte(tcLetra);
    } else if (EsTipo(t, {"PE"})) {
        e.OrdenCampos[0].clear();
        reporte(QStringLiteral("ParteConsumoPE"));
    } else if (EsTipo(t, {"IR"})) {
        Agrega(e.Formula, QStringLiteral(" {V_MV_STOCK.TC} = 'IR'"));
        if (!d.SoloTipo) Agrega(e.Formula, QStringLiteral("{V_MV_STOCK.IDCOMPROBANTE} = ") + Q(id) + QLatin1Char(' '));
        e.OrdenCampos[0].clear();
        reporte(QStringLiteral("IR-OC"));
    } else if (EsTipo(t, {"PEC"})) {
        // Only a default destination of "Impresora" changes Destino; otherwise Destino stays as it
        // was and only the engine's destination becomes the screen.
        if (rt::IgualTexto(d.DestinoDefault, QStringLiteral("Impresora"))) {
            e.Destino = MotorReportes::DestinoImpresora;
            e.DestinoMotor = MotorReportes::DestinoImpresora;
        } else {
            e.DestinoMotor = MotorReportes::DestinoPantalla;
        }
        Agrega(e.Formula, terminoPedido());
        reporte(QStringLiteral("COMANDA"));
    } else if (EsTipo(t, {"PECO", "PEBA", "PEBR"})) {
        Agrega(e.Formula, terminoPedido());
        reporte(EsTipo(t, {"PECO"}) ? QStringLiteral("COMANDA_COCINA") : EsTipo(t, {"PEBA"}) ? QStringLiteral("COMANDA_BAR") : QStringLiteral("COMANDA_BAR2"));
    } else if (EsTipo(t, {"T3"})) {
        // The formula is replaced, not extended, and with SoloTipo it stays as it came in.
        if (!d.SoloTipo) {
            e.Formula = QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + Q(id) + QLatin1Char(' ');
            e.Formula = QStringLiteral("({v_mv_cpte.tc} = 'OT') and (") + e.Formula + QLatin1Char(')');
        }
        // SeccionIni goes in as the prefix, so a non-empty value skips the workstation row.
        e.Reporte = nombreReporte(QStringLiteral("RP_MV_3ros"), d.SeccionIni, &e.Archivos, QString());
    } else if (EsTipo(t, {"LQ"})) {
        e.Formula = QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = ") + Q(id) + QStringLiteral(" AND {V_MV_CPTE.TC} = 'OT'");
        e.Reporte = nombreReporte(QStringLiteral("RP_Liq_Com"), d.SeccionIni, &e.Archivos, QString());
    } else if (EsTipo(t, {"STK5", "STK7"})) {
        // A report already set to STK5CLIENTE is kept; any other is looked up by type and letter.
        if (!rt::IgualTexto(e.Reporte, QStringLiteral("STK5CLIENTE"))) reporte(tcLetra);
    } else if (EsTipo(t, {"OPG"})) {
        e.Formula.clear();
        Agrega(e.Formula, QStringLiteral("{V_MV_CPTE.TC} = ") + Q(tc4));
        // An incoming retention variant keeps the report and selects by voucher only. Any other
        // report is looked up by type and letter and restricted to the SeccionIni user.
        if (!EsVarianteRetencion(e.Reporte)) {
            reporte(tcLetra);
            if (!d.SoloTipo)
                Agrega(e.Formula, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + Q(id) + QStringLiteral(" and {AUX_MV_CPTE.USUARIO} = ") +
                                      Q(d.SeccionIni));
        } else if (!d.SoloTipo) {
            Agrega(e.Formula, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + Q(id));
        }
    } else if (EsTipo(t, {"PG", "PGFP"})) {
        e.Formula.clear();
        // Outside the retention variants, the payment prints through LiqOPG on AUX_MV_CPTE with
        // the complement checked; a retention variant is itself looked up as the report name.
        if (!EsVarianteRetencion(e.Reporte)) {
            Agrega(e.Formula, QStringLiteral("{AUX_MV_CPTE.TC} = ") + Q(tc4));
            Agrega(e.Formula, QStringLiteral("{AUX_MV_CPTE.USUARIO} = ") + Q(d.SeccionIni));
            if (!d.SoloTipo)
                Agrega(e.Formula, QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = ") + Q(id) + QStringLiteral(" AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") +
                                      complemento());
            reporte(QStringLiteral("LiqOPG"));
        } else {
            Agrega(e.Formula, QStringLiteral("{V_MV_CPTE.TC} = ") + Q(tc4));
            if (!d.SoloTipo) Agrega(e.Formula, QStringLiteral(" {V_MV_CPTE.IDCOMPROBANTE} = ") + Q(id));
            reporte(e.Reporte);
        }
    } else if (EsTipoRecibo(t)) {
        // The whole sort list is reset to one empty field, dropping any extra fields passed in.
        e.OrdenCampos = QStringList{QString()};
        Agrega(e.Formula, QStringLiteral(" {AUX_MV_CPTE.TC} = ") + Q(tc4));
        Agrega(e.Formula, QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = ") + Q(id) + QStringLiteral(" AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") +
                              complemento());
        Agrega(e.Formula, QStringLiteral(" {AUX_MV_CPTE.USUARIO} = ") + Q(d.SeccionIni));
        reporte(tcLetra);
    } else if (EsTipo(t, {"AutOt"})) {
        Agrega(e.Formula, QStringLiteral(" {V_MV_CPTE.TC} = ") + Q(gUtilGeneral().FormatoCodigo(QStringLiteral("OT"), 4)));
        if (!d.SoloTipo) Agrega(e.Formula, terminoLineas());
        e.OrdenCampos[0] = QStringLiteral("+{Aux_Mv_Cpte.ID}");
        reporte(QStringLiteral("AutOT"));
        e.Archivos.fill(e.Reporte);
    } else if (EsTipo(t, {"RMC", "OC", "FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "FPC", "LQCO"})) {
        reporte(tcLetra);
        // Purchase types compare the trimmed type, not its 4-character form. A type matching no
        // branch leaves formula and report as the stock block left them.
        Agrega(e.Formula, QStringLiteral("{C_MV_CPTE.IDCOMPROBANTE} = ") + Q(id) + QStringLiteral(" AND {C_MV_CPTE.TC} = ") + Q(t));
    }
}

}  // namespace impresion
