#pragma once
// SQL Server text -> SQLite statements: a tokenizer that knows strings,
// comments, brackets and #date# literals, then a table of rules, one function
// each, applied in order to the tokens of each statement of a batch. The
// fragments the rules emit (function names, the collation) come from the
// connection's dialect, so that a connection is never handed a function or a
// collation it does not have.

#include "platform/database.h"

#include <functional>

namespace db {

// One statement of a translated batch. Transaction words become kinds of their
// own so that a transaction opened by one Execute and closed by a later one is
// one real transaction.
struct SentenciaTraducida {
    enum Clase { Normal, Iniciar, Confirmar, Deshacer };
    Clase clase = Normal;
    QString texto;       // SQLite text (empty for the transaction kinds)
    QString original;    // the SQL Server statement it came from
};

// esFecha(table, column) tells whether a column holds dates: a day-month-year
// text written into such a column by INSERT ... VALUES or UPDATE ... SET is
// stored as ISO text, as SQL Server would convert it. Other text is kept as is.
// With an empty table it asks whether any table has a date column of that name:
// a literal compared with a column that is nowhere a date keeps its text.
// Without the function every date-like literal in a comparison is converted.
using EsColumnaFecha = std::function<bool(const QString& tabla, const QString& columna)>;

// Translates SQL Server text to SQLite statements, in order, with the fragments
// of `dialecto` (a SQLite dialect). A construct it cannot translate, or text
// that cannot be read (an unclosed call), throws -2147217900 with the statement
// in the description.
QVector<SentenciaTraducida> TraducirSQLite(const QString& sqlServer, const Dialecto& dialecto,
                                           const EsColumnaFecha& esFecha = {});

}  // namespace db
