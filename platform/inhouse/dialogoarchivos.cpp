/*
 * Runs the file-open dialog from the public fields and converts the pipe-separated filter into the
 * dialog layer's form; the results come back in NombreArchivo and Cancelado.
 */
#include "platform/inhouse/dialogoarchivos.h"

#include "platform/dialogs.h"
#include "platform/runtime.h"

#include <QStringList>

QString DialogoArchivos::FiltroQt(const QString& filtro) {
    const QStringList partes = filtro.split(QLatin1Char('|'));
    QStringList entradas;
    // Parts are read in pairs, and an odd trailing part is dropped. For example,
    // "Texto|*.txt;*.csv" becomes "Texto (*.txt *.csv)".
    for (int i = 0; i + 1 < partes.size(); i += 2) {
        QString desc = partes.at(i).trimmed();
        const QString patron = QString(partes.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        // The description usually shows its patterns already.
        if (!desc.contains(QLatin1Char('('))) desc += QStringLiteral(" (") + patron + QLatin1Char(')');
        entradas << desc;
    }
    return entradas.join(QStringLiteral(";;"));
}

void DialogoArchivos::MostrarAbrir(QWidget* padre) {
    bool cancelado = false;
    const QString ruta = dlg::AbrirArchivo(TituloDialogo, FiltroQt(Filtro), &cancelado, IndiceFiltro, padre);
    // An empty path counts as a cancel even when the dialog reported none.
    Cancelado = cancelado || ruta.isEmpty();
    NombreArchivo = Cancelado ? QString() : ruta;
    if (Cancelado && CancelaError)
        throw rt::ErrorEjecucion(kErrorCancelado, QStringLiteral("Se seleccionó Cancelar."), QStringLiteral("DialogoArchivos"));
}
