/*
 * Keeps and reads named secrets in the desktop's keychain through qtkeychain jobs, or in a
 * process-wide hash while the test hook is on. Guardar, Leer and Borrar each build a job for the
 * (servicio, clave) pair and hand it to Corre. Corre runs the job synchronously by spinning a
 * local event loop until the job finishes or the wait runs out, then maps the outcome to Ok,
 * NoEncontrado or SinAlmacen. Every failure other than a missing entry, a timeout included, reads
 * as SinAlmacen.
 */
#include "platform/secrets.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QEventLoop>
#include <QHash>
#include <QTimer>

#include <memory>

namespace secretos {

namespace {

bool& enMemoria() {
    static bool m = false;
    return m;
}
QHash<QString, QString>& memoria() {
    static QHash<QString, QString> m;
    return m;
}
// The NUL between the parts keeps ("ab","c") and ("a","bc") as different keys.
QString Llave(const QString& servicio, const QString& clave) { return servicio + QChar(0) + clave; }

// A store that does not answer within this time counts as missing (it may be
// asking the user to unlock it meanwhile).
constexpr int kMsEspera = 60000;

// Without a session bus no store can answer: said at once, not after a wait.
bool HayBus() { return QDBusConnection::sessionBus().isConnected(); }

struct Estado {
    bool terminado = false;
    QKeychain::Error error = QKeychain::NoError;
    QString texto;
};

// Takes ownership of job: it is deleted here when there is no bus, otherwise by qtkeychain once it
// finishes.
Resultado Corre(QKeychain::Job* job, const std::shared_ptr<Estado>& e) {
    if (!HayBus()) {
        delete job;
        return Resultado::SinAlmacen;
    }
    // Never the plain-text fallback: without a store nothing is kept.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    QEventLoop bucle;
    // The loop is the connection's context, so the connection is dropped when the loop goes out of
    // scope, and an answer arriving after a timeout no longer reaches this lambda.
    QObject::connect(job, &QKeychain::Job::finished, &bucle, [e, &bucle](QKeychain::Job* j) {
        e->terminado = true;
        e->error = j->error();
        if (auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j)) e->texto = r->textData();
        bucle.quit();
    });
    QTimer::singleShot(kMsEspera, &bucle, &QEventLoop::quit);
    job->start();
    // A job that already finished inside start() needs no loop.
    if (!e->terminado) bucle.exec();
    // Still unfinished here means the timer ended the loop.
    if (!e->terminado) return Resultado::SinAlmacen;
    switch (e->error) {
    case QKeychain::NoError: return Resultado::Ok;
    case QKeychain::EntryNotFound: return Resultado::NoEncontrado;
    default: return Resultado::SinAlmacen;
    }
}

}  // namespace

Resultado Guardar(const QString& servicio, const QString& clave, const QString& secreto) {
    if (enMemoria()) {
        memoria().insert(Llave(servicio, clave), secreto);
        return Resultado::Ok;
    }
    auto* job = new QKeychain::WritePasswordJob(servicio);
    job->setKey(clave);
    job->setTextData(secreto);
    return Corre(job, std::make_shared<Estado>());
}

Resultado Leer(const QString& servicio, const QString& clave, QString& secreto) {
    if (enMemoria()) {
        const auto it = memoria().constFind(Llave(servicio, clave));
        if (it == memoria().cend()) return Resultado::NoEncontrado;
        secreto = *it;
        return Resultado::Ok;
    }
    auto* job = new QKeychain::ReadPasswordJob(servicio);
    job->setKey(clave);
    auto e = std::make_shared<Estado>();
    const Resultado r = Corre(job, e);
    if (r == Resultado::Ok) secreto = e->texto;
    return r;
}

Resultado Borrar(const QString& servicio, const QString& clave) {
    if (enMemoria()) return memoria().remove(Llave(servicio, clave)) ? Resultado::Ok : Resultado::NoEncontrado;
    auto* job = new QKeychain::DeletePasswordJob(servicio);
    job->setKey(clave);
    return Corre(job, std::make_shared<Estado>());
}

// The hash starts empty either way, so no secret from an earlier test survives a switch.
void UsarAlmacenEnMemoria(bool activo) {
    enMemoria() = activo;
    memoria().clear();
}

}  // namespace secretos
