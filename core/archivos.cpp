/*
 * File helpers. A single output file is kept in module-wide state (its path and an owned QFile)
 * that successive ArchivoSalida calls start, write, open or delete. Text is encoded as
 * Windows-1252 with CR CR LF or CR LF line ends. ArchivoSalida and GeneraPiePagHtm run their steps
 * through ManejadorErrores and report the path only when not given up. FechaServidor reads the
 * server clock with fallbacks, and every failure along the way is ignored.
 */
#include "core/archivos.h"
#include "data/servicios.h"

#include "core/errores.h"
#include "core/globales.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/windows1252.h"
#include "platform/runtime.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

using data::Ajustes, data::DB_Dll, data::gBaseDatos;

namespace core {

namespace {

// Error 75, carrying the file's name and Qt's own error text.
rt::ErrorEjecucion errorAcceso(const QFile& f) {
    return rt::ErrorEjecucion(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + f.fileName() +
                                      QStringLiteral(" (") + f.errorString() + QLatin1Char(')'));
}

// Creates a file that must not exist yet (a link at its place is not followed).
void creaNuevo(QFile& f, const QString& ruta) {
    f.setFileName(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) throw errorAcceso(f);
}

struct EstadoArchivoSalida {
    QString ruta;
    std::unique_ptr<QFile> archivo;
};

// A function-local static: created on first use and shared by every ArchivoSalida call for the
// rest of the run.
EstadoArchivoSalida& estado() {
    static EstadoArchivoSalida e;
    return e;
}

void cierraSalida() {
    if (estado().archivo) estado().archivo->close();
    // The reset destroys the QFile; with no file both lines do nothing.
    estado().archivo.reset();
}

void escribeLinea(const QString& texto) {
    EstadoArchivoSalida& e = estado();
    if (!e.archivo || !e.archivo->isOpen())
        throw rt::ErrorEjecucion(52, QStringLiteral("Nombre o número de archivo incorrecto"));
    // The test is on the last three letters, with no dot: "informe.XLS" gets CR LF, "datos.txt"
    // gets CR CR LF.
    const bool xls = e.ruta.endsWith(QStringLiteral("xls"), Qt::CaseInsensitive);
    const QByteArray bytes = w1252::Codifica(texto + (xls ? QStringLiteral("\r\n") : QStringLiteral("\r\r\n")));
    if (e.archivo->write(bytes) != bytes.size()) throw errorAcceso(*e.archivo);
    // Flushed after each line, so the written text is on disk even if the file is never closed.
    e.archivo->flush();
}

// A unique file in the temporary folder named by the time of day.
void creaSalidaTemporal(QFile& f, const QString& extension) {
    // The folder text is joined to the file name as it is, with no separator added.
    const QString carpeta = CarpetaTemporal();
    const QString hora = rt::Now().toString(QStringLiteral("HHmmss"));
    for (int n = 0; n < 1000; ++n) {
        // At 14:05:09 with ".csv" it tries "140509.csv", then "140509_1.csv", and so on up to
        // "_999". After that it throws error 75 naming the folder.
        const QString ruta = carpeta + hora + (n == 0 ? QString() : QStringLiteral("_%1").arg(n)) + extension;
        if (QFileInfo::exists(ruta) || QFileInfo(ruta).isSymLink()) continue;
        f.setFileName(ruta);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return;
        // The open failed. If the name now exists another process took it and the next name is
        // tried; otherwise it is a real failure.
        if (QFileInfo::exists(ruta) || QFileInfo(ruta).isSymLink()) continue;  // taken meanwhile
        throw errorAcceso(f);
    }
    throw rt::ErrorEjecucion(75, QStringLiteral("Error de acceso a la ruta o el archivo: ") + carpeta);
}

}  // namespace

bool ExisteArchivo(const QString& Ruta) {
    QString r = Ruta;
    r.remove(QLatin1Char('"'));
    QFile f(r);
    // Short-circuit order: the open is attempted only for a non-empty path that is a regular file,
    // so a directory gives false. For example, "\"C:\\a b.txt\"" is tested as C:\a b.txt.
    return !r.isEmpty() && QFileInfo(r).isFile() && f.open(QIODevice::ReadOnly);
}

bool ArchivoAccesible(const QString& Ruta) {
    QFile f(Ruta);
    return !Ruta.isEmpty() && QFileInfo(Ruta).isFile() && f.open(QIODevice::ReadOnly);
}

bool CopiaArchivo(const QString& Origen, const QString& Destino) {
    if (!ExisteArchivo(Origen)) return false;
    QFile origen(Origen), destino(Destino);
    if (!origen.open(QIODevice::ReadOnly)) return false;
    // The destination is truncated only after the source has opened.
    if (!destino.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    while (!origen.atEnd()) {
        // Copies in 32 KiB chunks. An empty read counts as failure only when QFile reports an
        // error.
        const QByteArray trozo = origen.read(32768);
        if (trozo.isEmpty() && origen.error() != QFileDevice::NoError) return false;
        if (destino.write(trozo) != trozo.size()) return false;
    }
    // The result is the final flush; both files close when they go out of scope.
    return destino.flush();
}

void ArchivoSalida(int Accion, const QString& Texto, QString& Extension, QString& Ruta) {
    EstadoArchivoSalida& e = estado();
    auto h = ManejadorErrores();
    bool seguir = true;
    switch (Accion) {
        case 1:
            seguir = h.Todos({
                [&] { cierraSalida(); e.ruta.clear(); },
                [&] { if (!Extension.startsWith(QLatin1Char('.'))) Extension.prepend(QLatin1Char('.')); },
                [&] {
                    auto f = std::make_unique<QFile>();
                    if (Ruta.isEmpty()) {
                        creaSalidaTemporal(*f, Extension);
                    } else {
                        f->setFileName(Ruta);
                        if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate)) throw errorAcceso(*f);
                    }
                    e.ruta = f->fileName();
                    e.archivo = std::move(f);
                },
                [&] { if (!rt::Trim(Texto).isEmpty()) escribeLinea(Texto); },
            });
            break;
        case 2:
            // Returns before the end of the function, so Ruta keeps the caller's value.
            if (!e.archivo) { cierraSalida(); return; }  // no file open: nothing to write to
            seguir = h([&] { escribeLinea(Texto); });
            break;
        case 3:
            // e.ruta survives the close, so Ruta still reports that path and a later action 4 can
            // delete the file.
            seguir = h.Todos({[&] { cierraSalida(); }, [&] { AbreArchivo(e.ruta, true); }});
            break;
        case 4:
            seguir = h.Todos({[&] { cierraSalida(); },
                              [&] {
                                  // A file that no longer exists is no error; only a failed
                                  // removal of an existing one throws. The path is kept.
                                  if (!e.ruta.isEmpty() && QFileInfo::exists(e.ruta) && !QFile::remove(e.ruta))
                                      throw rt::ErrorEjecucion(75, QStringLiteral("No se pudo borrar ") + e.ruta);
                              }});
            break;
        // An unknown action does nothing, except copy the current path into Ruta.
        default:
            break;
    }
    // seguir is false when the operator gave up, and then Ruta keeps its value.
    if (seguir) Ruta = e.ruta;
}

void AbreArchivo(const QString& Archivo, bool MostrarVentana) {
    QString a = Archivo;
    // Wraps a path that has spaces and no quotes: C:\My Docs\a.txt becomes "C:\My Docs\a.txt",
    // quotes included.
    if (!a.contains(QLatin1Char('"')) && a.contains(QLatin1Char(' '))) a = QLatin1Char('"') + a + QLatin1Char('"');
    gSistema().AbrirConPrograma(0, QString(), a, QString(), QString(), MostrarVentana ? 6 : 0);
}

void GeneraPiePagHtm(QString& Ruta) {
    auto h = ManejadorErrores();
    QString ruta;
    QFile f;
    const bool seguir = h.Todos({
        [&] { ruta = CarpetaTemporal() + QStringLiteral("PiePag.htm"); },
        [&] {
            // The old file, or a link in its place, is removed first, since creaNuevo refuses a
            // name that exists.
            if ((QFileInfo::exists(ruta) || QFileInfo(ruta).isSymLink()) && !QFile::remove(ruta))
                throw rt::ErrorEjecucion(75, QStringLiteral("No se pudo reemplazar ") + ruta);
        },
        [&] { creaNuevo(f, ruta); },
        [&] {
            const QString texto = QStringLiteral("<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n<BR>\r\n<B>") +
                                  servicios::De<Ajustes>().Cfg(QStringLiteral("NOMBRE")) +
                                  QStringLiteral("</B><BR>\r\n<BR>\r\n<BR>\r\n</BODY>\r\n</HTML>\r\n");
            const QByteArray bytes = w1252::Codifica(texto);
            if (f.write(bytes) != bytes.size()) throw errorAcceso(f);
        },
        [&] { f.close(); },
    });
    if (seguir) Ruta = ruta;
}

QDateTime FechaServidor() {
    DB_Dll& base = gBaseDatos();
    db::Recordset rs;
    QDateTime resultado;
    bool conFila = false;
    rt::IgnorarCadaPaso({
        [&] {
            QString sql = QStringLiteral("select  getDate() as fecha");
            base.AbrirRecordset(sql, rs, nullptr, 0, 1);
        },
        [&] {
            // A failed query leaves rs not open, so conFila stays false and the fallback below
            // applies.
            if (rs.State() == db::adStateOpen && !rs.Eof()) {
                // To the second, as the display form "dd/mm/yyyy hh:mm:ss" gives it.
                const QDateTime fecha = rt::CDate(rs(QStringLiteral("fecha")).Value());
                resultado = rt::CDate(rt::Format(fecha, QStringLiteral("dd/mm/yyyy hh:mm:ss")));
                conFila = true;
            }
        },
    });
    // Order of fallback: the workstation clock, replaced by FECHAOPERHASTA only when
    // UTILIZARFECHADIA is on and the setting passes IsDate.
    if (!conFila) {
        resultado = rt::Now();
        if (gUtilizarFechaDia) {
            const QString hasta = servicios::De<Ajustes>().Cfg(QStringLiteral("FECHAOPERHASTA"));
            if (rt::IsDate(hasta)) resultado = rt::CDate(hasta);
        }
    }
    rt::Ignorar([&] {
        // The recordset is closed only when not already closed, inside Ignorar so a failure never
        // reaches the caller.
        if (rs.State() != db::adStateClosed) base.CierraRecordset(rs);
    });
    return resultado;
}

}  // namespace core
