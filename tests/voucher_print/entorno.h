/*
 * A gtest fixture and its recorder for the print tests. SetUp registers one SalidasGrabadas as
 * both the report service and the order printer, so prints, job ends and order tickets land in one
 * event list in the order they happened. A test then calls Abre with its own SQL, creates
 * templates with Plantilla, runs the code under test and reads salidas_->eventos and
 * salidas_->impresiones. Sql runs on the program-wide database, so it needs Abre first. TearDown
 * disconnects that database, clears the two globals set in SetUp and calls app::CableaPrograma
 * last.
 */
#pragma once
// A small demo-schema database opened as the program-wide database object, the
// workstation key "PC1|OPER", a report folder of its own and a recorder in
// place of the report engine and the order printer.

#include "app/cableado.h"
#include "core/globales.h"
#include "core/inicio.h"
#include "data/db_dll.h"
#include "platform/dialogs.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/runtime.h"
#include "support/base_global.h"
#include "support/demo_database.h"
#include "support/reportes_prueba.h"
#include "voucher_print/reportes.h"
#include "support/reportes_prueba.h"
#include "support/servicios_prueba.h"
#include "voucher_print/comandera.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

// gtest prints QString values through this overload in failure messages, as quoted text instead of
// raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace prueba_impresion {

// Records every print with its job, and the order tickets; prints nothing.
class SalidasGrabadas final : public prueba::ReportesInertes, public voucher_print::Comandera {
public:
    // One recorded call to Imprimir; formulas keeps the call's own list and formulasMotor the
    // job's, so a test can compare the two, and trabajo keeps the whole job.
    struct Impresion {
        QString reporte;
        QStringList orden;
        QString seleccion;
        QStringList formulas;      // the five of the call
        QStringList subreportes;
        QStringList formulasMotor; // the job's list
        int destino = 0;
        QString impresora, driver, puerto;
        rpt::TrabajoImpresion trabajo;
    };
    // With falla set it only fills error with number 20515 naming the report and returns false,
    // recording nothing; the fourth string argument is unnamed and ignored.
    bool Imprimir(const rpt::TrabajoImpresion& t, const QString& reporte, const QStringList& orden, const QString& seleccion,
                  const QString&, const QStringList& f, const QStringList& s, rt::ErrorEjecucion& error) override {
        if (falla) {
            error = rt::ErrorEjecucion(20515, QStringLiteral("No se encontró el Reporte: ") + reporte, QStringLiteral("MotorReportes"));
            return false;
        }
        // The braced values follow Impresion's field order, so adding or moving a field there must
        // be matched here.
        impresiones.push_back({reporte, orden, seleccion, f, s, t.formulas, t.destino, t.impresora, t.driver, t.puerto, t});
        // Only the file name is logged, not the folder, so event texts do not depend on the
        // temporary path.
        eventos << QStringLiteral("Imprimir ") + QFileInfo(reporte).fileName();
        return true;
    }
    // Job ends go into the same list as prints, which lets a test check that FinTrabajo follows
    // the last Imprimir.
    void FinTrabajo(int c) override { eventos << QStringLiteral("FinTrabajo %1").arg(c); }
    // carpeta is set in SetUp to the temporary report folder, ending in '/'.
    QString CarpetaReportes() const override { return carpeta; }
    void Imprime(const QString& TC, const QString& id, const QString& d, bool cocina, bool barra) override {
        eventos << QStringLiteral("Comandera %1 %2 %3 %4 %5").arg(TC, id, d).arg(cocina).arg(barra);
    }

    QString carpeta;
    // Set by a test to make every following Imprimir fail.
    bool falla = false;
    QStringList eventos;
    std::vector<Impresion> impresiones;
};

// Settings rows of the company the driver reads.
inline const char* kEmpresa = R"(
INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, ValorAux) VALUES
 ('DATOS', 'NOMBRE', 'Maderera D''Amico', ''), ('DATOS', 'CALLE', 'Av. Pellegrini', ''), ('DATOS', 'NUMERO', '1520', ''),
 ('DATOS', 'PISO', '', ''), ('DATOS', 'Departamento', '', ''), ('DATOS', 'LOCALIDAD', 'Rosario', ''),
 ('DATOS', 'CPOSTAL', 'S2000', ''), ('DATOS', 'TELEFONO', ' 448-2210 ', ''), ('DATOS', 'cuit', '30-71234567-4', ''),
 ('DATOS', 'CONDIVA', '1', ''), ('DATOS', 'PROVINCIA', 'Santa Fe', ''), ('DATOS', 'NROINGRESOSBRUTOS', '021-3', ''),
 ('DATOS', 'INICIOACTIVIDADES', '01/03/1998', '');
INSERT INTO TA_CONDIVA (Codigo, DESCRIPCION) VALUES ('1', 'Responsable Inscripto');
INSERT INTO TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES ('FC  ', 'Factura', 'VENTAS'), ('FCC ', 'Factura de compra', 'Compras'),
 ('AS  ', 'Asiento', 'CONTABLE'), ('STK5', 'Movimiento de stock', 'STOCK');
INSERT INTO VT_CLIENTES (CODIGO, RAZON_SOCIAL) VALUES ('C001', 'Almacén Sur');
)";

// Each test gets a fresh temporary directory, report folder and recorder.
class BaseImpresion : public ::testing::Test {
protected:
    // The workstation "PC1|OPER" of the print tables.
    prueba::ProcesoPropio proceso_;
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The trailing '/' lets tests append bare file names and replace carpeta_ with "<R>" in
        // results.
        carpeta_ = QDir(dir_.path()).filePath(QStringLiteral("reports")) + QLatin1Char('/');
        QDir().mkpath(carpeta_);
        salidas_ = std::make_shared<SalidasGrabadas>();
        salidas_->carpeta = carpeta_;
        servicios::Registra<rpt::ServicioReportes>(salidas_);
        servicios::Registra<voucher_print::Comandera>(salidas_);
        proceso_->equipo = QStringLiteral("PC1");
        proceso_->usuario = QStringLiteral("OPER");
        // These globals match proceso_'s equipo and usuario, so the workstation key is "PC1|OPER"
        // everywhere.
        core::gSeccionIni = QStringLiteral("PC1|OPER");
        core::gCadenaDSN = QStringLiteral("DSN=Demo");
    }
    void TearDown() override {
        prueba::DesconectaBaseGlobal();
        core::gSeccionIni.clear();
        core::gCadenaDSN.clear();
        app::CableaPrograma();
    }
    void Abre(const QString& extra) {
        // ++n_ gives each call a new file (impresion1.db, impresion2.db, …), so a second Abre in
        // one test never reuses a database. A failed ASSERT here returns only from Abre, not from
        // the test.
        const QString ruta = QDir(dir_.path()).filePath(QStringLiteral("impresion%1.db").arg(++n_));
        ASSERT_FALSE(prueba::CrearBaseDemo(ruta, QString::fromUtf8(kEmpresa) + extra).isEmpty());
        ASSERT_TRUE(prueba::ConectaBaseGlobal(ruta));
    }
    // An empty template file in the report folder (or at a path).
    QString Plantilla(const QString& nombre) {
        // A name with '/' is taken as a full path, so Plantilla(efc + "/RM-R.rpt") lands in that
        // folder, while "FC.RPT" goes to carpeta_ + "FC.RPT"; mkpath creates any missing parent
        // folder.
        const QString ruta = nombre.contains(QLatin1Char('/')) ? nombre : carpeta_ + nombre;
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write("{}");
        return ruta;
    }
    void Sql(const QString& s) { data::gBaseDatos().Cnn().Execute(s); }

    QTemporaryDir dir_;
    QString carpeta_;
    std::shared_ptr<SalidasGrabadas> salidas_;
    int n_ = 0;
};

}  // namespace prueba_impresion
