// The dialects: how each backend takes the program's SQL text.
#include "platform/database_estado_conexion.h"

namespace db {

QVector<SentenciaTraducida> Dialecto::Preparar(const QString& sql, const EsColumnaFecha&) const {
    // The server speaks the program's dialect: the text goes as written.
    SentenciaTraducida s;
    // This default gives one statement; the date-column test is ignored because nothing is
    // translated.
    s.texto = sql;
    s.original = sql;
    return {s};
}

namespace {

// Emits T-SQL forms; the program's SQL text reaches this server unchanged through the base
// Preparar.
class DialectoSqlServer : public Dialecto {
public:
    TipoBackend Tipo() const override { return TipoBackend::SqlServer; }
    QString LiteralFecha(const QDateTime& f, bool conHora) const override {
        // Uses the ISO form with "T" when the time is included and the compact yyyyMMdd form
        // otherwise; SQL Server reads both regardless of its language setting.
        return conHora ? QLatin1Char('\'') + f.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('\'')
                       : QLatin1Char('\'') + f.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('\'');
    }
    QString SoloFecha(const QString& e) const override { return QStringLiteral("CAST(%1 AS DATE)").arg(e); }
    QString Concatenar(const QStringList& e) const override { return QLatin1Char('(') + e.join(QLatin1String(" + ")) + QLatin1Char(')'); }
    QString UltimaIdentidad() const override { return QStringLiteral("@@IDENTITY"); }
    QString CitarNombre(const QString& n) const override {
        QString t = n;
        // A "]" inside the name is doubled so that it does not close the brackets: a]b becomes
        // [a]]b].
        t.replace(QLatin1String("]"), QLatin1String("]]"));
        return QLatin1Char('[') + t + QLatin1Char(']');
    }
    QString Longitud() const override { return QStringLiteral("LEN"); }
    QString SiNulo() const override { return QStringLiteral("ISNULL"); }
    QString Ahora() const override { return QStringLiteral("GETDATE()"); }
    QString Posicion(const QString& texto, const QString& buscado) const override {
        // CHARINDEX takes the text being sought first, so the arguments are swapped compared with
        // INSTR below.
        return QStringLiteral("CHARINDEX(%1, %2)").arg(buscado, texto);
    }
    // Style 103 reads day/month/year text.
    QString FechaDeTexto(const QString& t) const override { return QStringLiteral("CONVERT(DATETIME, %1, 103)").arg(t); }
    QString ConsultaCatalogo() const override { return QStringLiteral("SELECT DB_NAME()"); }
    QString CadenaOdbc(const CadenaConexion& c, const QString& usuario, const QString& clave) const override {
        return CadenaOdbcSqlServer(c, usuario, clave);
    }
    // Switches the catalogue with USE and a bracketed name.
    QString CambioCatalogo(const QString& nombre) const override { return QStringLiteral("USE ") + CitarNombre(nombre); }
};

// Holds the forms shared by Oracle and SQLite: "||" concatenation, double-quoted names with inner
// quotes doubled, and LENGTH.
class DialectoComillas : public Dialecto {
public:
    QString Concatenar(const QStringList& e) const override { return QLatin1Char('(') + e.join(QLatin1String(" || ")) + QLatin1Char(')'); }
    QString CitarNombre(const QString& n) const override {
        QString t = n;
        t.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + t + QLatin1Char('"');
    }
    QString Longitud() const override { return QStringLiteral("LENGTH"); }
};

class DialectoOracle : public DialectoComillas {
public:
    TipoBackend Tipo() const override { return TipoBackend::Oracle; }
    QString LiteralFecha(const QDateTime& f, bool conHora) const override {
        // Oracle gets TO_DATE with an explicit mask, so the literal does not depend on the
        // session's date format.
        return conHora ? QStringLiteral("TO_DATE('%1','YYYY-MM-DD HH24:MI:SS')").arg(f.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                       : QStringLiteral("TO_DATE('%1','YYYY-MM-DD')").arg(f.toString(QStringLiteral("yyyy-MM-dd")));
    }
    // TRUNC on a date drops the time of day.
    QString SoloFecha(const QString& e) const override { return QStringLiteral("TRUNC(%1)").arg(e); }
    // The backend treats this empty expression as having no identity and returns Null.
    QString UltimaIdentidad() const override { return QString(); }  // sequences; no per-connection identity
    QString SiNulo() const override { return QStringLiteral("NVL"); }
    QString FechaDeTexto(const QString& t) const override { return QStringLiteral("TO_DATE(%1, 'DD/MM/YYYY')").arg(t); }
    QString Ahora() const override { return QStringLiteral("SYSDATE"); }
    QString Posicion(const QString& texto, const QString& buscado) const override {
        return QStringLiteral("INSTR(%1, %2)").arg(texto, buscado);
    }
    bool ReescrituraOracle() const override { return true; }
    QString CadenaOdbc(const CadenaConexion& c, const QString& usuario, const QString& clave) const override {
        return CadenaOdbcOracle(c, usuario, clave);
    }
};

// Serves both SQLite and Access, since both are SQLite files, and reports the kind it was built
// for. propias_ tells whether the layer's CI collation and FN_FECHA are available.
class DialectoSQLite : public DialectoComillas {
public:
    DialectoSQLite(TipoBackend tipo, bool propias) : tipo_(tipo), propias_(propias) {}
    TipoBackend Tipo() const override { return tipo_; }
    // Dates are stored as ISO text with the time, so day-only values compare well.
    QString LiteralFecha(const QDateTime& f, bool conHora) const override {
        // A day-only value becomes midnight, so it is written as "yyyy-MM-dd 00:00:00" and matches
        // stored values of the same text shape.
        const QDateTime v = conHora ? f : QDateTime(f.date(), QTime(0, 0));
        return QLatin1Char('\'') + v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('\'');
    }
    // The first ten characters of the stored text are its "yyyy-MM-dd" part.
    QString SoloFecha(const QString& e) const override { return QStringLiteral("substr(%1,1,10)").arg(e); }
    QVariant ValorParametro(const QVariant& v) const override {
        // Date parameters are turned into the same text forms the literals use, so that bound
        // values compare with stored text the same way literals do.
        if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return v;
    }
    QString UltimaIdentidad() const override { return QStringLiteral("last_insert_rowid()"); }
    QString SiNulo() const override { return QStringLiteral("IFNULL"); }
    QString Ahora() const override { return QStringLiteral("datetime('now','localtime')"); }
    // Day-month-year text needs the layer's FN_FECHA; without it there is no
    // sound form (SQLite's datetime() reads ISO text only).
    QString FechaDeTexto(const QString& t) const override { return propias_ ? QStringLiteral("FN_FECHA(%1)").arg(t) : QString(); }
    QString Posicion(const QString& texto, const QString& buscado) const override {
        return QStringLiteral("INSTR(%1, %2)").arg(texto, buscado);
    }
    // Without the layer's CI collation SQLite's own NOCASE is the nearest: it
    // folds ASCII letters only and keeps trailing blanks.
    QString Intercalacion() const override { return propias_ ? QStringLiteral("CI") : QStringLiteral("NOCASE"); }
    QVector<SentenciaTraducida> Preparar(const QString& sql, const EsColumnaFecha& esFecha) const override {
        // The program's text is translated by TraducirSQLite and may come back as several
        // statements.
        return TraducirSQLite(sql, *this, esFecha);
    }
    bool BaseEnArchivo() const override { return true; }

private:
    TipoBackend tipo_;
    bool propias_;
};

}  // namespace

// Access gets the SQLite dialect but keeps Access as its reported kind. The return after the
// switch covers values outside the listed enumerators.
std::unique_ptr<Dialecto> CrearDialecto(TipoBackend tipo, bool funcionesPropias) {
    switch (tipo) {
        case TipoBackend::SqlServer: return std::make_unique<DialectoSqlServer>();
        case TipoBackend::Oracle: return std::make_unique<DialectoOracle>();
        case TipoBackend::SQLite:
        case TipoBackend::Access: return std::make_unique<DialectoSQLite>(tipo, funcionesPropias);  // a SQLite file
    }
    return std::make_unique<DialectoSqlServer>();
}

}  // namespace db
