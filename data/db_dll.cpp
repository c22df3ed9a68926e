/*
 * Opens and keeps the program's database connection, runs statements and recordsets on it, and
 * shows and logs its errors. The object's fields (gCnn, gOpenFlag, gDBName, gServidor, gUsuario,
 * gUserPassWord, gProveedor, gEsAdmin, gConnString) are shared by every method: the open routines
 * fill them, and later calls read the connection and the open flag. Opening, reconnecting and
 * opening a recordset run as numbered steps through PorPasos, where a failure callback chooses to
 * retry a step, skip it or leave. Statements are rewritten through SS_TSinonimos or the Oracle
 * helpers before they run. Two program-wide instances exist, gBaseDatos and
 * gBaseDatosEstadisticas, and each has its own connection and state.
 */
#include "data/db_dll.h"
#include "platform/database_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <optional>
#include <vector>

#include "data/db_dll_textos.h"
#include "data/oracle.h"
#include "data/oracle_script.h"
#include "data/sql_builders.h"
#include "data/texto_campo.h"
#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/inhouse/sistema.h"
#include "platform/proceso.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/registro_errores.h"

#include <functional>

using data::detalle::NoNuloTexto;
using rt::ErrorEjecucion;

namespace data {

namespace {

// Suffix handed to TituloError for the title of TratamientoErrores' box.
const QString kSufijoTitulo = QStringLiteral(" Aviso al operador!!! - 5 ");
// EjecutaConsulta skips the synonym rewriting for a statement that holds this mark, and removes
// the mark from other statements.
const QString kMarcaAdmin = QStringLiteral("@ADMIN_");

bool Contiene(const QString& s, const QString& b) { return s.contains(b, Qt::CaseInsensitive); }

// Valid only inside a catch block, because it converts the exception currently being handled.
ErrorEjecucion ErrorActual() { return rt::ComoError(std::current_exception()); }

// A variant that "converts to True": a Boolean, a non-zero number, or the word.
bool EsVerdadero(const QVariant& v) {
    if (!v.isValid() || rt::IsNull(v)) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 ||
            t.compare(QStringLiteral("verdadero"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double d = t.toDouble(&ok);
        return ok && d != 0;
    }
    return v.toDouble() != 0;
}

// A line of the statement for the log: one line, no password.
QString UnaLinea(const QString& s) {
    QString r = s;
    // CR and LF each become a space, so a statement fits on one log line; a CR LF pair becomes two
    // spaces.
    r.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return DB_Dll::OcultaClave(r);
}

// Runs steps from `desde`; on a failure `falla` gets the step and the error
// and answers the step to go on with (the same one to retry, the next one to
// skip it) or -1 to leave. Each step answers whether the procedure ends there.
void PorPasos(int desde, int hasta, const std::function<bool(int)>& paso,
              const std::function<int(int, const ErrorEjecucion&)>& falla) {
    // Nothing limits the retries except falla: answering p repeats the step, p + 1 skips it and a
    // negative value leaves.
    int p = desde;
    while (p <= hasta) {
        try {
            // A step that answers true ends the whole run, and no later step executes.
            if (paso(p)) return;
            ++p;
        } catch (...) {
            const ErrorEjecucion e = ErrorActual();
            p = falla(p, e);
            if (p < 0) return;
        }
    }
}

}  // namespace

// ---- program name and folder -----------------------------------------------------

QString NombreEjecutable() { return servicios::De<Proceso>().NombreEjecutable(); }

QString CarpetaProgramaDatos() { return CarpetaPrograma(); }

// ---- object ---------------------------------------------------------------------

DB_Dll::DB_Dll() : gCnn(std::make_shared<db::Connection>()) {}
DB_Dll::~DB_Dll() = default;

// Closes the recordset and then the connection, ignoring errors, and releases them with the file
// dialog. The open flag is cleared, and the next Cnn() call creates a fresh connection.
void DB_Dll::Termina() {
    if (glrcs) rt::Ignorar([&] { if (glrcs->State() == db::adStateOpen) glrcs->Close(); });
    glrcs.reset();
    if (gCnn) rt::Ignorar([&] { if (gCnn->State() == db::adStateOpen) gCnn->Close(); });
    gCnn.reset();
    CmdDlg.reset();
    gOpenFlag = false;
}

db::Connection& DB_Dll::Cnn() {
    // Creating the connection on demand keeps Cnn() usable after Termina has released it.
    if (!gCnn) gCnn = std::make_shared<db::Connection>();
    return *gCnn;
}

QString DB_Dll::OcultaClave(const QString& cadena) { return data::OcultaClave(cadena); }

// Decided by the dialect alone; ExisteCampoDB also tests the provider name.
bool DB_Dll::EsOracle() { return Cnn().Dialect().ReescrituraOracle(); }

// ---- connection ---------------------------------------------------------------------

void DB_Dll::ConstruyeCadena() {
    // A "#" anywhere in the server selects the Oracle string, which does not use gServidor.
    if (Contiene(gServidor, QStringLiteral("#")))
        gConnString = data::CadenaOracle(gDBName, gUsuario, gUserPassWord);
    else
        gConnString = data::CadenaSQLServer(gServidor, gDBName, gUsuario, gUserPassWord, gExtended);
}

// The form starts from the current values. Accepting copies them back and sets the open flag;
// cancelling clears the flag and keeps the old values. The flag is returned.
bool DB_Dll::PideDatos() {
    DatosAcceso d;
    d.DbName = gDBName;
    d.Servidor = gServidor;
    d.UserId = gUsuario;
    d.UserPassword = gUserPassWord;
    d.Plataforma = 0;
    const bool aceptar = servicios::De<FormularioAcceso>().Muestra(d);
    if (aceptar) {
        gOpenFlag = true;
        gDBName = d.DbName;
        gServidor = d.Servidor;
        gUsuario = d.UserId;
        gUserPassWord = d.UserPassword;
        if (d.Plataforma > 0) {
            gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
            // The "#" is added only when missing, so asking again never gives "##".
            if (!Contiene(gServidor, QStringLiteral("#"))) gServidor = QStringLiteral("#") + gServidor;
        } else {
            gProveedor = pSQLOLEDB();
        }
    } else {
        gOpenFlag = false;
    }
    return gOpenFlag;
}

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString, bool ValidaAdmin,
                             bool MuestraError) {
    bool marca = false;
    // Set before the steps run, so a run that ends early with no failure leaves it true.
    gOpenFlag = true;
    auto paso = [&](int p) -> bool {
        switch (p) {
            case 2:
                if (gProveedor.isEmpty()) gProveedor = QStringLiteral("SQLOLEDB");
                return false;
            case 3:
                // A blank ConnString means the string is built from the fields; otherwise the
                // caller's string is used as given.
                if (rt::Trim(ConnString).isEmpty()) ConstruyeCadena();
                else gConnString = ConnString;
                return false;
            case 4:
                if (PideParametrosSQL) {
                    // A cancelled form ends the run, and PideDatos has already cleared the flag.
                    if (!PideDatos()) return true;
                    ConstruyeCadena();
                }
                return false;
            case 5:
                Cnn().setCursorLocation(int(lCursor));
                return false;
            case 6:
                Cnn().Open(gConnString, QString(), QString(), -1);
                return false;
            case 7:
                // Without admin validation, the user counts as administrator and opening ends
                // here.
                if (!ValidaAdmin) {
                    gEsAdmin = true;
                    return true;
                }
                return false;
            case 8:
                // With no database name, the run ends without the admin check, and gEsAdmin keeps
                // its earlier value.
                return rt::Trim(gDBName).isEmpty();
            case 9:
                // A file database has one catalogue, the file itself: its backend changes nothing.
                Cnn().setDefaultDatabase(gDBName);
                return false;
            case 10:
                // Without a TA_USUARIOS table, the run ends and gEsAdmin is left as it was.
                return !gBaseDatos().ExisteTablaDB(QStringLiteral("TA_USUARIOS"));
            case 11:
                if (!MuestraError) {
                    gEsAdmin = true;
                    return true;
                }
                return false;
            case 12: {
                // Reads Administrador from ta_usuarios where nombre equals gUsuario, as text with
                // trimming. Only a value of 1 makes an administrator; an unknown user gives "",
                // which rt::Val reads as 0.
                const QVariant admin = DatosTabla(QStringLiteral("ta_usuarios"), gUsuario, QStringLiteral("Administrador"),
                                                  QStringLiteral("nombre"), 8, QString(), true, false);
                gEsAdmin = rt::Val(NoNuloTexto(admin)) == 1;
                return true;
            }
        }
        return false;
    };
    auto falla = [&](int p, const ErrorEjecucion& e) -> int {
        // In quiet mode, an already-open error is answered once by closing and retrying the same
        // step. Any other error clears the flag and leaves.
        if (!MuestraError) {
            if (e.Number == db::err::ObjetoAbierto && !marca) {
                marca = true;
                rt::Ignorar([&] { Cnn().Close(); });
                return p;
            }
            gOpenFlag = false;
            return -1;
        }
        db::Errors& errores = Cnn().errors();
        // When the provider lists errors, the explanation box is shown. Yes asks for the login
        // again, rebuilds the string and retries the step that failed.
        if (errores.Count() >= 1) {
            const db::Error E = errores.Item(0);
            const QString m = data::MensajeExplicacionConexion(
                E.SQLState, E.Number, OcultaClave(E.Description), E.NativeError, NombreEjecutable(),
                gBaseDatos().gServidor, gBaseDatos().gUsuario);
            const int r = dlg::MsgBox(m, dlg::vbYesNo | dlg::vbCritical, QStringLiteral(" Error de Conexion a Base de Datos"));
            if (r == dlg::vbYes) {
                errores.Clear();
                if (!PideDatos()) return -1;
                ConstruyeCadena();
                return p;
            }
            gOpenFlag = false;
            return -1;
        }
        // The same single close-and-retry as in quiet mode, used when the provider listed no
        // errors.
        if (e.Number == db::err::ObjetoAbierto && !marca) {
            marca = true;
            rt::Ignorar([&] { Cnn().Close(); });
            return p;
        }
        dlg::MsgBox(OcultaClave(e.Description), dlg::vbOKOnly);
        // The flag tells whether the connection is usable.
        gOpenFlag = Cnn().State() == db::adStateOpen;
        return -1;
    };
    // The steps are numbered from 2 to 12.
    PorPasos(2, 12, paso, falla);
}

// Tries once to reopen the connection with a 5-second command timeout, then restores the earlier
// timeout. Afterwards the open flag tells whether the connection is usable.
void DB_Dll::ReintentaConectar() {
    gOpenFlag = false;
    // -1 means the earlier timeout could not be read, so it is not restored.
    int tiempoAnterior = -1;
    rt::Ignorar([&] { tiempoAnterior = Cnn().CommandTimeout(); });
    auto paso = [&](int p) -> bool {
        switch (p) {
            case 2:
                Cnn().setCommandTimeout(5);
                return false;
            case 3:
                try {
                    Cnn().Close();
                } catch (const ErrorEjecucion& e) {
                    // Only the already-closed error is tolerated here; any other error goes to
                    // falla.
                    if (e.Number != db::err::ObjetoCerrado) throw;
                }
                return false;
            case 4:
                // Reopen as this object's own user (the statistics object keeps its login).
                Cnn().Open(Cnn().ConnectionString(), gUsuario, gUserPassWord, -1);
                return false;
            case 5:
                gOpenFlag = Cnn().State() == db::adStateOpen;
                return false;
        }
        return false;
    };
    auto falla = [&](int p, const ErrorEjecucion& e) -> int {
        gOpenFlag = false;
        // A general failure leaves at once with no dialog. Other errors ask: Retry repeats the
        // step, Ignore skips it.
        if (e.Number == db::err::Fallo) return -1;
        const int r = TratamientoErrores(e, QVariant(), QStringLiteral("AbrirRecordset"));
        if (r == dlg::vbRetry) return p;
        if (r == dlg::vbIgnore) return p + 1;
        return -1;
    };
    PorPasos(2, 5, paso, falla);
    if (tiempoAnterior >= 0) rt::Ignorar([&] { Cnn().setCommandTimeout(tiempoAnterior); });
}

void DB_Dll::OpenLocalADODB(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD) {
    if (AbreLocal(ConnString, CadenaID, CadenaPWD)) return;
    // Not connected: the flag says so, whatever it held before.
    gOpenFlag = Cnn().State() == db::adStateOpen;
}

// Loops until the file opens or the operator gives up. clausula carries the password clause added
// after a password error.
bool DB_Dll::AbreLocal(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD) {
    QString clausula;
    bool claveGuardadaUsada = false;
    auto busca = [&]() -> bool {
        // The file dialog is created once and kept in CmdDlg until Termina.
        if (!CmdDlg) CmdDlg = std::make_shared<DialogoArchivos>();
        CmdDlg->TituloDialogo = QStringLiteral("Buscar Base de Datos");
        CmdDlg->Filtro = QStringLiteral("Base de Datos de Microsoft Access |*.MDB");
        CmdDlg->MostrarAbrir();
        if (CmdDlg->Cancelado) return false;
        gDBName = CmdDlg->NombreArchivo;
        return true;
    };
    for (;;) {
        QString cadena;
        try {
            // An empty database name opens the file dialog first; cancelling it gives false.
            if (rt::Trim(gDBName).isEmpty() && !busca()) return false;
            cadena = ConnString.isEmpty()
                         ? data::CadenaAccess(gProveedor, gDBName, CadenaID, gUsuario, CadenaPWD, gUserPassWord, gExtended)
                         : ConnString;
            // cadena is rebuilt on every turn, so a new password clause replaces the previous one
            // instead of piling up.
            cadena += clausula;
            // Cleared before opening, so after a failure Item(0) belongs to this attempt.
            Cnn().errors().Clear();
            Cnn().Open(cadena, QString(), QString(), -1);
            // The stored string includes any password clause that worked.
            gConnString = cadena;
            gOpenFlag = true;
            return true;
        } catch (...) {
            const ErrorEjecucion e = ErrorActual();
            db::Errors& errores = Cnn().errors();
            const QString estado = errores.Count() >= 1 ? errores.Item(0).SQLState : QString();
            // For these three states the operator picks another file and the loop tries again.
            if (errores.Count() >= 1 &&
                (estado == QLatin1String("3024") || estado == QLatin1String("3051") || estado == QLatin1String("3044"))) {
                if (!busca()) return false;
                continue;
            }
            if (errores.Count() >= 1 && estado == QLatin1String("3031")) {
                // A stored password is tried once; after that the operator is asked.
                if (EsVerdadero(gIgnoraPassWord) && !claveGuardadaUsada) {
                    claveGuardadaUsada = true;
                    clausula = QStringLiteral("Jet OLEDB:Database Password=") + db::ValorCadena(gUserPassWord) + QStringLiteral(";");
                } else {
                    bool cancelado = false;
                    const QString clave = dlg::InputBox(QStringLiteral("ingrese el password:"),
                                                        QStringLiteral("Password Access"), QString(), true, &cancelado);
                    // Cancelling the password box gives false, and OpenLocalADODB then sets the
                    // flag from the connection's state.
                    if (cancelado) return false;
                    clausula = QStringLiteral(" Jet OLEDB:Database Password=") + db::ValorCadena(clave) + QStringLiteral(";");
                }
                continue;
            }
            // Any other error shows its number and masked description and gives up.
            dlg::MsgBox(QString::number(e.Number) + QStringLiteral("  ") + OcultaClave(e.Description), dlg::vbCritical);
            return false;
        }
    }
}

// ---- type tests ------------------------------------------------------------------------

bool DB_Dll::adodate(const QVariant& Qtype) const {
    // CodigoTipo's number is compared with a fixed list. ADOComilla quotes every code that adodate
    // or ADOText accepts, so code 8 gets "'" and code 6 gets nothing.
    const double t = data::CodigoTipo(Qtype);
    return t == 7 || t == 64 || t == 133 || t == 134 || t == 135 || t == 137;
}

bool DB_Dll::ADOText(const QVariant& Qtype) const {
    const double t = data::CodigoTipo(Qtype);
    return t == 8 || t == 129 || t == 130 || t == 200 || t == 201 || t == 202 || t == 203;
}

QString DB_Dll::ADOComilla(const QVariant& Qtype) const {
    return (adodate(Qtype) || ADOText(Qtype)) ? QStringLiteral("'") : QString();
}

bool DB_Dll::ADONumeric(const QVariant& Qtype) const {
    const double t = data::CodigoTipo(Qtype);
    // Codes 6 and 11 are not in this list; they have their own tests, ADOCurrency and ADOBoolean.
    for (int c : {2, 3, 4, 5, 14, 16, 17, 18, 19, 20, 21, 131})
        if (t == c) return true;
    return false;
}

bool DB_Dll::ADOCurrency(const QVariant& Qtype) const { return data::CodigoTipo(Qtype) == 6; }
bool DB_Dll::ADOBoolean(const QVariant& Qtype) const { return data::CodigoTipo(Qtype) == 11; }

// ---- recordsets and statements ---------------------------------------------------------

void DB_Dll::CierraRecordset(db::Recordset& LrcsTemp) {
    // Closes the recordset if it is open. A context-not-allowed error cancels the pending update
    // and closes again, ignoring failures. Other errors ask the operator: Retry loops, and any
    // other answer leaves the recordset as it is.
    for (;;) {
        try {
            if (LrcsTemp.State() != db::adStateClosed) LrcsTemp.Close();
            return;
        } catch (...) {
            const ErrorEjecucion e = ErrorActual();
            if (e.Number == db::err::ContextoNoPermitido) {
                rt::Ignorar([&] { LrcsTemp.CancelUpdate(); });
                rt::Ignorar([&] { if (LrcsTemp.State() != db::adStateClosed) LrcsTemp.Close(); });
                return;
            }
            const int r = TratamientoErrores(e, QVariant(), QStringLiteral("CierraRecordset"));
            if (r == dlg::vbRetry) continue;
            return;
        }
    }
}

void DB_Dll::QConsulta(const QString&, const QVariant&, const QString&, const QString&, const QString&, const QVariant&) {}
void DB_Dll::QGridConsulta(const QString&, const QString&, const QString&, const QVariant&, const QVariant&) {}

void DB_Dll::EjecutaConsulta(QString& SentenciaSQL, long* RecordsAffected, db::Recordset* Lrcs, bool muestra) {
    // The routine name recorded in the log tells the quiet variant from the one that shows errors.
    const QString rutina = muestra ? QStringLiteral("EjecutaConsultaRSQL") : QStringLiteral("EjecutaConsultaSQL");
    // A failure the caller is not told of keeps the statement and the error in the log.
    auto anota = [&](long numero, const QString& descripcion) {
        const QString linea = registro::Linea(
            rt::Now(), data::ParteRutina(rutina),
            data::MensajeError(numero, OcultaClave(descripcion)) + QStringLiteral(" Sentencia: ") + UnaLinea(SentenciaSQL),
            0);
        rt::Ignorar([&] { registro::Agrega(RutaRegistro(), linea); });
    };
    auto anotaTruncado = [&](const db::Error& e) { anota(e.Number, e.Description); };
    try {
        // Only a statement holding DROP and CREATE, without DELETE or the admin mark, is rewritten
        // through SS_TSinonimos; every other statement just loses the mark. The rewritten text is
        // written back into the caller's string.
        if (Contiene(SentenciaSQL, QStringLiteral("DROP")) && Contiene(SentenciaSQL, QStringLiteral("CREATE")) &&
            !Contiene(SentenciaSQL, QStringLiteral("DELETE")) && !Contiene(SentenciaSQL, kMarcaAdmin))
            SentenciaSQL = SS_TSinonimos(SentenciaSQL);
        else
            SentenciaSQL = data::QuitaMarcaAdmin(SentenciaSQL);

        if (EsOracle()) {
            // The caller's incoming count is handed to the Oracle script runner.
            long afectados = RecordsAffected ? *RecordsAffected : 0;
            EjecutaScriptOracle(SentenciaSQL, afectados);
            if (RecordsAffected) *RecordsAffected = afectados;
        } else {
            long afectados = 0;
            if (!Lrcs) Cnn().Execute(SentenciaSQL, &afectados, -1);
            else Cnn().Execute(SentenciaSQL, *Lrcs, &afectados, -1);
            if (RecordsAffected) *RecordsAffected = afectados;
        }

        // One or two errors whose first is the truncation native error, in a statement without
        // TRANS, count as success. They are logged and cleared, so later checks of Errors find
        // nothing.
        db::Errors& errores = gBaseDatos().Cnn().errors();
        if ((errores.Count() == 1 || errores.Count() == 2) && !Contiene(SentenciaSQL, QStringLiteral("TRANS")) &&
            errores.Item(0).NativeError == db::err::NativoTruncado) {
            anotaTruncado(errores.Item(0));
            errores.Clear();
        }
    } catch (...) {
        const ErrorEjecucion e = ErrorActual();
        const bool trans = Contiene(SentenciaSQL, QStringLiteral("TRANS"));
        db::Errors& errores = gBaseDatos().Cnn().errors();
        // The same truncation case raised as an exception is logged, cleared and treated as
        // success.
        if (errores.Count() >= 1 && !trans && errores.Item(0).NativeError == db::err::NativoTruncado) {
            anotaTruncado(errores.Item(0));
            errores.Clear();
            return;
        }
        anota(e.Number, e.Description);
        // Callers that write an operator's data look at Errors: the failure stays there
        // even when it is one of the layer's own (a closed connection).
        rt::Ignorar([&] {
            db::Errors& propios = Cnn().errors();
            // Added only when Errors is empty, so the provider's own entries are not replaced.
            if (propios.Count() == 0) propios.Append(db::EntradaDe(e));
        });
        // The quiet variant, and any statement holding TRANS, never shows a box.
        if (!muestra || trans) return;
        // These four errors stay silent even in the showing variant; they remain in the log and in
        // Errors.
        if (e.Number == db::err::Fallo || e.Number == db::err::Integridad || e.Number == db::err::TablaInexistente ||
            e.Number == db::err::ErrorSintaxis)
            return;
        dlg::MsgBox(OcultaClave(e.Description), dlg::vbCritical | dlg::vbOKOnly, QStringLiteral("Aviso al operador!!!"));
    }
}

void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long* RecordsAffected, db::Recordset* Lrcs) {
    EjecutaConsulta(SentenciaSQL, RecordsAffected, Lrcs, false);
}

void DB_Dll::EjecutaConsultaRSQL(QString& SentenciaSQL, long* RecordsAffected, db::Recordset* Lrcs) {
    EjecutaConsulta(SentenciaSQL, RecordsAffected, Lrcs, true);
}

void DB_Dll::EjecutaConsultaSQL(const QString& SentenciaSQL, long* RecordsAffected, db::Recordset* Lrcs) {
    // Works on a copy, so the rewritten statement is not handed back to the caller.
    QString s = SentenciaSQL;
    EjecutaConsultaSQL(s, RecordsAffected, Lrcs);
}

void DB_Dll::EjecutaConsultaRSQL(const QString& SentenciaSQL, long* RecordsAffected, db::Recordset* Lrcs) {
    QString s = SentenciaSQL;
    EjecutaConsultaRSQL(s, RecordsAffected, Lrcs);
}

void DB_Dll::AbrirRecordset(QString& SentenciaSQL, db::Recordset& Lrcs, db::Connection* Conexionactiva,
                            long CursorType, long LockType, long Options, bool ConvOracle) {
    // Counts reopens after a lost connection within this one call.
    int contador = 1;
    // With no connection given, this object's own connection is used.
    auto conexion = [&]() -> db::Connection& { return Conexionactiva ? *Conexionactiva : Cnn(); };
    auto paso = [&](int p) -> bool {
        switch (p) {
            case 2:
                // Closed first, so a recordset the caller reuses can be opened again.
                CierraRecordset(Lrcs);
                return false;
            case 3:
                // The synonym rewriting is written back into the caller's string; the ORACLE_Dicc
                // form below is not.
                SentenciaSQL = SS_TSinonimos(SentenciaSQL);
                return false;
            case 4:
                if (ConvOracle && conexion().Dialect().ReescrituraOracle())
                    Lrcs.Open(data::ORACLE_Dicc(SentenciaSQL), conexion(), int(CursorType), int(LockType), Options);
                else
                    Lrcs.Open(SentenciaSQL, conexion(), int(CursorType), int(LockType), Options);
                return true;
        }
        return false;
    };
    auto falla = [&](int p, const ErrorEjecucion& e) -> int {
        // A loss means a general failure or an unusable connection, with the provider listing at
        // least one error.
        const bool perdida = (e.Number == db::err::Fallo || e.Number == db::err::ConexionNoUsable) &&
                             Cnn().errors().Count() >= 1;
        if (perdida) {
            // After the first loss, a reconnect that works raises contador to 2 and retries the
            // step. A second loss raises it to 3 and falls through to the error box.
            ReintentaConectar();
            for (;;) {
                if (gOpenFlag) {
                    ++contador;
                    if (contador < 3) return p;
                    break;  // a second loss in the same call goes to the dialog
                }
                // While still closed, another reconnect is tried. If that fails, the operator is
                // asked: Yes loops again, and No ends the program.
                ReintentaConectar();
                if (gOpenFlag) continue;
                const int r = dlg::MsgBox(data::MensajeConexionPerdida(gBaseDatos().gDBName, gBaseDatos().gServidor),
                                          dlg::vbYesNo | dlg::vbCritical, QStringLiteral("AVISO AL OPERADOR"));
                if (r != dlg::vbYes) {
                    servicios::De<FinPrograma>().Termina(0);
                    return -1;
                }
            }
        }
        // Retry repeats the step, Ignore skips it, and any other answer leaves with the recordset
        // not opened.
        const int r = TratamientoErrores(e, QVariant(), QStringLiteral("AbrirRecordset"));
        if (r == dlg::vbRetry) return p;
        if (r == dlg::vbIgnore) return p + 1;
        return -1;
    };
    PorPasos(2, 4, paso, falla);
}

void DB_Dll::AbrirRecordset(const QString& SentenciaSQL, db::Recordset& Lrcs, db::Connection* Conexionactiva,
                            long CursorType, long LockType, long Options, bool ConvOracle) {
    QString s = SentenciaSQL;
    AbrirRecordset(s, Lrcs, Conexionactiva, CursorType, LockType, Options, ConvOracle);
}

// ---- name helpers ------------------------------------------------------------------------

namespace {
ErrorEjecucion ArgumentoInvalido() {
    return ErrorEjecucion(rt::err::ArgumentoInvalido, QStringLiteral("Llamada a procedimiento o argumento no válido"));
}
}  // namespace

// Drops everything up to the first dot, in the argument as well as in the result: "dbo.Tabla"
// gives "Tabla" and "a.b.c" gives "b.c".
QString DB_Dll::StripOwner(QString& rsTblName) const {
    const int p = rsTblName.indexOf(QLatin1Char('.'));
    if (p >= 0) rsTblName = rsTblName.mid(p + 1);
    return rsTblName;
}

// With two or more dots, StripOwner is applied and rsName changes too. Otherwise part 0 gives the
// text before the dot and throws when there is none; any other part gives the text after the dot,
// or the whole name. For "dbo.T", part 0 gives "dbo" and part 1 gives "T".
QString DB_Dll::stSTF(QString& rsName, short rnPart) const {
    const int p = rsName.indexOf(QLatin1Char('.'));
    if (p >= 0 && rsName.indexOf(QLatin1Char('.'), p + 1) >= 0) return StripOwner(rsName);
    if (rnPart == 0) {
        if (p < 0) throw ArgumentoInvalido();
        return rsName.left(p);
    }
    return p < 0 ? rsName : rsName.mid(p + 1);
}

QString DB_Dll::AddBrackets(const QString& rObjName) const {
    // "Mi Tabla" becomes "[Mi Tabla]". A name that already starts with '[' is left as it is.
    if (rObjName.contains(QLatin1Char(' ')) && !rObjName.startsWith(QLatin1Char('[')))
        return QStringLiteral("[") + rObjName + QStringLiteral("]");
    return rObjName;
}

QString DB_Dll::StripBrackets(const QString& rsObjName) const {
    if (!rsObjName.startsWith(QLatin1Char('['))) return rsObjName;
    // The first and last characters are removed whatever the last one is; "[Mi Tabla]" gives "Mi
    // Tabla", and a lone "[" throws.
    if (rsObjName.size() < 2) throw ArgumentoInvalido();
    return rsObjName.mid(1, rsObjName.size() - 2);
}

QString DB_Dll::StripConnect(const QString& rsTblName) const {
    const int p = rsTblName.indexOf(QStringLiteral("->"));  // 0-based; the 1-based position is p + 1
    if (p < 0) return rsTblName;
    if (p == 0) throw ArgumentoInvalido();
    // The character just before "->" is dropped too: "Tabla ->x" has p = 6 and gives "Tabla". A
    // "->" at the start throws.
    return rsTblName.left(p - 1);
}

QString DB_Dll::StripFileName(const QString& rsFileName) const {
    // The last separator of either kind counts: "C:\dir\f.mdb" gives "C:\dir", and a name with no
    // separator gives empty text.
    const int p = std::max(rsFileName.lastIndexOf(QLatin1Char('\\')), rsFileName.lastIndexOf(QLatin1Char('/')));
    return p < 0 ? QString() : rsFileName.left(p);
}

// ---- Oracle ---------------------------------------------------------------------------------

QString DB_Dll::ORACLE_Dicc(const QString& Valor) {
    return data::ORACLE_Dicc(Valor, Cnn());
}

QString DB_Dll::LimpiaSentenciaOracle(QString& Sentencia) { return data::LimpiaSentenciaOracle(Sentencia); }

void DB_Dll::EjecutaScriptOracle(QString& SentenciaSQL, long& RecordsAffected) {
    // What the batch runner skips goes to this object's own error log.
    data::EjecutaScriptOracle(Cnn(), SentenciaSQL, RecordsAffected, [this](const QString& rutina, const QString& mensaje) {
        registro::Agrega(RutaRegistro(), registro::Linea(rt::Now(), data::ParteRutina(rutina), mensaje, 0));
    });
}

// ---- single value ------------------------------------------------------------------------------

QVariant DB_Dll::SQLValue(QVariant Valor, const QString& Tipo) { return LiteralSQL(Valor, Tipo); }

// ---- synonyms -------------------------------------------------------------------------------

QString DB_Dll::SS_TSinonimos(const QString& SQL) const {
    // The result depends on this object's admin flag, the confidentiality setting and the
    // program's name.
    return data::Sinonimos(SQL, gEsAdmin, servicios::De<Ajustes>().Confidencialidad(), NombreEjecutable());
}

// ---- error dialog and log ---------------------------------------------------------------------

QString DB_Dll::RutaRegistro() const {
    // A gLogErr that is set takes the place of ZQERR.LOG in the program folder.
    if (!gLogErr.isEmpty()) return gLogErr;
    return CarpetaProgramaDatos() + QStringLiteral("ZQERR.LOG");
}

int DB_Dll::TratamientoErrores(const rt::ErrorEjecucion& CodErr, const QVariant& Botones, const QVariant& Rutina) {
    // Error number 0 shows nothing and answers 0.
    if (CodErr.Number == 0) return 0;
    int respuesta = 0;
    // Left empty when no routine is given, so the title and the log line can tell that case apart.
    std::optional<QString> rutina;
    if (Rutina.isValid()) rutina = rt::CStr(Rutina);
    QString mensaje, titulo;
    int botones = dlg::vbAbortRetryIgnore | dlg::vbCritical;
    // Each part runs even when an earlier part failed. If the box itself fails, the answer stays 0
    // and the log records 0.
    rt::IgnorarCadaPaso({
        [&] { mensaje = data::MensajeError(CodErr.Number, OcultaClave(CodErr.Description)); },
        [&] { titulo = data::TituloError(CodErr.Source, rutina, kSufijoTitulo); },
        [&] { if (Botones.isValid()) botones = int(rt::CLng(Botones)); },
        [&] { respuesta = dlg::MsgBox(mensaje, botones, titulo); },
        [&] { registro::Agrega(RutaRegistro(), registro::Linea(rt::Now(), data::ParteRutina(rutina), mensaje, respuesta)); },
    });
    return respuesta;
}

// ---- program-wide objects ---------------------------------------------------------------------

DB_Dll& gBaseDatos() {
    // Created on first use and kept for the program's life, with its own connection and fields.
    static DB_Dll o;
    return o;
}

DB_Dll& gBaseDatosEstadisticas() {
    // A separate object from gBaseDatos, so its connection, login and flags are independent.
    static DB_Dll o;
    return o;
}

}  // namespace data
