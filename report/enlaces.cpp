/*
 * Builds the default links from the report form to the rest of the program, each a lambda over a
 * global or a subsystem call. The set lives in one function-local static, which tests may
 * overwrite and Restablece puts back.
 */
#include "report/enlaces.h"

#include "platform/report_engine/motor_reportes.h"

#include "core/globales.h"
#include "core/inicio.h"
#include "lookup/lib_clscons3.h"
#include "data/db_dll.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <QCoreApplication>

namespace reporte {

namespace {

// A stored colour: red in the low byte, then green, then blue.
QColor ColorDe(long bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

Enlaces porDefecto() {
    Enlaces e;
    e.InicioSistema = [](bool usarIni, const QString& linea, const QString& conexion, int cursor) {
        ::InicioSistema(usarIni, linea, conexion, cursor);
    };
    // The colours are read from the globals on every call, so a change after start-up shows on the
    // next focus.
    e.ColorFondo = [] { return ColorDe(gColorFondo); };
    e.ColorLetra = [] { return ColorDe(gColorLetra); };
    e.ExisteEnTabla = [](const QString& tabla, const QString& valor, const QString& campo, int tipo, const QString& condicion,
                         bool soloLectura) {
        return gBaseDatos().ExisteEnTabla(tabla, valor, campo, nullptr, tipo, condicion, soloLectura);
    };
    // The lookup object is shared, so CampoDevuelto must be set before ConsultaSearch, and it
    // stays set for the next caller.
    e.Consulta = [](const QString& tabla, const QString& campoDevuelto) {
        Lib_ClsCons3& c = gConsulta();
        c.CampoDevuelto = campoDevuelto;
        c.ConsultaSearch(tabla);
        return c.ValorDevuelto;
    };
    e.Cfg = [](const QString& clave) { return LeeConfiguracion(clave); };
    e.CadenaDSN = [] { return gCadenaDSN; };
    e.FormatoCodigo = [](const QString& codigo, int ancho) { return gUtilGeneral().FormatoCodigo(codigo, ancho); };
    e.FechaFormula = [](const QDate& f) { return gUtilGeneral().FechaFormula(QVariant(f)); };
    e.FinPrograma = [] { QCoreApplication::exit(0); };
    return e;
}

}  // namespace

Enlaces& enlaces() {
    // Built on first use. Restablece assigns over the same object, so references taken from
    // enlaces() stay valid.
    static Enlaces e = porDefecto();
    return e;
}

void Restablece() { enlaces() = porDefecto(); }

QString ComillasFormula(const QString& valor) { return rpt::ComillasFormula(valor); }

}  // namespace reporte
