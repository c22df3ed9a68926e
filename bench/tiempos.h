// Each benchmark's time, kept as it is reported (the median when it ran
// several rounds), for the ratios a benchmark prints at its end.
#pragma once

#include <benchmark/benchmark.h>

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
