#pragma once
// Statement lists run as one transaction on the program-wide connection, with
// the failure logged in AUX_ERR and shown to the operator; and the AUX_ERR row.

#include <QString>
#include <QStringList>
#include <QVector>

namespace core {

// The batch: "BEGIN TRANSACTION ", CR, CR, then CR and each statement that is not
// blank (kept as it stands), then CR. Empty when every statement is blank.
QString ArmaLoteScript(const QStringList& Sentencias);

// One entry of the connection's error list, as the batch runner judges it.
struct EntradaErrorLote {
    long nativo = 0;
    long numero = 0;
    QString descripcion;
    QString estadoSQL;
};

// Warnings and informational messages (SQL state class "01", or no error number
// and no state) do not make a batch fail.
bool EsErrorDeLote(const EntradaErrorLote& e);

struct ResultadoLote {
    bool hayError = false;
    long numeroError = 0;     // native number of the first error
    QString textoError;       // what goes to TextoError
    QString textoLog;         // what is shown and logged ("" when an ignored 2627/547)
};

// Judges the error list after the batch: every error gives one line
// "<native> : <description>" CR LF; with IgnorarDuplicado a first error 2627
// (IgnorarRestriccion: 547) gives only its bare description and nothing to show.
ResultadoLote AnalizaErroresLote(const QVector<EntradaErrorLote>& lista, bool IgnorarDuplicado,
                                 bool IgnorarRestriccion);

// Runs the statements in one transaction on gBaseDatos: commits when the
// connection reports no error; otherwise rolls back, writes an AUX_ERR row and,
// with MostrarMensaje, shows the errors titled "Aviso al Operador!". A batch that
// was sent is always committed or rolled back before this returns.
void GActualizarDatoScript(const QStringList& Sentencias, bool& HayError, long& NumeroError,
                           bool IgnorarDuplicado, bool IgnorarRestriccion, QString& TextoSQL,
                           QString& TextoError, bool MostrarMensaje);

// Adds a row to AUX_ERR: Proceso (empty: the program's name), fecha (now, as a
// date), Error, Descripcion (exactly 250 characters), SQL, PC, Usuario.
// Its own failures are ignored step by step; nothing reaches the caller.
void GrabaErrorAux(const QString& SQL, const QString& Proceso, long CodError, const QString& Descripcion);

}  // namespace core
