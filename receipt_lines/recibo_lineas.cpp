/*
 * Writes the print lines of one receipt or payment voucher into the workstation's rows of
 * AUX_MV_CPTE and hands its totals to the report as formula assignments. GeneradorRecibo holds one
 * run's state: the output set, the applications set (MV_APLICACION) and the entries set
 * (MV_ASIENTOS), and the totals that LineaAplicacion and LineaMedioDePago add to and
 * ArmaParametrosRecibo reads. Ejecuta fixes the order: settings and accounts, delete of old rows,
 * one line per application/entry pair, other credits, filler lines, copies, header retentions and
 * then the formula items. Each step runs through the error handler, and a failing step ends the
 * run where it stands.
 */
#include "receipt_lines/recibo_lineas.h"

#include "data/servicios.h"
#include "core/errores.h"
#include "core/formatos.h"
#include "core/inicio.h"
#include "core/letras.h"
#include "data/db_dll.h"
#include "data/db_dll_textos.h"
#include "platform/database.h"
#include "platform/report_engine/motor_reportes.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"
#include "receipt_lines/cuentas_recibo.h"

#include <QMap>

using core::FmtMoneda, core::GTratamientoErrores, core::NumeroALetras, core::gSeccionIni;
using data::Ajustes, data::DB_Dll, data::Numero, data::gBaseDatos;

namespace receipt_lines {

namespace {

// The routine name given to GTratamientoErrores with code 18 on every error this file reports.
const QString kRutina = QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza");
// Written to COLUMNA10 of every means-of-payment and other-credit line, keeping its three leading
// spaces.
const QString kUno = QStringLiteral("   1");

QString Literal(const QString& texto) { return db::CitarTexto(texto); }

// True at the first entry that rt::IgualTexto finds equal to valor. False when no entry matches.
bool EnLista(const QString& valor, std::initializer_list<const char*> lista) {
    for (const char* c : lista)
        if (rt::IgualTexto(valor, QString::fromLatin1(c))) return true;
    return false;
}

}  // namespace

bool EsTipoRecibo(const QString& TC) { return EnLista(TC, {"CB", "CBCT", "CBFP"}); }
bool EsTipoPago(const QString& TC) { return EnLista(TC, {"PG", "PGFP", "OPG", "IBR", "IVA", "GAN"}); }

namespace {

// An amount with the settings' decimals and no thousands separators.
QString Importe(const QString& texto) { return FmtMoneda(texto, -1, false); }
// The double is first made text with rt::CStr, then formatted like any other amount.
QString Importe(double valor) { return Importe(rt::CStr(valor)); }

// A date in the workstation's short form, without its time; a text that is no date as it is.
QString FechaCorta(const QVariant& v) {
    // Only a value that rt::IsDate accepts is formatted. Anything else, Null included, goes
    // through rt::CStr unchanged.
    if (rt::IsDate(v)) return rt::Format(rt::CDate(v), QStringLiteral("Short Date"));
    return rt::CStr(v);
}

// Each call of GeneraAuxiliarRecibo_PagoCobranza builds one generator and runs Ejecuta once, so
// the totals, positions and recordsets start fresh for every voucher.
class GeneradorRecibo {
public:
    GeneradorRecibo(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                    const QString& Cuenta, QStringList& FormulasExtra, long Copias, long Items)
        : TC_(TC), suc_(Sucursal), num_(Numero), letra_(Letra), cuenta_(Cuenta), formulas_(FormulasExtra),
          copias_(Copias), items_(Items), base_(gBaseDatos()), u_(gUtilGeneral()),
          paso_([](const rt::ErrorEjecucion& e) {
              // Error 401 (a modeless form under a modal one) is harmless here; every
              // other failure, a refused statement included, is shown and logged.
              if (e.Number == 401) return int(rt::vbIgnore);
              // Any other error goes to GTratamientoErrores with code 18 and this routine's name,
              // and its answer becomes the handler's result.
              return GTratamientoErrores(e, 18, kRutina);
          }) {
        // The voucher id is branch, number and letter joined with no separator. For example
        // "0001", "00001234" and "A" give "000100001234A".
        id_ = suc_ + num_ + letra_;
        // The trimmed type is formatted to 4 characters for the MV_APLICACION, MV_ASIENTOS and
        // V_MV_CPTE queries. The rows of AUX_MV_CPTE keep TC_ as it was passed.
        tipo_ = u_.FormatoCodigo(rt::Trim(TC_), 4);
        // The workstation key. Every delete, insert and count on AUX_MV_CPTE is limited by it.
        usuario_ = gSeccionIni;
    }

    void Ejecuta();

private:
    using Fila = QMap<QString, QVariant>;

    // Runs one step under paso_. A false result makes every caller in Ejecuta return at once.
    bool Paso(const rt::Paso& p) { return paso_(p); }
    // Applications drive the pairing when there are at least as many of them as entries. With 3
    // applications and 2 entries they drive; with 2 and 3 the entries drive; equal counts favour
    // the applications.
    bool AplicacionesManda() const { return !(nApl_ < nAsi_); }
    // Limits AUX_MV_CPTE to this workstation, this type as passed and this voucher id. The padding
    // count and the copy step both use it.
    QString FiltroUsuario() const {
        return QStringLiteral(" WHERE USUARIO = ") + Literal(usuario_) + QStringLiteral(" AND TC = ") + Literal(TC_) +
               QStringLiteral(" AND IDCOMPROBANTE = ") + Literal(id_);
    }
    // An empty or blank account gives no condition, so receipts are not filtered by account.
    // Otherwise it gives " AND " + prefijo + "CUENTA = " + the trimmed account quoted.
    QString CondicionCuenta(const QString& prefijo = QString()) const {
        const QString c = rt::Trim(cuenta_);
        return c.isEmpty() ? QString() : QStringLiteral(" AND ") + prefijo + QStringLiteral("CUENTA = ") + Literal(c);
    }
    // Every line starts with its keys, IDCOMPLEMENTO "0" and TIPO "1". The copy step later
    // duplicates only the TIPO "1" rows.
    Fila NuevaFila() const {
        return {{QStringLiteral("USUARIO"), usuario_}, {QStringLiteral("TC"), TC_}, {QStringLiteral("IDCOMPROBANTE"), id_},
                {QStringLiteral("IDCOMPLEMENTO"), QStringLiteral("0")}, {QStringLiteral("TIPO"), QStringLiteral("1")}};
    }
    // Adds one row to the output set from every key of the map. A key that is not a column of
    // AUX_MV_CPTE fails in this step.
    void Guarda(const Fila& f) {
        impresion_.AddNew();
        for (auto it = f.cbegin(); it != f.cend(); ++it) impresion_(it.key()) = it.value();
        impresion_.Update();
    }
    // Returns 0 on an empty set without moving. Otherwise it goes to the last row and back, so the
    // cursor sits on the first row when the pairing loop starts.
    static long Cuenta(db::Recordset& rs) {
        if (rs.Eof() && rs.Bof()) return 0;
        rs.MoveLast();
        const long n = rs.RecordCount();
        rs.MoveFirst();
        return n;
    }
    QVariant Val(db::Recordset& rs, const char* columna) { return rs(QString::fromLatin1(columna)).Value(); }
    // Like Val, but as text through NoNuloTexto.
    QString Txt(db::Recordset& rs, const char* columna) { return u_.NoNuloTexto(Val(rs, columna)); }
    // Closes only an open set, so LineasOtrosCreditos can close apl_ both before and after
    // reopening it.
    void Cierra(db::Recordset& rs) {
        if (rs.State() != db::adStateClosed) base_.CierraRecordset(rs);
    }

    bool Borra();
    void LineaAplicacion(Fila& f);
    void LineaMedioDePago(Fila& f);
    void LineasOtrosCreditos();
    void RetencionesCabecera();
    void ArmaParametrosRecibo();
    void Agrega(const QString& nombre, const QString& valor);

    QString TC_, suc_, num_, letra_, cuenta_;
    QStringList& formulas_;
    long copias_, items_;
    DB_Dll& base_;
    const UtilGeneral& u_;
    rt::Manejador paso_;
    QString id_, tipo_, usuario_;

    db::Recordset apl_, asi_, impresion_;
    long nApl_ = 0, nAsi_ = 0;
    bool incluirCuit_ = false;
    QString ctaRetIVA_, ctaRetIB_, ctaRetGan_, ctaDescuento_;
    QString concepto_;
    int posicion_ = 0;
    double totalComprobantes_ = 0, totalAplicado_ = 0, totalSaldo_ = 0, totalMediosPago_ = 0, totalRetIVA_ = 0,
           totalRetOtras_ = 0, totalRetIBrutos_ = 0, totalRetGanancias_ = 0, totalRetSUSS_ = 0, totalDescuentos_ = 0;
};

// The delete of the workstation's earlier rows: a refusal stops the run, so
// that old lines never print beside new ones.
bool GeneradorRecibo::Borra() {
    for (;;) {
        try {
            base_.Cnn().Execute(QStringLiteral("DELETE FROM AUX_MV_CPTE WHERE USUARIO = ") + Literal(usuario_));
            return true;
        } catch (...) {
            // Only a retry answer repeats the delete. Any other answer ends the run with nothing
            // written.
            if (GTratamientoErrores(rt::ComoError(std::current_exception()), 18, kRutina) != rt::vbRetry) return false;
        }
    }
}

void GeneradorRecibo::Ejecuta() {
    bool recibo = false;
    // Settings and accounts come first. The receipt flag must be set before CuentaIVADF, which
    // picks receipt or payment accounts from it.
    const bool seguir = paso_.Todos({
        [&] { incluirCuit_ = rt::IgualTexto(servicios::De<Ajustes>().Cfg(QStringLiteral("IncluirCuitLibrador")), QStringLiteral("SI")); },
        [&] { recibo = EsTipoRecibo(TC_); },
        [&] { CuentaIVADF(ctaRetIVA_, ctaRetIB_, ctaRetGan_, ctaDescuento_, recibo); },
    });
    // The old rows are deleted only once the accounts are known. If any of the first steps fails,
    // nothing is touched.
    if (!seguir || !Borra()) return;
    if (!paso_.Todos({
            [&] {
                // TOP 0 gives an empty updatable set, used only to add rows through Guarda.
                base_.AbrirRecordset(QStringLiteral("SELECT TOP 0 * FROM AUX_MV_CPTE"), impresion_, nullptr, 2, 3, -1, true);
            },
            [&] {
                // One row per source document with its applied amounts summed, ordered by type and
                // id. The left side of the lines follows this order.
                base_.AbrirRecordset(
                    QStringLiteral("SELECT CUENTA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, "
                                   "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, SUM(IMPORTE) AS IMPORTE "
                                   "FROM MV_APLICACION WHERE TC_PRINT = ") +
                        Literal(tipo_) + QStringLiteral(" AND IDCOMPROBANTE_PRINT = ") + Literal(id_) +
                        QStringLiteral(" GROUP BY CUENTA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, "
                                       "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN "
                                       "ORDER BY TCO_ORIGEN, IDCOMPROBANTE_ORIGEN"),
                    apl_, nullptr, 0, 1, -1, true);
            },
            [&] { nApl_ = Cuenta(apl_); },
            [&] {
                // The voucher's own entries, looked up by the formatted type and the separate
                // branch, number and letter.
                base_.AbrirRecordset(QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE TC = ") + Literal(tipo_) +
                                         QStringLiteral(" AND SUCURSAL = ") + Literal(suc_) +
                                         QStringLiteral(" AND NUMERO = ") + Literal(num_) +
                                         QStringLiteral(" AND LETRA = ") + Literal(letra_),
                                     asi_, nullptr, 0, 1, -1, true);
            },
            [&] { nAsi_ = Cuenta(asi_); },
        }))
        return;
    // With neither applications nor entries, the run ends after the delete and the workstation is
    // left with no rows.
    if (nApl_ == 0 && nAsi_ == 0) return;

    // mayor is the larger set. The loop runs while it or the applications still have rows.
    db::Recordset& mayor = AplicacionesManda() ? apl_ : asi_;
    // Every applied document gets its line: the loop goes on while the driving set
    // or the applications have rows, even when the entries ran out first.
    while (!mayor.Eof() || !apl_.Eof()) {
        // Each line takes the current application for its left side and, while entries remain, a
        // means of payment for its right side. LineaMedioDePago may itself skip entries before the
        // advance below.
        Fila f = NuevaFila();
        if (!Paso([&] { LineaAplicacion(f); })) return;
        if (!Paso([&] { if (!asi_.Eof()) LineaMedioDePago(f); })) return;
        if (!Paso([&] { Guarda(f); })) return;
        if (!Paso([&] {
                if (AplicacionesManda()) {
                    if (!apl_.Eof()) apl_.MoveNext();
                    if (!apl_.Eof() && !asi_.Eof()) asi_.MoveNext();
                } else {
                    // When entries drive, the lines past the last application keep their left side
                    // empty. For example, 1 application and 3 entries give three lines with only
                    // the first showing a document.
                    if (!asi_.Eof()) asi_.MoveNext();
                    if (!apl_.Eof()) apl_.MoveNext();   // the application of this line is used up
                }
            }))
            return;
    }

    // Other credits are written after the pairing, so they appear below the paired lines. Their
    // amounts also go into the means-of-payment total.
    if (!Paso([&] { LineasOtrosCreditos(); })) return;
    if (items_ != -1) {
        long hechas = 0;
        db::Recordset rs;
        if (!Paso([&] {
                base_.AbrirRecordset(QStringLiteral("SELECT COUNT(*) AS CANTIDAD FROM AUX_MV_CPTE") + FiltroUsuario(), rs,
                                     nullptr, 0, 1, -1, true);
                // hechas counts every row so far, other credits included.
                hechas = long(rt::Val(Txt(rs, "CANTIDAD")));
            }))
            return;
        Cierra(rs);
        // Pads with blank TIPO '1' rows, COLUMNA4 set to two spaces, up to items_. For example, 3
        // rows and Items 10 add 7. Nothing is padded when no row was written.
        for (long i = hechas; hechas != 0 && i < items_; ++i) {
            if (!Paso([&] {
                    base_.Cnn().Execute(QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, USUARIO, "
                                                       "COLUMNA4, TIPO) VALUES (") +
                                        Literal(TC_) + QStringLiteral(", ") + Literal(id_) + QStringLiteral(", 0, ") +
                                        Literal(usuario_) + QStringLiteral(", '  ', '1')"));
                }))
                return;
        }
    }
    const QString columnas = QStringLiteral(
        "Seccion, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, COLUMNA2, COLUMNA3, COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7, "
        "COLUMNA8, Encabezado, PieDePagina, COLUMNA9, COLUMNA10, COLUMNA11");
    // Each copy from 2 to copias_ repeats every TIPO '1' row, filler rows included, with TIPO set
    // to the copy number, in ID order. With copias_ 3 the lines appear as TIPO '1', '2' and '3';
    // with 1 or less there are no copies.
    for (long copia = 2; copia <= copias_; ++copia) {
        if (!Paso([&] {
                base_.Cnn().Execute(QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, ") + columnas +
                                    QStringLiteral(") SELECT TC, USUARIO, '") + QString::number(copia) +
                                    QStringLiteral("', ") + columnas + QStringLiteral(" FROM AUX_MV_CPTE") +
                                    FiltroUsuario() + QStringLiteral(" AND TIPO = '1' ORDER BY ID"));
            }))
            return;
    }
    // Runs after all the lines, since it reads the retention totals they added up.
    if (!Paso([&] { RetencionesCabecera(); })) return;
    // Not wrapped in Paso, because each item inside runs its own step.
    ArmaParametrosRecibo();
}

// Fills the left side from the current application. At the end of the applications only the totals
// below run, and they add 0 for the empty columns.
void GeneradorRecibo::LineaAplicacion(Fila& f) {
    if (!apl_.Eof()) {
        const QVariant tco = Val(apl_, "TCO_ORIGEN"), suc = Val(apl_, "SUCURSAL_ORIGEN"), num = Val(apl_, "NUMERO_ORIGEN"),
                       let = Val(apl_, "LETRA_ORIGEN");
        // COLUMNA2 needs all four parts. For example "FC", "0001", "00001234" and "A" give
        // "FC-000100001234A".
        if (!rt::IsNull(tco) && !rt::IsNull(suc) && !rt::IsNull(num) && !rt::IsNull(let))
            f[QStringLiteral("COLUMNA2")] = rt::CStr(tco) + QLatin1Char('-') + rt::CStr(suc) + rt::CStr(num) + rt::CStr(let);
        const QString tipo = u_.FormatoCodigo(u_.NoNuloTexto(tco), 4);
        const QString id = u_.NoNuloTexto(suc) + u_.NoNuloTexto(num) + u_.NoNuloTexto(let);
        const QString sistema = u_.NoNuloTexto(base_.DatosTabla(QStringLiteral("V_TA_CPTE"), rt::Trim(u_.NoNuloTexto(tco)),
                                                                QStringLiteral("SISTEMA"), QStringLiteral("Codigo"), 8,
                                                                QString(), true, false));
        // The SISTEMA of the document type in V_TA_CPTE picks the purchase view for COMPRAS,
        // otherwise the sales view.
        const QString vista = rt::IgualTexto(rt::Trim(sistema), QStringLiteral("COMPRAS")) ? QStringLiteral("C_MV_CPTE")
                                                                                           : QStringLiteral("V_MV_CPTE");
        auto rs = base_.Cnn().Execute(QStringLiteral("SELECT FECHA, IMPORTE FROM ") + vista + QStringLiteral(" WHERE TC = ") +
                                      Literal(tipo) + QStringLiteral(" AND IDCOMPROBANTE = ") + Literal(id) +
                                      CondicionCuenta());
        QVariant fecha, importe;
        bool hay = rs->State() != db::adStateClosed && !rs->Eof();
        if (hay) {
            fecha = Val(*rs, "FECHA");
            importe = Val(*rs, "IMPORTE");
        } else {
            // A document missing from the view is looked up in MV_ASIENTOS. When entries drive,
            // the subledger date (or FECHA when it is Null) and the header amount are used
            // instead.
            auto as = base_.Cnn().Execute(
                QStringLiteral("SELECT FECHA, IMPORTE, CABIMPORTE, FECHASUBDIARIO FROM MV_ASIENTOS WHERE TC = ") +
                Literal(tipo) + QStringLiteral(" AND SUCURSAL = ") + Literal(u_.NoNuloTexto(suc)) +
                QStringLiteral(" AND NUMERO = ") + Literal(u_.NoNuloTexto(num)) + QStringLiteral(" AND LETRA = ") +
                Literal(u_.NoNuloTexto(let)) + CondicionCuenta());
            hay = as->State() != db::adStateClosed && !as->Eof();
            if (hay && AplicacionesManda()) {
                fecha = Val(*as, "FECHA");
                importe = Val(*as, "IMPORTE");
            } else if (hay) {
                const QVariant sub = Val(*as, "FECHASUBDIARIO");
                fecha = rt::IsNull(sub) ? Val(*as, "FECHA") : sub;
                importe = Val(*as, "CABIMPORTE");
            }
        }
        // A document found nowhere keeps its date and amount empty (the amount counts 0).
        if (hay) {
            f[QStringLiteral("COLUMNA1")] = FechaCorta(u_.NoNulo(fecha));
            f[QStringLiteral("COLUMNA9")] = Importe(u_.NoNuloTexto(importe));
        }
        auto saldo = base_.Cnn().Execute(QStringLiteral("SELECT SALDO FROM VE_SALDOAPLICACION WHERE TCO_ORIGEN = ") +
                                         Literal(tipo) + QStringLiteral(" AND SUCURSAL_ORIGEN = ") +
                                         Literal(u_.NoNuloTexto(suc)) + QStringLiteral(" AND NUMERO_ORIGEN = ") +
                                         Literal(u_.NoNuloTexto(num)) + QStringLiteral(" AND LETRA_ORIGEN = ") +
                                         Literal(u_.NoNuloTexto(let)) + CondicionCuenta());
        // The document's pending balance, or "0" when VE_SALDOAPLICACION has no row.
        f[QStringLiteral("COLUMNA11")] = saldo->State() != db::adStateClosed && !saldo->Eof()
                                             ? Importe(u_.NoNuloTexto(Val(*saldo, "SALDO")))
                                             : QStringLiteral("0");
        f[QStringLiteral("COLUMNA3")] = Importe(Txt(apl_, "IMPORTE"));
    }
    // Totals are read back from the texts placed in the line. A missing column gives an empty text
    // and adds nothing.
    auto valor = [&](const char* c) { return u_.ValorMoneda(u_.NoNuloTexto(f.value(QString::fromLatin1(c)))); };
    totalComprobantes_ += valor("COLUMNA9");
    totalAplicado_ += valor("COLUMNA3");
    totalSaldo_ += valor("COLUMNA11");
}

// Moves through the entries until one is a retention, a discount or a means of payment, or the
// entries run out. The main loop advances past the entry that stops it.
void GeneradorRecibo::LineaMedioDePago(Fila& f) {
    for (;;) {
        QString E = Txt(asi_, "cuenta");
        const QString cuentaApl = apl_.Eof() ? QString() : Txt(apl_, "CUENTA");
        QString descripcion;
        bool contrapartida = false;
        // An entry is a counterpart when it is on the supplier's own account and that account
        // matches the application, or when it is a cash or retention account equal to that
        // account.
        if (!cuenta_.isEmpty() && rt::IgualTexto(cuenta_, cuentaApl) && rt::IgualTexto(cuentaApl, E))
            contrapartida = true;
        else if (EsCuentaEfectivoRetencion(QString(), descripcion, E) && rt::IgualTexto(cuenta_, E))
            contrapartida = true;
        // ctaDescuento_ is a member, so once cleared it stays empty for the rest of the run.
        if (!contrapartida && rt::IgualTexto(ctaDescuento_, cuenta_)) ctaDescuento_.clear();
        // The concept is the trimmed Detalle of the first entry that has one.
        if (rt::Trim(concepto_).isEmpty()) concepto_ = rt::Trim(Txt(asi_, "Detalle"));

        const double importe = u_.ValorMoneda(Txt(asi_, "importe"));
        // A CuentaRet* function returning the code itself marks the kind, and other retentions are
        // checked first. The setting CTA_RET_OTRA_<account> equal to "SU" sends the amount to
        // SUSS. Retentions and discounts only add to their totals and leave the line's right side
        // empty.
        if (rt::IgualTexto(CuentaRetOtra(E), E)) {
            if (rt::IgualTexto(servicios::De<Ajustes>().Cfg(QStringLiteral("CTA_RET_OTRA_") + E), QStringLiteral("SU"))) totalRetSUSS_ += importe;
            else totalRetOtras_ += importe;
            return;
        }
        if (rt::IgualTexto(CuentaRetIVA(E), E)) { totalRetIVA_ += importe; return; }
        if (rt::IgualTexto(CuentaRetIBrutos(E), E)) { totalRetIBrutos_ += importe; return; }
        if (rt::IgualTexto(CuentaRetGanancias(E), E)) { totalRetGanancias_ += importe; return; }
        if (rt::IgualTexto(E, ctaDescuento_)) { totalDescuentos_ += importe; return; }

        // 6 cash (not a counterpart), 7 cheque, bank account or debit (a debit only when it is not
        // a counterpart), 8 card (not a counterpart).
        int clase = 0;
        if (EsCuentaEfectivoRetencion(QString(), descripcion, E) && !contrapartida) clase = 6;
        else if (EsCuentaCheque(QString(), descripcion, E) || EsCuentaChequeBanco(QString(), E, QString(), descripcion) ||
                 (EsCuentaDebito(QString(), E, QString(), descripcion) && !contrapartida))
            clase = 7;
        else if (EsCuentaTarjeta(QString(), descripcion, E) && !contrapartida) clase = 8;

        // An entry of no class is skipped. At the end of the entries the line keeps no right side
        // and the total is unchanged.
        if (clase == 0) {
            asi_.MoveNext();
            if (asi_.Eof()) return;
            continue;
        }
        const QVariant monto = Val(asi_, "importe");
        // Two fixed decimals, so 1234.5 prints as "1234.50".
        f[QStringLiteral("COLUMNA8")] = rt::Format(u_.ValorMoneda(u_.NoNuloTexto(monto)), QStringLiteral("########0.00"));
        f[QStringLiteral("COLUMNA10")] = kUno;
        const QVariant propio = Val(asi_, "ChPropio");
        // "Own" needs a ChPropio that is non-Null, valid and non-zero.
        const bool esPropio = !rt::IsNull(propio) && propio.isValid() && rt::CDbl(propio) != 0;
        if (clase == 6) {
            f[QStringLiteral("COLUMNA4")] = descripcion;
        } else if (clase == 7) {
            f[QStringLiteral("COLUMNA4")] = descripcion + (esPropio ? QStringLiteral("(Propio)") : QString());
            QString numero = rt::UCase(Txt(asi_, "NROCOMPROBANTEBANCARIO"));
            const QString cuit = rt::Trim(Txt(asi_, "tj_observaciones"));
            // The CUIT is added in parentheses only when IncluirCuitLibrador is "SI" and
            // tj_observaciones is not blank.
            if (incluirCuit_ && !cuit.isEmpty())
                numero += QStringLiteral(" (") + u_.QuitaCaracteres(cuit, QStringLiteral("-"), QStringLiteral("/")) +
                          QLatin1Char(')');
            f[QStringLiteral("COLUMNA5")] = numero;
            const QString banco = Txt(asi_, "IdBanco");
            // The bank id, "-" and its description from V_TA_BANCOS.
            f[QStringLiteral("COLUMNA6")] =
                banco + QLatin1Char('-') +
                u_.NoNuloTexto(base_.DatosTabla(QStringLiteral("V_TA_BANCOS"), banco, QStringLiteral("DESCRIPCION"),
                                                QStringLiteral("IDBANCO"), 8, QString(), true, false));
            const QVariant vence = Val(asi_, "Vencimiento");
            f[QStringLiteral("COLUMNA7")] = rt::IsNull(vence) ? QString() : rt::CStr(vence);
        } else {
            // Card lines follow the cheque rule: "(Propio)" only for the firm's own.
            f[QStringLiteral("COLUMNA4")] = descripcion + (esPropio ? QStringLiteral("(Propio)") : QString());
            f[QStringLiteral("COLUMNA5")] = rt::UCase(Txt(asi_, "TJ_NroCupon"));
            const QVariant socio = Val(asi_, "TJ_NroSocio");
            f[QStringLiteral("COLUMNA6")] = rt::IsNull(socio) ? rt::Null() : QVariant(QStringLiteral("Socio: ") + rt::CStr(socio));
            f[QStringLiteral("COLUMNA7")] = QStringLiteral(" Nº Cuotas ") + Txt(asi_, "TJ_cuotas");
        }
        // importe is the amount read from the text of the "importe" column before the class
        // checks.
        totalMediosPago_ += importe;
        return;
    }
}

void GeneradorRecibo::LineasOtrosCreditos() {
    QString tipos;
    // Receipts list credit notes and other receipts; payments list purchase documents and other
    // payments. Any other type leaves tipos empty.
    if (EsTipoRecibo(TC_)) tipos = QStringLiteral("'NC', 'CB', 'CBCT', 'CBFP'");
    else if (EnLista(TC_, {"PG", "OPG", "PGFP"}))
        tipos = QStringLiteral("'NCC', 'NCCP', 'ND', 'FC', 'PG', 'OPG', 'CJA', 'CC', 'RC'");
    Cierra(apl_);
    // Withholding certificates list no other credits: their entries are no applications.
    if (tipos.isEmpty()) return;
    // The voucher's own applications are told by type and id compared trimmed, each on its own.
    base_.AbrirRecordset(QStringLiteral("SELECT * FROM MV_APLICACION WHERE TC_PRINT = ") + Literal(tipo_) +
                             QStringLiteral(" AND IDCOMPROBANTE_PRINT = ") + Literal(id_) + QStringLiteral(" AND TC IN (") +
                             tipos + QLatin1Char(')') + CondicionCuenta() +
                             QStringLiteral(" AND NOT (LTRIM(RTRIM(TC)) = ") + Literal(rt::Trim(TC_)) +
                             QStringLiteral(" AND LTRIM(RTRIM(IDCOMPROBANTE)) = ") + Literal(rt::Trim(id_)) +
                             QStringLiteral(") ORDER BY IDCOMPROBANTE_PRINT"),
                         apl_, nullptr, 0, 1, -1, true);
    // Each other credit becomes a line of its own: its type, type plus id, and amount. The amount
    // is added to the means-of-payment total.
    for (; !apl_.Eof(); apl_.MoveNext()) {
        Fila f = NuevaFila();
        f[QStringLiteral("COLUMNA4")] = Txt(apl_, "TC");
        f[QStringLiteral("COLUMNA6")] = Txt(apl_, "TC") + QLatin1Char(' ') + Txt(apl_, "IDCOMPROBANTE");
        f[QStringLiteral("COLUMNA8")] = Importe(Txt(apl_, "IMPORTE"));
        totalMediosPago_ += u_.ValorMoneda(Txt(apl_, "IMPORTE"));
        f[QStringLiteral("COLUMNA10")] = kUno;
        Guarda(f);
    }
    Cierra(apl_);
}

void GeneradorRecibo::RetencionesCabecera() {
    const QString sql = QStringLiteral("SELECT * FROM V_MV_CPTE WHERE TC = ") + Literal(tipo_) +
                        QStringLiteral(" AND IDCOMPROBANTE = ") + Literal(id_);
    db::Recordset rs;
    auto valor = [&](const char* c) { return u_.ValorMoneda(Txt(rs, c)); };
    // Header figures are read only when the entries gave no retention or discount and there were
    // no entries at all. They replace the totals, SUSS included.
    if (totalRetGanancias_ + totalRetIVA_ + totalRetIBrutos_ + totalDescuentos_ == 0 && nAsi_ == 0) {
        base_.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
        if (!rs.Eof()) {
            totalRetGanancias_ = valor("RetGan_Importe");
            totalRetIVA_ = valor("RetIVA_importe");
            totalRetIBrutos_ = valor("RETIBR_Importe");
            totalDescuentos_ = valor("ImpDescuento1");
            totalRetSUSS_ = valor("retsuss_importe");
        }
        Cierra(rs);
    }
    // SUSS alone falls back on the header whenever it is still 0.
    if (totalRetSUSS_ == 0) {
        base_.AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
        if (!rs.Eof()) totalRetSUSS_ = valor("retsuss_importe");
        Cierra(rs);
    }
}

// posicion_ starts at 0, so the first item goes to index 1 and index 0 keeps its value. The list
// is trimmed or grown to exactly posicion_ + 1. For example, a list of 5 has size 2 after the
// first item and size 12 after the eleventh.
void GeneradorRecibo::Agrega(const QString& nombre, const QString& valor) {
    ++posicion_;
    while (formulas_.size() < posicion_ + 1) formulas_.append(QString());
    while (formulas_.size() > posicion_ + 1) formulas_.removeLast();
    formulas_[posicion_] = AsignacionFormula(nombre, valor);
}

void GeneradorRecibo::ArmaParametrosRecibo() {
    // The order here fixes each item's index, from 1 to 11. Each value is computed inside its own
    // step, so a failing item stops the ones after it.
    const std::vector<std::pair<QString, std::function<QString()>>> items = {
        {QStringLiteral("Prm_ImporteCpte"), [&] { return Importe(totalComprobantes_); }},
        {QStringLiteral("Prm_ImporteAplicado"), [&] { return Importe(totalAplicado_).replace(QLatin1Char(','), QLatin1Char('.')); }},
        {QStringLiteral("Prm_ImporteSaldo"), [&] { return Importe(totalSaldo_); }},
        {QStringLiteral("Prm_ImporteEnLetras"),
         [&] { return TextoPropio(NumeroALetras(rt::CStr(totalMediosPago_), 0, QStringLiteral(" Pesos "))); }},
        {QStringLiteral("Prm_ImporteMP"), [&] { return Importe(totalMediosPago_); }},
        {QStringLiteral("Prm_RetGanancias"), [&] { return Importe(totalRetGanancias_); }},
        {QStringLiteral("Prm_RetIVA"), [&] { return Importe(totalRetOtras_ + totalRetIVA_); }},
        {QStringLiteral("Prm_RetIBrtos"), [&] { return Importe(totalRetIBrutos_); }},
        {QStringLiteral("Prm_RetSUSS"), [&] { return Importe(totalRetSUSS_); }},
        {QStringLiteral("Prm_DescuentosOtorgados"), [&] { return Importe(totalDescuentos_); }},
        {QStringLiteral("Prm_Concepto"), [&] { return concepto_; }},
    };
    for (const auto& item : items)
        if (!Paso([&] { Agrega(item.first, item.second()); })) return;
}

}  // namespace

// The value goes through rpt::ComillasFormula and is wrapped in single quotes after the name and "
// = ".
QString AsignacionFormula(const QString& nombre, const QString& valor) {
    return nombre + QStringLiteral(" = '") + rpt::ComillasFormula(valor) + QLatin1Char('\'');
}

// Any whitespace starts a new word, and the spaces are kept as they are. The first non-space
// character takes the capital even when it is no letter, so "(propio)" stays "(propio)". "MIL
// DOS" becomes "Mil  Dos", and an empty text gives an empty text.
QString TextoPropio(const QString& texto) {
    QString r = texto;
    bool inicio = true;
    for (QChar& c : r) {
        if (c.isSpace()) {
            inicio = true;
            continue;
        }
        c = inicio ? c.toUpper() : c.toLower();
        inicio = false;
    }
    return r;
}

void GeneraAuxiliarRecibo_PagoCobranza(const QString& TC, const QString& Sucursal, const QString& Numero,
                                       const QString& Letra, const QString& Cuenta, QStringList& FormulasExtra,
                                       long CopiasPorPagina, long Items) {
    // A new generator per call, so no totals or positions carry over from an earlier voucher.
    GeneradorRecibo g(TC, Sucursal, Numero, Letra, Cuenta, FormulasExtra, CopiasPorPagina, Items);
    g.Ejecuta();
}

}  // namespace receipt_lines
