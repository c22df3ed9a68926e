/*
 * Builds a throwaway PostgreSQL cluster in a temporary folder with the newest installed initdb and
 * pg_ctl, starts it on a free loopback port with trust authentication for one role, and offers an
 * ODBC connection string and a psql runner against it. Every tool runs through Correr, which under
 * root switches to the user "nobody" with runuser, since initdb and the server refuse to run as
 * root. Iniciar must succeed before Cadena or Psql are used; Detener stops the server and then
 * deletes the folder.
 */
#include "servidor_postgres.h"
#include "puertos.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <pwd.h>
#include <unistd.h>

namespace prueba {

namespace {

const char* kUsuarioServidor = "nobody";
const char* kRol = "prueba";

// The newest installed server's binaries.
QString CarpetaBinarios() {
    QDir raiz(QStringLiteral("/usr/lib/postgresql"));
    QStringList versiones = raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Folder names sort by integer value, highest first, so "16" comes before "9" where a text
    // sort would not; a name that is not a number counts as 0 and goes last.
    std::sort(versiones.begin(), versiones.end(), [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& v : versiones) {
        const QString bin = raiz.filePath(v + QStringLiteral("/bin"));
        // A version counts only when both initdb and pg_ctl are there; none found gives an empty
        // string, which Iniciar reports.
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl"))) return bin;
    }
    return QString();
}

// The PostgreSQL driver registered with unixODBC (its name, as odbcinst lists it).
QString ControladorOdbc() {
    QProcess p;
    p.start(QStringLiteral("odbcinst"), {QStringLiteral("-q"), QStringLiteral("-d")});
    if (!p.waitForFinished(10000)) return QString();
    const QStringList nombres = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString ansi;
    for (QString n : nombres) {
        n = n.trimmed();
        // odbcinst -q -d prints section names in brackets; only bracketed lines naming PostgreSQL
        // are kept, and mid strips the brackets.
        if (!n.startsWith(QLatin1Char('[')) || !n.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) continue;
        n = n.mid(1, n.size() - 2);
        // A Unicode driver is returned at once; otherwise the last matching name found, or an
        // empty string.
        if (n.contains(QLatin1String("Unicode"), Qt::CaseInsensitive)) return n;
        ansi = n;
    }
    return ansi;
}

}  // namespace

bool ServidorPostgres::Correr(const QStringList& args, QString* salida) const {
    QStringList todo = args;
    QString programa = todo.takeFirst();
    // Under root, "initdb -D x" becomes "runuser -u nobody -- initdb -D x".
    if (::geteuid() == 0) {
        todo.prepend(programa);
        todo = QStringList{QStringLiteral("-u"), QString::fromLatin1(kUsuarioServidor), QStringLiteral("--")} + todo;
        programa = QStringLiteral("runuser");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Before Iniciar creates dir_, the system temp folder serves as the working directory.
    p.setWorkingDirectory(dir_ ? dir_->path() : QDir::tempPath());
    p.start(programa, todo);
    // Standard error is merged into the output, which is handed back even on failure; success
    // needs an end within 120 s, a normal exit and code 0.
    const bool fin = p.waitForFinished(120000);
    if (salida) *salida = QString::fromUtf8(p.readAll());
    return fin && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool ServidorPostgres::Iniciar(QString* error) {
    auto falla = [&](const QString& m) {
        if (error) *error = m;
        return false;
    };
    bin_ = CarpetaBinarios();
    if (bin_.isEmpty()) return falla(QStringLiteral("no están los binarios de PostgreSQL en /usr/lib/postgresql/*/bin (scripts/setup instala postgresql)"));
    controlador_ = ControladorOdbc();
    if (controlador_.isEmpty()) return falla(QStringLiteral("odbcinst no registra el controlador ODBC de PostgreSQL (odbc-postgresql)"));
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pg-prueba-XXXXXX"));
    if (!dir_->isValid()) return falla(QStringLiteral("no se pudo crear la carpeta temporal"));
    // Under root the folder is handed to nobody, because initdb runs as that user and must write
    // inside it.
    if (::geteuid() == 0) {
        const passwd* pw = ::getpwnam(kUsuarioServidor);
        if (!pw || ::chown(QFile::encodeName(dir_->path()).constData(), pw->pw_uid, pw->pw_gid) != 0)
            return falla(QStringLiteral("no se pudo dar la carpeta temporal al usuario %1").arg(QString::fromLatin1(kUsuarioServidor)));
    }
    const QString datos = dir_->filePath(QStringLiteral("datos"));
    QString salida;
    if (!Correr({bin_ + QStringLiteral("/initdb"), QStringLiteral("-D"), datos, QStringLiteral("-U"), QString::fromLatin1(kRol),
                 QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C")},
                &salida))
        return falla(QStringLiteral("initdb falló: ") + salida);
    // A port from PuertoLibre is free only when it is checked, so another process may take it
    // first; up to five ports are tried. -k puts the Unix socket in the temp folder, and -w -t 60
    // waits up to 60 s for the server to accept connections.
    for (int intento = 0; intento < 5 && !activo_; ++intento) {
        puerto_ = PuertoLibre();
        const QString opciones = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(puerto_).arg(dir_->path());
        activo_ = Correr({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), datos, QStringLiteral("-o"), opciones,
                          QStringLiteral("-l"), dir_->filePath(QStringLiteral("servidor.log")), QStringLiteral("-w"),
                          QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")},
                         &salida);
    }
    if (!activo_) {
        QFile log(dir_->filePath(QStringLiteral("servidor.log")));
        log.open(QIODevice::ReadOnly);
        // The server log is appended to pg_ctl's output; a log that cannot be opened reads as
        // empty.
        return falla(QStringLiteral("pg_ctl start falló: ") + salida + QString::fromUtf8(log.readAll()));
    }
    return true;
}

void ServidorPostgres::Detener() {
    // The server is stopped before dir_ is reset, since the reset deletes the folder that holds
    // its data.
    if (activo_) {
        Correr({bin_ + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), dir_->filePath(QStringLiteral("datos")), QStringLiteral("-m"),
                QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
               nullptr);
        activo_ = false;
    }
    dir_.reset();
}

QString ServidorPostgres::Cadena() const {
    // PWD stays empty because trust authentication admits the role without a password.
    return QStringLiteral("Driver=%1;Server=127.0.0.1;Port=%2;Database=postgres;UID=%3;PWD=;")
        .arg(controlador_)
        .arg(puerto_)
        .arg(QString::fromLatin1(kRol));
}

bool ServidorPostgres::Psql(const QString& sql, QString* salida) const {
    // ON_ERROR_STOP=1 makes psql exit non-zero at the first failing statement, so Correr reports
    // it; -Atc prints unaligned rows without headers.
    return Correr({bin_ + QStringLiteral("/psql"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                   QString::number(puerto_), QStringLiteral("-U"), QString::fromLatin1(kRol), QStringLiteral("-d"),
                   QStringLiteral("postgres"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-Atc"), sql},
                  salida);
}

}  // namespace prueba
