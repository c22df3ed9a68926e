/*
 * Turns the engine's progress calls into a modal Qt progress dialog that is built on the first
 * call, shows rows read and then pages written, and returns false once the operator cancels.
 */
#include "platform/report_engine/progreso.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace rpt {

DialogoProgreso::DialogoProgreso(QString titulo) : titulo_(std::move(titulo)) {}
DialogoProgreso::~DialogoProgreso() = default;

bool DialogoProgreso::operator()(int etapa, qint64 n, qint64 total) {
    if (!dlg_) {
        // Built on the first report of progress: short runs never show it.
        dlg_ = std::make_unique<QProgressDialog>(QStringLiteral("Leyendo los datos del reporte..."), QStringLiteral("Cancelar"), 0, 0);
        dlg_->setObjectName(QStringLiteral("DialogoProgreso"));
        dlg_->setWindowTitle(titulo_);
        dlg_->setWindowModality(Qt::ApplicationModal);
        dlg_->setMinimumDuration(700);
        dlg_->setAutoReset(false);
        dlg_->setAutoClose(false);
    }
    // Stage 1 has no total, so the 0..0 range set at construction shows a busy bar. processEvents
    // keeps the window painting while the rows are read.
    if (etapa == 1) {
        dlg_->setLabelText(QStringLiteral("Leyendo los datos del reporte... %1 registros").arg(n));
        dlg_->setValue(0);
        QCoreApplication::processEvents();
    } else {
        // The maximum grows with n so the value never passes it: page 12 of an estimated 10 shows
        // as 12 of 12.
        dlg_->setMaximum(int(std::max<qint64>(total, n)));
        dlg_->setLabelText(QStringLiteral("Generando la página %1 de %2...").arg(n).arg(std::max<qint64>(total, n)));
        dlg_->setValue(int(n));
    }
    return !dlg_->wasCanceled();
}

}  // namespace rpt
