/*
 * Gives each receipt-line test a fresh database file in a temporary folder, loaded from the demo
 * schema, the receipt fixture and the test's own SQL, then opened as the program-wide database.
 * Abre also sets the workstation key and the two-decimal setting that the receipt code reads.
 * Filas and T read back the lines written to AUX_MV_CPTE, and TearDown undoes the global changes
 * so later tests start clean.
 */
#pragma once
// A small receipt database built from the demo schema plus a fixture, opened as
// the program-wide database object, with this workstation's key and the
// settings' two decimals.

#include "core/globales.h"
#include "core/inicio.h"
#include "data/db_dll.h"
#include "platform/runtime.h"
#include "support/base_global.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace prueba {

// Accounts, banks, voucher kinds and the documents the receipts apply.
inline const char* kBaseRecibos = R"(
INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL) VALUES ('C001', 'Almacén Sur'), ('P001', 'Aserradero Norte'), ('P002', 'Otro proveedor');
INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, IMPUTABLE, CONFIDENCIAL, CodigoOpcional, MedioDePago, TipoVista) VALUES
 ('1.1.01.001', 'Caja en pesos', 1, 0, 'CAJA', 'EF', NULL),
 ('1.1.01.010', ' Banco Nación ', 1, 0, NULL, 'ch ', 'BC'),
 ('1.1.01.011', 'Banco Santa Fe', 1, 0, NULL, 'DB', 'BC'),
 ('1.1.01.030', 'Tarjetas', 1, 0, NULL, 'TJ', NULL),
 ('1.1.01.040', 'Tarjeta del banco', 1, 0, NULL, 'TJ', 'BC'),
 ('1.1.03.001', 'Deudores por ventas', 1, 0, NULL, NULL, NULL),
 ('1.1.03.003', 'Cheques de terceros', 1, 0, 'CHT', 'CH', NULL),
 ('1.1.04.002', 'Retención IVA', 1, 0, NULL, 'RI', NULL),
 ('1.1.04.006', 'Retención Ganancias', 1, 0, NULL, 'RG', NULL),
 ('1.1.04.007', 'Retención IIBB', 1, 0, NULL, 'RB', NULL),
 ('1.1.04.008', 'Retención SUSS', 1, 0, NULL, 'RO', NULL),
 ('1.1.04.009', 'Retención municipal', 1, 0, NULL, 'RO', NULL),
 ('5.4.01.004', 'Descuentos otorgados', 1, 0, NULL, NULL, NULL);
INSERT INTO TA_BANCOS (IDBANCO, DESCRIPCION) VALUES ('011', 'Banco de la Nación Argentina');
INSERT INTO TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES ('FC  ', 'Factura', 'VENTAS'), ('FCC ', 'Factura de compra', ' compras ');
INSERT INTO MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, Fecha, Cuenta, Importe) VALUES
 ('FC  ', '000100000010A', 0, '2026-11-03 00:00:00', 'C001', 1000),
 ('FC  ', '000100000011A', 0, '2026-11-04 00:00:00', 'C001', 500);
)";

// One row of AUX_MV_CPTE: column name (upper case) to value.
using FilaAux = QMap<QString, QVariant>;

class BaseRecibos : public ::testing::Test {
protected:
    // Abre may be called several times in one test; each call deletes the previous file so the
    // data starts over. An ASSERT failure here only returns from Abre, so the calling test keeps
    // running.
    void Abre(const QString& extra, bool conBase = true) {
        ruta_ = QDir(dir_.path()).filePath(QStringLiteral("recibos.db"));
        QFile::remove(ruta_);
        // The fixture runs first and `extra` after it, so `extra` can UPDATE or DROP fixture
        // objects; with conBase false only `extra` is loaded. The test requires a non-empty result
        // from CrearBaseDemo.
        ASSERT_FALSE(CrearBaseDemo(ruta_, (conBase ? QString::fromUtf8(kBaseRecibos) : QString()) + extra).isEmpty());
        ASSERT_TRUE(ConectaBaseGlobal(ruta_));
        // Must match the default `usuario` of Filas, or the test would read another workstation's
        // lines.
        core::gSeccionIni = QStringLiteral("PC-CAJA|OPER1");
        core::gCantidadDecimales = QStringLiteral("2");
    }
    // A test that changes the decimal and thousands separators relies on RestablecerRegional here,
    // or later tests would format amounts with its separators.
    void TearDown() override {
        DesconectaBaseGlobal();
        core::gCantidadDecimales = QStringLiteral(" ");
        rt::RestablecerRegional();
    }
    // The statement's result is not checked.
    void Sql(const QString& s) { data::gBaseDatos().Cnn().Execute(s); }
    // The workstation's rows in the order they were written.
    std::vector<FilaAux> Filas(const QString& usuario = QStringLiteral("PC-CAJA|OPER1")) {
        std::vector<FilaAux> r;
        auto rs = data::gBaseDatos().Cnn().Execute(QStringLiteral("SELECT * FROM AUX_MV_CPTE WHERE USUARIO = '") + usuario +
                                             QStringLiteral("' ORDER BY ID"));
        // A closed recordset gives an empty list instead of being read.
        if (rs->State() == db::adStateClosed) return r;
        for (; !rs->Eof(); rs->MoveNext()) {
            FilaAux f;
            for (int i = 0; i < rs->Fields().Count(); ++i)
                f[rs->Fields().Item(i).Name().toUpper()] = rs->Fields().Item(i).Value();
            r.push_back(f);
        }
        return r;
    }
    // NULL, a missing column and an invalid value all come back as QString(); a test that must
    // tell NULL apart checks rt::IsNull on the raw value.
    static QString T(const FilaAux& f, const char* c) {
        const QVariant v = f.value(QString::fromLatin1(c));
        return rt::IsNull(v) || !v.isValid() ? QString() : v.toString();
    }

    // Owns the folder for the fixture's lifetime, so the database file goes away with it.
    QTemporaryDir dir_;
    QString ruta_;
};

}  // namespace prueba
