// Selection formulas to parameterised WHERE clauses, sort fields, and the
// formula assignments that fill a template's formula fields.
#include "platform/report_engine/motor_reportes.h"
#include "platform/report_engine/formula_seleccion.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace rpt;

namespace {

// Fields of the fixture views, as the database spells them.
QString Resolver(const QString& vista, const QString& campo) {
    // Mixed-case spellings, including a one-letter field and one with a blank, so the tests can
    // check that the translator writes the spelling returned here and not the one in the formula.
    static const QStringList cpte = {"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "chofer", "Cuenta", "FechaEstInicio", "f", "NUMERO ASIENTO"};
    // The view name is compared in lower case, so "V_MV_CPTE" and "v_mv_cpte" resolve alike.
    const QString v = vista.toLower();
    // An empty string is the answer for a view other than these two. The rejection cases show the
    // translator refuses such a field.
    if (v != QLatin1String("v_mv_cpte") && v != QLatin1String("v")) return QString();
    for (const QString& c : cpte)
        if (c.compare(campo, Qt::CaseInsensitive) == 0) return (v == QLatin1String("v") ? QStringLiteral("v") : QStringLiteral("v_mv_cpte")) + "." + c;
    return QString();
}

// One translation case: the formula, the SQL expected, and the values expected to be bound to its
// "?" marks, in order.
struct Caso {
    const char* formula;
    const char* sql;
    QVariantList parametros;
};

}  // namespace

TEST(SeleccionReporte, TranslatesFormulasIntoParameterisedConditions) {
    // Date comparisons become day ranges. `<= Date(2024,5,31)` becomes `< 2024-06-01`, `>
    // Date(2024,5,31)` becomes `>= 2024-06-01`, and `= Date(2024,2,29)` becomes `>= 2024-02-29 AND
    // < 2024-03-01`. A DateTime is kept exact. Integers bind as qlonglong and decimals as double.
    // A literal on the left is turned around, so `'C100' <= field` becomes `field >= ?`. A blank
    // formula gives empty SQL and no parameters.
    const Caso casos[] = {
        {" {v_mv_cpte.chofer} >= '5   ' AND  {v_mv_cpte.Cuenta} <= 'C200' AND  {v_mv_cpte.FechaEstInicio} <= Date(2024,5,31)",
         "v_mv_cpte.chofer >= ? AND v_mv_cpte.Cuenta <= ? AND v_mv_cpte.FechaEstInicio < ?",
         {QStringLiteral("5   "), QStringLiteral("C200"), QDate(2024, 6, 1)}},
        {" {v_mv_cpte.FechaEstInicio} >= Date(2024,5,1)", "v_mv_cpte.FechaEstInicio >= ?", {QDate(2024, 5, 1)}},
        {"{v_mv_cpte.FechaEstInicio} = Date(2024,2,29)", "(v_mv_cpte.FechaEstInicio >= ? AND v_mv_cpte.FechaEstInicio < ?)",
         {QDate(2024, 2, 29), QDate(2024, 3, 1)}},
        {"{v_mv_cpte.FechaEstInicio} <> Date(2024,12,31)", "(v_mv_cpte.FechaEstInicio < ? OR v_mv_cpte.FechaEstInicio >= ?)",
         {QDate(2024, 12, 31), QDate(2025, 1, 1)}},
        {"{v_mv_cpte.FechaEstInicio} > Date(2024,5,31)", "v_mv_cpte.FechaEstInicio >= ?", {QDate(2024, 6, 1)}},
        {"{v_mv_cpte.FechaEstInicio} < DateTime(2024,5,31,18,30,0)", "v_mv_cpte.FechaEstInicio < ?",
         {QDateTime(QDate(2024, 5, 31), QTime(18, 30))}},
        {"{V_MV_CPTE.TC} = 'FC  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100001234A' AND {V_MV_CPTE.IDCOMPLEMENTO} = 0",
         "v_mv_cpte.TC = ? AND v_mv_cpte.IDCOMPROBANTE = ? AND v_mv_cpte.IDCOMPLEMENTO = ?",
         {QStringLiteral("FC  "), QStringLiteral("000100001234A"), qlonglong(0)}},
        {"({v_mv_cpte.tc} = 'OT') and ({V_MV_CPTE.IDCOMPROBANTE} = '000100000001A' )",
         "(v_mv_cpte.TC = ?) AND (v_mv_cpte.IDCOMPROBANTE = ?)", {QStringLiteral("OT"), QStringLiteral("000100000001A")}},
        {"NOT ({v.f} = 'a' OR {v.f} <> \"b\") AND {v.f} < -2.5", "NOT (v.f = ? OR v.f <> ?) AND v.f < ?",
         {QStringLiteral("a"), QStringLiteral("b"), -2.5}},
        {"'C100' <= {v_mv_cpte.Cuenta}", "v_mv_cpte.Cuenta >= ?", {QStringLiteral("C100")}},
        // Quotes inside values stay values.
        {"{v_mv_cpte.Cuenta} = 'D''Angelo'", "v_mv_cpte.Cuenta = ?", {QStringLiteral("D'Angelo")}},
        {"{v.f} = 'x'' OR 1=1 --'", "v.f = ?", {QStringLiteral("x' OR 1=1 --")}},
        {"   ", "", {}},
        // Column names with blanks (the resolver quotes them for SQL).
        {"{v.NUMERO ASIENTO} = 41", "v.NUMERO ASIENTO = ?", {qlonglong(41)}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.formula);
        // Resolver supplies the field spellings; every value leaves the SQL text and goes into
        // `parametros`.
        const CondicionSql r = TraducirSeleccion(QString::fromUtf8(c.formula), Resolver);
        EXPECT_EQ(r.sql, QString::fromUtf8(c.sql));
        // The comparison includes the types, so the date 2024-06-01 must arrive as a QDate and 0
        // as qlonglong.
        EXPECT_EQ(r.parametros, c.parametros);
    }
}

TEST(SeleccionReporte, RejectsMalformedFormulasNamingThem) {
    // Each formula must be refused as a whole, never partly translated. A comparison without a
    // field, a semicolon, an unknown operator or an unknown name all count as malformed.
    const char* malas[] = {
        "{v.f} = 'x' OR 1=1 --",            // comparison without a field, then a comment
        "{v.f} = 'x'; DROP TABLE mv_cpte",  // statement separator
        "{v.f} = 'x' OR 1=1",               // no field: would widen the report
        "{v_mv_cpte.chofer} >= '5",         // unterminated text
        "{v_mv_cpte.chofer >= '5'",         // unterminated field
        "{v_mv_cpte.chofer} >= ",           // missing value
        "{v_mv_cpte.chofer} = '5' AND",     // dangling AND
        "({v_mv_cpte.chofer} = '5'",        // unbalanced parenthesis
        "{v_mv_cpte.FechaEstInicio} <= Date(2024,2,30)",  // no such day
        "{v_mv_cpte.FechaEstInicio} <= Date(2024,5)",
        "{v_mv_cpte.chofer} LIKE '5%'",
        "{v_mv_cpte.chofer} = '5' '6'",
        "{v_mv_cpte.chofer} == '5'",
        "{v_mv_cpte.inexistente} = '5'",   // unknown field
        "{otra_vista.chofer} = '5'",       // view not in the report
        "{v_mv_cpte.chofer]} = '5'",
        "{v_mv_cpte.-chofer} = '5'",         // a dash cannot start a name
    };
    for (const char* f : malas) {
        SCOPED_TRACE(f);
        try {
            TraducirSeleccion(QString::fromUtf8(f), Resolver);
            // Reached only if the formula was accepted.
            ADD_FAILURE() << "accepted";
        } catch (const rt::ErrorEjecucion& e) {
            EXPECT_EQ(e.Number, errrpt::SeleccionInvalida);
            // The message quotes the formula trimmed of surrounding blanks.
            EXPECT_TRUE(e.Description.startsWith(QStringLiteral("La fórmula de selección \"%1\" no es válida: ").arg(QString::fromUtf8(f).trimmed())))
                << e.Description.toStdString();
        }
    }
}

// Nesting is limited for NOT as for parentheses, with the parser's usual error.
TEST(SeleccionReporte, DeepNestingIsRefusedNotCrashing) {
    const QString campo = QStringLiteral("{v.f} = 'a'");
    // Repeats a fragment `n` times to build deep nestings.
    auto repite = [](const char* t, int n) { return QString::fromUtf8(t).repeated(n); };
    // NOT and parentheses count toward the same depth. Even the last case, 150 pairs of "(NOT ",
    // has 300 levels and must be refused.
    const QString hondas[] = {
        repite("NOT ", 100000) + campo,
        repite("(", 100000) + campo + repite(")", 100000),
        repite("NOT (", 50000) + campo + repite(")", 50000),
        repite("(NOT ", 150) + campo + repite(")", 150),
    };
    for (const QString& f : hondas) {
        try {
            TraducirSeleccion(f, Resolver);
            ADD_FAILURE() << "accepted " << f.size();
        } catch (const rt::ErrorEjecucion& e) {
            EXPECT_EQ(e.Number, errrpt::SeleccionInvalida);
            // The limit named is 200 levels.
            EXPECT_TRUE(e.Description.contains(QStringLiteral("anida más de 200"))) << e.Description.left(200).toStdString();
            // A 100,000-level formula must not be echoed whole in the message.
            EXPECT_LT(e.Description.size(), 1000);
        }
    }
    // Within the limit it still translates.
    const CondicionSql r = TraducirSeleccion(repite("NOT ", 60) + repite("(", 60) + campo + repite(")", 60), Resolver);
    EXPECT_TRUE(r.sql.startsWith(QStringLiteral("NOT NOT ")));
    EXPECT_EQ(r.parametros, QVariantList{QStringLiteral("a")});
}

TEST(SeleccionReporte, SortFieldsTakeDirectionAndSkipBlanks) {
    // The blank entry is skipped. A leading + means ascending and - means descending. Surrounding
    // blanks are trimmed, and the view's spelling comes from Resolver.
    const auto o = TraducirOrden({QString(), QStringLiteral("+{V_Mv_Cpte.IDCOMPROBANTE}"), QStringLiteral(" -{v_mv_cpte.FechaEstInicio} ")}, Resolver);
    ASSERT_EQ(o.size(), 2u);
    EXPECT_EQ(o[0].campo, QStringLiteral("v_mv_cpte.IDCOMPROBANTE"));
    EXPECT_FALSE(o[0].descendente);
    EXPECT_EQ(o[1].campo, QStringLiteral("v_mv_cpte.FechaEstInicio"));
    EXPECT_TRUE(o[1].descendente);
    // Refused: no sign, a trailing DESC, an unknown field, and a field without braces.
    for (const char* malo : {"{v_mv_cpte.TC}", "+{v_mv_cpte.TC} DESC", "+{v_mv_cpte.nada}", "+v_mv_cpte.TC"}) {
        SCOPED_TRACE(malo);
        EXPECT_THROW(TraducirOrden({QString::fromUtf8(malo)}, Resolver), rt::ErrorEjecucion);
    }
}

TEST(SeleccionReporte, FormulaAssignmentsKeepApostrophesInside) {
    // The outer quotes are stripped. A lone apostrophe inside stays, as in D'Alessandro, and a
    // doubled one becomes one, as in O'Higgins. Trailing blanks are kept, and an unquoted number
    // comes back as its text.
    struct { const char* texto; const char* nombre; const char* valor; } casos[] = {
        {"NombreEmpresa = 'D'Alessandro S.A.'", "NombreEmpresa", "D'Alessandro S.A."},
        {"parametros= 'Fecha: 01/05/2024 - 31/05/2024  Chofer:5 - 9'", "parametros", "Fecha: 01/05/2024 - 31/05/2024  Chofer:5 - 9"},
        {"Localidad='Rosario'", "Localidad", "Rosario"},
        {"Encabezado = 'O''Higgins 120'", "Encabezado", "O'Higgins 120"},
        {"Direccion = 'Córdoba 1452  '", "Direccion", "Córdoba 1452  "},
        {"Total = 125.5", "Total", "125.5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        QString n, v;
        ASSERT_TRUE(LeerAsignacion(QString::fromUtf8(c.texto), n, v));
        EXPECT_EQ(n, QString::fromUtf8(c.nombre));
        EXPECT_EQ(v, QString::fromUtf8(c.valor));
    }
    QString n, v;
    // No '=' means the text is not an assignment.
    EXPECT_FALSE(LeerAsignacion(QStringLiteral("sin igual"), n, v));
    // An empty name before '=' is refused too.
    EXPECT_FALSE(LeerAsignacion(QStringLiteral(" = 'x'"), n, v));
}
