#pragma once
// Skin control of a form: loads a Qt style sheet from the program's Styles
// folder and applies it to a window. A skin is a ".qss" file, or a folder with
// colour schemes, one ".qss" per scheme named after the scheme's file.

#include <QObject>
#include <QString>

class QWidget;

class SkinFramework : public QObject {
    Q_OBJECT
public:
    explicit SkinFramework(QObject* padre = nullptr);

    // Loads the style sheet of `ruta` (a file) or of the scheme `esquema` inside
    // the folder `ruta`. A missing file loads nothing; false then.
    bool LoadSkin(const QString& ruta, const QString& esquema);
    // Applies the loaded style sheet to the window.
    void ApplyWindow(QWidget* ventana);
    // Bit 1: apply to the window's dialogs too (they inherit it in Qt).
    int ApplyOptions = 0;

    QString RutaCargada() const { return ruta_; }
    QString EsquemaCargado() const { return esquema_; }
    QString HojaEstilo() const { return hoja_; }

private:
    QString ruta_, esquema_, hoja_;
};
