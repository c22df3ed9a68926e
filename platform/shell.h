#pragma once
// The desktop's opener: a file with the program the desktop associates with it,
// a URL with the default browser. A service of the object pool, so that tests
// can see what would be opened without starting anything.

#include <QString>
#include <QUrl>

class Escritorio {
public:
    static constexpr char kServicio[] = "escritorio";
    virtual ~Escritorio() = default;
    // False when nothing could be started for it.
    virtual bool AbrirArchivo(const QString& ruta, bool mostrarVentana) = 0;
    virtual bool AbrirURL(const QUrl& url) = 0;
};

// The desktop's own: the in-house library's program launcher and QDesktopServices.
class EscritorioPrograma final : public Escritorio {
public:
    bool AbrirArchivo(const QString& ruta, bool mostrarVentana) override;
    bool AbrirURL(const QUrl& url) override;
};
