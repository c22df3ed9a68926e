#pragma once
// Services the core asks of the folders above it, and that those folders ask of
// each other, through the object pool (platform/servicios.h). The wiring of app/
// registers their implementations.

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/servicios.h"

namespace core {

// The lookups: the lookup dialogs and the database object's look-ups, as the
// forms use them.
class Consultas {
public:
    static constexpr char kServicio[] = "consultas";
    virtual ~Consultas() = default;
    // What start-up does once connected: gives the lookup object the connection
    // string, switches the lookup-definition file on at `rutaMascaras` and writes
    // the default file when none exists there (failures reach the caller as
    // rt::ErrorEjecucion).
    virtual void Prepara(const QString& cadenaConexion, const QString& rutaMascaras) = 0;
    // A single-choice lookup over `tabla` returning `campoDevuelto`; empty when
    // nothing was chosen.
    virtual QString Una(const QString& tabla, const QString& campoDevuelto) = 0;
    // A multiple-choice lookup over a statement returning the column `campo`;
    // nothing when the operator chose nothing or cancelled.
    virtual std::optional<QStringList> Varias(const QString& sql, const QString& campo) = 0;
    // DB_Dll.ExisteEnTabla with a condition (value, field and type are not used
    // then); the condition's values arrive already quoted.
    virtual bool Existe(const QString& tabla, const QString& valor, const QString& campo, int tipo,
                        const QString& condicion, bool soloLectura) = 0;
};

// Start-up (InicioSistema, core/inicio.h), as the start-up form runs it.
class Arranque {
public:
    static constexpr char kServicio[] = "arranque";
    virtual ~Arranque() = default;
    virtual void Inicia(bool usarIni, const QString& lineaComando, const QString& conexion, long cursor) = 0;
};

}  // namespace core
