/*
 * Keeps a registry that maps DSN names to report data sources, plus a default source for texts
 * that name no registered DSN. Resolver pulls the DSN out of a semicolon-separated text and falls
 * back to that default. The base source's day expression takes the first ten characters of its
 * argument.
 */
#include "platform/report_engine/fuente_datos.h"

#include "platform/runtime.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace rpt {

QString FuenteDatos::SoloFecha(const QString& expresion) const {
    return QStringLiteral("substr(%1,1,10)").arg(expresion);
}

// Names are trimmed and case-folded, so " Ventas" and "VENTAS" are one entry and the later
// registration replaces the earlier.
void RegistroFuentes::Registrar(const QString& dsn, std::shared_ptr<FuenteDatos> fuente) {
    fuentes_[dsn.trimmed().toCaseFolded()] = std::move(fuente);
}

void RegistroFuentes::RegistrarPredeterminada(std::shared_ptr<FuenteDatos> fuente) { predeterminada_ = std::move(fuente); }

void RegistroFuentes::Quitar(const QString& dsn) { fuentes_.erase(dsn.trimmed().toCaseFolded()); }

void RegistroFuentes::Limpiar() {
    fuentes_.clear();
    predeterminada_.reset();
}

QString RegistroFuentes::NombreDsn(const QString& cadenaConexion) {
    const QStringList partes = cadenaConexion.split(QLatin1Char(';'));
    for (const QString& p : partes) {
        const int igual = p.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        // Parts without '=' are skipped and only the first DSN key counts: "UID=a; dsn = X ;"
        // gives "X".
        if (p.left(igual).trimmed().compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0) return p.mid(igual + 1).trimmed();
    }
    return QString();
}

std::shared_ptr<FuenteDatos> RegistroFuentes::Resolver(const QString& cadenaConexion) const {
    const QString dsn = NombreDsn(cadenaConexion).toCaseFolded();
    if (!dsn.isEmpty()) {
        auto it = fuentes_.find(dsn);
        if (it != fuentes_.end()) return it->second;
    }
    // An empty or unregistered name gets the default, which is null until one is registered.
    return predeterminada_;
}

}  // namespace rpt
