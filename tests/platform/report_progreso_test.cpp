// The report run's progress as the form shows it: rows read, pages written,
// and the operator's cancel handed back to the engine.
#include "platform/report_engine/progreso.h"

#include <QProgressDialog>
#include <gtest/gtest.h>

TEST(DialogoProgreso, CountsRowsThenPagesAndHandsBackTheCancel) {
    rpt::DialogoProgreso progreso(QStringLiteral("Repartos Pendientes"));
    EXPECT_EQ(progreso.Dialogo(), nullptr);  // nothing reported yet: no dialog
    EXPECT_TRUE(progreso(1, 250, 0));
    QProgressDialog* d = progreso.Dialogo();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Repartos Pendientes"));
    EXPECT_EQ(d->labelText(), QStringLiteral("Leyendo los datos del reporte... 250 registros"));
    EXPECT_TRUE(progreso(2, 3, 10));
    EXPECT_EQ(d->labelText(), QStringLiteral("Generando la página 3 de 10..."));
    EXPECT_EQ(d->maximum(), 10);
    EXPECT_EQ(d->value(), 3);
    d->cancel();
    EXPECT_FALSE(progreso(2, 4, 10));
}
