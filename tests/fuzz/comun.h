#pragma once
// What the fuzzing targets share: the input as text or as a file, the Qt
// application some parsers need, and the refusals that are expected answers
// (a run-time error with a Spanish message), as opposed to findings.

#include "platform/proceso.h"
#include "platform/runtime.h"
#include "platform/servicios.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Leaks of the system libraries under Qt (fontconfig's caches) are theirs.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libfreetype\n"; }

namespace fuzz {

// The running process as the program reads it (clock, program folder), the one
// service the parsers ask the pool for.
inline const bool procesoRegistrado = (servicios::Registra<Proceso>(std::make_shared<ProcesoPrograma>()), true);

inline QByteArray Bytes(const uint8_t* d, size_t n) { return QByteArray(reinterpret_cast<const char*>(d), qsizetype(n)); }
inline QString Texto(const uint8_t* d, size_t n) { return QString::fromUtf8(reinterpret_cast<const char*>(d), qsizetype(n)); }

// One offscreen application for the whole run (fonts, program folder).
inline void Aplicacion() {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "*=false");
        static int argc = 1;
        static char nombre[] = "fuzz";
        static char* argv[] = {nombre, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
}

// A private folder for the run, also the program folder.
inline QString Carpeta() {
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/repartos-fuzz-XXXXXX"));
        qputenv("REPARTOS_CARPETA_PROGRAMA", d->path().toLocal8Bit());
        return d;
    }();
    return dir->path() + QLatin1Char('/');
}

// Writes the input to a file of the private folder and returns its path.
inline QString Archivo(const QString& nombre, const QByteArray& contenido) {
    const QString ruta = Carpeta() + nombre;
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(contenido) != contenido.size()) std::abort();
    f.close();
    return ruta;
}

// Runs f; a run-time error is the parser's expected refusal.
template <class F>
void Tolera(F&& f) {
    try {
        f();
    } catch (const rt::ErrorEjecucion&) {
    }
}

// A broken invariant is a finding.
inline void Exige(bool condicion) {
    if (!condicion) std::abort();
}

// The input cut into parts at byte 0x01 (for targets that take several values).
inline QList<QByteArray> Partes(const QByteArray& b) { return b.split('\x01'); }

}  // namespace fuzz
