#pragma once
// The batch FTP runner: one job described by a command string of entries
// KEY=value; (keys in any order and any case):
//   DOWNLOAD=NO;PUERTO=21;SERVER=host;USUARIO=u;PASSWORD=p;ARCHIVO=ComandosI.txt;DIRWEB=docs/2024;DIRDESTINO=/carpeta/;
// DOWNLOAD: SI download, NO upload, BORRAR delete. ARCHIVO: one file, TODOS
// (every file) or ComandosI.txt (the upload list in the program folder, or in
// the installation's data folder when that is not writable: CarpetaDatosPrograma;
// one name a line). DIRWEB: the remote folder (made when missing). DIRDESTINO: the
// local folder (made private when missing). PUERTO: 21 when blank. PROXY,
// PROXYPASS: handed to the client. Progress shows in the notification window.
//   bool bError;
//   EjecutaComandoFTP(comando, bError);   // bError false: a listed file went up
// An empty string opens the interactive FTP window instead.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace transfer {

void EjecutaComandoFTP(const QString& sComando, bool& bError);

// One job by its values, for callers of this program: any character of a
// value (";" and "=" in a password) reaches the server as it is.
struct TrabajoFTP {
    QString DOWNLOAD, SERVER, USUARIO, PASSWORD, PUERTO, ARCHIVO, DIRWEB, DIRDESTINO, PROXY, PROXYPASS;
};
void EjecutaComandoFTP(const TrabajoFTP& trabajo, bool& bError);

// The value of a key: the entry that starts with the key (any case) followed
// by one separator character; the value runs to the entry's ";" and keeps its
// blanks. A key is matched whole, so PROXY never reads PROXYPASS, nor a key
// inside a value. Empty when missing; error 5 when the entry has no closing ";".
QString LeerClave(const QString& comando, const QString& clave);

// The lines of an upload list (ComandosI.txt: Windows-1252, lines ending in
// CR LF or LF), as written; a last line break ends the last line.
QStringList LineasListaSubida(const QByteArray& texto);

}  // namespace transfer
