// The Oracle rewriting of SQL Server statements and the cutting of a batch into
// Oracle statements (run against a connection that is not open: the cutting
// and rewriting happen before each statement is sent).
#include "comun.h"
#include "data/oracle.h"
#include "data/oracle_script.h"
#include "data/sql_texto.h"

using data::ConvierteSQLOracle, data::EjecutaScriptOracle, data::LimpiaSentenciaOracle, data::ORACLE_Dicc;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QString sql = fuzz::Texto(d, n);
    fuzz::Tolera([&] { ORACLE_Dicc(sql); });
    db::Connection cerrada;
    fuzz::Tolera([&] { ConvierteSQLOracle(sql, cerrada); });
    QString copia = sql;
    fuzz::Tolera([&] { LimpiaSentenciaOracle(copia); });
    // The masking of literals gives back the statement it hid.
    for (bool estricto : {false, true})
        fuzz::Tolera([&] {
            const data::Enmascarado m = data::Enmascara(sql, estricto);
            fuzz::Exige(data::Restaura(m.texto, m.literales) == sql);
        });
    QString lote = sql;
    long afectados = 0;
    fuzz::Tolera([&] { EjecutaScriptOracle(cerrada, lote, afectados); });
    return 0;
}
