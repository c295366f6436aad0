// A started main window whose views are the program's graph view windows, over test graphs or the
// program's own kinds, with every dialog and tool window scripted.
#pragma once

#include "Doubles.h"
#include "Pictures.h"
#include "Present.h"
#include "TestGraph.h"
#include "TestProgram.h"
#include "WindowTestSupport.h"

#include "app/ElementRenderer.h"
#include "app/GraphViewWindow.h"
#include "app/MainForm.h"
#include "windows/StatisticsRunner.h"

#include "graphs/GraphKinds.h"

#include "stats/ProgramStatistics.h"

#include "model/ApplicationInfo.h"

#include <QBuffer>
#include <QMenuBar>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

inline const QString kGolden = QStringLiteral(MODEL_TEST_DATA "/awb-golden.awb");
inline constexpr double kT = ElementRenderer::TwipsPerPixel;

class NoHelp : public HelpViewer {
  public:
    bool ShowContents() override { return true; }
};

/// The centre picker answers from its own queue (Cancel once empty).
class ViewDialogs : public ScriptedDialogs {
  public:
    explicit ViewDialogs(Log log) : ScriptedDialogs(log), rigLog(std::move(log)) {}
    Log rigLog;
    QList<int> Centres;
    QList<QStringList> Offered;
    int SelectOne(Entity, const QStringList& names) override {
        Offered.append(names);
        return Centres.isEmpty() ? 0 : Centres.takeFirst();
    }
    /// The distance, agent, task and document dialogs answer from their queues too (Cancel once empty), each
    /// after running `During` (a command arriving while the dialog is open). These do not count as
    /// open dialogs, so `During` reaches past the guard that refuses the person's commands then, as
    /// a path that guard does not cover would.
    QList<std::optional<int>> Circles;
    QList<std::optional<ClusterDistance>> Matrices;
    QList<std::optional<Workflow::ItemList>> Agents;
    std::function<void()> During;
    std::optional<int> CircleDistance(int minimum, int current, int maximum) override {
        rigLog->append(QStringLiteral("circle %1 %2 %3").arg(minimum).arg(current).arg(maximum));
        during();
        return Circles.isEmpty() ? std::nullopt : Circles.takeFirst();
    }
    std::optional<ClusterDistance> MatrixDistance(ClusterDistance now) override {
        rigLog->append(
            QStringLiteral("matrix %1 %2 %3 %4").arg(now.Left).arg(now.Top).arg(now.MinLeft).arg(now.MinTop));
        during();
        return Matrices.isEmpty() ? std::nullopt : Matrices.takeFirst();
    }
    std::optional<Workflow::ItemList> SelectAgents(const Workflow&) override {
        during();
        return Agents.isEmpty() ? std::nullopt : Agents.takeFirst();
    }
    QList<std::optional<Workflow::ItemList>> Tasks;
    QList<std::optional<Workflow::DocList>> Documents;
    std::optional<Workflow::ItemList> SelectTasks(const Workflow&) override {
        during();
        return Tasks.isEmpty() ? std::nullopt : Tasks.takeFirst();
    }
    std::optional<Workflow::DocList> SelectDocuments(const Workflow::DocList&) override {
        during();
        return Documents.isEmpty() ? std::nullopt : Documents.takeFirst();
    }

  private:
    void during() {
        if (auto run = std::exchange(During, nullptr)) run();
    }
};

/// Records the statistics the views ask for.
class RecordingStatistics : public StatisticsRunner {
  public:
    QStringList Runs; ///< "entry documents"
    /// Runs inside the next statistic as its item picker: counted as an open dialog meanwhile.
    std::function<void()> WhilePicking;
    /// After each picker, what the view's look-up gave: "same" workflow, "gone" or "none" (no look-up).
    QStringList Found;
    bool Run(const StatisticRequest& request, Workflow& workflow, const Workflow::DocList& documents,
             const WorkflowLookUp& again = {}) override {
        const std::optional<StatisticKind> kind = StatisticOf(request);
        Runs.append(QStringLiteral("%1 %2").arg(kind ? EntryName(*kind) : QString()).arg(documents.Count()));
        if (auto pick = std::exchange(WhilePicking, nullptr)) {
            {
                const ModalDialogScope open;
                pick();
            }
            // Only compared: the workflow may be gone.
            Found.append(!again                 ? QStringLiteral("none")
                         : again() == &workflow ? QStringLiteral("same")
                                                : QStringLiteral("gone"));
        }
        return true;
    }
};

/// A started main window whose views are the real graph view windows over test graphs.
struct ViewRig {
    explicit ViewRig(const char* language = "g") {
        SetLanguage(language);
        trace.open(QIODevice::WriteOnly);
        ProgramParts parts = TestProgramParts(prompt, files, &dialogs, import, &tools);
        parts.help = &help;
        parts.afterWindow = Settle;
        parts.statistics = &statistics;
        parts.makeGraph = [this](int16_t kind) -> std::shared_ptr<WFGraph> {
            if (RealKinds) return MakeGraph(kind);
            auto graph = std::make_shared<TestGraph>(kind);
            graph->Places = places;
            graphs.push_back(graph);
            return graph;
        };
        program = std::make_unique<Program>(std::move(parts));
        window = &program->Window();
        program->Load(TestStartOptions(trace));
        window->resize(900, 620);
        window->show();
    }
    ~ViewRig() {
        program.reset();
        SetLanguage("g");
    }
    ViewRig(const ViewRig&) = delete;
    ViewRig& operator=(const ViewRig&) = delete;

    /// Loads the golden analysis and opens the view under the main window's menu item `item`.
    GraphViewWindow* Open(const char* item) {
        files.Answers << kGolden;
        dialogs.ViewTitles << Present(window->Action(QString::fromLatin1(item)), item)->text();
        window->mnuFileLoad_Click();
        return Newest();
    }
    /// Opens another view of workflow 1 through the main window's view command.
    GraphViewWindow* OpenMore(const char* item) {
        Present(window->Action(QString::fromLatin1(item)), item)->trigger();
        return Newest();
    }
    GraphViewWindow* Newest() const {
        auto workbook = window->TheWorkbook();
        if (!workbook || workbook->Views(1).isEmpty()) return nullptr;
        return dynamic_cast<GraphViewWindow*>(workbook->Views(1).last());
    }
    QStringList BarTitles() const {
        QStringList titles;
        for (QAction* a : window->menuBar()->actions())
            titles.append(a->objectName());
        return titles;
    }

    QBuffer trace;
    Log log = std::make_shared<QStringList>();
    ScriptedPrompt prompt;
    ScriptedFileDialogs files;
    ViewDialogs dialogs{log};
    NoHelp help;
    RecordingStatistics statistics;
    RecordingImport import{log};
    FakeToolWindows tools{log};
    /// The program's own graph kinds instead of test graphs.
    bool RealKinds = false;
    std::map<int, QPoint> places;
    std::vector<std::shared_ptr<TestGraph>> graphs;
    std::unique_ptr<Program> program;
    MainForm* window = nullptr;
};
