/*
 * Adapts two Qt tool windows, the document list and the item list, to the interfaces the workbook
 * works with. Calls from the workbook pass through an adapter to its form; when the user closes
 * the document list, the form calls back through ToolWindowOwner and the adapter tells the
 * workbook. The adapters hold their form in a QPointer, so calls after the form is gone do
 * nothing. Unload cuts the link back to the adapter before it closes the form, which keeps the two
 * directions from calling each other in a circle.
 */
#include "dialogs/ProgramToolWindows.h"

#include "dialogs/ListForm.h"
#include "dialogs/SelectDocumentsForm.h"

#include "app/GraphView.h"
#include "app/Workbook.h"

namespace {
// Gives null for a null view and for one that is not also a ToolWindowView, so the form is then
// left without a view.
ToolWindowView* ToolViewOf(GraphView* view) {
    return dynamic_cast<ToolWindowView*>(view);
}

/// Hides a shown window and shows it again: a tool window has no taskbar entry to come back from
/// when minimised.
class AsideState {
  public:
    // Only a window that was visible when set aside comes back. One that was already hidden leaves
    // hidden_ false, and Set(window, false) does not show it.
    void Set(QWidget* window, bool aside) {
        if (!window) return;
        if (aside) {
            hidden_ = window->isVisible();
            if (hidden_) window->hide();
        } else if (std::exchange(hidden_, false)) {
            window->show();
        }
    }

  private:
    bool hidden_ = false;
};

// The workbook owns these; destroying one lets its window go once control is back in the loop.
class DocumentListAdapter : public DocumentListWindow, public ToolWindowOwner {
  public:
    DocumentListAdapter(Workbook& workbook, Prompt& prompt, QWidget* mainWindow)
        : workbook_(workbook), form_(new SelectDocumentsForm(mainWindow, prompt)) {
        try {
            form_->Load();
            // Set only after Load has succeeded, so a form that fails to load never knows this
            // adapter.
            form_->SetTheWorkbook(this);
        } catch (const FormLoadAborted&) {
            // Aborted at a missing text: no window, and every call below does nothing.
            delete form_.data();
        }
    }
    // Covers an adapter destroyed while its window is open; after an earlier Unload it does
    // nothing.
    ~DocumentListAdapter() override { Unload(); }

    void SetView(GraphView* view) override {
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
    void Show() override {
        if (form_) form_->show();
    }
    void SetMinimized(bool minimized) override { aside_.Set(form_, minimized); }
    void Unload() override {
        if (auto* form = form_.data()) {
            // Cleared first, so a nested or second Unload finds no form and returns at once.
            form_.clear();
            // Without an owner the closing form cannot report back to an adapter that may be in
            // its destructor.
            form->SetTheWorkbook(nullptr);
            form->Unload();
        }
    }

    void UnloadSelectDocuments(SelectDocumentsForm&) override {
        // The workbook destroys this adapter; nothing of it may be touched afterwards.
        workbook_.UnloadSelectDocuments(this);
    }
    // ToolWindowOwner serves both kinds of window; this adapter never owns a ListForm.
    void UnloadFrmList() override {}

  private:
    Workbook& workbook_;
    // Becomes null by itself when Qt deletes the form, for instance together with its parent, the
    // main window.
    QPointer<SelectDocumentsForm> form_;
    AsideState aside_;
};

class ItemListAdapter : public ItemListWindow, public ToolWindowOwner {
  public:
    ItemListAdapter(Workbook& workbook, QWidget* mainWindow)
        : workbook_(workbook), form_(new ListForm(mainWindow)) {
        form_->Load(mainWindow);
        form_->SetTheWorkbook(this);
    }
    ~ItemListAdapter() override { Unload(); }

    void SetView(GraphView* view) override {
        if (form_) form_->SetView(ToolViewOf(view));
    }
    void SetItems(const TupelList& items) override {
        if (form_) form_->SetItems(&items);
    }
    void SetMode(int16_t mode) override {
        if (form_) form_->SetMode(mode);
    }
    void Show() override {
        if (form_) form_->show();
    }
    void SetMinimized(bool minimized) override { aside_.Set(form_, minimized); }
    // Same order as in DocumentListAdapter: forget the form, cut its owner, then unload it.
    void Unload() override {
        if (auto* form = form_.data()) {
            form_.clear();
            form->SetTheWorkbook(nullptr);
            form->Unload();
        }
    }

    void UnloadSelectDocuments(SelectDocumentsForm&) override {}
    void UnloadFrmList() override { workbook_.UnloadFrmList(); }

  private:
    Workbook& workbook_;
    QPointer<ListForm> form_;
    AsideState aside_;
};
} // namespace

std::unique_ptr<DocumentListWindow> ProgramToolWindows::NewDocumentList(Workbook& workbook) {
    return std::make_unique<DocumentListAdapter>(workbook, prompt_, mainWindow_);
}

std::unique_ptr<ItemListWindow> ProgramToolWindows::NewItemList(Workbook& workbook) {
    return std::make_unique<ItemListAdapter>(workbook, mainWindow_);
}
