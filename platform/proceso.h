#pragma once
// What describes the running process: its executable's name, the program
// folder, its command line, the workstation it runs on, the clock and the
// program that opens files for the desktop. A service of the object pool, so
// that a test gives its own values where the program reads the real process.

#include <QDateTime>
#include <QString>

class Proceso {
public:
    static constexpr char kServicio[] = "proceso";
    virtual ~Proceso() = default;
    // The executable's name without folder and extension ("repartos").
    virtual QString NombreEjecutable() = 0;
    // The program folder with a trailing separator: the executable's folder, or
    // the one named by REPARTOS_CARPETA_PROGRAMA for installations where the
    // executable's folder is not writable.
    virtual QString CarpetaPrograma() = 0;
    // The arguments after the program, joined by blanks.
    virtual QString LineaComando() = 0;
    // The machine's name and the operating-system user of the process.
    virtual QString NombreEquipo() = 0;
    virtual QString UsuarioSistema() = 0;
    // The local date and time, to the second.
    virtual QDateTime Ahora() = 0;
    // The program that opens a file or link with the desktop's choice ("xdg-open").
    virtual QString Abridor() = 0;
};

// The real process.
class ProcesoPrograma final : public Proceso {
public:
    QString NombreEjecutable() override;
    QString CarpetaPrograma() override;
    QString LineaComando() override;
    QString NombreEquipo() override;
    QString UsuarioSistema() override;
    QDateTime Ahora() override;
    QString Abridor() override;
};
