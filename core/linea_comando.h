#pragma once
// The suite's command line: "@clave=valor;" items by which one program of the
// suite hands its connection, user, cash desk and menu to another.

#include <QString>

namespace core {

// What the suite's command line carries. Absent keys give "" ("1" for the cash desk).
struct LineaComandoSuite {
    QString parametroAdicional;  // "@ParametroAdicional"
    QString menu;                // "@Menu"
    QString servidor;            // "@Server", as written (see ExtraeServidor)
    QString dbName;              // "@DbName"
    QString usuario;             // "@Usuario"
    QString password;            // "@Password"
    bool hayPassword = false;    // the line carries "@Password=" (even empty)
    QString usuarioLogeado;      // "@UsuarioLogeado"
    QString caja = QStringLiteral("1");  // "@Caja"
};

// The value of one key of the line. A key counts only as a whole key followed by
// optional blanks and "=" (so "@Usuario" is never read out of "@UsuarioLogeado"),
// is found without regard to case, and its value runs to the next ";" or to the
// end of the text; every "=" in it is dropped and blanks around it are trimmed.
// `encontrada` tells whether the key was there.
QString ValorLineaComando(const QString& texto, const QString& clave, bool* encontrada = nullptr);

// Parses the whole line. Other text (the program name in front, "vexa@") is ignored.
LineaComandoSuite ParseaLineaComando(const QString& texto);

// Overwrites with blanks, in the process's own argument memory (what `ps` and
// /proc/<pid>/cmdline show), the value of every "@Password" item: from after
// its "=" to the next ";" or the end, across arguments joined by one blank as
// the command text joins them. The key and the ";" stay, so the line keeps its
// shape. argv[0] (the program) is left alone.
void BorraClaveEnArgumentos(int argc, char** argv);

// The server name to keep: what follows the first "/", then what precedes the first ":".
// "SRV" -> "SRV", "A/SRV:1433" -> "SRV", "SRV:1433" -> "SRV".
QString ExtraeServidor(const QString& servidor);

}  // namespace core
