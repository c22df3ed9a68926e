#pragma once
// The report engine's own narrow view of a database: run one SELECT with
// positional parameters and read its rows one at a time, so that a report of
// any size never holds its data in memory. The program's source is its own
// open connection (fuente_conexion.h); the engine resolves the data-source text
// of a print to a registered source.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <map>
#include <memory>

#include "platform/servicios.h"

namespace rpt {

// Forward-only rows of one statement.
class CursorDatos {
public:
    virtual ~CursorDatos() = default;
    virtual QStringList Columnas() const = 0;
    // Fills `fila` with the next row (one value per column); false at the end.
    virtual bool Siguiente(QVariantList& fila) = 0;
};

class FuenteDatos {
public:
    virtual ~FuenteDatos() = default;
    // Runs a SELECT whose values are all "?" placeholders bound in order.
    // Parameters are QString, numbers, QDate (a day) or QDateTime; each source
    // binds them the way its database compares them. Failures throw
    // rt::ErrorEjecucion.
    virtual std::unique_ptr<CursorDatos> Consultar(const QString& sql, const QVariantList& parametros) = 0;
    // Column names of a table or view; empty when it does not exist.
    virtual QStringList ColumnasDe(const QString& vista) = 0;
    // SQL for the day (without time) of a date-time expression, used to order
    // groups that break by day.
    virtual QString SoloFecha(const QString& expresion) const;
    // Whether a grouped SELECT may name columns outside its GROUP BY (each
    // one's value then comes from one row of its group).
    virtual bool ColumnasLibresEnGrupos() const { return false; }
    // Lets the sorts of the statements that follow run on helper threads,
    // where the database can (a report that groups millions of rows).
    virtual void OrdenarEnParalelo() {}
};

// Data-source texts ("DSN=name; UID=...; PWD=...") resolved to registered
// sources. The text holds a password: it is parsed here and never kept,
// logged or shown. One registry is a service of the pool (platform/servicios.h):
// the wiring registers it with the program's connection as the default source.
class RegistroFuentes {
public:
    static constexpr char kServicio[] = "fuentes de datos del motor";
    // Registers a source under a DSN name (compared without regard to case).
    void Registrar(const QString& dsn, std::shared_ptr<FuenteDatos> fuente);
    // The source used when the text names no registered DSN (the program's
    // own open connection).
    void RegistrarPredeterminada(std::shared_ptr<FuenteDatos> fuente);
    void Quitar(const QString& dsn);
    void Limpiar();
    // The source for a data-source text; null when none applies.
    std::shared_ptr<FuenteDatos> Resolver(const QString& cadenaConexion) const;
    // The DSN name of a data-source text ("" when it has none).
    static QString NombreDsn(const QString& cadenaConexion);
private:
    std::map<QString, std::shared_ptr<FuenteDatos>> fuentes_;
    std::shared_ptr<FuenteDatos> predeterminada_;
};

}  // namespace rpt
