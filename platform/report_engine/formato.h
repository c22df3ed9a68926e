#pragma once
// The engine's output formats, by the numbers the suite's settings and saved
// jobs use.

namespace rpt {

enum class Formato : int { ReporteGuardado = 7, Rtf = 15, Html = 22, Xls = 25, Pdf = 31 };

constexpr int Numero(Formato f) { return static_cast<int>(f); }

}  // namespace rpt
