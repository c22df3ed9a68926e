// The database object's look-ups of a table: maximum, minimum and last code,
// whether a value exists, a row's values, and whether a table or a field exists
// (adding a missing field).
#include "data/db_dll.h"

#include "data/db_dll_textos.h"
#include "data/sql_builders.h"
#include "data/texto_campo.h"
#include "platform/database.h"
#include "platform/database_backend.h"
#include "platform/dialogs.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

using data::detalle::NoNuloTexto;
using rt::ErrorEjecucion;

namespace data {

namespace {

// Title of the Abort/Retry/Ignore box that CajaAviso shows for every look-up in this file.
const QString kTituloAviso = QStringLiteral("Aviso al Operador");

// A value read as a number from its start; numbers keep their decimals
// whatever the regional decimal mark.
double LeeNumero(const QVariant& v) {
    // An invalid or null value counts as 0, so a look-up whose column is null reads as zero rather
    // than failing.
    if (!v.isValid() || rt::IsNull(v)) return 0;
    // Numeric types convert directly. Any other type, such as text, is parsed by rt::Val from its
    // non-null text.
    switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Long: case QMetaType::ULong:
        case QMetaType::Short: case QMetaType::UShort:
            return v.toDouble();
        default:
            return rt::Val(NoNuloTexto(v));
    }
}

// The Abort/Retry/Ignore box of the look-ups.
int CajaAviso(const ErrorEjecucion& e) {
    // The description passes through DB_Dll::OcultaClave, so a connection string quoted in an
    // error message does not show its password. The button pressed is returned to the handler.
    return dlg::MsgBox(DB_Dll::OcultaClave(e.Description), dlg::vbAbortRetryIgnore | dlg::vbCritical, kTituloAviso);
}

// Whether a schema listing names `nombre` in `columna` (trimmed, any case),
// read from the current row on.
bool TieneNombre(db::Recordset& rs, const QString& columna, const QString& nombre) {
    // The wanted name is trimmed once. Each row's value is trimmed and then compared with it.
    const QString buscado = rt::Trim(nombre);
    // This consumes the caller's recordset. It stops on the first matching row and returns false
    // once Eof is reached.
    for (; !rs.Eof(); rs.MoveNext())
        if (rt::IgualTexto(rt::Trim(NoNuloTexto(rs(columna).Value())), buscado)) return true;
    return false;
}

}  // namespace

// ---- maximum, minimum, last code --------------------------------------------------

QVariant DB_Dll::BuscaMaximo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                             QString* Condicion) {
    // The caller's condition is optional and is worked on as a local copy. The caller's string is
    // written back only when the article rule is added.
    const bool conCondicion = Condicion != nullptr;
    QString condicion = conCondicion ? *Condicion : QString();
    db::Recordset rs;
    rs.Open(data::SentenciaMaximo(QueTabla, QueCampo, conCondicion ? &condicion : nullptr), Cnn(), 0, 1, -1);
    // No row at all gives a null QVariant, which differs from the 0 a row holding null gives.
    if (rs.Bof()) return QVariant();
    rs.MoveFirst();
    // This applies only to V_MA_ARTICULOS, and only when the maximum found begins with "0". The
    // statement is then rerun, excluding every idarticulo whose first non-blank character is '0'.
    if (rt::IgualTexto(QueTabla, QStringLiteral("V_MA_ARTICULOS")) &&
        rt::Trim(NoNuloTexto(rs(QStringLiteral("MAYOR")).Value())).startsWith(QLatin1Char('0'))) {
        // Codes that begin with zero are not part of the numbering.
        const QString regla = QStringLiteral("substring(ltrim(idarticulo),1,1)<>'0'");
        // With no condition, or an empty one, the rule is the whole condition with a leading
        // blank. Otherwise it is joined with " and ", so "activo=1" becomes "activo=1 and
        // substring(ltrim(idarticulo),1,1)<>'0'".
        condicion = (!conCondicion || condicion.isEmpty()) ? QStringLiteral(" ") + regla
                                                           : condicion + QStringLiteral(" and ") + regla;
        // The caller gets the extended condition back, so it can reuse the same filter in its next
        // statement.
        if (Condicion) *Condicion = condicion;
        rs.Close();
        rs.Open(data::SentenciaMaximo(QueTabla, QueCampo, &condicion), Cnn(), 0, 1, -1);
        if (rs.Bof()) return QVariant();
    }
    const QVariant v = rs(QStringLiteral("MAYOR")).Value();
    // Code 7 is one of the codes adodate counts as a date. Such a maximum is returned as it is,
    // not as a number.
    const bool fecha = Tipo.isValid() && data::CodigoTipo(Tipo) == 7;
    // A null date maximum gives empty text rather than 0.
    if (fecha) return (rt::IsNull(v) || !v.isValid()) ? QVariant(QStringLiteral("")) : v;
    return LeeNumero(v);
}

// The result is null when the statement gives no row; otherwise it is the MENOR column read as a
// number. A null Condicion means no condition.
QVariant DB_Dll::BuscaMinimo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                             const QString* Condicion) {
    db::Recordset rs;
    rs.Open(data::SentenciaMinimo(QueTabla, QueCampo, Condicion), Cnn(), 0, 1, -1);
    QVariant r;
    if (!rs.Bof()) {
        rs.MoveFirst();
        r = LeeNumero(rs(QStringLiteral("MENOR")).Value());
    }
    rs.Close();
    return r;
}

// Like BuscaMinimo, but reads the MAYOR column of the statement SentenciaUltimoCodigo builds.
QVariant DB_Dll::BuscaUltimoCodigo(const QString& QueTabla, const QString& QueCampo, const QVariant& Tipo,
                                   const QString& Condicion) {
    db::Recordset rs;
    rs.Open(data::SentenciaUltimoCodigo(QueTabla, QueCampo, Condicion), Cnn(), 0, 1, -1);
    QVariant r;
    if (!rs.Bof()) {
        rs.MoveFirst();
        r = LeeNumero(rs(QStringLiteral("MAYOR")).Value());
    }
    rs.Close();
    return r;
}

// ---- existence and row look-ups ---------------------------------------------------------

QString DB_Dll::ArmaExisteEnTabla(bool st, const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                                  const QVariant& Tipodato, const QString& Condicion) const {
    // ExisteEnTablaST passes true and ExisteEnTabla passes false, so the flag chooses which form
    // of the statement the builder gives.
    return data::SentenciaExisteEnTabla(st, Tabla, ValorBuscado, Campo, Tipodato, Condicion);
}

// Works on the program-wide object's connection, and the statement is not passed through the
// synonym rewriting. When building the statement fails, the result is false without opening
// anything.
bool DB_Dll::ExisteEnTablaST(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                             db::Recordset* Lrcs, const QVariant& Tipodato, const QString& Condicion,
                             bool SoloLectura) {
    bool resultado = false;
    QString sql;
    rt::Manejador h(CajaAviso);
    if (!h([&] { sql = ArmaExisteEnTabla(true, Tabla, ValorBuscado, Campo, Tipodato, Condicion); })) return resultado;
    db::Connection& cnn = gBaseDatos().Cnn();
    // When the caller passes a recordset, it is closed if open and then reopened on the statement.
    // It stays open for the caller to read the rows found.
    if (Lrcs) {
        h.Todos({[&] { if (Lrcs->State() != db::adStateClosed) Lrcs->Close(); },
                 [&] {
                     // SoloLectura opens with the same cursor arguments as the look-ups. Otherwise
                     // the cursor and lock types the caller set on the recordset before the call
                     // are reused.
                     if (SoloLectura) Lrcs->Open(sql, cnn, 0, 1);
                     else Lrcs->Open(sql, cnn, Lrcs->CursorType(), Lrcs->LockType());
                 },
                 [&] { resultado = !Lrcs->Bof(); }});
        return resultado;
    }
    db::Recordset rs;
    // Without a caller's recordset, a local one is opened, tested for a first row and closed
    // again.
    h.Todos({[&] { rs.Open(sql, cnn, 0, 1, -1); }, [&] { resultado = !rs.Bof(); }, [&] { rs.Close(); }});
    return resultado;
}

// Unlike ExisteEnTablaST, this version rewrites the statement through SS_TSinonimos and uses this
// object's own connection.
bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo,
                           db::Recordset* Lrcs, const QVariant& Tipodato, const QString& Condicion,
                           bool SoloLectura) {
    bool resultado = false;
    QString sql;
    rt::Manejador h(CajaAviso);
    if (!h.Todos({[&] { sql = ArmaExisteEnTabla(false, Tabla, ValorBuscado, Campo, Tipodato, Condicion); },
                  [&] { sql = SS_TSinonimos(sql); }}))
        return resultado;
    if (Lrcs) {
        h.Todos({[&] { if (Lrcs->State() != db::adStateClosed) Lrcs->Close(); },
                 [&] {
                     if (SoloLectura) Lrcs->Open(sql, Cnn(), 0, 1);
                     else Lrcs->Open(sql, Cnn(), Lrcs->CursorType(), Lrcs->LockType());
                 },
                 [&] { resultado = !Lrcs->Bof(); }});
        return resultado;
    }
    db::Recordset rs;
    // ORACLE_Dicc is applied only on the local-recordset path. A caller's recordset gets the
    // statement without that rewriting.
    h.Todos({[&] { sql = ORACLE_Dicc(sql); }, [&] { rs.Open(sql, Cnn(), 0, 1, -1); },
             [&] { resultado = !rs.Bof(); }, [&] { rs.Close(); }});
    return resultado;
}

// Returns CampoDevuelto of the first row as text, or "" when no row matches. When the connection
// is found closed, the result is a null QVariant. With IgnoraError, any exception gives an empty
// QString silently.
QVariant DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                            const QString& Campo, const QVariant& Tipodato, const QString& Condicion, bool UsaTrim,
                            bool IgnoraError) {
    QVariant resultado;
    bool sinConexion = false;
    // Passed to the builder to write date values. A value at 00:00 gets a date-only literal, and
    // any other time keeps its time part.
    auto literalFecha = [this](const QString& v) -> QString {
        // The backend's own date literal; a text that is no date stays a quoted text.
        if (!rt::IsDate(v)) return db::CitarTexto(v);
        const QDateTime f = rt::CDate(v);
        return Cnn().Dialect().LiteralFecha(f, f.time() != QTime(0, 0));
    };
    QString sql;
    db::Recordset rs;
    const std::vector<rt::Paso> pasos{
        [&] { sql = data::SentenciaDatosTabla(Tabla, ValorBuscado, Campo, Tipodato, Condicion, UsaTrim, literalFecha); },
        [&] { AbrirRecordset(sql, rs, gCnn.get(), 0, 1, -1, true); },
        [&] { sinConexion = !gOpenFlag; },
        [&] {
            if (sinConexion) return;
            if (rs.Bof()) resultado = QStringLiteral("");
            else resultado = NoNuloTexto(rs(CampoDevuelto).Value());
        },
        [&] { if (!sinConexion) CierraRecordset(rs); },
    };
    // Steps run in order. Without IgnoraError, each step goes through the box, and a step the
    // handler reports as failed ends the call with the result so far.
    for (const rt::Paso& p : pasos) {
        if (IgnoraError) {
            try {
                p();
            } catch (...) {
                return QString();
            }
        } else {
            rt::Manejador h(CajaAviso);
            if (!h(p)) return resultado;
        }
        // Checked after every step, so a lost connection found at the third step skips reading and
        // closing, and returns null.
        if (sinConexion) return QVariant();
    }
    return resultado;
}

// ---- schema helpers ---------------------------------------------------------------------------

bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
    // Searches the TABLE_NAME column of the provider's table listing. Errors go to
    // TratamientoErrores under the routine name "VerificaCampos".
    bool resultado = false;
    rt::Manejador h([](const ErrorEjecucion& e) {
        return gBaseDatos().TratamientoErrores(e, QVariant(), QStringLiteral("VerificaCampos"));
    });
    std::unique_ptr<db::Recordset> rs;
    h.Todos({[&] { rs = Cnn().OpenSchema(db::adSchemaTables); },
             [&] { resultado = TieneNombre(*rs, QStringLiteral("TABLE_NAME"), Tabla); }});
    // rs stays null when OpenSchema failed. Closing is attempted only when it was created, and
    // close errors are ignored.
    if (rs) rt::Ignorar([&] { if (rs->State() != db::adStateClosed) rs->Close(); });
    return resultado;
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo) {
    // On Oracle, detected by the provider name or by the dialect, every field is reported as
    // present. VerCampoDB therefore never adds a field there.
    if (gBaseDatos().gProveedor.contains(QStringLiteral("ORACLE"), Qt::CaseInsensitive) || gBaseDatos().Cnn().Dialect().ReescrituraOracle())
        return true;
    bool resultado = false;
    rt::Manejador h([](const ErrorEjecucion& e) {
        return gBaseDatos().TratamientoErrores(e, QVariant(), QStringLiteral("VerificaCampos"));
    });
    std::unique_ptr<db::Recordset> rs;
    h.Todos({[&] {
                 // The restriction values are: catalogue gDBName, any schema, table Tabla, any
                 // column.
                 rs = Cnn().OpenSchema(db::adSchemaColumns, QVariantList{gDBName, QVariant(), Tabla, QVariant()});
             },
             [&] { resultado = TieneNombre(*rs, QStringLiteral("COLUMN_NAME"), Campo); }});
    if (rs) rt::Ignorar([&] { if (rs->State() != db::adStateClosed) rs->Close(); });
    return resultado;
}

// Builds the statement with SentenciaAddField and runs it through EjecutaConsultaSQL. That routine
// logs a failing statement without showing it, so the handler here mostly covers the building.
void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                      const QVariant& ValorDefault) {
    QString sql;
    long afectados = 0;
    rt::Manejador h([](const ErrorEjecucion& e) {
        return gBaseDatos().TratamientoErrores(e, QVariant(), QStringLiteral("errAddField"));
    });
    h.Todos({[&] { sql = data::SentenciaAddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault); },
             [&] { EjecutaConsultaSQL(sql, &afectados); }});
}

// A field is added only when the table exists, the field is missing and Agregar is set. The answer
// is true in every case.
bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo,
                        bool PermiteNulos, const QVariant& ValorDefault) {
    if (ExisteTablaDB(Tabla) && !ExisteCampoDB(Tabla, Campo) && Agregar)
        AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
    return true;
}

}  // namespace data
