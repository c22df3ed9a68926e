#include "report/enlaces.h"

#include "platform/runtime.h"

#include <QCoreApplication>

namespace reporte {

namespace {

// Stand-ins for services whose subsystems are not in place yet.
Enlaces porDefecto() {
    Enlaces e;
    e.InicioSistema = [](bool, const QString&, const QString&, int) {};
    e.ColorFondo = [] { return QColor(255, 255, 192); };
    e.ColorLetra = [] { return QColor(Qt::black); };
    e.ExisteEnTabla = [](const QString&, const QString&, const QString&, int, const QString&, bool) -> bool {
        throw rt::ErrorEjecucion(rt::err::ConexionNoUsable, QStringLiteral("La base de datos no está disponible."));
    };
    e.Consulta = [](const QString&, const QString&) { return QString(); };
    e.Cfg = [](const QString&) { return QStringLiteral(" "); };
    e.CadenaDSN = [] { return QString(); };
    e.FormatoCodigo = [](const QString& codigo, int ancho) {
        const QString c = codigo.trimmed();
        return c.size() >= ancho ? c : c.leftJustified(ancho, QLatin1Char(' '));
    };
    e.FechaFormula = [](const QDate& f) {
        return QStringLiteral("Date(%1,%2,%3)").arg(f.year()).arg(f.month()).arg(f.day());
    };
    e.FinPrograma = [] { QCoreApplication::exit(0); };
    return e;
}

}  // namespace

Enlaces& enlaces() {
    static Enlaces e = porDefecto();
    return e;
}

void Restablece() { enlaces() = porDefecto(); }

QString Comillas(const QString& valor) { return QString(valor).replace(QLatin1Char('\''), QStringLiteral("''")); }

}  // namespace reporte
