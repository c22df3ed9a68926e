#include "platform/report_engine/fuente_datos.h"

#include "platform/runtime.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace rpt {

QString FuenteDatos::SoloFecha(const QString& expresion) const {
    return QStringLiteral("substr(%1,1,10)").arg(expresion);
}

namespace {

bool esIdentificador(const QString& s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

class CursorSql : public CursorDatos {
public:
    explicit CursorSql(QSqlQuery q) : q_(std::move(q)) {
        const QSqlRecord r = q_.record();
        for (int i = 0; i < r.count(); ++i) columnas_ << r.fieldName(i);
    }
    QStringList Columnas() const override { return columnas_; }
    bool Siguiente(QVariantList& fila) override {
        if (!q_.next()) {
            if (q_.lastError().isValid() && q_.lastError().type() != QSqlError::NoError)
                throw rt::ErrorEjecucion(rt::err::Fallo, QStringLiteral("Error al leer los datos del reporte: ") + q_.lastError().text(),
                                         QStringLiteral("MotorReportes"));
            return false;
        }
        const int n = columnas_.size();
        fila.resize(n);
        for (int i = 0; i < n; ++i) fila[i] = q_.value(i);
        return true;
    }
private:
    QSqlQuery q_;
    QStringList columnas_;
};

}  // namespace

FuenteSql::FuenteSql(QString nombreConexion) : conexion_(std::move(nombreConexion)) {}

std::unique_ptr<CursorDatos> FuenteSql::Consultar(const QString& sql, const QVariantList& parametros) {
    QSqlDatabase db = QSqlDatabase::database(conexion_, false);
    if (!db.isValid() || (!db.isOpen() && !db.open()))
        throw rt::ErrorEjecucion(rt::err::ConexionNoUsable, QStringLiteral("La conexión de datos del reporte no está abierta."),
                                 QStringLiteral("MotorReportes"));
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw rt::ErrorEjecucion(rt::err::ErrorSintaxis, QStringLiteral("La consulta del reporte no es válida: ") + q.lastError().text(),
                                 QStringLiteral("MotorReportes"));
    for (int i = 0; i < parametros.size(); ++i) {
        QVariant v = parametros[i];
        if (sqlite) {
            if (v.metaType().id() == QMetaType::QDate) v = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
            else if (v.metaType().id() == QMetaType::QDateTime) v = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        q.bindValue(i, v);
    }
    if (!q.exec())
        throw rt::ErrorEjecucion(rt::err::Fallo, QStringLiteral("Error al leer los datos del reporte: ") + q.lastError().text(),
                                 QStringLiteral("MotorReportes"));
    return std::make_unique<CursorSql>(std::move(q));
}

QStringList FuenteSql::ColumnasDe(const QString& vista) {
    if (!esIdentificador(vista)) return {};
    QSqlDatabase db = QSqlDatabase::database(conexion_, false);
    if (!db.isValid() || (!db.isOpen() && !db.open())) return {};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(vista))) return {};
    QStringList out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) out << r.fieldName(i);
    return out;
}

QString FuenteSql::SoloFecha(const QString& expresion) const {
    QSqlDatabase db = QSqlDatabase::database(conexion_, false);
    if (db.isValid() && db.driverName() != QLatin1String("QSQLITE"))
        return QStringLiteral("CAST(%1 AS DATE)").arg(expresion);
    return FuenteDatos::SoloFecha(expresion);
}

RegistroFuentes& RegistroFuentes::Instancia() {
    static RegistroFuentes r;
    return r;
}

void RegistroFuentes::Registrar(const QString& dsn, std::shared_ptr<FuenteDatos> fuente) {
    fuentes_[dsn.trimmed().toCaseFolded()] = std::move(fuente);
}

void RegistroFuentes::RegistrarPredeterminada(std::shared_ptr<FuenteDatos> fuente) { predeterminada_ = std::move(fuente); }

void RegistroFuentes::Quitar(const QString& dsn) { fuentes_.erase(dsn.trimmed().toCaseFolded()); }

void RegistroFuentes::Limpiar() {
    fuentes_.clear();
    predeterminada_.reset();
}

QString RegistroFuentes::NombreDsn(const QString& cadenaConexion) {
    const QStringList partes = cadenaConexion.split(QLatin1Char(';'));
    for (const QString& p : partes) {
        const int igual = p.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        if (p.left(igual).trimmed().compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0) return p.mid(igual + 1).trimmed();
    }
    return QString();
}

std::shared_ptr<FuenteDatos> RegistroFuentes::Resolver(const QString& cadenaConexion) const {
    const QString dsn = NombreDsn(cadenaConexion).toCaseFolded();
    if (!dsn.isEmpty()) {
        auto it = fuentes_.find(dsn);
        if (it != fuentes_.end()) return it->second;
    }
    return predeterminada_;
}

}  // namespace rpt
