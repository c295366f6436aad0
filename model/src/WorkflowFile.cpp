// The analysis file: a workflow with its settings, mappings, documents and step graphs, field by
// field, little-endian, without padding, after the version text.
#include "model/Workflow.h"

#include "model/ADJList.h"
#include "model/ApplicationInfo.h"
#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/ModelError.h"
#include "model/OneTo.h"
#include "model/StepArena.h"
#include "model/WSTask.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>
#include <sys/mman.h>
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
        const WSTask& step = graph.Step(v);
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
    if (state_.settings)
        state_.settings->WriteRecord(out);
    else
        DBSetting().WriteRecord(out);
    out.WriteCountedString(DBTitle);
    out.WriteDouble(state_.lastUpdate);

    if (mode == WorkflowModeAgents || mode == WorkflowModeAgentsTasks) {
        // The names as first read: a rebuilt name may split into other parts or equal another one.
        const int16_t u = state_.mapAvailableAgents ? state_.mapAvailableAgents->NumOfAgents() : int16_t(0);
        out.WriteInt16(u);
        for (int16_t i : OneTo(u))
            WriteRecord(out, state_.mapAvailableAgents->GetOriginalName(i), i, 0);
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
    out.WriteInt16(state_.maxNumOfSteps);
    out.WriteInt16(NumOfDocs());
    for (const auto& doc : state_.docs)
        doc->Save(out);
}

void Workflow::Save(const QString& sFullFileName) const {
    // Saving renames a new file into place: a FIFO or device there would be replaced, not written.
    const QFileInfo target(sFullFileName);
    if (target.exists() && !target.isFile())
        throw ModelError(
            QStringLiteral("Analysis file %1 cannot be written: it exists and is not a regular file")
                .arg(sFullFileName));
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
    if (device.isSequential()) {
        BinaryReader in(&device);
        readSections(in);
        return;
    }
    // A file is read whole and parsed in memory, hundreds of thousands of fields without a call
    // into the device each; the position then goes back to the end of the data.
    // A file on disk is mapped rather than copied, all its pages at once: the load reads every one.
    const qint64 start = device.pos();
    QByteArray bytes;
    const char* data = nullptr;
    qint64 size = 0;
    auto* file = qobject_cast<QFileDevice*>(&device);
    void* mapped = MAP_FAILED;
    size_t mappedLength = 0;
    if (file && file->handle() >= 0 && file->size() > start) {
        mappedLength = static_cast<size_t>(file->size());
        mapped = ::mmap(nullptr, mappedLength, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file->handle(), 0);
        if (mapped != MAP_FAILED) {
            data = static_cast<const char*>(mapped) + start;
            size = file->size() - start;
        }
    }
    if (mapped == MAP_FAILED) {
        bytes = device.readAll();
        data = bytes.constData();
        size = bytes.size();
    }
    BinaryReader in(data, size);
    auto finish = [&] {
        if (mapped != MAP_FAILED) ::munmap(mapped, mappedLength);
        device.seek(start + in.Consumed());
    };
    try {
        readSections(in);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void Workflow::readSections(BinaryReader& in) {
    readHead(in);
    if (state_.agentsPresent) readAgents(in);
    if (state_.tasksPresent) readTasks(in);
    if (state_.agentsPresent && state_.tasksPresent) readWorksteps(in);
    readDocuments(in);
    compactMappings();
}

void Workflow::readHead(BinaryReader& in) {
    const int16_t mode = in.ReadInt16("workflow mode");
    CheckRange(mode, WorkflowModeAgents, WorkflowModeAgentsTasks, QStringLiteral("Workflow mode"));
    SetMode(mode);
    state_.settings = std::make_shared<DBSetting>();
    state_.settings->ReadRecord(in);
    DBTitle = in.ReadCountedString("database title");
    state_.lastUpdate = in.ReadDouble("last update");
    if (!std::isfinite(state_.lastUpdate))
        throw ModelError(QStringLiteral("The last update is not a number"));
}

void Workflow::readAgents(BinaryReader& in) {
    state_.mapAvailableAgents = std::make_shared<AvailableAgentsMapping>();
    state_.mapAvailableAgents->SetFilter(state_.settings->AgentFilter);
    ReadRecords(
        in, "number of full agent names", "Full agent name", 0,
        [&](int16_t, const NameRecord& record) { state_.mapAvailableAgents->AppendAgent(record.name); });

    newAgentContainers();
    ReadRecords(in, "number of agents", "Agent", IconCount(&ApplicationInfo::NumOfAgentIcons),
                [&](int16_t, const NameRecord& record) {
                    const int16_t k = mapAgents->AddAgent(record.name);
                    mapAgents->LetAgentIconNumber(k, record.icon);
                    state_.availableAgents->Add(k, Key(k));
                    state_.selectedAgents->Add(k, Key(k));
                    state_.docsByAgent.Create(k);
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
                    state_.availableTasks->Add(k, Key(k));
                    state_.selectedTasks->Add(k, Key(k));
                    state_.docsByTask.Create(k);
                });
}

void Workflow::readWorksteps(BinaryReader& in) {
    ReadRecords(in, "number of worksteps", "Workstep", IconCount(&ApplicationInfo::NumOfAgentTaskIcons),
                [&](int16_t, const NameRecord& record) {
                    const int16_t k = mapAgentsTasks->Add(record.name);
                    mapAgentsTasks->LetIconNumber(k, record.icon);
                    state_.docsByAgentTask.Create(k);
                });
}

void Workflow::readDocuments(BinaryReader& in) {
    state_.maxNumOfSteps = in.ReadCount("highest workstep level");
    const int16_t d = in.ReadCount("number of documents");
    if (d == 0) throw ModelError(QStringLiteral("The file holds no document"));
    const int u = state_.mapAvailableAgents ? state_.mapAvailableAgents->NumOfAgents() : 0;
    const int t = mapTasks ? mapTasks->NumOfTasks() : 0;
    const StepLimits limits{{state_.agentsPresent ? 1 : 0, state_.agentsPresent ? u : 0},
                            {state_.tasksPresent ? 1 : 0, state_.tasksPresent ? t : 0},
                            {0, state_.maxNumOfSteps}};
    state_.docs.reserve(static_cast<size_t>(d));
    // The documents and their graphs lie together in huge pages, as an import's do.
    DocumentLoad shared;
    shared.arena = std::make_shared<StepArena>();
    for (int16_t i : OneTo(d)) {
        try {
            DocumentPtr doc = DocumentInfo::New(shared.arena);
            doc->Load(in, shared);
            CheckSteps(*doc->UpdatedBy, limits);
            state_.docs.push_back(std::move(doc));
            // Indexed while its steps are still in the caches.
            indexLoadedDocument(i);
        } catch (const ModelError& e) {
            throw ModelError(QStringLiteral("Document %1 of %2: %3").arg(i).arg(d).arg(e.Message()));
        }
    }
}

void Workflow::indexLoadedDocument(int16_t i) {
    // Every document is selected and indexed under the agents, tasks and worksteps of its steps. A
    // workflow saved after a selection of documents lists the agents and worksteps of those only:
    // the others are numbered here, after the stored ones, so every document stays usable.
    DocumentInfo& doc = *state_.docs[static_cast<size_t>(i - 1)];
    doc.Selected = true;
    state_.docCursor = i;
    RegisterDocSteps(*doc.UpdatedBy, i, true);
}

void Workflow::adoptLoaded(Workflow& loaded) {
    // The step cursor is left as it was: loading does not position it.
    state_ = std::move(loaded.state_);
}
