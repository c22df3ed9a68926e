#pragma once
// The database object: one connection with the parameters it was opened with,
// recordsets and statements with synonym and dialect rewriting, look-ups,
// schema helpers, reconnection after a lost link and its own error dialog/log.
//
// Every subsystem reaches the business database through gBaseDatos().

#include <QString>
#include <QVariant>
#include <memory>

#include "data/servicios.h"
#include "platform/database.h"
#include "platform/inhouse/dialogoarchivos.h"
#include "platform/runtime.h"

// The connection form (FormularioAcceso), the end of the program (FinPrograma)
// and the settings (Ajustes, whose SS_CONFIDENCIALIDAD switches the restricted
// synonyms) are services of the object pool, declared in data/servicios.h.

namespace data {

// The running program's executable name without folder and extension (the
// service Proceso of platform/proceso.h).
QString NombreEjecutable();

// The program folder with a trailing separator (where the data-access error
// log lies when ArchivoErrores is empty).
QString CarpetaProgramaDatos();

class DB_Dll {
public:
    DB_Dll();
    ~DB_Dll();
    DB_Dll(const DB_Dll&) = delete;
    DB_Dll& operator=(const DB_Dll&) = delete;

    // ---- public variables ----------------------------------------------
    std::shared_ptr<DialogoArchivos> CmdDlg;  // the file dialog OpenLocalADODB browses with; created on first use
    bool gOpenFlag = false;
    QVariant gIgnoraPassWord;
    std::shared_ptr<db::Connection> gCnn;     // created with the object; Cnn() re-creates it when reset
    std::shared_ptr<db::Recordset> glrcs;     // kept for callers
    QVariant gCursorLocation;                 // kept for callers
    QString gProveedor;
    QString gDsn;                             // kept for callers
    QString gServidor;
    QString gDBName;
    QString gUsuario;
    bool gEsAdmin = false;
    QString gUserPassWord;
    QString gConnString;
    QString gExtended;
    QString gLogErr;
    bool ParametrosSQL = false;               // kept for callers
    short gZQTimeOut = 0;                     // kept for callers

    // The connection, created when missing (every operation goes through it).
    db::Connection& Cnn();
    // The program's end, while Qt still runs: closes the kept recordset and the
    // connection and lets go of them and of the file dialog, so that nothing
    // of the database layer is left for the exit handlers. The object can
    // connect again afterwards.
    void Termina();

    // ---- maximum, minimum, last code, single value -----------------------
    // Condicion: nullptr = not given. BuscaMaximo writes the widened condition
    // back (V_MA_ARTICULOS codes beginning with zero).
    QVariant BuscaMaximo(const QString& QueTabla, const QString& QueCampo,
                         const QVariant& Tipo = QVariant(), QString* Condicion = nullptr);
    QVariant BuscaMinimo(const QString& QueTabla, const QString& QueCampo,
                         const QVariant& Tipo = QVariant(), const QString* Condicion = nullptr);

    // ---- connection ------------------------------------------------------
    void OpenServerADODB(bool PideParametrosSQL = false, long lCursor = 3,
                         const QString& ConnString = QString(), bool ValidaAdmin = true,
                         bool MuestraError = true);
    void ReintentaConectar();
    void OpenLocalADODB(const QString& ConnString = QString(),
                        const QString& CadenaID = QStringLiteral("User Id"),
                        const QString& CadenaPWD = QStringLiteral("Password"));

    // ---- existence and row look-ups --------------------------------------
    // Lrcs: nullptr = not given. Tipodato: ADO type code (8 text, 7 date, 3/4/5 number).
    bool ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado,
                         const QString& Campo = QStringLiteral("Codigo"), db::Recordset* Lrcs = nullptr,
                         const QVariant& Tipodato = 8, const QString& Condicion = QString(),
                         bool SoloLectura = false);
    bool ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado,
                       const QString& Campo = QStringLiteral("Codigo"), db::Recordset* Lrcs = nullptr,
                       const QVariant& Tipodato = 8, const QString& Condicion = QString(),
                       bool SoloLectura = true);
    // An invalid QVariant (no value) when the connection is not open.
    QVariant DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                        const QString& Campo = QStringLiteral("Codigo"), const QVariant& Tipodato = 8,
                        const QString& Condicion = QString(), bool UsaTrim = true, bool IgnoraError = false);

    // ---- type tests (error 13 for a non-numeric text) ---------------------
    bool adodate(const QVariant& Qtype) const;
    QString ADOComilla(const QVariant& Qtype) const;
    bool ADOText(const QVariant& Qtype) const;
    bool ADONumeric(const QVariant& Qtype) const;
    bool ADOCurrency(const QVariant& Qtype) const;
    bool ADOBoolean(const QVariant& Qtype) const;

    // ---- recordsets and statements ---------------------------------------
    void CierraRecordset(db::Recordset& LrcsTemp);
    void QConsulta(const QString& TB, const QVariant& Rsp, const QString& Cl1, const QString& Cl2,
                   const QString& CmpDisplay = QStringLiteral("Codigo"),
                   const QVariant& SQLWHERE = QVariant());
    void QGridConsulta(const QString& Sentencia, const QString& CampoDevuelto1, const QString& gCnnString,
                       const QVariant& CampoDevuelto2 = QVariant(), const QVariant& CampoDevuelto3 = QVariant());

    // ---- name helpers (error 5 for an impossible cut) ---------------------
    QString stSTF(QString& rsName, short rnPart) const;
    QString AddBrackets(const QString& rObjName) const;
    QString StripConnect(const QString& rsTblName) const;
    QString StripBrackets(const QString& rsObjName) const;
    QString StripOwner(QString& rsTblName) const;
    QString StripFileName(const QString& rsFileName) const;

    // The statement variable holds the rewritten statement afterwards.
    // RecordsAffected / Lrcs: nullptr = not given. A failure is not passed on,
    // but it is written to the log (ZQERR.LOG, statement and error, passwords
    // masked) and stays in Cnn().errors(): a caller that writes the operator's
    // data clears the list first, looks at it afterwards and tells the operator.
    void EjecutaConsultaSQL(QString& SentenciaSQL, long* RecordsAffected = nullptr,
                            db::Recordset* Lrcs = nullptr);
    void EjecutaConsultaRSQL(QString& SentenciaSQL, long* RecordsAffected = nullptr,
                             db::Recordset* Lrcs = nullptr);
    // Conexionactiva: nullptr = this object's connection.
    void AbrirRecordset(QString& SentenciaSQL, db::Recordset& Lrcs, db::Connection* Conexionactiva = nullptr,
                        long CursorType = 0, long LockType = 1, long Options = -1, bool ConvOracle = true);
    // For statements the caller does not reuse (a literal or a temporary).
    void EjecutaConsultaSQL(const QString& SentenciaSQL, long* RecordsAffected = nullptr,
                            db::Recordset* Lrcs = nullptr);
    void EjecutaConsultaRSQL(const QString& SentenciaSQL, long* RecordsAffected = nullptr,
                             db::Recordset* Lrcs = nullptr);
    void AbrirRecordset(const QString& SentenciaSQL, db::Recordset& Lrcs, db::Connection* Conexionactiva = nullptr,
                        long CursorType = 0, long LockType = 1, long Options = -1, bool ConvOracle = true);

    // ---- Oracle ----------------------------------------------------------
    // The statement in Oracle's dialect; unchanged on any other connection.
    QString ORACLE_Dicc(const QString& Valor);

    QVariant BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo,
                               const QVariant& Tipo = 8, const QString& Condicion = QString());

    // ---- provider names --------------------------------------------------
    QString pJETOLEDB40() const { return QStringLiteral("Microsoft.Jet.OLEDB.4.0"); }
    QString pJETOLEDB35() const { return QStringLiteral("Microsoft.Jet.OLEDB.3.51"); }
    QString pSQLOLEDB() const { return QStringLiteral("SQLOLEDB"); }

    // The SQL literal of a value: "'" quoted text (single quotes inside doubled),
    // "@" a number with a decimal point, any other mark the value unchanged.
    QVariant SQLValue(QVariant Valor, const QString& Tipo = QStringLiteral("'"));

    // ---- schema helpers --------------------------------------------------
    void AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                  const QVariant& ValorDefault = QVariant());
    bool ExisteTablaDB(const QString& Tabla);
    bool ExisteCampoDB(const QString& Tabla, const QString& Campo);
    bool VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar = true,
                    const QString& Tipo = QString(), bool PermiteNulos = false,
                    const QVariant& ValorDefault = QVariant());

    // ---- synonyms for restricted users -----------------------------------
    QString SS_TSinonimos(const QString& SQL) const;

    // ---- error dialog and log --------------------------------------------
    QVariant ArchivoErrores() const { return gLogErr; }
    void ArchivoErrores(const QVariant& vNewValue) { gLogErr = vNewValue.toString(); }
    // Botones: message-box style [18]; Rutina: routine name [none].
    int TratamientoErrores(const rt::ErrorEjecucion& CodErr, const QVariant& Botones = QVariant(),
                           const QVariant& Rutina = QVariant());

    // ---- helpers of this implementation ----------------------------------
    // The connection string with every password value masked, for boxes and logs.
    static QString OcultaClave(const QString& cadena);
    // Oracle is told by the backend of the connection, never by its text.
    bool EsOracle();

private:
    QString LimpiaSentenciaOracle(QString& Sentencia);
    void EjecutaScriptOracle(QString& SentenciaSQL, long& RecordsAffected);
    void ConstruyeCadena();
    QString RutaRegistro() const;
    bool AbreLocal(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD);
    bool PideDatos();
    void EjecutaConsulta(QString& SentenciaSQL, long* RecordsAffected, db::Recordset* Lrcs, bool muestra);
    QString ArmaExisteEnTabla(bool st, const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                              const QVariant& Tipodato, const QString& Condicion) const;
};

// The program-wide database object, created on first use, alive to the end.
DB_Dll& gBaseDatos();
// The statistics database object.
DB_Dll& gBaseDatosEstadisticas();

}  // namespace data
