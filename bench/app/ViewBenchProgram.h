// The program's main window with the 32,767-case workflow read once, for the view benchmarks.
#pragma once

#include "AppBenchSupport.h"

#include "app/GraphViewWindow.h"
#include "app/ImportAccess.h"
#include "app/MainForm.h"
#include "app/Workbook.h"
#include "program/Program.h"

#include "graphs/GraphKinds.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <optional>

/// The open road's answers, and the distance and agent dialogs answering from fields.
class BenchDialogs : public Answers {
  public:
    int Circle = 0;
    std::optional<Workflow::ItemList> Agents;
    std::optional<int> CircleDistance(int, int, int) override { return Circle; }
    std::optional<Workflow::ItemList> SelectAgents(const Workflow&) override { return Agents; }
};

/// The program's window with the workflow read once, shared by every benchmark.
struct BenchProgram {
    BenchProgram() {
        program = std::make_unique<Program>(BenchProgramParts(prompt, files, dialogs, import));
        window = &program->Window();
        program->Load(BenchStartOptions());
        window->resize(1000, 700);
        window->show();
        window->mnuFileDatabaseOpen_Click();
        CloseViews();
    }
    ~BenchProgram() { program.reset(); }
    void CloseViews() {
        auto workbook = window->TheWorkbook();
        while (workbook && !workbook->Views(1).isEmpty()) {
            WorkbookView* view = workbook->Views(1).last();
            auto keep = dynamic_cast<GraphViewWindow&>(*view).shared_from_this();
            workbook->ViewClosed(view);
            keep->Unload();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    GraphViewWindow* Newest() const {
        auto workbook = window->TheWorkbook();
        if (!workbook || workbook->Views(1).isEmpty()) return nullptr;
        return dynamic_cast<GraphViewWindow*>(workbook->Views(1).last());
    }

    Silent prompt;
    NoFiles files;
    BenchDialogs dialogs;
    NotesImport import;
    std::unique_ptr<Program> program;
    MainForm* window = nullptr;
};

/// Runs the benchmarks on one program with the workflow read, `program` pointing at it meanwhile;
/// false (with a line on standard error) when the workflow was not read.
inline bool RunOnProgram(const char* name, BenchProgram*& program, benchmark::BenchmarkReporter& reporter) {
    BenchProgram shared;
    if (!shared.window->TheWorkbook()) {
        std::fprintf(stderr, "%s: the workflow was not read\n", name);
        return false;
    }
    program = &shared;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    program = nullptr;
    return true;
}
