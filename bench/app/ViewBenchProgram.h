// The program's main window with the 32,767-case workflow read once, for the view benchmarks.
#pragma once

#include "AppBenchSupport.h"

#include "app/GraphViewWindow.h"
#include "app/ImportAccess.h"
#include "app/MainForm.h"
#include "app/ProgramMainWindow.h"
#include "app/Workbook.h"

#include "graphs/GraphKinds.h"

#include <QApplication>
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
struct Program {
    Program() {
        MainFormSeams seams;
        seams.prompt = &prompt;
        seams.files = &files;
        seams.dialogs = &dialogs;
        seams.import = &import;
        window = std::make_unique<MainForm>(seams);
        ViewServices services;
        services.main = window.get();
        services.dialogs = &dialogs;
        services.prompt = &prompt;
        services.makeGraph = MakeGraph;
        views = std::make_unique<GraphViewWindowFactory>(services);
        window->SetViewFactory(views.get());
        TheMainWindow = std::make_unique<ProgramMainWindow>(prompt, window.get());
        StartOptions options;
        options.makeDebug = MemoryTrace;
        options.makeNotes = Library;
        window->Load(options);
        window->resize(1000, 700);
        window->show();
        window->mnuFileDatabaseOpen_Click();
        CloseViews();
    }
    ~Program() {
        window->Terminate();
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReleaseGlobals();
    }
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
    std::unique_ptr<GraphViewFactory> views;
    std::unique_ptr<MainForm> window;
};
