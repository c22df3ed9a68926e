// The process ends without ending the program in order (Qt's exit() when its
// display goes away, the end of main of a helper): the program's database
// objects are still connected, on the native SQLite backend and through ODBC.
// The process must end by itself with its own status, and the connections
// must have been closed: SQLite folds a write-ahead log back into the database
// and removes it only when the last connection to it closes.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/database_backend.h"

namespace {

struct Caso {
    const char* backend;
    const char* salida;   // the helper's way out
    int estado;
};
void PrintTo(const Caso& c, std::ostream* os) { *os << c.backend << ' ' << c.salida; }

class SalidaProceso : public ::testing::TestWithParam<Caso> {};

const char kControladorOdbc[] = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

}  // namespace

TEST_P(SalidaProceso, EndsWithItsStatusAndTheConnectionsClosed) {
    const Caso& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ruta = QDir(dir.path()).filePath(QStringLiteral("base.db"));
    db::CrearBaseSQLite(ruta, QStringLiteral("CREATE TABLE ta_usuarios (nombre varchar(30), Administrador int);"
                                             "INSERT INTO ta_usuarios VALUES ('admin', 1);"));
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(ruta).constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
    }
    QString cadena = QStringLiteral("Provider=SQLOLEDB;Server=sqlite;Database=%1;").arg(ruta);
    if (QByteArray(c.backend) == "odbc") {
        // The SQLite ODBC driver is installed by scripts/setup.
        ASSERT_TRUE(QFile::exists(QString::fromLatin1(kControladorOdbc))) << kControladorOdbc << " is missing";
        cadena = QStringLiteral("Driver=%1;Database=%2;").arg(QString::fromLatin1(kControladorOdbc), ruta);
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(AYUDANTE_salida_base_abierta), {cadena, QString::fromLatin1(c.salida)});
    ASSERT_TRUE(p.waitForFinished(60000)) << "the helper did not end";
    const std::string salida = p.readAll().toStdString();
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by a signal:\n" << salida;
    ASSERT_EQ(p.exitCode(), c.estado) << salida;
    EXPECT_FALSE(QFile::exists(ruta + QStringLiteral("-wal"))) << "a connection was left open";
}

INSTANTIATE_TEST_SUITE_P(Salidas, SalidaProceso,
                         ::testing::Values(Caso{"sqlite", "exit", 3}, Caso{"sqlite", "main", 4},
                                           Caso{"odbc", "exit", 3}, Caso{"odbc", "main", 4}),
                         [](const ::testing::TestParamInfo<Caso>& i) {
                             return std::string(i.param.backend) + "_" + i.param.salida;
                         });
