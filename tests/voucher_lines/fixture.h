/*
 * Every test gets a fresh SQLite file under REPARTOS_TEST_DIR/lineas, numbered by a static
 * counter. Crea builds that file from the shared master rows plus the test's SQL and connects the
 * global database to it, so Crea must run before Genera or the readers. Genera runs the generator
 * for one voucher; Filas and Columna read the AUX_MV_CPTE rows back as text. TearDown swaps in an
 * unconnected connection and clears the global state, so no test sees another's database. Cpte
 * builds MV_CPTE inserts that refer to the master client.
 */
#pragma once
// A demo-schema database with a few vouchers written by each test, and the
// program-wide database object connected to it.

#include <QDir>
#include <QString>
#include <QStringList>
#include <QVector>
#include <gtest/gtest.h>

#include "core/configuracion.h"
#include "support/base_global.h"
#include "app/cableado.h"
#include "core/globales.h"
#include "core/inicio.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "support/demo_database.h"
#include "voucher_lines/lineas_comprobante.h"

// Lets googletest print QString values in quotes in failure messages instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace prueba_lineas {

// SetUp installs this as the workstation key, and the generator tests expect it in USUARIO on
// every row.
inline const QString kClave = QStringLiteral("PC-PRUEBA|OPERADOR");

// Clients and articles the vouchers refer to.
inline const char* kMaestros =
    "INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL, CUIT) VALUES ('000001', 'Corralón Pérez S.A.', '30-71111111-1');\n"
    "INSERT INTO MA_ARTICULOS (CODIGO, DESCRIPCION, UNIDAD, PRECIO, CodigoArtProveedor) VALUES "
    "('ART0001', 'Tirante pino 2x4', 'UN', 100, 'PRV-77'), ('ART0002', 'Cemento x 50 kg', 'BOL', 50, NULL), "
    "('ART''03', 'Clavo O''Brien', 'KG', 10, 'PRV-03');\n";

// Derived fixtures must call SetUp and TearDown of this class, because the global database
// connection and the core flags are shared by the whole program.
class BaseLineas : public ::testing::Test {
protected:
    void SetUp() override {
        carpeta = qEnvironmentVariable("REPARTOS_TEST_DIR") + QStringLiteral("/lineas");
        QDir().mkpath(carpeta);
        // The counter is static and grows across every test in the process, so no test reopens
        // another test's database file.
        ruta = carpeta + QStringLiteral("/lineas_%1.db").arg(++contador_);
        core::gSeccionIni = kClave;
        core::gMaderera = false;
    }
    void TearDown() override {
        data::DB_Dll& g = data::gBaseDatos();
        // A new, unconnected Connection replaces the one used by the test; the open flag and
        // connection details are cleared with it.
        g.gCnn = std::make_shared<db::Connection>();
        g.gOpenFlag = false;
        g.gServidor.clear();
        g.gDBName.clear();
        g.gUsuario.clear();
        core::gSeccionIni.clear();
        core::gMaderera = false;
        app::CableaPrograma();
    }

    // Builds the database with the fixture's rows and connects to it.
    void Crea(const QString& sql) {
        // kMaestros goes first so that client 000001, which Cpte refers to, and the articles exist
        // before the vouchers are inserted.
        prueba::CrearBaseDemo(ruta, QString::fromUtf8(kMaestros) + sql);
        ASSERT_TRUE(prueba::ConectaBaseGlobal(ruta, {.validaAdmin = true, .muestraError = false}));
    }

    // Rows of a query, each as its values' texts (Null as "<NULL>").
    QVector<QStringList> Filas(const QString& sql) {
        QVector<QStringList> r;
        auto rs = data::gBaseDatos().Cnn().Execute(sql);
        // A statement that returns no open recordset, such as DELETE, yields an empty vector.
        if (rs->State() != db::adStateOpen) return r;
        while (!rs->Eof()) {
            QStringList f;
            for (int i = 0; i < rs->Fields().Count(); ++i) {
                const QVariant v = rs->Fields().Item(i).Value();
                // NULL becomes "<NULL>", so tests can tell it apart from an empty string.
                f << (rt::IsNull(v) ? QStringLiteral("<NULL>") : rt::CStr(v));
            }
            r.append(f);
            rs->MoveNext();
        }
        return r;
    }
    // One column of the workstation's rows of a voucher, in ID order.
    QStringList Columna(const QString& columna, const QString& id, const QString& condicion = QString()) {
        QStringList r;
        // condicion is appended raw, so it must start with AND; rows are not filtered by
        // workstation and come back in generation order.
        for (const auto& f : Filas(QStringLiteral("SELECT %1 FROM AUX_MV_CPTE WHERE IDCOMPROBANTE = '%2' %3 ORDER BY ID")
                                       .arg(columna, id, condicion)))
            r << f[0];
        return r;
    }

    // The single-voucher call of the mailing operation.
    void Genera(QString tc, const QString& id, qint16 lineas = 3, const QString& idTarea = QString(), bool noBorrar = false) {
        // The 13-character id is split into 4, 8 and 1 characters: "000100000010A" gives "0001",
        // "00000010" and "A". tc is a copy, so the generator's in-place padding (see the list
        // test) does not reach the caller.
        voucher_lines::GeneraAuxiliarComprobantes(tc, id.left(4), id.mid(4, 8), id.mid(12, 1), QStringLiteral("0"), lineas, QString(),
                                   QString(), QString(), QString(), QString(), QString(), idTarea, noBorrar);
    }

    // carpeta is the per-run folder; ruta is this test's database file inside it.
    QString carpeta, ruta;
    static inline int contador_ = 0;
};

// A voucher row of MV_CPTE (complement 0).
inline QString Cpte(const QString& tc, const QString& id, double importe, const QString& extra = QString(),
                    const QString& valoresExtra = QString()) {
    // tc is padded to four characters and the amount gets two decimals. Cpte("FC", id, 10.5,
    // "Moneda", "'2   '") inserts ('FC  ', id, 0, date, '000001', 10.50, '2   ') with the Moneda
    // column appended.
    return QStringLiteral("INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, Cuenta, Importe%1) VALUES "
                          "('%2', '%3', 0, '2026-12-16 10:00:00', '000001', %4%5);\n")
        .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra, tc.leftJustified(4), id, QString::number(importe, 'f', 2),
             valoresExtra.isEmpty() ? QString() : QStringLiteral(", ") + valoresExtra);
}

}  // namespace prueba_lineas
