#pragma once
// The workstation: machine and user names, the per-user working folder, the
// program folder, and opening a file or link with the desktop's program.

#include <QString>

class Sistema {
public:
    // The machine name and the operating-system user name of this process, as
    // the service Proceso (platform/proceso.h) gives them.
    QString NombreEquipo() const;
    QString UsuarioWindows() const;
    // The per-user working folder, created when missing with mode 0700 (only the
    // user reads it). Without a trailing separator.
    QString CarpetaTrabajo() const;

    // Opens a file or link with the desktop's program for it (xdg-open), started
    // with an argument vector, never through a shell, and not waited for. Quotes
    // around the file are dropped (they are not part of the name). `operacion`,
    // `parametros`, `carpeta` and `mostrar` are accepted for callers that pass
    // them; the desktop's opener (Proceso::Abridor) decides how the program
    // shows. True when the opener was started.
    bool AbrirConPrograma(long ventanaPadre, const QString& operacion, const QString& archivo,
                          const QString& parametros = QString(), const QString& carpeta = QString(),
                          int mostrar = 1) const;
};

// The program-wide instance, created on first use.
Sistema& gSistema();

// The program folder with a trailing separator (Proceso::CarpetaPrograma): the
// folder of the executable, or the folder named by REPARTOS_CARPETA_PROGRAMA for
// installations where the executable's folder is not writable.
QString CarpetaPrograma();

// The folder of the files the program writes beside itself (upload copies, the
// upload list ComandosI.txt, the picture folder IMAGENES), with a trailing
// separator: the program folder when a file can be created in it, otherwise a
// data folder of this installation ($XDG_DATA_HOME/repartos/instalaciones/<key of
// the program folder>), created private (0700) when missing.
QString CarpetaDatosPrograma();
