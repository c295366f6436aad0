#pragma once

// Small workflows for graph tests, read through the real import from documents described here (a
// library double stands in for the database), so steps, levels, numbers and document indexes are
// exactly what the program computes.

#include "FakeNotesLibrary.h"
#include "graphs/WorkflowSource.h"
#include "model/ApplicationInfo.h"
#include "model/DBSetting.h"
#include "model/NotesAccess.h"
#include "model/Workflow.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

/// The analysis workbook as the graphs see it: two workflow slots.
class WorkbookDouble : public WorkflowSource {
  public:
    Workflow* Slots[2] = {nullptr, nullptr};
    Workflow* TheWorkflow(int16_t i) const override { return i >= 1 && i <= 2 ? Slots[i - 1] : nullptr; }
};

/// Documents of one view, read as a workflow. A document lists its steps' agents (and tasks) in
/// order; without step numbers and predecessor references its steps form a chain. Document k has
/// type "T<k>", job "J<k>" and was created on day k of January 2024.
class WorkflowFixture {
  public:
    /// A chain of agents, "A>B>C"; with tasks, "A:X>B:Y".
    WorkflowFixture& Chain(const QString& steps) {
        QStringList agents, tasks;
        for (const QString& step : steps.split(u'>')) {
            const QStringList parts = step.split(u':');
            agents << parts.value(0);
            tasks << parts.value(1);
        }
        return Doc(agents, hasTasks(tasks) ? tasks : QStringList());
    }

    /// Steps with numbers and predecessor references ("agent!task!number", several joined by "|").
    WorkflowFixture& Doc(const QStringList& agents, const QStringList& tasks, const QStringList& numbers = {},
                         const QStringList& predecessors = {}) {
        const auto k = static_cast<int>(docs_.size()) + 1;
        QStringList fields = {"Typ",      QStringLiteral("T%1").arg(k),
                              "Auftrag",  QStringLiteral("J%1").arg(k),
                              "Erstellt", QStringLiteral("%1.01.2024").arg(k, 2, 10, QLatin1Char('0'))};
        fields << "Bearbeiter" << agents.join(u';');
        if (!tasks.isEmpty()) {
            fields << "Aufgabe" << tasks.join(u';');
            withTasks_ = true;
        }
        if (!numbers.isEmpty()) fields << "Nr" << numbers.join(u';') << "Vorg" << predecessors.join(u';');
        docs_.push_back(fields);
        return *this;
    }

    /// The workflow of the documents so far, agents and (when a document named any) tasks read.
    std::unique_ptr<Workflow> Read() {
        auto settings = std::make_shared<DBSetting>();
        settings->Database = QStringLiteral("cases.nsf");
        settings->View = QStringLiteral("cases");
        settings->AgentField = QStringLiteral("Bearbeiter");
        if (withTasks_) settings->TaskField = QStringLiteral("Aufgabe");
        settings->NumberField = QStringLiteral("Nr");
        settings->PredecessorsField = QStringLiteral("Vorg");
        settings->TypeField = QStringLiteral("Typ");
        settings->JobField = QStringLiteral("Auftrag");
        settings->CreatedField = QStringLiteral("Erstellt");
        settings->AgentFilter = NamePartAll;
        // The import reads through the program's access wrapper and takes the icon counts of the
        // program settings; both are needed for the read only.
        QTemporaryDir settingsDir;
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        TheApplicationInfo = std::make_unique<ApplicationInfo>(IconCounts);
        auto library = std::make_unique<FakeNotesLibrary>();
        for (size_t i = 0; i < docs_.size(); ++i)
            library->Doc(settings->View, static_cast<uint32_t>(i + 1), docs_[i]);
        TheNotesAccess = std::make_unique<NotesAccess>(std::move(library));
        auto wf = std::make_unique<Workflow>();
        wf->SetTheSettings(settings);
        wf->SetAgentFilter(NamePartAll);
        TheNotesAccess->nDBOpen(settings->Database);
        TheNotesAccess->nViewOpen(settings->View);
        const bool read = wf->Read();
        TheNotesAccess->nViewClose();
        TheNotesAccess->nDBClose();
        TheNotesAccess.reset();
        TheApplicationInfo.reset();
        return read ? std::move(wf) : nullptr;
    }

    /// The icon counts of the program's string table: 24 agent and task icons, 30 combination icons.
    static QString IconCounts(int id) {
        return id == 3400                 ? QStringLiteral("30")
               : id == 3000 || id == 3100 ? QStringLiteral("24")
                                          : QString();
    }

  private:
    static bool hasTasks(const QStringList& tasks) {
        for (const QString& t : tasks)
            if (!t.isEmpty()) return true;
        return false;
    }

    std::vector<QStringList> docs_;
    bool withTasks_ = false;
};

/// The main graph fixture, agents only: d1 A>B>C, d2 A>B, d3 C, d4 B>A (A = 1, B = 2, C = 3).
inline std::unique_ptr<Workflow> W1() {
    return WorkflowFixture().Chain("A>B>C").Chain("A>B").Chain("C").Chain("B>A").Read();
}

/// W1 with tasks: d1 A:X>B:Y>C:X, d2 A:X>B:X, d3 C:Y, d4 B:Y>A:X (X = 1, Y = 2).
inline std::unique_ptr<Workflow> W1WithTasks() {
    return WorkflowFixture().Chain("A:X>B:Y>C:X").Chain("A:X>B:X").Chain("C:Y").Chain("B:Y>A:X").Read();
}
