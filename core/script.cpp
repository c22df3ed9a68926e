/*
 * Runs a list of SQL statements as one transaction on the program-wide connection and records a
 * failure. ArmaLoteScript joins the statements behind BEGIN TRANSACTION; GActualizarDatoScript
 * clears the connection's error list, sends the batch without letting its failure escape, and
 * judges the list through AnalizaErroresLote and EsErrorDeLote. It then commits, or rolls back and
 * calls GrabaErrorAux and the message box, as steps given to an rt::Manejador whose handler is
 * GTratamientoErrores. Two flags track whether a transaction was sent and closed, so an open one
 * is rolled back at the end.
 */
#include "core/script.h"

#include "core/errores.h"
#include "core/globales.h"
#include "platform/inhouse/lectorini.h"
#include "platform/inhouse/sistema.h"
#include "platform/inhouse/utilgeneral.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/dialogs.h"

using data::DB_Dll, data::NombreEjecutable, data::gBaseDatos;

namespace core {

namespace {

const QChar CR = QLatin1Char('\r');

// Copies the connection's errors into plain entries so the judging functions need no connection.
QVector<EntradaErrorLote> ListaErrores(db::Connection& cnn) {
    QVector<EntradaErrorLote> r;
    for (const db::Error& e : cnn.errors().Lista())
        r.append({e.NativeError, e.Number, e.Description, e.SQLState});
    return r;
}

// Sends a transaction word; its own failure is left in the error list.
void EnviaTransaccion(const QString& sentencia) {
    // The server's complaint stays in the error list for the caller to read.
    rt::Ignorar([&] { gBaseDatos().EjecutaConsultaSQL(sentencia); });
}

}  // namespace

// Example: {"A", " ", "B"} gives "BEGIN TRANSACTION " CR CR CR "A" CR "B" CR; no COMMIT is part of
// the text, it is sent on its own.
QString ArmaLoteScript(const QStringList& Sentencias) {
    QString lista;
    for (const QString& s : Sentencias) {
        if (rt::Trim(s).isEmpty()) continue;
        lista += CR;
        lista += s;
    }
    if (lista.isEmpty()) return QString();
    return QStringLiteral("BEGIN TRANSACTION ") + CR + CR + lista + CR;
}

// Examples: state "01003" is a warning; state "" with numbers 0 is a message; state "" with native
// 2627 counts as an error.
bool EsErrorDeLote(const EntradaErrorLote& e) {
    const QString estado = e.estadoSQL.trimmed();
    if (estado.startsWith(QStringLiteral("01")) || estado == QStringLiteral("00000")) return false;
    if (estado.isEmpty() && e.numero == 0 && e.nativo == 0) return false;
    return true;
}

ResultadoLote AnalizaErroresLote(const QVector<EntradaErrorLote>& lista, bool IgnorarDuplicado,
                                 bool IgnorarRestriccion) {
    ResultadoLote r;
    const EntradaErrorLote* primero = nullptr;
    // All errors go to the log, but only the first sets the number and decides whether it is
    // ignored.
    for (const EntradaErrorLote& e : lista) {
        if (!EsErrorDeLote(e)) continue;
        if (!primero) primero = &e;
        r.textoLog += QString::number(e.nativo) + QStringLiteral(" : ") + e.descripcion + QStringLiteral("\r\n");
    }
    if (!primero) return r;
    r.hayError = true;
    r.numeroError = primero->nativo;
    r.textoError = r.textoLog;
    // Ignoring changes only the texts: hayError stays true, so the batch is still rolled back and
    // an AUX_ERR row is still written, with an empty description.
    if ((IgnorarDuplicado && primero->nativo == db::err::NativoDuplicado) ||
        (IgnorarRestriccion && primero->nativo == db::err::NativoRestriccion)) {
        r.textoError = primero->descripcion;
        r.textoLog.clear();
    }
    return r;
}

void GActualizarDatoScript(const QStringList& Sentencias, bool& HayError, long& NumeroError,
                           bool IgnorarDuplicado, bool IgnorarRestriccion, QString& TextoSQL,
                           QString& TextoError, bool MostrarMensaje) {
    HayError = false;
    const QString lote = ArmaLoteScript(Sentencias);
    if (lote.isEmpty()) return;
    TextoSQL = lote;
    const QString copia = lote;

    // enviado and cerrado together say whether a transaction is open; they feed the check after
    // the steps.
    bool enviado = false;
    bool cerrado = false;
    ResultadoLote r;
    DB_Dll& base = gBaseDatos();
    rt::Manejador paso([](const rt::ErrorEjecucion& e) {
        return GTratamientoErrores(e, 18, QStringLiteral("GActualizarDatoScript"));
    });
    const auto deshace = [&] {
        EnviaTransaccion(QStringLiteral("ROLLBACK TRANSACTION"));
        cerrado = true;
    };
    paso.Todos({
        // Errors left by earlier statements must not count against this batch.
        [&] { base.Cnn().errors().Clear(); },
        [&] {
            enviado = true;
            // A failing batch does not throw out of this step; the outcome is judged from the
            // error list.
            rt::Ignorar([&] { base.EjecutaConsultaSQL(lote); });
        },
        [&] {
            r = AnalizaErroresLote(ListaErrores(base.Cnn()), IgnorarDuplicado, IgnorarRestriccion);
            HayError = r.hayError;
            if (r.hayError) TextoError = r.textoError;
            // Cleared so the commit step judges only the commit's own errors.
            base.Cnn().errors().Clear();
        },
        [&] {
            if (r.hayError) return;
            EnviaTransaccion(QStringLiteral("COMMIT TRANSACTION"));
            // Set before the commit is judged; a refused commit sets r.hayError, and the next step
            // then rolls back.
            cerrado = true;
            // A commit the server refuses leaves the transaction open: undo it as a failed batch.
            const ResultadoLote c = AnalizaErroresLote(ListaErrores(base.Cnn()), false, false);
            base.Cnn().errors().Clear();
            if (c.hayError) {
                r = c;
                HayError = true;
                TextoError = c.textoError;
            }
        },
        [&] { if (r.hayError) deshace(); },
        [&] { if (r.hayError) GrabaErrorAux(copia, NombreEjecutable(), r.numeroError, r.textoLog); },
        [&] {
            // An ignored 2627/547 leaves textoLog empty, so nothing is shown.
            if (r.hayError && !rt::Trim(r.textoLog).isEmpty() && MostrarMensaje)
                dlg::MsgBox(r.textoLog, dlg::vbCritical, QStringLiteral("Aviso al Operador!"));
        },
        [&] { NumeroError = r.numeroError; },
    });
    // Leaving on the operator's answer never leaves the batch's transaction open.
    if (enviado && !cerrado) deshace();
}

// The one-row dynamic recordset is opened only to AddNew into AUX_ERR; each step is ignored on its
// own, so a failing field does not stop the remaining ones or the Update.
void GrabaErrorAux(const QString& SQL, const QString& Proceso, long CodError, const QString& Descripcion) {
    DB_Dll& base = gBaseDatos();
    db::Recordset rs;
    const QString proceso = Proceso.isEmpty() ? NombreEjecutable() : Proceso;
    rt::IgnorarCadaPaso({
        [&] {
            base.AbrirRecordset(QStringLiteral("select  top 1 * from AUX_ERR  with(nolock) "), rs, nullptr,
                                db::adOpenDynamic, db::adLockOptimistic, -1, true);
        },
        [&] { rs.AddNew(); },
        [&] { rs.Fields().Item(QStringLiteral("Proceso")).setValue(proceso); },
        // A date column gets a date, not a text in the workstation's format.
        [&] { rs.Fields().Item(QStringLiteral("fecha")).setValue(rt::Now()); },
        [&] { rs.Fields().Item(QStringLiteral("Error")).setValue(qint64(CodError)); },
        [&] { rs.Fields().Item(QStringLiteral("Descripcion")).setValue(gUtilGeneral().AlineaIzquierda(Descripcion, 250)); },
        [&] { rs.Fields().Item(QStringLiteral("SQL")).setValue(SQL); },
        [&] { rs.Fields().Item(QStringLiteral("PC")).setValue(gSistema().NombreEquipo()); },
        [&] { rs.Fields().Item(QStringLiteral("Usuario")).setValue(base.gUsuario); },
        [&] { rs.Update(); },
        [&] { base.CierraRecordset(rs); },
    });
}

}  // namespace core
