// The voucher commands on their usage and error paths: each ends by itself with
// its status (2 usage, 1 nothing printed), never by a signal among the exit
// handlers, and leaves no file where nothing was printed.

#include "support/demo_database.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Caso {
    const char* programa;
    QStringList argumentos;  // "@" stands for the command line of the demo database
    int estado;
    const char* mensaje;     // part of what it writes
    bool pdf = false;        // whether "salida.pdf" is written
};

}  // namespace

TEST(SalidaProgramas, UsageAndErrorPathsEndInOrder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("demo.db"));
    ASSERT_FALSE(prueba::GenerarBaseDemo(base, 300).isEmpty()) << "the demo database could not be built";
    QDir().mkpath(dir.filePath(QStringLiteral("tmp")));
    const QString linea = QStringLiteral("@server=sqlite;@dbname=") + base + QStringLiteral(";@usuario=oper1;@Caja=1");
    const QString pdf = QStringLiteral("pdf=") + dir.filePath(QStringLiteral("salida.pdf"));
    const std::vector<Caso> casos{
        {"imprimir_comprobante", {}, 2, "Faltan argumentos."},
        {"imprimir_comprobante", {"@", "FC", "0003"}, 2, "13 caracteres"},
        {"imprimir_comprobante", {"@", "FA", "0001000001234", "nada"}, 2, "Destino desconocido: nada"},
        {"imprimir_comprobante", {"@", "FC", "000300099999A", pdf}, 1, "El comprobante FC 0003-00099999-A no existe"},
        {"imprimir_comprobante", {"@", "ZZ", "000300000101A", pdf}, 1, "El tipo de comprobante \"ZZ\" no existe"},
        {"imprimir_comprobante", {"@", "OT", "000100000501X", pdf}, 0, "", true},
        {"enviar_comprobante", {}, 2, "Faltan argumentos."},
        {"enviar_comprobante", {"@", "FC", "000300000101A", "", "otro"}, 2, "Modo desconocido: otro"},
        {"enviar_comprobante", {"@", "FC", "000300099999A"}, 1, "El comprobante FC 0003-00099999-A no existe"},
        // Work orders have no active mailing rule in the demo: nothing is sent, the program ends.
        {"enviar_comprobante", {"@", "OT", "000100000501X", "000001"}, 0, ""},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TEMP"), QStringLiteral("1"));
    env.insert(QStringLiteral("TMP"), dir.filePath(QStringLiteral("tmp")));
    env.remove(QStringLiteral("REPARTOS_CARPETA_PROGRAMA"));
    for (const Caso& c : casos) {
        QStringList args = c.argumentos;
        if (!args.isEmpty() && args[0] == QStringLiteral("@")) args[0] = linea;
        SCOPED_TRACE(c.programa + (" " + args.mid(1).join(QLatin1Char(' ')).toStdString()));
        QFile::remove(dir.filePath(QStringLiteral("salida.pdf")));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(REPARTOS_BINARY_DIR "/bin/") + QString::fromLatin1(c.programa), args);
        ASSERT_TRUE(p.waitForFinished(120000)) << "the program did not end";
        const QString salida = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by a signal:\n" << salida.toStdString();
        EXPECT_EQ(p.exitCode(), c.estado) << salida.toStdString();
        EXPECT_TRUE(salida.contains(QString::fromUtf8(c.mensaje))) << salida.toStdString();
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QStringLiteral("salida.pdf"))), c.pdf);
    }
}
