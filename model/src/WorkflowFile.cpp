// The analysis file: a workflow with its settings, mappings, documents and step graphs, field by
// field, little-endian, without padding, after the version text.
#include "model/Workflow.h"

#include "model/ADJList.h"
#include "model/ApplicationInfo.h"
#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/LoadAhead.h"
#include "model/ModelError.h"
#include "model/OneTo.h"
#include "model/ProgramTexts.h"
#include "model/ReadableFile.h"
#include "model/ReasonTexts.h"
#include "model/StepArena.h"
#include "model/WSTask.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <hugeblocks/HugeBlocks.h>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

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
NameRecord ReadRecord(BinaryReader& in, FileField list, int16_t position, int16_t iconCount) {
    NameRecord record;
    try {
        record.name = in.ReadCountedString(FileField::Name);
        int16_t number = in.ReadInt16(FileField::Number);
        record.icon = in.ReadInt16(FileField::Icon);
        if (number != position)
            throw ModelError(ResString(ReasonText::RecordNumber).arg(number).arg(position));
        if (iconCount == 0 && record.icon != 0)
            throw ModelError(ResString(ReasonText::RecordIconNotZero).arg(record.icon));
        if (iconCount != 0 && (record.icon < 1 || record.icon > iconCount))
            throw ModelError(ResString(ReasonText::ValueOutside)
                                 .arg(FieldText(FileField::Icon))
                                 .arg(record.icon)
                                 .arg(1)
                                 .arg(iconCount));
    } catch (const ModelError& e) {
        throw ModelError(ResString(ReasonText::Record).arg(FieldText(list)).arg(position).arg(e.Message()));
    }
    return record;
}

// Reads a counted list of name records, handing each with its position to `add`.
template <typename Add>
void ReadRecords(BinaryReader& in, FileField countField, FileField list, int16_t iconCount, Add add) {
    const int16_t count = in.ReadCount(countField);
    for (int16_t i : OneTo(count))
        add(i, ReadRecord(in, list, i, iconCount));
}

void CheckRange(int value, int low, int high, const QString& what) {
    if (value < low || value > high)
        throw ModelError(ResString(ReasonText::ValueOutside).arg(what).arg(value).arg(low).arg(high));
}

void ReadVersion(QIODevice& device) {
    const QByteArray begin = device.read(kVersion.size());
    // An empty file is no other version: it is what a failed copy or a full disk leaves.
    if (begin.isEmpty() && device.atEnd())
        throw ModelError(ResString(ReasonText::FileEmpty), ErrWrongFileVersion);
    if (begin != kVersion)
        throw ModelError(ResString(ReasonText::WrongVersion).arg(QLatin1String(kVersion)),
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
        auto check = [&](int value, Range range, FileField what) {
            if (value < range.low || value > range.high)
                CheckRange(value, range.low, range.high,
                           ResString(ReasonText::Step).arg(v).arg(step.GetTaskID(), FieldText(what)));
        };
        check(step.AgentNumber, limits.agent, FileField::AgentNumber);
        check(step.TaskNumber, limits.task, FileField::TaskNumber);
        check(step.WorkStep, limits.level, FileField::Level);
    }
}

// Bytes in memory, walked by their counts.
class MemoryCursor {
  public:
    MemoryCursor(const char*& at, const char* end) : at_(at), end_(end) {}
    bool Take(qsizetype size) {
        if (size < 0 || end_ - at_ < size) return false;
        at_ += size;
        return true;
    }
    bool Count(int16_t& n) {
        if (end_ - at_ < 2) return false;
        n = qFromLittleEndian<int16_t>(at_);
        at_ += 2;
        return n >= 0;
    }

  private:
    const char*& at_;
    const char* end_;
};

// Moves past a document by its counts alone. False when the bytes end inside it, a count is
// negative or the vertices are not as many as the steps: the full read then says why.
template <class Cursor> bool SkipDocument(Cursor& cursor) {
    int16_t n = 0;
    for (int text = 0; text < 2; ++text) // type and job
        if (!cursor.Count(n) || !cursor.Take(n)) return false;
    if (!cursor.Take(8 + 8 + 4)) return false; // dates and note ID
    int16_t steps = 0, vertices = 0;
    if (!cursor.Count(steps) || !cursor.Take(qsizetype{steps} * WSTask::kRecordSize)) return false;
    if (!cursor.Count(vertices) || vertices != steps) return false;
    for (int16_t v = 0; v < vertices; ++v) {
        if (!cursor.Take(2)) return false;   // vertex number
        for (int list = 0; list < 2; ++list) // predecessors, successors
            if (!cursor.Count(n) || !cursor.Take(qsizetype{n} * 4)) return false;
    }
    return true;
}

bool SkipDocument(const char*& at, const char* end) {
    MemoryCursor cursor(at, end);
    return SkipDocument(cursor);
}

// The bytes of a file after its version, read into huge pages in pieces, only as far as they are
// asked for.
class FileBytes {
  public:
    FileBytes(QIODevice& device, qint64 available, qint64 piece)
        : device_(device), available_(available), piece_(std::max<qint64>(1, piece)) {}
    ~FileBytes() { release(run_, length_); }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    // The first `end` bytes there, read now if need be; false when the file ends before.
    bool Has(qint64 end) { return end <= filled_ || fill(end); }
    const char* Data() const { return run_; }
    qint64 Filled() const { return filled_; }

  private:
    bool fill(qint64 end) {
        // Whole pieces; where the data claims more than the file holds, all there is, so the parse
        // can say where the data stops.
        const qint64 want = std::min(available_, std::max(end, filled_ + piece_));
        // A usual analysis file fits the first run whole; a larger one grows it by doubling.
        if (want > capacity_) grow(std::min(available_, std::max({want, 2 * capacity_, 16 * piece_})));
        while (filled_ < want) {
            const qint64 n = device_.read(run_ + filled_, want - filled_);
            if (n <= 0) {
                available_ = filled_; // a file that shrank meanwhile ends where its bytes do
                break;
            }
            filled_ += n;
        }
        return end <= filled_;
    }

    void grow(qint64 capacity) {
        // A small file takes no huge page (length 0: from the heap).
        size_t length = 0;
        char* run = capacity < qint64{hugeblocks::kBlock / 2}
                        ? new char[static_cast<size_t>(capacity)]
                        : static_cast<char*>(hugeblocks::Map(static_cast<size_t>(capacity), &length));
        if (run_) std::memcpy(run, run_, static_cast<size_t>(filled_));
        release(run_, length_);
        run_ = run;
        length_ = length;
        capacity_ = capacity;
    }

    static void release(char* run, size_t length) {
        if (length != 0)
            hugeblocks::Unmap(run, length);
        else
            delete[] run;
    }

    QIODevice& device_;
    qint64 available_;
    const qint64 piece_;
    qint64 filled_ = 0;
    qint64 capacity_ = 0;
    char* run_ = nullptr;
    size_t length_ = 0;
};

// A file's bytes walked by their counts, read in as the walk reaches them.
class FileCursor {
  public:
    explicit FileCursor(FileBytes& bytes) : bytes_(bytes) {}
    bool Take(qint64 size) {
        if (size < 0 || !bytes_.Has(at_ + size)) return false;
        at_ += size;
        return true;
    }
    bool Int16(int16_t& n) {
        if (!bytes_.Has(at_ + 2)) return false;
        n = qFromLittleEndian<int16_t>(bytes_.Data() + at_);
        at_ += 2;
        return true;
    }
    bool Count(int16_t& n) { return Int16(n) && n >= 0; }
    bool Text() {
        int16_t n = 0;
        return Count(n) && Take(n);
    }
    bool Records() {
        int16_t n = 0;
        if (!Count(n)) return false;
        for (int16_t i = 0; i < n; ++i)
            if (!Text() || !Take(2 + 2)) return false; // name, number, icon
        return true;
    }

  private:
    FileBytes& bytes_;
    qint64 at_ = 0;
};

// Reads a file in as far as its data reaches, found by the counts the data holds, so bytes after
// it (an older, longer file saved over, or gigabytes appended) are never read. The walk stops where
// the parse will fail: at a count below 0, an unknown mode or the file's end; the parse then says why.
void ReadInData(FileBytes& bytes) {
    FileCursor in(bytes);
    int16_t mode = 0;
    if (!in.Int16(mode) || mode < WorkflowModeAgents || mode > WorkflowModeAgentsTasks) return;
    // The settings: database, view, agent filter, nine field names, field-missing flag.
    if (!in.Text() || !in.Text() || !in.Take(2)) return;
    for (int field = 0; field < 9; ++field)
        if (!in.Text()) return;
    if (!in.Take(2) || !in.Text() || !in.Take(8)) return; // title, last update
    const bool agents = mode != WorkflowModeTasks;
    const bool tasks = mode != WorkflowModeAgents;
    if (agents && (!in.Records() || !in.Records())) return; // full names, agents
    if (tasks && !in.Records()) return;
    if (agents && tasks && !in.Records()) return; // worksteps
    int16_t highest = 0, documents = 0;
    if (!in.Count(highest) || !in.Count(documents)) return;
    for (int16_t i = 0; i < documents; ++i)
        if (!SkipDocument(in)) return;
}

// The numbers a step is indexed by.
struct Step {
    int16_t agent;
    int16_t task;
};

// Documents read ahead by helper threads, each into its own arena, in chunks of neighbours taken
// in file order. The loading thread takes them in order and writes the trace lines each helper
// held back for them, so the log reads as a load on one thread writes it. A document a helper
// cannot read comes back empty: the loading thread reads it itself and reports it.
class DocumentsAhead {
  public:
    // `starts` holds the start of every document and the end of the last.
    DocumentsAhead(std::vector<const char*> starts, const StepLimits& limits, const LoadAhead& settings)
        : starts_(std::move(starts)), limits_(limits), chunk_(std::max(1, settings.chunk)) {
        const size_t documents = starts_.size() - 1;
        // Without a log the helpers keep no lines.
        const bool traced = TraceHold::Wanted();
        chunks_ = std::vector<Chunk>((documents + size_t(chunk_) - 1) / size_t(chunk_));
        for (Chunk& chunk : chunks_)
            chunk.trace = TraceHold(traced);
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const int helpers = std::min({settings.helpers, int(cores) - 1, int(chunks_.size())});
        // The helpers' arenas share the blocks of one: each leaves a slab partly used, not a block.
        std::shared_ptr<StepArena> source;
        for (int k = 0; k < helpers; ++k) {
            try {
                if (!source) source = std::make_shared<StepArena>();
                auto arena = std::make_shared<StepArena>(source, kSlab);
                threads_.emplace_back([this, arena] { work(arena); });
            } catch (...) {
                break; // fewer helpers
            }
        }
        count_ = threads_.empty() ? 0 : int(documents);
    }
    ~DocumentsAhead() {
        stop_.store(true, std::memory_order_relaxed);
        for (std::thread& thread : threads_)
            thread.join();
        // Documents read but never taken were never announced: they go without lines.
        TraceHold dropped;
        TraceHold::Scope scope(dropped);
        chunks_.clear();
    }
    DocumentsAhead(const DocumentsAhead&) = delete;
    DocumentsAhead& operator=(const DocumentsAhead&) = delete;

    // Documents 0..Count()-1 may be taken.
    int Count() const { return count_; }
    const char* Start(int i) const { return starts_[size_t(i)]; }
    // Document i read, its trace lines written and its steps' agent and task numbers in `steps`;
    // none when a helper failed on it.
    DocumentPtr Take(int i, std::span<const Step>& steps) {
        const size_t c = size_t(i / chunk_);
        const size_t k = size_t(i % chunk_);
        // The chunk before is taken whole: its room goes back for the helpers to use again.
        if (k == 0 && c > 0) chunks_[c - 1].Release();
        Chunk& chunk = chunks_[c];
        while (chunk.done.load(std::memory_order_acquire) == 0)
            chunk.done.wait(0, std::memory_order_acquire);
        if (k >= chunk.docs.size()) return nullptr;
        const Ends from = k == 0 ? Ends{} : chunk.ends[k - 1];
        const Ends to = chunk.ends[k];
        chunk.trace.Replay(from.trace, to.trace);
        steps = std::span<const Step>(chunk.steps.data() + from.steps, to.steps - from.steps);
        return std::move(chunk.docs[k]);
    }

  private:
    // A document of a usual graph holds back this many lines (some repeated ones count once) and
    // has about this many steps.
    static constexpr size_t kTraceLinesPerDocument = 9;
    static constexpr size_t kStepsPerDocument = 16;
    static constexpr size_t kSlab = size_t{256} << 10;
    struct Ends {
        size_t trace = 0; // in Chunk::trace
        size_t steps = 0; // in Chunk::steps
    };
    struct Chunk {
        std::atomic<int> done{0};
        std::vector<DocumentPtr> docs; // read in order, up to a failure
        std::vector<Ends> ends;        // per document, where its lines and steps end
        TraceHold trace;
        // Every document's steps in order, ready for indexing: the loading thread reads them
        // here, side by side, rather than in graphs another core wrote.
        std::vector<Step> steps;

        void Release() {
            std::vector<DocumentPtr>().swap(docs);
            std::vector<Ends>().swap(ends);
            trace.Release();
            std::vector<Step>().swap(steps);
        }
    };

    void work(const std::shared_ptr<StepArena>& arena) {
        DocumentLoad shared;
        shared.arena = arena;
        for (;;) {
            const size_t c = next_.fetch_add(1, std::memory_order_relaxed);
            // Chunks before a failed one are read whatever happens: the loading thread waits
            // for them.
            if (c >= chunks_.size() || c > failed_.load(std::memory_order_relaxed) ||
                stop_.load(std::memory_order_relaxed))
                return;
            Chunk& chunk = chunks_[c];
            read(chunk, c * size_t(chunk_), std::min(starts_.size() - 1, (c + 1) * size_t(chunk_)), shared);
            chunk.done.store(1, std::memory_order_release);
            chunk.done.notify_one();
        }
    }

    void fail(size_t first) {
        const size_t c = first / size_t(chunk_);
        size_t seen = failed_.load(std::memory_order_relaxed);
        while (c < seen && !failed_.compare_exchange_weak(seen, c, std::memory_order_relaxed)) {
        }
    }

    void read(Chunk& chunk, size_t first, size_t last, DocumentLoad& shared) {
        TraceHold::Scope scope(chunk.trace);
        try {
            chunk.docs.reserve(last - first);
            chunk.ends.reserve(last - first);
            chunk.trace.Reserve((last - first) * kTraceLinesPerDocument);
            chunk.steps.reserve((last - first) * kStepsPerDocument);
        } catch (...) {
            fail(first);
            return;
        }
        for (size_t i = first; i < last; ++i) {
            const size_t mark = chunk.trace.Size();
            try {
                BinaryReader in(starts_[i], starts_[i + 1] - starts_[i]);
                DocumentPtr doc = DocumentInfo::New(shared.arena);
                doc->Load(in, shared);
                const ADJList& graph = *doc->UpdatedBy;
                CheckSteps(graph, limits_);
                if (in.Remaining() != 0) throw ModelError(QString());
                doc->Selected = true;
                for (int16_t v : OneTo(graph.NumOfTasks()))
                    chunk.steps.push_back({graph.Step(v).AgentNumber, graph.Step(v).TaskNumber});
                chunk.docs.push_back(std::move(doc));
                chunk.ends.push_back({chunk.trace.Size(), chunk.steps.size()});
            } catch (...) {
                // The loading thread reads it again; later chunks are no longer wanted.
                chunk.trace.Truncate(mark);
                fail(first);
                return;
            }
        }
    }

    const std::vector<const char*> starts_;
    const StepLimits limits_;
    const int chunk_;
    int count_ = 0;
    std::vector<Chunk> chunks_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};        // the loading thread wants no more
    std::atomic<size_t> failed_{SIZE_MAX}; // the earliest chunk that failed
    std::vector<std::thread> threads_;
};
} // namespace

LoadAhead& LoadAhead::Settings() {
    static LoadAhead settings;
    return settings;
}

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
        throw ModelError(ResString(ReasonText::AnalysisFileNotWritten)
                             .arg(sFullFileName, ResString(ReasonText::FileNotRegular)));
    QSaveFile file(sFullFileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        throw ModelError(ResString(ReasonText::AnalysisFileNotWritten)
                             .arg(sFullFileName, WriteFailureReason(error, file.errorString())));
    }
    try {
        Save(file);
    } catch (const ModelError& e) {
        file.cancelWriting();
        throw ModelError(ResString(ReasonText::AnalysisFile).arg(sFullFileName, e.Message()), e.Number());
    }
    // The last buffered bytes reach the disk only here, and a commit whose flush fails may still
    // rename the short file into place: a full disk must stop the save before that.
    errno = 0;
    if (!file.flush()) {
        const int error = errno;
        const QString reason = WriteFailureReason(error, file.errorString());
        file.cancelWriting();
        throw ModelError(ResString(ReasonText::AnalysisFileNotWritten).arg(sFullFileName, reason));
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        throw ModelError(ResString(ReasonText::AnalysisFileNotWritten)
                             .arg(sFullFileName, WriteFailureReason(error, file.errorString())));
    }
}

// ---- Load -----------------------------------------------------------------------------------------

void Workflow::Load(const QString& sFullFileName) {
    QFile file;
    try {
        OpenForReading(file, sFullFileName);
    } catch (const ModelError& e) {
        throw ModelError(ResString(ReasonText::AnalysisFileNotOpened).arg(sFullFileName, e.Message()),
                         e.Number());
    }
    try {
        Load(file);
    } catch (const ModelError& e) {
        throw ModelError(ResString(ReasonText::AnalysisFile).arg(sFullFileName, e.Message()), e.Number());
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
    // A file is read and parsed in memory, hundreds of thousands of fields without a call into
    // the device each; the position then goes back to the end of the data.
    // A file's bytes are copied into huge pages: a mapping of the file would fault in every small
    // page of it, each fault dearer than the copy.
    const qint64 start = device.pos();
    QByteArray bytes;
    const char* data = nullptr;
    qint64 size = 0;
    std::optional<FileBytes> file;
    if (qobject_cast<QFileDevice*>(&device) && device.size() > start) {
        file.emplace(device, device.size() - start, LoadAhead::Settings().piece);
        ReadInData(*file);
        data = file->Data();
        size = file->Filled();
    } else {
        bytes = device.readAll();
        data = bytes.constData();
        size = bytes.size();
    }
    BinaryReader in(data, size);
    auto finish = [&] {
        file.reset();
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
    const int16_t mode = in.ReadInt16(FileField::WorkflowMode);
    CheckRange(mode, WorkflowModeAgents, WorkflowModeAgentsTasks, FieldText(FileField::WorkflowMode));
    SetMode(mode);
    state_.settings = std::make_shared<DBSetting>();
    state_.settings->ReadRecord(in);
    DBTitle = in.ReadCountedString(FileField::DatabaseTitle);
    state_.lastUpdate = in.ReadDouble(FileField::LastUpdate);
    if (!std::isfinite(state_.lastUpdate)) throw ModelError(ResString(ReasonText::LastUpdateNotNumber));
}

void Workflow::readAgents(BinaryReader& in) {
    state_.mapAvailableAgents = std::make_shared<AvailableAgentsMapping>();
    state_.mapAvailableAgents->SetFilter(state_.settings->AgentFilter);
    ReadRecords(
        in, FileField::FullAgentNameCount, FileField::FullAgentNames, 0,
        [&](int16_t, const NameRecord& record) { state_.mapAvailableAgents->AppendAgent(record.name); });

    newAgentContainers();
    ReadRecords(in, FileField::AgentCount, FileField::Agents, IconCount(&ApplicationInfo::NumOfAgentIcons),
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
    ReadRecords(in, FileField::TaskCount, FileField::Tasks, IconCount(&ApplicationInfo::NumOfTaskIcons),
                [&](int16_t i, const NameRecord& record) {
                    const int16_t k = mapTasks->AddTask(record.name);
                    // Steps name tasks by number: a second entry for a name would shift all later ones.
                    if (!mapTasks->NewTask())
                        throw ModelError(ResString(ReasonText::TaskRepeated).arg(i).arg(record.name));
                    mapTasks->LetTaskIconNumber(k, record.icon);
                    state_.availableTasks->Add(k, Key(k));
                    state_.selectedTasks->Add(k, Key(k));
                    state_.docsByTask.Create(k);
                });
}

void Workflow::readWorksteps(BinaryReader& in) {
    ReadRecords(in, FileField::WorkstepCount, FileField::Worksteps,
                IconCount(&ApplicationInfo::NumOfAgentTaskIcons), [&](int16_t, const NameRecord& record) {
                    const int16_t k = mapAgentsTasks->Add(record.name);
                    mapAgentsTasks->LetIconNumber(k, record.icon);
                    state_.docsByAgentTask.Create(k);
                });
}

void Workflow::readDocuments(BinaryReader& in) {
    state_.maxNumOfSteps = in.ReadCount(FileField::HighestLevel);
    const int16_t d = in.ReadCount(FileField::DocumentCount);
    if (d == 0) throw ModelError(ResString(ReasonText::NoDocument));
    const int u = state_.mapAvailableAgents ? state_.mapAvailableAgents->NumOfAgents() : 0;
    const int t = mapTasks ? mapTasks->NumOfTasks() : 0;
    const StepLimits limits{{state_.agentsPresent ? 1 : 0, state_.agentsPresent ? u : 0},
                            {state_.tasksPresent ? 1 : 0, state_.tasksPresent ? t : 0},
                            {0, state_.maxNumOfSteps}};
    state_.docs.reserve(static_cast<size_t>(d));
    // The documents and their graphs lie together in huge pages, as an import's do.
    DocumentLoad shared;
    shared.arena = std::make_shared<StepArena>();
    // A large file in memory has its documents found by their counts and read ahead by helpers;
    // those up to the first one that cannot be found so.
    std::optional<DocumentsAhead> ahead;
    const LoadAhead& settings = LoadAhead::Settings();
    if (const char* at = in.Position(); at && settings.helpers > 0 && d >= settings.from) {
        const char* end = at + in.Remaining();
        std::vector<const char*> starts;
        starts.reserve(static_cast<size_t>(d) + 1);
        starts.push_back(at);
        while (starts.size() <= static_cast<size_t>(d) && SkipDocument(at, end))
            starts.push_back(at);
        if (starts.size() > 1) ahead.emplace(std::move(starts), limits, settings);
    }
    for (int16_t i : OneTo(d)) {
        try {
            if (ahead && i <= ahead->Count()) {
                std::span<const Step> steps;
                if (DocumentPtr doc = ahead->Take(i - 1, steps)) {
                    in.Take(ahead->Start(i) - ahead->Start(i - 1));
                    // Selected already, and indexed by the numbers its helper put aside.
                    state_.docs.push_back(std::move(doc));
                    state_.docCursor = i;
                    for (const Step& step : steps)
                        registerStep(step.agent, step.task, i, true, false);
                    continue;
                }
                ahead.reset(); // the rest is read here
            }
            DocumentPtr doc = DocumentInfo::New(shared.arena);
            doc->Load(in, shared);
            CheckSteps(*doc->UpdatedBy, limits);
            state_.docs.push_back(std::move(doc));
            // Indexed while its steps are still in the caches.
            indexLoadedDocument(i);
        } catch (const ModelError& e) {
            throw ModelError(ResString(ReasonText::DocumentOf).arg(i).arg(d).arg(e.Message()));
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
