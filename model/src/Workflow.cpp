#include "model/Workflow.h"

#include "model/ADJList.h"
#include "model/ApplicationInfo.h"
#include "model/DateText.h"
#include "model/GetRegString.h"
#include "model/MainWindow.h"
#include "model/ModelError.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/OneTo.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"
#include "model/StepArena.h"
#include "model/StringHelpers.h"
#include "model/WSTask.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
constexpr int16_t kTrue = -1;
constexpr int kMaxCount = 32767;
// Distinct types shared between documents.
constexpr size_t kSharedTypes = 64;

QString Key(int16_t number) {
    return QString::number(number);
}

// The reader and the builder sleep in the kernel right away: a waiting thread that spins or yields
// first burns the CPU the other one needs, and each of them waits a thousand times an import.
void SleepWhile(std::atomic<uint32_t>& word, uint32_t seen) {
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void WakeOne(std::atomic<uint32_t>& word) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

quint32 PairKey(int16_t agent, int16_t task) {
    return (static_cast<quint32>(static_cast<quint16>(agent)) << 16) | static_cast<quint16>(task);
}

// The trace lines of a step in the making: "I" at once, "T" when it proves the twin of a step the
// graph holds already, or when the build fails before the step is kept.
class PendingStep {
  public:
    PendingStep() { TracePrint('I', WSTask::kTraceName); }
    ~PendingStep() {
        if (open_) TracePrint('T', WSTask::kTraceName);
    }
    PendingStep(const PendingStep&) = delete;
    PendingStep& operator=(const PendingStep&) = delete;
    void Drop() {
        if (open_) TracePrint('T', WSTask::kTraceName);
        open_ = false;
    }
    /// The step object now exists and writes its own release.
    void Taken() { open_ = false; }

  private:
    bool open_ = true;
};
} // namespace

/// What one import reads from every note: the field names (in UTF-8, as the library takes them) and
/// the default names, looked up once.
struct Workflow::Fields {
    QByteArray agent, task, number, predecessors, type, job, created, modified;
    QString defaultAgent, defaultTask, defaultType;
};

// Notes are read on the calling thread and their documents built on a thread of its own, up to a
// ring of notes behind: reading and building each take about half of an import. The builder takes
// the notes one by one in view order, so trace lines, numbers and documents come exactly as from
// one thread; the reader touches nothing the builder does, and the library's failure reports wait
// until the builder is done. Without a thread each note is built as soon as it is read.
class Workflow::ImportPipeline {
  public:
    ImportPipeline(Workflow& workflow, const Fields& fields) : workflow_(workflow), fields_(fields) {
        ring_.resize(kSlots);
        try {
            builder_ = std::thread([this] { build(); });
        } catch (const std::system_error&) {
            return;
        }
        if (workflow_.services_.notes) workflow_.services_.notes->HoldReports(true);
    }
    ~ImportPipeline() {
        try {
            Finish();
        } catch (...) {
            // Only after a failure of the reader, which is the one reported.
        }
    }
    ImportPipeline(const ImportPipeline&) = delete;
    ImportPipeline& operator=(const ImportPipeline&) = delete;

    /// The slot for the next note read.
    NoteFields& Next() {
        while (published_ - done_.load(std::memory_order_acquire) >= kSlots) {
            readerWaits_.store(true);
            const uint32_t done = done_.load();
            if (published_ - done >= kSlots) SleepWhile(done_, done);
            readerWaits_.store(false, std::memory_order_relaxed);
        }
        return ring_[published_ % kSlots];
    }
    /// The note from `Next` is read completely.
    void Publish() {
        if (!builder_.joinable()) {
            workflow_.addDocument(ring_[published_ % kSlots], fields_);
            // Built already: the slot is free again (a full ring would wait for nobody).
            done_.store(++published_, std::memory_order_relaxed);
            return;
        }
        ++published_;
        shared_.store(published_, std::memory_order_release);
        // A wake-up costs more than a note: the builder is woken once a batch.
        if (published_ % kBatch == 0) ring(bell_, builderWaits_);
    }
    /// The builder failed: reading on is wasted.
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    /// Waits until every note read is built; throws the builder's failure.
    void Finish() {
        if (finished_) return;
        finished_ = true;
        if (!builder_.joinable()) return;
        shared_.store(published_ | kEnd, std::memory_order_release);
        ring(bell_, builderWaits_);
        builder_.join();
        if (workflow_.services_.notes) workflow_.services_.notes->HoldReports(false);
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

  private:
    static constexpr uint32_t kSlots = 64;
    static constexpr uint32_t kBatch = 32;
    static constexpr uint32_t kEnd = 0x80000000u;

    // Moves `bell` on and wakes the thread that sleeps on it, if one does.
    static void ring(std::atomic<uint32_t>& bell, std::atomic<bool>& waits) {
        bell.fetch_add(1);
        if (waits.load()) WakeOne(bell);
    }

    void build() {
        uint32_t done = 0;
        for (;;) {
            const uint32_t shared = shared_.load(std::memory_order_acquire);
            const uint32_t ready = shared & ~kEnd;
            if (done == ready) {
                if (shared & kEnd) return;
                // Caught up: asleep until the reader has a batch, or is done.
                builderWaits_.store(true);
                const uint32_t bell = bell_.load();
                const uint32_t now = shared_.load();
                if (!(now & kEnd) && (now & ~kEnd) - done < kBatch) SleepWhile(bell_, bell);
                builderWaits_.store(false, std::memory_order_relaxed);
                continue;
            }
            while (done < ready) {
                if (!failed_.load(std::memory_order_relaxed)) {
                    try {
                        workflow_.addDocument(ring_[done % kSlots], fields_);
                    } catch (...) {
                        failure_ = std::current_exception();
                        failed_.store(true, std::memory_order_release);
                    }
                }
                done_.store(++done);
                if (done % kBatch == 0 && readerWaits_.load()) WakeOne(done_);
            }
            if (readerWaits_.load()) WakeOne(done_);
        }
    }

    Workflow& workflow_;
    const Fields& fields_;
    std::vector<NoteFields> ring_;
    uint32_t published_ = 0;          // the reader's count
    std::atomic<uint32_t> shared_{0}; // the count the builder sees, kEnd once reading is over
    std::atomic<uint32_t> done_{0};
    std::atomic<uint32_t> bell_{0}; // moves on with each batch the builder may take, and at the end
    std::atomic<bool> builderWaits_{false};
    std::atomic<bool> readerWaits_{false};
    std::atomic<bool> failed_{false};
    std::exception_ptr failure_; // the builder's, read once it is joined
    std::thread builder_;
    bool finished_ = false;
};

ImportServices ImportServices::OfProgram() {
    return {TheNotesAccess.get(), TheApplicationInfo.get(), TheMainWindow.get()};
}

Workflow::Workflow() : Workflow(ImportServices::OfProgram()) {}
Workflow::Workflow(ImportServices services) : services_(services) {
    trace_.emplace("Workflow");
}

Workflow::~Workflow() {
    // The trace log shows the content go first, then the workflow, then its mappings.
    const std::shared_ptr<TaskMapping> tasks = std::move(state_.mapTasks);
    const std::shared_ptr<Mapping> agentsTasks = std::move(state_.mapAgentsTasks);
    const std::shared_ptr<AgentMapping> agents = std::move(state_.mapAgents);
    { State content = std::move(state_); }
    trace_.reset();
}

QString Workflow::JoinAgentTask(const QString& agent, const QString& task) {
    return agent + QStringLiteral("\r\n") + task;
}

int16_t Workflow::AgentFilter() const {
    return state_.settings ? state_.settings->AgentFilter : int16_t(AgentFilterAsk);
}

int16_t Workflow::Mode() const {
    if (state_.agentsPresent && state_.tasksPresent) return WorkflowModeAgentsTasks;
    return state_.agentsPresent ? int16_t(WorkflowModeAgents) : int16_t(WorkflowModeTasks);
}

void Workflow::SetMode(int16_t nNew) {
    state_.agentsPresent = nNew == WorkflowModeAgentsTasks || nNew == WorkflowModeAgents;
    state_.tasksPresent = nNew == WorkflowModeAgentsTasks || nNew == WorkflowModeTasks;
}

void Workflow::logFailure(const QString& what) {
    importFailure_ = what;
    if (TheDebug) TheDebug->myLog(QStringLiteral("Workflow: ") + what);
}

// ---- Containers and registration ------------------------------------------------------------------

void Workflow::clearLookups() {
    state_.agentOfFullName.clear();
    state_.agentTaskOfPair.Clear();
    state_.agentNameOfFull.clear();
}

void Workflow::newAgentContainers() {
    state_.availableAgents = std::make_shared<ItemList>();
    state_.selectedAgents = std::make_shared<ItemList>();
    state_.docsByAgent.Clear();
    mapAgents = std::make_shared<AgentMapping>();
    state_.docsByAgentTask.Clear();
    if (state_.tasksPresent) mapAgentsTasks = std::make_shared<Mapping>();
    clearLookups();
}

void Workflow::newTaskContainers() {
    state_.availableTasks = std::make_shared<ItemList>();
    state_.selectedTasks = std::make_shared<ItemList>();
    state_.docsByTask.Clear();
}

void Workflow::compactMappings() {
    if (state_.mapAvailableAgents) state_.mapAvailableAgents->Compact();
    if (mapAgents) mapAgents->Compact();
    if (mapTasks) mapTasks->Compact();
    if (mapAgentsTasks) mapAgentsTasks->Compact();
}

int16_t Workflow::agentNumberOf(int16_t fullNumber) const {
    if (!mapAgents || !state_.mapAvailableAgents || fullNumber < 1) return 0;
    auto slot = static_cast<size_t>(fullNumber);
    if (slot < state_.agentOfFullName.size() && state_.agentOfFullName[slot] != 0)
        return state_.agentOfFullName[slot];
    int16_t number = mapAgents->GetAgentNumber(state_.mapAvailableAgents->GetAgentName(fullNumber));
    if (number != 0) {
        if (slot >= state_.agentOfFullName.size()) state_.agentOfFullName.resize(slot + 1, 0);
        state_.agentOfFullName[slot] = number;
    }
    return number;
}

int16_t Workflow::agentTaskNumberOf(int16_t agent, int16_t task) const {
    if (!mapAgentsTasks || !mapAgents || !mapTasks) return 0;
    const quint32 key = PairKey(agent, task);
    if (int16_t known = state_.agentTaskOfPair.Find(key)) return known;
    int16_t number =
        mapAgentsTasks->GetNumber(JoinAgentTask(mapAgents->GetAgentName(agent), mapTasks->GetTaskName(task)));
    if (number != 0) state_.agentTaskOfPair.Add(key, number);
    return number;
}

int16_t Workflow::registerAgent(int16_t fullNumber, int16_t doc) {
    int16_t number = agentNumberOf(fullNumber);
    if (number == 0) {
        number = mapAgents->AddAgent(state_.mapAvailableAgents->GetAgentName(fullNumber));
        if (static_cast<size_t>(fullNumber) >= state_.agentOfFullName.size())
            state_.agentOfFullName.resize(static_cast<size_t>(fullNumber) + 1, 0);
        state_.agentOfFullName[static_cast<size_t>(fullNumber)] = number;
    }
    if (state_.docsByAgent.ListedLast(number, doc)) return number;
    if (!state_.docsByAgent.Has(number)) {
        state_.availableAgents->Add(number, Key(number));
        state_.selectedAgents->Add(number, Key(number));
    }
    state_.docsByAgent.AddDoc(number, doc);
    return number;
}

void Workflow::registerTask(int16_t task, int16_t doc) {
    // A task first met in a predecessor reference is in mapTasks but not yet here: the index
    // entry, not the mapping's new-name flag, tells whether it is registered.
    if (state_.docsByTask.ListedLast(task, doc)) return;
    if (!state_.docsByTask.Has(task)) {
        state_.availableTasks->Add(task, Key(task));
        state_.selectedTasks->Add(task, Key(task));
    }
    state_.docsByTask.AddDoc(task, doc);
}

void Workflow::registerAgentTask(int16_t agent, int16_t task, int16_t fullAgent, const QStringView* taskText,
                                 int16_t doc) {
    const quint32 key = PairKey(agent, task);
    int16_t number = state_.agentTaskOfPair.Find(key);
    if (number == 0) {
        QString agentName;
        if (fullAgent > 0) {
            // An agent meets every task it works on: its name is built once.
            auto slot = static_cast<size_t>(fullAgent);
            if (slot >= state_.agentNameOfFull.size()) state_.agentNameOfFull.resize(slot + 1);
            QString& known = state_.agentNameOfFull[slot];
            if (known.isNull()) known = state_.mapAvailableAgents->GetAgentName(fullAgent);
            agentName = known;
        } else {
            agentName = fullAgent != 0 ? state_.mapAvailableAgents->GetAgentName(fullAgent)
                                       : mapAgents->GetAgentName(agent);
        }
        QString taskName = taskText ? taskText->toString() : mapTasks->GetTaskName(task);
        number = mapAgentsTasks->Add(JoinAgentTask(agentName, taskName));
        state_.agentTaskOfPair.Add(key, number);
    }
    state_.docsByAgentTask.AddDoc(number, doc);
}

void Workflow::registerVertex(const WSTask& v, int16_t docNumber, bool withTasks, bool rebuild) {
    registerStep(v.AgentNumber, v.TaskNumber, docNumber, withTasks, rebuild);
}

void Workflow::registerStep(int16_t fullAgent, int16_t task, int16_t docNumber, bool withTasks,
                            bool rebuild) {
    int16_t agent = 0;
    if (state_.agentsPresent) agent = registerAgent(fullAgent, docNumber);
    if (state_.tasksPresent && withTasks) registerTask(task, docNumber);
    if (state_.agentsPresent && state_.tasksPresent)
        registerAgentTask(agent, task, rebuild ? int16_t(0) : fullAgent, nullptr, docNumber);
}

void Workflow::RegisterDocSteps(const ADJList& graph, int16_t docNumber, bool withTasks, bool rebuild) {
    for (int16_t i : OneTo(graph.NumOfTasks()))
        registerVertex(graph.Step(i), docNumber, withTasks, rebuild);
}

// ---- Import ---------------------------------------------------------------------------------------

bool Workflow::Read() {
    state_.docs.clear();
    state_.maxNumOfSteps = 0;
    state_.lastUpdate = 0.0;
    state_.tasksFromSelection = false;
    importFailure_.clear();
    state_.fullAgentOfText.Clear();
    state_.taskOfText.Clear();
    if (!state_.settings) {
        logFailure(ResString(ReasonText::NoSettings));
        return false;
    }
    state_.agentsPresent = !state_.settings->AgentField.isEmpty();
    state_.tasksPresent = !state_.settings->TaskField.isEmpty();
    mapAgentsTasks.reset();
    if (state_.agentsPresent) {
        state_.mapAvailableAgents = std::make_shared<AvailableAgentsMapping>();
        state_.mapAvailableAgents->SetFilter(state_.settings->AgentFilter);
        newAgentContainers();
    } else {
        state_.mapAvailableAgents.reset();
        mapAgents.reset();
        state_.availableAgents.reset();
        state_.selectedAgents.reset();
        state_.docsByAgent.Clear();
        state_.docsByAgentTask.Clear();
        clearLookups();
    }
    if (state_.tasksPresent) {
        mapTasks = std::make_shared<TaskMapping>();
        newTaskContainers();
    } else {
        mapTasks.reset();
        state_.availableTasks.reset();
        state_.selectedTasks.reset();
        state_.docsByTask.Clear();
    }
    return Append();
}

bool Workflow::Append() {
    NotesAccess* notes = services_.notes;
    if (!notes || !state_.settings) {
        logFailure(ResString(ReasonText::NoLibraryOrSettings));
        return false;
    }
    const int bindingFailures = notes->BindingFailures();
    std::unique_ptr<ProgressWindow> progress;
    try {
        if (notes->nViewReadEntries(state_.settings->Key) != kTrue) {
            // Without rows read, the cursor calls would walk whatever an earlier read left.
            logFailure(ResString(ReasonText::KeyNotRead)
                           .arg(DisplayText(state_.settings->Key), notes->sErrorText()));
            return false;
        }
        notes->nGoTopOfView();

        const Fields fields{state_.settings->AgentField.toUtf8(),
                            state_.settings->TaskField.toUtf8(),
                            state_.settings->NumberField.toUtf8(),
                            state_.settings->PredecessorsField.toUtf8(),
                            state_.settings->TypeField.toUtf8(),
                            state_.settings->JobField.toUtf8(),
                            state_.settings->CreatedField.toUtf8(),
                            state_.settings->ModifiedField.toUtf8(),
                            services_.info ? services_.info->DefaultAgentName()
                                           : QStringLiteral("[Bearbeiter]"),
                            services_.info ? services_.info->DefaultTaskName() : QStringLiteral("[Aufgabe]"),
                            GetRegString(RegApplication, RegSectionApplicationInfo,
                                         QStringLiteral("DefaultTypeName"), QStringLiteral("[Typ]"))};

        // Room for the most a view can give, taken page by page as it fills: the list never moves
        // while it grows, and is cut to size at the end.
        state_.docs.reserve(kMaxCount);

        if (services_.window) progress = services_.window->NewProgressWindow();
        if (progress) {
            progress->SetDocuments(0);
            progress->Show();
        }

        // From here on the documents are the builder's: the reader counts its own.
        size_t documents = state_.docs.size();
        ImportPipeline pipeline(*this, fields);
        try {
            while (notes->nEndOfView() == 0 && !pipeline.Failed()) {
                if (notes->nNextNoteOpen() == kTrue) {
                    if (documents >= kMaxCount)
                        throw ModelError(ResString(ReasonText::ViewTooLarge).arg(kMaxCount));
                    NoteFields& note = pipeline.Next();
                    note.docNumber = static_cast<int16_t>(documents + 1);
                    readStepFields(note, fields);
                    if (note.withGraph) {
                        ++documents;
                        if (progress) {
                            progress->SetDocuments(note.docNumber);
                            progress->Repaint();
                        }
                        readDocumentFields(note, fields);
                    }
                    pipeline.Publish();
                    notes->nNoteClose();
                } else if (notes->nIsCategory() == 0) {
                    // Only category rows are meant to be passed over; a document that cannot be
                    // opened would be missing from the workflow without a word.
                    throw ModelError(ResString(ReasonText::NoteNotOpened)
                                         .arg(notes->nGetNoteID())
                                         .arg(notes->sErrorText()));
                }
                // A move that fails ends the walk even if the library never reports the end.
                if (notes->nSkip(1) != kTrue) break;
            }
        } catch (...) {
            // The notes read before are built first; a failure among them came first.
            pipeline.Finish();
            throw;
        }
        pipeline.Finish();
        if (progress) progress->Unload();

        if (notes->BindingFailures() != bindingFailures) {
            logFailure(ResString(ReasonText::LibraryIncomplete).arg(notes->sErrorText()));
            return false;
        }
        if (state_.docs.empty()) {
            logFailure(ResString(ReasonText::ViewWithoutSteps));
            return false;
        }
        state_.docs.shrink_to_fit();
    } catch (const std::exception& e) {
        if (progress) progress->Unload();
        logFailure(ResString(ReasonText::ImportOfDocument)
                       .arg(state_.docs.size() + 1)
                       .arg(QString::fromUtf8(e.what())));
        return false;
    }
    releaseBuildBuffers();
    compactMappings();
    return true;
}

void Workflow::readStepFields(NoteFields& note, const Fields& fields) {
    NotesAccess& notes = *services_.notes;
    const QByteArray* names[4] = {&fields.agent, &fields.task, &fields.number, &fields.predecessors};
    for (int f = 0; f < 4; ++f) {
        std::vector<QStringView>& list = note.lists[f];
        list.clear();
        if (!notes.FieldIsPresent(*names[f])) continue;
        notes.ReadTextField(*names[f], note.texts[f]);
        if (!note.texts[f].isEmpty()) GetTokenViews(note.texts[f], u";", list);
    }
    // The builder looks every agent and task name up: the hashes are taken here, where the texts
    // were just read.
    for (int f = 0; f < 2; ++f) {
        note.hashes[f].resize(note.lists[f].size());
        for (size_t i = 0; i < note.lists[f].size(); ++i)
            note.hashes[f][i] = TextNumbers::Hash(note.lists[f][i]);
    }
    note.withGraph = std::max(NumOfArrayElements(note.lists[0]), NumOfArrayElements(note.lists[1])) > 0;
}

void Workflow::readDocumentFields(NoteFields& note, const Fields& fields) {
    NotesAccess& notes = *services_.notes;
    note.typeRead = notes.FieldIsPresent(fields.type);
    if (note.typeRead) notes.ReadTextField(fields.type, note.type);
    note.jobRead = notes.FieldIsPresent(fields.job);
    if (note.jobRead) notes.ReadTextField(fields.job, note.job);
    note.createdRead = notes.FieldIsPresent(fields.created);
    if (note.createdRead) note.created = notes.TimeDateField(fields.created);
    note.modifiedRead = notes.FieldIsPresent(fields.modified);
    if (note.modifiedRead) note.modified = notes.TimeDateField(fields.modified);
    note.noteId = notes.nGetNoteID();
}

void Workflow::addDocument(const NoteFields& note, const Fields& fields) {
    Built built = BuildDocGraph(note.docNumber, note, fields);
    state_.maxNumOfSteps = std::max(state_.maxNumOfSteps, built.steps);
    if (!built.graph) return;
    DocumentPtr doc = DocumentInfo::New(buffers_.stepArena);
    doc->UpdatedBy = std::move(built.graph);
    DocumentInfo& info = *doc;
    state_.docs.push_back(std::move(doc));
    if (note.typeRead) info.WFType = sharedType(note.type);
    if (info.WFType.isEmpty()) info.WFType = fields.defaultType;
    // A copy at its own size: the read buffer keeps the room of the longest job text so far.
    if (note.jobRead) info.WFJob = QString(note.job.constData(), note.job.size());
    if (info.WFJob.isEmpty()) info.WFJob = Key(note.docNumber);
    if (note.createdRead) {
        info.SetCreated(note.created);
        state_.lastUpdate = std::max(state_.lastUpdate, info.Created());
    }
    if (note.modifiedRead) {
        info.SetModified(note.modified);
        state_.lastUpdate = std::max(state_.lastUpdate, info.Modified());
    }
    info.ID = note.noteId;
    info.Selected = true;
}

QString Workflow::sharedType(const QString& text) {
    // Documents share a handful of types: one string per type instead of one per document.
    for (const QString& known : buffers_.types)
        if (known == text) return known;
    QString type(text.constData(), text.size()); // a copy of its own size, not of the buffer's
    if (buffers_.types.size() < kSharedTypes) buffers_.types.push_back(type);
    return type;
}

void Workflow::releaseBuildBuffers() {
    buffers_ = BuildBuffers();
}

int16_t Workflow::nameNumber(QStringView text, bool agent) {
    const uint64_t hash = TextNumbers::Hash(text);
    return agent ? fullAgentNumber(text, hash) : taskNumber(text, hash);
}

int16_t Workflow::entryNumber(const NoteFields& note, int list, int i, const QString& defaultName,
                              QStringView& text) {
    const auto& entries = note.lists[list];
    const auto at = static_cast<size_t>(i - 1);
    uint64_t hash = 0;
    if (at < entries.size() && !entries[at].isEmpty()) {
        text = entries[at];
        hash = note.hashes[list][at];
    } else {
        text = defaultName;
        hash = TextNumbers::Hash(text);
    }
    return list == 0 ? fullAgentNumber(text, hash) : taskNumber(text, hash);
}

Workflow::Built Workflow::BuildDocGraph(int16_t docNumber, const NoteFields& note, const Fields& fields) {
    // The entries are views into the note's field texts, which stay until the note is built.
    const std::vector<QStringView>& agents = note.lists[0];
    const std::vector<QStringView>& tasks = note.lists[1];
    const std::vector<QStringView>& numbers = note.lists[2];
    const std::vector<QStringView>& predecessors = note.lists[3];
    const int agentCount = NumOfArrayElements(agents);
    const int taskCount = NumOfArrayElements(tasks);
    int numberCount = NumOfArrayElements(numbers);
    int predecessorCount = NumOfArrayElements(predecessors);

    Built built;
    const int n = std::max(agentCount, taskCount);
    if (n <= 0) return built;
    // Step numbers and predecessors count only together, and only with one entry per step.
    if (numberCount != n || predecessorCount != n) numberCount = predecessorCount = 0;

    // Room for every step, so the graph is built in place; steps only references make come on their
    // own.
    if (!buffers_.stepArena) buffers_.stepArena = std::make_shared<StepArena>();
    auto graph = ADJList::MakeShared(buffers_.stepArena);
    graph->Reserve(static_cast<int16_t>(n));

    int16_t previous = 0;
    std::vector<QStringView>& references = buffers_.references;
    std::vector<int16_t>& fromReferences = buffers_.fromReferences; // vertices only references made
    fromReferences.clear();
    buffers_.known.clear();
    for (int i = 1; i <= n; ++i) {
        // The step is made before its names are looked up (a new name writes its own trace line);
        // the object itself only once the step proves new.
        PendingStep pending;
        int16_t fullAgent = 0;
        int16_t task = 0;
        QStringView text, taskText;
        if (state_.agentsPresent) {
            fullAgent = entryNumber(note, 0, i, fields.defaultAgent, text);
            const int16_t agent = registerAgent(fullAgent, docNumber);
            if (state_.tasksPresent) {
                task = entryNumber(note, 1, i, fields.defaultTask, taskText);
                registerTask(task, docNumber);
                registerAgentTask(agent, task, fullAgent, &taskText, docNumber);
            }
        } else if (state_.tasksPresent) {
            task = entryNumber(note, 1, i, fields.defaultTask, taskText);
            registerTask(task, docNumber);
        }
        const int16_t number =
            i > numberCount ? static_cast<int16_t>(i) : LenientInt16(numbers[static_cast<size_t>(i - 1)]);
        buffers_.known.push_back({text, taskText, fullAgent, task, number});
        int16_t vertex = graph->GetNumber(fullAgent, task, number);
        if (vertex != 0) {
            pending.Drop(); // an identical step is the vertex there already
        } else {
            std::shared_ptr<WSTask> step = graph->NewStep(TraceToken::Announced{});
            pending.Taken();
            step->AgentNumber = fullAgent;
            step->TaskNumber = task;
            step->Number = number;
            vertex = graph->InsertVertex(std::move(step));
        }
        if (i > predecessorCount) {
            if (previous != 0) graph->InsertEdge(previous, vertex);
            previous = vertex;
            continue;
        }
        GetTokenViews(predecessors[static_cast<size_t>(i - 1)], u"|", references);
        for (QStringView reference : references) {
            std::optional<StepNumbers> from = ParsePredecessor(reference, fields);
            if (!from) continue;
            // A step not in the document becomes a vertex of its own.
            int16_t found = graph->GetNumber(from->agent, from->task, from->number);
            if (found == 0) {
                std::shared_ptr<WSTask> missing = graph->NewStep();
                missing->AgentNumber = from->agent;
                missing->TaskNumber = from->task;
                missing->Number = from->number;
                found = graph->InsertVertex(std::move(missing));
                fromReferences.push_back(found);
            }
            graph->InsertEdge(found, vertex);
        }
    }
    graph->Compact();
    built.steps = graph->AssignWorkSteps();
    // Every step registered itself as it was made; what references alone made is registered now.
    for (int16_t v : fromReferences)
        registerVertex(graph->Step(v), docNumber, true, false);
    built.graph = std::move(graph);
    return built;
}

int16_t Workflow::fullAgentNumber(QStringView name, uint64_t hash) {
    if (int16_t number = state_.fullAgentOfText.Find(name, hash)) return number;
    int16_t number = state_.mapAvailableAgents->AddAgent(name.toString());
    state_.fullAgentOfText.Add(name, number);
    return number;
}

int16_t Workflow::taskNumber(QStringView name, uint64_t hash) {
    if (int16_t number = state_.taskOfText.Find(name, hash)) return number;
    int16_t number = mapTasks->AddTask(name.toString());
    state_.taskOfText.Add(name, number);
    return number;
}

namespace {
bool Same(QStringView a, QStringView b) {
    return a.size() == b.size() && SameCharacters(a.utf16(), b.utf16(), static_cast<size_t>(a.size()));
}
} // namespace

std::optional<Workflow::StepNumbers> Workflow::ParsePredecessor(QStringView reference, const Fields& fields) {
    if (reference.isEmpty()) return std::nullopt;
    QStringView agent, task, number;
    const QStringView text = reference;
    qsizetype p = FindChar(text, u'!');
    if (p >= 0) {
        agent = text.left(p);
        QStringView rest = text.mid(p + 1);
        qsizetype q = FindChar(rest, u'!');
        if (q >= 0) {
            task = rest.left(q);
            number = rest.mid(q + 1);
        }
    }
    // Blanks around the parts belong to the separators, not to the names: "A ! X ! 10" names A/X.
    agent = TrimBlanks(agent);
    task = TrimBlanks(task);
    number = TrimBlanks(number);
    if (number.isEmpty() || (agent.isEmpty() && task.isEmpty())) return std::nullopt;
    if (agent.isEmpty()) agent = fields.defaultAgent;
    if (task.isEmpty()) task = fields.defaultTask;

    StepNumbers step;
    step.number = LenientInt16(number);
    // References mostly name a step of their own document met just before: its names are known.
    for (auto known = buffers_.known.rbegin(); known != buffers_.known.rend(); ++known)
        if (known->number == step.number && (!state_.agentsPresent || Same(known->agent, agent)) &&
            (!state_.tasksPresent || Same(known->task, task))) {
            step.agent = known->agentNumber;
            step.task = known->taskNumber;
            return step;
        }
    if (state_.agentsPresent) step.agent = nameNumber(agent, true);
    if (state_.tasksPresent) step.task = nameNumber(task, false);
    return step;
}

void Workflow::Delete() {
    state_.docs.clear();
}

// ---- Selection and filter -------------------------------------------------------------------------

void Workflow::markAll(bool selected) {
    for (auto& doc : state_.docs)
        doc->Selected = selected;
}

void Workflow::SetSelectedAgents(ItemListPtr NewAgents) {
    if (!NewAgents) return;
    state_.selectedAgents = std::move(NewAgents);
    state_.selectedTasks = state_.availableTasks;
    markAll(false);
    for (int16_t agent : *state_.selectedAgents)
        if (const DocIndex::List* docs = state_.docsByAgent.Find(agent))
            for (int16_t d : *docs)
                state_.docs[static_cast<size_t>(d - 1)]->Selected = true;
}

void Workflow::SetSelectedTasks(ItemListPtr NewTasks) {
    if (!NewTasks) return;
    state_.selectedTasks = std::move(NewTasks);
    state_.selectedAgents = state_.availableAgents;
    markAll(false);
    for (int16_t task : *state_.selectedTasks)
        if (const DocIndex::List* docs = state_.docsByTask.Find(task))
            for (int16_t d : *docs)
                state_.docs[static_cast<size_t>(d - 1)]->Selected = true;
}

void Workflow::SetSelectedDocs(const DocList* colDocs) {
    if (!colDocs) return;
    markAll(false);
    for (const auto& label : *colDocs)
        if (label && label->DocNumber >= 1 && label->DocNumber <= NumOfDocs())
            state_.docs[static_cast<size_t>(label->DocNumber - 1)]->Selected = true;

    // Task numbers stay (mapTasks is kept); agents and combinations are numbered afresh.
    if (state_.agentsPresent) newAgentContainers();
    if (state_.tasksPresent) newTaskContainers();
    state_.tasksFromSelection = true;
    for (int16_t i : OneTo(NumOfDocs())) {
        const DocumentInfo& doc = *state_.docs[static_cast<size_t>(i - 1)];
        if (!doc.Selected) continue;
        state_.docCursor = i;
        if (doc.UpdatedBy) RegisterDocSteps(*doc.UpdatedBy, i, true);
    }
    if (mapAgents) mapAgents->Compact();
    if (mapAgentsTasks) mapAgentsTasks->Compact();
}

void Workflow::SetAgentFilter(int16_t nNewFilter) {
    if (!state_.settings || nNewFilter == state_.settings->AgentFilter) return;
    state_.settings->AgentFilter = nNewFilter;
    // Without agents there is nothing to cut; before the import nothing to renumber.
    if (state_.docs.empty() || !state_.agentsPresent || !state_.mapAvailableAgents) return;

    newAgentContainers();
    state_.mapAvailableAgents->SetFilter(nNewFilter);
    for (int16_t k : OneTo(state_.mapAvailableAgents->NumOfAgents())) {
        int16_t number = mapAgents->AddAgent(state_.mapAvailableAgents->GetAgentName(k));
        if (!state_.docsByAgent.Has(number)) {
            state_.availableAgents->Add(number, Key(number));
            state_.selectedAgents->Add(number, Key(number));
            state_.docsByAgent.Create(number);
        }
    }
    // Every document is selected again, so task containers left from a selection of documents
    // would miss the others: rebuild them over all documents (task numbers do not change).
    const bool rebuildTasks = state_.tasksPresent && state_.tasksFromSelection;
    if (rebuildTasks) {
        newTaskContainers();
        state_.tasksFromSelection = false;
    }
    for (int16_t i : OneTo(NumOfDocs())) {
        DocumentInfo& doc = *state_.docs[static_cast<size_t>(i - 1)];
        doc.Selected = true;
        state_.docCursor = i;
        if (doc.UpdatedBy) RegisterDocSteps(*doc.UpdatedBy, i, rebuildTasks, true);
    }
    mapAgents->Compact();
    if (mapAgentsTasks) mapAgentsTasks->Compact();
}

Workflow::ItemList Workflow::AvailableAgentsTasks() const {
    ItemList numbers;
    if (mapAgentsTasks)
        for (int16_t k : OneTo(mapAgentsTasks->NumOfNames()))
            numbers.Add(k, Key(k));
    return numbers;
}

Workflow::DocList Workflow::AvailableDocs() const {
    DocList labels;
    for (int16_t i : OneTo(NumOfDocs())) {
        auto label = std::make_shared<DocIdentifier>();
        label->DocType = DocType(i);
        label->DocJob = DocJob(i);
        label->DocCreated = DocCreated(i);
        label->DocNumber = i;
        labels.Add(label, Key(i));
    }
    return labels;
}

// ---- Document index queries -----------------------------------------------------------------------

int16_t Workflow::count(const DocIndex& index, int16_t item) {
    const DocIndex::List* docs = index.Find(item);
    return docs ? static_cast<int16_t>(docs->size()) : int16_t(0);
}

int16_t Workflow::at(const DocIndex& index, int16_t item, int16_t position) {
    const DocIndex::List* docs = index.Find(item);
    if (!docs || position < 1 || static_cast<size_t>(position) > docs->size()) return 0;
    return (*docs)[static_cast<size_t>(position - 1)];
}

bool Workflow::listed(const DocIndex& index, int16_t item, int16_t doc) {
    const DocIndex::List* docs = index.Find(item);
    return docs && std::binary_search(docs->begin(), docs->end(), doc);
}

// ---- Cursors and step queries ---------------------------------------------------------------------

void Workflow::ResetPointers() {
    ResetDocPointer();
    ResetWFStepPointer();
}

void Workflow::ResetDocPointer() {
    state_.docCursor = 1;
    if (!DocSelected(1)) NextDoc();
}

int16_t Workflow::SetDocPointer(int16_t nPosition, bool bIgnoreSelection) {
    if (nPosition < 1 || nPosition > NumOfDocs())
        state_.docCursor = 0;
    else
        state_.docCursor = bIgnoreSelection || DocSelected(nPosition) ? nPosition : int16_t(0);
    return static_cast<int16_t>(state_.docCursor);
}

void Workflow::NextDoc() {
    if (state_.docCursor > NumOfDocs()) return;
    do
        ++state_.docCursor;
    while (state_.docCursor <= NumOfDocs() && !DocSelected(static_cast<int16_t>(state_.docCursor)));
}

void Workflow::NextWFStep() {
    if (stepCursor_ <= state_.maxNumOfSteps) ++stepCursor_;
}

bool Workflow::SetWFStepPointer(int16_t nVal) {
    stepCursor_ = nVal;
    return nVal <= state_.maxNumOfSteps;
}

const DocumentInfo* Workflow::Document(int16_t doc) const {
    return doc >= 1 && doc <= NumOfDocs() ? state_.docs[static_cast<size_t>(doc - 1)].get() : nullptr;
}

QString Workflow::DocType(int16_t doc) const {
    const DocumentInfo* d = Document(doc);
    return d ? d->WFType : QString();
}

QString Workflow::DocJob(int16_t doc) const {
    const DocumentInfo* d = Document(doc);
    return d ? d->WFJob : QString();
}

QString Workflow::DocCreated(int16_t doc) const {
    const DocumentInfo* d = Document(doc);
    return d ? DateToText(d->Created()) : QString();
}

QString Workflow::DocModified(int16_t doc) const {
    const DocumentInfo* d = Document(doc);
    return d ? DateToText(d->Modified()) : QString();
}

int32_t Workflow::DocID(int16_t doc) const {
    const DocumentInfo* d = Document(doc);
    return d ? d->ID : 0;
}

bool Workflow::DocSelected(int16_t doc) const {
    const DocumentInfo* d = Document(doc);
    return d && d->Selected;
}

std::shared_ptr<TaskInfo> Workflow::MakeTaskInfo(const WSTask& w) const {
    auto info = std::make_shared<TaskInfo>();
    info->TaskNumber = w.TaskNumber;
    info->WorkStep = w.WorkStep;
    info->ID = w.GetTaskID();
    if (state_.agentsPresent) {
        // A step whose agent is unknown to the current mapping (its document lies outside a
        // selection the mapping was rebuilt from) answers 0 rather than failing.
        info->AgentNumber = agentNumberOf(w.AgentNumber);
        if (state_.tasksPresent) info->AgentTaskNumber = agentTaskNumberOf(info->AgentNumber, w.TaskNumber);
    }
    return info;
}

StepInfo Workflow::stepInfo(const WSTask& w, int16_t vertex) const {
    StepInfo info;
    info.TaskNumber = w.TaskNumber;
    info.WorkStep = w.WorkStep;
    info.Vertex = vertex;
    if (state_.agentsPresent) {
        info.AgentNumber = agentNumberOf(w.AgentNumber);
        if (state_.tasksPresent) info.AgentTaskNumber = agentTaskNumberOf(info.AgentNumber, w.TaskNumber);
    }
    return info;
}

void Workflow::StepsAt(int16_t doc, int16_t level, std::vector<StepInfo>& steps) const {
    steps.clear();
    const DocumentInfo* d = Document(doc);
    if (!d || !d->UpdatedBy) return;
    const ADJList& graph = *d->UpdatedBy;
    for (int16_t v : OneTo(graph.NumOfTasks()))
        if (const WSTask& step = graph.Step(v); step.WorkStep == level) steps.push_back(stepInfo(step, v));
}

void Workflow::AllStepsOf(int16_t doc, std::vector<StepInfo>& steps) const {
    steps.clear();
    const DocumentInfo* d = Document(doc);
    if (!d || !d->UpdatedBy) return;
    const ADJList& graph = *d->UpdatedBy;
    for (int16_t v : OneTo(graph.NumOfTasks()))
        steps.push_back(stepInfo(graph.Step(v), v));
}

int Workflow::DocsWithoutFirstStep() const {
    int count = 0;
    for (const DocumentPtr& d : state_.docs) {
        if (!d || !d->UpdatedBy || d->UpdatedBy->NumOfTasks() == 0) continue;
        const ADJList& graph = *d->UpdatedBy;
        bool first = false;
        for (int16_t v : OneTo(graph.NumOfTasks()))
            if (graph.Step(v).WorkStep == 1) {
                first = true;
                break;
            }
        if (!first) ++count;
    }
    return count;
}

void Workflow::CountSteps(int16_t doc, StepCounts& counts) const {
    const DocumentInfo* d = Document(doc);
    if (!d || !d->UpdatedBy) return;
    auto add = [](std::vector<int32_t>& list, int16_t number) {
        const auto at = static_cast<size_t>(std::max<int16_t>(number, 0));
        if (at >= list.size()) list.resize(at + 1, 0);
        ++list[at];
    };
    const ADJList& graph = *d->UpdatedBy;
    for (int16_t v : OneTo(graph.NumOfTasks())) {
        const StepInfo step = stepInfo(graph.Step(v), v);
        add(counts.agents, step.AgentNumber);
        add(counts.tasks, step.TaskNumber);
        add(counts.agentTasks, step.AgentTaskNumber);
    }
}

Workflow::TaskInfoList Workflow::taskInfos(const QList<std::shared_ptr<WSTask>>& steps) const {
    TaskInfoList infos;
    int16_t k = 0;
    for (const auto& step : steps)
        infos.Add(MakeTaskInfo(*step), Key(++k));
    return infos;
}

Workflow::TaskInfoList Workflow::TaskInfosAt(int16_t doc, int16_t level) const {
    TaskInfoList infos;
    const DocumentInfo* d = Document(doc);
    if (!d || !d->UpdatedBy) return infos;
    int16_t k = 0;
    for (const auto& step : d->UpdatedBy->GetVertexAtStep(level))
        infos.Add(MakeTaskInfo(*step), Key(++k));
    return infos;
}

Workflow::TaskInfoList Workflow::AllTaskInfosOf(int16_t doc) const {
    TaskInfoList infos;
    const DocumentInfo* d = Document(doc);
    if (!d || !d->UpdatedBy) return infos;
    int16_t k = 0;
    for (const auto& step : d->UpdatedBy->GetAllVertexes())
        infos.Add(MakeTaskInfo(*step), Key(++k));
    return infos;
}

Workflow::TaskInfoList Workflow::NextTaskInfosOf(int16_t doc, const TaskInfo& v) const {
    const DocumentInfo* d = Document(doc);
    return d && d->UpdatedBy ? taskInfos(d->UpdatedBy->GetAdj(v.ID)) : TaskInfoList();
}

Workflow::TaskInfoList Workflow::PrevTaskInfosOf(int16_t doc, const TaskInfo& v) const {
    const DocumentInfo* d = Document(doc);
    return d && d->UpdatedBy ? taskInfos(d->UpdatedBy->GetInc(v.ID)) : TaskInfoList();
}
