#pragma once
// A small database of the demo schema with rows for the two voucher views the
// pending-deliveries templates read, registered as the report engine's data source.

#include "platform/database.h"
#include "platform/database_backend.h"
#include "platform/report_engine/fuente_conexion.h"
#include "platform/report_engine/fuente_datos.h"
#include "support/demo_database.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/report_engine/salidas.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace prueba {

inline const QString kDsn = QStringLiteral("DSN=Repartos; UID=sa; PWD=Secreto123");

inline void Ejecutar(QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
}

// The columns of mv_cpte that the fixture's rows give, in their order.
inline const QString kColumnasCpte = QStringLiteral(
    "(TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, FechaEstInicio, Cuenta, chofer, UNEGOCIO, EstadoReparto, Importe, Bultos)");

inline void CargarDatos(QSqlDatabase& db) {
    Ejecutar(db, QStringLiteral("INSERT INTO ma_choferes (CODIGO, Apellido) VALUES ('5   ', 'Pérez Juan'), ('12  ', 'Gómez María')"));
    Ejecutar(db, QStringLiteral(
        "INSERT INTO vt_clientes (CODIGO, RAZON_SOCIAL, DOMICILIO, LOCALIDAD, TELEFONO) VALUES "
        "('C001', 'Almacén Don José', 'Av. San Martín 1234', 'Rosario', '341-4445566'),"
        "('C150', 'D''Angelo Hnos.', 'Belgrano 55', 'Funes', '341-4930000'),"
        "('C300', 'Kiosco El Sol', 'Mitre 900', 'Rosario', '')"));
    // TC, id, complement, date, committed date, account, driver, unit, state, amount, packages
    Ejecutar(db, QStringLiteral("INSERT INTO mv_cpte ") + kColumnasCpte + QStringLiteral(" VALUES "
        "('FC  ', '000100001234A', 0, '2024-05-20 00:00:00', '2024-05-30 09:00:00', 'C001', '5   ', '1   ', 'PENDIENTE', 1500.5, 3),"
        "('FC  ', '000100001235A', 0, '2024-05-21 00:00:00', '2024-05-31 18:00:00', 'C150', '5   ', '1   ', 'PENDIENTE', 2000, 2),"
        "('RM  ', '000200000077R', 0, '2024-05-22 00:00:00', '2024-05-31 08:30:00', 'C300', '12  ', '1   ', 'PENDIENTE', 320.25, 1),"
        "('FC  ', '000100001236A', 0, '2024-05-22 00:00:00', '2024-06-01 10:00:00', 'C001', '12  ', '1   ', 'PENDIENTE', 999.99, 5),"
        "('FC  ', '000100001237B', 0, '2024-05-22 00:00:00', '2024-05-30 11:00:00', 'C300', '5   ', '1   ', 'ENTREGADO', 450, 1)"));
    Ejecutar(db, QStringLiteral(
        "INSERT INTO mv_cpteitems (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Item, Articulo, Descripcion, Cantidad, Unidad, "
        "PrecioUnitario, Importe) VALUES "
        "('FC  ', '000100001234A', 0, 1, 'ART-001', 'Harina 000 x 25 kg', 10, 'BOL', 100.05, 1000.5),"
        "('FC  ', '000100001234A', 0, 2, 'ART-002', 'Azúcar x 50 kg', 5, 'BOL', 100, 500),"
        "('FC  ', '000100001235A', 0, 1, 'ART-001', 'Harina 000 x 25 kg', 20, 'BOL', 100, 2000),"
        "('RM  ', '000200000077R', 0, 1, 'ART-003', 'Aceite x 5 l', 12.5, 'BID', 25.62, 320.25),"
        "('FC  ', '000100001236A', 0, 1, 'ART-002', 'Azúcar x 50 kg', 7, 'BOL', 142.855, 999.99),"
        "('FC  ', '000100001237B', 0, 1, 'ART-001', 'Harina 000 x 25 kg', 4, 'BOL', 112.5, 450)"));
}

// A database file of the demo schema with the fixture's rows, read by the
// engine through the program's own data source (the database layer's
// connection) registered under the DSN "Repartos". Db() is a plain Qt
// connection to the same file, with the database layer's collation, for the
// tests' own fixture statements.
class BaseReportes {
public:
    explicit BaseReportes(const QString& conexion = QStringLiteral("reportes_prueba")) : conexion_(conexion) {
        const QString ruta = dir_.filePath(QStringLiteral("repartos.db"));
        EXPECT_FALSE(CrearBaseDemo(ruta).isEmpty());
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion_);
        db_.setDatabaseName(ruta);
        EXPECT_TRUE(db_.open());
        db::RegistrarFuncionesSQLite(*static_cast<sqlite3* const*>(db_.driver()->handle().data()));
        CargarDatos(db_);
        cnn_.Open(QStringLiteral("Server=sqlite;Database=") + ruta);
        fuente_ = std::make_shared<rpt::FuenteConexion>(cnn_);
        servicios::De<rpt::RegistroFuentes>().Registrar(QStringLiteral("Repartos"), fuente_);
    }
    ~BaseReportes() {
        servicios::De<rpt::RegistroFuentes>().Limpiar();
        cnn_.Close();
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(conexion_);
    }
    QSqlDatabase& Db() { return db_; }
    QString Carpeta() const { return dir_.path(); }
    std::shared_ptr<rpt::FuenteDatos> Fuente() const { return fuente_; }
private:
    QTemporaryDir dir_;
    QString conexion_;
    QSqlDatabase db_;
    db::Connection cnn_;
    std::shared_ptr<rpt::FuenteDatos> fuente_;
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
