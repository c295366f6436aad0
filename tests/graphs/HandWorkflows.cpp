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
        if (!doc.numbers.isEmpty())
            fields << QStringLiteral("Nr") << doc.numbers.join(u';') << QStringLiteral("Vorg")
                   << doc.predecessors.join(u';');
        agents |= !doc.agents.isEmpty();
        tasks |= !doc.tasks.isEmpty();
        numbers |= !doc.numbers.isEmpty();
        fake->Doc(kView, ++id, fields);
    }
    notes_ = std::make_unique<NotesAccess>(std::move(fake));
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
    workflow_ = std::make_unique<Workflow>(ImportServices{notes_.get(), nullptr, nullptr});
    workflow_->SetTheSettings(settings);
    notes_->nDBOpen(QStringLiteral("hand.nsf"));
    notes_->nViewOpen(kView);
    ReadOk = workflow_->Read();
    notes_->nViewClose();
    notes_->nDBClose();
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

std::vector<HandDoc> W1() {
    return {{{"A", "B", "C"}, {}, {}, {}, "T1"},
            {{"A", "B"}, {}, {}, {}, "T2"},
            {{"C"}, {}, {}, {}, "T3"},
            {{"B", "A"}, {}, {}, {}, "T4"}};
}
