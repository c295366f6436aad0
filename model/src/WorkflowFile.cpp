// The analysis file: a workflow with its settings, mappings, documents and step graphs, field by
// field, little-endian, without padding, after the version text.
#include "model/Workflow.h"

#include "model/ADJList.h"
#include "model/ApplicationInfo.h"
#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/OneTo.h"
#include "model/WSTask.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <utility>

namespace {
const QByteArray kVersion = QByteArrayLiteral(" 1.30");

QString Key(int16_t number) {
    return QString::number(number);
}

// The icons a family's image list holds; a mapping without usable count gives every name icon 1.
int16_t IconCount(int16_t (ApplicationInfo::*getter)() const) {
    int16_t count = TheApplicationInfo ? (TheApplicationInfo.get()->*getter)() : int16_t(1);
    return count < 1 ? int16_t(1) : count;
}

struct NameRecord {
    QString name;
    int16_t icon = 0;
};

void WriteRecord(BinaryWriter& out, const QString& name, int16_t number, int16_t icon) {
    out.WriteCountedString(name);
    out.WriteInt16(number);
    out.WriteInt16(icon);
}

// Record `position` of a list: its number must be its position, its icon one of the family's
// (`iconCount` 0: the icon must be 0, as full names store it).
NameRecord ReadRecord(BinaryReader& in, const char* list, int16_t position, int16_t iconCount) {
    NameRecord record;
    try {
        record.name = in.ReadCountedString("name");
        int16_t number = in.ReadInt16("number");
        record.icon = in.ReadInt16("icon");
        if (number != position) throw ModelError(QStringLiteral("it carries the number %1").arg(number));
        if (iconCount == 0 && record.icon != 0)
            throw ModelError(QStringLiteral("it carries the icon %1 instead of 0").arg(record.icon));
        if (iconCount != 0 && (record.icon < 1 || record.icon > iconCount))
            throw ModelError(
                QStringLiteral("its icon %1 lies outside 1..%2").arg(record.icon).arg(iconCount));
    } catch (const ModelError& e) {
        throw ModelError(
            QStringLiteral("%1 record %2: %3").arg(QLatin1String(list)).arg(position).arg(e.Message()));
    }
    return record;
}

// Reads a counted list of name records, handing each with its position to `add`.
template <typename Add>
void ReadRecords(BinaryReader& in, const char* countField, const char* list, int16_t iconCount, Add add) {
    const int16_t count = in.ReadCount(countField);
    for (int16_t i : OneTo(count))
        add(i, ReadRecord(in, list, i, iconCount));
}

void CheckRange(int value, int low, int high, const QString& what) {
    if (value < low || value > high)
        throw ModelError(QStringLiteral("%1 %2 lies outside %3..%4").arg(what).arg(value).arg(low).arg(high));
}

void ReadVersion(QIODevice& device) {
    if (device.read(kVersion.size()) != kVersion)
        throw ModelError(QStringLiteral("not an analysis file of this version: it does not begin with \"%1\"")
                             .arg(QLatin1String(kVersion)),
                         ErrWrongFileVersion);
}

struct Range {
    int low;
    int high;
};

// What the steps of a document may name: an agent, a task (only 0 where the workflow has none) and
// a level.
struct StepLimits {
    Range agent;
    Range task;
    Range level;
};

void CheckSteps(const ADJList& graph, const StepLimits& limits) {
    for (int16_t v : OneTo(graph.NumOfTasks())) {
        const WSTask& step = *graph.GetVertex(v);
        auto check = [&](int value, Range range, const char* what) {
            if (value < range.low || value > range.high)
                CheckRange(
                    value, range.low, range.high,
                    QStringLiteral("Step %1 (%2): %3").arg(v).arg(step.GetTaskID(), QLatin1String(what)));
        };
        check(step.AgentNumber, limits.agent, "agent number");
        check(step.TaskNumber, limits.task, "task number");
        check(step.WorkStep, limits.level, "level");
    }
}
} // namespace

// ---- Save -----------------------------------------------------------------------------------------

void Workflow::Save(QIODevice& device) const {
    BinaryWriter out(&device);
    out.WriteBytes(kVersion);
    const int16_t mode = Mode();
    out.WriteInt16(mode);
    if (settings_)
        settings_->WriteRecord(out);
    else
        DBSetting().WriteRecord(out);
    out.WriteCountedString(DBTitle);
    out.WriteDouble(lastUpdate_);

    if (mode == WorkflowModeAgents || mode == WorkflowModeAgentsTasks) {
        // The names as first read: a rebuilt name may split into other parts or equal another one.
        const int16_t u = mapAvailableAgents_ ? mapAvailableAgents_->NumOfAgents() : int16_t(0);
        out.WriteInt16(u);
        for (int16_t i : OneTo(u))
            WriteRecord(out, mapAvailableAgents_->GetOriginalName(i), i, 0);
        const int16_t a = mapAgents ? mapAgents->NumOfAgents() : int16_t(0);
        out.WriteInt16(a);
        for (int16_t i : OneTo(a))
            WriteRecord(out, mapAgents->GetAgentName(i), i, mapAgents->GetAgentIconNumber(i));
    }
    if (mode == WorkflowModeTasks || mode == WorkflowModeAgentsTasks) {
        const int16_t t = mapTasks ? mapTasks->NumOfTasks() : int16_t(0);
        out.WriteInt16(t);
        for (int16_t i : OneTo(t))
            WriteRecord(out, mapTasks->GetTaskName(i), i, mapTasks->GetTaskIconNumber(i));
    }
    if (mode == WorkflowModeAgentsTasks) {
        const int16_t c = mapAgentsTasks ? mapAgentsTasks->NumOfNames() : int16_t(0);
        out.WriteInt16(c);
        for (int16_t i : OneTo(c))
            WriteRecord(out, mapAgentsTasks->GetName(i), i, mapAgentsTasks->GetIconNumber(i));
    }
    out.WriteInt16(maxNumOfSteps_);
    out.WriteInt16(NumOfDocs());
    for (const auto& doc : docs_)
        doc->Save(out);
}

void Workflow::Save(const QString& sFullFileName) const {
    QSaveFile file(sFullFileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ModelError(
            QStringLiteral("Analysis file %1 cannot be written: %2").arg(sFullFileName, file.errorString()));
    try {
        Save(file);
    } catch (const ModelError& e) {
        file.cancelWriting();
        throw ModelError(QStringLiteral("Analysis file %1: %2").arg(sFullFileName, e.Message()), e.Number());
    }
    if (!file.commit())
        throw ModelError(
            QStringLiteral("Analysis file %1 cannot be written: %2").arg(sFullFileName, file.errorString()));
}

// ---- Load -----------------------------------------------------------------------------------------

void Workflow::Load(const QString& sFullFileName) {
    QFile file(sFullFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ModelError(
            QStringLiteral("Analysis file %1 cannot be opened: %2").arg(sFullFileName, file.errorString()));
    try {
        Load(file);
    } catch (const ModelError& e) {
        throw ModelError(QStringLiteral("Analysis file %1: %2").arg(sFullFileName, e.Message()), e.Number());
    }
}

void Workflow::Load(QIODevice& device) {
    // Everything is read and checked in a workflow of its own, so a failure leaves this one alone.
    Workflow loaded;
    loaded.readAnalysis(device);
    adoptLoaded(loaded);
}

void Workflow::readAnalysis(QIODevice& device) {
    // Only the data is read: an older, longer file saved over without truncation keeps bytes after
    // it, and those are left unread.
    ReadVersion(device);
    BinaryReader in(&device);
    readHead(in);
    if (agentsPresent_) readAgents(in);
    if (tasksPresent_) readTasks(in);
    if (agentsPresent_ && tasksPresent_) readWorksteps(in);
    readDocuments(in);
    indexLoadedDocuments();
}

void Workflow::readHead(BinaryReader& in) {
    const int16_t mode = in.ReadInt16("workflow mode");
    CheckRange(mode, WorkflowModeAgents, WorkflowModeAgentsTasks, QStringLiteral("Workflow mode"));
    SetMode(mode);
    settings_ = std::make_shared<DBSetting>();
    settings_->ReadRecord(in);
    DBTitle = in.ReadCountedString("database title");
    lastUpdate_ = in.ReadDouble("last update");
    if (!std::isfinite(lastUpdate_)) throw ModelError(QStringLiteral("The last update is not a number"));
}

void Workflow::readAgents(BinaryReader& in) {
    mapAvailableAgents_ = std::make_shared<AvailableAgentsMapping>();
    mapAvailableAgents_->SetFilter(settings_->AgentFilter);
    ReadRecords(in, "number of full agent names", "Full agent name", 0,
                [&](int16_t, const NameRecord& record) { mapAvailableAgents_->AppendAgent(record.name); });

    newAgentContainers();
    ReadRecords(in, "number of agents", "Agent", IconCount(&ApplicationInfo::NumOfAgentIcons),
                [&](int16_t, const NameRecord& record) {
                    const int16_t k = mapAgents->AddAgent(record.name);
                    mapAgents->LetAgentIconNumber(k, record.icon);
                    availableAgents_->Add(k, Key(k));
                    selectedAgents_->Add(k, Key(k));
                    docsByAgent_.Create(k);
                });
}

void Workflow::readTasks(BinaryReader& in) {
    mapTasks = std::make_shared<TaskMapping>();
    newTaskContainers();
    ReadRecords(in, "number of tasks", "Task", IconCount(&ApplicationInfo::NumOfTaskIcons),
                [&](int16_t i, const NameRecord& record) {
                    const int16_t k = mapTasks->AddTask(record.name);
                    // Steps name tasks by number: a second entry for a name would shift all later ones.
                    if (!mapTasks->NewTask())
                        throw ModelError(
                            QStringLiteral("Task record %1 repeats the task \"%2\"").arg(i).arg(record.name));
                    mapTasks->LetTaskIconNumber(k, record.icon);
                    availableTasks_->Add(k, Key(k));
                    selectedTasks_->Add(k, Key(k));
                    docsByTask_.Create(k);
                });
}

void Workflow::readWorksteps(BinaryReader& in) {
    ReadRecords(in, "number of worksteps", "Workstep", IconCount(&ApplicationInfo::NumOfAgentTaskIcons),
                [&](int16_t, const NameRecord& record) {
                    const int16_t k = mapAgentsTasks->Add(record.name);
                    mapAgentsTasks->LetIconNumber(k, record.icon);
                    docsByAgentTask_.Create(k);
                });
}

void Workflow::readDocuments(BinaryReader& in) {
    maxNumOfSteps_ = in.ReadCount("highest workstep level");
    const int16_t d = in.ReadCount("number of documents");
    if (d == 0) throw ModelError(QStringLiteral("The file holds no document"));
    const int u = mapAvailableAgents_ ? mapAvailableAgents_->NumOfAgents() : 0;
    const int t = mapTasks ? mapTasks->NumOfTasks() : 0;
    const StepLimits limits{{agentsPresent_ ? 1 : 0, agentsPresent_ ? u : 0},
                            {tasksPresent_ ? 1 : 0, tasksPresent_ ? t : 0},
                            {0, maxNumOfSteps_}};
    docs_.reserve(static_cast<size_t>(d));
    for (int16_t i : OneTo(d)) {
        try {
            auto doc = std::make_unique<DocumentInfo>();
            doc->Load(in);
            CheckSteps(*doc->UpdatedBy, limits);
            docs_.push_back(std::move(doc));
        } catch (const ModelError& e) {
            throw ModelError(QStringLiteral("Document %1 of %2: %3").arg(i).arg(d).arg(e.Message()));
        }
    }
}

void Workflow::indexLoadedDocuments() {
    // Every document is selected and indexed under the agents, tasks and worksteps of its steps. A
    // workflow saved after a selection of documents lists the agents and worksteps of those only:
    // the others are numbered here, after the stored ones, so every document stays usable.
    for (int16_t i : OneTo(NumOfDocs())) {
        DocumentInfo& doc = *docs_[static_cast<size_t>(i - 1)];
        doc.Selected = true;
        docCursor_ = i;
        RegisterDocSteps(*doc.UpdatedBy, i, true);
    }
    compactMappings();
}

void Workflow::adoptLoaded(Workflow& loaded) {
    // The step cursor is left as it was: loading does not position it.
    mapTasks = std::move(loaded.mapTasks);
    mapAgentsTasks = std::move(loaded.mapAgentsTasks);
    mapAgents = std::move(loaded.mapAgents);
    DBTitle = std::move(loaded.DBTitle);
    settings_ = std::move(loaded.settings_);
    docs_ = std::move(loaded.docs_);
    maxNumOfSteps_ = loaded.maxNumOfSteps_;
    lastUpdate_ = loaded.lastUpdate_;
    mapAvailableAgents_ = std::move(loaded.mapAvailableAgents_);
    availableAgents_ = std::move(loaded.availableAgents_);
    selectedAgents_ = std::move(loaded.selectedAgents_);
    availableTasks_ = std::move(loaded.availableTasks_);
    selectedTasks_ = std::move(loaded.selectedTasks_);
    docsByAgent_ = std::move(loaded.docsByAgent_);
    docsByTask_ = std::move(loaded.docsByTask_);
    docsByAgentTask_ = std::move(loaded.docsByAgentTask_);
    docCursor_ = loaded.docCursor_;
    agentsPresent_ = loaded.agentsPresent_;
    tasksPresent_ = loaded.tasksPresent_;
    tasksFromSelection_ = false;
    agentOfFullName_ = std::move(loaded.agentOfFullName_);
    agentTaskOfPair_ = std::move(loaded.agentTaskOfPair_);
    // The lookups of names as read serve an import; the next `Read` starts them afresh.
    fullAgentOfText_.clear();
    taskOfText_.clear();
}
