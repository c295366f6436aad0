/*
 * Takes each run's times on their way to the console table, keeps them by name, and after the
 * table calls the stored function, if there is one, to print ratios; a ratio with a missing run
 * prints nothing.
 */
#include "RatioReporter.h"

#include <iostream>

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // Aggregate rows, such as the mean over repetitions, are not kept, though the base class
        // still prints them.
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        std::string name;
        switch (naming_) {
        case Naming::Function:
            name = run.run_name.function_name;
            break;
        case Naming::Full:
            name = run.benchmark_name();
            break;
        case Naming::Label:
            name = run.report_label.empty() ? run.run_name.function_name : run.report_label;
            break;
        }
        order_.push_back(name);
        // Runs sharing a name overwrite each other, so the last one counts. Times are in the run's
        // own unit, so both sides of a ratio need the same one.
        times_[name] = Times{run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    if (lines_) lines_(*this);
}

const RatioReporter::Times* RatioReporter::Find(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? nullptr : &found->second;
}

void RatioReporter::Ratio(const char* label, const char* a, const char* b) const {
    const Times* x = Find(a);
    const Times* y = Find(b);
    if (x && y && y->real > 0) std::cout << label << ": " << x->real / y->real << "\n";
}

void RatioReporter::CpuRatio(const char* label, const char* a, const char* b) const {
    const Times* x = Find(a);
    const Times* y = Find(b);
    if (x && y && y->cpu > 0) std::cout << label << ": " << x->cpu / y->cpu << "\n";
}

void RatioReporter::RatioWithCpu(const char* label, const char* a, const char* b) const {
    const Times* x = Find(a);
    const Times* y = Find(b);
    if (x && y && y->real > 0)
        std::cout << label << ": " << x->real / y->real << " (CPU time " << x->cpu / y->cpu << ")\n";
}
