#pragma once
// A private CUPS server with a cups-pdf queue for printing tests: the report
// really goes through CUPS and comes out as a PDF. The server runs in a mount
// namespace of its own where /etc/cups (where cups-pdf reads its queue
// settings) is the test's folder: nothing of the machine's is changed. Skips
// when cups, cups-pdf, root or a mount namespace is missing.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace prueba {

namespace detalle_cups {

// Points libcups at a server (null: back to its default). When an earlier test of
// the same program already asked CUPS for printers, libcups keeps the server it
// found then and no longer reads CUPS_SERVER; when libcups is not loaded yet,
// the variable is enough.
void ServidorCups(const QByteArray& servidor) {
    using Fijar = void (*)(const char*);
    void* libcups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_NOLOAD);  // only when Qt's print plugin loaded it
    if (!libcups) return;
    if (auto f = reinterpret_cast<Fijar>(dlsym(libcups, "cupsSetServer"))) f(servidor.isEmpty() ? nullptr : servidor.constData());
    dlclose(libcups);
}

}  // namespace detalle_cups

class CupsPrivado : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(QStringLiteral("/usr/sbin/cupsd")) || !QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")) ||
            !QFileInfo::exists(kPpd))
            GTEST_SKIP() << "cups or printer-driver-cups-pdf is not installed";
        // The cups-pdf backend runs only as root, and the private /etc/cups needs a mount namespace.
        if (geteuid() != 0 || QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--mount"), QStringLiteral("true")}) != 0)
            GTEST_SKIP() << "the cups-pdf backend needs root and a mount namespace of its own";
        ASSERT_TRUE(dir_.isValid());
        d_ = dir_.path();
        for (const char* s : {"spool", "cache", "state", "log", "salida", "etc-cups"}) QDir(d_).mkdir(QString::fromLatin1(s));
        QFile::setPermissions(d_ + QStringLiteral("/salida"), QFileDevice::Permissions(0x7777));
        escribir(d_ + QStringLiteral("/cupsd.conf"),
                 QStringLiteral("Listen %1/cups.sock\nLogLevel info\nBrowsing Off\nDefaultAuthType None\nWebInterface No\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n").arg(d_));
        escribir(d_ + QStringLiteral("/cups-files.conf"),
                 QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\nStateDir %1/state\nErrorLog %1/log/error_log\n"
                                "AccessLog %1/log/access_log\nPageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                                "Sandboxing Relaxed\n").arg(d_));
        cola_ = QStringLiteral("ReportesPrueba%1").arg(QCoreApplication::applicationPid());
        escribir(d_ + QStringLiteral("/etc-cups/cups-pdf-%1.conf").arg(cola_),
                 QStringLiteral("Out %1/salida\nAnonDirName %1/salida\nLog %1/log\n").arg(d_));
        // cupsd and the backends it starts see the test's folder as /etc/cups.
        cupsd_.start(QStringLiteral("unshare"),
                     {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"), QStringLiteral("/bin/sh"),
                      QStringLiteral("-c"), QStringLiteral("mount --bind \"$1\" /etc/cups && exec /usr/sbin/cupsd -f -c \"$2\" -s \"$3\""),
                      QStringLiteral("sh"), d_ + QStringLiteral("/etc-cups"), d_ + QStringLiteral("/cupsd.conf"),
                      d_ + QStringLiteral("/cups-files.conf")});
        ASSERT_TRUE(cupsd_.waitForStarted());
        const QDeadlineTimer limite(20000);
        while (!QFileInfo::exists(d_ + QStringLiteral("/cups.sock")) && !limite.hasExpired()) QThread::msleep(50);
        ASSERT_TRUE(QFileInfo::exists(d_ + QStringLiteral("/cups.sock"))) << "cupsd did not start";
        qputenv("CUPS_SERVER", (d_ + QStringLiteral("/cups.sock")).toLocal8Bit());
        detalle_cups::ServidorCups(qgetenv("CUPS_SERVER"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-h"), d_ + QStringLiteral("/cups.sock"), QStringLiteral("-p"), cola_,
                                                               QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/") + cola_,
                                                               QStringLiteral("-P"), kPpd}), 0);
    }

    void TearDown() override {
        if (cupsd_.state() != QProcess::NotRunning) {
            QProcess::execute(QStringLiteral("lpadmin"), {QStringLiteral("-h"), d_ + QStringLiteral("/cups.sock"), QStringLiteral("-x"), cola_});
            cupsd_.terminate();
            if (!cupsd_.waitForFinished(10000)) cupsd_.kill();
        }
        qunsetenv("CUPS_SERVER");
        detalle_cups::ServidorCups(QByteArray());
    }

    static void escribir(const QString& ruta, const QString& texto) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
        f.write(texto.toUtf8());
    }

    // The first PDF the queue writes, once complete.
    QString EsperarSalida() {
        const QDeadlineTimer limite(60000);
        while (!limite.hasExpired()) {
            const QStringList pdfs = QDir(d_ + QStringLiteral("/salida")).entryList({QStringLiteral("*.pdf")}, QDir::Files);
            if (!pdfs.isEmpty()) {
                const QString ruta = d_ + QStringLiteral("/salida/") + pdfs.first();
                QProcess p;
                p.start(QStringLiteral("pdftotext"), {ruta, QStringLiteral("-")});
                p.waitForFinished(60000);
                if (p.exitCode() == 0 && !p.readAllStandardOutput().isEmpty()) return ruta;
            }
            QThread::msleep(100);
        }
        return QString();
    }

    const QString kPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
    QTemporaryDir dir_{QStringLiteral("/tmp/cups-reportes-XXXXXX")};
    QString d_, cola_;
    QProcess cupsd_;
};

}  // namespace prueba
