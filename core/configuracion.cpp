/*
 * Reads and writes keyed settings in the configuration table: Cfg and GrabaDfg on the main
 * database, CfgZQ and GrabaCfgZQ on the statistics database. Both pairs go through the shared
 * LeeClave and GrabaClave. The table name lives in the module-wide gTablaConfig, which
 * CargaConfiguracion sets and each read fills in when it is blank. CargaConfiguracion copies the
 * run-time globals into a ConfiguracionEjecucion, lets AplicaConfiguracion overwrite them from
 * settings read through a passed-in function, and copies the result back.
 */
#include "core/configuracion.h"

#include <QFileInfo>
#include <cmath>

#include "core/errores.h"
#include "core/globales.h"
#include "platform/inhouse/lectorini.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "data/instalacion.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/dialogs.h"

using data::Ajustes, data::DB_Dll, data::Instalacion, data::NombreEjecutable, data::gBaseDatos,
      data::gBaseDatosEstadisticas;

namespace core {

namespace {

// For the key COLOR this gives "SELECT VALOR, valoraux FROM <table> with(nolock)  WHERE CLAVE = "
// followed by COLOR as SQLValue quotes it.
QString SentenciaClave(DB_Dll& base, const QString& clave) {
    return QStringLiteral("SELECT VALOR, valoraux FROM ") + gTablaConfig +
           QStringLiteral(" with(nolock)  WHERE CLAVE = ") + base.SQLValue(clave, QStringLiteral("'")).toString();
}

// Cfg and CfgZQ: on the operator's Ignore the next step runs; on any other answer
// (Retry included) the read gives up with an empty text.
QString LeeClave(DB_Dll& base, const QString& Clave, QString& ValorAux, const QString& rutina) {
    QString resultado;
    db::Recordset rs;
    rt::Manejador paso([&](const rt::ErrorEjecucion& e) {
        const int r = GTratamientoErrores(e, 18, rutina);
        // Retry is turned into Abort, so a failing read never loops; Ignore passes through and the
        // next step runs.
        return r == rt::vbRetry ? int(rt::vbAbort) : r;
    });
    QString sql;
    const bool completo = paso.Todos({
        [&] { if (rt::Trim(gTablaConfig).isEmpty()) gTablaConfig = QStringLiteral("TA_CONFIGURACION"); },
        [&] { sql = SentenciaClave(base, rt::Trim(Clave)); },
        [&] {
            const QString k = rt::Trim(Clave);
            // For these two keys the whole statement is uppercased, quoted key included: "[Fecha
            // Desde]" is looked up as '[FECHA DESDE]'.
            if (rt::IgualTexto(k, QStringLiteral("[FECHA DESDE]")) || rt::IgualTexto(k, QStringLiteral("[FECHA HASTA]")))
                sql = sql.toUpper();
        },
        [&] { base.AbrirRecordset(sql, rs, nullptr, db::adOpenForwardOnly, db::adLockReadOnly, -1, true); },
        [&] {
            // A missing key yields a single space, while a read that gave up yields "". Callers
            // that trim see both as empty.
            if (rs.Eof()) {
                resultado = QStringLiteral(" ");
                ValorAux = QString();
            } else {
                resultado = gUtilGeneral().NoNuloTexto(rs.Fields().Item(QStringLiteral("Valor")).Value());
                ValorAux = gUtilGeneral().NoNuloTexto(rs.Fields().Item(QStringLiteral("ValorAux")).Value());
            }
        },
        [&] { base.CierraRecordset(rs); },
        [&] {
            // A blank or missing THEME (the " " trims to empty) reads as "1".
            if (rt::IgualTexto(Clave, QStringLiteral("THEME")) && rt::Trim(resultado).isEmpty())
                resultado = QStringLiteral("1");
        },
    });
    if (!completo) {
        // When given up, the close is tried again with its failure ignored, and "" is returned
        // even if a value was read.
        rt::Ignorar([&] { base.CierraRecordset(rs); });
        return QString();
    }
    return resultado;
}

// GrabaDfg and GrabaCfgZQ: every step runs whatever the others did; a failed
// step goes to the error log instead of being lost.
void GrabaClave(DB_Dll& base, const QString& Clave, const QVariant& Valor, const QString& ValorAux,
                bool PoliticaNegocio, const QString& Grupo, bool RecortaValor, const QString& rutina) {
    db::Recordset rs;
    QString sql;
    auto paso = [&](const rt::Paso& p) {
        try {
            p();
        } catch (...) {
            AnotaFallo(rt::ComoError(std::current_exception()), rutina);
        }
    };
    // Without a table name the statement would name none and the write be lost.
    const QString tabla = rt::Trim(gTablaConfig).isEmpty() ? QStringLiteral("TA_CONFIGURACION") : gTablaConfig;
    paso([&] {
        sql = QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" with(nolock)  WHERE CLAVE = ") +
              base.SQLValue(Clave, QStringLiteral("'")).toString();
    });
    // A dynamic, optimistic recordset on the main connection object, so the row can be added to or
    // changed.
    paso([&] { base.AbrirRecordset(sql, rs, base.gCnn.get(), db::adOpenDynamic, db::adLockOptimistic, -1, true); });
    paso([&] {
        // A missing key gets a new row; otherwise only the first matching row is updated.
        if (rs.Eof()) rs.AddNew();
        else rs.MoveFirst();
    });
    paso([&] { rs.Fields().Item(QStringLiteral("Grupo")).setValue(Grupo); });
    paso([&] { rs.Fields().Item(QStringLiteral("Clave")).setValue(rt::UCase(rt::Trim(Clave))); });
    paso([&] {
        QVariant v = Valor;
        if (RecortaValor) v = rt::Trim(gUtilGeneral().NoNuloTexto(Valor));
        else if (!v.isValid() || rt::IsNull(v)) v = QString();
        rs.Fields().Item(QStringLiteral("Valor")).setValue(v);
    });
    paso([&] { rs.Fields().Item(QStringLiteral("PoliticaNegocio")).setValue(PoliticaNegocio); });
    paso([&] {
        // An empty ValorAux leaves the column as it was, or at its default for a new row.
        if (!ValorAux.isEmpty()) rs.Fields().Item(QStringLiteral("ValorAux")).setValue(rt::Trim(ValorAux));
    });
    // Update still runs after an earlier failed step, saving whatever fields were set.
    paso([&] { rs.Update(); });
    paso([&] { base.CierraRecordset(rs); });
}

double Importe(const QString& clave, const std::function<QString(const QString&)>& leer) {
    return gUtilGeneral().ValorMoneda(leer(clave));
}

long Color(double v) {
    // Rounded to a whole number and kept within 32-bit signed range. 3e9, infinity or NaN throw
    // error 6, "Desbordamiento".
    const double r = rt::Round(v, 0);
    if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0)
        throw rt::ErrorEjecucion(6, QStringLiteral("Desbordamiento"));
    return long(r);
}

}  // namespace

QString AjustesPrograma::Cfg(const QString& clave, QString& valorAux) {
    // With the main database not open, nothing is read and the result is "".
    if (!gBaseDatos().gOpenFlag) return QString();
    return LeeClave(gBaseDatos(), clave, valorAux, QStringLiteral("Cfg"));
}

QString AjustesPrograma::Cfg(const QString& clave) {
    QString aux;
    return Cfg(clave, aux);
}

QString CfgZQ(const QString& Clave, QString& ValorAux) {
    // No open check here: the read goes straight to the statistics database.
    return LeeClave(gBaseDatosEstadisticas(), Clave, ValorAux, QStringLiteral("CfgZQ"));
}

QString CfgZQ(const QString& Clave) {
    QString aux;
    return CfgZQ(Clave, aux);
}

void GrabaDfg(const QString& Clave, const QVariant& Valor, const QString& ValorAux, bool PoliticaNegocio,
              const QString& Grupo, bool RecortaValor) {
    GrabaClave(gBaseDatos(), Clave, Valor, ValorAux, PoliticaNegocio, Grupo, RecortaValor, QStringLiteral("GrabaDfg"));
}

void GrabaCfgZQ(const QString& Clave, const QVariant& Valor, const QString& ValorAux, bool PoliticaNegocio,
                const QString& Grupo, bool RecortaValor) {
    GrabaClave(gBaseDatosEstadisticas(), Clave, Valor, ValorAux, PoliticaNegocio, Grupo, RecortaValor,
               QStringLiteral("GrabaCfgZQ"));
}

// ---- run-time settings ----------------------------------------------------------

bool EsProgramaDeVentas(const QString& programa, const QStringList& programasVentas) {
    // Only the list entries are trimmed; the program name is compared as given, without regard to
    // case.
    for (const QString& p : programasVentas)
        if (rt::IgualTexto(rt::Trim(p), programa)) return true;
    return false;
}

void AplicaConfiguracion(ConfiguracionEjecucion& c, const std::function<QString(const QString&)>& leer,
                         bool programaDeVentas) {
    // Each step's failure is ignored, so a field whose read fails keeps the value copied from the
    // globals.
    rt::IgnorarCadaPaso({
        [&] { c.cantidadDecimales = leer(QStringLiteral("CantidadDecimales")); },
        [&] { c.ssConfidencialidad = leer(QStringLiteral("SS_CONFIDENCIALIDAD")) .compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0; },
        [&] {
            // The sales value replaces the general one only when it is numerically above 0, so "0"
            // or a blank keeps CantidadDecimales.
            if (programaDeVentas && rt::Val(leer(QStringLiteral("CantidadDecimalesVentas"))) > 0)
                c.cantidadDecimales = leer(QStringLiteral("CantidadDecimalesVentas"));
        },
        [&] { c.colorFondo = Color(Importe(QStringLiteral("CFondo"), leer)); },
        [&] { c.colorLetra = Color(Importe(QStringLiteral("CLetra"), leer)); },
        [&] { if (c.colorFondo == 0) c.colorFondo = 16776960; },
        [&] {
            if (rt::Trim(leer(QStringLiteral("MADERERA"))).isEmpty()) c.maderera = false;
            else c.maderera = !rt::IgualTexto(leer(QStringLiteral("MADERERA")), QStringLiteral("NO"));
        },
        [&] { c.utilizarFechaDia = leer(QStringLiteral("UTILIZARFECHADIA")).compare(QStringLiteral("SI"), Qt::CaseInsensitive) == 0; },
    });
}

void CargaConfiguracion(const QString& CarpetaPrograma) {
    (void)CarpetaPrograma;
    // Set first, so every setting read below goes to this table.
    rt::Ignorar([] { gTablaConfig = QStringLiteral("ta_configuracion"); });
    // Starting from the current globals means a failed step leaves that global unchanged once
    // copied back.
    ConfiguracionEjecucion c;
    c.cantidadDecimales = gCantidadDecimales;
    c.ssConfidencialidad = gSSConfidencialidad;
    c.colorFondo = gColorFondo;
    c.colorLetra = gColorLetra;
    c.maderera = gMaderera;
    c.utilizarFechaDia = gUtilizarFechaDia;
    AplicaConfiguracion(c, [](const QString& k) { return servicios::De<Ajustes>().Cfg(k); },
                        EsProgramaDeVentas(NombreEjecutable(), Instalacion().suite.programasVentas));
    gCantidadDecimales = c.cantidadDecimales;
    gSSConfidencialidad = c.ssConfidencialidad;
    gColorFondo = c.colorFondo;
    gColorLetra = c.colorLetra;
    gMaderera = c.maderera;
    gUtilizarFechaDia = c.utilizarFechaDia;
}

}  // namespace core
