#pragma once
// The settings table TA_CONFIGURACION (one key per row: Grupo, Clave, Valor,
// PoliticaNegocio, ValorAux) on the business database and on the statistics
// database, and the run-time settings that the settings load copies from it.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

#include "core/globales.h"
#include "data/servicios.h"

// gTablaConfig (core/globales.h) names the settings table of both databases; the
// readers use "TA_CONFIGURACION" when it is blank, the settings load sets "ta_configuracion".

// ---- readers and writers -------------------------------------------------------

// The business database's settings are read through the pool only,
// servicios::De<Ajustes>().Cfg (data/servicios.h), so that a test's stand-in sees
// every read; AjustesPrograma below is the program's reader.

namespace core {

// The statistics database's reader: the Valor of the key as stored; " " when the
// key has no row; "" when a failed read was given up. ValorAux receives the row's
// ValorAux. Key "THEME" reads "1" when blank.
QString CfgZQ(const QString& Clave, QString& ValorAux);
QString CfgZQ(const QString& Clave);

// Writes one key: adds the row when missing, else changes it. Clave is stored
// trimmed and upper-cased, Valor trimmed when RecortaValor, ValorAux trimmed and
// only when not empty. Never fails; a failed step is written to the error log.
void GrabaDfg(const QString& Clave, const QVariant& Valor, const QString& ValorAux, bool PoliticaNegocio,
              const QString& Grupo, bool RecortaValor);
void GrabaCfgZQ(const QString& Clave, const QVariant& Valor, const QString& ValorAux, bool PoliticaNegocio,
                const QString& Grupo, bool RecortaValor);

// ---- run-time settings ------------------------------------------------------------

// Written by the settings load (core/globales.h): gCantidadDecimales
// "CantidadDecimales" as read; gSSConfidencialidad "SS_CONFIDENCIALIDAD" = "SI";
// gColorFondo "CFondo" (0 becomes cyan 16776960); gColorLetra "CLetra";
// gMaderera "MADERERA" not blank and not "NO"; gUtilizarFechaDia "UTILIZARFECHADIA" = "SI".

struct ConfiguracionEjecucion {
    QString cantidadDecimales;
    bool ssConfidencialidad = false;
    long colorFondo = 16777215;
    long colorLetra = 0;
    bool maderera = false;
    bool utilizarFechaDia = false;
};

// The rules of the settings load over a settings reader. Each step that fails
// leaves its value as it was. `programaDeVentas`: the running program is one of
// the suite's sales programs (decimals from "CantidadDecimalesVentas").
void AplicaConfiguracion(ConfiguracionEjecucion& c, const std::function<QString(const QString&)>& leer,
                         bool programaDeVentas);

// Whether the program name (without folder and extension) is in the list, any case.
bool EsProgramaDeVentas(const QString& programa, const QStringList& programasVentas);

// The settings load of start-up: names the table and fills the run-time settings.
void CargaConfiguracion(const QString& CarpetaPrograma);

// The program's settings service: Cfg over the business database, and
// gSSConfidencialidad as the settings load left it.
class AjustesPrograma final : public data::Ajustes {
public:
    // The Valor of the key as stored; " " when the key has no row; "" when the
    // main database is not connected or a failed read was given up. Key "THEME"
    // reads "1" when blank.
    QString Cfg(const QString& clave) override;
    // The same; valorAux receives the row's ValorAux.
    QString Cfg(const QString& clave, QString& valorAux);
    bool Confidencialidad() override { return gSSConfidencialidad; }
};

}  // namespace core
