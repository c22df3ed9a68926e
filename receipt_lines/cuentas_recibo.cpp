/*
 * Classifies accounts of ma_cuentas by their MedioDePago code and finds the accounts used for
 * withholdings and discounts. Lookups go by the code or by the alternative code (CodigoOpcional),
 * one tried first and the other as a fallback, and leave the found row in a recordset. The
 * classifiers read that row's description and payment medium, then close the recordset.
 * CuentaIVADF instead reads the first row of TA_CUENTASIVA, choosing its columns by receipt or
 * payment, and falls back to a configured setting for the discount account. Media and view types
 * are compared case-insensitively.
 */
#include "receipt_lines/cuentas_recibo.h"

#include "data/servicios.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "data/db_dll_textos.h"
#include "platform/inhouse/utilgeneral.h"
#include "platform/runtime.h"

using data::Ajustes, data::DB_Dll, data::gBaseDatos;

namespace receipt_lines {

namespace {

QString Literal(const QString& texto) { return db::CitarTexto(texto); }

// Null reads as empty text and blanks are trimmed, so a missing value and a blank one look the
// same.
QString Campo(db::Recordset& rs, const char* nombre) {
    return rt::Trim(gUtilGeneral().NoNuloTexto(rs(QString::fromLatin1(nombre)).Value()));
}

// Only an open recordset is closed, so callers can use this after a lookup that found nothing or
// never opened.
void Cierra(db::Recordset& rs) {
    if (rs.State() != db::adStateClosed) gBaseDatos().CierraRecordset(rs);
}

// One key of the account, as the classifying tests look it up.
bool Existe(const QString& valor, const QString& columna, db::Recordset& rs) {
    return gBaseDatos().ExisteEnTabla(QStringLiteral("ma_cuentas"), rt::Trim(valor), columna, &rs, 8, QString(), true);
}

// The code when given, else the alternative code (nothing when that is blank).
bool BuscaPorCodigo(const QString& alternativo, const QString& codigo, db::Recordset& rs) {
    // A code of only blanks is not empty here, so it is searched as a blank code and the
    // alternative code is not tried.
    if (!codigo.isEmpty()) return Existe(codigo, QStringLiteral("Codigo"), rs);
    if (rt::Trim(alternativo).isEmpty()) return false;
    return Existe(alternativo, QStringLiteral("CodigoOpcional"), rs);
}

// The alternative code when given, else the trimmed code.
bool BuscaPorAlternativo(const QString& alternativo, const QString& codigo, db::Recordset& rs) {
    // The same holds for an alternative code of only blanks.
    if (!alternativo.isEmpty()) return Existe(alternativo, QStringLiteral("CodigoOpcional"), rs);
    if (rt::Trim(codigo).isEmpty()) return false;
    return Existe(codigo, QStringLiteral("Codigo"), rs);
}

bool Medio(db::Recordset& rs, std::initializer_list<const char*> medios) {
    const QString m = Campo(rs, "MedioDePago");
    for (const char* c : medios)
        if (rt::IgualTexto(m, QString::fromLatin1(c))) return true;
    return false;
}

// descripcion changes only when the account is found. The result is true only when the account is
// found and its medium is one of medios.
bool TestPorCodigo(const QString& alternativo, QString& descripcion, const QString& codigo,
                   std::initializer_list<const char*> medios) {
    db::Recordset rs;
    bool r = false;
    if (BuscaPorCodigo(alternativo, codigo, rs)) {
        descripcion = Campo(rs, "Descripcion");
        r = Medio(rs, medios);
    }
    Cierra(rs);
    return r;
}

bool TestPorAlternativo(const QString& alternativo, QString& codigo, QString& descripcion, bool banco,
                        std::initializer_list<const char*> medios) {
    db::Recordset rs;
    bool r = false;
    // codigo is replaced by the account's own code whenever the account is found, even when the
    // medium does not match.
    if (BuscaPorAlternativo(alternativo, codigo, rs)) {
        descripcion = Campo(rs, "Descripcion");
        codigo = Campo(rs, "Codigo");
        // With banco set, the account must also have TipoVista "BC".
        r = Medio(rs, medios) && (!banco || rt::IgualTexto(Campo(rs, "TipoVista"), QStringLiteral("BC")));
    }
    Cierra(rs);
    return r;
}

// Returns the given code only when an account with that code and medium exists, otherwise empty
// text; an empty code is not looked up.
QString CuentaRetencion(const QString& codigo, const char* medio) {
    if (codigo.isEmpty()) return QString();
    db::Recordset rs;
    gBaseDatos().AbrirRecordset(QStringLiteral("SELECT * FROM ma_cuentas WHERE codigo = ") + Literal(codigo) +
                                    QStringLiteral(" AND MedioDePago = '") + QString::fromLatin1(medio) +
                                    QLatin1Char('\''),
                                rs, nullptr, 0, 1, -1, true);
    const bool hay = !rs.Eof();
    Cierra(rs);
    return hay ? codigo : QString();
}

}  // namespace

// Tries the column that AlternativoPrimero names first, then the other, and leaves Rs open for the
// caller. Trace: with the flag false, "123" is absent as Codigo but present as CodigoOpcional, so
// the flag becomes true and Codigo becomes the account's code. With the flag true and only the
// fallback by Codigo succeeding, Codigo and the flag stay as given.
bool BuscaCuenta(QString& Codigo, db::Recordset& Rs, bool SoloLectura, bool& AlternativoPrimero) {
    auto busca = [&](const QString& columna) {
        gBaseDatos().AbrirRecordset(QStringLiteral("SELECT * FROM MA_CUENTAS with(nolock) WHERE ") + columna +
                                        QStringLiteral(" = ") + Literal(Codigo),
                                    Rs, nullptr, SoloLectura ? 0 : 2, SoloLectura ? 1 : 3, -1, true);
        // Bof on the freshly opened recordset means no row matched.
        return !Rs.Bof();
    };
    const QString primera = AlternativoPrimero ? QStringLiteral("CodigoOpcional") : QStringLiteral("Codigo");
    if (busca(primera)) {
        Codigo = gUtilGeneral().NoNuloTexto(Rs(QStringLiteral("Codigo")).Value());
        return true;
    }
    if (AlternativoPrimero) return busca(QStringLiteral("Codigo"));
    if (!busca(QStringLiteral("CodigoOpcional"))) return false;
    AlternativoPrimero = true;
    Codigo = gUtilGeneral().NoNuloTexto(Rs(QStringLiteral("Codigo")).Value());
    return true;
}

bool EsCuentaEfectivoRetencion(const QString& CodigoAlternativo, QString& Descripcion, const QString& Codigo) {
    Descripcion.clear();
    // Only a blank code together with a non-blank alternative code takes the other path below.
    if (!Codigo.isEmpty() || rt::Trim(CodigoAlternativo).isEmpty())
        return TestPorCodigo(CodigoAlternativo, Descripcion, Codigo, {"EF", "RI", "RG", "RB", "RO"});
    // By the alternative code: a value that is no alternative code is tried as a code.
    db::Recordset rs;
    QString copia = rt::Trim(CodigoAlternativo);
    bool alternativo = true;
    bool r = false;
    // With the flag true, CodigoOpcional is searched first and then Codigo, so a plain code typed
    // as the alternative code still matches.
    if (BuscaCuenta(copia, rs, true, alternativo)) {
        Descripcion = Campo(rs, "Descripcion");
        r = Medio(rs, {"EF", "RI", "RG", "RB", "RO"});
    }
    Cierra(rs);
    return r;
}

bool EsCuentaCheque(const QString& CodigoAlternativo, QString& Descripcion, const QString& Codigo) {
    return TestPorCodigo(CodigoAlternativo, Descripcion, Codigo, {"CH"});
}

bool EsCuentaTarjeta(const QString& CodigoAlternativo, QString& Descripcion, const QString& Codigo) {
    return TestPorCodigo(CodigoAlternativo, Descripcion, Codigo, {"TJ"});
}

bool EsCuentaChequeBanco(const QString& CodigoAlternativo, QString& Codigo, const QString&, QString& Descripcion) {
    return TestPorAlternativo(CodigoAlternativo, Codigo, Descripcion, true, {"CH"});
}

bool EsCuentaDebito(const QString& CodigoAlternativo, QString& Codigo, const QString&, QString& Descripcion) {
    return TestPorAlternativo(CodigoAlternativo, Codigo, Descripcion, false, {"DB"});
}

QString CuentaRetIVA(const QString& Codigo) { return CuentaRetencion(Codigo, "RI"); }
QString CuentaRetGanancias(const QString& Codigo) { return CuentaRetencion(Codigo, "RG"); }
QString CuentaRetIBrutos(const QString& Codigo) { return CuentaRetencion(Codigo, "RB"); }
QString CuentaRetOtra(const QString& Codigo) { return CuentaRetencion(Codigo, "RO"); }

void CuentaIVADF(QString& CuentaRetIVA, QString& CuentaRetIB, QString& CuentaRetGan, QString& CuentaDescuento,
                 bool EsRecibo) {
    DB_Dll& base = gBaseDatos();
    // Each step below runs under this handler. On a failure, TratamientoErrores gives the answer
    // that retries the step, skips it or abandons the remaining steps.
    rt::Manejador paso([&base](const rt::ErrorEjecucion& e) {
        return base.TratamientoErrores(e, QVariant(), QStringLiteral("CuentaIVADF"));
    });
    db::Recordset rs;
    bool hayFila = false;
    const QString p = EsRecibo ? QStringLiteral("CB_") : QStringLiteral("PG_");
    auto columna = [&](const QString& nombre) { return rt::Trim(gUtilGeneral().NoNuloTexto(rs(nombre).Value())); };
    // Separate steps let a failing column be skipped without losing the others. If the Eof step is
    // skipped, hayFila stays false and the no-row defaults apply.
    paso.Todos({
        [&] { base.AbrirRecordset(QStringLiteral("SELECT * FROM TA_CUENTASIVA with(nolock)"), rs, nullptr, 0, 1, -1, true); },
        [&] { hayFila = !rs.Eof(); },
        [&] {
            if (hayFila) return;
            CuentaRetIVA.clear();
            CuentaRetGan.clear();
            CuentaRetIB.clear();
            // With no row, the three withholding accounts are emptied and the discount account
            // comes from the setting.
            CuentaDescuento = servicios::De<Ajustes>().Cfg(QStringLiteral("CuentaDesCuentosObtenidos"));
        },
        [&] {
            if (!hayFila) return;
            // For a receipt this reads CB_RETIVA, and when that is blank the shared CFI_RETPERC
            // column.
            CuentaRetIVA = columna(p + QStringLiteral("RETIVA"));
            if (CuentaRetIVA.isEmpty()) CuentaRetIVA = columna(QStringLiteral("CFI_RETPERC"));
        },
        [&] {
            if (!hayFila) return;
            CuentaRetGan = columna(p + QStringLiteral("RETGAN"));
            if (CuentaRetGan.isEmpty()) CuentaRetGan = columna(QStringLiteral("CFI_RETIGAN"));
        },
        [&] {
            if (!hayFila) return;
            CuentaRetIB = columna(p + QStringLiteral("RETIB"));
            if (CuentaRetIB.isEmpty()) CuentaRetIB = columna(QStringLiteral("CFI_RETIBTOS"));
        },
        [&] {
            if (!hayFila) return;
            CuentaDescuento = columna(p + QStringLiteral("DESCUENTO"));
            if (CuentaDescuento.isEmpty()) CuentaDescuento = servicios::De<Ajustes>().Cfg(QStringLiteral("CuentaDesCuentosObtenidos"));
        },
    });
    // Runs even when the handler abandoned the steps, closing the recordset if it was opened.
    Cierra(rs);
}

}  // namespace receipt_lines
