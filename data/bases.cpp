/*
 * Keeps BASES.TXT, the file of connection entries: each entry is one comma-separated line in
 * Windows-1252 ending in CR LF, with its fourth field stored encrypted, and is read back with
 * quote-aware splitting. Writing checks every value first and fills gRutaBases with the program
 * folder's file when it is blank; gPuertoBases supplies the port in the server field. It also
 * reads the registration login from the installation settings, writes a desktop launcher for the
 * program, and starts the ODBC helper in the program folder.
 */
#include "data/bases.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "data/instalacion.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/inhouse/windows1252.h"
#include "platform/runtime.h"

namespace data {

QString gRutaBases;
QString gPuertoBases;

namespace {

Q_LOGGING_CATEGORY(logBases, "repartos.bases")

constexpr long kErrorAcceso = 75;   // path/file access error

QString ConBarra(const QString& carpeta) { return gUtilGeneral().BarraFinal(carpeta); }

// Campo does not escape quotes and reading splits on line feeds, so such values could not be read
// back as written.
bool ValorImposible(const QString& v) {
    return v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\r')) || v.contains(QLatin1Char('\n'));
}

}  // namespace

QString MensajeNoRepresentable(const QString& valor, const QString& caracter) {
    return QStringLiteral("\"%1\" contiene el carácter \"%2\", que BASES.TXT no puede guardar. "
                          "Use un nombre con letras, números y signos comunes (sin caracteres de otros alfabetos ni símbolos especiales).")
        .arg(valor, caracter);
}

namespace {

// Only a comma forces quoting: "a,b" becomes "\"a,b\"".
QString Campo(const QString& v) {
    return v.contains(QLatin1Char(',')) ? QLatin1Char('"') + v + QLatin1Char('"') : v;
}

// Quotes a value of a desktop entry's Exec key (argument quoting first, then the
// escaping of the key's own value).
QString ArgumentoExec(const QString& arg) {
    // Example: a$b becomes a\$b, is quoted because of $ into "a\$b", and the key-level doubling of
    // backslashes then gives "a\\$b"; a % becomes %%.
    QString a;
    bool comillas = arg.isEmpty();
    for (QChar c : arg) {
        if (QStringLiteral(" \t\n\"'\\><~|&;$*?#()`").contains(c)) comillas = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            a += QLatin1Char('\\');
        a += c;
    }
    if (comillas) a = QLatin1Char('"') + a + QLatin1Char('"');
    a.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    a.replace(QLatin1String("%"), QLatin1String("%%"));
    return a;
}

}  // namespace

QString RutaBasesPrograma() { return ConBarra(CarpetaPrograma()) + QStringLiteral("BASES.TXT"); }

// Examples: ("SRV ", "INST", false, "1433") gives "SRV/INST:1433"; ("SRV", "", true, "1433") gives
// "#SRV:1433"; ("SRV", "", false, "") gives "SRV".
QString ServidorBases(const QString& Servidor, const QString& Instancia, bool EsOracle, const QString& Puerto) {
    QString sufijo;
    if (!Instancia.isEmpty())
        sufijo = QLatin1Char('/') + Instancia + QLatin1Char(':') + Puerto;
    else if (!Puerto.isEmpty())
        sufijo = QLatin1Char(':') + Puerto;
    return (EsOracle ? QStringLiteral("#") : QString()) + Servidor.trimmed() + sufijo;
}

// Servidor is not trimmed here; ServidorBases already trimmed the name it built.
QString LineaBases(const RegistroBase& b) {
    return Campo(b.Nombre.trimmed()) + QLatin1Char(',') + Campo(b.BaseDatos.trimmed()) + QLatin1Char(',') +
           Campo(b.Dato3.trimmed()) + QLatin1Char(',') + Campo(b.Dato4.trimmed()) + QLatin1Char(',') +
           Campo(b.Servidor);
}

QVariant AgregaBaseEnArchivo(const QString& Nombre, const QString& BaseDatos, const QString& Dato3,
                             const QString& Dato4, const QString& Servidor, const QString& Instancia,
                             bool EsOracle) {
    const QString servidor = ServidorBases(Servidor, Instancia, EsOracle, gPuertoBases);
    for (const QString& v : {Nombre, BaseDatos, Dato3, Dato4, servidor})
        if (ValorImposible(v))
            throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido,
                                     QStringLiteral("Un dato de la conexion contiene comillas o saltos de linea."),
                                     QStringLiteral("AgregaBaseEnArchivo"));
    // Dato4 is left out of this check; what is written for it is its encrypted form.
    for (const QString& v : {Nombre, BaseDatos, Dato3, servidor}) {
        const QString c = w1252::PrimeroNoRepresentable(v);
        if (!c.isEmpty())
            throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido, MensajeNoRepresentable(v, c), QStringLiteral("AgregaBaseEnArchivo"));
    }
    if (gRutaBases.trimmed().isEmpty()) gRutaBases = RutaBasesPrograma();
    RegistroBase b{Nombre, BaseDatos, Dato3, gUtilGeneral().Encripta(Dato4), servidor};
    QFile f(gRutaBases);
    // Append mode creates the file when it is missing and never rewrites earlier lines.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        throw rt::ErrorEjecucion(kErrorAcceso, QStringLiteral("No se puede escribir %1: %2").arg(gRutaBases, f.errorString()),
                                 QStringLiteral("AgregaBaseEnArchivo"));
    const QByteArray linea = w1252::Codifica(LineaBases(b)) + QByteArrayLiteral("\r\n");
    // A short write or a failed flush throws with access error 75.
    if (f.write(linea) != linea.size() || !f.flush())
        throw rt::ErrorEjecucion(kErrorAcceso, QStringLiteral("No se puede escribir %1: %2").arg(gRutaBases, f.errorString()),
                                 QStringLiteral("AgregaBaseEnArchivo"));
    f.close();
    return QVariant();
}

// Example: ` "a,b" , c ,` gives ["a,b", "c", ""]: leading blanks are skipped, text after a closing
// quote up to the next comma is dropped, unquoted values lose trailing blanks and a trailing comma
// adds an empty field. An unclosed quote takes the rest of the line; an empty line gives one empty
// field.
QStringList CamposBases(const QString& linea) {
    QStringList campos;
    const int n = linea.size();
    int i = 0;
    while (true) {
        while (i < n && (linea[i] == QLatin1Char(' ') || linea[i] == QLatin1Char('\t'))) ++i;
        QString v;
        if (i < n && linea[i] == QLatin1Char('"')) {
            const int cierre = linea.indexOf(QLatin1Char('"'), i + 1);
            const int fin = cierre < 0 ? n : cierre;
            v = linea.mid(i + 1, fin - i - 1);
            i = cierre < 0 ? n : cierre + 1;
            const int coma = linea.indexOf(QLatin1Char(','), i);
            i = coma < 0 ? n : coma;
        } else {
            const int coma = linea.indexOf(QLatin1Char(','), i);
            const int fin = coma < 0 ? n : coma;
            v = linea.mid(i, fin - i);
            while (!v.isEmpty() && (v.back() == QLatin1Char(' ') || v.back() == QLatin1Char('\t'))) v.chop(1);
            i = fin;
        }
        campos << v;
        if (i >= n) break;
        ++i;   // the comma
    }
    return campos;
}

QVector<RegistroBase> LeeBases(const QString& ruta) {
    QVector<RegistroBase> r;
    // A missing file is an empty list, not an error.
    if (!QFileInfo::exists(ruta)) return r;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw rt::ErrorEjecucion(kErrorAcceso, QStringLiteral("No se puede leer %1: %2").arg(ruta, f.errorString()),
                                 QStringLiteral("BASES.TXT"));
    const QString texto = w1252::Decodifica(f.readAll());
    QStringList lineas = texto.split(QLatin1Char('\n'));
    // Only the final line end is dropped; a blank line inside the file still gives an entry of
    // five empty fields.
    if (!lineas.isEmpty() && lineas.back().isEmpty()) lineas.removeLast();   // the last line's end
    for (QString l : lineas) {
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
        QStringList c = CamposBases(l);
        while (c.size() < 5) c << QString();
        r.append(RegistroBase{c[0], c[1], c[2], c[3], c[4]});
    }
    return r;
}

// ---- registration-test login ---------------------------------------------------

LoginRegistro LeeLoginRegistro() {
    // Read at each registration: the file may have been set up since start-up.
    const AjustesInstalacion::BaseDeDatos b =
        LeeAjustesInstalacion(ConBarra(CarpetaPrograma()) + ArchivoInstalacion()).baseDatos;
    return LoginRegistro{b.usuarioRegistro, b.claveRegistro};
}

QString EntornoRegistroPrograma::CarpetaEscritorio() {
    // Empty when the desktop location is unknown, which makes CreaAccesoDirecto throw.
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// ---- desktop shortcut -------------------------------------------------------------

QString NombreAccesoDirecto() { return QStringLiteral("QuenMar.desktop"); }

QString ContenidoAccesoDirecto(const QString& ejecutable) {
    // The desktop shows the shortcut under its file's name, as it would a link file.
    const QString nombre = QFileInfo(NombreAccesoDirecto()).completeBaseName();
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n")
        .arg(nombre, ArgumentoExec(ejecutable));
}

QString CreaAccesoDirecto() {
    const QString carpeta = servicios::De<EntornoRegistro>().CarpetaEscritorio();
    if (carpeta.isEmpty() || !QDir().mkpath(carpeta))
        throw rt::ErrorEjecucion(rt::err::RutaNoEncontrada, QStringLiteral("No se encuentra la carpeta del escritorio."),
                                 QStringLiteral("CmdLineaComando"));
    const QString ruta = QDir(carpeta).filePath(NombreAccesoDirecto());
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // write leaves any earlier launcher untouched.
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly) || f.write(ContenidoAccesoDirecto(QCoreApplication::applicationFilePath()).toUtf8()) < 0 ||
        !f.commit())
        throw rt::ErrorEjecucion(kErrorAcceso, QStringLiteral("No se puede escribir %1: %2").arg(ruta, f.errorString()),
                                 QStringLiteral("CmdLineaComando"));
    // Desktops start only launchers their user may execute.
    QFile::setPermissions(ruta, QFile::permissions(ruta) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return ruta;
}

// ---- data-source helper -----------------------------------------------------------

QString AyudanteODBC() {
    const QString carpeta = ConBarra(CarpetaPrograma());
    // ODBC.exe is preferred over ODBC when both exist; only regular files count.
    for (const QString& n : {QStringLiteral("ODBC.exe"), QStringLiteral("ODBC")}) {
        const QFileInfo fi(carpeta + n);
        if (fi.isFile()) return fi.absoluteFilePath();
    }
    return QString();
}

QString ArgumentoAyudanteODBC(const QString& Servidor, const QString& Base) {
    // Example: ("SRV", "Ventas") gives "Server=SRV;DB=Ventas;".
    return QStringLiteral("Server=") + Servidor + QStringLiteral(";DB=") + Base + QStringLiteral(";");
}

bool IniciaAyudanteODBC(const QString& Servidor, const QString& Base) {
    const QString programa = AyudanteODBC();
    if (programa.isEmpty()) {
        qCInfo(logBases, "No hay programa ODBC en la carpeta del programa; no se configura el origen de datos.");
        return false;
    }
    QProcess p;
    p.setProgram(programa);
    p.setArguments({ArgumentoAyudanteODBC(Servidor, Base)});
    p.setWorkingDirectory(QFileInfo(programa).absolutePath());
    p.setStandardInputFile(QProcess::nullDevice());
    // startDetached does not wait: true only means the helper started, not that it succeeded; its
    // input is the null device, so it reads nothing.
    if (!p.startDetached()) {
        qCWarning(logBases, "No se pudo iniciar %s.", qUtf8Printable(programa));
        return false;
    }
    return true;
}

}  // namespace data
