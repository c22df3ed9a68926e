// The lookup statement: whole statements, definitions and the column builder.
#include "lookup/def_qconsulta.h"
#include "lookup/sentencia_consulta.h"
#include "platform/runtime.h"

#include <gtest/gtest.h>
#include <map>

using lookup::AgregaCondicion, lookup::ArmaRegistroMascara, lookup::ArmaSentenciaConsulta, lookup::BuscaClausulas,
      lookup::BuscadorMascara, lookup::EnvuelveWhere, lookup::EsSentenciaCompleta, lookup::LeeRegistroMascara,
      lookup::LimpiaCampoMascara, lookup::ListadorCampos, lookup::PedidoSentencia, lookup::RegMascaraConsulta,
      lookup::SentenciaArmada, lookup::TopDesdeValor;

using namespace lookup;

namespace {

// Builds a test record by running the fields through ArmaRegistroMascara and then
// LeeRegistroMascara, so these records take the same write-then-read path as stored ones; the
// fields are passed in the order "T", table, column list, condition.
RegMascaraConsulta def(const QString& tabla, const QString& campos, const QString& cond = {}) {
    return LeeRegistroMascara(ArmaRegistroMascara({QStringLiteral("T"), tabla, campos, cond}));
}

// The default definitions as the file holds them.
BuscadorMascara defectos(std::vector<RegMascaraConsulta> extra = {}) {
    // The returned finder checks the caller's extra records before the four built-in ones and
    // matches the cleaned, trimmed record table against the trimmed requested name, ignoring case.
    return [extra](const QString& tabla, bool& existe) -> std::optional<RegMascaraConsulta> {
        existe = true;
        std::vector<RegMascaraConsulta> regs = extra;
        for (auto [t, c] : std::vector<std::pair<const char*, const char*>>{{"V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
                                                                           {"VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
                                                                           {"VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
                                                                           {"V_TA_DEPOSITO", "|Descripcion|IdDeposito|"}})
            regs.push_back(def(QString::fromLatin1(t), QString::fromLatin1(c)));
        // The first match returns at once, so extra records shadow the built-in ones, and of two
        // records for one table the earlier one is used.
        for (const auto& r : regs)
            if (LimpiaCampoMascara(r.Tabla).compare(tabla.trimmed(), Qt::CaseInsensitive) == 0) return r;
        return std::nullopt;
    };
}

// Stands in for the column reader: each statement it receives is appended to pedidas when given,
// and the columns come from the first table whose name ends the statement after " from ".
ListadorCampos columnas(std::map<QString, QStringList> tablas, QStringList* pedidas = nullptr) {
    return [tablas, pedidas](const QString& s) {
        if (pedidas) *pedidas << s;
        for (const auto& [t, c] : tablas)
            if (s.endsWith(QStringLiteral(" from ") + t)) return c;
        // Every case still expects a finished statement, so this error must not escape
        // ArmaSentenciaConsulta when a table is missing from the map.
        throw rt::ErrorEjecucion(rt::err::TablaInexistente, QStringLiteral("no existe"));
    };
}

// One row of the table-driven test; campoDespues is the search column expected after the call, and
// an empty string skips that check.
struct Caso {
    const char* nombre;
    const char* sql;
    const char* where;
    const char* campoBusqueda;
    bool mascaras;
    int top;
    const char* esperado;
    const char* campoDespues;
};

}  // namespace

TEST(SentenciaConsulta, CasosDeLaConsulta) {
    // The expected results show the builder dropping ID and Id when other columns exist and
    // putting a descriptive column first: ID,CODIGO,APELLIDO,NOMBRE,FECHAHORA_GRABACION becomes
    // NOMBRE,APELLIDO,CODIGO, while ID,NUMERO,FECHAHORA_GRABACION keeps all three as
    // FECHAHORA_GRABACION,NUMERO,ID.
    const auto choferes = columnas({{QStringLiteral("MA_choferes"),
                                     {"ID", "CODIGO", "APELLIDO", "NOMBRE", "FECHAHORA_GRABACION"}},
                                    {QStringLiteral("MA_SINDESC"), {"Id", "CODIGO", "ZONA"}},
                                    {QStringLiteral("v_mv_mutuales"), {"ID", "NUMERO", "FECHAHORA_GRABACION"}}});
    // Worked example: V_MA_ARTICULOS with condition IDARTICULO LIKE 'A%' uses the definition's
    // columns, names VT_MA_ARTICULOS in the statement, wraps the caller's condition in place of
    // SUSPENDIDO = 0, orders by DESCRIPCION and writes DESCRIPCION back as the search column.
    const Caso casos[] = {
        {"definicion de clientes", "vt_clientes", "", "", true, 1000,
         "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
         "RAZON_SOCIAL"},
        {"articulos con where", "V_MA_ARTICULOS", "IDARTICULO LIKE 'A%'", "", true, 200,
         "SELECT TOP 200 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE  (IDARTICULO LIKE 'A%')  ORDER BY DESCRIPCION",
         "DESCRIPCION"},
        {"articulos sin where", "V_MA_ARTICULOS", "", "", true, 1000,
         "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE SUSPENDIDO = 0 ORDER BY DESCRIPCION", "DESCRIPCION"},
        {"constructor de columnas", "MA_choferes", "", "CODIGO", true, 1000,
         "SELECT TOP 1000 NOMBRE,APELLIDO,CODIGO FROM MA_choferes  ORDER BY NOMBRE", "NOMBRE"},
        {"constructor sin descripcion", "MA_SINDESC", "", "", false, 1000,
         "SELECT TOP 1000 ZONA,CODIGO FROM MA_SINDESC  ORDER BY CODIGO", "CODIGO"},
        {"constructor con identidad", "v_mv_mutuales", "", "", false, 1000,
         "SELECT TOP 1000 FECHAHORA_GRABACION,NUMERO,ID FROM v_mv_mutuales  ORDER BY FECHAHORA_GRABACION", "FECHAHORA_GRABACION"},
        {"constructor con where", "MA_choferes", "CODIGO > '0001'", "", false, 1000,
         "SELECT TOP 1000 NOMBRE,APELLIDO,CODIGO FROM MA_choferes WHERE   (CODIGO > '0001')  ORDER BY NOMBRE", "NOMBRE"},
        {"sin mascaras usa el constructor", "VT_CLIENTES", "", "", false, 1000,
         "SELECT TOP 1000  *  FROM VT_CLIENTES  ORDER BY ", ""},
        {"deposito con definicion", "V_TA_DEPOSITO", "", "", true, 1000,
         "SELECT TOP 1000 Descripcion,IdDeposito FROM V_TA_DEPOSITO  with(nolock)  ORDER BY Descripcion", "Descripcion"},
        {"deposito sin definicion", "V_TA_DEPOSITO", "", "", false, 1000,
         "SELECT TOP 1000 Descripcion,IdDeposito,UnidadNegocio FROM V_TA_DEPOSITO  ORDER BY IDDEPOSITO", "IDDEPOSITO"},
        {"sentencia completa sin cambios", "Select * from vt_e_mail order by razonsocial", "", "", true, 1000,
         "Select * from vt_e_mail order by razonsocial", ""},
        {"sentencia completa con articulos", "select * from v_ma_articulos", "", "", true, 1000, "select * from VT_MA_ARTICULOS", ""},
        {"where sobre sentencia sin where", "select a from t", "x = 1", "", true, 1000, "select a from t WHERE  (x = 1) ", ""},
        {"where con la palabra where", "select a from t", "WHERE x = 1", "", true, 1000, "select a from t (WHERE x = 1) ", ""},
        {"where se une con and", "select nombre,telefono From ma_contactos where cuentarel='1' order by nombre", "x = 1", "", true, 1000,
         "select nombre,telefono From ma_contactos where cuentarel='1' AND (x = 1) order by nombre", ""},
        {"where antes del orden", "select a from t order by a", "x=1", "", true, 1000, "select a from t WHERE (x=1) order by a", ""},
        {"where de un caracter no se envuelve", "select a from t where b=1", "1", "", true, 1000, "select a from t where b=1 AND 1", ""},
        {"nombre con select no es sentencia", "V_SELECTOS", "", "", false, 1000, "SELECT TOP 1000  *  FROM V_SELECTOS  ORDER BY ", ""},
    };
    // Each case builds a fresh request, because the call can write the search column back into it.
    for (const Caso& c : casos) {
        PedidoSentencia p;
        p.SQL = QString::fromUtf8(c.sql);
        p.Where = QString::fromUtf8(c.where);
        p.CampoBusqueda = QString::fromUtf8(c.campoBusqueda);
        p.UsarMascaras = c.mascaras;
        p.Top = c.top;
        // Every case uses the built-in definitions and the three-table column reader.
        const SentenciaArmada r = ArmaSentenciaConsulta(p, defectos(), choferes);
        EXPECT_FALSE(r.faltaConfigurar) << c.nombre;
        EXPECT_EQ(r.sentencia.toStdString(), std::string(c.esperado)) << c.nombre;
        // p is read after the call, so this checks the value ArmaSentenciaConsulta stored in the
        // request.
        if (c.campoDespues[0]) EXPECT_EQ(p.CampoBusqueda.toStdString(), std::string(c.campoDespues)) << c.nombre;
    }
}

TEST(SentenciaConsulta, DefinicionesDelArchivo) {
    // The padded lower-case name tests trimming and case, the two VT_COND records test that the
    // first one wins, and VT_VACIA has a blank column list.
    const auto extra = {def(QStringLiteral("  vt_unica "), QStringLiteral("|CODIGO|")),
                        def(QStringLiteral("VT_COND"), QStringLiteral("|A|B|"), QStringLiteral("ACTIVO = 1")),
                        def(QStringLiteral("VT_COND"), QStringLiteral("|X|Y|")),
                        def(QStringLiteral("VT_VACIA"), QString())};
    const auto buscador = defectos(extra);
    const auto nada = columnas({});

    {  // one column and no search column: the operator must configure it
        // Fields by position: table or statement, condition, search column, optional statement,
        // row limit, use definitions.
        PedidoSentencia p{QStringLiteral("VT_UNICA"), {}, {}, {}, 1000, true};
        // A definition with a single column and no search column in the request is reported as
        // needing configuration.
        EXPECT_TRUE(ArmaSentenciaConsulta(p, buscador, nada).faltaConfigurar);
        p = PedidoSentencia{QStringLiteral("VT_UNICA"), {}, QStringLiteral("CODIGO"), {}, 1000, true};
        const auto r = ArmaSentenciaConsulta(p, buscador, nada);
        EXPECT_FALSE(r.faltaConfigurar);
        // The statement takes the table name from the record, trimmed but in its own case, not as
        // the caller wrote it.
        EXPECT_EQ(r.sentencia, QStringLiteral("SELECT TOP 1000 CODIGO FROM vt_unica  with(nolock)  ORDER BY CODIGO"));
    }
    {  // the definition's condition wins over the caller's; the first record wins
        PedidoSentencia p{QStringLiteral("vt_cond"), QStringLiteral("Z = 2"), {}, {}, 1000, true};
        // The caller's Z = 2 is dropped entirely because the first VT_COND record carries its own
        // condition.
        EXPECT_EQ(ArmaSentenciaConsulta(p, buscador, nada).sentencia,
                  QStringLiteral("SELECT TOP 1000 A,B FROM VT_COND  with(nolock)  WHERE ACTIVO = 1 ORDER BY A"));
    }
    {  // the caller's condition wins over the default one
        PedidoSentencia p{QStringLiteral("VT_CLIENTES"), QStringLiteral("ZONA = 3"), {}, {}, 1000, true};
        // VT_CLIENTES built in has Dada_De_Baja = 0, as the first case shows, and a caller
        // condition replaces it, wrapped in spaces and parentheses.
        EXPECT_EQ(ArmaSentenciaConsulta(p, buscador, nada).sentencia,
                  QStringLiteral("SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE  (ZONA = 3)  ORDER BY RAZON_SOCIAL"));
    }
    {  // blank columns: all columns with a search column, the message without one
        PedidoSentencia p{QStringLiteral("VT_VACIA"), {}, QStringLiteral("CODIGO"), {}, 1000, true};
        // Blank columns select * and order by the requested search column.
        EXPECT_EQ(ArmaSentenciaConsulta(p, buscador, nada).sentencia,
                  QStringLiteral("SELECT TOP 1000 * FROM VT_VACIA  with(nolock)  ORDER BY CODIGO"));
        p = PedidoSentencia{QStringLiteral("VT_VACIA"), {}, {}, {}, 1000, true};
        EXPECT_TRUE(ArmaSentenciaConsulta(p, buscador, nada).faltaConfigurar);
    }
    {  // the optional statement only where the column builder would run
        PedidoSentencia p{QStringLiteral("MA_OTRA"), {}, {}, QStringLiteral("select 1"), 1000, true};
        // MA_OTRA has no definition, so the optional statement is returned and the empty column
        // reader, which would throw, is not consulted.
        EXPECT_EQ(ArmaSentenciaConsulta(p, buscador, nada).sentencia, QStringLiteral("select 1"));
        p = PedidoSentencia{QStringLiteral("VT_CLIENTES"), {}, {}, QStringLiteral("select 1"), 1000, true};
        // A table with a definition ignores the optional statement.
        EXPECT_NE(ArmaSentenciaConsulta(p, buscador, nada).sentencia, QStringLiteral("select 1"));
        p = PedidoSentencia{QStringLiteral("select 2"), {}, {}, QStringLiteral("select 1"), 1000, true};
        // A complete statement in the request takes precedence over the optional one.
        EXPECT_EQ(ArmaSentenciaConsulta(p, buscador, nada).sentencia, QStringLiteral("select 2"));
    }
    {  // no definition file at all: the column builder reads the table
        QStringList pedidas;
        // existe is set to false here, unlike the shared finder, so the column builder must be
        // used.
        auto sinArchivo = [](const QString&, bool& existe) -> std::optional<RegMascaraConsulta> { existe = false; return std::nullopt; };
        PedidoSentencia p{QStringLiteral("MA_choferes"), {}, {}, {}, 1000, true};
        const auto r = ArmaSentenciaConsulta(p, sinArchivo, columnas({{QStringLiteral("MA_choferes"), {"CODIGO", "NOMBRE"}}}, &pedidas));
        EXPECT_EQ(r.sentencia, QStringLiteral("SELECT TOP 1000 NOMBRE,CODIGO FROM MA_choferes  ORDER BY NOMBRE"));
        // The builder asks the reader exactly once, with a statement for a single row of the
        // table.
        EXPECT_EQ(pedidas, QStringList{QStringLiteral("select top 1 * from MA_choferes")});
    }
}

TEST(SentenciaConsulta, LimiteDeFilasYEnvoltura) {
    // Worked values: "250" gives 250, while zero, negative, blank or non-numeric text all give
    // 1000.
    EXPECT_EQ(TopDesdeValor(QStringLiteral("250")), 250);
    for (const char* v : {"0", "abc", " ", "", "-3"}) EXPECT_EQ(TopDesdeValor(QString::fromLatin1(v)), 1000) << v;
    // Halves round to the even neighbour: 250.5 gives 250 and 251.5 gives 252.
    EXPECT_EQ(TopDesdeValor(QStringLiteral("250.5")), 250);
    EXPECT_EQ(TopDesdeValor(QStringLiteral("251.5")), 252);

    // A plain condition is wrapped as space, parenthesis, condition, parenthesis, space.
    EXPECT_EQ(EnvuelveWhere(QStringLiteral("a=1")), QStringLiteral(" (a=1) "));
    // A condition already in parentheses is returned as given.
    EXPECT_EQ(EnvuelveWhere(QStringLiteral("(a=1)")), QStringLiteral("(a=1)"));
    // After trimming, a one-character condition is left unwrapped, matching the "AND 1" case
    // above.
    EXPECT_EQ(EnvuelveWhere(QStringLiteral(" 1 ")), QStringLiteral(" 1 "));

    // A leading select is recognised in any case and also after an opening parenthesis.
    EXPECT_TRUE(EsSentenciaCompleta(QStringLiteral("Select * from x")));
    EXPECT_TRUE(EsSentenciaCompleta(QStringLiteral("(SELECT a FROM b)")));
    // select inside or at the end of a name does not make the text a statement.
    EXPECT_FALSE(EsSentenciaCompleta(QStringLiteral("V_SELECTOS")));
    EXPECT_FALSE(EsSentenciaCompleta(QStringLiteral("MA_SELECT")));
}

TEST(SentenciaConsulta, ClausulasDeNivelSuperior) {
    // The subquery and the quoted 'order by' must be skipped, so only the outer clauses are
    // reported.
    const auto c = BuscaClausulas(QStringLiteral("select a from t where b in (select c from d where e=1 order by c) and f='order by' order by a"));
    EXPECT_GT(c.where, 0);
    // orderBy is the index where the outer "order by a" begins, which equals the length of the
    // text before it.
    EXPECT_EQ(c.orderBy, QStringLiteral("select a from t where b in (select c from d where e=1 order by c) and f='order by' ").size());
    // A condition inside a subquery is not the statement's own.
    EXPECT_EQ(AgregaCondicion(QStringLiteral("select a from (select b from c where d=1) x"), QStringLiteral(" (e=2) ")),
              QStringLiteral("select a from (select b from c where d=1) x WHERE  (e=2) "));
    // With an outer where, the condition is joined with AND before group by, and the group by and
    // order by after it are kept.
    EXPECT_EQ(AgregaCondicion(QStringLiteral("select a from t where b=1 group by a order by a"), QStringLiteral(" (e=2) ")),
              QStringLiteral("select a from t where b=1 AND (e=2) group by a order by a"));
}
