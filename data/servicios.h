#pragma once
// Services the data layer and every folder above it ask of the program through
// the object pool (platform/servicios.h): the settings, the connection form and
// the end of the program. Their implementations are registered by the wiring
// function of app/.

#include <QString>

#include "platform/servicios.h"

namespace data {

// What the connection form exchanges with OpenServerADODB: the four boxes and
// the platform list (0 "SQL Server", 1 "ORACLE").
struct DatosAcceso {
    QString DbName;
    QString Servidor;
    QString UserId;
    QString UserPassword;
    int Plataforma = 0;
};

// The settings table of the business database as the program reads it
// (core/configuracion.h's AjustesPrograma): the one way every folder reads a
// company setting, servicios::De<Ajustes>().Cfg(clave).
class Ajustes {
public:
    static constexpr char kServicio[] = "ajustes";
    virtual ~Ajustes() = default;
    // The key's value; a key without a row reads " ", any key "" without a connection.
    virtual QString Cfg(const QString& clave) = 0;
    // The run-time setting SS_CONFIDENCIALIDAD: statements naming MV_ASIENTOS get
    // the restricted synonyms only while it is on.
    virtual bool Confidencialidad() = 0;
};

// The connection form, as OpenServerADODB sees it: shows the data modally and
// answers true when the operator confirmed (the data then hold what was typed).
class FormularioAcceso {
public:
    static constexpr char kServicio[] = "formulario de acceso";
    virtual ~FormularioAcceso() = default;
    virtual bool Muestra(DatosAcceso& datos) = 0;
};

// The end of the program.
class FinPrograma {
public:
    static constexpr char kServicio[] = "fin del programa";
    virtual ~FinPrograma() = default;
    // At once, without closing forms or saving anything. When it returns (a test's
    // stand-in), the operation that called it leaves.
    virtual void Termina(int codigo) = 0;
    // Leaves the event loop: the forms close as the operator closes them.
    virtual void Cierra() = 0;
};

}  // namespace data
