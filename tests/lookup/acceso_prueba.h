#pragma once
// A lookup data source over a private SQLite database of the database layer, recording what the
// dialogs send back (statements run, programs started, error dialogs).

#include "lookup/acceso_consultas.h"
#include "platform/database.h"

#include <QMap>
#include <QStringList>

class AccesoPrueba : public lookup::AccesoConsultas {
public:
    AccesoPrueba();
    ~AccesoPrueba() override;

    void Sql(const QString& sentencia);  // runs fixture SQL, fails the test on error
    std::unique_ptr<lookup::CursorConsulta> Abrir(const QString& sql) override;
    bool Ejecutar(const QString& sql, QString* error) override;
    QString Literal(const QString& valor) override { return lookup::LiteralTexto(valor); }
    QString Usuario() override { return usuario; }
    QString Cfg(const QString& clave) override { return cfg.contains(clave.toUpper()) ? cfg.value(clave.toUpper()) : QStringLiteral(" "); }
    QString ConnString() override { return QStringLiteral("Provider=SQLOLEDB;Data Source=sqlite"); }
    QString CarpetaPrograma() override { return carpeta; }
    int TratamientoErrores(const rt::ErrorEjecucion& e, const QString& rutina) override {
        errores << rutina + QStringLiteral(": ") + e.Description;
        return respuestaError;
    }
    void MenuExes(const QString& programa, const QString& parametro) override { programas << programa + QLatin1Char('|') + parametro; }

    QString usuario = QStringLiteral("OPERADOR");
    QMap<QString, QString> cfg;                 // keys upper-case
    QString carpeta;
    QStringList abiertas, ejecutadas, errores, programas;
    int respuestaError = 3;
    db::Connection cnn;                         // SQLite file in `carpeta`
};
