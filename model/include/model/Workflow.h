#pragma once

#include "model/AgentMapping.h"
#include "model/AvailableAgentsMapping.h"
#include "model/Collection.h"
#include "model/DBSetting.h"
#include "model/DocIdentifier.h"
#include "model/DocIndex.h"
#include "model/DocumentInfo.h"
#include "model/Mapping.h"
#include "model/PairNumbers.h"
#include "model/StepInfo.h"
#include "model/TaskInfo.h"
#include "model/TaskMapping.h"
#include "model/TextNumbers.h"
#include "model/TraceToken.h"

#include <QHash>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class ADJList;
class ApplicationInfo;
class BinaryReader;
class MainWindow;
class NotesAccess;
class StepArena;
class WSTask;

/// What an import uses of the program; the workflow owns none of it. Without the access library
/// there is no import; without program settings the default names are "[Bearbeiter]" and
/// "[Aufgabe]"; without a main window the import shows no progress.
struct ImportServices {
    NotesAccess* notes = nullptr;
    const ApplicationInfo* info = nullptr;
    MainWindow* window = nullptr;

    /// The program's own objects as they stand.
    static ImportServices OfProgram();
};

/// The model of one imported workflow: its documents (numbered 1..NumOfDocs in view order) with
/// their step graphs; the agents, tasks and agent-task combinations that occur, numbered in order
/// of first appearance; the selection of agents, tasks and documents that the views evaluate; per
/// item the documents it occurs in; and the document and workstep cursors with their queries.
///
/// Steps keep the number of their agent's full name; everything handed out uses the number of the
/// name as cut by the agent-name filter, converted on every query, so a filter change never touches
/// the step graphs.
/// Step counts per filtered agent, task and agent-task combination, indexed by number (entry 0
/// counts steps without one).
struct StepCounts {
    std::vector<int32_t> agents;
    std::vector<int32_t> tasks;
    std::vector<int32_t> agentTasks;
};

class Workflow {
  public:
    using ItemList = Collection<int16_t>;
    using ItemListPtr = std::shared_ptr<ItemList>;
    using DocList = Collection<std::shared_ptr<DocIdentifier>>;
    using TaskInfoList = Collection<std::shared_ptr<TaskInfo>>;

    /// A workflow that imports through the program's objects as they stand at its creation.
    Workflow();
    explicit Workflow(ImportServices services);
    ~Workflow();
    Workflow(const Workflow&) = delete;
    Workflow& operator=(const Workflow&) = delete;

  private:
    /// Everything an import or a load fills, as one value: a load moves it in whole, so nothing
    /// it fills can be left behind. The mappings come first, so the members below can name them.
    struct State {
        std::shared_ptr<TaskMapping> mapTasks;
        std::shared_ptr<Mapping> mapAgentsTasks;
        std::shared_ptr<AgentMapping> mapAgents;
        QString DBTitle;
        std::shared_ptr<DBSetting> settings;
        std::vector<DocumentPtr> docs; ///< document n at index n - 1
        int16_t maxNumOfSteps = 0;
        double lastUpdate = 0.0;
        std::shared_ptr<AvailableAgentsMapping> mapAvailableAgents;
        ItemListPtr availableAgents;
        ItemListPtr selectedAgents;
        ItemListPtr availableTasks;
        ItemListPtr selectedTasks;
        DocIndex docsByAgent;
        DocIndex docsByTask;
        DocIndex docsByAgentTask;
        int docCursor = 0;
        bool agentsPresent = false;
        bool tasksPresent = false;
        /// The task containers describe a selection of documents only (after `SetSelectedDocs`).
        bool tasksFromSelection = false;
        // Lookups that spare the name handling per step; valid while mapAgents, mapAgentsTasks and
        // the filter stay, cleared whenever one of them is replaced.
        mutable std::vector<int16_t> agentOfFullName;    ///< full-name number -> filtered number
        mutable PairNumbers agentTaskOfPair; ///< agent << 16 | task -> combination
        std::vector<QString> agentNameOfFull; ///< full-name number -> filtered name, once built
        // Names exactly as read -> their numbers; they spare the folding of names seen before.
        // Valid while mapAvailableAgents and mapTasks stay.
        TextNumbers fullAgentOfText;
        TextNumbers taskOfText;
    };
    State state_;

  public:
    /// Task names; none unless the workflow has tasks.
    std::shared_ptr<TaskMapping>& mapTasks = state_.mapTasks;
    /// Agent-task combinations (agent name, CR LF, task name); none unless it has both.
    std::shared_ptr<Mapping>& mapAgentsTasks = state_.mapAgentsTasks;
    /// Agent names as cut by the filter; none unless it has agents.
    std::shared_ptr<AgentMapping>& mapAgents = state_.mapAgents;
    /// Title of the database the workflow was read from.
    QString& DBTitle = state_.DBTitle;

    /// The settings of the analysis, shared with the workbook.
    std::shared_ptr<DBSetting> TheSettings() const { return state_.settings; }
    void SetTheSettings(std::shared_ptr<DBSetting> settings) { state_.settings = std::move(settings); }
    /// The latest Created or Modified date of the documents; 0 when none has one.
    double LastUpdate() const { return state_.lastUpdate; }
    /// The agent-name filter of the settings (-1 without settings).
    int16_t AgentFilter() const;
    /// Stores the filter in the settings; on a workflow with agents and documents a different value
    /// numbers the agents and their combinations anew, selects every document and agent, and
    /// rebuilds their document indexes. The same value changes nothing.
    void SetAgentFilter(int16_t nNewFilter);

    /// The agents that occur (filtered numbers, keyed by decimal text); none without agents. These
    /// are the workflow's own containers, not copies.
    ItemListPtr AvailableAgents() const { return state_.availableAgents; }
    ItemListPtr SelectedAgents() const { return state_.selectedAgents; }
    /// Selects by agents: the list becomes `SelectedAgents` itself, `SelectedTasks` becomes
    /// `AvailableTasks` itself, and exactly the documents of the listed agents are selected. Numbers
    /// without an index entry are passed over; none changes nothing.
    void SetSelectedAgents(ItemListPtr NewAgents);
    /// A new list of the numbers 1..NumOfNames of the combinations; empty without combinations.
    ItemList AvailableAgentsTasks() const;
    ItemListPtr AvailableTasks() const { return state_.availableTasks; }
    ItemListPtr SelectedTasks() const { return state_.selectedTasks; }
    /// Selects by tasks, the mirror image of `SetSelectedAgents`.
    void SetSelectedTasks(ItemListPtr NewTasks);
    /// Selects exactly the listed documents (by `DocNumber`; numbers outside 1..NumOfDocs are
    /// passed over) and rebuilds agents, tasks, combinations and indexes from them; agent and
    /// combination numbers are given afresh, task numbers stay. nullptr changes nothing.
    void SetSelectedDocs(const DocList* colDocs);
    /// A new list with one label per document, selected or not, keyed by document number.
    DocList AvailableDocs() const;

    /// What the next `Read` imports through.
    void SetImportServices(ImportServices services) { services_ = services; }
    ImportServices ImportServicesInUse() const { return services_; }

    /// Resets the model and reads every document of the view open in the library that matches the
    /// settings' key; false on any failure (no document usable, a failed read, a missing entry
    /// point, a number or count beyond 16 bits), with one LOG line in the trace.
    bool Read();
    /// Adds the documents of the open view to the model; only `Read` calls it.
    bool Append();
    /// Why the last `Read` failed ("" after a success); the same text goes to the trace log.
    QString ImportFailure() const { return importFailure_; }
    /// Drops the documents; everything else stays.
    void Delete();

    // Document cursor: 0 is no document, NumOfDocs + 1 past the end; only selected documents are
    // visited unless a call says otherwise.
    void ResetPointers();
    /// The first selected document; past the end when there is none.
    void ResetDocPointer();
    /// The position when that document is selected (or the selection is ignored), else 0; 0 for a
    /// position outside 1..NumOfDocs. Returns the cursor.
    int16_t SetDocPointer(int16_t nPosition, bool bIgnoreSelection = false);
    void NextDoc();
    bool LastDoc() const { return state_.docCursor > NumOfDocs(); }
    /// Past the end of 32767 documents lies 32768, so the cursors count beyond 16 bits.
    int DocCursor() const { return state_.docCursor; }

    // The document under the cursor; empty values while the cursor designates none.
    QString GetType() const { return DocType(cursorDoc()); }
    QString GetJob() const { return DocJob(cursorDoc()); }
    QString GetCreated() const { return DocCreated(cursorDoc()); }
    QString GetModified() const { return DocModified(cursorDoc()); }
    int32_t GetID() const { return DocID(cursorDoc()); }

    // Workstep cursor: MaxNumOfSteps + 1 stands past the last level.
    void ResetWFStepPointer() { stepCursor_ = 1; }
    void NextWFStep();
    /// Sets the level; true when it is at most MaxNumOfSteps.
    bool SetWFStepPointer(int16_t nVal);
    int StepCursor() const { return stepCursor_; }

    /// The steps of the cursor document at the cursor level, in vertex order, keyed "1", "2", ...
    TaskInfoList GetTaskInfos() const {
        return stepCursor_ > 32767 ? TaskInfoList()
                                   : TaskInfosAt(cursorDoc(), static_cast<int16_t>(stepCursor_));
    }
    /// All steps of the cursor document, in vertex order.
    TaskInfoList GetAllTaskInfos() const { return AllTaskInfosOf(cursorDoc()); }
    /// The successors of the step with v's ID in the cursor document, in edge order (parallel edges
    /// repeat); empty when it has none or the ID is not there.
    TaskInfoList GetNextTaskInfos(const TaskInfo& v) const { return NextTaskInfosOf(cursorDoc(), v); }
    /// The predecessors, as `GetNextTaskInfos`.
    TaskInfoList GetPrevTaskInfos(const TaskInfo& v) const { return PrevTaskInfosOf(cursorDoc(), v); }

    // The same queries for a document named by number, leaving the shared cursors alone (a replay
    // that processes events between its steps cannot be moved by a nested command). A number
    // outside 1..NumOfDocs answers empty values.
    QString DocType(int16_t doc) const;
    QString DocJob(int16_t doc) const;
    QString DocCreated(int16_t doc) const;
    QString DocModified(int16_t doc) const;
    int32_t DocID(int16_t doc) const;
    bool DocSelected(int16_t doc) const;
    TaskInfoList TaskInfosAt(int16_t doc, int16_t level) const;
    TaskInfoList AllTaskInfosOf(int16_t doc) const;
    TaskInfoList NextTaskInfosOf(int16_t doc, const TaskInfo& v) const;
    TaskInfoList PrevTaskInfosOf(int16_t doc, const TaskInfo& v) const;
    // Cursor-free step queries for walks over many documents: they fill the caller's list (emptied
    // first, its memory reused) and build no string or object per step. A document outside
    // 1..NumOfDocs has no steps.
    /// The steps of a document at a level, in vertex order (as `TaskInfosAt`).
    void StepsAt(int16_t doc, int16_t level, std::vector<StepInfo>& steps) const;
    /// All steps of a document, in vertex order (as `AllTaskInfosOf`).
    void AllStepsOf(int16_t doc, std::vector<StepInfo>& steps) const;
    /// Adds the document's steps to the counts, growing their lists to the numbers met.
    void CountSteps(int16_t doc, StepCounts& counts) const;
    /// Documents with steps of which none is a first one (their steps only form cycles): the graphs
    /// and statistics start at first steps and so leave them out.
    int DocsWithoutFirstStep() const;

    /// The document record; nullptr outside 1..NumOfDocs.
    const DocumentInfo* Document(int16_t doc) const;

    int16_t MaxNumOfSteps() const { return state_.maxNumOfSteps; }
    int16_t NumOfDocs() const { return static_cast<int16_t>(state_.docs.size()); }

    /// Documents listed for an item; 0 when the item has no entry.
    int16_t NumOfDocsUpdatedByAgent(int16_t Agent) const { return count(state_.docsByAgent, Agent); }
    int16_t NumOfDocsUpdatedByTask(int16_t Task) const { return count(state_.docsByTask, Task); }
    int16_t NumOfDocsUpdatedByAgentTask(int16_t Task) const { return count(state_.docsByAgentTask, Task); }
    /// The document at a 1-based position of an item's list; 0 when there is none.
    int16_t UpdatedByAgentDoc(int16_t Agent, int16_t Number) const {
        return at(state_.docsByAgent, Agent, Number);
    }
    int16_t UpdatedByTaskDoc(int16_t Task, int16_t Number) const {
        return at(state_.docsByTask, Task, Number);
    }
    int16_t UpdatedByAgentTaskDoc(int16_t Task, int16_t Number) const {
        return at(state_.docsByAgentTask, Task, Number);
    }
    /// Whether the document is listed for the item (the document comes first here).
    bool IsDocUpdatedByAgent(int16_t Doc, int16_t Agent) const {
        return listed(state_.docsByAgent, Agent, Doc);
    }
    bool IsDocUpdatedByTask(int16_t Doc, int16_t Task) const { return listed(state_.docsByTask, Task, Doc); }
    bool IsDocUpdatedByAgentTask(int16_t Doc, int16_t Task) const {
        return listed(state_.docsByAgentTask, Task, Doc);
    }

    /// 3 with agents and tasks, else 1 with agents, else 2 (never 0).
    int16_t Mode() const;
    /// 3 sets both flags, 1 agents only, 2 tasks only, any other value clears both.
    void SetMode(int16_t nNew);
    bool AgentsPresent() const { return state_.agentsPresent; }
    bool TasksPresent() const { return state_.tasksPresent; }

    /// The full agent names; the numbers stored in the steps are theirs. None without agents.
    std::shared_ptr<const AvailableAgentsMapping> mapAvailableAgents() const {
        return state_.mapAvailableAgents;
    }

    /// Agent name, CR LF, task name: the name of an agent-task combination.
    static QString JoinAgentTask(const QString& agent, const QString& task);

    /// Writes the workflow with its settings, mappings, documents and step graphs into an analysis
    /// file. The file is written beside its place and renamed into it, so a failed save leaves an
    /// earlier file as it was. A failure throws a `ModelError` that names the file.
    void Save(const QString& sFullFileName) const;
    /// Writes the analysis file's content to a device; a failed write throws a `ModelError`.
    void Save(QIODevice& device) const;
    /// Fills the workflow from an analysis file: every document, agent and task selected, the
    /// document indexes rebuilt from the step graphs. A file that does not begin with the version
    /// text throws a `ModelError` numbered `ErrWrongFileVersion`; a damaged one (short, a count,
    /// number, level, mode or icon outside its range) one that names the culprit and the file.
    /// Bytes after the last document are never read. After a failure the workflow is exactly as it
    /// was.
    void Load(const QString& sFullFileName);
    /// Loads from a device, read from its current position up to the end of the data.
    void Load(QIODevice& device);

  private:
    struct Fields;
    /// A step of the document being built: its names as read (defaults put in) and its numbers.
    struct KnownStep {
        QStringView agent, task;
        int16_t agentNumber = 0, taskNumber = 0, number = 0;
    };
    /// One note's fields as the reading thread took them, for the building one.
    struct NoteFields {
        int16_t docNumber = 0;
        bool withGraph = false;            ///< the step fields give a step graph
        QString texts[4];                  ///< agents, tasks, step numbers, predecessors
        std::vector<QStringView> lists[4]; ///< their entries, views into the texts
        std::vector<uint64_t> hashes[2];   ///< of the agent and task entries, taken by the reader
        bool typeRead = false, jobRead = false, createdRead = false, modifiedRead = false;
        QString type, job;
        double created = 0.0, modified = 0.0;
        int32_t noteId = 0;
    };
    class ImportPipeline;
    /// Memory an import reuses from note to note.
    struct BuildBuffers {
        std::vector<QStringView> references;
        std::vector<int16_t> fromReferences;
        std::vector<KnownStep> known; ///< the steps of the document so far
        std::vector<QString> types;
        // The import's graphs share it; each keeps it alive, so releasing the buffers frees nothing.
        std::shared_ptr<StepArena> stepArena;
    };
    struct Built {
        std::shared_ptr<ADJList> graph;
        int16_t steps = 0;
    };
    /// The numbers a predecessor reference names a step by.
    struct StepNumbers {
        int16_t agent = 0;
        int16_t task = 0;
        int16_t number = 0;
    };

    /// The document the cursor designates; 0 (none) past the end.
    int16_t cursorDoc() const {
        return state_.docCursor <= NumOfDocs() ? static_cast<int16_t>(state_.docCursor) : int16_t(0);
    }
    static int16_t count(const DocIndex& index, int16_t item);
    static int16_t at(const DocIndex& index, int16_t item, int16_t position);
    static bool listed(const DocIndex& index, int16_t item, int16_t doc);

    /// Reads the step fields of the open note; whether a graph follows is known from them.
    void readStepFields(NoteFields& note, const Fields& fields);
    /// Reads type, job, dates and note ID of the open note.
    void readDocumentFields(NoteFields& note, const Fields& fields);
    /// Builds the note's step graph and, when it has one, adds its document.
    void addDocument(const NoteFields& note, const Fields& fields);
    Built BuildDocGraph(int16_t docNumber, const NoteFields& note, const Fields& fields);
    /// The step a reference (agent!task!number) names; none for an unusable reference.
    std::optional<StepNumbers> ParsePredecessor(QStringView reference, const Fields& fields);
    /// The number of a full agent name, or of a task name, adding it when new.
    int16_t fullAgentNumber(QStringView name, uint64_t hash);
    int16_t taskNumber(QStringView name, uint64_t hash);
    /// A step's agent or task name: its entry in the note with the hash the reader took, or the
    /// default name for an empty or missing entry.
    int16_t entryNumber(const NoteFields& note, int list, int i, const QString& defaultName, QStringView& text);
    /// The same, first among the names the document met so far.
    int16_t nameNumber(QStringView text, bool agent);
    /// The type text, sharing the string of an equal type met before.
    QString sharedType(const QString& text);
    void releaseBuildBuffers();
    /// Registers every vertex's agent, task and combination with the document. `rebuild` names the
    /// combinations after the agent's name in `mapAgents` (a filter change) instead of its full
    /// name cut by the filter; `withTasks` false leaves the task index alone.
    void RegisterDocSteps(const ADJList& graph, int16_t docNumber, bool withTasks, bool rebuild = false);
    void registerVertex(const WSTask& v, int16_t docNumber, bool withTasks, bool rebuild);
    /// The same for a step given by its agent (full-name number) and task numbers.
    void registerStep(int16_t fullAgent, int16_t task, int16_t docNumber, bool withTasks, bool rebuild);

    /// Registers the agent of a full name with the document; returns its filtered number.
    int16_t registerAgent(int16_t fullNumber, int16_t doc);
    void registerTask(int16_t task, int16_t doc);
    /// Registers a combination with the document. On first sight it is named after the full name
    /// cut by the filter (or, for `fullAgent` 0, the agent's name in `mapAgents`) and the given
    /// task text (or, for none, the task's name in `mapTasks`).
    void registerAgentTask(int16_t agent, int16_t task, int16_t fullAgent, const QStringView* taskText,
                           int16_t doc);
    int16_t agentNumberOf(int16_t fullNumber) const;
    int16_t agentTaskNumberOf(int16_t agent, int16_t task) const;
    std::shared_ptr<TaskInfo> MakeTaskInfo(const WSTask& w) const;
    StepInfo stepInfo(const WSTask& w, int16_t vertex) const;
    TaskInfoList taskInfos(const QList<std::shared_ptr<WSTask>>& steps) const;
    void newAgentContainers();
    void newTaskContainers();
    void clearLookups();
    void compactMappings();
    void markAll(bool selected);
    void logFailure(const QString& what);
    /// Reads an analysis file into this workflow, which must be new, in the steps below.
    void readAnalysis(QIODevice& device);
    void readSections(BinaryReader& in);
    void readHead(BinaryReader& in);
    void readAgents(BinaryReader& in);
    void readTasks(BinaryReader& in);
    void readWorksteps(BinaryReader& in);
    void readDocuments(BinaryReader& in);
    void indexLoadedDocument(int16_t i);
    /// Takes over everything a load fills from a workflow loaded whole.
    void adoptLoaded(Workflow& loaded);

    std::optional<TraceToken> trace_; ///< released between the content and the mappings
    ImportServices services_;
    BuildBuffers buffers_;
    int stepCursor_ = 0;
    QString importFailure_;
};
