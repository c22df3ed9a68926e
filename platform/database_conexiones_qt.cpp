#include "platform/database_conexiones_qt.h"

#include "platform/database_backend.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace db {

namespace {

struct Tomadas {
    std::mutex m;
    std::vector<ConexionBackend*> backends;
    bool salidaRegistrada = false;
};

// Never destroyed: backends sign out from static destructors that run after
// every exit handler.
Tomadas& Registro() {
    static auto* r = new Tomadas;
    return *r;
}

// Newest first, each one outside the lock (its Cerrar() signs it out). A
// second run finds none.
void SueltaTomadas() {
    Tomadas& r = Registro();
    for (;;) {
        ConexionBackend* b = nullptr;
        {
            const std::lock_guard<std::mutex> l(r.m);
            if (r.backends.empty()) return;
            b = r.backends.back();
        }
        try { b->Cerrar(); } catch (...) {}
        ConexionQtSoltada(b);   // a Cerrar() that failed is not tried again
    }
}

}  // namespace

void ConexionQtTomada(ConexionBackend* b) {
    Tomadas& r = Registro();
    const std::lock_guard<std::mutex> l(r.m);
    if (std::find(r.backends.begin(), r.backends.end(), b) == r.backends.end()) r.backends.push_back(b);
    if (!r.salidaRegistrada) {
        r.salidaRegistrada = true;
        std::atexit(SueltaTomadas);
    }
}

void ConexionQtSoltada(ConexionBackend* b) {
    Tomadas& r = Registro();
    const std::lock_guard<std::mutex> l(r.m);
    std::erase(r.backends, b);
}

}  // namespace db
