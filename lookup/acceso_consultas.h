#pragma once
// What the lookup dialogs need of the rest of the program: rows of a
// statement, a statement without rows, the text-literal quoting of the data
// layer, the operator error dialog and the program launcher (settings come from
// the Ajustes service, data/servicios.h). A
// service of the object pool (platform/servicios.h): the wiring of app/
// registers the program's, tests and benchmarks put their own in its place.

#include "platform/runtime.h"
#include "platform/servicios.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

namespace lookup {

// A field as the provider describes it: ADO type number and defined size.
struct CampoConsulta {
    QString nombre;
    int tipo = 202;   // adVarWChar
    int tamano = 0;   // characters for text fields
};

// Forward-only, read-only rows of one statement.
class CursorConsulta {
public:
    virtual ~CursorConsulta() = default;
    virtual const QVector<CampoConsulta>& Campos() const = 0;
    virtual bool Fin() const = 0;
    virtual void Siguiente() = 0;
    // Value of field i of the current row; database Null is rt::Null().
    virtual QVariant Valor(int i) const = 0;
    // Rows the statement returned, when the source knows it (-1 otherwise); lets the grid size itself once.
    virtual int FilasEstimadas() const { return -1; }
};

class AccesoConsultas {
public:
    static constexpr char kServicio[] = "acceso de las consultas";
    virtual ~AccesoConsultas() = default;
    // Opens a statement (dialect conversion on). Throws rt::ErrorEjecucion.
    virtual std::unique_ptr<CursorConsulta> Abrir(const QString& sql) = 0;
    // Runs a statement without rows; shows nothing. False when it failed (the
    // failure is in the error log), with the error's text in `error` when given.
    virtual bool Ejecutar(const QString& sql, QString* error = nullptr) = 0;
    // A text value as an SQL text literal, single quotes doubled.
    virtual QString Literal(const QString& valor) = 0;
    virtual QString Usuario() = 0;
    virtual QString ConnString() = 0;
    // The program folder, with a trailing separator.
    virtual QString CarpetaPrograma() = 0;
    // The operator error dialog; returns the answer (4 retry, 5 continue).
    virtual int TratamientoErrores(const rt::ErrorEjecucion& e, const QString& rutina) = 0;
    // Starts one of the suite's programs ("SHELL:" and its name) with an additional parameter.
    virtual void MenuExes(const QString& programa, const QString& parametro) = 0;
};

// The object in force (the pool's).
inline AccesoConsultas& Acceso() { return servicios::De<AccesoConsultas>(); }
// The program's: its database object, settings, error dialog and launcher.
std::shared_ptr<AccesoConsultas> CreaAccesoPrograma();

// The standard quoting of a text literal, as the data layer's helper does it.
QString LiteralTexto(const QString& valor);

}  // namespace lookup
