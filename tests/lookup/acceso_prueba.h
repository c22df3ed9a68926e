#pragma once
// A lookup data source over a private SQLite database of the database layer, recording what the
// dialogs send back (statements run, programs started, error dialogs).

#include "data/servicios.h"
#include "lookup/acceso_consultas.h"
#include "platform/database.h"

#include <QMap>
#include <QStringList>
#include <optional>

class AccesoPrueba : public lookup::AccesoConsultas {
public:
    AccesoPrueba();
    ~AccesoPrueba() override;

    void Sql(const QString& sentencia);  // runs fixture SQL, fails the test on error
    std::unique_ptr<lookup::CursorConsulta> Abrir(const QString& sql) override;
    bool Ejecutar(const QString& sql, QString* error) override;
    QString Literal(const QString& valor) override { return lookup::LiteralTexto(valor); }
    QString Usuario() override { return usuario; }
    QString ConnString() override { return QStringLiteral("Provider=SQLOLEDB;Data Source=sqlite"); }
    QString CarpetaPrograma() override { return carpeta; }
    int TratamientoErrores(const rt::ErrorEjecucion& e, const QString& rutina) override {
        errores << rutina + QStringLiteral(": ") + e.Description;
        return respuestaError;
    }
    void MenuExes(const QString& programa, const QString& parametro) override { programas << programa + QLatin1Char('|') + parametro; }

    QString usuario = QStringLiteral("OPERADOR");
    QMap<QString, QString> cfg;                 // settings the lookups read, keys upper-case (" " when missing)
    QString carpeta;
    QStringList abiertas, ejecutadas, errores, programas;
    int respuestaError = 3;
    db::Connection cnn;                         // SQLite file in `carpeta`

private:
    // In the pool's place while the object lives, with settings read from `cfg`.
    std::optional<servicios::Sustituto<lookup::AccesoConsultas>> enUso_;
    std::optional<servicios::Sustituto<data::Ajustes>> ajustes_;
};
