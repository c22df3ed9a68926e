// Connection strings: the parser, the backend choice, the ODBC strings built
// from them, and the masking of passwords (a quoted or braced password never
// shows, whatever it holds).
#include "comun.h"
#include "data/db_dll.h"
#include "platform/database.h"
#include "platform/database_backend.h"

using data::DB_Dll;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* d, size_t n) {
    const QString texto = fuzz::Texto(d, n);
    const db::CadenaConexion c(texto);
    db::TipoDeCadena(c);
    db::RutaSQLite(c);
    c.Valor({"Data Source", "Server"});
    fuzz::Tolera([&] { db::CadenaOdbcSqlServer(c, QStringLiteral("u"), QStringLiteral("p")); });
    fuzz::Tolera([&] { db::CadenaOdbcOracle(c, QStringLiteral("u"), QStringLiteral("p")); });
    fuzz::Tolera([&] { db::CadenaOdbcDirecta(c, QStringLiteral("u"), QStringLiteral("p")); });
    DB_Dll::OcultaClave(texto);

    // The input as a password, written the ways the syntax allows.
    QString comillas = texto;
    comillas.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    fuzz::Exige(DB_Dll::OcultaClave(QStringLiteral("Server=S;Pwd=\"") + comillas + QStringLiteral("\";App=X")) ==
                QStringLiteral("Server=S;Pwd=****;App=X"));
    fuzz::Tolera([&] {
        const QString odbc = db::ValorOdbc(texto);
        fuzz::Exige(DB_Dll::OcultaClave(QStringLiteral("DRIVER={FreeTDS};PWD=") + odbc + QStringLiteral(";UID=u")) ==
                    QStringLiteral("DRIVER={FreeTDS};PWD=****;UID=u"));
    });
    return 0;
}
