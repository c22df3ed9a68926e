#pragma once
// File-open dialog of the in-house library. Set the title and the filter
// ("Description|pattern|Description|pattern", entries counted from 1), call
// MostrarAbrir, then read NombreArchivo or Cancelado. With CancelaError a
// cancel also raises run-time error 32755, as callers that trap it expect.

#include <QString>

class QWidget;

class DialogoArchivos {
public:
    QString TituloDialogo;
    QString Filtro;
    int IndiceFiltro = 1;
    bool CancelaError = false;
    QString NombreArchivo;
    bool Cancelado = false;

    static constexpr long kErrorCancelado = 32755;

    void MostrarAbrir(QWidget* padre = nullptr);
    // The filter in the dialog layer's form ("Description (pattern);;...").
    static QString FiltroQt(const QString& filtro);
};
