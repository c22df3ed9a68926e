/*
 * Builds the suite's command text from a connection, the logged-in user and the cash desk, and
 * starts a sibling program with it. DatoNoTransmisible screens the values first. ComandoSuite
 * refuses to build the text when one fails, and MenuExes then shows a box and starts nothing. The
 * password never enters the text: MenuExes passes it in the child's environment and hands the text
 * over as one argument.
 */
#include "core/lanzador.h"

#include "core/errores.h"
#include "core/globales.h"
#include "data/db_dll.h"
#include "platform/dialogs.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

using data::DB_Dll, data::gBaseDatos;

namespace core {

QString ComandoSuite(const DatosConexion& c, const QString& parametroAdicional, const QString& usuarioLogeado,
                     const QString& caja) {
    // A value with ";" or "=" would end its item or write another key ("EMP@usuario=sa").
    if (!DatoNoTransmisible(c, parametroAdicional, usuarioLogeado, caja).isEmpty()) return QString();
    // Keys and separators are fixed and the values are pasted in unquoted, which is why the screen
    // above is needed.
    return QStringLiteral(" ; @server=") + c.servidor + QStringLiteral("; @dbname=") + c.baseDatos +
           QStringLiteral("; @usuario=") + c.usuario + QStringLiteral("; @ParametroAdicional=") + parametroAdicional +
           QStringLiteral("; vexa@ ; @UsuarioLogeado = ") + usuarioLogeado + QStringLiteral("; @Caja=") + caja +
           QStringLiteral(";");
}

QString DatoNoTransmisible(const DatosConexion& c, const QString& parametroAdicional, const QString& usuarioLogeado,
                           const QString& caja) {
    // The values are checked in this order, so with both server and user bad the result is
    // "@server". The password is not checked because it is not in the text.
    const std::pair<const char*, const QString*> datos[] = {
        {"@server", &c.servidor}, {"@dbname", &c.baseDatos}, {"@usuario", &c.usuario},
        {"@ParametroAdicional", &parametroAdicional}, {"@UsuarioLogeado", &usuarioLogeado}, {"@Caja", &caja}};
    for (const auto& [clave, valor] : datos)
        if (valor->contains(QLatin1Char(';')) || valor->contains(QLatin1Char('=')))
            return QString::fromLatin1(clave);
    return QString();
}

// The program's path: "SHELL:" dropped; a bare name lies in the program folder.
static QString rutaPrograma(const QString& programa) {
    QString p = programa;
    // Six is the length of "SHELL:". "shell: ventas" becomes "ventas" after trimming, and then the
    // program folder plus "ventas".
    if (p.startsWith(QStringLiteral("SHELL:"), Qt::CaseInsensitive)) p = p.mid(6);
    p = rt::Trim(p);
    if (p.contains(QLatin1Char('/')) || p.contains(QDir::separator())) return p;
    return gUtilGeneral().BarraFinal(CarpetaPrograma()) + p;
}

void MenuExes(QString& Programa, QString& ParametroAdicional, long long& Resultado, const DatosConexion& conexion) {
    auto h = ManejadorErrores(QStringLiteral("MenuExes"));
    QString comando, ruta;
    bool rechazado = false;
    const bool seguir = h.Todos({
        [&] {
            // Only the text after the first blank is kept, so "X 123" becomes "123"; the caller's
            // variable changes too.
            const qsizetype blanco = ParametroAdicional.indexOf(QLatin1Char(' '));
            if (blanco >= 0) ParametroAdicional = ParametroAdicional.mid(blanco + 1);
        },
        [&] {
            // A value the sibling would not read back as it is (a ";" ends it, "=" is
            // dropped, and with "=" a value could write another key) is not sent.
            const QString dato = DatoNoTransmisible(conexion, ParametroAdicional, gUsuarioLogeado, gCaja);
            if (!dato.isEmpty()) {
                dlg::MsgBox(QStringLiteral("No se puede iniciar ") + rt::Trim(Programa) + QStringLiteral(": el dato ") + dato +
                                QStringLiteral(" contiene \";\" o \"=\", que la línea de comandos "
                                               "de la suite no transmite."),
                            dlg::vbCritical, QStringLiteral("Atención"));
                // The step returns instead of throwing, so no error dialog follows the box; the
                // flag makes the start step and the final notice skip.
                rechazado = true;
                return;
            }
            comando = ComandoSuite(conexion, ParametroAdicional, gUsuarioLogeado, gCaja);
        },
        [&] { ruta = rutaPrograma(Programa); },
        [&] {
            if (rechazado) return;
            const QFileInfo info(ruta);
            if (!info.isFile() || !info.isExecutable())
                throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se encontró el archivo ") + ruta);
            QProcess proceso;
            proceso.setProgram(ruta);
            proceso.setArguments({comando});
            // The child gets this process's whole environment plus the password variable, so its
            // command line never shows the password.
            QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
            entorno.insert(QString::fromLatin1(kVariableClaveBaseDatos), conexion.clave);
            proceso.setProcessEnvironment(entorno);
            qint64 pid = 0;
            if (!proceso.startDetached(&pid))
                throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se pudo iniciar ") + ruta);
            // Resultado is written only here, after a successful start; the notice below shows
            // when it is still 0.
            Resultado = pid;
        },
    });
    if (!seguir || rechazado) return;
    if (Resultado == 0)
        dlg::MsgBox(QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"), dlg::vbCritical,
                    QStringLiteral("Atención"));
}

void MenuExes(QString& Programa, QString& ParametroAdicional, long long& Resultado) {
    const DB_Dll& base = gBaseDatos();
    MenuExes(Programa, ParametroAdicional, Resultado,
             DatosConexion{base.gServidor, base.gDBName, base.gUsuario, base.gUserPassWord});
}

}  // namespace core
