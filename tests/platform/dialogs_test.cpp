/*
 * Drives the dialog functions through a Respondedor, which queues scripted answers and records
 * every box shown. MsgBox, InputBox and PideFecha each consume the next queued answer of their
 * kind. When nothing is queued, they fall back to the default button or to cancel. MostrarModal
 * hands the dialog to the handler registered with AtiendeModal. Recorded boxes keep their title,
 * their style and, for modal dialogs, the dialog's object name.
 */
#include "platform/dialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

using namespace dlg;

TEST(Dialogos, ResponderScriptsAnswersAndRecordsBoxes) {
    Respondedor r;
    r.Responde(vbRetry).Escribe(QStringLiteral("clave")).EligeFecha(QDate(2024, 5, 1));
    EXPECT_EQ(MsgBox(QStringLiteral("Falló"), vbAbortRetryIgnore + vbCritical, QStringLiteral("Aviso")), vbRetry);
    // Without a scripted answer the default button answers.
    EXPECT_EQ(MsgBox(QStringLiteral("¿Sigue?"), vbYesNo + vbDefaultButton2), vbNo);
    EXPECT_EQ(InputBox(QStringLiteral("Clave"), QString(), QString(), true), QStringLiteral("clave"));
    QDate f(2020, 1, 1);
    EXPECT_TRUE(PideFecha(f));
    EXPECT_EQ(f, QDate(2024, 5, 1));
    EXPECT_FALSE(PideFecha(f));  // nothing scripted: cancelled, unchanged
    EXPECT_EQ(f, QDate(2024, 5, 1));
    ASSERT_EQ(r.CajasDe(QStringLiteral("MsgBox")).size(), 2u);
    EXPECT_EQ(r.Cajas()[0].titulo, QStringLiteral("Aviso"));
    // The style is vbAbortRetryIgnore + vbCritical, which is 2 + 16 = 18.
    EXPECT_EQ(r.Cajas()[0].estilo, 18);

    QDialog d;
    d.setObjectName(QStringLiteral("FrmPrueba"));
    r.AtiendeModal([](QDialog& f) { f.accept(); return static_cast<int>(QDialog::Accepted); });
    EXPECT_EQ(MostrarModal(d), QDialog::Accepted);
    EXPECT_EQ(MostrarModal(d), QDialog::Rejected);
    EXPECT_EQ(r.CajasDe(QStringLiteral("Modal")).back().texto, QStringLiteral("FrmPrueba"));
}
