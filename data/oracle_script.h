#pragma once
// Running a SQL Server statement batch on an Oracle connection, which takes
// one statement per command and has no GO, SET NOCOUNT or transaction words.

#include "platform/database.h"

#include <QString>
#include <functional>

namespace data {

// Receives what the runner left out on purpose: the routine's name and a
// Spanish description. The database object points it at its error log.
using RegistroOracle = std::function<void(const QString& rutina, const QString& mensaje)>;

// The OLE DB warning "command returned no result", cleared after a batch.
constexpr long kSinResultadoOleDb = 265929;

// Cleans the batch (GO, SET NOCOUNT, CR), cuts it into statements at their
// leading keywords (INSERT, DELETE, UPDATE, CREATE, DROP, ALTER, GRANT,
// SET TRANSACTION, COMMIT, ROLLBACK, IF NOT EXISTS, IF EXISTS; never inside a
// quoted literal or a longer name), turns the transaction words into the
// connection's BeginTrans / CommitTrans / RollbackTrans, and runs every other
// statement rewritten by ORACLE_Dicc. A text without any keyword runs as one
// statement. A guarded statement (IF NOT EXISTS (...) stmt, or a BEGIN ... END
// block) is skipped together with its guard and reported to `registro` (when given).
//
// SentenciaSQL is left holding what remains: empty after success, the cleaned
// text from the failing statement on after a failure (errors propagate
// unchanged). RecordsAffected grows by every count the server reports (an
// unknown count adds nothing). After the run, an error list holding only the
// no-result warning is cleared.
void EjecutaScriptOracle(db::Connection& cnn, QString& SentenciaSQL, long& RecordsAffected,
                         const RegistroOracle& registro = {});

}  // namespace data
