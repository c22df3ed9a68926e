/*
 * Reads the installation's INI-format deployment file into an AjustesInstalacion and keeps one
 * process-wide copy of the settings in force. A field keeps its built-in default when the file or
 * the key is absent. Texto undoes QSettings splitting values at commas, and Lista turns
 * "|"-separated keys into trimmed lists. AplicaAjustesBaseDatos copies the database part into
 * db::Ajustes(), so the database layer sees the file's values only if it runs after they are read.
 */
#include "core/instalacion.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/database.h"

namespace {

// QSettings turns a value with commas into a list; the names are joined back.
QString Texto(const QSettings& s, const QString& clave, const QString& porDefecto) {
    if (!s.contains(clave)) return porDefecto;
    const QVariant v = s.value(clave);
    // A value such as "a,b" comes back as a two-item list, and joining with "," restores the
    // written text.
    if (v.userType() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QStringList Lista(const QSettings& s, const QString& clave) {
    QStringList r;
    // The split on "|" comes after Texto has rejoined commas, so "A, B|C" yields "A, B" and "C";
    // blank items, as in "A||B", are dropped.
    for (const QString& n : Texto(s, clave, QString()).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) r << t;
    }
    return r;
}

}  // namespace

QString ArchivoInstalacion() { return QStringLiteral("repartos.conf"); }

AjustesInstalacion LeeAjustesInstalacion(const QString& ruta) {
    AjustesInstalacion a;
    // With no path or no file, every field keeps its default.
    if (ruta.isEmpty() || !QFileInfo::exists(ruta)) return a;
    QSettings s(ruta, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("BaseDeDatos"));
    a.usuarioPorDefecto = Texto(s, QStringLiteral("UsuarioPorDefecto"), a.usuarioPorDefecto);
    a.clavePorDefecto = Texto(s, QStringLiteral("ClavePorDefecto"), a.clavePorDefecto);
    a.usuarioEstadisticas = Texto(s, QStringLiteral("UsuarioEstadisticas"), a.usuarioEstadisticas);
    a.claveEstadisticas = Texto(s, QStringLiteral("ClaveEstadisticas"), a.claveEstadisticas);
    a.controladorSqlServer = Texto(s, QStringLiteral("ControladorSqlServer"), a.controladorSqlServer);
    a.controladorOracle = Texto(s, QStringLiteral("ControladorOracle"), a.controladorOracle);
    a.puertoSqlServer = Texto(s, QStringLiteral("PuertoSqlServer"), a.puertoSqlServer);
    a.carpetaBaseDatos = Texto(s, QStringLiteral("CarpetaBaseDatos"), a.carpetaBaseDatos);
    s.endGroup();
    s.beginGroup(QStringLiteral("Suite"));
    a.programasVentas = Lista(s, QStringLiteral("ProgramasVentas"));
    for (const QString& par : Lista(s, QStringLiteral("AliasProgramas"))) {
        const qsizetype igual = par.indexOf(QLatin1Char('='));
        // A pair needs a non-empty name before its first "=": "=X" and "X" are skipped, while
        // "A=B=C" maps A to "B=C".
        if (igual <= 0) continue;
        a.aliasProgramas.append({par.left(igual).trimmed(), par.mid(igual + 1).trimmed()});
    }
    a.programasSinTarea = Lista(s, QStringLiteral("ProgramasSinTarea"));
    a.programasSinRegistro = Lista(s, QStringLiteral("ProgramasSinRegistro"));
    s.endGroup();
    s.beginGroup(QStringLiteral("Correo"));
    AjustesInstalacion::Correo& c = a.correo;
    c.cuentaRespaldo = Texto(s, QStringLiteral("CuentaRespaldo"), c.cuentaRespaldo);
    c.servidorRespaldo = Texto(s, QStringLiteral("ServidorRespaldo"), c.servidorRespaldo);
    c.claveRespaldo = Texto(s, QStringLiteral("ClaveRespaldo"), c.claveRespaldo);
    c.servidorHotmail = Texto(s, QStringLiteral("ServidorHotmail"), c.servidorHotmail);
    c.servidorGmail = Texto(s, QStringLiteral("ServidorGmail"), c.servidorGmail);
    c.archivoCA = Texto(s, QStringLiteral("ArchivoCA"), c.archivoCA);
    c.programaCierreCaja = Texto(s, QStringLiteral("ProgramaCierreCaja"), c.programaCierreCaja);
    c.pieEnlace = Texto(s, QStringLiteral("PieEnlace"), c.pieEnlace);
    c.pieTexto = Texto(s, QStringLiteral("PieTexto"), c.pieTexto);
    s.endGroup();
    return a;
}

AjustesInstalacion& Instalacion() {
    // One instance per process, built with the defaults on the first call; writes through the
    // reference are seen by every later reader.
    static AjustesInstalacion a;
    return a;
}

void AplicaAjustesBaseDatos(const AjustesInstalacion& a) {
    db::AjustesBD& b = db::Ajustes();
    b.controladorSqlServer = a.controladorSqlServer;
    b.controladorOracle = a.controladorOracle;
    b.puertoSqlServer = a.puertoSqlServer;
    // Drivers and port are copied even when empty, but an empty folder leaves the database layer's
    // own folder in place.
    if (!a.carpetaBaseDatos.isEmpty()) b.carpetaBaseDatos = a.carpetaBaseDatos;
}
