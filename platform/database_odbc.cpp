// ODBC backend: SQL Server through FreeTDS, Oracle through the site's driver,
// both by Qt's QODBC driver over unixODBC. The text is sent as the program
// wrote it (the server speaks SQL Server's dialect; Oracle rewriting belongs to
// the data-access object).
#include "platform/database_backends.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace db {

namespace {

QAtomicInt contadorOdbc;

// ODBC error -> the platform's numbers, from the native number SQL Server
// reports or, for other drivers, from the message.
Error ErrorOdbc(const QSqlError& e, const QString& sentencia) {
    Error r;
    r.Source = QStringLiteral("ODBC");
    const QString texto = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    bool ok = false;
    const long nativo = e.nativeErrorCode().toLong(&ok);
    r.NativeError = ok ? nativo : 0;
    static const QRegularExpression estado(QStringLiteral("\\b([0-9A-Z]{5})\\b"));
    const auto m = estado.match(e.nativeErrorCode());
    if (!ok && m.hasMatch()) r.SQLState = m.captured(1);
    auto contiene = [&](const char* s) { return texto.contains(QLatin1String(s), Qt::CaseInsensitive); };
    auto conSentencia = [&](const QString& d) { return sentencia.isEmpty() ? d : QStringLiteral("%1 en la sentencia: %2").arg(d, sentencia.trimmed()); };
    if (r.NativeError == 2627 || r.NativeError == 2601 || contiene("UNIQUE constraint") || contiene("duplicate key") || contiene("PRIMARY KEY must be unique")) {
        r.Number = err::Integridad;
        if (r.NativeError != 2601) r.NativeError = err::NativoDuplicado;
        r.SQLState = QStringLiteral("23000");
        r.Description = texto;
    } else if (r.NativeError == 547 || contiene("FOREIGN KEY constraint") || contiene("CHECK constraint")) {
        r.Number = err::Integridad;
        r.NativeError = err::NativoRestriccion;
        r.SQLState = QStringLiteral("23000");
        r.Description = texto;
    } else if (r.NativeError == 515 || contiene("NOT NULL constraint")) {
        r.Number = err::Integridad;
        r.NativeError = err::NativoNulo;
        r.SQLState = QStringLiteral("23000");
        r.Description = texto;
    } else if (r.NativeError == 8152) {
        r.Number = -2147217833;
        r.SQLState = QStringLiteral("22001");
        r.Description = texto;
    } else if (r.NativeError == 208 || r.NativeError == 942 || contiene("no such table") || contiene("Invalid object name")) {
        r.Number = err::TablaInexistente;
        r.SQLState = QStringLiteral("42S02");
        if (!r.NativeError || r.NativeError < 100) r.NativeError = err::NativoSinTabla;
        r.Description = conSentencia(texto);
    } else if (r.NativeError == 102 || r.NativeError == 156 || r.NativeError == 170 || r.NativeError == 207 || r.NativeError == 900 ||
               contiene("syntax error") || contiene("Incorrect syntax") || contiene("no such column") || contiene("Invalid column name")) {
        r.Number = err::ErrorSintaxis;
        r.SQLState = QStringLiteral("42000");
        if (!r.NativeError || r.NativeError < 100) r.NativeError = err::NativoSintaxis;
        r.Description = conSentencia(texto);
    } else if (e.type() == QSqlError::StatementError && !contiene("link") && !contiene("connection")) {
        r.Number = err::ErrorSintaxis;
        r.SQLState = QStringLiteral("42000");
        r.Description = conSentencia(texto);
    } else {
        // the link or the server: the lost-connection sign once it is in Errors
        r.Number = err::Fallo;
        if (r.SQLState.isEmpty()) r.SQLState = QStringLiteral("08S01");
        r.Description = texto;
    }
    return r;
}

int TipoAdo(const QSqlField& f) {
    switch (f.metaType().id()) {
        case QMetaType::Int: case QMetaType::UInt: return adInteger;
        case QMetaType::Short: case QMetaType::UShort: return adSmallInt;
        case QMetaType::LongLong: case QMetaType::ULongLong: return adBigInt;
        case QMetaType::Double: case QMetaType::Float: return adDouble;
        case QMetaType::Bool: return adBoolean;
        case QMetaType::QDate: case QMetaType::QDateTime: return adDBTimeStamp;
        case QMetaType::QByteArray: return adLongVarBinary;
        default: return f.length() > 0 && f.length() < 8000 ? adVarWChar : adLongVarWChar;
    }
}

class BackendOdbc : public ConexionBackend {
public:
    explicit BackendOdbc(TipoBackend tipo) : tipo_(tipo), dialecto_(CrearDialecto(tipo)) {}
    ~BackendOdbc() override { Soltar(); }

    TipoBackend Tipo() const override { return tipo_; }
    const Dialecto& Dialect() const override { return *dialecto_; }

    void Abrir(const CadenaConexion& c, const QString& usuario, const QString& clave) override {
        Soltar();
        QString odbc;
        if (c.Tiene("Driver") || c.Tiene("DSN")) odbc = CadenaOdbcDirecta(c, usuario, clave);
        else if (tipo_ == TipoBackend::Oracle) odbc = CadenaOdbcOracle(c, usuario, clave);
        else odbc = CadenaOdbcSqlServer(c, usuario, clave);
        catalogo_ = c.Valor({"Database", "Initial Catalog", "DBQ", "Data Source"}).trimmed();
        directo_ = c.Tiene("Driver") || c.Tiene("DSN");
        // A SQLite file reached through ODBC speaks SQLite: same translation and dialect.
        if (directo_ && (c.Valor("Driver").contains(QLatin1String("sqlite"), Qt::CaseInsensitive) ||
                         c.Valor("DSN").contains(QLatin1String("sqlite"), Qt::CaseInsensitive))) {
            tipo_ = TipoBackend::SQLite;
            dialecto_ = CrearDialecto(tipo_);
        }
        nombre_ = QStringLiteral("db-layer-odbc-%1").arg(contadorOdbc.fetchAndAddRelaxed(1));
        QSqlDatabase base = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), nombre_);
        base.setDatabaseName(odbc);
        if (tiempoConexion_ > 0) base.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(tiempoConexion_));
        if (!base.open()) {
            Error e = ErrorOdbc(base.lastError(), QString());
            e.Number = err::Fallo;   // an open that fails is never a statement error
            base = QSqlDatabase();
            Soltar();
            throw ErrorDe(e);
        }
        nivel_ = 0;
    }

    void Cerrar() override { Soltar(); }
    bool Abierta() const override { return !nombre_.isEmpty() && Base().isOpen(); }
    void TiempoConexion(int segundos) override { tiempoConexion_ = segundos; }

    Resultado Ejecutar(const QString& sql, int) override {
        if (tipo_ != TipoBackend::SQLite) return Correr(sql, nullptr);
        Resultado total;
        bool hayAfectados = false;
        long afectados = 0;
        for (const auto& s : TraducirSQLite(sql)) {
            switch (s.clase) {
                case SentenciaTraducida::Iniciar: IniciarTransaccion(); continue;
                case SentenciaTraducida::Confirmar: ConfirmarTransaccion(); continue;
                case SentenciaTraducida::Deshacer: DeshacerTransaccion(); continue;
                case SentenciaTraducida::Normal: break;
            }
            Resultado r = Correr(s.texto, nullptr, s.original);
            if (r.ConFilas) {
                if (!total.ConFilas) total = std::move(r);
            } else if (r.RegistrosAfectados >= 0) {
                hayAfectados = true;
                afectados += r.RegistrosAfectados;
            }
        }
        total.RegistrosAfectados = hayAfectados ? afectados : -1;
        return total;
    }
    Resultado EjecutarParametros(const QString& sql, const QVector<QVariant>& p) override { return Correr(sql, &p); }

    void IniciarTransaccion() override {
        if (nivel_ == 0) {
            QSqlDatabase b = Base();
            if (!b.transaction()) throw ErrorDe(ErrorOdbc(b.lastError(), QString()));
        }
        ++nivel_;
    }
    void ConfirmarTransaccion() override {
        if (nivel_ == 0)
            throw ErrorDe(Error{err::ErrorSintaxis, QStringLiteral("La solicitud COMMIT TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."),
                                QStringLiteral("25000"), 3902, QStringLiteral("ODBC")});
        if (nivel_ == 1) {
            QSqlDatabase b = Base();
            if (!b.commit()) throw ErrorDe(ErrorOdbc(b.lastError(), QString()));
        }
        --nivel_;
    }
    void DeshacerTransaccion() override {
        if (nivel_ == 0)
            throw ErrorDe(Error{err::ErrorSintaxis, QStringLiteral("La solicitud ROLLBACK TRANSACTION no tiene la correspondiente BEGIN TRANSACTION."),
                                QStringLiteral("25000"), 3903, QStringLiteral("ODBC")});
        QSqlDatabase b = Base();
        nivel_ = 0;
        if (!b.rollback()) throw ErrorDe(ErrorOdbc(b.lastError(), QString()));
    }

    QVector<Tabla> Tablas() override {
        QSqlDatabase b = Base();
        QVector<Tabla> r;
        for (const QString& t : b.tables(QSql::Tables)) r.push_back({t, QStringLiteral("TABLE")});
        for (const QString& t : b.tables(QSql::Views)) r.push_back({t, QStringLiteral("VIEW")});
        return r;
    }

    QVector<ColumnaEsquema> Columnas(const QString& tabla) override {
        QSqlDatabase b = Base();
        const QSqlRecord rec = b.record(tabla);
        const QSqlIndex pk = b.primaryIndex(tabla);
        QVector<ColumnaEsquema> r;
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            ColumnaEsquema c;
            c.Nombre = f.name();
            c.Tipo = TipoAdo(f);
            c.Tamano = f.length();
            c.Nulos = f.requiredStatus() != QSqlField::Required;
            c.Clave = pk.contains(f.name());
            c.AutoIncremento = f.isAutoValue();
            r.push_back(c);
        }
        return r;
    }

    QVariant UltimaIdentidad() override {
        for (const char* sql : {"SELECT @@IDENTITY", "SELECT last_insert_rowid()"}) {
            QSqlQuery q(Base());
            if (q.exec(QString::fromLatin1(sql)) && q.next()) {
                const QVariant v = q.value(0);
                if (v.isNull()) return rt::Null();
                bool ok = false;
                const qlonglong n = v.toLongLong(&ok);
                return ok ? (n >= INT_MIN && n <= INT_MAX ? QVariant(int(n)) : QVariant(n)) : v;
            }
        }
        return rt::Null();
    }

    QString Catalogo() const override {
        if (tipo_ == TipoBackend::SqlServer && !directo_) {
            QSqlQuery q(Base());
            if (q.exec(QStringLiteral("SELECT DB_NAME()")) && q.next()) return q.value(0).toString();
        }
        return catalogo_;
    }
    void CambiarCatalogo(const QString& nombre) override {
        if (tipo_ != TipoBackend::SqlServer || nombre.trimmed().isEmpty()) return;
        QSqlQuery q(Base());
        const QString sql = QStringLiteral("USE ") + dialecto_->CitarNombre(nombre.trimmed());
        if (!q.exec(sql)) {
            if (directo_) return;   // a driver without catalogues: nothing to change
            throw ErrorDe(ErrorOdbc(q.lastError(), sql));
        }
        catalogo_ = nombre.trimmed();
    }

private:
    QSqlDatabase Base() const { return QSqlDatabase::database(nombre_, false); }

    Resultado Correr(const QString& sql, const QVector<QVariant>* p, const QString& original = QString()) {
        if (nombre_.isEmpty())
            throw ErrorDe(Error{err::Fallo, QStringLiteral("La conexión con la base de datos no está abierta."), QStringLiteral("08003"), 0, QStringLiteral("ODBC")});
        QSqlQuery q(Base());
        q.setForwardOnly(true);
        bool ok;
        if (p) {
            ok = q.prepare(sql);
            if (ok) {
                for (int i = 0; i < p->size(); ++i) {
                    const QVariant& v = (*p)[i];
                    q.addBindValue(rt::IsEmpty(v) || rt::IsNull(v) ? QVariant(QMetaType(QMetaType::QString)) : v);
                }
                ok = q.exec();
            }
        } else {
            ok = q.exec(sql);
        }
        if (!ok) throw ErrorDe(ErrorOdbc(q.lastError(), original.isEmpty() ? sql : original));
        Resultado r;
        if (q.isSelect()) {
            r.ConFilas = true;
            const QSqlRecord rec = q.record();
            const int nc = rec.count();
            for (int i = 0; i < nc; ++i) {
                const QSqlField f = rec.field(i);
                Columna c;
                c.Nombre = f.name();
                c.Tipo = TipoAdo(f);
                c.Tamano = f.length() > 0 ? f.length() : 0;
                c.Tabla = f.tableName();
                const int nul = c.Tabla.indexOf(QChar(0));   // some drivers pad the name
                if (nul >= 0) c.Tabla.truncate(nul);
                c.Tabla = c.Tabla.trimmed();
                c.AutoIncremento = f.isAutoValue();
                r.Columnas << c;
            }
            while (q.next()) {
                for (int i = 0; i < nc; ++i) {
                    const QVariant v = q.value(i);
                    r.Valores.append(v.isNull() ? rt::Null() : v);
                }
            }
        } else {
            r.RegistrosAfectados = q.numRowsAffected();
        }
        return r;
    }

    void Soltar() {
        if (!nombre_.isEmpty()) {
            {
                QSqlDatabase b = QSqlDatabase::database(nombre_, false);
                b.close();
            }
            QSqlDatabase::removeDatabase(nombre_);
            nombre_.clear();
        }
        nivel_ = 0;
    }

    TipoBackend tipo_;
    std::unique_ptr<Dialecto> dialecto_;
    QString nombre_;
    QString catalogo_;
    long nivel_ = 0;
    bool directo_ = false;
    int tiempoConexion_ = 15;
};

}  // namespace

std::unique_ptr<ConexionBackend> CrearBackendOdbc(TipoBackend tipo) { return std::make_unique<BackendOdbc>(tipo); }

}  // namespace db
