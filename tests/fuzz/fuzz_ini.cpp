// The INI readers: the workstation's file (LectorIni) and the installation's
// deployment settings.
#include "comun.h"
#include "data/instalacion.h"
#include "platform/inhouse/lectorini.h"

using data::LeeAjustesInstalacion;

// Fuzz entry: the input becomes hq418tz.ini, read key by key through LectorIni and then whole by
// LeeAjustesInstalacion.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    fuzz::Aplicacion();
    const QString ruta = fuzz::Archivo(QStringLiteral("hq418tz.ini"), fuzz::Bytes(d, n));
    LectorIni ini;
    // Four sections times four keys give sixteen lookups, including an empty section name, each
    // with "def" as its default.
    for (const char* seccion : {"A", "MAQUINA|USUARIO", "MAQUINA|USUARIOBaseDeDatos", ""})
        for (const char* clave : {"FlatToolbars", "Servidor", "UserPassWord", "x"})
            ini.LeeIni(QStringLiteral("hq418tz.ini"), QString::fromLatin1(seccion), QString::fromLatin1(clave), QStringLiteral("def"));
    LeeAjustesInstalacion(ruta);
    return 0;
}
