/*
 * Reads the installation's INI settings file into one typed struct per section, leaving each field
 * at its in-class default when its key or the whole file is absent. Three local readers handle the
 * INI quirks: Texto rejoins values that QSettings split on commas, Lista turns "|"-separated names
 * into a list, and Si reads yes/no flags. Instalacion() keeps a single process-wide copy, read on
 * first use. AplicaAjustesBaseDatos copies the database part into the database layer's own
 * settings object.
 */
#include "data/instalacion.h"

#include <QFileInfo>
#include <QSettings>

#include "platform/database.h"
#include "platform/inhouse/sistema.h"

namespace data {

namespace {

// QSettings turns a value with commas into a list; the names are joined back.
QString Texto(const QSettings& s, const QString& clave, const QString& porDefecto) {
    // A missing key gives the caller's fallback. QSettings reads an unquoted "FC A=1,2" as a
    // two-item list, and joining it with ',' restores the written text.
    if (!s.contains(clave)) return porDefecto;
    const QVariant v = s.value(clave);
    if (v.userType() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

QStringList Lista(const QSettings& s, const QString& clave) {
    QStringList r;
    // Each name is trimmed and blanks are dropped, so " A | |B " gives ["A","B"]. A missing key
    // gives an empty list.
    for (const QString& n : Texto(s, clave, QString()).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) r << t;
    }
    return r;
}

// Any value but "NO" (blanks and case aside) is yes.
bool Si(const QSettings& s, const QString& clave, bool porDefecto) {
    if (!s.contains(clave)) return porDefecto;
    // "no" and " No " both read as false, and any other present value reads as true.
    return Texto(s, clave, QString()).trimmed().compare(QStringLiteral("NO"), Qt::CaseInsensitive) != 0;
}

}  // namespace

QList<QPair<QString, QString>> ParesAjuste(const QString& texto) {
    QList<QPair<QString, QString>> r;
    for (const QString& par : texto.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const qsizetype igual = par.indexOf(QLatin1Char('='));
        // Elements with no "=" (-1) or with an empty key (0) are skipped. Only the first "="
        // splits, so "A=B|=C|D|X=a=b" gives (A,B) and (X,"a=b").
        if (igual <= 0) continue;
        const QString clave = par.left(igual).trimmed();
        if (!clave.isEmpty()) r.append({clave, par.mid(igual + 1).trimmed()});
    }
    return r;
}

QString ArchivoInstalacion() { return QStringLiteral("repartos.conf"); }

AjustesInstalacion LeeAjustesInstalacion(const QString& ruta) {
    AjustesInstalacion a;
    // With no file to read, the struct keeps every default from its initializers.
    if (ruta.isEmpty() || !QFileInfo::exists(ruta)) return a;
    QSettings s(ruta, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("BaseDeDatos"));
    AjustesInstalacion::BaseDeDatos& b = a.baseDatos;
    // Each field is passed its own default as the fallback, so an absent key leaves it unchanged
    // while a present key replaces it.
    b.usuarioPorDefecto = Texto(s, QStringLiteral("UsuarioPorDefecto"), b.usuarioPorDefecto);
    b.clavePorDefecto = Texto(s, QStringLiteral("ClavePorDefecto"), b.clavePorDefecto);
    b.usuarioEstadisticas = Texto(s, QStringLiteral("UsuarioEstadisticas"), b.usuarioEstadisticas);
    b.claveEstadisticas = Texto(s, QStringLiteral("ClaveEstadisticas"), b.claveEstadisticas);
    b.controladorSqlServer = Texto(s, QStringLiteral("ControladorSqlServer"), b.controladorSqlServer);
    b.controladorOracle = Texto(s, QStringLiteral("ControladorOracle"), b.controladorOracle);
    b.puertoSqlServer = Texto(s, QStringLiteral("PuertoSqlServer"), b.puertoSqlServer);
    b.carpetaBaseDatos = Texto(s, QStringLiteral("CarpetaBaseDatos"), b.carpetaBaseDatos);
    b.usuarioRegistro = Texto(s, QStringLiteral("UsuarioRegistro"), b.usuarioRegistro);
    b.claveRegistro = Texto(s, QStringLiteral("ClaveRegistro"), b.claveRegistro);
    s.endGroup();
    s.beginGroup(QStringLiteral("Suite"));
    AjustesInstalacion::Suite& su = a.suite;
    // These lists are replaced outright; a missing key leaves them empty.
    su.programasVentas = Lista(s, QStringLiteral("ProgramasVentas"));
    su.aliasProgramas = ParesAjuste(Texto(s, QStringLiteral("AliasProgramas"), QString()));
    su.programasSinTarea = Lista(s, QStringLiteral("ProgramasSinTarea"));
    su.programasSinRegistro = Lista(s, QStringLiteral("ProgramasSinRegistro"));
    s.endGroup();
    s.beginGroup(QStringLiteral("Afip"));
    AjustesInstalacion::Afip& af = a.afip;
    af.tiposComprobante = Texto(s, QStringLiteral("TiposComprobante"), af.tiposComprobante);
    af.tiposDocumento = Texto(s, QStringLiteral("TiposDocumento"), af.tiposDocumento);
    af.monedaLocal = Texto(s, QStringLiteral("MonedaLocal"), af.monedaLocal).trimmed();
    af.monedas = Texto(s, QStringLiteral("Monedas"), af.monedas);
    s.endGroup();
    s.beginGroup(QStringLiteral("PuertosSerie"));
    // Only keys of the form COM<n> with n > 0 and a non-blank device are kept. For example,
    // "COM3=/dev/ttyUSB0" maps 3 to "/dev/ttyUSB0", while "COM0", "COMX" or an empty value are
    // ignored.
    for (const QString& clave : s.childKeys()) {
        if (!clave.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) continue;
        bool ok = false;
        const int n = clave.mid(3).trimmed().toInt(&ok);
        const QString dispositivo = Texto(s, clave, QString()).trimmed();
        if (ok && n > 0 && !dispositivo.isEmpty()) a.puertosSerie.insert(n, dispositivo);
    }
    s.endGroup();
    s.beginGroup(QStringLiteral("Correo"));
    AjustesInstalacion::Correo& c = a.correo;
    c.cuentaRespaldo = Texto(s, QStringLiteral("CuentaRespaldo"), c.cuentaRespaldo);
    c.servidorRespaldo = Texto(s, QStringLiteral("ServidorRespaldo"), c.servidorRespaldo);
    c.claveRespaldo = Texto(s, QStringLiteral("ClaveRespaldo"), c.claveRespaldo);
    c.servidorHotmail = Texto(s, QStringLiteral("ServidorHotmail"), c.servidorHotmail);
    c.servidorGmail = Texto(s, QStringLiteral("ServidorGmail"), c.servidorGmail);
    c.archivoCA = Texto(s, QStringLiteral("ArchivoCA"), c.archivoCA);
    // Only a positive whole number replaces the default of 60; "0", "abc" or a missing key keep
    // 60.
    if (const int n = Texto(s, QStringLiteral("SegundosSinRespuesta"), QString()).trimmed().toInt(); n > 0)
        c.segundosSinRespuesta = n;
    c.programaCierreCaja = Texto(s, QStringLiteral("ProgramaCierreCaja"), c.programaCierreCaja);
    c.pieEnlace = Texto(s, QStringLiteral("PieEnlace"), c.pieEnlace);
    c.pieTexto = Texto(s, QStringLiteral("PieTexto"), c.pieTexto);
    s.endGroup();
    s.beginGroup(QStringLiteral("Documentos"));
    AjustesInstalacion::Documentos& d = a.documentos;
    d.servidorPublico = Texto(s, QStringLiteral("ServidorPublico"), d.servidorPublico).trimmed();
    d.servidorInterno = Texto(s, QStringLiteral("ServidorInterno"), d.servidorInterno).trimmed();
    // The list is replaced only when the key exists in the file.
    if (s.contains(QStringLiteral("ServidoresBaseInternos"))) d.servidoresBaseInternos = Lista(s, QStringLiteral("ServidoresBaseInternos"));
    d.usuarioFTP = Texto(s, QStringLiteral("UsuarioFTP"), d.usuarioFTP);
    d.claveFTP = Texto(s, QStringLiteral("ClaveFTP"), d.claveFTP);
    d.puertoFTP = Texto(s, QStringLiteral("PuertoFTP"), d.puertoFTP).trimmed();
    // Unlike most keys, a present but blank PuertoFTP falls back to "21".
    if (d.puertoFTP.isEmpty()) d.puertoFTP = QStringLiteral("21");
    d.servidorWhatsapp = Texto(s, QStringLiteral("ServidorWhatsapp"), d.servidorWhatsapp).trimmed();
    s.endGroup();
    s.beginGroup(QStringLiteral("Transferencia"));
    AjustesInstalacion::Transferencia& t = a.transferencia;
    // Both flags start true, so only a value of "NO" turns them off.
    t.ftps = Si(s, QStringLiteral("FTPS"), t.ftps);
    t.verificarCertificado = Si(s, QStringLiteral("VerificarCertificado"), t.verificarCertificado);
    t.archivoCA = Texto(s, QStringLiteral("ArchivoCA"), t.archivoCA).trimmed();
    s.endGroup();
    return a;
}

AjustesInstalacion& Instalacion() {
    // A function-local static is initialised once, on the first call, in a thread-safe way.
    // Callers get a reference, so any change they make stays in force for the rest of the process.
    static AjustesInstalacion a = LeeAjustesInstalacion(CarpetaPrograma() + ArchivoInstalacion());
    return a;
}

void AplicaAjustesBaseDatos(const AjustesInstalacion::BaseDeDatos& b) {
    // The drivers and the port are copied even when empty, which overwrites the database layer's
    // values. An empty folder, by contrast, leaves its folder setting untouched.
    db::AjustesBD& bd = db::AjustesBaseDatos();
    bd.controladorSqlServer = b.controladorSqlServer;
    bd.controladorOracle = b.controladorOracle;
    bd.puertoSqlServer = b.puertoSqlServer;
    if (!b.carpetaBaseDatos.isEmpty()) bd.carpetaBaseDatos = b.carpetaBaseDatos;
}

}  // namespace data
