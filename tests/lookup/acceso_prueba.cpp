#include "acceso_prueba.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The SQL Server text the lookups write, as SQLite runs it.
QString aSqlite(QString s) {
    s.replace(QRegularExpression(QStringLiteral("with\\s*\\(\\s*nolock\\s*\\)"), QRegularExpression::CaseInsensitiveOption), QString());
    static const QRegularExpression top(QStringLiteral("^\\s*select\\s+top\\s+(\\d+)\\s"), QRegularExpression::CaseInsensitiveOption);
    const auto m = top.match(s);
    if (m.hasMatch()) {
        const QString n = m.captured(1);
        s = QStringLiteral("SELECT ") + s.mid(m.capturedEnd()) + QStringLiteral(" LIMIT ") + n;
    }
    return s;
}

class CursorPrueba : public lookup::CursorConsulta {
public:
    CursorPrueba(QSqlQuery q, const QMap<QString, int>& tamanos) : q_(std::move(q)) {
        const QSqlRecord r = q_.record();
        for (int i = 0; i < r.count(); ++i) {
            lookup::CampoConsulta c;
            c.nombre = r.fieldName(i);
            c.tamano = tamanos.value(c.nombre.toUpper(), 20);
            const auto t = r.field(i).metaType().id();
            if (t == QMetaType::Double) c.tipo = 131;
            else if (t == QMetaType::Int || t == QMetaType::LongLong) { c.tipo = 3; c.tamano = tamanos.value(c.nombre.toUpper(), 4); }
            campos_ << c;
        }
        fin_ = !q_.next();
    }
    const QVector<lookup::CampoConsulta>& Campos() const override { return campos_; }
    bool Fin() const override { return fin_; }
    void Siguiente() override { fin_ = !q_.next(); }
    QVariant Valor(int i) const override {
        const QVariant v = q_.value(i);
        return v.isNull() ? rt::Null() : v;
    }

private:
    QSqlQuery q_;
    QVector<lookup::CampoConsulta> campos_;
    bool fin_ = true;
};

}  // namespace

AccesoPrueba::AccesoPrueba() {
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QUuid::createUuid().toString());
    db.setDatabaseName(QStringLiteral(":memory:"));
    EXPECT_TRUE(db.open());
    carpeta = QDir::tempPath() + QStringLiteral("/lookup_") + QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('/');
    QDir().mkpath(carpeta);
    lookup::FijarAcceso(this);
}

AccesoPrueba::~AccesoPrueba() {
    lookup::FijarAcceso(nullptr);
    const QString nombre = db.connectionName();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(nombre);
    QDir(carpeta).removeRecursively();
}

void AccesoPrueba::Sql(const QString& sentencia) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sentencia)) << sentencia.toStdString() << " : " << q.lastError().text().toStdString();
}

std::unique_ptr<lookup::CursorConsulta> AccesoPrueba::Abrir(const QString& sql) {
    abiertas << sql;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(aSqlite(sql)))
        throw rt::ErrorEjecucion(rt::err::ErrorSintaxis, q.lastError().text() + QStringLiteral(" : ") + sql);
    return std::make_unique<CursorPrueba>(std::move(q), tamanos);
}

void AccesoPrueba::Ejecutar(const QString& sql) {
    ejecutadas << sql;
    QSqlQuery q(db);
    q.exec(aSqlite(sql));
}
