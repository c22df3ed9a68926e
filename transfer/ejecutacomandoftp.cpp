/*
 * Runs batch FTP jobs given either as a ';'-separated command string or as a TrabajoFTP value.
 * Ejecuta fills a Corrida's fields, connects in passive binary mode, creates and enters the remote
 * folder and makes the local one. It then downloads, uploads or deletes one file, moves every file
 * in one direction, or uploads each name in a list file. Progress and failures show in the
 * program-wide notification window, and rejected names go to the error log. Run-time errors inside
 * calls wrapped by the Corrida's handler open an Abort/Retry/Ignore box. A blank command opens the
 * interactive window instead of running a job.
 */
#include "transfer/ejecutacomandoftp.h"

#include "core/errores.h"
#include "core/notificacion.h"
#include "platform/dialogs.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/windows1252.h"
#include "platform/registro_errores.h"
#include "platform/runtime.h"
#include "transfer/cftp.h"
#include "transfer/frmmainftp.h"
#include "transfer/nombre_local.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using core::MostrarNotificacion, core::RutaLogErrores, core::frmNotificacionRecepcioon;

namespace transfer {

namespace {

const QString kRutina = QStringLiteral("EjecutaComandoFTP");
const QString kSubiendo = QStringLiteral("||FTP Subiendo||");

bool Igual(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

void Mostrar() { MostrarNotificacion(&frmNotificacionRecepcioon(), 0, 220, 5, 6375, 2190); }
void Ocultar() { MostrarNotificacion(&frmNotificacionRecepcioon(), 1, 220, 5, 6375, 2190); }
void Textos(const QString& caption, const QString& titulo, const QString& info) {
    frmNotificacionRecepcioon().FijaTextos(caption, titulo, info);
}

// A rejected name goes to the error log, its control characters made visible.
void InformaNombreRechazado(const QString& nombre) {
    QString visible;
    // Characters below 32 become "?" so that a name with line breaks stays on one log line.
    for (const QChar c : nombre) visible += c.unicode() < 32 ? QChar(u'?') : c;
    registro::Agrega(RutaLogErrores(),
                     registro::Linea(rt::Now(), QStringLiteral(" - ") + kRutina,
                                     QStringLiteral("Nombre de archivo rechazado (no es un nombre simple): ") + visible, 0));
}

struct Corrida : TrabajoFTP {
    QString linea;  // the list line being handled
    cFTP ftp;
    bool conectado = false;
    // Errors raised in calls wrapped by h go to Caja; each caller stops the job when h returns
    // false.
    rt::Manejador h{[this](const rt::ErrorEjecucion& e) { return Caja(e); }};

    // The box shows the error with the file, destination, current list line and remote folder, and
    // returns the operator's button.
    int Caja(const rt::ErrorEjecucion& e) const {
        const QString crlf = QStringLiteral("\r\n");
        const QString texto = QStringLiteral("Error ") + e.Description + crlf + QStringLiteral("Archivo:") + ARCHIVO + crlf +
                              QStringLiteral("Dest: ") + DIRDESTINO + crlf + QStringLiteral("imagen: ") + linea + crlf +
                              QStringLiteral("DirWeb ") + DIRWEB;
        return dlg::MsgBox(texto, dlg::vbAbortRetryIgnore, QStringLiteral("Atencion"));
    }

    QString Local(const QString& nombre) const {
        // "/" is added only when DIRDESTINO has no trailing separator; an empty DIRDESTINO leaves
        // the bare name, relative to the working directory.
        if (DIRDESTINO.isEmpty() || DIRDESTINO.endsWith(QLatin1Char('/')) || DIRDESTINO.endsWith(QLatin1Char('\\')))
            return DIRDESTINO + nombre;
        return DIRDESTINO + QLatin1Char('/') + nombre;
    }

    // The local folder, made when missing: one level, private (0700) so that
    // only its user reads it and files can still be written into it.
    void CarpetaLocal() const {
        if (DIRDESTINO.isEmpty() || QFileInfo::exists(DIRDESTINO)) return;
        QString carpeta = DIRDESTINO;
        while (carpeta.size() > 1 && (carpeta.endsWith(QLatin1Char('/')) || carpeta.endsWith(QLatin1Char('\\')))) carpeta.chop(1);
        const QFileInfo fi(carpeta);
        // Only one level is made; a missing parent is a path-not-found error.
        if (!fi.dir().exists())
            throw rt::ErrorEjecucion(rt::err::RutaNoEncontrada, QStringLiteral("No se ha encontrado la ruta de acceso"), kRutina);
        if (!QDir().mkdir(carpeta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            throw rt::ErrorEjecucion(75, QStringLiteral("Error de acceso a la ruta o el archivo"), kRutina);
    }

    // Connects and enters the remote folder; false when the operator aborted.
    bool Conectar() {
        // A bad port throws inside OpenConnection; the error goes to Caja, and an abort ends the
        // job.
        if (!h([&] { conectado = ftp.OpenConnection(SERVER, USUARIO, PASSWORD, PUERTO); })) return false;
        // A failed connection without an error is not an abort: the caller sees conectado false
        // and skips the work.
        if (!conectado) return true;
        // DIRWEB is normalized in place, so reconnects reuse the absolute form.
        if (rt::Trim(DIRWEB).isEmpty()) DIRWEB = QStringLiteral("/");
        else if (!DIRWEB.startsWith(QLatin1Char('/'))) DIRWEB.prepend(QLatin1Char('/'));
        // The walk trims each level; the next line then enters DIRWEB itself, as written.
        ftp.FtpCreaArbolDirectorios(DIRWEB);
        ftp.SetFTPDirectory(DIRWEB);
        // The local folder is checked on every connect, including reconnects after failed uploads.
        return h([&] { CarpetaLocal(); });
    }

    bool Sube(const QString& nombre) {
        // Copies are passed because the transfer calls trim their arguments in place.
        QString l = Local(nombre), r = nombre;
        return ftp.FTPUploadFile(l, r);
    }
    bool Baja(const QString& nombre) {
        QString l = Local(nombre), r = nombre;
        return ftp.FTPDownloadFile(l, r);
    }

    bool UnArchivo() {
        // DOWNLOAD is read in any case: "BORRAR" deletes, "SI" downloads, "NO" uploads, and any
        // other value does nothing and still lets the run finish.
        if (Igual(DOWNLOAD, "BORRAR")) {
            // The result is not checked, and the name skips NombreLocalSeguro, since deleting
            // touches no local path.
            ftp.DeleteFTPFile(ARCHIVO);
            return true;
        }
        const bool baja = Igual(DOWNLOAD, "SI");
        if (!baja && !Igual(DOWNLOAD, "NO")) return true;
        // Both directions check the name, because Local makes it part of a local path.
        if (!NombreLocalSeguro(ARCHIVO)) {
            InformaNombreRechazado(ARCHIVO);
            return true;
        }
        if (baja) {
            Textos(QStringLiteral("||FTP Descargando||"), QStringLiteral("Descargando Información"),
                   QStringLiteral("Descargando ") + ARCHIVO);
            Mostrar();
            Baja(ARCHIVO);
        } else {
            Textos(kSubiendo, QStringLiteral("Subiendo Información"), QStringLiteral("Subiendo ") + ARCHIVO);
            Mostrar();
            Sube(ARCHIVO);
        }
        return true;
    }

    void DescargarTodos() {
        // Lists the current remote directory, which Conectar set to DIRWEB; a failed listing
        // leaves Directory() empty, so nothing is downloaded.
        ftp.GetDirectoryListing(QStringLiteral("*.*"));
        const QList<cDirItem> entradas(ftp.Directory().begin(), ftp.Directory().end());
        for (const cDirItem& e : entradas) {
            // Subdirectories are skipped; only plain files at this level are fetched.
            if (e.Directory) continue;
            // The transfer uses the trimmed name, while the log records the name as listed.
            const QString nombre = rt::Trim(e.Filename);
            if (!NombreLocalSeguro(nombre)) {
                InformaNombreRechazado(e.Filename);
                continue;
            }
            Baja(nombre);
        }
    }

    bool SubirTodos() {
        // Every file in DIRDESTINO, hidden and system ones included, sorted by name. An empty
        // DIRDESTINO means ".", matching the bare names Local builds.
        const QStringList nombres =
            QDir(DIRDESTINO.isEmpty() ? QStringLiteral(".") : DIRDESTINO)
                .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& nombre : nombres) {
            Textos(kSubiendo, QStringLiteral("Subiendo Información"), QStringLiteral("Subiendo ") + nombre);
            Mostrar();
            QCoreApplication::processEvents();
            // One retry after reconnecting; a second failure is not reported, and the loop goes on
            // to the next file.
            if (!Sube(nombre)) {
                Textos(kSubiendo, QStringLiteral("Subiendo "), QStringLiteral("** FALLO  ") + nombre);
                // False here means the operator aborted in the error box; the whole run ends
                // without hiding the window.
                if (!Conectar()) return false;
                if (conectado) Sube(nombre);
                Mostrar();
            }
            QCoreApplication::processEvents();
        }
        return true;
    }

    bool SubirLista(bool& bError) {
        // Beside the program, or in the installation's data folder when the
        // program folder cannot be written (where its writer put it).
        QString ruta = CarpetaDatosPrograma();
        if (!ruta.endsWith(QLatin1Char('/')) && !ruta.endsWith(QDir::separator())) ruta += QLatin1Char('/');
        // The list's name is matched in any case; on a file system that tells
        // cases apart the list keeps the name its writer gives it.
        const QString canonico = QStringLiteral("ComandosI.txt");
        // The name as given is used when that file exists or the canonical one does not. Given
        // "comandosi.txt" with only "ComandosI.txt" present, the canonical file is read. ARCHIVO
        // now holds the full path, which Caja shows.
        ARCHIVO = QFileInfo::exists(ruta + ARCHIVO) || !QFileInfo::exists(ruta + canonico) ? ruta + ARCHIVO : ruta + canonico;
        QStringList lineas;
        if (!h([&] {
                QFile f(ARCHIVO);
                if (!f.open(QIODevice::ReadOnly))
                    throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se ha encontrado el archivo"), kRutina);
                lineas = LineasListaSubida(f.readAll());
            }))
            return false;
        // j counts every line, blank and rejected ones too, so the titles number lines by their
        // position in the file.
        const int j = int(lineas.size());
        int i = 0;
        for (const QString& l : lineas) {
            ++i;
            // Kept for Caja while this line is handled, and cleared after the loop.
            linea = l;
            const QString nombre = rt::Trim(l);
            if (nombre.isEmpty()) continue;
            if (!NombreLocalSeguro(nombre)) {
                InformaNombreRechazado(l);
                continue;
            }
            const QString titulo = QStringLiteral("Subiendo %1 de %2").arg(i).arg(j);
            Textos(kSubiendo, titulo, QStringLiteral("Subiendo ") + nombre);
            Mostrar();
            QCoreApplication::processEvents();
            if (Sube(nombre)) {
                // Any one successful upload clears bError and nothing sets it back, so it stays
                // true only when no name was sent.
                bError = false;
            } else {
                Textos(kSubiendo, titulo, QStringLiteral("** FALLO  ") + nombre);
                // As with all-file uploads, an abort during the reconnect ends the whole run.
                if (!Conectar()) return false;
                if (conectado) {
                    Textos(kSubiendo, titulo, QStringLiteral("** REINTENTANDO  ") + nombre);
                    if (Sube(nombre)) {
                        bError = false;
                        Textos(kSubiendo, titulo, QStringLiteral("** OK  ") + nombre);
                    }
                }
                Mostrar();
            }
            QCoreApplication::processEvents();
        }
        linea.clear();
        return true;
    }
};

}  // namespace

// Each ';'-separated piece may hold a key followed by one separator character and its value: in
// "SERVER=ftp;PUERTO=21;", "PUERTO" gives "21".
QString LeerClave(const QString& comando, const QString& clave) {
    const QStringList entradas = comando.split(QLatin1Char(';'));
    for (qsizetype k = 0; k < entradas.size(); ++k) {
        const QString& e = entradas.at(k);
        qsizetype ini = 0;
        while (ini < e.size() && e.at(ini).isSpace()) ++ini;
        if (e.mid(ini, clave.size()).compare(clave, Qt::CaseInsensitive) != 0) continue;
        const qsizetype sep = ini + clave.size();
        // A letter, digit or "_" there means a longer key (PROXY inside PROXYPASS).
        if (sep < e.size() && (e.at(sep).isLetterOrNumber() || e.at(sep) == QLatin1Char('_'))) continue;
        // A key found in the last piece raises invalid argument, so each value must be followed by
        // ";": "SERVER=ftp;PUERTO=21" fails for PUERTO.
        if (k == entradas.size() - 1)
            throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido, QStringLiteral("Argumento o llamada a procedimiento no válida"), kRutina);
        // The one character after the key is dropped whatever it is, so "PUERTO:21" also gives
        // "21"; the value is not trimmed.
        return e.mid(sep + 1);
    }
    // A missing key gives an empty string, so a command without PROXY sets no proxy name.
    return QString();
}

// Splits on "\n", drops one "\r" per line and one final newline, and decodes each line as
// Windows-1252. "a\r\nb\r\n" gives "a" and "b", "a\n\nb" keeps its empty middle line, and empty
// input gives no lines.
QStringList LineasListaSubida(const QByteArray& texto) {
    QStringList lineas;
    if (texto.isEmpty()) return lineas;
    // Without this, a file ending in a newline would give an extra empty last line.
    const QByteArray t = texto.endsWith('\n') ? texto.chopped(1) : texto;
    for (QByteArray l : t.split('\n')) {
        if (l.endsWith('\r')) l.chop(1);
        lineas << w1252::Decodifica(l);
    }
    return lineas;
}

namespace {

// Not re-entrant: the flag and the notification window are program-wide, and
// a run lets the operator's events through.
bool enCurso = false;

// Runs one job: its values from `comando` when given, else those already in `c`.
void Ejecuta(Corrida& c, const QString* comando, bool& bError) {
    // Set for the run and left on when it ends; the command-string entry turns it off before it
    // starts.
    gFTPAutomatico = true;
    enCurso = true;
    // Cleared on every return path, including the early ones below.
    struct Fin { ~Fin() { enCurso = false; } } fin;

    const std::pair<QString*, const char*> claves[] = {
        {&c.DOWNLOAD, "DOWNLOAD"}, {&c.SERVER, "SERVER"},   {&c.USUARIO, "USUARIO"}, {&c.PASSWORD, "PASSWORD"},
        {&c.PUERTO, "PUERTO"},     {&c.ARCHIVO, "ARCHIVO"}, {&c.DIRWEB, "DIRWEB"},   {&c.DIRDESTINO, "DIRDESTINO"},
        {&c.PROXY, "PROXY"},       {&c.PROXYPASS, "PROXYPASS"}};
    // A key in the last piece throws; the error goes to Caja, and an abort ends the run before
    // connecting.
    if (comando)
        for (const auto& par : claves)
            if (!c.h([&] { *par.first = LeerClave(*comando, QString::fromLatin1(par.second)); })) return;

    // A blank port defaults to 21.
    if (rt::Trim(c.PUERTO).isEmpty()) c.PUERTO = QStringLiteral("21");
    c.ftp.pProxyName = c.PROXY;
    c.ftp.pProxyPass = c.PROXYPASS;
    // Batch jobs always use passive mode and binary transfers.
    c.ftp.SetModePassive();
    c.ftp.SetTransferBinary();
    // An abort during the connect ends the run and leaves the notification window as it is.
    if (!c.Conectar()) return;

    if (c.conectado) {
        bool seguir = true;
        if (Igual(c.ARCHIVO, "TODOS")) {
            if (Igual(c.DOWNLOAD, "SI")) c.DescargarTodos();
            else seguir = c.SubirTodos();
        } else if (Igual(c.ARCHIVO, "ComandosI.txt")) {
            seguir = c.SubirLista(bError);
        } else {
            seguir = c.UnArchivo();
        }
        if (!seguir) return;
    }
    // Reached after the work, or when the connection failed; hides the notification and closes the
    // interactive window.
    Ocultar();
    CerrarFrmMainFTP();
}

}  // namespace

void EjecutaComandoFTP(const QString& sComando, bool& bError) {
    bError = true;
    // A call made during a run, for example from an event it lets through, returns at once with
    // bError true.
    if (enCurso) return;
    gFTPAutomatico = false;
    // A blank command opens the interactive window and runs no job.
    if (rt::Trim(sComando).isEmpty()) {
        MostrarFrmMainFTP();
        return;
    }
    Corrida c;
    Ejecuta(c, &sComando, bError);
}

void EjecutaComandoFTP(const TrabajoFTP& trabajo, bool& bError) {
    bError = true;
    if (enCurso) return;
    Corrida c;
    // Only the TrabajoFTP part is copied; the Corrida's own state starts fresh.
    static_cast<TrabajoFTP&>(c) = trabajo;
    Ejecuta(c, nullptr, bError);
}

}  // namespace transfer
