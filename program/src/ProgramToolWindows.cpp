#include "program/ProgramToolWindows.h"

#include "dialogs/ListForm.h"
#include "dialogs/SelectDocumentsForm.h"

#include "app/Workbook.h"
#include "app/WorkbookView.h"
#include "windows/CommandBoundary.h"
#include "windows/WindowPlace.h"

#include <QPointer>
#include <utility>

namespace {
ToolWindowView* ToolViewOf(WorkbookView* view) {
    return dynamic_cast<ToolWindowView*>(view);
}

/// A tool window as the workbook holds it: shown, put aside and unloaded from code. Letting go of
/// it unloads the window, which is deleted once control is back in the event loop.
template <typename Form> class FormHold {
  public:
    explicit FormHold(Form* form) : form_(form) {}
    ~FormHold() { Unload(); }
    FormHold(const FormHold&) = delete;
    FormHold& operator=(const FormHold&) = delete;

    Form* operator->() const { return form_.data(); }
    /// The window while it exists, else nullptr.
    Form* Get() const { return form_.data(); }
    explicit operator bool() const { return !form_.isNull(); }
    void Show() {
        Form* form = form_.data();
        if (!form) return;
        form->show();
        // Beside the main window and its graphs, below the other tool windows, not over them.
        if (std::exchange(placed_, true) || !form->parentWidget()) return;
        QList<const QWidget*> others;
        for (const QWidget* child :
             form->parentWidget()->template findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != form && child->isWindow() && child->windowType() == Qt::Tool) others.append(child);
        PlaceBeside(*form, *form->parentWidget(), others);
    }
    /// Hides a shown window and shows it again: a tool window has no taskbar entry to come back
    /// from when minimised.
    void SetAside(bool aside) {
        Form* form = form_.data();
        if (!form) return;
        if (aside) {
            hidden_ = form->isVisible();
            if (hidden_) form->hide();
        } else if (std::exchange(hidden_, false)) {
            form->show();
        }
    }
    void Unload() {
        if (Form* form = form_.data()) {
            form_.clear();
            form->SetTheWorkbook(nullptr);
            form->Unload();
        }
    }

  private:
    QPointer<Form> form_;
    bool hidden_ = false;
    bool placed_ = false;
};

class DocumentListAdapter : public DocumentListWindow, public ToolWindowOwner {
  public:
    DocumentListAdapter(Workbook& workbook, Prompt& prompt, QWidget* mainWindow)
        : workbook_(workbook), form_(new SelectDocumentsForm(mainWindow, prompt)) {
        const CommandResult load = RunCommand(
            &prompt,
            [this] {
                form_->Load();
                if (SelectDocumentsForm* form = form_.Get()) form->SetTheWorkbook(this);
            },
            FailureBox::Show, QStringLiteral("SelectDocumentsForm"));
        // Stopped or failed: no window, and every call below does nothing.
        if (!load.Done()) form_.Unload();
    }

    void SetView(WorkbookView* view) override {
        if (form_) form_->SetView(ToolViewOf(view));
    }
    void SetAvailableDocuments(const Workflow::DocList& documents) override {
        if (form_) form_->SetAvailableDocuments(&documents);
    }
    void SetTitle(const QString& title) override {
        if (form_) form_->SetTitle(title);
    }
    void SetDefTitle() override {
        if (form_) form_->SetDefTitle();
    }
    void Show() override { form_.Show(); }
    void SetMinimized(bool minimized) override { form_.SetAside(minimized); }
    void Unload() override { form_.Unload(); }

    void UnloadSelectDocuments(SelectDocumentsForm&) override {
        // The workbook destroys this adapter; nothing of it may be touched afterwards.
        workbook_.Tools().UnloadSelectDocuments(this);
    }
    void UnloadFrmList() override {}

  private:
    Workbook& workbook_;
    FormHold<SelectDocumentsForm> form_;
};

class ItemListAdapter : public ItemListWindow, public ToolWindowOwner {
  public:
    ItemListAdapter(Workbook& workbook, Prompt& prompt, QWidget* mainWindow)
        : workbook_(workbook), form_(new ListForm(mainWindow)) {
        form_->SetPrompt(&prompt);
        const CommandResult load = RunCommand(
            &prompt,
            [this, mainWindow] {
                form_->Load(mainWindow);
                if (ListForm* form = form_.Get()) form->SetTheWorkbook(this);
            },
            FailureBox::Show, QStringLiteral("ListForm"));
        if (!load.Done()) form_.Unload();
    }

    void SetView(WorkbookView* view) override {
        if (form_) form_->SetView(ToolViewOf(view));
    }
    void SetItems(const TupelList& items) override {
        if (form_) form_->SetItems(&items);
    }
    void SetMode(Entity entity) override {
        if (form_) form_->SetMode(entity);
    }
    void Show() override { form_.Show(); }
    void SetMinimized(bool minimized) override { form_.SetAside(minimized); }
    void Unload() override { form_.Unload(); }

    void UnloadSelectDocuments(SelectDocumentsForm&) override {}
    // The workbook destroys this adapter; nothing of it may be touched afterwards.
    void UnloadFrmList() override { workbook_.Tools().UnloadFrmList(); }

  private:
    Workbook& workbook_;
    FormHold<ListForm> form_;
};
} // namespace

std::unique_ptr<DocumentListWindow> ProgramToolWindows::NewDocumentList(Workbook& workbook) {
    return std::make_unique<DocumentListAdapter>(workbook, prompt_, mainWindow_);
}

std::unique_ptr<ItemListWindow> ProgramToolWindows::NewItemList(Workbook& workbook) {
    return std::make_unique<ItemListAdapter>(workbook, prompt_, mainWindow_);
}
