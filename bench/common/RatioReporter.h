#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

/// The console report of a benchmark program, and at its end the program's own lines: the ratios of
/// its runs' times against a baseline measured in the same run. Each run's mean real and CPU time per
/// iteration is kept by its name; a run that failed is left out, so a ratio of it is not printed.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    /// How a run is named: its function ("BM_Fold"), its full name with arguments ("BM_Kind/3"), or
    /// the label it set, its function without one.
    enum class Naming { Function, Full, Label };
    struct Times {
        double real = 0;
        double cpu = 0;
    };
    /// Prints the ratio lines once the table is out.
    using Lines = std::function<void(const RatioReporter&)>;

    explicit RatioReporter(Lines lines, Naming naming = Naming::Function)
        : lines_(std::move(lines)), naming_(naming) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    /// The runs by name.
    const std::map<std::string, Times>& All() const { return times_; }
    /// The names in the order they ran, once per run.
    const std::vector<std::string>& Order() const { return order_; }
    /// The times of a run; nullptr when it did not run.
    const Times* Find(const std::string& name) const;
    /// The mean real time of a run; 0 when it did not run.
    double Real(const std::string& name) const {
        const Times* times = Find(name);
        return times ? times->real : 0;
    }

    /// "label: a / b" by real time, when both ran and b took time.
    void Ratio(const char* label, const char* a, const char* b) const;
    /// The same by CPU time: what a single-threaded run on a busy machine is judged by.
    void CpuRatio(const char* label, const char* a, const char* b) const;
    /// "label: a / b (CPU time a / b)": the CPU ratio tells more than the real one on a machine
    /// shared with other work.
    void RatioWithCpu(const char* label, const char* a, const char* b) const;

  private:
    Lines lines_;
    Naming naming_;
    std::map<std::string, Times> times_;
    std::vector<std::string> order_;
};
