/*
 * Fills the print table AUX_MV_CPTE, for the current workstation's key, with the lines of each
 * selected voucher. ArmaSeleccion turns a list of 13-character voucher ids, a list of numeric IDs
 * or a from/to range into a WHERE clause, and GeneraAuxiliarComprobantes normalises TC, builds
 * that selection and hands it to a Generador. The Generador opens the vouchers from V_MV_CPTE and
 * begins one transaction. Unless NoBorrar is set, it deletes this key's old rows. It then writes,
 * for each voucher in turn, the header, the QR data (only with a CAE), tasks, items, pending
 * origin-order items, other concepts and footer rows, in that order. Statements run through P,
 * whose handler decides whether the run goes on; BorrarAuxiliar handles its own errors, and an
 * abandoned run still commits what it wrote. Comprobante must set the per-voucher state (id parts,
 * total in words, header text, observations, cpte_) before any Inserta, because Inserta reuses it
 * as the first six values of each row.
 */
#include "voucher_lines/lineas_comprobante.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <utility>

#include "data/servicios.h"
#include "core/errores.h"
#include "core/formatos.h"
#include "core/globales.h"
#include "core/id_comprobante.h"
#include "core/inicio.h"
#include "core/letras.h"
#include "data/db_dll.h"
#include "data/sql_builders.h"
#include "platform/database.h"
#include "platform/database_backend.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"
#include "voucher_lines/qr_afip.h"

using core::ClaveEstacion, core::FmtHoras, core::FmtMoneda, core::FmtMonedaValor, core::GTratamientoErrores,
      core::NumeroALetras, core::SeccionIniDe, core::gMaderera, core::gSeccionIni;
using data::Ajustes, data::LiteralSQL, data::gBaseDatos, data::gCamposSQL;

namespace voucher_lines {

namespace {

const UtilGeneral& U() { return gUtilGeneral(); }
QString Txt(const QVariant& v) { return U().NoNuloTexto(v); }
bool Igual(const QString& a, const QString& b) { return rt::IgualTexto(a, b); }

// An amount column as printed with the company's decimals. A whole number below
// 1e15, or an amount of at most four decimals below 1e11 (the nearest double to
// its decimal text), reads back from its text as the same number, so it skips the text.
QString Moneda(const QVariant& v) {
    // Only a valid, non-Null double or integer can skip the text path; strings, Null and every
    // other type fall through to the FmtMoneda call at the end.
    if (v.isValid() && !v.isNull()) {
        switch (v.typeId()) {
            case QMetaType::Double: {
                const double d = v.toDouble();
                const bool entero = std::trunc(d) == d && std::fabs(d) < 1e15;
                // The 1e11 test runs first, so llround only sees values well inside the long long
                // range. Example: 12.5 gives llround(125000)/10000 = 12.5, equal, so it is
                // formatted as a value; 1/3 gives 0.3333, not equal, so it goes through its text.
                const bool cuatroDecimales = std::fabs(d) < 1e11 && double(std::llround(d * 10000.0)) / 10000.0 == d;
                if (std::isfinite(d) && (entero || cuatroDecimales)) return FmtMonedaValor(d, -1, false);
                break;
            }
            case QMetaType::Int: case QMetaType::LongLong: {
                const qlonglong i = v.toLongLong();
                // The bounds are exclusive at ±1e15, the same limit as for whole doubles; a larger
                // integer is formatted from its text instead.
                if (i > -1000000000000000LL && i < 1000000000000000LL) return FmtMonedaValor(double(i), -1, false);
                break;
            }
            default: break;
        }
    }
    // Reached by every value the cases above do not take, including a finite double outside both
    // limits.
    return FmtMoneda(Txt(v), -1, false);
}

rt::ErrorEjecucion ErrorLista(const QString& texto) {
    return rt::ErrorEjecucion(rt::err::ArgumentoInvalido, texto, QStringLiteral("GeneraAuxiliarComprobantes"));
}

bool EsEntero(const QString& s) {
    // At most 18 digits, so toLongLong on a matching text cannot overflow (999999999999999999 is
    // below 2^63). The empty text, a lone sign, inner spaces and decimals do not match.
    static const QRegularExpression re(QStringLiteral("^[+-]?\\d{1,18}$"));
    return re.match(s).hasMatch();
}

}  // namespace

// The USUARIO value that marks this workstation's rows: gSeccionIni when it is set, otherwise the
// section derived from the station key.
QString ClaveImpresion() { return gSeccionIni.isEmpty() ? SeccionIniDe(ClaveEstacion()) : gSeccionIni; }

// Three modes, in this order: ListaIdComprobante when it is non-empty, then ListaID when it has
// non-blank text, otherwise the range. The lists bind their values as parameters after TC. The
// range writes TC and the ids into the text as literals and leaves parametros empty, and Ejecuta
// uses that to choose how to open the vouchers.
Seleccion ArmaSeleccion(const QString& TC, const QString& SucursalDesde, const QString& NumeroDesde,
                        const QString& LetraDesde, const QString& ComplementoDesde, const QString& SucursalHasta,
                        const QString& NumeroHasta, const QString& LetraHasta, const QString& ComplementoHasta,
                        const QString& ListaID, const QString& ListaIdComprobante) {
    Seleccion s;
    // Tested before trimming: a list of only spaces still takes this branch and, having no ids,
    // selects nothing instead of falling through to ListaID or the range.
    if (!ListaIdComprobante.isEmpty()) {
        s.parametros.append(TC);
        QStringList marcas;
        if (!rt::Trim(ListaIdComprobante).isEmpty()) {
            for (const QString& parte : ListaIdComprobante.split(QLatin1Char(','))) {
                QString id = rt::Trim(parte);
                // One pair of surrounding single quotes is removed, so "'X'" and "X" are the same
                // id.
                if (id.size() >= 2 && id.startsWith(QLatin1Char('\'')) && id.endsWith(QLatin1Char('\'')))
                    id = id.mid(1, id.size() - 2);
                // An empty part, as in "a,,b" or after a trailing comma, is 0 characters long, so
                // it rejects the whole list rather than being skipped.
                if (id.size() != 13 || id.contains(QLatin1Char('\'')))
                    throw ErrorLista(QStringLiteral("La lista de comprobantes no es válida: \"%1\" no es un número de "
                                                    "comprobante de 13 caracteres.").arg(rt::Trim(parte)));
                s.parametros.append(id);
                marcas << QStringLiteral("?");
            }
        }
        // A list without ids selects no voucher.
        s.texto = marcas.isEmpty() ? QStringLiteral(" WHERE TC = ? AND 1 = 0")
                                   : QStringLiteral(" WHERE TC = ? AND IDCOMPROBANTE IN (%1)").arg(marcas.join(QLatin1Char(',')));
        return s;
    }
    if (!rt::Trim(ListaID).isEmpty()) {
        s.parametros.append(TC);
        QStringList marcas;
        for (const QString& parte : ListaID.split(QLatin1Char(','))) {
            const QString n = rt::Trim(parte);
            // Each trimmed part must pass EsEntero; an empty part, a decimal or more than 18
            // digits rejects the whole list. Example: " 12, 15" binds TC, 12 and 15 and gives ID
            // IN (?,?).
            if (!EsEntero(n))
                throw ErrorLista(QStringLiteral("La lista de comprobantes no es válida: \"%1\" no es un número entero.").arg(n));
            s.parametros.append(n.toLongLong());
            marcas << QStringLiteral("?");
        }
        s.texto = QStringLiteral(" WHERE TC = ? AND ID IN (%1)").arg(marcas.join(QLatin1Char(',')));
        return s;
    }
    const QString desdeC = rt::Trim(ComplementoDesde);
    // Checked before the ids are looked at, so even a range with no ids needs an integer
    // ComplementoDesde.
    if (!EsEntero(desdeC))
        throw ErrorLista(QStringLiteral("El complemento del comprobante debe ser un número entero: \"%1\".").arg(ComplementoDesde));
    const QString D = rt::Trim(SucursalDesde + NumeroDesde + LetraDesde);
    const QString H = rt::Trim(SucursalHasta + NumeroHasta + LetraHasta);
    // Normalised through toLongLong, so "007" is written as 7 and a leading plus sign is dropped.
    const QString desde = QString::number(desdeC.toLongLong());
    s.texto = QStringLiteral(" WHERE TC = ") + LiteralSQL(TC) + QStringLiteral(" AND IDCOMPROBANTE >= ") + LiteralSQL(D) +
              QStringLiteral(" AND IDCOMPLEMENTO >= ") + desde;
    // With no ids at all, only the two lower bounds written above apply.
    if (D.isEmpty() && H.isEmpty()) return s;
    // Without an upper id, the range is the single voucher D with exactly the starting complement:
    // both IDCOMPLEMENTO bounds are the same number, e.g. >= 7 and <= 7.
    if (H.isEmpty())
        s.texto += QStringLiteral(" AND IDCOMPROBANTE <= ") + LiteralSQL(D) + QStringLiteral(" AND IDCOMPLEMENTO <= ") + desde;
    else
        s.texto += QStringLiteral(" AND IDCOMPROBANTE <= ") + LiteralSQL(H) + QStringLiteral(" AND IDCOMPLEMENTO <= ") +
                   QString::number(qint64(rt::Val(ComplementoHasta)));
    return s;
}

namespace {

using Fila = std::initializer_list<std::pair<const char*, QVariant>>;

// One run of the generation: its settings, the current voucher and the handler.
class Generador {
public:
    // Thrown by P and BorrarAuxiliar when the run must stop; GeneraAuxiliarComprobantes catches it
    // and commits or rolls back.
    struct Abandono {};

    Generador(QString tc, qint16 lineasSeccion, QString idTarea)
        : tc_(std::move(tc)), lineasSeccion_(lineasSeccion), idTarea_(std::move(idTarea)),
          clave_(ClaveImpresion()), h_([](const rt::ErrorEjecucion& e) {
              // Arithmetic overflow and a window that cannot be shown are passed over.
              if (e.Number == 6 || e.Number == 401) return int(rt::vbIgnore);
              // Every other error goes to the shared handler with mode 18, and its result is what
              // P tests.
              return GTratamientoErrores(e, 18, QStringLiteral("GeneraAuxiliarComprobantes"));
          }) {}

    // Runs one statement under the handler; leaving unwinds the run.
    // The step goes in by reference: wrapping it whole would allocate for every field read.
    template <class F>
    void P(const F& paso) {
        // A false result from the handler throws Abandono. Any other result lets the caller go on,
        // and a step that failed leaves its outputs as they were before it.
        if (!h_(rt::Paso(std::cref(paso)))) throw Abandono{};
    }

    db::Connection& Cn() { return gBaseDatos().Cnn(); }
    // Checked on every statement, so a closed connection shows up as an error inside the current
    // step and reaches whichever handler wraps the call.
    db::ConexionBackend& Backend() {
        db::ConexionBackend* b = Cn().Backend();
        if (!b || Cn().State() != db::adStateOpen)
            throw rt::ErrorEjecucion(db::err::ConexionNoUsable, QStringLiteral("La conexión con la base de datos no está abierta."));
        return *b;
    }

    // All parameterised reads and writes go through here; the values bind to the ? marks in order.
    db::Resultado Parametros(const QString& sql, const QVector<QVariant>& p) { return Backend().EjecutarParametros(sql, p); }

    // One row of AUX_MV_CPTE of the current voucher.
    void Inserta(const QString& tipo, Fila columnas) {
        // The statement text depends only on the column names (literals): built once
        // per list, so every row of a kind reaches the same prepared statement.
        const char* nombres[40];
        // Checked before the loop so the fixed array of 40 pointers is never overrun.
        if (columnas.size() > std::size(nombres))   // the table has fewer columns than that
            throw rt::ErrorEjecucion(rt::err::ArgumentoInvalido, QStringLiteral("Demasiadas columnas en una línea de impresión."));
        qsizetype n = 0;
        for (const auto& c : columnas) nombres[n++] = c.first;
        // Looked up without a copy; copied only when kept.
        const QByteArray buscada = QByteArray::fromRawData(reinterpret_cast<const char*>(nombres), n * qsizetype(sizeof(const char*)));
        // The key is the bytes of the pointer array, so entries are matched by literal address,
        // not by text. Lists written at the same call site share one entry, and the same names
        // written at another call site get their own.
        auto it = insertos_.constFind(buscada);
        if (it == insertos_.constEnd()) {
            // A deep copy, because buscada points into the stack array and would dangle once
            // stored.
            QByteArray clave(buscada.constData(), buscada.size());
            QString nombres = QStringLiteral("USUARIO,TC,IDCOMPROBANTE,IDCOMPLEMENTO,TIPO,IMPORTEENLETRAS");
            QString marcas = QStringLiteral("?,?,?,?,?,?");
            bool conEncabezado = false;
            for (const auto& c : columnas) {
                nombres += QLatin1Char(',') + QLatin1String(c.first);
                marcas += QStringLiteral(",?");
                conEncabezado = conEncabezado || qstricmp(c.first, "Encabezado") == 0;
            }
            // The header goes in as an extra last column only for a run without a task, and only
            // when the list does not already name Encabezado (compared without case), as
            // GeneraEncabezado's list does.
            const bool agrega = idTarea_.isEmpty() && !conEncabezado;
            if (agrega) {
                nombres += QStringLiteral(",Encabezado");
                marcas += QStringLiteral(",?");
            }
            // Example: a TA row in a run without a task gives 6 + 7 + 1 columns and 14 marks.
            it = insertos_.insert(clave, {QStringLiteral("INSERT INTO AUX_MV_CPTE (") + nombres + QStringLiteral(") VALUES (") + marcas +
                                              QLatin1Char(')'),
                                          agrega});
        }
        // The first six values are the voucher's and the kind's: set again only when they change.
        if (!prefijoVale_ || valores_.size() < 6) {
            // Rebuilt after Comprobante clears prefijoVale_, so the voucher's key, id, complement
            // and total in words are copied once per voucher rather than once per row.
            valores_.clear();
            valores_ << clave_ << tc_ << id_ << complemento_ << tipo << letrasFila_;
            prefijoVale_ = true;
        } else {
            // Drops the previous row's own values and keeps the six shared ones.
            valores_.resize(6);
            // Index 4 always holds the kind, set from a QString here or above, so the cast reads
            // it without a conversion.
            if (*static_cast<const QString*>(valores_[4].constData()) != tipo) valores_[4] = tipo;
        }
        for (const auto& c : columnas) valores_.append(c.second);
        // Appended after the listed columns, matching the order in which the statement text was
        // built.
        if (it->encabezado) valores_.append(encabezado_);
        const QString& sql = it->sql;
        // sql refers into insertos_, which nothing changes before the call, so the reference stays
        // valid.
        P([&] { Parametros(sql, valores_); });
    }

    // UPDATE of columns on every row of the current voucher.
    void ActualizaTodas(Fila columnas) {
        QStringList asignaciones;
        QVector<QVariant> valores;
        for (const auto& [nombre, valor] : columnas) {
            asignaciones << QLatin1String(nombre) + QStringLiteral(" = ?");
            valores.append(valor);
        }
        // The WHERE values follow the SET values, matching the order of the ? marks in the text
        // below.
        valores += {clave_, tc_, id_, complemento_};
        const QString sql = QStringLiteral("UPDATE AUX_MV_CPTE SET ") + asignaciones.join(QStringLiteral(", ")) +
                            QStringLiteral(" WHERE USUARIO = ? AND TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?");
        P([&] { Parametros(sql, valores); });
    }

    // False when the rows could not be read (and the operator chose to go on).
    bool Lee(const QString& sql, db::Recordset& rs) {
        P([&] {
            QString s = sql;
            gBaseDatos().AbrirRecordset(s, rs, nullptr, 0, 1, -1, true);
            // A recordset that opened without throwing but is not open is turned into an error, so
            // the handler sees the failure instead of an empty read.
            if (rs.State() != db::adStateOpen)
                throw rt::ErrorEjecucion(db::err::ObjetoCerrado, QStringLiteral("No se pudieron leer los datos del comprobante."));
        });
        // Tested after P: when the handler let the run go on, the caller gets false and skips its
        // section.
        return rs.State() == db::adStateOpen;
    }

    // The current voucher's rows of a view, by a parameterised statement.
    static QString PorComprobante(const char* vista, const QString& mas = QString()) {
        // Example: PorComprobante("V_MV_CPTETAREAS", " AND IDTAREA = ?") ends with "IDCOMPLEMENTO
        // = ? AND IDTAREA = ? ORDER BY ID", and LeeComprobante's extra values fill the extra
        // marks.
        return QStringLiteral("SELECT * FROM %1 WHERE TC = ? AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?%2 ORDER BY ID")
            .arg(QLatin1String(vista), mas);
    }
    bool LeeComprobante(const QString& sql, db::Recordset& rs, const QVector<QVariant>& mas = {}) {
        // The three values match the three fixed marks: TC as a 4-character code, the trimmed id
        // and the complement. Extra values follow in the order of their marks.
        QVector<QVariant> p{U().FormatoCodigo(tc_, 4), rt::Trim(id_), complemento_};
        p += mas;
        P([&] { rs.AbrirResultado(Parametros(sql, p), Cn().Estado(), sql); });
        return rs.State() == db::adStateOpen;
    }

    // A field by name. Names are literals, so (recordset, literal address) keys the
    // position found the first time; a position is trusted only while the column
    // there still bears that name.
    db::Field Columna(db::Recordset& rs, const char* nombre) {
        // A recordset's address can be reused by a later recordset on the stack, for example on
        // each GeneraTareas call, which is why a cached position is checked against the name
        // below.
        const QPair<quintptr, quintptr> clave{reinterpret_cast<quintptr>(&rs), reinterpret_cast<quintptr>(nombre)};
        auto it = posiciones_.constFind(clave);
        if (it != posiciones_.constEnd() && it->first < rs.Fields().Count()) {
            // The name as the result spelled it last time: an exact comparison is enough.
            db::Field f = rs(it->first);
            if (f.Name() == it->second) return f;
        }
        // On a miss or a stale position, the field is looked up by name and the cache entry is
        // overwritten.
        db::Field f = rs(QLatin1String(nombre));
        posiciones_.insert(clave, {f.Index(), f.Name()});
        return f;
    }
    // Campo, Valor and Numero each read under P. If the read fails and the run goes on, they
    // return an empty text, an invalid QVariant or 0.
    QString Campo(db::Recordset& rs, const char* nombre) {
        QString r;
        P([&] { r = Txt(Columna(rs, nombre).Value()); });
        return r;
    }
    QVariant Valor(db::Recordset& rs, const char* nombre) {
        QVariant r;
        P([&] { r = Columna(rs, nombre).Value(); });
        return r;
    }
    void Siguiente(db::Recordset& rs) { P([&] { rs.MoveNext(); }); }
    // A number column as a currency value (Null as 0); a text is read as the library reads it.
    double Numero(db::Recordset& rs, const char* nombre) {
        double r = 0;
        P([&] {
            const QVariant v = Columna(rs, nombre).Value();
            r = rt::IsNull(v) || !v.isValid() ? 0 : U().ValorMoneda(v);
        });
        return r;
    }

    // A yes/no setting, read once per run (-1: not read yet).
    static bool Ajuste(int& valor, const char* clave) {
        // valor is a member passed by reference, so the setting is fetched on the first call and
        // cached as 0 or 1 for the rest of the run.
        if (valor < 0) valor = Igual(servicios::De<Ajustes>().Cfg(QLatin1String(clave)), QStringLiteral("SI")) ? 1 : 0;
        return valor == 1;
    }

    // ---- the run ------------------------------------------------------------

    void Ejecuta(const Seleccion& sel, bool noBorrar) {
        // Read on every run rather than through Ajuste, and used only for the hours of OT tasks.
        ocultaHoras_ = Igual(servicios::De<Ajustes>().Cfg(QStringLiteral("NoMostrarImportesEnOT")), QStringLiteral("SI"));
        db::Recordset cptes;
        const QString sql = QStringLiteral("SELECT * FROM V_MV_CPTE ") + sel.texto;
        // A selection with no parameters is the range mode, whose literals are already in the
        // text.
        if (sel.parametros.isEmpty()) Lee(sql, cptes);
        else P([&] { cptes.AbrirResultado(Parametros(sql, sel.parametros), Cn().Estado(), sql); });
        // One transaction from the first write on: other workstations see all of
        // this run's rows or none, and the whole run costs one commit.
        P([&] {
            Cn().BeginTrans();
            // Set only after BeginTrans returns, so a BeginTrans that fails and is let through
            // leaves Termina and Deshace doing nothing.
            enTransaccion_ = true;
        });
        noBorrar_ = noBorrar;
        // Deleted after BeginTrans, so the old rows are part of the same transaction as the new
        // ones.
        if (!noBorrar) BorrarAuxiliar();
        // The State test covers a selection that failed to open and was let through.
        while (cptes.State() == db::adStateOpen && !cptes.Eof()) {
            Comprobante(cptes);
            Siguiente(cptes);
        }
    }

    void Termina() {
        if (!enTransaccion_) return;
        // Cleared before the commit, so each transaction gets at most one commit or rollback
        // attempt, even when Deshace follows.
        enTransaccion_ = false;
        P([&] { Cn().CommitTrans(); });
    }
    void Deshace() {
        if (!enTransaccion_) return;
        enTransaccion_ = false;
        // Errors of the rollback itself are ignored; Deshace is only called when the run is
        // already ending.
        rt::Ignorar([&] { Cn().RollbackTrans(); });
    }

    // A refused delete stops the run: old rows must never print with the new voucher.
    void BorrarAuxiliar() {
        // Both tables are cleared for this USUARIO only; other workstations' rows stay.
        for (const char* tabla : {"AUX_MV_CPTE", "AUX_MV_CPTEQR"}) {
            const QString sql = QStringLiteral("DELETE FROM %1 WHERE USUARIO = ?").arg(QLatin1String(tabla));
            for (;;) {
                // The handler is called directly rather than through P. Only a retry answer
                // repeats the delete; any other answer, ignore included, rolls back and ends the
                // run.
                try {
                    Parametros(sql, {clave_});
                    break;
                } catch (...) {
                    const rt::ErrorEjecucion e = rt::ComoError(std::current_exception());
                    if (GTratamientoErrores(e, 18, QStringLiteral("GeneraAuxiliarComprobantes")) == rt::vbRetry) continue;
                    Deshace();
                    throw Abandono{};
                }
            }
        }
    }

    void Comprobante(db::Recordset& c) {
        // Kept for PrecioYTotal and GeneraInsumosNPPendientes, which read the voucher row while
        // another recordset is current. It points at Ejecuta's recordset and is valid only during
        // this call.
        cpte_ = &c;
        const QString idc = rt::Trim(Campo(c, "IdComprobante"));
        QString cae;
        P([&] {
            // The CAE lookup uses tc_ and the trimmed id from the row. With no matching row the
            // CAE is empty, and no QR data is written.
            const db::Resultado r = Parametros(QStringLiteral("SELECT CAE FROM V_MV_CPTE_ELECTRONICOS WHERE TC = ? AND IDCOMPROBANTE = ?"),
                                               {tc_, idc});
            cae = r.Filas() > 0 ? Txt(r.Valor(0, 0)) : QString();
        });
        const bool tieneCAE = !rt::Trim(cae).isEmpty();
        const bool fce = EsFCE(Valor(c, "CodCpteAfip"));
        const QString moneda = Campo(c, "Moneda");
        const QString importe = Campo(c, "importe");
        P([&] {
            // A currency code above 1 names the currency by its description in ta_monedas;
            // otherwise the total is written in Pesos.
            if (U().ValorMoneda(moneda) > 1) {
                const QString nombre = Txt(gBaseDatos().DatosTabla(QStringLiteral("ta_monedas"), U().FormatoCodigo(moneda, 4),
                                                                   QStringLiteral("Descripcion"), QStringLiteral("Codigo"), 8,
                                                                   QString(), true, false));
                letras_ = NumeroALetras(importe, 0, nombre, QStringLiteral("Centavos"));
            } else {
                letras_ = NumeroALetras(importe, 0, QStringLiteral("Pesos"), QStringLiteral("Centavos"));
            }
        });
        // id_ is rebuilt from the parsed parts, and that is the form LeeComprobante, Inserta and
        // ActualizaTodas bind.
        const core::PartesId partes = core::PartesDeId(idc);
        sucursal_ = partes.sucursal;
        numero_ = partes.numero;
        letra_ = partes.letra;
        id_ = sucursal_ + numero_ + letra_;
        const QString comp = Campo(c, "IdComplemento");
        // An integer text binds as qlonglong, and anything else goes through rt::Val and is
        // converted, so the complement is always a qlonglong.
        complemento_ = EsEntero(rt::Trim(comp)) ? QVariant(rt::Trim(comp).toLongLong()) : QVariant(qlonglong(rt::Val(comp)));

        // Observations are read first because the header, the footer and the other concepts all
        // read obs_.
        LeeObservaciones();
        letrasFila_ = QStringLiteral(" ") + letras_;
        // Reset after id_, complemento_ and letrasFila_ are set for this voucher, so the next
        // Inserta copies the new values into its first six.
        prefijoVale_ = false;
        const Observacion* en = Primera("EN");
        // "." when the voucher has no EN observation.
        encabezado_ = en ? en->texto : QStringLiteral(".");
        GeneraEncabezado();
        if (tieneCAE) {
            DatosQRAfip q;
            q.TC = tc_;
            q.Sucursal = sucursal_;
            q.Numero = numero_;
            q.Letra = letra_;
            q.CAE = cae;
            q.EsFCE = fce;
            q.Moneda = moneda;
            q.fecha = Valor(c, "fecha");
            q.importe = Valor(c, "importe");
            q.documentotipo = Valor(c, "documentotipo");
            q.DOCUMENTONUMERO = Valor(c, "DOCUMENTONUMERO");
            P([&] { GeneraQRAfip(q, clave_); });
        }
        GeneraTareas();
        GeneraInsumos();
        // Pending origin-order items are added only for RM vouchers, and only when the RETAIL
        // setting is SI.
        if (Igual(rt::Trim(tc_), QStringLiteral("RM")) && Ajuste(retail_, "RETAIL"))
            GeneraInsumosNPPendientes();
        GeneraOtrosConceptos();
        GeneraPieDePagina();
        // Comes last so that it also reaches every row written above.
        ActualizaImporteEnLetrasYEncabezado();
    }

    // ---- observations, header, footer, headings ---------------------------------

    struct Observacion {
        QString tipo, texto;
        // Kept as QVariant so that Null stays distinct from empty: GeneraOtrosConceptos writes a
        // Null date or trip number as Null.
        QVariant idComprobante, importe, importeSinIva, fechavj, nroViaje;
    };

    // The voucher's observations, all kinds, in ID order (read once per voucher).
    void LeeObservaciones() {
        obs_.clear();
        db::Recordset rs;
        // A failed read leaves obs_ empty; the header is then "." and there is no footer and no
        // other-concepts section.
        if (!LeeComprobante(PorComprobante("V_MV_CPTE_Observ"), rs)) return;
        while (!rs.Eof()) {
            Observacion o;
            o.tipo = rt::Trim(Campo(rs, "Tipo_Obs"));
            o.texto = Campo(rs, "Observacion");
            o.idComprobante = Valor(rs, "IdComprobante");
            o.importe = Valor(rs, "importe");
            o.importeSinIva = Valor(rs, "importe_s_iva");
            o.fechavj = Valor(rs, "fechavj");
            o.nroViaje = Valor(rs, "NroViaje");
            obs_.append(o);
            Siguiente(rs);
        }
        gBaseDatos().CierraRecordset(rs);
    }
    // Returns the first observation of that kind in ID order; the header and footer ignore any
    // later ones.
    const Observacion* Primera(const char* tipo) const {
        for (const Observacion& o : obs_)
            if (Igual(o.tipo, QLatin1String(tipo))) return &o;
        return nullptr;
    }

    void GeneraEncabezado() {
        if (!idTarea_.isEmpty()) return;
        // The list names Encabezado, so Inserta does not add it a second time.
        Inserta(QString(), {{"Encabezado", encabezado_}});
    }

    void GeneraPieDePagina() {
        if (!idTarea_.isEmpty()) return;
        if (const Observacion* o = Primera("PP")) Inserta(QString(), {{"PieDePagina", o->texto}});
    }

    // Every row is written with the total in words and (without a task) the
    // header text. Rows of the voucher kept from an earlier run get them too.
    void ActualizaImporteEnLetrasYEncabezado() {
        // Without NoBorrar, this run's rows already carry both values: the six shared values hold
        // the total in words, and Inserta appends the header.
        if (!noBorrar_) return;
        if (!idTarea_.isEmpty()) {
            ActualizaTodas({{"IMPORTEENLETRAS", letrasFila_}});
            return;
        }
        ActualizaTodas({{"IMPORTEENLETRAS", letrasFila_}, {"Encabezado", encabezado_}});
    }

    // Writes lineasSeccion_ rows with the title on the middle one. Example: 3 gives "3", "M", "3",
    // and 4 gives m = 2, so "3", "3", "M", "3". The do-while always writes at least one row, so 0
    // or 1 gives a single "M" row.
    void TituloSeccion(const QString& titulo) {
        const int m = lineasSeccion_ / 2;
        int i = 0;
        do {
            if (i == m) Inserta(QStringLiteral("M"), {{"Seccion", titulo}});
            else Inserta(QStringLiteral("3"), {});
            ++i;
        } while (i < lineasSeccion_);
    }

    // ---- tasks ----------------------------------------------------------------------

    void LineaTarea(db::Recordset& rs, bool diario) {
        // A daily record names its columns differently: Observaciones and Minutos instead of
        // descripcionadicional and Horas.
        const QString texto = TextoTarea(Campo(rs, "Descripcion"), Campo(rs, diario ? "Observaciones" : "descripcionadicional"));
        QString horas;
        if (Igual(rt::Trim(tc_), QStringLiteral("OT")) && ocultaHoras_) {
            // Six spaces replace the hours of an OT when NoMostrarImportesEnOT is SI.
            horas = QStringLiteral("      ");
        } else {
            const QVariant minutos = Valor(rs, diario ? "Minutos" : "Horas");
            P([&] {
                long h = 0, m = 0;
                // An empty value is formatted as 0; h and m are passed to FmtHoras and not read
                // afterwards.
                horas = FmtHoras(Txt(minutos).isEmpty() ? QVariant(0) : QVariant(Txt(minutos)), h, m, false);
            });
        }
        auto importe = [&](const char* col) {
            // Daily records have no amounts, so all three amount columns are "0".
            if (diario) return QStringLiteral("0");
            QString r;
            const QVariant v = Valor(rs, col);
            P([&] { r = Moneda(v); });
            return r;
        };
        Inserta(QStringLiteral("TA"), {{"COLUMNA1", rt::Trim(Campo(rs, "IDTAREA"))},
                                        {"COLUMNA2", texto},
                                        {"COLUMNA3", QStringLiteral(" ")},
                                        {"COLUMNA4", horas},
                                        {"COLUMNA5", importe("ValorHora")},
                                        {"COLUMNA6", importe("Total")},
                                        {"COLUMNA7", importe("valorHora_S_Iva")}});
    }

    void GeneraTareas() {
        db::Recordset rs;
        // With a task, only that task's line is read, through the extra IDTAREA mark.
        const bool leido = idTarea_.isEmpty() ? LeeComprobante(PorComprobante("V_MV_CPTETAREAS"), rs)
                                              : LeeComprobante(PorComprobante("V_MV_CPTETAREAS", QStringLiteral(" AND IDTAREA = ?")), rs, {idTarea_});
        if (!leido) return;
        // When the tasks view returns rows, they are written under the title. When it returns none
        // and a task was asked for, that task's daily records are used instead.
        if (!rs.Bof()) {
            TituloSeccion(TituloTareas(tc_));
            while (!rs.Eof()) {
                LineaTarea(rs, false);
                Siguiente(rs);
            }
        } else if (!idTarea_.isEmpty()) {
            db::Recordset d;
            const bool leido = LeeComprobante(PorComprobante("V_MV_DIARIOS", QStringLiteral(" AND IDTAREA = ?")), d, {idTarea_});
            // The title is written even when the daily read failed or found nothing.
            TituloSeccion(TituloTareas(tc_));
            while (leido && !d.Eof()) {
                LineaTarea(d, true);
                Siguiente(d);
            }
            gBaseDatos().CierraRecordset(d);
        }
        gBaseDatos().CierraRecordset(rs);
    }

    // ---- items ------------------------------------------------------------------------

    QString CodigoProveedor(const QString& articulo) {
        // Two caches: the exact text first, then the trimmed, case-folded text. Example: "ab " and
        // "AB" share one lookup; the second call misses the exact cache, hits the folded one and
        // is then cached exactly too.
        if (auto e = proveedorExacto_.constFind(articulo); e != proveedorExacto_.constEnd()) return *e;   // as written, unfolded
        const QString clave = rt::Trim(articulo).toCaseFolded();
        auto it = proveedor_.constFind(clave);
        if (it != proveedor_.constEnd()) return proveedorExacto_.insert(articulo, *it).value();
        QString r;
        P([&] {
            r = rt::Trim(Txt(gBaseDatos().DatosTabla(QStringLiteral("V_MA_ARTICULOS"), articulo, QStringLiteral("CodigoArtProveedor"),
                                                     QStringLiteral("idarticulo"), 8, QString(), true, false)));
        });
        // An empty result, including one from a failed lookup that was let through, is cached too,
        // so the same article is not looked up again in this run.
        proveedor_.insert(clave, r);
        return proveedorExacto_.insert(articulo, r).value();
    }

    // Price and total, with VAT added to proforma prices stored without it.
    void PrecioYTotal(db::Recordset& rs, QString& precio, QString& total) {
        // Only loads robaIva_; the step below tests its value.
        Ajuste(robaIva_, "RobaIvaProforma");
        bool suma = false;
        double alic = 0;
        P([&] {
            // Reset inside the step, so a failure part way through leaves the plain prices.
            suma = false;
            if (robaIva_ != 1) return;
            const QString tcItem = rt::Trim(Columna(rs, "TC").Value().toString());
            if (!Igual(tcItem, QStringLiteral("FP")) && !Igual(tcItem, QStringLiteral("NCFP"))) return;
            if (rt::Trim(Txt(Columna(*cpte_, "condicionIVA").Value())) != QLatin1String("1")) return;
            const QVariant imp = Columna(rs, "importe").Value(), sin = Columna(rs, "importe_s_iva").Value(),
                           a = Columna(rs, "AlicIVA").Value();
            if (rt::IsNull(imp) || rt::IsNull(sin) || rt::IsNull(a))
                throw rt::ErrorEjecucion(94, QStringLiteral("Uso no válido de Null"));
            alic = rt::CDbl(a);
            // VAT is added only for FP or NCFP items on a voucher whose condicionIVA is 1, when
            // the stored amount equals the amount without VAT and the rate is positive.
            suma = rt::CDbl(imp) == rt::CDbl(sin) && alic > 0;
        });
        P([&] {
            if (suma) {
                const QVariant imp = Columna(rs, "importe").Value(), tot = Columna(rs, "Total").Value();
                if (rt::IsNull(tot)) throw rt::ErrorEjecucion(94, QStringLiteral("Uso no válido de Null"));
                // Example: importe 100 and AlicIVA 21 give 100 + 100 * 21 / 100 = 121; a total of
                // 200 gives 242; both are rounded to 4 decimals.
                const double p = rt::Round(rt::CDbl(imp) + rt::CDbl(imp) * alic / 100, 4);
                const double t = rt::Round(rt::CDbl(tot) + rt::CDbl(tot) * alic / 100, 4);
                precio = FmtMoneda(NumeroPlano(p), -1, false);
                total = FmtMoneda(NumeroPlano(t), -1, false);
            } else {
                precio = Moneda(Columna(rs, "importe").Value());
                total = Moneda(Columna(rs, "Total").Value());
            }
        });
    }

    void GeneraInsumos() {
        if (!idTarea_.isEmpty()) return;
        QString listaLotes;
        db::Recordset rs;
        if (!LeeComprobante(PorComprobante("V_MV_CPTEINSUMOS"), rs)) return;
        // The title goes in only when there are items.
        if (!rs.Eof()) TituloSeccion(TituloInsumos(tc_));
        while (!rs.Eof()) {
            QString precio, total, importeSinIva;
            PrecioYTotal(rs, precio, total);
            const QVariant sinIva = Valor(rs, "importe_s_iva");
            P([&] { importeSinIva = Moneda(sinIva); });
            const QString nroSerie = Campo(rs, "Nro_Serie");
            const QString lotes = TextoLotesItem(tc_, Campo(rs, "Nro_Lote"), nroSerie);
            // Each item's lots text is also collected, space-separated, for the single ZZ row
            // written after the items.
            listaLotes += QLatin1Char(' ') + lotes;
            const QString descripcion = U().QuitaCaracteres(rt::Trim(Campo(rs, "Descripcion")), QStringLiteral("'"));
            const QString articulo = Campo(rs, "IdArticulo");
            const double controlado = Numero(rs, "ControladoPor");
            const double origen = Numero(rs, "CANTIDAD_ORIGEN");
            const QString serie = U().LimpiaTexto(U().QuitaCaracteres(nroSerie, QStringLiteral("|")));
            // The two layouts differ only in COLUMNA16, COLUMNA17 and PieDePagina; as separate
            // lists, they get separate cached statements.
            if (gMaderera) {
                const double importeUd = Numero(rs, "Importe_Ud");
                Inserta(QStringLiteral("IN"),
                        {{"COLUMNA1", rt::Trim(articulo)}, {"COLUMNA2", descripcion}, {"COLUMNA3", Campo(rs, "idUnidad")},
                         {"COLUMNA4", Campo(rs, "Cantidad")}, {"COLUMNA5", precio}, {"COLUMNA6", total},
                         {"COLUMNA7", importeSinIva}, {"COLUMNA8", lotes}, {"COLUMNA9", serie},
                         {"COLUMNA10", Campo(rs, "PorcDto")}, {"COLUMNA11", Campo(rs, "Impuestos")},
                         {"COLUMNA12", NumeroPlano(controlado)}, {"COLUMNA13", Campo(rs, "CantidadUd")},
                         {"COLUMNA14", Campo(rs, "IdUnidadBase")}, {"COLUMNA15", Campo(rs, "Equiv_UDBase")},
                         {"CANTIDAD_ORIGEN", origen}, {"COLUMNA16", Campo(rs, "Ud_Pr")}, {"COLUMNA17", importeUd}});
            } else {
                const double alic = Numero(rs, "AlicIVA");
                // In this layout the footer column carries the supplier's code for the article.
                Inserta(QStringLiteral("IN"),
                        {{"COLUMNA1", rt::Trim(articulo)}, {"COLUMNA2", descripcion}, {"COLUMNA3", Campo(rs, "idUnidad")},
                         {"COLUMNA4", Campo(rs, "Cantidad")}, {"COLUMNA5", precio}, {"COLUMNA6", total},
                         {"COLUMNA7", importeSinIva}, {"COLUMNA8", lotes}, {"COLUMNA9", serie},
                         {"COLUMNA10", Campo(rs, "PorcDto")}, {"COLUMNA11", Campo(rs, "Impuestos")},
                         {"COLUMNA12", NumeroPlano(controlado)}, {"COLUMNA13", Campo(rs, "CantidadUd")},
                         {"COLUMNA14", Campo(rs, "IdUnidadBase")}, {"COLUMNA15", Campo(rs, "Equiv_UDBase")},
                         {"CANTIDAD_ORIGEN", origen}, {"COLUMNA17", alic},
                         {"COLUMNA16", U().AlineaIzquierda(descripcion, 50)}, {"PieDePagina", CodigoProveedor(articulo)}});
            }
            Siguiente(rs);
        }
        gBaseDatos().CierraRecordset(rs);
        listaLotes = rt::Trim(listaLotes);
        // Written only when at least one item had a non-blank lots text.
        if (!listaLotes.isEmpty()) Inserta(QStringLiteral("ZZ"), {{"SECCION", listaLotes}});
    }

    // ---- items of the origin order still to be prepared -------------------------------

    void GeneraInsumosNPPendientes() {
        // Reads the voucher row through cpte_, because the current recordset here belongs to the
        // items.
        const QVariant origen = Valor(*cpte_, "ComprobanteOrigen");
        if (rt::IsNull(origen) || !origen.isValid()) return;
        // TcOrigen is stored in its 4-character form.
        if (!Igual(rt::Trim(Campo(*cpte_, "TcOrigen")), QStringLiteral("NP"))) return;
        db::Recordset rs;
        // The origin id goes into the text as a literal; a failed read, or an origin with no
        // items, ends here without a title.
        if (!Lee(QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS WHERE TC = 'NP' AND IDCOMPROBANTE =") + LiteralSQL(Txt(origen)) +
                     QStringLiteral("  ORDER BY ID"),
                 rs) ||
            rs.Eof())
            return;
        TituloSeccion(QStringLiteral("Insumos - Materiales Utilizados - Productos (Sin Preparación)"));
        while (!rs.Eof()) {
            const QString articulo = Campo(rs, "IdArticulo");
            // Pending is decided per item, by whether VT_V_MV_Insumos_NPPendiente reports a row
            // for this NP voucher and article.
            const QString condicion = QStringLiteral(" TC = 'NP' AND IDCOMPROBANTE = ") + LiteralSQL(Campo(rs, "IdComprobante")) +
                                      QStringLiteral(" AND IDARTICULO = ") + LiteralSQL(articulo);
            bool pendiente = false;
            db::Recordset existe;
            P([&] {
                pendiente = gBaseDatos().ExisteEnTabla(QStringLiteral("VT_V_MV_Insumos_NPPendiente"), QStringLiteral("NP"),
                                                       QStringLiteral("TC"), &existe, 8, condicion, true);
            });
            if (pendiente) {
                auto fmt = [&](const char* col) {
                    QString r;
                    const QVariant v = Valor(rs, col);
                    P([&] { r = Moneda(v); });
                    return r;
                };
                double controlado = 0, cantidad = 0;
                const QString ctrl = Campo(rs, "ControladoPor"), cant = Campo(rs, "Cantidad");
                P([&] { controlado = U().ValorMoneda(ctrl); });
                P([&] { cantidad = U().ValorMoneda(cant); });
                // A pending item prints "0" as its quantity in COLUMNA4 and its ordered quantity
                // in CANTIDAD_ORIGEN.
                Inserta(QStringLiteral("IN"),
                        {{"COLUMNA1", rt::Trim(articulo)},
                         {"COLUMNA2", U().QuitaCaracteres(rt::Trim(Campo(rs, "Descripcion")), QStringLiteral("'"))},
                         {"COLUMNA3", Campo(rs, "idUnidad")}, {"COLUMNA4", QStringLiteral("0")},
                         {"COLUMNA5", fmt("importe")}, {"COLUMNA6", fmt("Total")}, {"COLUMNA7", fmt("importe_s_iva")},
                         {"COLUMNA8", rt::Trim(U().LimpiaTexto(U().QuitaCaracteres(Campo(rs, "Nro_Lote"), QStringLiteral("|"))))},
                         {"COLUMNA9", U().LimpiaTexto(U().QuitaCaracteres(Campo(rs, "Nro_Serie"), QStringLiteral("|")))},
                         {"COLUMNA10", Campo(rs, "PorcDto")}, {"COLUMNA11", Campo(rs, "Impuestos")},
                         {"COLUMNA12", NumeroPlano(controlado)}, {"COLUMNA13", Campo(rs, "CantidadUd")},
                         {"COLUMNA14", Campo(rs, "IdUnidadBase")}, {"COLUMNA15", Campo(rs, "Equiv_UDBase")},
                         {"CANTIDAD_ORIGEN", cantidad}});
            }
            // Closed for every item, pending or not, before the next one is checked.
            gBaseDatos().CierraRecordset(existe);
            Siguiente(rs);
        }
        gBaseDatos().CierraRecordset(rs);
    }

    // ---- other concepts -----------------------------------------------------------------

    void GeneraOtrosConceptos() {
        if (!idTarea_.isEmpty()) return;
        bool hay = false;
        // The section and its title are written only when at least one OC observation exists.
        for (const Observacion& o : obs_) hay = hay || Igual(o.tipo, QStringLiteral("OC"));
        if (!hay) return;
        const bool ignoraCero = Ajuste(ignoraCero_, "IgnoraImportesCeroEnOC");
        TituloSeccion(QStringLiteral("Otros Conceptos - Observaciones - Comentarios"));
        // With IgnoraImportesCeroEnOC set to SI, a zero amount prints as an empty text.
        auto importe = [&](const QVariant& v) {
            QString r;
            const QString t = Txt(v);
            P([&] { r = ignoraCero && U().ValorMoneda(t) == 0 ? QString() : FmtMoneda(t, -1, false); });
            return r;
        };
        // A missing or Null value stays Null in the column; any other value is written as text.
        auto texto = [](const QVariant& v) -> QVariant {
            if (!v.isValid() || rt::IsNull(v)) return rt::Null();
            return rt::CStr(v);
        };
        for (const Observacion& o : obs_) {
            if (!Igual(o.tipo, QStringLiteral("OC"))) continue;
            // An observation whose voucher id ends in A shows its amount without VAT in COLUMNA6;
            // COLUMNA7 always holds the amount without VAT.
            const bool letraA = !rt::IsNull(o.idComprobante) && Igual(rt::Right(rt::Trim(Txt(o.idComprobante)), 1), QStringLiteral("A"));
            Inserta(QStringLiteral("OC"), {{"COLUMNA1", QString()},
                                           {"COLUMNA2", U().QuitaCaracteres(rt::Trim(o.texto), QStringLiteral("'"))},
                                           {"COLUMNA3", QStringLiteral("0")},
                                           {"COLUMNA4", QStringLiteral("0")},
                                           {"COLUMNA5", QStringLiteral("0")},
                                           {"COLUMNA6", importe(letraA ? o.importeSinIva : o.importe)},
                                           {"COLUMNA7", importe(o.importeSinIva)},
                                           {"COLUMNA8", QStringLiteral("0")},
                                           {"COLUMNA12", texto(o.fechavj)},
                                           {"COLUMNA13", texto(o.nroViaje)}});
        }
    }

private:
    // Already in its 4-character form, since GeneraAuxiliarComprobantes formats it before building
    // the Generador.
    QString tc_;
    qint16 lineasSeccion_;
    // When non-empty, it limits the tasks to that one and leaves out the header, the footer, this
    // voucher's items and the other concepts.
    QString idTarea_;
    // The USUARIO value of every row written, updated or deleted.
    QString clave_;
    rt::Manejador h_;
    bool ocultaHoras_ = false;
    bool enTransaccion_ = false;
    // Settings cached by Ajuste: -1 until first read, then 0 or 1.
    int robaIva_ = -1, retail_ = -1, ignoraCero_ = -1;
    struct Insercion {
        QString sql;
        bool encabezado = false;   // the header text goes in as the last value
    };
    // Keyed by the bytes of a list of column-name pointers; see Inserta.
    QHash<QByteArray, Insercion> insertos_;
    bool noBorrar_ = false;
    QVector<QVariant> valores_;
    bool prefijoVale_ = false;   // valores_ begins with the current voucher's values
    // Maps (recordset address, name literal address) to (column index, column name as the result
    // spelled it).
    QHash<QPair<quintptr, quintptr>, QPair<int, QString>> posiciones_;
    // proveedor_ is keyed by the trimmed, case-folded article and proveedorExacto_ by the article
    // as passed.
    QHash<QString, QString> proveedor_, proveedorExacto_;
    // the current voucher
    db::Recordset* cpte_ = nullptr;
    QString sucursal_, numero_, letra_, id_, letras_, letrasFila_, encabezado_;
    // Always a qlonglong once Comprobante has set it.
    QVariant complemento_;
    QVector<Observacion> obs_;
};

}  // namespace
// TC is an in-out argument: the caller gets it back as the 4-character code.
void GeneraAuxiliarComprobantes(QString& TC, const QString& SucursalDesde, const QString& NumeroDesde,
                                const QString& LetraDesde, const QString& ComplementoDesde, qint16 LineasSeccion,
                                const QString& SucursalHasta, const QString& NumeroHasta, const QString& LetraHasta,
                                const QString& ComplementoHasta, const QString& ListaID,
                                const QString& ListaIdComprobante, const QString& IdTarea, bool NoBorrar) {
    TC = gUtilGeneral().FormatoCodigo(TC, 4);
    voucher_lines::Seleccion sel;
    try {
        sel = voucher_lines::ArmaSeleccion(TC, SucursalDesde, NumeroDesde, LetraDesde, ComplementoDesde, SucursalHasta, NumeroHasta,
                                    LetraHasta, ComplementoHasta, ListaID, ListaIdComprobante);
    } catch (const rt::ErrorEjecucion& e) {
        // A selection that cannot be used prints nothing and touches no row.
        GTratamientoErrores(e, 16, QStringLiteral("GeneraAuxiliarComprobantes"));
        // gCamposSQL is cleared on this early return, as it is at the normal end.
        gCamposSQL.clear();
        return;
    }
    // Built only after the selection is valid, so a bad selection begins no transaction.
    voucher_lines::Generador g(TC, LineasSeccion, IdTarea);
    try {
        g.Ejecuta(sel, NoBorrar);
        g.Termina();
    } catch (const voucher_lines::Generador::Abandono&) {
        // Rows already written stay: they are committed as they are.
        try {
            // The commit keeps the rows written before the run was abandoned; if the commit itself
            // is abandoned, Deshace is called.
            g.Termina();
        } catch (const voucher_lines::Generador::Abandono&) {
            g.Deshace();
        }
    } catch (...) {
        // A failure outside any statement: shown, and the run ends as when left.
        GTratamientoErrores(rt::ComoError(std::current_exception()), 18, QStringLiteral("GeneraAuxiliarComprobantes"));
        // Here any exception from the commit, not only Abandono, leads to Deshace.
        try {
            g.Termina();
        } catch (...) {
            g.Deshace();
        }
    }
    gCamposSQL.clear();
}

}  // namespace voucher_lines
