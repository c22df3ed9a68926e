/*
 * Builds a run-time error's message text and shows it in a message box, returning the answer that
 * the message-box layer gives.
 */
#include "platform/inhouse/dialogoerror.h"

#include "platform/dialogs.h"

QString TextoDialogoError(const rt::ErrorEjecucion& error) {
    if (error.Number == 0) return error.Description;
    return QStringLiteral("Error %1: %2").arg(error.Number).arg(error.Description);
}

int DialogoError(const rt::ErrorEjecucion& error, int botones) {
    // A source made only of blanks counts as none.
    const QString titulo = error.Source.trimmed().isEmpty() ? QStringLiteral("Aviso al operador") : error.Source;
    return dlg::MsgBox(TextoDialogoError(error), botones, titulo);
}
