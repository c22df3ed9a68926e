#pragma once
// Readable QString values in GoogleTest failure messages, and the number of
// the run-time error a call raises.
#include "platform/runtime.h"

#include <QString>
#include <functional>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The number of the run-time error the call raises; 0 when it raises none.
inline long NumeroError(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::ErrorEjecucion& e) {
        return e.Number;
    }
    return 0;
}
