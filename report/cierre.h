#pragma once
// The program's end in order, while the application object still lives:
// windows first (previews, the sending form), then the report engine's data
// sources, then the database objects and their connections. Nothing of Qt or
// of the database layer is left to the exit handlers, where Qt has already
// shut down. main() calls it after the event loop returns.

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

}  // namespace report
