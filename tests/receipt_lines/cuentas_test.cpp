// The account look-ups by means of payment and the retention and discount accounts.
#include "entorno_recibos.h"
#include "platform/dialogs.h"
#include "receipt_lines/cuentas_recibo.h"

using receipt_lines::BuscaCuenta, receipt_lines::CuentaIVADF, receipt_lines::CuentaRetGanancias,
      receipt_lines::CuentaRetIBrutos, receipt_lines::CuentaRetIVA, receipt_lines::CuentaRetOtra,
      receipt_lines::EsCuentaCheque, receipt_lines::EsCuentaChequeBanco, receipt_lines::EsCuentaDebito,
      receipt_lines::EsCuentaEfectivoRetencion, receipt_lines::EsCuentaTarjeta;

using prueba::BaseRecibos;

namespace {
// Abre runs the given SQL on top of the receipt base; an empty string adds nothing.
class CuentasTest : public BaseRecibos {};
}  // namespace

TEST_F(CuentasTest, ClassifyingTests) {
    Abre(QString());
    // r records message boxes, and the last check requires that none appeared.
    dlg::Respondedor r;
    // The sentinel value shows whether a call writes the description or leaves it alone.
    QString d = QStringLiteral("sin tocar");
    // Means compared trimmed and without regard to case; the description trimmed.
    EXPECT_TRUE(EsCuentaCheque(QString(), d, QStringLiteral("1.1.01.010")));
    EXPECT_EQ(d, QStringLiteral("Banco Nación"));
    // A bank account that is no cheque account: false, with its description and trimmed code.
    QString codigo = QStringLiteral(" 1.1.01.040 ");
    d.clear();
    EXPECT_FALSE(EsCuentaChequeBanco(QString(), codigo, QString(), d));
    EXPECT_EQ(d, QStringLiteral("Tarjeta del banco"));
    EXPECT_EQ(codigo, QStringLiteral("1.1.01.040"));
    codigo = QStringLiteral("1.1.01.010");
    EXPECT_TRUE(EsCuentaChequeBanco(QString(), codigo, QString(), d));
    codigo = QStringLiteral("1.1.01.011");
    EXPECT_TRUE(EsCuentaDebito(QString(), codigo, QString(), d));
    // By the alternative code when it is given.
    codigo = QStringLiteral("nada");
    // When an alternative code is given, the code argument is overwritten with the code of the
    // account it finds.
    EXPECT_FALSE(EsCuentaChequeBanco(QStringLiteral("CHT"), codigo, QString(), d));
    EXPECT_EQ(codigo, QStringLiteral("1.1.03.003"));
    // The code, when given and missing, is the only key searched.
    d = QStringLiteral("sin tocar");
    EXPECT_FALSE(EsCuentaCheque(QStringLiteral("CHT"), d, QStringLiteral("9.9")));
    EXPECT_EQ(d, QStringLiteral("sin tocar"));
    EXPECT_TRUE(EsCuentaCheque(QStringLiteral("CHT"), d, QString()));
    // A code of only blanks counts as no account.
    EXPECT_FALSE(EsCuentaTarjeta(QString(), d, QStringLiteral("   ")));
    EXPECT_TRUE(EsCuentaTarjeta(QString(), d, QStringLiteral("1.1.01.030")));
    // Cash or retention: the description is emptied first.
    EXPECT_FALSE(EsCuentaEfectivoRetencion(QString(), d, QStringLiteral("9.9")));
    EXPECT_EQ(d, QString());
    EXPECT_TRUE(EsCuentaEfectivoRetencion(QString(), d, QStringLiteral("1.1.04.009")));
    EXPECT_TRUE(EsCuentaEfectivoRetencion(QStringLiteral("CAJA"), d, QString()));
    EXPECT_EQ(d, QStringLiteral("Caja en pesos"));
    // An alternative code that is none is tried as a code.
    EXPECT_TRUE(EsCuentaEfectivoRetencion(QStringLiteral("1.1.01.001"), d, QString()));
    EXPECT_TRUE(r.Cajas().empty());
}

TEST_F(CuentasTest, RetentionChecksAndAccountSearch) {
    Abre(QString());
    EXPECT_EQ(CuentaRetOtra(QString()), QString());
    // Each retention check returns the code as given when the account is of that kind, and
    // otherwise returns empty. The trailing blanks in the income tax case survive.
    EXPECT_EQ(CuentaRetIVA(QStringLiteral("1.1.04.006")), QString());
    EXPECT_EQ(CuentaRetGanancias(QStringLiteral("1.1.04.006  ")), QStringLiteral("1.1.04.006  "));
    EXPECT_EQ(CuentaRetIBrutos(QStringLiteral("1.1.04.007")), QStringLiteral("1.1.04.007"));
    EXPECT_EQ(CuentaRetOtra(QStringLiteral("1.1.04.008")), QStringLiteral("1.1.04.008"));
    EXPECT_EQ(CuentaRetIVA(QStringLiteral("x' OR '1'='1")), QString());   // a code is a literal, never SQL

    db::Recordset rs;
    QString codigo = QStringLiteral("CAJA");
    bool alternativo = false;
    // BuscaCuenta rewrites codigo to the account's code, and it sets alternativo when the match
    // came from the alternative code.
    EXPECT_TRUE(BuscaCuenta(codigo, rs, true, alternativo));
    EXPECT_TRUE(alternativo);
    EXPECT_EQ(codigo, QStringLiteral("1.1.01.001"));
    codigo = QStringLiteral("1.1.01.001");
    alternativo = true;
    // A plain code passed with alternativo already true still reads true afterwards.
    EXPECT_TRUE(BuscaCuenta(codigo, rs, true, alternativo));
    EXPECT_TRUE(alternativo);
    EXPECT_EQ(codigo, QStringLiteral("1.1.01.001"));
    codigo = QStringLiteral("9.9");
    alternativo = false;
    // A code that is not found gives false and leaves alternativo false.
    EXPECT_FALSE(BuscaCuenta(codigo, rs, true, alternativo));
    EXPECT_FALSE(alternativo);
}

TEST_F(CuentasTest, RetentionAndDiscountAccounts) {
    struct Caso {
        const char* nombre;
        QString fixture;
        bool recibo;
        QStringList esperado;   // IVA, income tax, gross receipts, discount
    };
    const QString fila = QStringLiteral(
        "INSERT INTO TA_CUENTASIVA (CB_RETIVA, CB_RETGAN, CB_RETIB, CB_DESCUENTO, PG_RETIVA, PG_RETGAN, PG_RETIB, "
        "PG_DESCUENTO, CFI_RETPERC, CFI_RETIGAN, CFI_RETIBTOS) VALUES "
        "(' ', '1.1.04.006', NULL, '', '2.1', '2.2', '2.3', '2.4', '1.1.04.002', '3.2', '3.3');");
    const QString descuento = QStringLiteral(
        "INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor) VALUES ('X', 'CuentaDesCuentosObtenidos', '4.2.01.002');");
    const std::vector<Caso> casos = {
        {"no row, no setting: a single blank", QString(), true, {"", "", "", " "}},
        {"no row: the setting", descuento, false, {"", "", "", "4.2.01.002"}},
        {"receipt columns, blanks fall back", fila + descuento, true, {"1.1.04.002", "1.1.04.006", "3.3", "4.2.01.002"}},
        {"payment-order columns", fila, false, {"2.1", "2.2", "2.3", "2.4"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        Abre(c.fixture);
        // Each output starts as "x", so a value the call never writes would show.
        QString iva = QStringLiteral("x"), ib = QStringLiteral("x"), gan = QStringLiteral("x"), des = QStringLiteral("x");
        CuentaIVADF(iva, ib, gan, des, c.recibo);
        // CuentaIVADF fills iva, ib, gan, des in that order, so the values are reordered here to
        // match esperado.
        EXPECT_EQ((QStringList{iva, gan, ib, des}), c.esperado);
    }
}
