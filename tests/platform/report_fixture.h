#pragma once
// A small SQLite database with the two voucher views the pending-deliveries
// templates read, registered as the report engine's data source.

#include "platform/report_engine/fuente_datos.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/report_engine/salidas.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace prueba {

inline const QString kDsn = QStringLiteral("DSN=Repartos; UID=sa; PWD=Secreto123");

inline void Ejecutar(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
}

// Tables and views as the demo schema declares them (dates as ISO text).
inline void CrearEsquema(QSqlDatabase& db) {
    Ejecutar(db, QStringLiteral(
        "CREATE TABLE mv_cpte (TC TEXT, IDCOMPROBANTE TEXT, IDCOMPLEMENTO INTEGER, Fecha TEXT, FechaEstInicio TEXT, "
        "Cuenta TEXT COLLATE NOCASE, chofer TEXT, UNEGOCIO TEXT, EstadoReparto TEXT, Importe REAL, Bultos INTEGER)"));
    Ejecutar(db, QStringLiteral("CREATE TABLE vt_clientes (codigo TEXT, RazonSocial TEXT, Domicilio TEXT, Localidad TEXT, Telefono TEXT)"));
    Ejecutar(db, QStringLiteral("CREATE TABLE ma_choferes (CODIGO TEXT, Apellido TEXT)"));
    Ejecutar(db, QStringLiteral(
        "CREATE TABLE mv_cpteitems (TC TEXT, IDCOMPROBANTE TEXT, IDCOMPLEMENTO INTEGER, Item INTEGER, Articulo TEXT, "
        "Descripcion TEXT, Cantidad REAL, Unidad TEXT, PrecioUnitario REAL, Importe REAL)"));
    Ejecutar(db, QStringLiteral(
        "CREATE VIEW v_mv_cpte AS SELECT c.TC, c.IDCOMPROBANTE, c.IDCOMPLEMENTO, c.Fecha, c.FechaEstInicio, c.Cuenta, "
        "k.RazonSocial, k.Domicilio, k.Localidad, k.Telefono, c.chofer, ch.Apellido AS NombreChofer, c.UNEGOCIO, "
        "c.EstadoReparto, c.Importe, c.Bultos FROM mv_cpte c LEFT JOIN vt_clientes k ON k.codigo = c.Cuenta "
        "LEFT JOIN ma_choferes ch ON ch.CODIGO = c.chofer"));
    Ejecutar(db, QStringLiteral(
        "CREATE VIEW v_mv_cpteitems AS SELECT i.TC, i.IDCOMPROBANTE, i.IDCOMPLEMENTO, i.Item, i.Articulo, i.Descripcion, "
        "i.Cantidad, i.Unidad, i.PrecioUnitario, i.Importe, c.chofer, c.FechaEstInicio, c.Cuenta, k.RazonSocial, c.EstadoReparto "
        "FROM mv_cpteitems i JOIN mv_cpte c ON c.TC = i.TC AND c.IDCOMPROBANTE = i.IDCOMPROBANTE AND c.IDCOMPLEMENTO = i.IDCOMPLEMENTO "
        "LEFT JOIN vt_clientes k ON k.codigo = c.Cuenta"));
}

inline void CargarDatos(QSqlDatabase& db) {
    Ejecutar(db, QStringLiteral("INSERT INTO ma_choferes VALUES ('5   ', 'Pérez Juan'), ('12  ', 'Gómez María')"));
    Ejecutar(db, QStringLiteral(
        "INSERT INTO vt_clientes VALUES "
        "('C001', 'Almacén Don José', 'Av. San Martín 1234', 'Rosario', '341-4445566'),"
        "('C150', 'D''Angelo Hnos.', 'Belgrano 55', 'Funes', '341-4930000'),"
        "('C300', 'Kiosco El Sol', 'Mitre 900', 'Rosario', '')"));
    // TC, id, complement, date, committed date, account, driver, unit, state, amount, packages
    Ejecutar(db, QStringLiteral(
        "INSERT INTO mv_cpte VALUES "
        "('FC  ', '000100001234A', 0, '2024-05-20 00:00:00', '2024-05-30 09:00:00', 'C001', '5   ', '1   ', 'PENDIENTE', 1500.5, 3),"
        "('FC  ', '000100001235A', 0, '2024-05-21 00:00:00', '2024-05-31 18:00:00', 'C150', '5   ', '1   ', 'PENDIENTE', 2000, 2),"
        "('RM  ', '000200000077R', 0, '2024-05-22 00:00:00', '2024-05-31 08:30:00', 'C300', '12  ', '1   ', 'PENDIENTE', 320.25, 1),"
        "('FC  ', '000100001236A', 0, '2024-05-22 00:00:00', '2024-06-01 10:00:00', 'C001', '12  ', '1   ', 'PENDIENTE', 999.99, 5),"
        "('FC  ', '000100001237B', 0, '2024-05-22 00:00:00', '2024-05-30 11:00:00', 'C300', '5   ', '1   ', 'ENTREGADO', 450, 1)"));
    Ejecutar(db, QStringLiteral(
        "INSERT INTO mv_cpteitems VALUES "
        "('FC  ', '000100001234A', 0, 1, 'ART-001', 'Harina 000 x 25 kg', 10, 'BOL', 100.05, 1000.5),"
        "('FC  ', '000100001234A', 0, 2, 'ART-002', 'Azúcar x 50 kg', 5, 'BOL', 100, 500),"
        "('FC  ', '000100001235A', 0, 1, 'ART-001', 'Harina 000 x 25 kg', 20, 'BOL', 100, 2000),"
        "('RM  ', '000200000077R', 0, 1, 'ART-003', 'Aceite x 5 l', 12.5, 'BID', 25.62, 320.25),"
        "('FC  ', '000100001236A', 0, 1, 'ART-002', 'Azúcar x 50 kg', 7, 'BOL', 142.855, 999.99),"
        "('FC  ', '000100001237B', 0, 1, 'ART-001', 'Harina 000 x 25 kg', 4, 'BOL', 112.5, 450)"));
}

// A database file with the fixture, open under a connection name and
// registered with the engine under the DSN "Repartos".
class BaseReportes {
public:
    explicit BaseReportes(const QString& conexion = QStringLiteral("reportes_prueba")) : conexion_(conexion) {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion_);
        db_.setDatabaseName(dir_.filePath(QStringLiteral("repartos.db")));
        EXPECT_TRUE(db_.open());
        CrearEsquema(db_);
        CargarDatos(db_);
        fuente_ = std::make_shared<rpt::FuenteSql>(conexion_);
        rpt::RegistroFuentes::Instancia().Registrar(QStringLiteral("Repartos"), fuente_);
    }
    ~BaseReportes() {
        rpt::RegistroFuentes::Instancia().Limpiar();
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(conexion_);
    }
    QSqlDatabase& Db() { return db_; }
    QString Carpeta() const { return dir_.path(); }
    std::shared_ptr<rpt::FuenteSql> Fuente() const { return fuente_; }
private:
    QTemporaryDir dir_;
    QString conexion_;
    QSqlDatabase db_;
    std::shared_ptr<rpt::FuenteSql> fuente_;
};

// The text of a PDF, page by page, by pdftotext.
inline QStringList PaginasPdf(const QString& ruta) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), ruta, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    QStringList paginas = texto.split(QChar(0x0c));
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty()) paginas.removeLast();
    return paginas;
}

// Collapses runs of blanks so that column positions do not matter.
inline QString Simple(const QString& s) { return QString(s).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" ")); }

// An engine set to the demo report folder, without message boxes.
inline void PrepararMotor(MotorReportes& m) {
    m.CarpetaPrograma = QStringLiteral(REPARTOS_SOURCE_DIR "/demo");
    m.MostrarErrores = false;
    m.AsignaFormulas({});
}

// A document of one empty A4 page (preview windows without a print).
inline std::shared_ptr<rpt::Documento> PaginaA4() {
    auto doc = std::make_shared<rpt::Documento>();
    doc->info.titulo = QStringLiteral("Prueba");
    doc->info.pagina = QSizeF(595.3, 841.9);
    doc->paginas.emplace_back();
    return doc;
}

inline QStringList FormulasEmpresa() {
    return {QStringLiteral("NombreEmpresa = 'Distribuidora D'Alessandro S.A.'"), QStringLiteral("Telefono = '0341-4567890'"),
            QStringLiteral("Direccion = 'Córdoba 1452 3º B'"), QStringLiteral("Localidad = 'Rosario'")};
}

}  // namespace prueba
