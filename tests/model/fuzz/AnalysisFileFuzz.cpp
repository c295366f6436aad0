// Fuzz target: any bytes given to the analysis-file loader are refused with a ModelError that leaves
// the workflow empty, or load into a workflow that answers every query, compares equal to itself,
// and saves to a file that loads and saves again to the same bytes.
#include "model/ADJList.h"
#include "model/ApplicationInfo.h"
#include "model/DiffWorkflow.h"
#include "model/ModelError.h"
#include "model/OneTo.h"
#include "model/Workflow.h"

#include <QBuffer>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "analysis file fuzz: %s\n", what);
    std::abort();
}

QByteArray Saved(const Workflow& wf) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    wf.Save(buffer);
    return buffer.data();
}

void Load(Workflow& wf, QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    wf.Load(buffer);
}

// Everything graphs and statistics ask of a workflow, for every document.
void Query(const Workflow& wf) {
    for (int16_t d : OneTo(wf.NumOfDocs())) {
        (void)wf.DocCreated(d);
        (void)wf.DocModified(d);
        for (int level = 0; level <= wf.MaxNumOfSteps(); ++level)
            (void)wf.TaskInfosAt(d, static_cast<int16_t>(level));
        for (const auto& info : wf.AllTaskInfosOf(d)) {
            (void)wf.NextTaskInfosOf(d, *info);
            (void)wf.PrevTaskInfosOf(d, *info);
            (void)wf.IsDocUpdatedByAgent(d, info->AgentNumber);
            (void)wf.IsDocUpdatedByTask(d, info->TaskNumber);
            (void)wf.IsDocUpdatedByAgentTask(d, info->AgentTaskNumber);
        }
    }
    (void)wf.AvailableDocs();
    (void)wf.AvailableAgentsTasks();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Program settings in a folder of their own; icon counts as the program's string table has them.
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    TheApplicationInfo = std::make_unique<ApplicationInfo>(
        [](int id) { return id == 3400 ? QStringLiteral("30") : QStringLiteral("24"); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Workflow wf;
    try {
        Load(wf, bytes);
    } catch (const ModelError&) {
        Check(wf.NumOfDocs() == 0 && !wf.TheSettings() && !wf.mapAgents && !wf.mapTasks,
              "a refused file changed the workflow");
        return 0;
    }
    Check(wf.NumOfDocs() > 0, "a workflow without documents loaded");
    Query(wf);

    const QByteArray saved = Saved(wf);
    Workflow again;
    try {
        Load(again, saved);
    } catch (const ModelError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Check(false, "a saved workflow does not load");
    }
    Check(Saved(again) == saved, "saving a loaded workflow again gives other bytes");

    DiffWorkflow diff;
    diff.SetWorkflow1(&wf);
    diff.SetWorkflow2(&again);
    if (diff.CreateDiffWorkflows())
        Check(diff.DiffWorkflow1().empty() && diff.DiffWorkflow2().empty(), "a workflow differs from itself");

    // The rebuilds a loaded workflow goes through in the views.
    wf.SetAgentFilter(
        static_cast<int16_t>(wf.AgentFilter() == NamePartCommonName ? NamePartAll : NamePartCommonName));
    Query(wf);
    Workflow::DocList first;
    auto label = std::make_shared<DocIdentifier>();
    label->DocNumber = 1;
    first.Add(label, QStringLiteral("1"));
    wf.SetSelectedDocs(&first);
    Query(wf);
    return 0;
}
