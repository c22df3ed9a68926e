#pragma once
// The program's end in order, while the application object still lives:
// windows first (previews, the sending form), then the report engine's data
// sources, then the database objects and their connections. Nothing of Qt or
// of the database layer is left to the exit handlers, where Qt has already
// shut down. main() calls it after the event loop returns. An exit() that
// skips main's destructors (Qt's, when the display goes away) does not come
// here: the database layer releases its connections from an exit handler of
// its own, and the windows are left alone.

#include <functional>

namespace report {

void TerminaPrograma();

// Calls TerminaPrograma when it goes: declared in main right after the
// application object, so that every way out of main (the usage text, an error,
// the end of the event loop) ends the program in order.
class FinOrdenado {
public:
    FinOrdenado() = default;
    FinOrdenado(const FinOrdenado&) = delete;
    FinOrdenado& operator=(const FinOrdenado&) = delete;
    ~FinOrdenado() { TerminaPrograma(); }
};

// Runs main's body. An exception that would leave main ends in
// std::terminate, an abort without any exit handler or destructor: it is told
// on the standard error instead and becomes status 1, so that FinOrdenado
// still ends the program in order.
int SinExcepcionSuelta(const std::function<int()>& cuerpo);

}  // namespace report
