// The suite's command line: whole keys, values up to ";" or the end of the text.
#include "core/inicio.h"
#include "core/linea_comando.h"

#include <gtest/gtest.h>

using core::BorraClaveEnArgumentos, core::ExtraeServidor, core::LineaComandoSuite, core::ParseaLineaComando,
      core::SeccionIniDe;

namespace {

struct Caso {
    const char* nombre;
    QString linea;
    LineaComandoSuite esperado;
};

LineaComandoSuite L(QString srv, QString db, QString usr, QString pwd, bool hayPwd, QString par,
                    QString menu, QString logeado, QString caja) {
    LineaComandoSuite l;
    l.servidor = srv; l.dbName = db; l.usuario = usr; l.password = pwd; l.hayPassword = hayPwd;
    l.parametroAdicional = par; l.menu = menu; l.usuarioLogeado = logeado; l.caja = caja;
    return l;
}

void Compara(const Caso& c) {
    const LineaComandoSuite r = ParseaLineaComando(c.linea);
    const LineaComandoSuite& e = c.esperado;
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(r.servidor, e.servidor);
    EXPECT_EQ(r.dbName, e.dbName);
    EXPECT_EQ(r.usuario, e.usuario);
    EXPECT_EQ(r.password, e.password);
    EXPECT_EQ(r.hayPassword, e.hayPassword);
    EXPECT_EQ(r.parametroAdicional, e.parametroAdicional);
    EXPECT_EQ(r.menu, e.menu);
    EXPECT_EQ(r.usuarioLogeado, e.usuarioLogeado);
    EXPECT_EQ(r.caja, e.caja);
}

}  // namespace

TEST(StartupLineaComando, TablaDeCasos) {
    // The launcher line has spaced and unspaced items and a backslash inside a server value. It
    // also has "vexa@", which is not a key, and spaces around "=" in UsuarioLogeado. It sets no
    // "@Menu", so the expected menu stays empty.
    const QString suite = QStringLiteral(
        "C:\\SUITE\\REPARTOS.EXE ; @server=SRV\\INST; @dbname=EMPRESA; @usuario=OPER1; @Password=cl4ve; "
        "@ParametroAdicional=X; vexa@ ; @UsuarioLogeado = OPER1; @Caja=2;");
    // The table pins several defaults. Without "@Caja" the box is "1", while "@Caja=;" gives an
    // empty one. hayPassword turns true as soon as "@Password=" appears, even with nothing after
    // it. Upper-casing the whole line still matches every key, but the values are upper-cased too,
    // hence "CL4VE". An "=" inside a value is dropped, so " a=b " comes back as "ab".
    const Caso casos[] = {
        {"linea del lanzador", suite,
         L("SRV\\INST", "EMPRESA", "OPER1", "cl4ve", true, "X", "", "OPER1", "2")},
        {"claves en mayúsculas", suite.toUpper(),
         L("SRV\\INST", "EMPRESA", "OPER1", "CL4VE", true, "X", "", "OPER1", "2")},
        {"línea vacía", QString(), L("", "", "", "", false, "", "", "", "1")},
        // "@Usuario" is never read out of "@UsuarioLogeado".
        {"solo usuario logeado", QStringLiteral("@UsuarioLogeado = OPER1;"),
         L("", "", "", "", false, "", "", "OPER1", "1")},
        {"logeado antes que usuario", QStringLiteral("@UsuarioLogeado=ANA; @Usuario = PEDRO ;"),
         L("", "", "PEDRO", "", false, "", "", "ANA", "1")},
        // A last item without ";" keeps its value.
        {"caja al final sin punto y coma", QStringLiteral("@server=S; @Caja=3"),
         L("S", "", "", "", false, "", "", "", "3")},
        {"parámetro largo al final", QStringLiteral("@ParametroAdicional=ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
         L("", "", "", "", false, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "", "", "1")},
        {"igual dentro del valor", QStringLiteral("@ParametroAdicional= a=b ;@Menu=M1;"),
         L("", "", "", "", false, "ab", "M1", "", "1")},
        {"password vacía presente", QStringLiteral("@server=S;@usuario=U;@Password=;"),
         L("S", "", "U", "", true, "", "", "", "1")},
        {"clave sin igual no cuenta", QStringLiteral("@Caja 7; @Menu;"),
         L("", "", "", "", false, "", "", "", "1")},
        {"caja vacía", QStringLiteral("@Caja=;"), L("", "", "", "", false, "", "", "", "")},
    };
    // Compara runs each row under its own trace, so one failing row does not hide the rows after
    // it.
    for (const Caso& c : casos) Compara(c);
}

TEST(StartupLineaComando, ExtraeServidor) {
    // The part before "/" and the part from ":" on are cut, so "A/SRV:1433" gives "SRV". A
    // backslash instance name stays whole, and a name with neither character comes back unchanged.
    EXPECT_EQ(ExtraeServidor(QStringLiteral("SRV")), QStringLiteral("SRV"));
    EXPECT_EQ(ExtraeServidor(QStringLiteral("A/SRV:1433")), QStringLiteral("SRV"));
    EXPECT_EQ(ExtraeServidor(QStringLiteral("SRV:1433")), QStringLiteral("SRV"));
    EXPECT_EQ(ExtraeServidor(QStringLiteral("SRV\\INST")), QStringLiteral("SRV\\INST"));
    EXPECT_EQ(ExtraeServidor(QStringLiteral("sqlite")), QStringLiteral("sqlite"));
}

TEST(StartupLineaComando, SeccionIniCortadaA50) {
    // The name is 40 "M", one "|" and 20 "U", 61 characters in all. SeccionIniDe keeps the first
    // 50: the M's, the bar and nine U's. A name of 50 or fewer characters passes through as it is.
    const QString larga = QString(40, QLatin1Char('M')) + QStringLiteral("|") + QString(20, QLatin1Char('U'));
    EXPECT_EQ(SeccionIniDe(larga), larga.left(50));
    EXPECT_EQ(SeccionIniDe(QStringLiteral("PC1|ANA")), QStringLiteral("PC1|ANA"));
}

// The password of "@Password=" is blanked in the argument memory itself, also
// when the value runs over several arguments; the rest of the line stays.
TEST(StartupLineaComando, ClaveBorradaDeLosArgumentos) {
    // Each row pairs the arguments with what must remain afterwards. Every blanked character
    // becomes one space, so "dos" turns into three spaces and "partes;" into six spaces and ";".
    // argv[0] is never touched, even when it holds "@Password=". Only the whole key counts, so
    // "@PasswordX" and "@Passwor" keep their values.
    struct Caso { std::vector<std::string> args; std::vector<std::string> quedan; };
    const Caso casos[] = {
        {{"repartos", "@server=sqlite;@dbname=a.db;@usuario=oper1;@Password=s3cr3t;@Caja=1"},
         {"repartos", "@server=sqlite;@dbname=a.db;@usuario=oper1;@Password=      ;@Caja=1"}},
        {{"repartos", ";", "@PASSWORD", "=", "dos", "partes;", "@Caja=2"},
         {"repartos", ";", "@PASSWORD", "=", "   ", "      ;", "@Caja=2"}},
        {{"@Password=cero", "@password =x=y"}, {"@Password=cero", "@password =   "}},
        {{"r", "@Password=a;@Password=b;@PasswordX=c"}, {"r", "@Password= ;@Password= ;@PasswordX=c"}},
        {{"r", "@Passwor=a;@usuario=b"}, {"r", "@Passwor=a;@usuario=b"}},
    };
    for (const auto& c : casos) {
        // Every argument gets its own writable buffer, including the closing NUL. This lets
        // BorraClaveEnArgumentos overwrite bytes in place, as it would in main's argv, and argv
        // ends in nullptr like the real array.
        std::vector<std::vector<char>> memoria;
        std::vector<char*> argv;
        for (const auto& a : c.args) memoria.emplace_back(a.c_str(), a.c_str() + a.size() + 1);
        for (auto& m : memoria) argv.push_back(m.data());
        argv.push_back(nullptr);
        BorraClaveEnArgumentos(int(c.args.size()), argv.data());
        // Each case has at least two arguments, so c.args[1] can always be streamed as the failure
        // context.
        for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(std::string(argv[i]), c.quedan[i]) << c.args[1];
    }
    // A zero count with a null array must return without reading anything.
    BorraClaveEnArgumentos(0, nullptr);
}
