#pragma once

// Scripted stand-ins for every dialog, message box, file dialog, view and tool window, recording
// what was asked of them in one shared log.
#include "app/ImportAccess.h"
#include "app/Workbook.h"
#include "app/WorkbookView.h"
#include "windows/CommandBoundary.h"
#include "windows/Dialogs.h"
#include "windows/Prompt.h"
#include "windows/ToolWindows.h"

#include "model/Codes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using Log = std::shared_ptr<QStringList>;

/// Runs `during` once, if set, as events in a dialog's own loop would reach the program.
inline void RunWhileOpen(std::function<void()>& during) {
    if (auto run = std::exchange(during, nullptr)) run();
}

/// Answers from a queue (Cancel, or No for Yes/No boxes, once it is empty); records each text.
/// Each box counts as open (`ModalDialogScope`) while it answers, as the program's boxes do.
class ScriptedPrompt : public Prompt {
  public:
    QList<int> Answers;
    std::function<void()> WhileOpen; ///< runs inside the next box, once
    QStringList Texts;
    QList<int> Flags;
    QStringList Details; ///< the detail of each box, "" for a box without one
    int MsgBoxDetail(const QString& text, const QString& detail, int flags,
                     const QString& title = QString()) override {
        const int answer = MsgBox(text, flags, title);
        Details.last() = detail;
        return answer;
    }
    int MsgBox(const QString& text, int flags, const QString& = QString()) override {
        const ModalDialogScope open;
        Details.append(QString());
        Texts.append(text);
        Flags.append(flags);
        RunWhileOpen(WhileOpen);
        if (!Answers.isEmpty()) return Answers.takeFirst();
        return (flags & 0xF) == BoxYesNo ? AnswerNo : ((flags & 0xF) == BoxOKOnly ? AnswerOK : AnswerCancel);
    }
};

/// Each dialog answers from its own queue (cancel once empty) and logs "dialog <name>"; the queued
/// ones count as open (`ModalDialogScope`) while they answer, as the program's dialogs do.
class ScriptedDialogs : public Dialogs {
  public:
    explicit ScriptedDialogs(Log log) : log_(std::move(log)) {}
    std::function<void()> WhileOpen; ///< runs inside the next queued dialog, once

    QStringList Databases, ViewNames, ViewTitles;
    QList<std::optional<FieldChoice>> Fields;
    QList<int16_t> Filters;
    QList<QStringList> OfferedTitles; ///< what each view-title choice offered
    int SettingsShown = 0;
    std::shared_ptr<DBSetting> SettingsGiven; ///< what the settings editor was last handed

    QString ChooseDatabase() override { return next("database", Databases, QString()); }
    QString ChooseView() override { return next("view", ViewNames, QString()); }
    std::optional<FieldChoice> ChooseFieldsAndKey() override {
        return next("fields", Fields, std::optional<FieldChoice>());
    }
    QList<FieldChoice> FieldStarts; ///< the names each field dialog was started from
    std::optional<FieldChoice> ChooseFieldsAndKeyFrom(const FieldChoice& start) override {
        FieldStarts.append(start);
        return ChooseFieldsAndKey();
    }
    int16_t ChooseFilter(int16_t) override { return next("filter", Filters, int16_t(FilterCancelled)); }
    QString ChooseViewTitle(const QStringList& available) override {
        OfferedTitles.append(available);
        return next("viewtitle", ViewTitles, QString());
    }
    void EditSettings(std::shared_ptr<DBSetting> settings) override {
        log_->append(QStringLiteral("dialog settings"));
        SettingsGiven = std::move(settings);
        ++SettingsShown;
    }
    std::optional<Workflow::ItemList> SelectAgents(const Workflow&) override { return std::nullopt; }
    std::optional<Workflow::ItemList> SelectTasks(const Workflow&) override { return std::nullopt; }
    std::optional<Workflow::DocList> SelectDocuments(const Workflow::DocList&) override {
        return std::nullopt;
    }
    int SelectOne(Entity, const QStringList&) override { return 0; }
    std::optional<int> CircleDistance(int, int, int) override { return std::nullopt; }
    std::optional<ClusterDistance> MatrixDistance(ClusterDistance) override {
        return std::nullopt;
    }

  private:
    template <typename T> T next(const char* name, QList<T>& queue, T cancel) {
        const ModalDialogScope open;
        log_->append(QStringLiteral("dialog ") + QLatin1String(name));
        RunWhileOpen(WhileOpen);
        return queue.isEmpty() ? cancel : queue.takeFirst();
    }
    Log log_;
};

/// File dialogs answering from a queue ("" once empty); each request is kept. Each dialog counts as
/// open (`ModalDialogScope`) while it answers, as the program's file dialogs do.
class ScriptedFileDialogs : public FileDialogs {
  public:
    QStringList Answers;
    QList<FileRequest> Requests;
    std::function<void()> WhileOpen; ///< runs inside the next dialog, once
    QString Run(const FileRequest& request) override {
        const ModalDialogScope open;
        Requests.append(request);
        RunWhileOpen(WhileOpen);
        return Answers.isEmpty() ? QString() : Answers.takeFirst();
    }
};

/// The library calls of the open road, logged; opens succeed unless told otherwise. `Read` runs
/// `OnRead` (none: an empty workflow of mode `ReadMode`).
class RecordingImport : public ImportAccess {
  public:
    explicit RecordingImport(Log log) : log_(std::move(log)) {}
    bool DBOpens = true, ViewOpens = true, ReadSucceeds = true;
    int16_t ReadMode = WorkflowModeAgentsTasks;
    QString Title = QStringLiteral("Bestellungen");
    std::function<bool(Workflow&)> OnRead;

    int16_t DBOpen(const QString& db) override {
        log_->append(QStringLiteral("db open ") + db);
        return DBOpens ? -1 : 0;
    }
    QString DBTitle() override { return Title; }
    int16_t ViewOpen(const QString& view) override {
        log_->append(QStringLiteral("view open ") + view);
        return ViewOpens ? -1 : 0;
    }
    void ViewClose() override { log_->append(QStringLiteral("view close")); }
    void DBClose() override { log_->append(QStringLiteral("db close")); }
    bool Read(Workflow& workflow) override {
        log_->append(QStringLiteral("read"));
        if (OnRead) return OnRead(workflow);
        workflow.SetMode(ReadMode);
        return ReadSucceeds;
    }

  private:
    Log log_;
};

/// A view that logs every call as "<name>: <call>", its name being its caption once set.
class FakeView : public WorkbookView {
  public:
    FakeView(Log log, Workbook& workbook) : log_(std::move(log)), workbook_(&workbook) {}
    bool InitializeResult = true;
    bool Unloaded = false;
    QList<int16_t> Events;
    QString Caption;
    Entity Items = Entity::Agent;
    int16_t Kind = 0;
    int16_t Centre = 0; ///< what Recipe names as the centre, and what Preset set

    void SetViewMode(Entity e) override { Items = e, note(QStringLiteral("entity %1").arg(e.ViewMode())); }
    void SetGraphMode(int16_t k) override { Kind = k, note(QStringLiteral("kind %1").arg(k)); }
    void SetWorkflowNumber(int16_t n) override { number_ = n, note(QStringLiteral("workflow %1").arg(n)); }
    void SetCaption(const QString& c) override { Caption = c, note(QStringLiteral("caption ") + c); }
    void SetIndex(const QString& key) override { index_ = key, note(QStringLiteral("index ") + key); }
    QString Index() const override { return index_; }
    int16_t WorkflowNumber() const override { return number_; }
    /// Runs inside Initialize, as a nested command would.
    std::function<void()> DuringInitialize;
    bool Initialize() override {
        note(QStringLiteral("initialize"));
        if (DuringInitialize) DuringInitialize();
        return InitializeResult;
    }
    ViewRecipe Recipe() const override {
        return {Kind, Items, index_.section(QLatin1Char('|'), 0, -2), 0, Centre};
    }
    void Preset(const ViewRecipe& r) override {
        Centre = r.centre, note(QStringLiteral("preset %1").arg(r.centre));
    }
    void RefreshMenu(int16_t event) override {
        Events.append(event), note(QStringLiteral("event %1").arg(event));
    }
    void RefreshView() override { note(QStringLiteral("refresh")); }
    void Show() override { note(QStringLiteral("show")); }
    void BringToFront() override { note(QStringLiteral("front")); }
    void Unload() override {
        if (!Unloaded) note(QStringLiteral("unload"));
        Unloaded = true;
    }
    /// The user closes the view without closing its workflow.
    void UserCloses() {
        Unloaded = true;
        workbook_->ViewClosed(this);
    }

  private:
    void note(const QString& what) { log_->append(QStringLiteral("view%1: ").arg(serial_) + what); }
    Log log_;
    Workbook* workbook_;
    QString index_;
    int16_t number_ = 0;
    int serial_ = ++serials_;
    static inline int serials_ = 0;

  public:
    int Serial() const { return serial_; }
};

class FakeViewFactory : public GraphViewFactory {
  public:
    explicit FakeViewFactory(Log log) : log_(std::move(log)) {}
    /// Initialize results of the next views (true once empty).
    QList<bool> Initializes;
    /// Runs inside the next view's Initialize.
    std::function<void()> DuringNextInitialize;
    QList<std::shared_ptr<FakeView>> Made; ///< kept alive, so a test can look at unloaded ones
    std::shared_ptr<WorkbookView> NewView(Workbook& workbook) override {
        auto view = std::make_shared<FakeView>(log_, workbook);
        if (!Initializes.isEmpty()) view->InitializeResult = Initializes.takeFirst();
        view->DuringInitialize = std::exchange(DuringNextInitialize, nullptr);
        Made.append(view);
        return view;
    }
    std::shared_ptr<FakeView> Last() const { return Made.isEmpty() ? nullptr : Made.last(); }

  private:
    Log log_;
};

class FakeDocumentList : public DocumentListWindow {
  public:
    FakeDocumentList(Log log, QString name) : log_(std::move(log)), name_(std::move(name)) {}
    WorkbookView* View = nullptr;
    int Documents = 0;
    void SetView(WorkbookView* view) override { View = view, note(view ? "view" : "no view"); }
    void SetAvailableDocuments(const Workflow::DocList& d) override {
        Documents = d.Count(), note(QStringLiteral("documents %1").arg(d.Count()));
    }
    void SetTitle(const QString& t) override { note(QStringLiteral("title ") + t); }
    void SetDefTitle() override { note("default title"); }
    void Show() override { note("show"); }
    void SetMinimized(bool m) override { note(m ? "minimized" : "normal"); }
    void Unload() override { note("unload"); }

  private:
    void note(const QString& what) { log_->append(name_ + QStringLiteral(": ") + what); }
    Log log_;
    QString name_;
};

class FakeItemList : public ItemListWindow {
  public:
    explicit FakeItemList(Log log) : log_(std::move(log)) {}
    WorkbookView* View = nullptr;
    void SetView(WorkbookView* view) override { View = view, note(view ? "view" : "no view"); }
    void SetItems(const TupelList& items) override {
        note(QStringLiteral("items %1").arg(items.Count()));
    }
    void SetMode(Entity e) override { note(QStringLiteral("mode %1").arg(e.ViewMode())); }
    void Show() override { note("show"); }
    void SetMinimized(bool m) override { note(m ? "minimized" : "normal"); }
    void Unload() override { note("unload"); }

  private:
    void note(const QString& what) { log_->append(QStringLiteral("list: ") + what); }
    Log log_;
};

class FakeToolWindows : public ToolWindowFactory {
  public:
    explicit FakeToolWindows(Log log) : log_(std::move(log)) {}
    int DocumentLists = 0;
    std::unique_ptr<DocumentListWindow> NewDocumentList(Workbook&) override {
        return std::make_unique<FakeDocumentList>(log_, QStringLiteral("documents%1").arg(++DocumentLists));
    }
    std::unique_ptr<ItemListWindow> NewItemList(Workbook&) override {
        return std::make_unique<FakeItemList>(log_);
    }

  private:
    Log log_;
};

/// A main window as the workbook sees it: keeps the active workflow, drops the workbook on close.
class FakeHost : public WorkbookHost {
  public:
    explicit FakeHost(Log log) : log_(std::move(log)) {}
    int16_t Active = 0;
    std::shared_ptr<Workbook> Held;
    void SetActiveWorkflow(int16_t n) override {
        Active = n, log_->append(QStringLiteral("active %1").arg(n));
    }
    void CloseWorkBook() override {
        log_->append(QStringLiteral("host close"));
        if (auto wb = std::exchange(Held, nullptr)) wb->CloseWorkBook();
    }

  private:
    Log log_;
};
