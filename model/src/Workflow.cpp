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
#include "model/StringHelpers.h"
#include "model/WSTask.h"

#include <algorithm>
#include <exception>

namespace {
constexpr int16_t kTrue = -1;
constexpr int kMaxCount = 32767;
// Distinct types shared between documents, and names of one document looked up without the hash.
constexpr size_t kSharedTypes = 64;
constexpr size_t kSeenNames = 32;

QString Key(int16_t number) {
    return QString::number(number);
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

ImportServices ImportServices::OfProgram() {
    return {TheNotesAccess.get(), TheApplicationInfo.get(), TheMainWindow.get()};
}

Workflow::Workflow() : Workflow(ImportServices::OfProgram()) {}
Workflow::Workflow(ImportServices services) : services_(services) {}
Workflow::~Workflow() = default;

QString Workflow::JoinAgentTask(const QString& agent, const QString& task) {
    return agent + QStringLiteral("\r\n") + task;
}

int16_t Workflow::AgentFilter() const {
    return settings_ ? settings_->AgentFilter : int16_t(AgentFilterAsk);
}

int16_t Workflow::Mode() const {
    if (agentsPresent_ && tasksPresent_) return WorkflowModeAgentsTasks;
    return agentsPresent_ ? int16_t(WorkflowModeAgents) : int16_t(WorkflowModeTasks);
}

void Workflow::SetMode(int16_t nNew) {
    agentsPresent_ = nNew == WorkflowModeAgentsTasks || nNew == WorkflowModeAgents;
    tasksPresent_ = nNew == WorkflowModeAgentsTasks || nNew == WorkflowModeTasks;
}

void Workflow::logFailure(const QString& what) {
    importFailure_ = what;
    if (TheDebug) TheDebug->myLog(QStringLiteral("Workflow: ") + what);
}

// ---- Containers and registration ------------------------------------------------------------------

void Workflow::clearLookups() {
    agentOfFullName_.clear();
    agentTaskOfPair_.clear();
}

void Workflow::newAgentContainers() {
    availableAgents_ = std::make_shared<ItemList>();
    selectedAgents_ = std::make_shared<ItemList>();
    docsByAgent_.Clear();
    mapAgents = std::make_shared<AgentMapping>();
    docsByAgentTask_.Clear();
    if (tasksPresent_) mapAgentsTasks = std::make_shared<Mapping>();
    clearLookups();
}

void Workflow::newTaskContainers() {
    availableTasks_ = std::make_shared<ItemList>();
    selectedTasks_ = std::make_shared<ItemList>();
    docsByTask_.Clear();
}

void Workflow::compactMappings() {
    if (mapAvailableAgents_) mapAvailableAgents_->Compact();
    if (mapAgents) mapAgents->Compact();
    if (mapTasks) mapTasks->Compact();
    if (mapAgentsTasks) mapAgentsTasks->Compact();
}

int16_t Workflow::agentNumberOf(int16_t fullNumber) const {
    if (!mapAgents || !mapAvailableAgents_ || fullNumber < 1) return 0;
    auto slot = static_cast<size_t>(fullNumber);
    if (slot < agentOfFullName_.size() && agentOfFullName_[slot] != 0) return agentOfFullName_[slot];
    int16_t number = mapAgents->GetAgentNumber(mapAvailableAgents_->GetAgentName(fullNumber));
    if (number != 0) {
        if (slot >= agentOfFullName_.size()) agentOfFullName_.resize(slot + 1, 0);
        agentOfFullName_[slot] = number;
    }
    return number;
}

int16_t Workflow::agentTaskNumberOf(int16_t agent, int16_t task) const {
    if (!mapAgentsTasks || !mapAgents || !mapTasks) return 0;
    const quint32 key = PairKey(agent, task);
    auto found = agentTaskOfPair_.constFind(key);
    if (found != agentTaskOfPair_.constEnd()) return found.value();
    int16_t number =
        mapAgentsTasks->GetNumber(JoinAgentTask(mapAgents->GetAgentName(agent), mapTasks->GetTaskName(task)));
    if (number != 0) agentTaskOfPair_.insert(key, number);
    return number;
}

int16_t Workflow::registerAgent(int16_t fullNumber, int16_t doc) {
    int16_t number = agentNumberOf(fullNumber);
    if (number == 0) {
        number = mapAgents->AddAgent(mapAvailableAgents_->GetAgentName(fullNumber));
        if (static_cast<size_t>(fullNumber) >= agentOfFullName_.size())
            agentOfFullName_.resize(static_cast<size_t>(fullNumber) + 1, 0);
        agentOfFullName_[static_cast<size_t>(fullNumber)] = number;
    }
    if (!docsByAgent_.Has(number)) {
        availableAgents_->Add(number, Key(number));
        selectedAgents_->Add(number, Key(number));
    }
    docsByAgent_.AddDoc(number, doc);
    return number;
}

void Workflow::registerTask(int16_t task, int16_t doc) {
    // A task first met in a predecessor reference is in mapTasks but not yet here: the index
    // entry, not the mapping's new-name flag, tells whether it is registered.
    if (!docsByTask_.Has(task)) {
        availableTasks_->Add(task, Key(task));
        selectedTasks_->Add(task, Key(task));
    }
    docsByTask_.AddDoc(task, doc);
}

void Workflow::registerAgentTask(int16_t agent, int16_t task, int16_t fullAgent, const QStringView* taskText,
                                 int16_t doc) {
    const quint32 key = PairKey(agent, task);
    auto found = agentTaskOfPair_.constFind(key);
    int16_t number = 0;
    if (found != agentTaskOfPair_.constEnd()) {
        number = found.value();
    } else {
        QString agentName =
            fullAgent != 0 ? mapAvailableAgents_->GetAgentName(fullAgent) : mapAgents->GetAgentName(agent);
        QString taskName = taskText ? taskText->toString() : mapTasks->GetTaskName(task);
        number = mapAgentsTasks->Add(JoinAgentTask(agentName, taskName));
        agentTaskOfPair_.insert(key, number);
    }
    docsByAgentTask_.AddDoc(number, doc);
}

void Workflow::registerVertex(const WSTask& v, int16_t docNumber, bool withTasks, bool rebuild) {
    int16_t agent = 0;
    if (agentsPresent_) agent = registerAgent(v.AgentNumber, docNumber);
    if (tasksPresent_ && withTasks) registerTask(v.TaskNumber, docNumber);
    if (agentsPresent_ && tasksPresent_)
        registerAgentTask(agent, v.TaskNumber, rebuild ? int16_t(0) : v.AgentNumber, nullptr, docNumber);
}

void Workflow::RegisterDocSteps(const ADJList& graph, int16_t docNumber, bool withTasks, bool rebuild) {
    for (int16_t i : OneTo(graph.NumOfTasks()))
        registerVertex(graph.Step(i), docNumber, withTasks, rebuild);
}

// ---- Import ---------------------------------------------------------------------------------------

bool Workflow::Read() {
    docs_.clear();
    maxNumOfSteps_ = 0;
    lastUpdate_ = 0.0;
    tasksFromSelection_ = false;
    importFailure_.clear();
    fullAgentOfText_.clear();
    taskOfText_.clear();
    if (!settings_) {
        logFailure(QStringLiteral("no settings to read with"));
        return false;
    }
    agentsPresent_ = !settings_->AgentField.isEmpty();
    tasksPresent_ = !settings_->TaskField.isEmpty();
    mapAgentsTasks.reset();
    if (agentsPresent_) {
        mapAvailableAgents_ = std::make_shared<AvailableAgentsMapping>();
        mapAvailableAgents_->SetFilter(settings_->AgentFilter);
        newAgentContainers();
    } else {
        mapAvailableAgents_.reset();
        mapAgents.reset();
        availableAgents_.reset();
        selectedAgents_.reset();
        docsByAgent_.Clear();
        docsByAgentTask_.Clear();
        clearLookups();
    }
    if (tasksPresent_) {
        mapTasks = std::make_shared<TaskMapping>();
        newTaskContainers();
    } else {
        mapTasks.reset();
        availableTasks_.reset();
        selectedTasks_.reset();
        docsByTask_.Clear();
    }
    return Append();
}

bool Workflow::Append() {
    NotesAccess* notes = services_.notes;
    if (!notes || !settings_) {
        logFailure(QStringLiteral("no access library or no settings"));
        return false;
    }
    const int bindingFailures = notes->BindingFailures();
    std::unique_ptr<ProgressWindow> progress;
    try {
        if (notes->nViewReadEntries(settings_->Key) != kTrue) {
            // Without rows read, the cursor calls would walk whatever an earlier read left.
            logFailure(QStringLiteral("the view's entries for the key \"%1\" cannot be read: %2")
                           .arg(settings_->Key, notes->sErrorText()));
            return false;
        }
        notes->nGoTopOfView();

        const Fields fields{settings_->AgentField.toUtf8(),
                            settings_->TaskField.toUtf8(),
                            settings_->NumberField.toUtf8(),
                            settings_->PredecessorsField.toUtf8(),
                            settings_->TypeField.toUtf8(),
                            settings_->JobField.toUtf8(),
                            settings_->CreatedField.toUtf8(),
                            settings_->ModifiedField.toUtf8(),
                            services_.info ? services_.info->DefaultAgentName()
                                           : QStringLiteral("[Bearbeiter]"),
                            services_.info ? services_.info->DefaultTaskName() : QStringLiteral("[Aufgabe]"),
                            GetRegString(RegApplication, RegSectionApplicationInfo,
                                         QStringLiteral("DefaultTypeName"), QStringLiteral("[Typ]"))};

        if (services_.window) progress = services_.window->NewProgressWindow();
        if (progress) {
            progress->SetDocuments(0);
            progress->Show();
        }

        while (notes->nEndOfView() == 0) {
            if (notes->nNextNoteOpen() == kTrue) {
                if (docs_.size() >= kMaxCount)
                    throw ModelError(
                        QStringLiteral("the view holds more than %1 usable documents").arg(kMaxCount));
                const auto docNumber = static_cast<int16_t>(docs_.size() + 1);
                Built built = BuildDocGraph(docNumber, fields);
                maxNumOfSteps_ = std::max(maxNumOfSteps_, built.steps);
                if (built.graph) {
                    auto doc = std::make_unique<DocumentInfo>();
                    doc->UpdatedBy = std::move(built.graph);
                    docs_.push_back(std::move(doc));
                    if (progress) {
                        progress->SetDocuments(docNumber);
                        progress->Repaint();
                    }
                    readDocumentFields(*docs_.back(), docNumber, fields);
                }
                notes->nNoteClose();
            } else if (notes->nIsCategory() == 0) {
                // Only category rows are meant to be passed over; a document that cannot be
                // opened would be missing from the workflow without a word.
                throw ModelError(QStringLiteral("the note %1 cannot be opened: %2")
                                     .arg(notes->nGetNoteID())
                                     .arg(notes->sErrorText()));
            }
            // A move that fails ends the walk even if the library never reports the end.
            if (notes->nSkip(1) != kTrue) break;
        }
        if (progress) progress->Unload();

        if (notes->BindingFailures() != bindingFailures) {
            logFailure(QStringLiteral("the access library is incomplete: ") + notes->sErrorText());
            return false;
        }
        if (docs_.empty()) {
            logFailure(QStringLiteral("the view holds no document with agent or task entries"));
            return false;
        }
        docs_.shrink_to_fit();
    } catch (const std::exception& e) {
        if (progress) progress->Unload();
        logFailure(QStringLiteral("import of document %1 failed: %2")
                       .arg(docs_.size() + 1)
                       .arg(QString::fromUtf8(e.what())));
        return false;
    }
    releaseBuildBuffers();
    compactMappings();
    return true;
}

void Workflow::readDocumentFields(DocumentInfo& info, int16_t docNumber, const Fields& fields) {
    NotesAccess& notes = *services_.notes;
    if (notes.FieldIsPresent(fields.type)) {
        notes.ReadTextField(fields.type, buffers_.text);
        info.WFType = sharedType(buffers_.text);
    }
    if (info.WFType.isEmpty()) info.WFType = fields.defaultType;
    if (notes.FieldIsPresent(fields.job)) notes.ReadTextField(fields.job, info.WFJob);
    if (info.WFJob.isEmpty()) info.WFJob = Key(docNumber);
    if (notes.FieldIsPresent(fields.created)) {
        info.SetCreated(notes.TimeDateField(fields.created));
        lastUpdate_ = std::max(lastUpdate_, info.Created());
    }
    if (notes.FieldIsPresent(fields.modified)) {
        info.SetModified(notes.TimeDateField(fields.modified));
        lastUpdate_ = std::max(lastUpdate_, info.Modified());
    }
    info.ID = notes.nGetNoteID();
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

int16_t Workflow::nameNumber(QStringView text, std::vector<NameSeen>& seen, bool agent) {
    for (const NameSeen& name : seen)
        if (name.text == text) return name.number;
    const int16_t number = agent ? fullAgentNumber(text) : taskNumber(text);
    // Long documents would make the scan slower than the hash it spares.
    if (seen.size() < kSeenNames) seen.push_back({text, number});
    return number;
}

Workflow::Built Workflow::BuildDocGraph(int16_t docNumber, const Fields& fields) {
    NotesAccess& notes = *services_.notes;
    // The entries are views into the field texts read here, which stay until the next document.
    const QByteArray* names[4] = {&fields.agent, &fields.task, &fields.number, &fields.predecessors};
    for (int f = 0; f < 4; ++f) {
        std::vector<QStringView>& list = buffers_.lists[f];
        list.clear();
        if (!notes.FieldIsPresent(*names[f])) continue;
        notes.ReadTextField(*names[f], buffers_.texts[f]);
        if (!buffers_.texts[f].isEmpty()) GetTokenViews(buffers_.texts[f], u";", list);
    }
    const std::vector<QStringView>& agents = buffers_.lists[0];
    const std::vector<QStringView>& tasks = buffers_.lists[1];
    const std::vector<QStringView>& numbers = buffers_.lists[2];
    const std::vector<QStringView>& predecessors = buffers_.lists[3];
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
    auto graph = std::make_shared<ADJList>();
    graph->Reserve(static_cast<int16_t>(n));
    buffers_.agentsSeen.clear();
    buffers_.tasksSeen.clear();

    int16_t previous = 0;
    std::vector<QStringView>& references = buffers_.references;
    std::vector<int16_t>& fromReferences = buffers_.fromReferences; // vertices only references made
    fromReferences.clear();
    for (int i = 1; i <= n; ++i) {
        // The step is made before its names are looked up (a new name writes its own trace line);
        // the object itself only once the step proves new.
        PendingStep pending;
        int16_t fullAgent = 0;
        int16_t task = 0;
        if (agentsPresent_) {
            QStringView text = i <= agentCount ? agents[static_cast<size_t>(i - 1)] : QStringView();
            if (text.isEmpty()) text = fields.defaultAgent;
            fullAgent = nameNumber(text, buffers_.agentsSeen, true);
            const int16_t agent = registerAgent(fullAgent, docNumber);
            if (tasksPresent_) {
                QStringView taskText = i <= taskCount ? tasks[static_cast<size_t>(i - 1)] : QStringView();
                if (taskText.isEmpty()) taskText = fields.defaultTask;
                task = nameNumber(taskText, buffers_.tasksSeen, false);
                registerTask(task, docNumber);
                registerAgentTask(agent, task, fullAgent, &taskText, docNumber);
            }
        } else if (tasksPresent_) {
            QStringView text = i <= taskCount ? tasks[static_cast<size_t>(i - 1)] : QStringView();
            if (text.isEmpty()) text = fields.defaultTask;
            task = nameNumber(text, buffers_.tasksSeen, false);
            registerTask(task, docNumber);
        }
        const int16_t number =
            i > numberCount ? static_cast<int16_t>(i) : LenientInt16(numbers[static_cast<size_t>(i - 1)]);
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

int16_t Workflow::fullAgentNumber(QStringView name) {
    auto found = fullAgentOfText_.find(name);
    if (found != fullAgentOfText_.end()) return found->second;
    int16_t number = mapAvailableAgents_->AddAgent(name.toString());
    fullAgentOfText_.emplace(name.toString(), number);
    return number;
}

int16_t Workflow::taskNumber(QStringView name) {
    auto found = taskOfText_.find(name);
    if (found != taskOfText_.end()) return found->second;
    int16_t number = mapTasks->AddTask(name.toString());
    taskOfText_.emplace(name.toString(), number);
    return number;
}

std::optional<Workflow::StepNumbers> Workflow::ParsePredecessor(QStringView reference, const Fields& fields) {
    if (reference.isEmpty()) return std::nullopt;
    QStringView agent, task, number;
    const QStringView text = reference;
    qsizetype p = text.indexOf(u'!');
    if (p >= 0) {
        agent = text.left(p);
        QStringView rest = text.mid(p + 1);
        qsizetype q = rest.indexOf(u'!');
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

    // References mostly name steps of their own document, whose names were just looked up.
    StepNumbers step;
    if (agentsPresent_)
        step.agent =
            nameNumber(agent.isEmpty() ? QStringView(fields.defaultAgent) : agent, buffers_.agentsSeen, true);
    if (tasksPresent_)
        step.task =
            nameNumber(task.isEmpty() ? QStringView(fields.defaultTask) : task, buffers_.tasksSeen, false);
    step.number = LenientInt16(number);
    return step;
}

void Workflow::Delete() {
    docs_.clear();
}

// ---- Selection and filter -------------------------------------------------------------------------

void Workflow::markAll(bool selected) {
    for (auto& doc : docs_)
        doc->Selected = selected;
}

void Workflow::SetSelectedAgents(ItemListPtr NewAgents) {
    if (!NewAgents) return;
    selectedAgents_ = std::move(NewAgents);
    selectedTasks_ = availableTasks_;
    markAll(false);
    for (int16_t agent : *selectedAgents_)
        if (const std::vector<int16_t>* docs = docsByAgent_.Find(agent))
            for (int16_t d : *docs)
                docs_[static_cast<size_t>(d - 1)]->Selected = true;
}

void Workflow::SetSelectedTasks(ItemListPtr NewTasks) {
    if (!NewTasks) return;
    selectedTasks_ = std::move(NewTasks);
    selectedAgents_ = availableAgents_;
    markAll(false);
    for (int16_t task : *selectedTasks_)
        if (const std::vector<int16_t>* docs = docsByTask_.Find(task))
            for (int16_t d : *docs)
                docs_[static_cast<size_t>(d - 1)]->Selected = true;
}

void Workflow::SetSelectedDocs(const DocList* colDocs) {
    if (!colDocs) return;
    markAll(false);
    for (const auto& label : *colDocs)
        if (label && label->DocNumber >= 1 && label->DocNumber <= NumOfDocs())
            docs_[static_cast<size_t>(label->DocNumber - 1)]->Selected = true;

    // Task numbers stay (mapTasks is kept); agents and combinations are numbered afresh.
    if (agentsPresent_) newAgentContainers();
    if (tasksPresent_) newTaskContainers();
    tasksFromSelection_ = true;
    for (int16_t i : OneTo(NumOfDocs())) {
        const DocumentInfo& doc = *docs_[static_cast<size_t>(i - 1)];
        if (!doc.Selected) continue;
        docCursor_ = i;
        if (doc.UpdatedBy) RegisterDocSteps(*doc.UpdatedBy, i, true);
    }
    if (mapAgents) mapAgents->Compact();
    if (mapAgentsTasks) mapAgentsTasks->Compact();
}

void Workflow::SetAgentFilter(int16_t nNewFilter) {
    if (!settings_ || nNewFilter == settings_->AgentFilter) return;
    settings_->AgentFilter = nNewFilter;
    // Without agents there is nothing to cut; before the import nothing to renumber.
    if (docs_.empty() || !agentsPresent_ || !mapAvailableAgents_) return;

    newAgentContainers();
    mapAvailableAgents_->SetFilter(nNewFilter);
    for (int16_t k : OneTo(mapAvailableAgents_->NumOfAgents())) {
        int16_t number = mapAgents->AddAgent(mapAvailableAgents_->GetAgentName(k));
        if (!docsByAgent_.Has(number)) {
            availableAgents_->Add(number, Key(number));
            selectedAgents_->Add(number, Key(number));
            docsByAgent_.Create(number);
        }
    }
    // Every document is selected again, so task containers left from a selection of documents
    // would miss the others: rebuild them over all documents (task numbers do not change).
    const bool rebuildTasks = tasksPresent_ && tasksFromSelection_;
    if (rebuildTasks) {
        newTaskContainers();
        tasksFromSelection_ = false;
    }
    for (int16_t i : OneTo(NumOfDocs())) {
        DocumentInfo& doc = *docs_[static_cast<size_t>(i - 1)];
        doc.Selected = true;
        docCursor_ = i;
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
    const std::vector<int16_t>* docs = index.Find(item);
    return docs ? static_cast<int16_t>(docs->size()) : int16_t(0);
}

int16_t Workflow::at(const DocIndex& index, int16_t item, int16_t position) {
    const std::vector<int16_t>* docs = index.Find(item);
    if (!docs || position < 1 || static_cast<size_t>(position) > docs->size()) return 0;
    return (*docs)[static_cast<size_t>(position - 1)];
}

bool Workflow::listed(const DocIndex& index, int16_t item, int16_t doc) {
    const std::vector<int16_t>* docs = index.Find(item);
    return docs && std::binary_search(docs->begin(), docs->end(), doc);
}

// ---- Cursors and step queries ---------------------------------------------------------------------

void Workflow::ResetPointers() {
    ResetDocPointer();
    ResetWFStepPointer();
}

void Workflow::ResetDocPointer() {
    docCursor_ = 1;
    if (!DocSelected(1)) NextDoc();
}

int16_t Workflow::SetDocPointer(int16_t nPosition, bool bIgnoreSelection) {
    if (nPosition < 1 || nPosition > NumOfDocs())
        docCursor_ = 0;
    else
        docCursor_ = bIgnoreSelection || DocSelected(nPosition) ? nPosition : int16_t(0);
    return static_cast<int16_t>(docCursor_);
}

void Workflow::NextDoc() {
    if (docCursor_ > NumOfDocs()) return;
    do
        ++docCursor_;
    while (docCursor_ <= NumOfDocs() && !DocSelected(static_cast<int16_t>(docCursor_)));
}

void Workflow::NextWFStep() {
    if (stepCursor_ <= maxNumOfSteps_) ++stepCursor_;
}

bool Workflow::SetWFStepPointer(int16_t nVal) {
    stepCursor_ = nVal;
    return nVal <= maxNumOfSteps_;
}

const DocumentInfo* Workflow::Document(int16_t doc) const {
    return doc >= 1 && doc <= NumOfDocs() ? docs_[static_cast<size_t>(doc - 1)].get() : nullptr;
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
    if (agentsPresent_) {
        // A step whose agent is unknown to the current mapping (its document lies outside a
        // selection the mapping was rebuilt from) answers 0 rather than failing.
        info->AgentNumber = agentNumberOf(w.AgentNumber);
        if (tasksPresent_) info->AgentTaskNumber = agentTaskNumberOf(info->AgentNumber, w.TaskNumber);
    }
    return info;
}

StepInfo Workflow::stepInfo(const WSTask& w, int16_t vertex) const {
    StepInfo info;
    info.TaskNumber = w.TaskNumber;
    info.WorkStep = w.WorkStep;
    info.Vertex = vertex;
    if (agentsPresent_) {
        info.AgentNumber = agentNumberOf(w.AgentNumber);
        if (tasksPresent_) info.AgentTaskNumber = agentTaskNumberOf(info.AgentNumber, w.TaskNumber);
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
