#pragma once
// A scriptable database backend for tests: records every statement, parameter
// list, transaction call and records-affected value, answers statements with
// scripted rows, and injects failures (lost connection, 3705, 3219, native 8152).
//
//   auto base = std::make_shared<prueba::BaseFalsa>();
//   prueba::UsarBaseFalsa uso(base);          // every Connection::Open gets it
//   base->Responder("FROM TA_CONFIGURACION", prueba::BaseFalsa::Filas({"Valor"}, {{"X"}}));
//   base->PerderConexion();                   // next Execute / Recordset::Open fails
//   ... base->registro.sentencias ...

#include "platform/database.h"
#include "platform/database_backend.h"
#include "platform/servicios.h"

#include <QRegularExpression>
#include <QStringList>
#include <deque>
#include <memory>

namespace prueba {

struct RegistroBD {
    QStringList sentencias;                   // every statement sent, in order (texts and parameterised)
    QVector<QVector<QVariant>> parametros;    // parameters of each statement (empty for plain texts)
    QStringList transacciones;                // "BeginTrans", "CommitTrans", "RollbackTrans"
    QVector<long> afectados;                  // records-affected value returned for each statement
    QStringList cadenas;                      // connection strings opened
    QStringList usuarios;                     // user of each open
    int aperturas = 0;
    int cierres = 0;
};

class BaseFalsa {
public:
    BaseFalsa() : registro(std::make_shared<RegistroBD>()) {}

    std::shared_ptr<RegistroBD> registro;
    db::TipoBackend tipo = db::TipoBackend::SqlServer;
    QString catalogo = QStringLiteral("DEMO");
    long afectadosPorDefecto = 0;             // for statements without a scripted answer
    QVector<db::ConexionBackend::Tabla> tablas;
    QHash<QString, QVector<db::ConexionBackend::ColumnaEsquema>> columnas;   // by upper-case table name
    QVariant ultimaIdentidad = rt::Null();

    // Statements that match the pattern (regular expression, case-insensitive)
    // get this result; the answer added last is tried first.
    void Responder(const QString& patron, db::Resultado r);
    // The same with a records-affected value and no rows.
    void ResponderAfectados(const QString& patron, long afectados);

    // Failure injection: the next `veces` operations of kind `op` throw `e`;
    // with a negative number the error also goes into Connection::Errors.
    // Operacion::Ejecutar covers every statement: Execute and Recordset::Open.
    void FallarEn(db::Operacion op, const rt::ErrorEjecucion& e, int veces = 1);
    void FallarEn(db::Operacion op, const QVector<db::Error>& entradas, int veces = 1);
    // -2147467259 with an entry in Errors (SQL state 08S01): the lost-connection sign.
    void PerderConexion(db::Operacion op = db::Operacion::Ejecutar, int veces = 1);
    // 3705 on the next Open ("already open").
    void YaAbierta(int veces = 1);
    // 3219 on the next Recordset::Close (a pending edit).
    void EdicionPendiente(int veces = 1);
    // Native 8152 "would be truncated": as a failure of the next Execute, or
    // (aviso = true) as a warning left in Errors by a statement that succeeds.
    void Truncado(bool aviso = false);
    // Native 2627 duplicate key / 547 constraint as failures of the next Execute.
    void Duplicado();
    void Restriccion();

    // Builds a result with rows; column types are guessed from the first row.
    static db::Resultado Filas(const QStringList& columnas, const QVector<QVariantList>& filas);

    // Used by the backend.
    struct Falla { db::Operacion op; QVector<db::Error> entradas; rt::ErrorEjecucion error; bool proveedor; int veces; };
    std::deque<Falla> fallas;
    struct Respuesta { QRegularExpression patron; db::Resultado r; };
    QVector<Respuesta> respuestas;
    QVector<db::Error> avisosPendientes;
};

// A backend factory made of a function, to put in the pool's place with
// servicios::Sustituto<db::FabricaBackends>.
class FabricaDe final : public db::FabricaBackends {
public:
    using Funcion = std::function<std::unique_ptr<db::ConexionBackend>(const db::CadenaConexion&)>;
    explicit FabricaDe(Funcion f) : f_(std::move(f)) {}
    std::unique_ptr<db::ConexionBackend> Crear(const db::CadenaConexion& c) override { return f_(c); }
private:
    Funcion f_;
};

// Makes every Connection::Open use the fake while it lives (restores the factory after).
class UsarBaseFalsa {
public:
    explicit UsarBaseFalsa(std::shared_ptr<BaseFalsa> base);
private:
    servicios::Sustituto<db::FabricaBackends> sustituto_;
};

// A backend bound to a BaseFalsa (also usable directly).
std::unique_ptr<db::ConexionBackend> CrearBackendFalso(std::shared_ptr<BaseFalsa> base);

}  // namespace prueba
