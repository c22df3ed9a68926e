/*
 * Builds the selection formula, first sort field, report name and copy files for printing one
 * voucher, chosen by its trimmed type. SeleccionComprobante finds the first entry of kCasos whose
 * type test matches and wraps the inputs, the state and the origin of that entry in a Seleccion.
 * It makes sure OrdenCampos has a first slot, runs the stock step when EsStock is set, and then
 * runs the case's function. Cases either append terms through Agrega or replace the formula, and
 * they get report names from the injected look-up, which also fills the copy files. OrigenDeTipo
 * reads the same table, so the existence check asks the same view as the print.
 */
#include "voucher_print/seleccion_comprobante.h"

#include "platform/inhouse/utilgeneral.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/runtime.h"
#include "receipt_lines/recibo_lineas.h"

#include <QRegularExpression>

using receipt_lines::EsTipoRecibo;

namespace voucher_print {

namespace {

// Escapes the value with ComillasFormula and then wraps it in single quotes, so that it becomes a
// string literal in the formula.
QString Q(const QString& v) { return QLatin1Char('\'') + rpt::ComillasFormula(v) + QLatin1Char('\''); }

void Agrega(QString& formula, const QString& termino) {
    // " AND " is added only when the formula already has non-blank text, so "" plus "x" gives "x"
    // and "a" plus "b" gives "a AND b". A leading space in a term is kept as it is.
    formula = formula + (rt::Trim(formula).isEmpty() ? QString() : QStringLiteral(" AND ")) + termino;
}

}  // namespace

bool EsVarianteRetencion(const QString& v) { return EsTipo(v, {"RETIGAN", "RETIBR", "RETIVA", "RETSUSS"}); }

QString NumeroFormula(const QString& valor, const QString& que) {
    // Accepts optional surrounding blanks, an optional minus and 1 to 18 digits. For example " -42
    // " passes and is returned untrimmed, while "4.5", "" and a 19-digit value throw.
    static const QRegularExpression entero(QStringLiteral("^\\s*-?\\d{1,18}\\s*$"));
    if (!entero.match(valor).hasMatch())
        throw rt::ErrorEjecucion(rt::err::TipoNoCoincide,
                                 QStringLiteral("%1 \"%2\" no es un número: no se imprime.").arg(que, valor));
    return valor;
}

namespace {

// One print's selection work: the driver's values, what the step writes, where
// the type's voucher is read, and the terms and report look-ups the cases share.
struct Seleccion {
    const DatosSeleccion& d;
    EstadoSeleccion& e;
    const BuscaReporte& nombreReporte;
    OrigenComprobante origen;
    // These initialisers read d, which is declared first and so is already bound when they run.
    QString id = rt::Trim(d.IdComprobante);
    // The untrimmed type in the width-4 form that FormatoCodigo gives. Several cases compare the
    // stored TC against this form.
    QString tc4 = gUtilGeneral().FormatoCodigo(d.TC, 4);
    // Built from the untrimmed type, for example "FC" and "A" give "FC-A". This is the name that
    // several cases look up as their report.
    QString tcLetra = d.TC + QLatin1Char('-') + d.Letra;
    QString t = rt::Trim(d.TC);

    QString Vista() const { return VistaDe(origen.tabla); }
    // "{V_MV_CPTE.TC} = 'PE'": the view and the type the voucher is stored under.
    QString TerminoTipo(const QString& tipo) const { return QLatin1Char('{') + Vista() + QStringLiteral(".TC} = ") + Q(tipo); }
    // Looks up the report with no prefix and no voucher id, and writes the copy files into
    // e.Archivos.
    void Reporte(const QString& nombre) { e.Reporte = nombreReporte(nombre, QString(), &e.Archivos, QString()); }
    // Checked on each use, so a bad complement throws after earlier terms are already in
    // e.Formula.
    QString Complemento() const { return NumeroFormula(d.Complemento, QStringLiteral("El complemento")); }
    // The voucher, complement and workstation term of the voucher print lines.
    QString TerminoLineas() const {
        // Example: "{V_MV_CPTE.IDCOMPROBANTE} = '12' AND {V_MV_CPTE.IDCOMPLEMENTO} = 3 AND
        // {Aux_MV_CPte.USUARIO} = 'key'". The trailing space of TerminoId is trimmed away first.
        return TerminoId(Vista()).trimmed() + QStringLiteral(" AND {") + Vista() + QStringLiteral(".IDCOMPLEMENTO} = ") + Complemento() +
               QStringLiteral(" AND {Aux_MV_CPte.USUARIO} = ") + Q(d.ClaveEstacion);
    }
    QString TerminoComprobante() const { return TerminoId(Vista()).trimmed() + QStringLiteral(" AND ") + TerminoTipo(origen.tipo); }
    QString TerminoId(const QString& vista) const {
        // Ends with a space, which callers either trim or append after.
        return QStringLiteral("{%1.IDCOMPROBANTE} = ").arg(vista) + Q(id) + QLatin1Char(' ');
    }
};

// Stock types, before the cases: the stock view's type and voucher, the STK5 report.
void Stock(Seleccion& s) {
    // Always reads the stock view, whatever table the case names. Because this step runs before
    // the case, the case's own terms are joined after these ones, and a later case may replace the
    // STK5 report.
    const QString vista = VistaDe(TablaComprobante::Stock);
    Agrega(s.e.Formula, QStringLiteral(" {") + vista + QStringLiteral(".TC} = ") + Q(s.d.TC));
    if (!s.d.SoloTipo) Agrega(s.e.Formula, s.TerminoId(vista));
    // Index 0 exists because SeleccionComprobante adds an empty field when the list is empty.
    s.e.OrdenCampos[0].clear();
    s.Reporte(QStringLiteral("STK5"));
}

// Sales vouchers and work orders, over their print lines; the variant "OT2"
// prints the "2.rpt" files.
void Venta(Seleccion& s) {
    Agrega(s.e.Formula, QLatin1Char(' ') + s.TerminoTipo(s.tc4));
    if (!s.d.SoloTipo) Agrega(s.e.Formula, s.TerminoLineas());
    // The variant must be read before the next line overwrites e.Reporte with the looked-up name.
    const bool ot2 = rt::IgualTexto(rt::Trim(s.e.Reporte), QStringLiteral("OT2"));
    s.e.Reporte = s.nombreReporte(s.tcLetra, QString(), &s.e.Archivos, s.id);
    if (!ot2) return;
    // Drops the last four characters and appends "2.rpt", so "OT-A.rpt" becomes "OT-A2.rpt". A
    // name shorter than four characters throws instead.
    const auto a2 = [](const QString& f) {
        if (f.size() < 4) throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido, QStringLiteral("Llamada a procedimiento o argumento no válido"));
        return f.left(f.size() - 4) + QStringLiteral("2.rpt");
    };
    s.e.Reporte = a2(s.e.Reporte);
    for (QString& f : s.e.Archivos) f = a2(f);
}

void OrdenProduccion(Seleccion& s) {
    Agrega(s.e.Formula, QLatin1Char(' ') + s.TerminoTipo(s.tc4));
    if (!s.d.SoloTipo) Agrega(s.e.Formula, s.TerminoId(s.Vista()));
    // Sorts the production order by its input rows.
    s.e.OrdenCampos[0] = QStringLiteral("+{V_Mv_CpteInsumos.Id}");
    s.Reporte(s.tcLetra);
}

// Adds no formula term, because this case's table is Ninguna.
void ParteConsumo(Seleccion& s) {
    s.e.OrdenCampos[0].clear();
    s.Reporte(QStringLiteral("ParteConsumoPE"));
}

void IngresoRemito(Seleccion& s) {
    // origen.tipo is "IR" here, the stored type taken from the case table.
    Agrega(s.e.Formula, QLatin1Char(' ') + s.TerminoTipo(s.origen.tipo));
    if (!s.d.SoloTipo) Agrega(s.e.Formula, s.TerminoId(s.Vista()));
    s.e.OrdenCampos[0].clear();
    s.Reporte(QStringLiteral("IR-OC"));
}

// The full order ticket: its destination comes from the type's printer setting.
void Comanda(Seleccion& s) {
    // Only the printer setting also changes Destino. In the other case Destino keeps its value and
    // only the engine is sent to the screen.
    if (rt::IgualTexto(s.d.DestinoDefault, QStringLiteral("Impresora"))) {
        s.e.Destino = MotorReportes::DestinoImpresora;
        s.e.DestinoMotor = MotorReportes::DestinoImpresora;
    } else {
        s.e.DestinoMotor = MotorReportes::DestinoPantalla;
    }
    Agrega(s.e.Formula, s.TerminoComprobante());
    s.Reporte(QStringLiteral("COMANDA"));
}

// Kitchen, bar and second-bar tickets.
void ComandaParcial(Seleccion& s) {
    Agrega(s.e.Formula, s.TerminoComprobante());
    // The trimmed type picks the report: "PECO" gives the kitchen report, "PEBA" gives the bar
    // report, and anything else (PEBR in the table) gives COMANDA_BAR2.
    s.Reporte(EsTipo(s.t, {"PECO"})   ? QStringLiteral("COMANDA_COCINA")
              : EsTipo(s.t, {"PEBA"}) ? QStringLiteral("COMANDA_BAR")
                                      : QStringLiteral("COMANDA_BAR2"));
}

void Terceros(Seleccion& s) {
    if (!s.d.SoloTipo) {
        // Replaces the formula instead of appending to it, with the view name in lower case.
        // Example: "({v_mv_cpte.tc} = 'OT') and ({V_MV_CPTE.IDCOMPROBANTE} = '7' )". With SoloTipo
        // set, the formula is left as it came.
        s.e.Formula = s.TerminoId(s.Vista());
        s.e.Formula = QStringLiteral("({") + s.Vista().toLower() + QStringLiteral(".tc} = ") + Q(s.origen.tipo) + QStringLiteral(") and (") +
                      s.e.Formula + QLatin1Char(')');
    }
    s.e.Reporte = s.nombreReporte(QStringLiteral("RP_MV_3ros"), s.d.SeccionIni, &s.e.Archivos, QString());
}

void LiquidacionComision(Seleccion& s) {
    // Replaces any earlier formula, including the stock step's terms.
    s.e.Formula = s.TerminoComprobante();
    s.e.Reporte = s.nombreReporte(QStringLiteral("RP_Liq_Com"), s.d.SeccionIni, &s.e.Archivos, QString());
}

void MovimientoStock(Seleccion& s) {
    // An incoming "STK5CLIENTE" report is kept. Any other value is replaced by the look-up of type
    // and letter.
    if (!rt::IgualTexto(s.e.Reporte, QStringLiteral("STK5CLIENTE"))) s.Reporte(s.tcLetra);
}

// Payment orders; a withholding variant is printed by its own name.
void OrdenPago(Seleccion& s) {
    // Clearing here drops any stock-step terms, so the formula starts with the type term.
    s.e.Formula.clear();
    Agrega(s.e.Formula, s.TerminoTipo(s.tc4));
    const QString termino = QLatin1Char(' ') + s.TerminoId(s.Vista()).trimmed();
    // A normal payment order looks up its report by type and letter and filters the print table to
    // the section's rows. A withholding variant keeps e.Reporte unchanged and gets only the
    // voucher term.
    if (!EsVarianteRetencion(s.e.Reporte)) {
        s.Reporte(s.tcLetra);
        if (!s.d.SoloTipo) Agrega(s.e.Formula, termino + QStringLiteral(" and {AUX_MV_CPTE.USUARIO} = ") + Q(s.d.SeccionIni));
    } else if (!s.d.SoloTipo) {
        Agrega(s.e.Formula, termino);
    }
}

void Pago(Seleccion& s) {
    s.e.Formula.clear();
    // The normal print reads the AUX_MV_CPTE print table with the LiqOPG report. The withholding
    // variant reads V_MV_CPTE directly and looks up the report by the variant's own name.
    if (!EsVarianteRetencion(s.e.Reporte)) {
        Agrega(s.e.Formula, QStringLiteral("{AUX_MV_CPTE.TC} = ") + Q(s.tc4));
        Agrega(s.e.Formula, QStringLiteral("{AUX_MV_CPTE.USUARIO} = ") + Q(s.d.SeccionIni));
        if (!s.d.SoloTipo)
            Agrega(s.e.Formula, QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = ") + Q(s.id) + QStringLiteral(" AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") +
                                    s.Complemento());
        s.Reporte(QStringLiteral("LiqOPG"));
    } else {
        // The withholding certificate reads the stored payment itself.
        const QString vista = VistaDe(TablaComprobante::Ventas);
        Agrega(s.e.Formula, QLatin1Char('{') + vista + QStringLiteral(".TC} = ") + Q(s.tc4));
        if (!s.d.SoloTipo) Agrega(s.e.Formula, QLatin1Char(' ') + s.TerminoId(vista).trimmed());
        s.Reporte(s.e.Reporte);
    }
}

void Recibo(Seleccion& s) {
    // Resets the sort fields to a single empty field, which drops any extra entries.
    s.e.OrdenCampos = QStringList{QString()};
    Agrega(s.e.Formula, QStringLiteral(" {AUX_MV_CPTE.TC} = ") + Q(s.tc4));
    Agrega(s.e.Formula, QStringLiteral(" {AUX_MV_CPTE.IDCOMPROBANTE} = ") + Q(s.id) + QStringLiteral(" AND {AUX_MV_CPTE.IDCOMPLEMENTO} = ") +
                            s.Complemento());
    Agrega(s.e.Formula, QStringLiteral(" {AUX_MV_CPTE.USUARIO} = ") + Q(s.d.SeccionIni));
    s.Reporte(s.tcLetra);
}

// Work-order authorisation: the OT's print lines, one file for every copy.
void AutorizacionOt(Seleccion& s) {
    // origen.tipo is "OT" for this case, put into its width-4 form to match the stored TC.
    Agrega(s.e.Formula, QLatin1Char(' ') + s.TerminoTipo(gUtilGeneral().FormatoCodigo(s.origen.tipo, 4)));
    if (!s.d.SoloTipo) Agrega(s.e.Formula, s.TerminoLineas());
    s.e.OrdenCampos[0] = QStringLiteral("+{Aux_Mv_Cpte.ID}");
    s.Reporte(QStringLiteral("AutOT"));
    // Every copy entry becomes the report name.
    s.e.Archivos.fill(s.e.Reporte);
}

void Compra(Seleccion& s) {
    // The look-up runs before the term is added, so a look-up that throws leaves the formula
    // unchanged.
    s.Reporte(s.tcLetra);
    Agrega(s.e.Formula, s.TerminoComprobante());
}

// The cases in order: the first whose types name the trimmed type is taken.
// Each says where its print reads the voucher and under which type it is
// stored (null: the type itself); the existence check asks the same place.
struct Caso {
    // Type test applied to the trimmed type.
    bool (*nombra)(const QString& tipo);
    void (*aplica)(Seleccion& s);
    TablaComprobante tabla;
    // When set, it replaces the trimmed type as OrigenComprobante::tipo.
    const char* guardadoComo;
};

using T = TablaComprobante;

// Scanned from top to bottom, and the first entry whose test returns true wins, so the order of
// the entries decides overlaps.
const Caso kCasos[] = {
    {[](const QString& t) { return EsTipo(t, {"OT", "PR", "RM", "FC", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "REC"}); }, Venta,
     T::Ventas, nullptr},
    {[](const QString& t) { return EsTipo(t, {"OP"}); }, OrdenProduccion, T::Ventas, nullptr},
    // The consumption report reads no voucher: it is not selected by one.
    {[](const QString& t) { return EsTipo(t, {"PE"}); }, ParteConsumo, T::Ninguna, nullptr},
    {[](const QString& t) { return EsTipo(t, {"IR"}); }, IngresoRemito, T::Stock, "IR"},
    {[](const QString& t) { return EsTipo(t, {"PEC"}); }, Comanda, T::Ventas, "PE"},
    {[](const QString& t) { return EsTipo(t, {"PECO", "PEBA", "PEBR"}); }, ComandaParcial, T::Ventas, "PE"},
    {[](const QString& t) { return EsTipo(t, {"T3"}); }, Terceros, T::Ventas, "OT"},
    {[](const QString& t) { return EsTipo(t, {"LQ"}); }, LiquidacionComision, T::Ventas, "OT"},
    {[](const QString& t) { return EsTipo(t, {"STK5", "STK7"}); }, MovimientoStock, T::Ninguna, nullptr},
    {[](const QString& t) { return EsTipo(t, {"OPG"}); }, OrdenPago, T::Ventas, nullptr},
    // Payments and receipts print their print table, written from the stored voucher.
    {[](const QString& t) { return EsTipo(t, {"PG", "PGFP"}); }, Pago, T::PorSistema, nullptr},
    {EsTipoRecibo, Recibo, T::PorSistema, nullptr},
    {[](const QString& t) { return EsTipo(t, {"AutOt"}); }, AutorizacionOt, T::Ventas, "OT"},
    {[](const QString& t) { return EsTipo(t, {"RMC", "OC", "FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "FPC", "LQCO"}); }, Compra,
     T::Compras, nullptr},
};

const Caso* CasoDe(const QString& tipo) {
    for (const Caso& c : kCasos)
        if (c.nombra(tipo)) return &c;
    // Null means no case applies, so only the stock step can act.
    return nullptr;
}

OrigenComprobante OrigenDe(const Caso* c, const QString& tipo) {
    OrigenComprobante o;
    o.tipo = tipo;
    // A type with no case keeps the defaults: the PorSistema table, nombrado false and its own
    // trimmed type.
    if (!c) return o;
    o.nombrado = true;
    o.tabla = c->tabla;
    // For example "PECO" gives tabla Ventas and tipo "PE".
    if (c->guardadoComo) o.tipo = QString::fromLatin1(c->guardadoComo);
    return o;
}

}  // namespace

OrigenComprobante OrigenDeTipo(const QString& TC) {
    const QString tipo = rt::Trim(TC);
    return OrigenDe(CasoDe(tipo), tipo);
}

QString VistaDe(TablaComprobante tabla) {
    switch (tabla) {
    case TablaComprobante::Ventas: return QStringLiteral("V_MV_CPTE");
    case TablaComprobante::Compras: return QStringLiteral("C_MV_CPTE");
    case TablaComprobante::Stock: return QStringLiteral("V_MV_STOCK");
    // Ninguna and PorSistema give an empty view name.
    default: return QString();
    }
}

void SeleccionComprobante(const DatosSeleccion& d, EstadoSeleccion& e, const BuscaReporte& nombreReporte) {
    const QString tipo = rt::Trim(d.TC);
    const Caso* c = CasoDe(tipo);
    Seleccion s{d, e, nombreReporte, OrigenDe(c, tipo)};
    // Cases write OrdenCampos[0] without checking, so an empty list from the caller gets one empty
    // slot first.
    if (e.OrdenCampos.isEmpty()) e.OrdenCampos << QString();
    // Runs before the case, so a case that clears or replaces the formula or the report overrides
    // this step.
    if (d.EsStock) Stock(s);
    if (c) c->aplica(s);
}

}  // namespace voucher_print
