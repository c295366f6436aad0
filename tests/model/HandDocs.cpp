/*
 * Turns short step notations into documents, puts them into an in-memory library as rows of one
 * view and runs the program's import over them. `Chain` and `Steps` parse the notations, and the
 * ready-made fixtures are built from them or written out as lists. `ReadHand` joins each
 * document's lists into fields, works out which settings the documents need and hands both to
 * `ReadView`. That opens database and view, reads, closes them and returns the workflow cut off
 * from the library, which ends with the call.
 */
#include "HandDocs.h"

#include "FakeNotesLibrary.h"
#include "TestSupport.h"

#include "model/DocIdentifier.h"
#include "model/NotesAccess.h"

namespace {
const QString kDatabase = QStringLiteral("hand.nsf");
const QString kView = QStringLiteral("V");

bool AnyNamed(const QStringList& names) {
    for (const QString& name : names)
        if (!name.isEmpty()) return true;
    return false;
}

// The program settings with the shipped icon counts for the life of the object, when asked for;
// whatever stood there before afterwards.
class IconCountsScope {
  public:
    // Moves the current settings aside before the new ones are made, so the global is null while
    // `ApplicationInfo` is constructed. Unless wanted, neither constructor nor destructor touches
    // it.
    explicit IconCountsScope(bool wanted) : wanted_(wanted) {
        if (!wanted_) return;
        previous_ = std::move(TheApplicationInfo);
        TheApplicationInfo = std::make_unique<ApplicationInfo>(ShippedIconCounts());
    }
    ~IconCountsScope() {
        if (wanted_) TheApplicationInfo = std::move(previous_);
    }
    IconCountsScope(const IconCountsScope&) = delete;
    IconCountsScope& operator=(const IconCountsScope&) = delete;

    const ApplicationInfo* Info() const { return wanted_ ? TheApplicationInfo.get() : nullptr; }

  private:
    bool wanted_;
    std::unique_ptr<ApplicationInfo> previous_;
};
} // namespace

HandDoc Chain(const QString& steps) {
    HandDoc doc;
    QStringList tasks;
    for (const QString& step : steps.split(u'>')) {
        const QStringList parts = step.split(u':');
        doc.agents << parts.value(0);
        tasks << parts.value(1);
    }
    // Tasks are kept for all steps or for none. "A:X>B" gives the tasks X and an empty one, in
    // step with the agents; "A>B" leaves the list empty, so `ReadHand` writes no task field.
    if (AnyNamed(tasks)) doc.tasks = tasks;
    return doc;
}

HandDoc Steps(const QString& steps) {
    HandDoc doc;
    // References are collected first and resolved in a second loop, because a step may name one
    // that comes later. "A/X; B/Y<1" gives the predecessors "-" and "A!X!1".
    QList<QStringList> refsOf;
    for (const QString& raw : steps.split(u';', Qt::SkipEmptyParts)) {
        QStringList pieces = raw.trimmed().split(u'<');
        const QString step = pieces.takeFirst();
        const qsizetype slash = step.indexOf(u'/');
        doc.agents << (slash < 0 ? step : step.left(slash));
        doc.tasks << (slash < 0 ? QString() : step.mid(slash + 1));
        doc.numbers << QString::number(doc.agents.size());
        refsOf << pieces;
    }
    for (const QStringList& refs : refsOf) {
        QStringList names;
        for (const QString& p : refs) {
            const int k = p.trimmed().toInt();
            // Positions count from 1. `value` returns an empty text outside the list, so "<9" in a
            // document of two steps becomes "!!9" instead of failing.
            names << doc.agents.value(k - 1) + u'!' + doc.tasks.value(k - 1) + u'!' + QString::number(k);
        }
        // "-" names no step; an empty entry would let the import chain the step to the one before.
        doc.predecessors << (names.isEmpty() ? QStringLiteral("-") : names.join(u'|'));
    }
    return doc;
}

std::vector<HandDoc> Dated(std::vector<HandDoc> docs) {
    // Document 1 gets 01.01.2024 and document 12 gets 12.01.2024; more than 31 documents would run
    // past the end of January.
    for (size_t i = 0; i < docs.size(); ++i)
        docs[i].created = QStringLiteral("%1.01.2024").arg(static_cast<int>(i + 1), 2, 10, QLatin1Char('0'));
    return docs;
}

std::vector<HandDoc> W1() {
    return Dated({Chain("A>B>C"), Chain("A>B"), Chain("C"), Chain("B>A")});
}

std::vector<HandDoc> W1WithTasks() {
    return Dated({Chain("A:X>B:Y>C:X"), Chain("A:X>B:X"), Chain("C:Y"), Chain("B:Y>A:X")});
}

std::vector<HandDoc> W4() {
    // Without tasks the middle part of a reference stays empty, as in "A!!1". The third step has
    // two predecessors, C and A.
    return Dated({Chain("A>B"), {{"A", "C", "B"}, {}, {"1", "2", "3"}, {"", "A!!1", "C!!2|A!!1"}}});
}

std::vector<HandDoc> Handovers() {
    return {Chain("A:X>B:Y>C:X"), Chain("A:X>B:Y"),     Chain("C:Z"),
            Chain("B:Y>A:X"),     Chain("A:X>A:X>B:Y"), {{"B", "A"}, {"Y", "X"}, {"2", "1"}, {"A!X!1", " "}}};
}

// Type and job are always named because `ReadHand` writes them into every document. Numbers and
// predecessors are switched on together, as a reference contains a number.
std::shared_ptr<DBSetting> HandSettings(bool agents, bool tasks, bool numbers, bool created) {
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
    if (created) settings->CreatedField = QStringLiteral("Erstellt");
    return settings;
}

HandImport ReadHand(const std::vector<HandDoc>& docs, HandRead how) {
    auto library = std::make_unique<FakeNotesLibrary>();
    bool agents = false, tasks = false, numbers = false, created = false;
    uint32_t id = 0;
    for (const HandDoc& doc : docs) {
        ++id;
        QStringList fields = {"Typ", doc.type.isEmpty() ? QStringLiteral("T%1").arg(id) : doc.type, "Auftrag",
                              doc.job.isEmpty() ? QStringLiteral("J%1").arg(id) : doc.job};
        if (!doc.created.isEmpty()) fields << "Erstellt" << doc.created;
        if (!doc.agents.isEmpty()) fields << "Bearbeiter" << doc.agents.join(u';');
        if (!doc.tasks.isEmpty()) fields << "Aufgabe" << doc.tasks.join(u';');
        if (!doc.numbers.isEmpty())
            fields << "Nr" << doc.numbers.join(u';') << "Vorg" << doc.predecessors.join(u';');
        // One document with a field is enough to name it in the settings; the others are then read
        // without it.
        agents |= !doc.agents.isEmpty();
        tasks |= !doc.tasks.isEmpty();
        numbers |= !doc.numbers.isEmpty();
        created |= !doc.created.isEmpty();
        library->Doc(kView, id, fields);
    }
    return ReadView(std::move(library), kDatabase, kView,
                    HandSettings(agents && how.agents, tasks && how.tasks, numbers, created),
                    how.programIcons);
}

HandImport ReadView(std::unique_ptr<NotesLibrary> library, const QString& database, const QString& view,
                    std::shared_ptr<DBSetting> settings, bool programIcons) {
    settings->Database = database;
    settings->View = view;
    // Declared before `notes` and the workflow is read inside its scope, so the icon counts stay
    // in place until the library is closed and destroyed.
    const IconCountsScope icons(programIcons);
    NotesAccess notes(std::move(library));
    HandImport read;
    read.workflow = std::make_unique<Workflow>(ImportServices{&notes, icons.Info(), nullptr});
    read.workflow->SetTheSettings(std::move(settings));
    notes.nDBOpen(database);
    notes.nViewOpen(view);
    read.ok = read.workflow->Read();
    notes.nViewClose();
    notes.nDBClose();
    // The access library and the program settings end here; the workflow keeps no pointer to them.
    read.workflow->SetImportServices({});
    return read;
}

StringLookup ShippedIconCounts() {
    return ShippedStrings();
}

Workflow::DocList DocLabels(const std::vector<int>& numbers) {
    Workflow::DocList list;
    for (int n : numbers) {
        auto label = std::make_shared<DocIdentifier>();
        // The number is narrowed to 16 bits, so it must not exceed 32767; the key keeps the full
        // decimal text.
        label->DocNumber = static_cast<int16_t>(n);
        list.Add(label, QString::number(n));
    }
    return list;
}
