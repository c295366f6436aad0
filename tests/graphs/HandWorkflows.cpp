/*
 * Builds workflows for tests by running the real import over a library double. The first
 * constructor writes each HandDoc as name and value pairs into a FakeNotesLibrary, notes which
 * fields occur, and hands both library and matching settings to read(), where the second
 * constructor also ends. The fixture functions below supply the document lists.
 */
#include "HandWorkflows.h"

#include "FakeNotesLibrary.h"

namespace {
const QString kView = QStringLiteral("V");
} // namespace

HandWorkflow::HandWorkflow(const std::vector<HandDoc>& docs) {
    auto fake = std::make_unique<FakeNotesLibrary>();
    bool agents = false, tasks = false, numbers = false;
    uint32_t id = 0;
    for (const HandDoc& doc : docs) {
        QStringList fields = {QStringLiteral("Typ"), doc.type, QStringLiteral("Auftrag"),
                              QStringLiteral("J%1").arg(id + 1)};
        if (!doc.agents.isEmpty()) fields << QStringLiteral("Bearbeiter") << doc.agents.join(u';');
        if (!doc.tasks.isEmpty()) fields << QStringLiteral("Aufgabe") << doc.tasks.join(u';');
        // Predecessors are written only together with numbers, so a document that gives
        // predecessors alone is imported as a plain chain.
        if (!doc.numbers.isEmpty())
            fields << QStringLiteral("Nr") << doc.numbers.join(u';') << QStringLiteral("Vorg")
                   << doc.predecessors.join(u';');
        // One document with a list is enough to configure that field for the whole import; in
        // Handovers() only the sixth has numbers, yet NumberField is set for all six.
        agents |= !doc.agents.isEmpty();
        tasks |= !doc.tasks.isEmpty();
        numbers |= !doc.numbers.isEmpty();
        fake->Doc(kView, ++id, fields);
    }
    read(std::move(fake), QStringLiteral("hand.nsf"), kView, HandSettings(agents, tasks, numbers));
}

HandWorkflow::HandWorkflow(std::unique_ptr<NotesLibrary> library, const QString& database,
                           const QString& view, std::shared_ptr<DBSetting> settings) {
    read(std::move(library), database, view, std::move(settings));
}

void HandWorkflow::read(std::unique_ptr<NotesLibrary> library, const QString& database, const QString& view,
                        std::shared_ptr<DBSetting> settings) {
    notes_ = std::make_unique<NotesAccess>(std::move(library));
    // The workflow is handed a raw pointer to notes_, so the access object must exist first. The
    // member order in the class also destroys the workflow before it.
    workflow_ = std::make_unique<Workflow>(ImportServices{notes_.get(), nullptr, nullptr});
    workflow_->SetTheSettings(std::move(settings));
    notes_->nDBOpen(database);
    notes_->nViewOpen(view);
    ReadOk = workflow_->Read();
    notes_->nViewClose();
    notes_->nDBClose();
}

std::shared_ptr<DBSetting> HandSettings(bool agents, bool tasks, bool numbers) {
    auto settings = std::make_shared<DBSetting>();
    settings->AgentFilter = NamePartAll;
    if (agents) settings->AgentField = QStringLiteral("Bearbeiter");
    if (tasks) settings->TaskField = QStringLiteral("Aufgabe");
    if (numbers) {
        settings->NumberField = QStringLiteral("Nr");
        settings->PredecessorsField = QStringLiteral("Vorg");
    }
    settings->TypeField = QStringLiteral("Typ");
    settings->JobField = QStringLiteral("Auftrag");
    return settings;
}

HandWorkflow::~HandWorkflow() = default;

void HandWorkflow::Select(const std::vector<int16_t>& docs) {
    Workflow::DocList list;
    for (int16_t d : docs) {
        auto label = std::make_shared<DocIdentifier>();
        label->DocNumber = d;
        list.Add(label, QString::number(d));
    }
    workflow_->SetSelectedDocs(&list);
}

std::vector<HandDoc> W1Docs() {
    return {{{"A", "B", "C"}, {}, {}, {}, "T1"},
            {{"A", "B"}, {}, {}, {}, "T2"},
            {{"C"}, {}, {}, {}, "T3"},
            {{"B", "A"}, {}, {}, {}, "T4"}};
}

std::vector<HandDoc> Handovers() {
    // Fields follow HandDoc's order: agents, tasks, numbers, predecessors, type. In T6 the blank
    // entry keeps the two predecessor entries in step with the two numbers: step 2 (B, Y) names
    // A!X!1, step 1 names none.
    return {{{"A", "B", "C"}, {"X", "Y", "X"}, {}, {}, "T1"},
            {{"A", "B"}, {"X", "Y"}, {}, {}, "T2"},
            {{"C"}, {"Z"}, {}, {}, "T3"},
            {{"B", "A"}, {"Y", "X"}, {}, {}, "T4"},
            {{"A", "A", "B"}, {"X", "X", "Y"}, {}, {}, "T5"},
            {{"B", "A"}, {"Y", "X"}, {"2", "1"}, {"A!X!1", " "}, "T6"}};
}
