/*
 * Writes the access-log row for a start of a program of the suite. RegistraAcceso first resolves
 * the form name through the installation's alias list and its lists of programs to skip or to log
 * without a task. It then reads the user's menu task from TA_TAREAS joined to TA_MENU, and falls
 * back to TareaSinMenu when no row is read. Finally it fills the shared gCamposSQL through
 * AgregaCampoValor, has ArmaSentencia build the Control_Acceso statement into a one-entry list,
 * and runs it with GActualizarDatoScript.
 */
#include "core/acceso.h"
#include "platform/database_backend.h"

#include "core/inicio.h"
#include "core/errores.h"
#include "core/globales.h"
#include "platform/inhouse/lectorini.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "data/instalacion.h"
#include "core/script.h"
#include "data/db_dll.h"
#include "data/sql_builders.h"
#include "platform/database.h"

using data::AgregaCampoValor, data::AjustesInstalacion, data::ArmaSentencia, data::DB_Dll, data::Instalacion,
      data::NombreEjecutable, data::gBaseDatos, data::gCamposSQL;

namespace core {

QString TareaSinMenu(const QString& programa, const QString& usuario, const QString& baseDatos) {
    // The main-menu literal is checked before the user tests, so that program gets "Menu
    // Principal" whoever runs it.
    if (rt::IgualTexto(programa, QStringLiteral("HQ418TZ"))) return QStringLiteral("Menu Principal");
    if (rt::IgualTexto(usuario, baseDatos) || rt::IgualTexto(usuario, QStringLiteral("SUPERVISOR QUILLAR HX")))
        return programa;
    return QString();
}

void RegistraAcceso(const QString& Formulario) {
    DB_Dll& base = gBaseDatos();
    const AjustesInstalacion& inst = Instalacion();
    QString formulario = Formulario.isEmpty() ? NombreEjecutable() : Formulario;
    QString tarea;
    bool buscaTarea = true;
    db::Recordset rs;

    // Set before anything else, because both the task query and the row's Usuario and
    // NombreUsuario fields read gUsuarioLogeado.
    rt::Ignorar([&] { gUsuarioLogeado = base.gUsuario; });

    bool conAlias = false;
    // The first alias pair whose first name matches (case-insensitive) replaces the form name. An
    // aliased form skips both lists below, so it is always logged and its task always looked up.
    for (const auto& par : inst.suite.aliasProgramas) {
        if (rt::IgualTexto(par.first, formulario)) {
            formulario = par.second;
            conAlias = true;
            break;
        }
    }
    if (!conAlias) {
        for (const QString& p : inst.suite.programasSinRegistro)
            if (rt::IgualTexto(p, formulario)) return;
        for (const QString& p : inst.suite.programasSinTarea)
            if (rt::IgualTexto(p, formulario)) buscaTarea = false;
    }

    if (buscaTarea) {
        // Only the row step sets hayFila, so the fallback step picks TareaSinMenu whenever no row
        // was read.
        bool hayFila = false;
        QString sql;
        rt::IgnorarCadaPaso({
            [&] {
                sql = QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ") +
                      QStringLiteral(" FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ") +
                      QStringLiteral(" WHERE (TA_TAREAS.USUARIO = ") +
                      base.SQLValue(gUsuarioLogeado, QStringLiteral("'")).toString() +
                      QStringLiteral(") AND (TA_MENU.Proceso LIKE ") +
                      base.SQLValue(QLatin1Char('%') + formulario + QLatin1Char('%'), QStringLiteral("'")).toString() +
                      QStringLiteral(")");
            },
            [&] { base.AbrirRecordset(sql, rs, nullptr, db::adOpenForwardOnly, db::adLockReadOnly, -1, true); },
            [&] {
                if (!rs.Eof()) {
                    hayFila = true;
                    // A null menu Nombre becomes an empty task through NoNuloTexto.
                    tarea = gUtilGeneral().NoNuloTexto(rs.Fields().Item(QStringLiteral("nombre")).Value());
                }
            },
            [&] { if (!hayFila) tarea = TareaSinMenu(NombreEjecutable(), base.gUsuario, base.gDBName); },
            [&] { base.CierraRecordset(rs); },
        });
    }

    // Starts with one empty entry for ArmaSentencia to fill with the statement text.
    QStringList sentencias{QString()};
    rt::IgnorarCadaPaso({
        [&] { AgregaCampoValor(QStringLiteral("Maquina"), rt::UCase(rt::Trim(gSistema().NombreEquipo())), QStringLiteral("'"), true); },
        [&] { AgregaCampoValor(QStringLiteral("Usuario"), rt::UCase(rt::Trim(gUsuarioLogeado)), QStringLiteral("'"), false); },
        [&] { AgregaCampoValor(QStringLiteral("Formulario"), rt::UCase(rt::Trim(formulario)), QStringLiteral("'"), false); },
        [&] { AgregaCampoValor(QStringLiteral("Tarea"), rt::UCase(rt::Trim(tarea)), QStringLiteral("'"), false); },
        // A date column gets a date literal of the backend, not a text in the workstation's format.
        [&] {
            AgregaCampoValor(QStringLiteral("Ingreso"), QString(), QStringLiteral("'"), false);
            // Takes last() as the Ingreso entry just added, replacing its empty value with the
            // dialect's date literal for the current time.
            gCamposSQL.last().Valor = base.Cnn().Dialect().LiteralFecha(rt::Now(), true);
        },
        [&] { AgregaCampoValor(QStringLiteral("NombreUsuario"), gUsuarioLogeado, QStringLiteral("'"), false); },
        [&] { ArmaSentencia(gCamposSQL, sentencias, QStringLiteral("Control_Acceso"), false, QString(), false); },
    });
    rt::Ignorar([&] {
        bool hayError = false;
        long numero = 0;
        QString textoSQL, textoError;
        // The statement list built above is run here. A failure is swallowed by Ignorar and never
        // reaches the caller.
        GActualizarDatoScript(sentencias, hayError, numero, false, false, textoSQL, textoError, true);
    });
}

}  // namespace core
