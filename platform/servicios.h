#pragma once
// The program's object pool: one place where each subsystem finds the services
// that other subsystems give it. A service is a small interface, declared in the
// header of the lowest folder that uses it, with a name for messages:
//
//     class Ajustes {
//     public:
//         static constexpr char kServicio[] = "ajustes";
//         virtual ~Ajustes() = default;
//         virtual QString Cfg(const QString& clave) = 0;
//     };
//
// Its implementation is registered once, by the wiring function of app/
// (app::CableaPrograma), which main, the tests and the benchmarks call.
// A user asks for it with servicios::De<Ajustes>(). A service nobody registered
// ends the program at once with a message naming it: never a silent default.
// Tests put a stand-in in place for their own scope with servicios::Sustituto.

#include <QString>
#include <map>
#include <memory>
#include <typeindex>

namespace servicios {

namespace detalle {
struct Entrada {
    std::shared_ptr<void> objeto;
    const char* nombre = "";
};
std::map<std::type_index, Entrada>& Tabla();
[[noreturn]] void Falta(const char* nombre);
}  // namespace detalle

// Registers (or replaces) the implementation of interface I.
template <class I>
void Registra(std::shared_ptr<I> impl) {
    detalle::Tabla()[std::type_index(typeid(I))] = {std::static_pointer_cast<void>(std::move(impl)), I::kServicio};
}

template <class I>
bool Registrado() {
    const auto& t = detalle::Tabla();
    const auto it = t.find(std::type_index(typeid(I)));
    return it != t.end() && it->second.objeto;
}

// The registered implementation of I; a missing one is a wiring fault and ends the program.
template <class I>
I& De() {
    auto& t = detalle::Tabla();
    const auto it = t.find(std::type_index(typeid(I)));
    if (it == t.end() || !it->second.objeto) detalle::Falta(I::kServicio);
    return *static_cast<I*>(it->second.objeto.get());
}

// Ends the program, naming the first of the services that is not registered.
template <class... I>
void Exige() {
    (..., (Registrado<I>() ? void() : detalle::Falta(I::kServicio)));
}

// Forgets every registration (tests of the pool itself).
void Vacia();

// Puts `impl` in the place of I while it lives; the previous one comes back after.
template <class I>
class Sustituto {
public:
    explicit Sustituto(std::shared_ptr<I> impl) {
        auto& t = detalle::Tabla();
        const auto it = t.find(std::type_index(typeid(I)));
        if (it != t.end()) previo_ = std::static_pointer_cast<I>(it->second.objeto);
        Registra<I>(std::move(impl));
    }
    ~Sustituto() {
        if (previo_) Registra<I>(previo_);
        else detalle::Tabla().erase(std::type_index(typeid(I)));
    }
    Sustituto(const Sustituto&) = delete;
    Sustituto& operator=(const Sustituto&) = delete;

private:
    std::shared_ptr<I> previo_;
};

}  // namespace servicios
