#pragma once
// The progress of a report run or export as the operator sees it: a dialog
// that appears when the work takes a while, counts the rows read and the pages
// written, and can cancel. The engine itself only reports progress.

#include <QString>
#include <QtGlobal>
#include <memory>

class QProgressDialog;

namespace rpt {

class DialogoProgreso {
public:
    explicit DialogoProgreso(QString titulo);
    ~DialogoProgreso();
    // The engine's progress hook: stage 1 rows read, stage 2 page `n` of
    // `total`. False once the operator cancelled.
    bool operator()(int etapa, qint64 n, qint64 total);
    // The dialog, once the run has reported something (tests, captures).
    QProgressDialog* Dialogo() const { return dlg_.get(); }
private:
    QString titulo_;
    std::unique_ptr<QProgressDialog> dlg_;
};

}  // namespace rpt
