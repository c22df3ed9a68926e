// The selection formula, sort field and report of every voucher type: a pure
// function checked against the texts the templates expect, with a report-file
// look-up that records its calls.
#include "platform/report_engine/motor_reportes.h"
#include "platform/runtime.h"
#include "voucher_print/seleccion_comprobante.h"

#include <gtest/gtest.h>

using voucher_print::ArchivosCopias, voucher_print::BuscaReporte, voucher_print::DatosSeleccion,
      voucher_print::EstadoSeleccion, voucher_print::SeleccionComprobante;

using namespace voucher_print;

namespace {

// Stands in for the report look-up. Each call logs "name|prefix|A|id", with the A only when copies
// are asked for. It returns name + ".rpt" and fills the four copies with name-1.rpt to name-4.rpt.
// Example: ("FC-A", "", &a, "000100012345A") logs "FC-A||A|000100012345A" and returns "FC-A.rpt".
struct Llamadas {
    QStringList log;
    BuscaReporte f() {
        // The lambda captures this, so the Llamadas must outlive every call to the returned
        // function.
        return [this](const QString& n, const QString& p, ArchivosCopias* a, const QString& id) {
            log << n + QLatin1Char('|') + p + QLatin1Char('|') + (a ? QStringLiteral("A") : QString()) + QLatin1Char('|') + id;
            if (a) *a = {n + QStringLiteral("-1.rpt"), n + QStringLiteral("-2.rpt"), n + QStringLiteral("-3.rpt"), n + QStringLiteral("-4.rpt")};
            return n + QStringLiteral(".rpt");
        };
    }
};

// The id ends in a space while the expected formulas quote it without one, so trimming is checked.
// ClaveEstacion "PC1|ana" and SeccionIni "PC1|ANA" differ only in case, which shows which of the
// two each formula uses.
DatosSeleccion Datos(const QString& tc, bool soloTipo = false) {
    DatosSeleccion d;
    d.TC = tc;
    d.IdComprobante = QStringLiteral("000100012345A ");
    d.Complemento = QStringLiteral("0");
    d.SoloTipo = soloTipo;
    d.Letra = QStringLiteral("A");
    d.ClaveEstacion = QStringLiteral("PC1|ana");
    d.SeccionIni = QStringLiteral("PC1|ANA");
    return d;
}

// The id term most formulas contain, already trimmed.
const QString kId = QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = '000100012345A'");

}  // namespace

// Each case sets e.Reporte to the variant, runs SeleccionComprobante and compares the formula, the
// first sort field, the report and the joined look-up log.
TEST(SeleccionComprobante, EveryTypeGetsItsFormulaSortAndReport) {
    struct Caso {
        const char* tc;
        bool soloTipo;
        const char* variante;
        QString formula;
        QString orden;
        QString reporte;
        QString llamada;
    };
    const QString pe = kId + QStringLiteral(" AND {V_MV_CPTE.TC} = 'PE'");
    // An empty llamada means the look-up was not called and the report stays the variant name
    // (STK5CLIENTE, OPG's RETIVA, XX). PG's RETIVA does call it and gets RETIVA.rpt. Only FC
    // passes the id to the look-up.
    const Caso casos[] = {
        // 1: the worked example
        {"FC", false, "FC", QStringLiteral(" {V_MV_CPTE.TC} = 'FC  ' AND ") + kId +
             QStringLiteral(" AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC1|ana'"),
         QString(), QStringLiteral("FC-A.rpt"), QStringLiteral("FC-A||A|000100012345A")},
        {" fc", true, "fc", QStringLiteral(" {V_MV_CPTE.TC} = 'fc  '"), QString(), QStringLiteral(" fc-A.rpt"),
         QStringLiteral(" fc-A||A|000100012345A")},
        // 2
        {"OP", false, "OP", QStringLiteral(" {V_MV_CPTE.TC} = 'OP  ' AND ") + kId + QLatin1Char(' '), QStringLiteral("+{V_Mv_CpteInsumos.Id}"),
         QStringLiteral("OP-A.rpt"), QStringLiteral("OP-A||A|")},
        // 3
        {"PE", false, "PE", QString(), QString(), QStringLiteral("ParteConsumoPE.rpt"), QStringLiteral("ParteConsumoPE||A|")},
        // 4
        {"IR", false, "IR", QStringLiteral(" {V_MV_STOCK.TC} = 'IR' AND {V_MV_STOCK.IDCOMPROBANTE} = '000100012345A' "), QString(),
         QStringLiteral("IR-OC.rpt"), QStringLiteral("IR-OC||A|")},
        // 5-8: the order tickets keep their voucher term even with SoloTipo
        {"PEC", true, "PEC", pe, QString(), QStringLiteral("COMANDA.rpt"), QStringLiteral("COMANDA||A|")},
        {"PECO", false, "PECO", pe, QString(), QStringLiteral("COMANDA_COCINA.rpt"), QStringLiteral("COMANDA_COCINA||A|")},
        {"PEBA", false, "PEBA", pe, QString(), QStringLiteral("COMANDA_BAR.rpt"), QStringLiteral("COMANDA_BAR||A|")},
        {"PEBR", false, "PEBR", pe, QString(), QStringLiteral("COMANDA_BAR2.rpt"), QStringLiteral("COMANDA_BAR2||A|")},
        // 9, 10: the caller's formula dropped
        {"T3", false, "T3", QStringLiteral("({v_mv_cpte.tc} = 'OT') and (") + kId + QStringLiteral(" )"), QString(),
         QStringLiteral("RP_MV_3ros.rpt"), QStringLiteral("RP_MV_3ros|PC1|ANA|A|")},
        {"T3", true, "T3", QStringLiteral("{X.Y} = 1"), QString(), QStringLiteral("RP_MV_3ros.rpt"), QStringLiteral("RP_MV_3ros|PC1|ANA|A|")},
        {"LQ", true, "LQ", kId + QStringLiteral(" AND {V_MV_CPTE.TC} = 'OT'"), QString(), QStringLiteral("RP_Liq_Com.rpt"),
         QStringLiteral("RP_Liq_Com|PC1|ANA|A|")},
        // 11
        {"STK5", false, "STK5", QStringLiteral("{X.Y} = 1"), QString(), QStringLiteral("STK5-A.rpt"), QStringLiteral("STK5-A||A|")},
        {"STK5", false, "STK5CLIENTE", QStringLiteral("{X.Y} = 1"), QString(), QStringLiteral("STK5CLIENTE"), QString()},
        // 12, 13
        {"OPG", false, "OPG", QStringLiteral("{V_MV_CPTE.TC} = 'OPG ' AND  ") + kId + QStringLiteral(" and {AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"),
         QString(), QStringLiteral("OPG-A.rpt"), QStringLiteral("OPG-A||A|")},
        {"OPG", false, "RETIVA", QStringLiteral("{V_MV_CPTE.TC} = 'OPG ' AND  ") + kId, QString(), QStringLiteral("RETIVA"), QString()},
        {"PG", true, "PG", QStringLiteral("{AUX_MV_CPTE.TC} = 'PG  ' AND {AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"), QString(),
         QStringLiteral("LiqOPG.rpt"), QStringLiteral("LiqOPG||A|")},
        {"PGFP", false, "PGFP", QStringLiteral("{AUX_MV_CPTE.TC} = 'PGFP' AND {AUX_MV_CPTE.USUARIO} = 'PC1|ANA' AND  "
                                               "{AUX_MV_CPTE.IDCOMPROBANTE} = '000100012345A' AND {AUX_MV_CPTE.IDCOMPLEMENTO} = 0"),
         QString(), QStringLiteral("LiqOPG.rpt"), QStringLiteral("LiqOPG||A|")},
        {"PG", false, "RETIVA", QStringLiteral("{V_MV_CPTE.TC} = 'PG  ' AND  ") + kId, QString(), QStringLiteral("RETIVA.rpt"),
         QStringLiteral("RETIVA||A|")},
        // 14: receipts keep every term with SoloTipo
        {"CBCT", true, "CBCT", QStringLiteral("{X.Y} = 1 AND  {AUX_MV_CPTE.TC} = 'CBCT' AND  {AUX_MV_CPTE.IDCOMPROBANTE} = '000100012345A' AND "
                                              "{AUX_MV_CPTE.IDCOMPLEMENTO} = 0 AND  {AUX_MV_CPTE.USUARIO} = 'PC1|ANA'"),
         QString(), QStringLiteral("CBCT-A.rpt"), QStringLiteral("CBCT-A||A|")},
        // 15
        {"AutOt", false, "AutOt", QStringLiteral(" {V_MV_CPTE.TC} = 'OT  ' AND ") + kId +
             QStringLiteral(" AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC1|ana'"),
         QStringLiteral("+{Aux_Mv_Cpte.ID}"), QStringLiteral("AutOT.rpt"), QStringLiteral("AutOT||A|")},
        // 16
        {"FCC", true, "FCC", QStringLiteral("{C_MV_CPTE.IDCOMPROBANTE} = '000100012345A' AND {C_MV_CPTE.TC} = 'FCC'"), QString(),
         QStringLiteral("FCC-A.rpt"), QStringLiteral("FCC-A||A|")},
        // no case
        {"XX", false, "XX", QStringLiteral("{X.Y} = 1"), QStringLiteral("+{X.Z}"), QStringLiteral("XX"), QString()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.variante + (c.soloTipo ? " solo tipo" : ""));
        Llamadas l;
        EstadoSeleccion e;
        e.Reporte = QString::fromLatin1(c.variante);
        // Cases whose expected formula starts with "{X.Y} = 1", plus OPG and every type starting
        // with PG, get that caller formula first. OPG and the PG types must drop it, while STK5,
        // CBCT and T3 with SoloTipo keep it.
        const bool conFormula = QString(c.formula).startsWith(QStringLiteral("{X.Y} = 1")) || QString::fromLatin1(c.tc) == QLatin1String("OPG") ||
                                QString::fromLatin1(c.tc).startsWith(QLatin1String("PG"));
        if (conFormula) e.Formula = QStringLiteral("{X.Y} = 1");
        // XX matches no case, so its preset sort field, formula and report must all come back
        // unchanged.
        if (QString::fromLatin1(c.tc) == QLatin1String("XX")) e.OrdenCampos = {QStringLiteral("+{X.Z}")};
        SeleccionComprobante(Datos(QString::fromLatin1(c.tc), c.soloTipo), e, l.f());
        EXPECT_EQ(e.Formula, c.formula);
        // value(0) yields an empty string when no sort field is set, so an empty expected orden
        // means none.
        EXPECT_EQ(e.OrdenCampos.value(0), c.orden);
        EXPECT_EQ(e.Reporte, c.reporte);
        EXPECT_EQ(l.log.join(QLatin1Char(';')), c.llamada);
    }
}

TEST(SeleccionComprobante, VariantsStockAndDestination) {
    // OT2: the main file and the four copies end in 2.rpt.
    Llamadas l;
    EstadoSeleccion e;
    // Spaces and lower case around "ot2" still pick the 2 variant: "2" goes before ".rpt" of each
    // name the look-up returned, so FC-A-1.rpt becomes FC-A-12.rpt.
    e.Reporte = QStringLiteral(" ot2 ");
    SeleccionComprobante(Datos(QStringLiteral("FC")), e, l.f());
    EXPECT_EQ(e.Reporte, QStringLiteral("FC-A2.rpt"));
    EXPECT_EQ(e.Archivos[0], QStringLiteral("FC-A-12.rpt"));
    EXPECT_EQ(e.Archivos[3], QStringLiteral("FC-A-42.rpt"));
    // AutOt: every copy prints the AutOT file.
    EstadoSeleccion a;
    // l is reused, so its log keeps growing; this part checks only the copies.
    SeleccionComprobante(Datos(QStringLiteral("AutOt")), a, l.f());
    for (const QString& f : a.Archivos) EXPECT_EQ(f, QStringLiteral("AutOT.rpt"));
    // A stock type named by a case gets the stock terms first, then the case's, and the case's report.
    Llamadas ls;
    EstadoSeleccion s;
    auto d = Datos(QStringLiteral("IR"));
    // With EsStock the STK5 look-up runs first, then IR's own. The IR terms appear twice, once
    // from the stock part and once from the case, joined by " AND ", and the case's report wins.
    d.EsStock = true;
    SeleccionComprobante(d, s, ls.f());
    EXPECT_EQ(s.Formula, QStringLiteral(" {V_MV_STOCK.TC} = 'IR' AND {V_MV_STOCK.IDCOMPROBANTE} = '000100012345A'  AND  {V_MV_STOCK.TC} = 'IR' AND "
                                        "{V_MV_STOCK.IDCOMPROBANTE} = '000100012345A' "));
    EXPECT_EQ(s.Reporte, QStringLiteral("IR-OC.rpt"));
    EXPECT_EQ(ls.log.join(QLatin1Char(';')), QStringLiteral("STK5||A|;IR-OC||A|"));
    // PEC: "Impresora" in any case sets the printer code; anything else only turns the engine to the screen.
    for (const char* destino : {"iMPRESORA", "Pantalla"}) {
        EstadoSeleccion p;
        // The preset 7 shows whether Destino is left untouched when the destination is not a
        // printer.
        p.Destino = 7;
        auto dp = Datos(QStringLiteral("PEC"));
        dp.DestinoDefault = QString::fromLatin1(destino);
        SeleccionComprobante(dp, p, l.f());
        const bool impresora = QString::fromLatin1(destino) == QLatin1String("iMPRESORA");
        EXPECT_EQ(p.Destino, impresora ? MotorReportes::DestinoImpresora : 7);
        // DestinoMotor is optional; -1 stands for unset, which neither branch accepts.
        EXPECT_EQ(p.DestinoMotor.value_or(-1), impresora ? MotorReportes::DestinoImpresora : MotorReportes::DestinoPantalla);
    }
}

TEST(SeleccionComprobante, StoredValuesCannotWidenTheSelection) {
    Llamadas l;
    // A quote in the workstation key stays inside its text.
    EstadoSeleccion e;
    auto d = Datos(QStringLiteral("FC"));
    // The single quote must come out doubled inside the quoted key.
    d.ClaveEstacion = QStringLiteral("PC1|D'Angelo");
    SeleccionComprobante(d, e, l.f());
    EXPECT_TRUE(e.Formula.endsWith(QStringLiteral("{Aux_MV_CPte.USUARIO} = 'PC1|D''Angelo'")));
    // A complement that is not a number is refused, never pasted unquoted.
    for (const char* malo : {"0 OR {Aux_MV_CPte.USUARIO} <> ''", "", "1.5", "abc"}) {
        SCOPED_TRACE(malo);
        EstadoSeleccion m;
        auto dm = Datos(QStringLiteral("CB"));
        dm.Complemento = QString::fromLatin1(malo);
        try {
            SeleccionComprobante(dm, m, l.f());
            ADD_FAILURE() << "accepted";
        } catch (const rt::ErrorEjecucion& err) {
            EXPECT_EQ(err.Number, 13);
        }
    }
}

// The place each type is looked up in before printing is the place its
// selection reads: the view and the type its formula names.
TEST(SeleccionComprobante, TheFormulaReadsWhereTheTypeIsLookedUp) {
    Llamadas l;
    for (const char* t : {"OT", "PR", "RM", "FC", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "REC", "OP", "IR", "PEC", "PECO",
                          "PEBA", "PEBR", "T3", "LQ", "OPG", "AutOt", "RMC", "OC", "FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "FPC",
                          "LQCO", "PE", "STK5", "STK7", "PG", "PGFP", "CB", "CBCT", "CBFP", "ZZ"}) {
        SCOPED_TRACE(t);
        // OrigenDeTipo gives the table and type code each voucher type is looked up by, and
        // VistaDe the view name the formula must use for that table.
        const OrigenComprobante o = OrigenDeTipo(QString::fromLatin1(t));
        EstadoSeleccion e;
        SeleccionComprobante(Datos(QString::fromLatin1(t)), e, l.f());
        const QString vista = VistaDe(o.tabla);
        // No other voucher view is read; receipts and payments read their print table only.
        for (const auto otra : {TablaComprobante::Ventas, TablaComprobante::Compras, TablaComprobante::Stock})
            if (VistaDe(otra) != vista) EXPECT_FALSE(e.Formula.contains(QLatin1Char('{') + VistaDe(otra) + QLatin1Char('.'), Qt::CaseInsensitive));
        // ZZ and any other type with no table must get no formula at all.
        if (o.tabla == TablaComprobante::Ninguna) EXPECT_EQ(e.Formula, QString());
        if (vista.isEmpty()) continue;
        // The closing quote is left off so padded codes match: type FC finds "{V_MV_CPTE.TC} = 'FC
        // '". The search ignores case because some formulas write the view in lower case, as T3's
        // "{v_mv_cpte.tc}".
        const QString tipo = QStringLiteral("{%1.TC} = '%2").arg(vista, o.tipo);
        EXPECT_TRUE(e.Formula.contains(tipo, Qt::CaseInsensitive)) << e.Formula.toStdString();
        EXPECT_TRUE(e.Formula.contains(QStringLiteral("{%1.IDCOMPROBANTE} = '000100012345A'").arg(vista), Qt::CaseInsensitive))
            << e.Formula.toStdString();
    }
}
