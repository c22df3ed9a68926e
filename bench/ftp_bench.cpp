// A 100 MiB upload and download over loopback through the FTP client (with its
// 255-byte progress steps) against the curl program on the same server
// (goal: within 1.2 times curl's time).
#include "app/cableado.h"
#include "transfer/cftp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <unistd.h>

#ifndef REPARTOS_SOURCE_DIR
#define REPARTOS_SOURCE_DIR "."
#endif

namespace {

constexpr qint64 kTamano = Q_INT64_C(100) * 1024 * 1024;
const QString kUsuario = QStringLiteral("bench");
const QString kClave = QStringLiteral("bench-clave");

struct Entorno {
    QTemporaryDir dir;
    QProcess servidor;
    QString puerto;
    QString raiz, local, netrc;
    bool listo = false;

    Entorno() {
        raiz = dir.filePath(QStringLiteral("servidor"));
        local = dir.filePath(QStringLiteral("local"));
        QDir().mkpath(raiz);
        QDir().mkpath(local);
        QFile f(local + QStringLiteral("/grande.bin"));
        if (!f.open(QIODevice::WriteOnly)) return;
        QByteArray trozo(1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < trozo.size(); ++i) trozo[i] = char((i * 131) ^ (i >> 7));
        for (qint64 n = 0; n < kTamano; n += trozo.size()) f.write(trozo);
        f.close();
        QFile::copy(f.fileName(), raiz + QStringLiteral("/grande.bin"));
        netrc = dir.filePath(QStringLiteral("netrc"));
        QFile n(netrc);
        if (!n.open(QIODevice::WriteOnly)) return;
        n.write(QStringLiteral("machine 127.0.0.1 login %1 password %2\n").arg(kUsuario, kClave).toUtf8());
        n.close();
        servidor.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(REPARTOS_SOURCE_DIR "/tests/support/ftp_server.py"), QStringLiteral("--root"), raiz,
                        QStringLiteral("--user"), kUsuario, QStringLiteral("--password"), kClave});
        if (!servidor.waitForReadyRead(15000)) return;
        const QByteArray l = servidor.readLine().trimmed();
        if (!l.startsWith("PORT ")) return;
        puerto = QString::fromLatin1(l.mid(5));
        listo = true;
    }
    ~Entorno() {
        servidor.kill();
        servidor.waitForFinished(5000);
    }
    QString Url(const QString& nombre) const { return QStringLiteral("ftp://127.0.0.1:%1/%2").arg(puerto, nombre); }
};

Entorno& E() {
    static Entorno e;
    return e;
}

void Cliente(benchmark::State& st, bool subir) {
    if (!E().listo) {
        st.SkipWithError("no arrancó el servidor FTP (python3-pyftpdlib)");
        return;
    }
    cFTP f;
    f.SetModePassive();
    f.SetTransferBinary();
    if (!f.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, E().puerto)) {
        st.SkipWithError(f.GetLastErrorMessage().toStdString().c_str());
        return;
    }
    qint64 eventos = 0;
    QObject::connect(&f, &cFTP::FileTransferProgress, [&](qint64, qint64) { ++eventos; });
    for (auto _ : st) {
        QString l = E().local + (subir ? QStringLiteral("/grande.bin") : QStringLiteral("/bajado.bin"));
        QString r = subir ? QStringLiteral("subido.bin") : QStringLiteral("grande.bin");
        if (!(subir ? f.FTPUploadFile(l, r) : f.FTPDownloadFile(l, r))) st.SkipWithError(f.GetLastErrorMessage().toStdString().c_str());
    }
    st.SetBytesProcessed(st.iterations() * kTamano);
    st.counters["eventos"] = double(eventos) / double(st.iterations());
}

void Curl(benchmark::State& st, bool subir) {
    if (!E().listo) {
        st.SkipWithError("no arrancó el servidor FTP (python3-pyftpdlib)");
        return;
    }
    for (auto _ : st) {
        QStringList args{QStringLiteral("-s"), QStringLiteral("-S"), QStringLiteral("--netrc-file"), E().netrc};
        if (subir) args << QStringLiteral("-T") << E().local + QStringLiteral("/grande.bin") << E().Url(QStringLiteral("subido-curl.bin"));
        else args << QStringLiteral("-o") << E().local + QStringLiteral("/bajado-curl.bin") << E().Url(QStringLiteral("grande.bin"));
        if (QProcess::execute(QStringLiteral("curl"), args) != 0) st.SkipWithError("curl falló");
    }
    st.SetBytesProcessed(st.iterations() * kTamano);
}

void BM_SubidaCFTP(benchmark::State& st) { Cliente(st, true); }
void BM_SubidaCurl(benchmark::State& st) { Curl(st, true); }
void BM_BajadaCFTP(benchmark::State& st) { Cliente(st, false); }
void BM_BajadaCurl(benchmark::State& st) { Curl(st, false); }

BENCHMARK(BM_SubidaCFTP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_SubidaCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BajadaCFTP)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BajadaCurl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    cableado::CableaPrograma();
    benchmark::Initialize(&argc, argv);
    // Files and server ready before any timing, the files' pages written out.
    E();
    ::sync();
    // One untimed round trip first, so the first timed run pays no warm-up.
    if (E().listo) {
        QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--netrc-file"), E().netrc, QStringLiteral("-T"),
                                                   E().local + QStringLiteral("/grande.bin"), E().Url(QStringLiteral("subido.bin"))});
        QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--netrc-file"), E().netrc, QStringLiteral("-o"),
                                                   E().local + QStringLiteral("/bajado.bin"), E().Url(QStringLiteral("grande.bin"))});
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
