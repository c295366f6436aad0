#pragma once

#include "FakeNotesLibrary.h"
#include "TestSupport.h"

#include "MainWindowDouble.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"
#include "model/Workflow.h"

#include <memory>

/// The globals an import needs, around a fake library: trace log in memory, program settings in a
/// sandbox, a main-window double and `TheNotesAccess` over the fake (which the test fills first and
/// reaches through `Fake`).
class FakeSession {
  public:
    FakeSession() {
        auto fake = std::make_unique<FakeNotesLibrary>();
        Fake = fake.get();
        auto window = std::make_unique<MainWindowDouble>();
        Window = window.get();
        objects_.SetMainWindow(std::move(window));
        objects_.SetNotesAccess(std::make_unique<NotesAccess>(std::move(fake)));
    }
    FakeSession(const FakeSession&) = delete;
    FakeSession& operator=(const FakeSession&) = delete;

    /// Opens the database and the view in the fake and reads a workflow with these fields.
    std::unique_ptr<Workflow> Read(const QString& view, const QString& agentField, const QString& taskField,
                                   const QString& numberField = {}, const QString& predecessorsField = {},
                                   int16_t filter = NamePartAll) {
        auto settings = std::make_shared<DBSetting>();
        settings->AgentField = agentField;
        settings->TaskField = taskField;
        settings->NumberField = numberField;
        settings->PredecessorsField = predecessorsField;
        settings->TypeField = QStringLiteral("Typ");
        settings->JobField = QStringLiteral("Auftrag");
        settings->CreatedField = QStringLiteral("Erstellt");
        settings->ModifiedField = QStringLiteral("Geaendert");
        settings->AgentFilter = filter;
        Settings = settings;
        TheNotesAccess->nDBOpen(QStringLiteral("fake.nsf"));
        TheNotesAccess->nViewOpen(view);
        auto wf = std::make_unique<Workflow>();
        wf->SetTheSettings(settings);
        LastRead = wf->Read();
        TheNotesAccess->nViewClose();
        TheNotesAccess->nDBClose();
        return wf;
    }

    TraceCapture Trace;
    AppInfoScope AppInfo;
    FakeNotesLibrary* Fake = nullptr;
    MainWindowDouble* Window = nullptr;
    std::shared_ptr<DBSetting> Settings;
    bool LastRead = false;

  private:
    ProgramObjects objects_; // declared last: ends before the settings and the trace log
};
