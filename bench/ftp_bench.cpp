// A 100 MiB upload and download over loopback through the FTP client (with its
// 255-byte progress steps) against a bare libcurl program in the same process
// on the same server, one connection kept by each, in alternating rounds
// (goal: within 1.2 times the bare transfer's time).
#include "app/cableado.h"
#include "transfer/cftp.h"
#include "bench/tiempos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <curl/curl.h>
#include <unistd.h>

using transfer::cFTP;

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
    QString raiz, local;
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

// The program's client, one connection for all its rounds.
class Programa {
public:
    bool Abre(QString& error) {
        f_.SetModePassive();
        f_.SetTransferBinary();
        QObject::connect(&f_, &cFTP::FileTransferProgress, [this](qint64, qint64) { ++eventos; });
        if (!f_.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, E().puerto)) {
            error = f_.GetLastErrorMessage();
            return false;
        }
        return true;
    }
    bool Mueve(bool subir) {
        QString local = E().local + (subir ? QStringLiteral("/grande.bin") : QStringLiteral("/bajado.bin"));
        QString remoto = subir ? QStringLiteral("subido.bin") : QStringLiteral("grande.bin");
        return subir ? f_.FTPUploadFile(local, remoto) : f_.FTPDownloadFile(local, remoto);
    }
    QString Error() { return f_.GetLastErrorMessage(); }
    qint64 eventos = 0;

private:
    cFTP f_;
};

// The bare transfer: libcurl's easy interface on one handle, passive and
// binary as the client, reading and writing the local file with stdio.
class Base {
public:
    Base() : h_(curl_easy_init()) {
        const QByteArray u = kUsuario.toUtf8(), c = kClave.toUtf8();
        curl_easy_setopt(h_, CURLOPT_USERNAME, u.constData());
        curl_easy_setopt(h_, CURLOPT_PASSWORD, c.constData());
        curl_easy_setopt(h_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h_, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    }
    ~Base() { curl_easy_cleanup(h_); }
    bool Mueve(bool subir) {
        const QString local = E().local + (subir ? QStringLiteral("/grande.bin") : QStringLiteral("/bajado-base.bin"));
        // A new file each time, as the client's download lands by a rename over
        // the old one: truncating the last round's file would cost this side only.
        if (!subir) QFile::remove(local);
        FILE* f = std::fopen(local.toUtf8().constData(), subir ? "rb" : "wb");
        if (!f) return false;
        const QByteArray url = E().Url(subir ? QStringLiteral("subido-base.bin") : QStringLiteral("grande.bin")).toUtf8();
        curl_easy_setopt(h_, CURLOPT_URL, url.constData());
        curl_easy_setopt(h_, CURLOPT_UPLOAD, subir ? 1L : 0L);
        if (subir) {
            curl_easy_setopt(h_, CURLOPT_READDATA, f);
            curl_easy_setopt(h_, CURLOPT_INFILESIZE_LARGE, curl_off_t(kTamano));
        } else {
            curl_easy_setopt(h_, CURLOPT_WRITEDATA, f);
        }
        const CURLcode rc = curl_easy_perform(h_);
        std::fclose(f);
        return rc == CURLE_OK;
    }

private:
    CURL* h_;
};

bench::Rondas gSubida, gBajada;

void Rondas(benchmark::State& st, bool subir) {
    if (!E().listo) {
        st.SkipWithError("no arrancó el servidor FTP (python3-pyftpdlib)");
        return;
    }
    Programa p;
    QString error;
    if (!p.Abre(error)) {
        st.SkipWithError(error.toStdString().c_str());
        return;
    }
    Base b;
    bool ok = true;
    // Each transfer starts with no dirty pages of the last one still to write out.
    bench::Rondas r = bench::Alterna(st, [&] { ok = p.Mueve(subir) && ok; }, [&] { ok = b.Mueve(subir) && ok; }, [] { ::sync(); });
    if (!ok) {
        st.SkipWithError("falló una transferencia");
        return;
    }
    st.SetBytesProcessed(st.iterations() * kTamano);
    st.counters["eventos"] = double(p.eventos) / double(st.iterations());
    (subir ? gSubida : gBajada) = std::move(r);
}

void BM_Subida(benchmark::State& st) { Rondas(st, true); }
void BM_Bajada(benchmark::State& st) { Rondas(st, false); }

BENCHMARK(BM_Subida)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_Bajada)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QCoreApplication app(argc, argv);
    app::CableaPrograma();
    benchmark::Initialize(&argc, argv);
    // Files and server ready before any timing, the files' pages written out.
    E();
    ::sync();
    // One untimed round trip first, so the first timed round pays no warm-up.
    if (E().listo) {
        Base b;
        b.Mueve(true);
        b.Mueve(false);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n");
    if (!gSubida.programa.empty()) bench::ImprimeRazon("ftp: subida de 100 MiB, cliente / libcurl directo", gSubida, 1.2);
    if (!gBajada.programa.empty()) bench::ImprimeRazon("ftp: bajada de 100 MiB, cliente / libcurl directo", gBajada, 1.2);
    return 0;
}
