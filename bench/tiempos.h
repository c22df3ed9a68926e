// Each benchmark's time, kept as it is reported (the median when it ran
// several rounds), for the ratios a benchmark prints at its end; and the
// program path timed against its baseline in alternating rounds, with the
// goal lines that scripts/bench gathers.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TiemposReportados : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            tiempos_[{r.run_name.function_name, r.run_name.args}] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // 0 when the benchmark did not run (filtered out).
    double Tiempo(const std::string& nombre, const std::string& args = std::string()) const {
        const auto it = tiempos_.find({nombre, args});
        return it == tiempos_.end() ? 0 : it->second;
    }

private:
    std::map<std::pair<std::string, std::string>, double> tiempos_;
};

// ---- program path against its baseline, in alternating rounds ---------------------

namespace bench {

// The machine's load (one-minute average) as the rounds met it.
inline double Carga() {
    std::ifstream f("/proc/loadavg");
    double c = 0;
    f >> c;
    return c;
}

inline double Mediana(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// Seconds of each round of the program path and of its baseline, and the load seen.
struct Rondas {
    std::vector<double> programa, base, carga;
    double Razon() const {
        const double b = Mediana(base);
        return b > 0 ? Mediana(programa) / b : 0;
    }
    double CargaMin() const { return carga.empty() ? 0 : *std::min_element(carga.begin(), carga.end()); }
    double CargaMax() const { return carga.empty() ? 0 : *std::max_element(carga.begin(), carga.end()); }
};

template <class F>
double Segundos(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each iteration is one round of both, the one that goes first swapping every
// round, so that both meet the same load and neither always finds the caches
// the other left. The iteration's time is the program path's (UseManualTime);
// the medians and the ratio go to the counters.
// `antes`, untimed, runs before each timed run (e.g. to write out the pages the
// last one left dirty, so that neither side pays for the other's).
template <class P, class B, class A = void (*)()>
Rondas Alterna(benchmark::State& st, P&& programa, B&& base, A antes = [] {}) {
    Rondas r;
    bool primeroPrograma = true;
    for (auto _ : st) {
        double tp = 0, tb = 0;
        if (primeroPrograma) {
            antes();
            tp = Segundos(programa);
            antes();
            tb = Segundos(base);
        } else {
            antes();
            tb = Segundos(base);
            antes();
            tp = Segundos(programa);
        }
        r.programa.push_back(tp);
        r.base.push_back(tb);
        r.carga.push_back(Carga());
        st.SetIterationTime(tp);
        primeroPrograma = !primeroPrograma;
    }
    st.counters["programa_ms"] = Mediana(r.programa) * 1000;
    st.counters["base_ms"] = Mediana(r.base) * 1000;
    st.counters["razon"] = r.Razon();
    st.counters["carga"] = r.CargaMax();
    return r;
}

// One goal line; scripts/bench gathers these lines of every benchmark into its table:
//   META | <what was measured> | <goal> | <measured> | ok or NO | <load seen>
inline void ImprimeMeta(const std::string& que, const std::string& meta, const std::string& medido, bool cumple,
                        const std::string& carga = std::string()) {
    std::printf("META | %s | %s | %s | %s | %s\n", que.c_str(), meta.c_str(), medido.c_str(), cumple ? "ok" : "NO", carga.c_str());
    std::fflush(stdout);
}

inline std::string Numero(double v, const char* formato = "%.2f") {
    char b[64];
    std::snprintf(b, sizeof b, formato, v);
    return b;
}

// A ratio of medians against its ceiling, with the load of the rounds.
inline void ImprimeRazon(const std::string& que, const Rondas& r, double tope) {
    const double x = r.Razon();
    ImprimeMeta(que, "<= " + Numero(tope), Numero(x) + "x (" + Numero(Mediana(r.programa) * 1000, "%.1f") + " / " +
                                               Numero(Mediana(r.base) * 1000, "%.1f") + " ms, " + std::to_string(r.programa.size()) + " rondas)",
                x > 0 && x <= tope, "carga " + Numero(r.CargaMin(), "%.1f") + "-" + Numero(r.CargaMax(), "%.1f"));
}

}  // namespace bench
