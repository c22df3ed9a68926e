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

QString ComandoSuite(const DatosConexion& c, const QString& parametroAdicional, const QString& usuarioLogeado,
                     const QString& caja) {
    return QStringLiteral(" ; @server=") + c.servidor + QStringLiteral("; @dbname=") + c.baseDatos +
           QStringLiteral("; @usuario=") + c.usuario + QStringLiteral("; @ParametroAdicional=") + parametroAdicional +
           QStringLiteral("; vexa@ ; @UsuarioLogeado = ") + usuarioLogeado + QStringLiteral("; @Caja=") + caja +
           QStringLiteral(";");
}

// The program's path: "SHELL:" dropped; a bare name lies in the program folder.
static QString rutaPrograma(const QString& programa) {
    QString p = programa;
    if (p.startsWith(QStringLiteral("SHELL:"), Qt::CaseInsensitive)) p = p.mid(6);
    p = rt::Trim(p);
    if (p.contains(QLatin1Char('/')) || p.contains(QDir::separator())) return p;
    return gUtilGeneral().BarraFinal(CarpetaPrograma()) + p;
}

void MenuExes(QString& Programa, QString& ParametroAdicional, long long& Resultado, const DatosConexion& conexion) {
    auto h = ManejadorErrores(QStringLiteral("MenuExes"));
    QString comando, ruta;
    const bool seguir = h.Todos({
        [&] {
            const qsizetype blanco = ParametroAdicional.indexOf(QLatin1Char(' '));
            if (blanco >= 0) ParametroAdicional = ParametroAdicional.mid(blanco + 1);
        },
        [&] { comando = ComandoSuite(conexion, ParametroAdicional, gUsuarioLogeado, gCaja); },
        [&] { ruta = rutaPrograma(Programa); },
        [&] {
            const QFileInfo info(ruta);
            if (!info.isFile() || !info.isExecutable())
                throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se encontró el archivo ") + ruta);
            QProcess proceso;
            proceso.setProgram(ruta);
            proceso.setArguments({comando});
            QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
            entorno.insert(QString::fromLatin1(kVariableClaveBaseDatos), conexion.clave);
            proceso.setProcessEnvironment(entorno);
            qint64 pid = 0;
            if (!proceso.startDetached(&pid))
                throw rt::ErrorEjecucion(rt::err::ArchivoNoEncontrado, QStringLiteral("No se pudo iniciar ") + ruta);
            Resultado = pid;
        },
    });
    if (!seguir) return;
    if (Resultado == 0)
        dlg::MsgBox(QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"), dlg::vbCritical,
                    QStringLiteral("Atención"));
}

void MenuExes(QString& Programa, QString& ParametroAdicional, long long& Resultado) {
    const DB_Dll& base = gBaseDatos();
    MenuExes(Programa, ParametroAdicional, Resultado,
             DatosConexion{base.gServidor, base.gDBName, base.gUsuario, base.gUserPassWord});
}
