// The batch runner over a scripted backend: warnings do not fail a batch, and
// every error of a failed batch reaches the operator.
#include "core/script.h"
#include "platform/dialogs.h"
#include "startup_fixture.h"
#include "support/fake_database.h"

using core::GActualizarDatoScript;

using prueba_inicio::BaseDePrueba;

namespace {

class BatchAvisos : public BaseDePrueba {
protected:
    void SetUp() override {
        BaseDePrueba::SetUp();
        falsa = std::make_shared<prueba::BaseFalsa>();
        // Installed before Conecta, so the connection opened by the fixture talks to the scripted
        // fake backend.
        uso = std::make_unique<prueba::UsarBaseFalsa>(falsa);
        Conecta();
    }
    void TearDown() override {
        // The databases are reset while the fake is still installed; only then is the installer
        // dropped.
        prueba_inicio::ReiniciaBases();
        uso.reset();
        BaseDePrueba::TearDown();
    }
    std::shared_ptr<prueba::BaseFalsa> falsa;
    std::unique_ptr<prueba::UsarBaseFalsa> uso;
};

}  // namespace

TEST_F(BatchAvisos, UnAvisoNoHaceFallarElLote) {
    // A pending notice with number 0 and SQLSTATE 01000: the batch must still commit and show no
    // box.
    falsa->avisosPendientes << db::Error{0, QStringLiteral("Se cambió el contexto de la base de datos a 'EMPRESA'."),
                                         QStringLiteral("01000"), 5701, QStringLiteral("SQL Server")};
    dlg::Respondedor r;
    // Outputs start at values the call has to overwrite.
    bool hayError = true;
    long numero = -1;
    QString sql, texto;
    GActualizarDatoScript({QStringLiteral("UPDATE T SET a = 1")}, hayError, numero, false, false, sql, texto, true);
    EXPECT_FALSE(hayError);
    EXPECT_EQ(numero, 0);
    EXPECT_TRUE(r.Cajas().empty());
    ASSERT_FALSE(falsa->registro->sentencias.isEmpty());
    // The commit is the last statement sent to the backend.
    EXPECT_EQ(falsa->registro->sentencias.last(), QStringLiteral("COMMIT TRANSACTION"));
}

TEST_F(BatchAvisos, TodosLosErroresLleganAlOperador) {
    // The execute step fails with four entries; the one with SQLSTATE 01000 is informational and
    // stays out of the text.
    falsa->FallarEn(db::Operacion::Ejecutar,
                    QVector<db::Error>{{db::err::Integridad, QStringLiteral("Infracción de la restricción PRIMARY KEY."),
                                        QStringLiteral("23000"), 2627, QStringLiteral("SQL Server")},
                                       {db::err::Integridad, QStringLiteral("Conflicto con la restricción FOREIGN KEY."),
                                        QStringLiteral("23000"), 547, QStringLiteral("SQL Server")},
                                       {db::err::Fallo, QStringLiteral("Se terminó la instrucción."),
                                        QStringLiteral("01000"), 3621, QStringLiteral("SQL Server")},
                                       {db::err::Fallo, QStringLiteral("Los datos se truncarían."),
                                        QStringLiteral("22001"), 8152, QStringLiteral("SQL Server")}});
    dlg::Respondedor r;
    bool hayError = false;
    long numero = 0;
    QString sql, texto;
    GActualizarDatoScript({QStringLiteral("INSERT INTO T (a) VALUES (1)")}, hayError, numero, false, false, sql, texto, true);
    EXPECT_TRUE(hayError);
    // The number returned is the first error's.
    EXPECT_EQ(numero, 2627);
    const auto cajas = r.CajasDe(QStringLiteral("MsgBox"));
    ASSERT_EQ(cajas.size(), 1u);
    EXPECT_EQ(cajas[0].texto, QStringLiteral("2627 : Infracción de la restricción PRIMARY KEY.\r\n"
                                             "547 : Conflicto con la restricción FOREIGN KEY.\r\n"
                                             "8152 : Los datos se truncarían.\r\n"));
    // The text returned is the same text the operator saw.
    EXPECT_EQ(texto, cajas[0].texto);
    // A failed batch is rolled back and never committed.
    EXPECT_TRUE(falsa->registro->sentencias.contains(QStringLiteral("ROLLBACK TRANSACTION")));
    EXPECT_FALSE(falsa->registro->sentencias.contains(QStringLiteral("COMMIT TRANSACTION")));
}
