#pragma once
// Rewriting of the suite's SQL Server statements for an Oracle connection.
// Plain text rules (no parser), applied only outside quoted literals: a
// literal's content reaches the server exactly as written, except the date
// literals, which become TO_DATE(...).

#include <QString>

namespace db { class Connection; }

namespace data {

// The full rule set: TOP n to ROWNUM (a plain SELECT gets WHERE ROWNUM <= n at
// its end; one with WHERE, ORDER BY, GROUP BY or DISTINCT is wrapped as
// SELECT * FROM (...) WHERE ROWNUM <= n; a subquery's TOP stays in the
// subquery), LEN( to LENGTH(, brackets to double quotes, day/month/four-digit
// year literals to TO_DATE, Charindex(a,b) to InStr(b,a), CONVERT to
// TO_CHAR/TO_NUMBER with style 103 as 'DD/MM/YYYY', = '' to IS NULL from the
// first WHERE on, SUBSTRING to SUBSTR, ISNULL to NVL. Table hints stay.
// Returns Valor unchanged when the connection's backend is not Oracle (decided
// by the backend its string selects, never by letters in the string's values).
// Throws rt::ErrorEjecucion 5 for an unpaired quote or a TOP without a body.
QString ORACLE_Dicc(const QString& Valor, const db::Connection& conexion);
// The same rules, without looking at the connection.
QString ORACLE_Dicc(const QString& Valor);

// Reduced rule set (single word LEN, SELECT TOP n * FROM ...) for statements
// without WHERE, GROUP BY or ORDER BY. Unchanged when the connection's backend
// is not Oracle.
// Throws rt::ErrorEjecucion 5 for a TOP without a "*" after it.
QString ConvierteSQLOracle(const QString& Sentencia, const db::Connection& conexion);

// Empties a statement that Oracle cannot run at all (SET NOCOUNT, IF NOT
// EXISTS outside literals); the caller's variable is emptied too.
QString LimpiaSentenciaOracle(QString& Sentencia);

}  // namespace data
