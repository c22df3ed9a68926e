// Oracle batches: which statements run, in which order, inside which
// transaction calls, and the summed counts.
#include "data/oracle_script.h"
#include "platform/database_backend.h"
#include "impresion.h"
#include "support/fake_database.h"

#include <gtest/gtest.h>
#include <optional>

using data::EjecutaScriptOracle, data::kSinResultadoOleDb;

namespace {

// Wraps the fake backend and writes statements and transaction calls into one
// ordered list; a statement holding `falla` is refused by the server.
class Grabadora : public db::ConexionBackend {
public:
    // eventos and falla belong to the fixture and must outlive the connection that owns this
    // object.
    Grabadora(std::unique_ptr<db::ConexionBackend> b, QStringList* eventos, QString* falla)
        : b_(std::move(b)), eventos_(eventos), falla_(falla) {}
    db::TipoBackend Tipo() const override { return b_->Tipo(); }
    const db::Dialecto& Dialect() const override { return b_->Dialect(); }
    void Abrir(const db::CadenaConexion& c, const QString& u, const QString& p) override { b_->Abrir(c, u, p); }
    void Cerrar() override { b_->Cerrar(); }
    bool Abierta() const override { return b_->Abierta(); }
    db::Resultado Ejecutar(const QString& sql, int t) override {
        *eventos_ << sql;
        if (!falla_->isEmpty() && sql.contains(*falla_))
            throw rt::ErrorEjecucion(db::err::TablaInexistente, QStringLiteral("ORA-00942: la tabla o vista no existe"));
        return b_->Ejecutar(sql, t);
    }
    db::Resultado EjecutarParametros(const QString& sql, const QVector<QVariant>& p) override {
        // Parameterised statements pass through unrecorded.
        return b_->EjecutarParametros(sql, p);
    }
    // The three transaction calls go into the same list as statements, by name, so their order
    // against the SQL can be checked.
    void IniciarTransaccion() override { *eventos_ << QStringLiteral("BeginTrans"); b_->IniciarTransaccion(); }
    void ConfirmarTransaccion() override { *eventos_ << QStringLiteral("CommitTrans"); b_->ConfirmarTransaccion(); }
    void DeshacerTransaccion() override { *eventos_ << QStringLiteral("RollbackTrans"); b_->DeshacerTransaccion(); }
    QVector<Tabla> Tablas() override { return b_->Tablas(); }
    QVector<ColumnaEsquema> Columnas(const QString& t) override { return b_->Columnas(t); }
    QVariant UltimaIdentidad() override { return b_->UltimaIdentidad(); }
    QString Catalogo() const override { return b_->Catalogo(); }
    void CambiarCatalogo(const QString& n) override { b_->CambiarCatalogo(n); }
    void Antes(db::Operacion op) override { b_->Antes(op); }

private:
    std::unique_ptr<db::ConexionBackend> b_;
    QStringList* eventos_;
    QString* falla_;
};

class ScriptOracle : public ::testing::Test {
protected:
    void SetUp() override {
        base->tipo = db::TipoBackend::Oracle;
        // A default count of -1 stands for an unknown count, so only statements given one with
        // ResponderAfectados add to afectados.
        base->afectadosPorDefecto = -1;
        // Every connection opened while fabrica is set gets the fake Oracle backend wrapped in a
        // Grabadora.
        fabrica.emplace(std::make_shared<prueba::FabricaDe>([this](const db::CadenaConexion&) {
            return std::make_unique<Grabadora>(prueba::CrearBackendFalso(base), &eventos, &falla);
        }));
        cnn.Open(QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=PROD;User ID=u;Password=p"));
    }
    void TearDown() override {
        // Ends the factory's substitution while cnn is still alive.
        fabrica.reset();
    }
    // afectados starts at `inicial` and each counted statement adds to it. EjecutaScriptOracle
    // takes sentencia by reference and leaves there whatever text it did not run; skipped
    // conditionals are logged as "rutina: mensaje". The return value covers only this run.
    QStringList Corre(QString texto, long inicial = 0) {
        eventos.clear();
        sentencia = std::move(texto);
        afectados = inicial;
        EjecutaScriptOracle(cnn, sentencia, afectados, [this](const QString& rutina, const QString& mensaje) {
            log << rutina + QStringLiteral(": ") + mensaje;
        });
        return eventos;
    }
    // Returns the run-time error number the batch raised, or 0 when it ran through.
    long Falla(QString texto) {
        try {
            Corre(std::move(texto));
        } catch (const rt::ErrorEjecucion& e) {
            return e.Number;
        }
        return 0;
    }

    std::shared_ptr<prueba::BaseFalsa> base = std::make_shared<prueba::BaseFalsa>();
    std::optional<servicios::Sustituto<db::FabricaBackends>> fabrica;
    db::Connection cnn;
    QStringList eventos, log;
    QString falla, sentencia;
    long afectados = 0;
};

// The text is cut before each keyword: the counts add 10 + 1 + 3 = 14, and a finished batch
// empties sentencia.
TEST_F(ScriptOracle, CortaEnLasPalabrasClaveYSumaLosRegistros) {
    base->ResponderAfectados(QStringLiteral("^INSERT"), 1);
    base->ResponderAfectados(QStringLiteral("^UPDATE"), 3);
    EXPECT_EQ(Corre(QStringLiteral("INSERT INTO T VALUES (1) UPDATE T SET a = 2"), 10),
              (QStringList{QStringLiteral("INSERT INTO T VALUES (1)"), QStringLiteral("UPDATE T SET a = 2")}));
    EXPECT_EQ(afectados, 14);
    EXPECT_EQ(sentencia, QString());

    // Text before the first keyword is no statement; an unknown count adds nothing.
    EXPECT_EQ(Corre(QStringLiteral("  -- alta\n DELETE FROM T WHERE a = 1\nCREATE TABLE X (a INT)")),
              (QStringList{QStringLiteral("DELETE FROM T WHERE a = 1"), QStringLiteral("CREATE TABLE X (a INT)")}));
    EXPECT_EQ(afectados, 0);
}

TEST_F(ScriptOracle, TransaccionDelEjecutorDeLotes) {
    // The batch-runner's shape: BEGIN TRANSACTION, CRs, one statement per line.
    EXPECT_EQ(Corre(QStringLiteral("BEGIN TRANSACTION \r\r\rINSERT INTO T VALUES ('01/02/2020')\rUPDATE [T] SET a = 1 "
                                   "WHERE b = ''\r")),
              (QStringList{QStringLiteral("BeginTrans"),
                           QStringLiteral("INSERT INTO T VALUES (TO_DATE('01/02/2020','DD/MM/YYYY'))"),
                           QStringLiteral("UPDATE \"T\" SET a = 1 WHERE b  IS NULL ")}));
    EXPECT_EQ(Corre(QStringLiteral("COMMIT TRANSACTION")), QStringList{QStringLiteral("CommitTrans")});
    // Transaction words match without regard to case.
    EXPECT_EQ(Corre(QStringLiteral("rollback transaction")), QStringList{QStringLiteral("RollbackTrans")});
    // The short TRANS form also maps to the transaction calls, in place within the statement list.
    EXPECT_EQ(Corre(QStringLiteral("BEGIN TRANS UPDATE T SET a = 1 COMMIT TRANS")),
              (QStringList{QStringLiteral("BeginTrans"), QStringLiteral("UPDATE T SET a = 1"), QStringLiteral("CommitTrans")}));
    // A transaction word on a line of its own is still the transaction call.
    EXPECT_EQ(Corre(QStringLiteral("UPDATE T SET a = 1\nCOMMIT\n")),
              (QStringList{QStringLiteral("UPDATE T SET a = 1"), QStringLiteral("CommitTrans")}));
}

TEST_F(ScriptOracle, LimpiezaDeGoYNocount) {
    // SET NOCOUNT ON and GO are removed whether on their own line or inline, in any case and with
    // tabs between the words.
    EXPECT_EQ(Corre(QStringLiteral("SET NOCOUNT ON\r\nUPDATE T SET a = 1\r\nGO\r\nDELETE FROM T WHERE b = 2 GO "
                                   "DROP TABLE X\nGO")),
              (QStringList{QStringLiteral("UPDATE T SET a = 1"), QStringLiteral("DELETE FROM T WHERE b = 2"),
                           QStringLiteral("DROP TABLE X")}));
    EXPECT_EQ(Corre(QStringLiteral("UPDATE T SET a = 1 set  nocount\ton")), QStringList{QStringLiteral("UPDATE T SET a = 1")});
}

TEST_F(ScriptOracle, SentenciaCondicionadaSeOmiteConSuCondicion) {
    // The guarded INSERT is skipped along with its condition and logged once under
    // EjecutaScriptOracle with the skipped text. The UPDATE after it still runs.
    EXPECT_EQ(Corre(QStringLiteral("IF NOT EXISTS (SELECT 1 FROM T WHERE a = 1) INSERT INTO T VALUES (1) "
                                   "UPDATE U SET b = 2")),
              QStringList{QStringLiteral("UPDATE U SET b = 2")});
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("EjecutaScriptOracle: ")));
    EXPECT_TRUE(log[0].endsWith(QStringLiteral("IF NOT EXISTS (SELECT 1 FROM T WHERE a = 1) INSERT INTO T VALUES (1)")))
        << log[0].toStdString();

    log.clear();  // a block, an ELSE branch, and a guarded statement that is no keyword
    // The whole BEGIN…END block is skipped as one, with the CASE…END inside it. The ELSE branch
    // goes too, and a guarded EXEC runs to the next keyword, DROP. That makes three skipped
    // conditionals and three log lines.
    EXPECT_EQ(Corre(QStringLiteral("IF NOT EXISTS (SELECT 1 FROM T) BEGIN INSERT INTO T VALUES (1) UPDATE T SET a = "
                                   "CASE WHEN b = 1 THEN 2 ELSE 3 END END DELETE FROM U WHERE x = 1 "
                                   "IF NOT EXISTS (SELECT 1 FROM V) INSERT INTO V VALUES (1) ELSE UPDATE V SET c = 1 "
                                   "IF NOT EXISTS (SELECT 1 FROM W) EXEC Alta DROP TABLE Y")),
              (QStringList{QStringLiteral("DELETE FROM U WHERE x = 1"), QStringLiteral("DROP TABLE Y")}));
    EXPECT_EQ(log.size(), 3);

    // IF EXISTS is sent to the server as it stands.
    EXPECT_EQ(Corre(QStringLiteral("IF EXISTS (SELECT 1 FROM T) DELETE FROM T")),
              (QStringList{QStringLiteral("IF EXISTS (SELECT 1 FROM T)"), QStringLiteral("DELETE FROM T")}));
}

TEST_F(ScriptOracle, SinPalabraClaveCorreComoUnaSentencia) {
    base->ResponderAfectados(QStringLiteral("^MERGE"), 2);
    // With no keyword, the text runs as one statement: TOP 1 is rewritten to a ROWNUM limit, and
    // the unknown count keeps afectados at 5.
    EXPECT_EQ(Corre(QStringLiteral("SELECT TOP 1 * FROM T"), 5),
              QStringList{QStringLiteral("SELECT  * FROM T  WHERE ROWNUM <= 1  ")});
    EXPECT_EQ(afectados, 5);
    // Outer blanks are trimmed and MERGE's count of 2 is added to 0.
    EXPECT_EQ(Corre(QStringLiteral(" MERGE INTO T USING U ON (T.a = U.a) WHEN MATCHED THEN DO NOTHING ")),
              QStringList{QStringLiteral("MERGE INTO T USING U ON (T.a = U.a) WHEN MATCHED THEN DO NOTHING")});
    EXPECT_EQ(afectados, 2);
    // Text made only of GO or SET NOCOUNT ON runs nothing.
    EXPECT_EQ(Corre(QStringLiteral(" \r\n GO \r\n")), QStringList{});
    EXPECT_EQ(Corre(QStringLiteral("SET NOCOUNT ON")), QStringList{});
}

TEST_F(ScriptOracle, NoCortaDentroDeLiteralesNiDeNombres) {
    // Keywords inside a quoted literal, or inside names such as FechaCommit and Reinsert, do not
    // split the statement.
    EXPECT_EQ(Corre(QStringLiteral("UPDATE T SET x = 'DELETE ME\r\nCOMMIT', FechaCommit = NULL, Reinsert = 1")),
              QStringList{QStringLiteral("UPDATE T SET x = 'DELETE ME\r\nCOMMIT', FechaCommit = NULL, Reinsert = 1")});
    // ON DELETE and ON UPDATE inside a constraint do not start new statements.
    EXPECT_EQ(Corre(QStringLiteral("CREATE TABLE X (a INT REFERENCES Y ON DELETE CASCADE ON UPDATE CASCADE)")),
              QStringList{QStringLiteral("CREATE TABLE X (a INT REFERENCES Y ON DELETE CASCADE ON UPDATE CASCADE)")});
}

TEST_F(ScriptOracle, FallaDetieneElLoteYDejaElResto) {
    base->ResponderAfectados(QStringLiteral("^INSERT"), 1);
    falla = QStringLiteral("Falta");
    // The run stops at the refused UPDATE, so DELETE never reaches the server. Only the INSERT's
    // count of 1 is kept.
    EXPECT_EQ(Falla(QStringLiteral("BEGIN TRANSACTION\rINSERT INTO T VALUES (1)\rUPDATE Falta SET a = 1\rDELETE FROM T")),
              db::err::TablaInexistente);
    EXPECT_EQ(eventos, (QStringList{QStringLiteral("BeginTrans"), QStringLiteral("INSERT INTO T VALUES (1)"),
                                    QStringLiteral("UPDATE Falta SET a = 1")}));
    EXPECT_EQ(afectados, 1);
    // sentencia keeps the failing statement and the rest, joined by a space where the CR was.
    EXPECT_EQ(sentencia, QStringLiteral("UPDATE Falta SET a = 1 DELETE FROM T"));

    // The first statement failing leaves what preceded it too.
    EXPECT_EQ(Falla(QStringLiteral("xx INSERT INTO Falta VALUES (1)")), db::err::TablaInexistente);
    // Text before the first keyword stays in sentencia as well.
    EXPECT_EQ(sentencia, QStringLiteral("xx INSERT INTO Falta VALUES (1)"));

    // An unpaired quote fails in the rewriting, before anything runs.
    falla.clear();
    // An unpaired quote makes the rewriting raise ArgumentoInvalido before any statement runs, and
    // sentencia is left as given.
    EXPECT_EQ(Falla(QStringLiteral("UPDATE T SET x = 'abc")), rt::err::ArgumentoInvalido);
    EXPECT_TRUE(eventos.isEmpty());
    EXPECT_EQ(sentencia, QStringLiteral("UPDATE T SET x = 'abc"));
}

TEST_F(ScriptOracle, AvisoSinResultadoSeDescarta) {
    db::Resultado r;
    // A warning with kSinResultadoOleDb arriving alone leaves errors() empty.
    r.Avisos = {db::Error{kSinResultadoOleDb, QStringLiteral("Sin resultado")}};
    base->Responder(QStringLiteral("^UPDATE"), r);
    Corre(QStringLiteral("UPDATE T SET a = 1"));
    EXPECT_EQ(cnn.errors().Count(), 0);

    // With a second warning beside it, errors() holds two entries.
    r.Avisos << db::Error{-2147217833, QStringLiteral("Truncado")};
    base->Responder(QStringLiteral("^DELETE"), r);
    Corre(QStringLiteral("DELETE FROM T"));
    EXPECT_EQ(cnn.errors().Count(), 2);
}

}  // namespace
