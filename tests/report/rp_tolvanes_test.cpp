// The report form driven as the operator drives it: keys, mouse and toolbar.

#include "entorno.h"

#include "messaging/emailaux.h"
#include "messaging/frmenviar.h"
#include "platform/dialogs.h"
#include "platform/inhouse/controles.h"
#include "platform/inhouse/formulario.h"
#include "platform/runtime.h"
#include "platform/report_toolbar.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using report::RP_Tolvanes;

namespace {

// Sets the text through Controles with no key events, so tests then call CampoValida or press keys
// to run the checks.
void escribe(QWidget* campo, const QString& texto) { Controles::FijaTexto(campo, texto); }

// processEvents lets the focus handlers run (colour, current index, lookup enabling) before the
// test asserts on them.
void enfoca(QWidget* campo) {
    campo->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

// Copies the key for the same reason as in the printing tests, so the handler never touches the
// caller's string.
void toolbar(RP_Tolvanes& f, const QString& clave) {
    QString k = clave;
    f.TBarRep1_ButtonClick(k);
}

// Caption the notice boxes are expected to carry.
const QString kAviso = QStringLiteral("Aviso al operador...");

}  // namespace

// Load counts one program start and proposes the first day of the environment's month with the day
// padded and the month not ("01/5/24"). It leaves the to-date empty and checks the first listing
// type.
TEST(RP_Tolvanes, LoadStartsTheProgramAndProposesTheFirstDayOfTheMonth) {
    Entorno e;
    RP_Tolvanes& f = e.Forma();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Repartos Pendientes"));
    EXPECT_EQ(e.inicios, 1);
    EXPECT_EQ(Controles::Texto(e.Campo(QStringLiteral("fecha_desde"))), QStringLiteral("01/5/24"));
    EXPECT_EQ(Controles::Texto(e.Campo(QStringLiteral("fecha_hasta"))), QString());
    EXPECT_TRUE(f.OptTipo[0]->isChecked());
    EXPECT_EQ(f.TBarRep1->StyleBar(), 0);
    // The driver frame numbers its "Hasta" field 2 and its "Desde" field 3.
    EXPECT_EQ(Controles::Indice(e.Campo(QStringLiteral("CHOFER_HASTA"))), 2);
    // Fields are walked by these indices during validation, so the driver "Hasta" (2) is checked
    // before "Desde" (3).
    EXPECT_EQ(Controles::Indice(e.Campo(QStringLiteral("chofer_desde"))), 3);
    // The date fields take ten characters and the driver fields four, which matches the
    // four-character padding in the selection.
    EXPECT_EQ(static_cast<QLineEdit*>(e.Campo(QStringLiteral("fecha_hasta")))->maxLength(), 10);
    EXPECT_EQ(static_cast<QLineEdit*>(e.Campo(QStringLiteral("Chofer_Hasta")))->maxLength(), 4);
}

// Focusing a driver field records its index 3, enables the lookup button and paints it #ffff80.
// Moving to another field turns it white again.
TEST(RP_Tolvanes, FocusColoursTheFieldAndOffersTheLookupByTag) {
    Entorno e;
    RP_Tolvanes& f = e.Forma();
    QWidget* chofer = e.Campo(QStringLiteral("Chofer_Desde"));
    enfoca(chofer);
    EXPECT_EQ(f.IndiceCampoActual, 3);
    EXPECT_TRUE(f.TBarRep1->HabilitaConsulta());
    EXPECT_TRUE(f.TBarRep1->Boton(QStringLiteral("CONSULTAR"))->isEnabled());
    EXPECT_TRUE(chofer->styleSheet().contains(QStringLiteral("#ffff80")));
    enfoca(e.Campo(QStringLiteral("Cliente_Desde")));
    EXPECT_TRUE(chofer->styleSheet().contains(QStringLiteral("white")));
}

// On first show fecha_desde already holds focus with index 0, its colour and the lookup enabled,
// as if it had received a GotFocus.
TEST(RP_Tolvanes, TheFirstFieldIsReadyAtStartAndLeavingTheWindowRaisesNothing) {
    Entorno e;
    RP_Tolvanes& f = e.Forma();
    const QString enfocado = QStringLiteral("#ffff80");
    QWidget* desde = e.Campo(QStringLiteral("fecha_desde"));
    // The focus the window gives on its first show is a GotFocus: colour and lookup.
    ASSERT_EQ(e.Foco(), desde);
    EXPECT_EQ(f.IndiceCampoActual, 0);
    EXPECT_TRUE(f.TBarRep1->HabilitaConsulta());
    EXPECT_TRUE(desde->styleSheet().contains(enfocado));
    // Another window comes and goes: the field keeps its focus colour.
    QWidget otra;
    otra.show();
    // Activating another window must not clear the field's focus colour.
    QApplication::setActiveWindow(&otra);
    (void)QTest::qWaitForWindowActive(&otra);
    EXPECT_TRUE(desde->styleSheet().contains(enfocado));
    // A field focused while the window was inactive (as after a notice) takes over on return.
    QWidget* chofer = e.Campo(QStringLiteral("Chofer_Hasta"));
    // Focus set while the form is inactive is only acted on when the form becomes active again. At
    // that point chofer takes index 2 and the colour, and desde turns white.
    chofer->setFocus(Qt::OtherFocusReason);
    otra.hide();
    QApplication::setActiveWindow(&f);
    (void)QTest::qWaitForWindowActive(&f);
    ASSERT_EQ(e.Foco(), chofer);
    EXPECT_EQ(f.IndiceCampoActual, 2);
    EXPECT_TRUE(chofer->styleSheet().contains(enfocado));
    EXPECT_TRUE(desde->styleSheet().contains(QStringLiteral("white")));
}

// Tab and Backtab wrap from the last and first fields to the checked option only, never to an
// unchecked one.
TEST(RP_Tolvanes, TabReachesTheChosenListingTypeOnly) {
    Entorno e;
    RP_Tolvanes& f = e.Forma();
    QWidget* desde = e.Campo(QStringLiteral("fecha_desde"));
    // Backwards from the first field, and forwards from the last one: the chosen option.
    QTest::keyClick(desde, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(e.Foco(), f.OptTipo[0]);
    enfoca(e.Campo(QStringLiteral("Cliente_Hasta")));
    QTest::keyClick(e.Foco(), Qt::Key_Tab);
    EXPECT_EQ(e.Foco(), f.OptTipo[0]);
    // The arrows change the choice, and Tab then comes back to the new one.
    QTest::keyClick(e.Foco(), Qt::Key_Down);
    EXPECT_TRUE(f.OptTipo[1]->isChecked());
    QTest::keyClick(e.Foco(), Qt::Key_Tab);
    EXPECT_EQ(e.Foco(), desde);
    QTest::keyClick(desde, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(e.Foco(), f.OptTipo[1]);
}

// Enter on the to-date compares the two dates. Here 31/12/24 is after 01/01/24, so the notice uses
// kAviso as caption and vbInformation as style, focus stays, and CampoInvalido is set.
TEST(RP_Tolvanes, DateOrderIsCheckedOnEnterAndTheFocusStays) {
    Entorno e;
    e.Forma();
    QWidget* desde = e.Campo(QStringLiteral("fecha_desde"));
    QWidget* hasta = e.Campo(QStringLiteral("fecha_hasta"));
    escribe(desde, QStringLiteral("31/12/24"));
    escribe(hasta, QStringLiteral("01/01/24"));
    enfoca(hasta);
    dlg::Respondedor r;
    QTest::keyClick(hasta, Qt::Key_Return);
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 1u);
    EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("La fecha desde es mayor que la fecha Hasta"));
    EXPECT_EQ(r.Cajas()[0].titulo, kAviso);
    EXPECT_EQ(r.Cajas()[0].estilo, dlg::vbInformation);
    EXPECT_EQ(e.Foco(), hasta);
    EXPECT_TRUE(e.Forma().CampoInvalido);

    // Equal dates are fine and Enter moves on, to the driver's "Desde" field.
    r.Limpiar();
    // "31/12/24" and "31/12/2024" are the same day, so the order check passes and Enter advances
    // to Chofer_Desde.
    escribe(hasta, QStringLiteral("31/12/2024"));
    QTest::keyClick(hasta, Qt::Key_Return);
    EXPECT_TRUE(r.Cajas().empty());
    EXPECT_EQ(e.Foco(), e.Campo(QStringLiteral("Chofer_Desde")));
}

// The message depends on which field is validated. Checking fecha_hasta with a bad from-date
// reports the from-date, and an empty from-date skips the order check.
TEST(RP_Tolvanes, DateFieldMessages) {
    struct Caso { QString desde, hasta, campo, mensaje; };
    const Caso casos[] = {
        {QString(), QStringLiteral("01/01/24"), QStringLiteral("fecha_hasta"), QString()},  // empty from-date: never the order message
        {QStringLiteral("32/13/24"), QString(), QStringLiteral("fecha_desde"), QStringLiteral("La fecha ingresada no es correcta!!")},
        {QStringLiteral("01/5/24"), QStringLiteral("mañana"), QStringLiteral("fecha_hasta"), QStringLiteral("La fecha ingresada no es correcta!!")},
        // A from-date that is no date gives a real message, not an empty box.
        {QStringLiteral("99/99/99"), QStringLiteral("01/01/24"), QStringLiteral("fecha_hasta"), QStringLiteral("La fecha desde no es correcta!!")},
        {QStringLiteral("01/01/24"), QStringLiteral("01/01/24"), QStringLiteral("fecha_hasta"), QString()},
        // Only the dates the databases store: none before 1753 (the engine would refuse year 1).
        {QStringLiteral("01/01/0001"), QString(), QStringLiteral("fecha_desde"), QStringLiteral("La fecha ingresada no es correcta!!")},
        {QStringLiteral("31/12/1752"), QString(), QStringLiteral("fecha_desde"), QStringLiteral("La fecha ingresada no es correcta!!")},
        {QStringLiteral("01/01/24"), QStringLiteral("01/01/0001"), QStringLiteral("fecha_hasta"), QStringLiteral("La fecha ingresada no es correcta!!")},
        {QStringLiteral("01/01/0001"), QStringLiteral("01/01/24"), QStringLiteral("fecha_hasta"), QStringLiteral("La fecha desde no es correcta!!")},
        {QStringLiteral("01/01/1753"), QStringLiteral("31/12/9999"), QStringLiteral("fecha_hasta"), QString()},
    };
    // Accepted range is 01/01/1753 to 31/12/9999. Year 1 and 31/12/1752 fail on either field.
    for (const Caso& c : casos) {
        Entorno e;
        e.Forma();
        escribe(e.Campo(QStringLiteral("fecha_desde")), c.desde);
        escribe(e.Campo(QStringLiteral("fecha_hasta")), c.hasta);
        dlg::Respondedor r;
        // Called directly, without focus or keys, so only the validation itself is exercised.
        e.Forma().CampoValida(e.Campo(c.campo));
        const auto cajas = r.CajasDe(QStringLiteral("MsgBox"));
        if (c.mensaje.isEmpty()) {
            EXPECT_TRUE(cajas.empty()) << c.desde.toStdString() << " " << c.hasta.toStdString();
            EXPECT_FALSE(e.Forma().CampoInvalido);
        } else {
            ASSERT_EQ(cajas.size(), 1u) << c.desde.toStdString();
            EXPECT_EQ(cajas[0].texto, c.mensaje);
            EXPECT_TRUE(e.Forma().CampoInvalido);
            EXPECT_EQ(e.Foco(), e.Campo(c.campo));
        }
    }
}

// The driver code is trimmed before the lookup (" 99 " becomes '99'), and a quote in it is
// doubled, so "1'--" stays inside the string literal.
TEST(RP_Tolvanes, MissingDriverIsReportedAndQuotesCannotReachTheStatement) {
    Entorno e;
    e.Forma();
    QWidget* chofer = e.Campo(QStringLiteral("Chofer_Hasta"));
    escribe(chofer, QStringLiteral(" 99 "));
    dlg::Respondedor r;
    e.Forma().CampoValida(chofer);
    ASSERT_EQ(r.Cajas().size(), 1u);
    EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("El Chofer Informado no Existe"));
    // condiciones records each WHERE clause the lookup was given, the latest at the back.
    EXPECT_EQ(e.condiciones.back(), QStringLiteral(" WHERE lTRIM(rTRIM(CODIGO)) = '99'"));

    r.Limpiar();
    escribe(chofer, QStringLiteral("12"));
    e.Forma().CampoValida(chofer);
    EXPECT_TRUE(r.Cajas().empty());

    escribe(chofer, QStringLiteral("1'--"));
    e.Forma().CampoValida(chofer);
    EXPECT_EQ(e.condiciones.back(), QStringLiteral(" WHERE lTRIM(rTRIM(CODIGO)) = '1''--'"));
}

// A lookup that throws rt::ErrorEjecucion with empty text must still produce a non-empty box
// starting with the form's own wording. It also marks the field invalid.
TEST(RP_Tolvanes, AFailingLookupShowsARealMessage) {
    Entorno e;
    e.Forma();
    e.lookups->existe = [](const QString&, const QString&, const QString&, int, const QString&, bool) -> bool {
        throw rt::ErrorEjecucion(3709, QString());
    };
    QWidget* chofer = e.Campo(QStringLiteral("Chofer_Desde"));
    escribe(chofer, QStringLiteral("5"));
    dlg::Respondedor r;
    e.Forma().CampoValida(chofer);
    ASSERT_EQ(r.Cajas().size(), 1u);
    EXPECT_FALSE(r.Cajas()[0].texto.trimmed().isEmpty());
    EXPECT_TRUE(r.Cajas()[0].texto.startsWith(QStringLiteral("No se pudo validar el dato ingresado")));
    EXPECT_TRUE(e.Forma().CampoInvalido);
}

// The screen key matches in any case and validates every field before running. The printer key
// runs without the field lookups.
TEST(RP_Tolvanes, ScreenValidatesFirstPrinterDoesNot) {
    Entorno e;
    RP_Tolvanes& f = e.Forma();
    escribe(e.Campo(QStringLiteral("Chofer_Desde")), QStringLiteral("77"));
    escribe(e.Campo(QStringLiteral("Chofer_Hasta")), QStringLiteral("88"));
    {
        dlg::Respondedor r;
        toolbar(f, QStringLiteral("pantalla"));  // lower case is the same key
        // The first invalid field, Chofer_Hasta by index, takes the focus, and the engine is never
        // called.
        ASSERT_EQ(r.Cajas().size(), 1u);
        // Fields are walked by index: the driver "Hasta" (2) comes before "Desde" (3).
        EXPECT_EQ(r.Cajas()[0].texto, QStringLiteral("El Chofer Informado no Existe"));
        EXPECT_EQ(e.Foco(), e.Campo(QStringLiteral("Chofer_Hasta")));
        EXPECT_TRUE(e.motor.llamadas.empty());
    }
    dlg::Respondedor r;
    toolbar(f, QStringLiteral("IMPRESORA"));
    EXPECT_TRUE(r.Cajas().empty());
    ASSERT_EQ(e.motor.llamadas.size(), 1u);
    EXPECT_EQ(e.motor.llamadas[0].destino, MotorReportes::DestinoImpresora);

    // And the screen prints once the fields are right.
    escribe(e.Campo(QStringLiteral("Chofer_Desde")), QStringLiteral("1"));
    escribe(e.Campo(QStringLiteral("Chofer_Hasta")), QStringLiteral("12"));
    toolbar(f, QStringLiteral("pantalla"));
    ASSERT_EQ(e.motor.llamadas.size(), 2u);
    EXPECT_EQ(e.motor.llamadas[1].destino, MotorReportes::DestinoPantalla);
}

TEST(RP_Tolvanes, ToolbarKeysAndShortcuts) {
    Entorno e;
    RP_Tolvanes& f = e.Forma();
    QWidget* cliente = e.Campo(QStringLiteral("Cliente_Hasta"));
    enfoca(cliente);
    // F3 in a field reaches the toolbar through the field's key handling and prints.
    QTest::keyClick(cliente, Qt::Key_F3);  // printer shortcut, through the field's KeyDown
    ASSERT_EQ(e.motor.llamadas.size(), 1u);
    EXPECT_EQ(e.motor.llamadas[0].destino, MotorReportes::DestinoImpresora);
    // The lookup key is dead while no field with a tag has the focus.
    f.TBarRep1->setHabilitaConsulta(false);
    EXPECT_FALSE(f.TBarRep1->ProcesaTecla(116));
    toolbar(f, QStringLiteral("NADA"));
    EXPECT_EQ(e.motor.llamadas.size(), 1u);
    Controles::FijaTexto(e.Campo(QStringLiteral("fecha_desde")), QString());
    // From an option button too.
    f.OptTipo[1]->setFocus();
    QTest::keyClick(f.OptTipo[1], Qt::Key_F2);
    ASSERT_EQ(e.motor.llamadas.size(), 2u);
    EXPECT_EQ(e.motor.llamadas[1].destino, MotorReportes::DestinoPantalla);
    EXPECT_EQ(e.motor.llamadas[1].reporte, QStringLiteral("Rp_VIAJE_RESUMIDOP"));
    // Escape ends the form once, counted in fines, and hides it.
    QTest::keyClick(cliente, Qt::Key_Escape);
    EXPECT_EQ(e.fines, 1);
    EXPECT_FALSE(f.isVisible());
}

TEST(RP_Tolvanes, RightButtonOnADateFieldOpensThePicker) {
    Entorno e;
    e.Forma();
    QWidget* hasta = e.Campo(QStringLiteral("fecha_hasta"));
    enfoca(hasta);
    {
        dlg::Respondedor r;
        // A null date stands for a cancelled picker: the field stays empty and keeps the focus.
        r.EligeFecha(QDate());  // cancelled: nothing changes
        QTest::mouseClick(hasta, Qt::RightButton);
        ASSERT_EQ(r.CajasDe(QStringLiteral("PideFecha")).size(), 1u);
        EXPECT_EQ(Controles::Texto(hasta), QString());
        EXPECT_EQ(e.Foco(), hasta);
    }
    dlg::Respondedor r;
    r.EligeFecha(QDate(2024, 5, 31));
    QTest::mouseClick(hasta, Qt::RightButton);
    ASSERT_EQ(r.CajasDe(QStringLiteral("PideFecha")).size(), 1u);
    // A chosen date is written as dd/MM/yyyy into the field and into gFechaElegida, then validated
    // and the focus moved on.
    EXPECT_EQ(Controles::Texto(hasta), QStringLiteral("31/05/2024"));
    EXPECT_EQ(gFechaElegida, QStringLiteral("31/05/2024"));
    // Validated and moved on.
    EXPECT_TRUE(r.CajasDe(QStringLiteral("MsgBox")).empty());
    EXPECT_EQ(e.Foco(), e.Campo(QStringLiteral("Chofer_Desde")));
}

TEST(RP_Tolvanes, LookupsFillDriverAndClientFields) {
    Entorno e;
    RP_Tolvanes& f = e.Forma();
    QWidget* chofer = e.Campo(QStringLiteral("Chofer_Desde"));
    enfoca(chofer);
    // The lookup's answer is trimmed before it is written: "5   " becomes "5".
    e.respuestaConsulta = QStringLiteral("5   ");
    toolbar(f, QStringLiteral("CONSULTAR"));
    EXPECT_EQ(Controles::Texto(chofer), QStringLiteral("5"));
    e.respuestaConsulta.clear();  // nothing chosen: the field stays
    // A right click on a non-date field runs the lookup, hence the second MA_choferes entry, and
    // an empty answer leaves the field as it was.
    QTest::mouseClick(chofer, Qt::RightButton);
    EXPECT_EQ(Controles::Texto(chofer), QStringLiteral("5"));
    enfoca(e.Campo(QStringLiteral("Cliente_Desde")));
    e.respuestaConsulta = QStringLiteral("C001");
    toolbar(f, QStringLiteral("consultar"));
    EXPECT_EQ(Controles::Texto(e.Campo(QStringLiteral("Cliente_Desde"))), QStringLiteral("C001"));
    EXPECT_EQ(e.consultas, (std::vector<QString>{QStringLiteral("MA_choferes"), QStringLiteral("MA_choferes"), QStringLiteral("vt_clientes")}));
    EXPECT_EQ(e.Foco(), e.Campo(QStringLiteral("Cliente_Desde")));  // lookups do not move on
}

TEST(RP_Tolvanes, DateFieldsTakeOnlyDateCharacters) {
    Entorno e;
    e.Forma();
    QWidget* hasta = e.Campo(QStringLiteral("fecha_hasta"));
    enfoca(hasta);
    // Date fields drop letters and keep digits and '/', '-' and '.': "3x1/0a5-2.4" becomes
    // "31/05-2.4". The client field takes anything.
    QTest::keyClicks(hasta, QStringLiteral("3x1/0a5-2.4"));
    EXPECT_EQ(Controles::Texto(hasta), QStringLiteral("31/05-2.4"));
    QWidget* cliente = e.Campo(QStringLiteral("Cliente_Desde"));
    enfoca(cliente);
    QTest::keyClicks(cliente, QStringLiteral("Ab-1"));
    EXPECT_EQ(Controles::Texto(cliente), QStringLiteral("Ab-1"));
}
