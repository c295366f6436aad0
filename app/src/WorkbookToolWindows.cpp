/*
 * Owns up to three tool windows, two document lists and one item list, and remembers the view each
 * is bound to. A window is made through the factory on first use and refilled after that. Window
 * and view pointer are kept in step: unloading clears both, while a closing view is only detached
 * and its window stays.
 */
#include "app/WorkbookToolWindows.h"

WorkbookToolWindows::~WorkbookToolWindows() {
    // No callbacks into a workbook that is ending itself.
    if (documents_) documents_->Unload();
    if (diffDocuments_) diffDocuments_->Unload();
    if (list_) list_->Unload();
}

void WorkbookToolWindows::ShowTasksOrAgents(const TupelList& items, Entity entity, WorkbookView* view) {
    if (!view || !factory_) return;
    // Only a new window is shown, and only once view, items and mode are set; one that exists is
    // refilled without another `Show`.
    const bool created = !list_;
    if (created) list_ = factory_->NewItemList(workbook_);
    listView_ = view;
    list_->SetView(view);
    list_->SetItems(items);
    list_->SetMode(entity);
    if (created) list_->Show();
}

void WorkbookToolWindows::showDocumentList(std::unique_ptr<DocumentListWindow>& window,
                                           WorkbookView*& boundView, const Workflow::DocList& documents,
                                           WorkbookView* view, const QString& title) {
    // Without a view this only refreshes: an open window gets the new documents and keeps its view
    // and title, and no window is created.
    if (!view) {
        if (window) window->SetAvailableDocuments(documents);
        return;
    }
    const bool created = !window;
    // The factory is needed only to create; an existing window can be refilled without one.
    if (created && !factory_) return;
    if (created) window = factory_->NewDocumentList(workbook_);
    boundView = view;
    window->SetView(view);
    window->SetAvailableDocuments(documents);
    if (created) window->Show();
    if (title.trimmed().isEmpty())
        window->SetDefTitle();
    else
        window->SetTitle(title);
}

void WorkbookToolWindows::ShowDocuments(const Workflow::DocList& documents, WorkbookView* view,
                                        const QString& title) {
    showDocumentList(documents_, documentsView_, documents, view, title);
}

void WorkbookToolWindows::ShowDiffDocuments(const Workflow::DocList& documents, WorkbookView* view,
                                            const QString& title) {
    showDocumentList(diffDocuments_, diffDocumentsView_, documents, view, title);
}

void WorkbookToolWindows::UnloadSelectDocuments(DocumentListWindow* which) {
    // A window may call this from its own close; it is destroyed only after it is out of the list.
    auto unload = [](std::unique_ptr<DocumentListWindow>& window, WorkbookView*& view) {
        // With the member already empty, a nested call from `Unload` finds nothing left to unload,
        // so the window is not unloaded twice.
        std::unique_ptr<DocumentListWindow> closing = std::move(window);
        view = nullptr;
        if (closing) closing->Unload();
    };
    // Null stands for both windows; a pointer that matches neither unloads nothing.
    if (!which || which == documents_.get()) unload(documents_, documentsView_);
    if (!which || which == diffDocuments_.get()) unload(diffDocuments_, diffDocumentsView_);
}

void WorkbookToolWindows::UnloadFrmList() {
    // Same order as for the document lists: the member is emptied before `Unload` runs, and the
    // window lives until the end of this method.
    std::unique_ptr<ItemListWindow> closing = std::move(list_);
    listView_ = nullptr;
    if (closing) closing->Unload();
}

void WorkbookToolWindows::MinimizeToolWindows() {
    if (documents_) documents_->SetMinimized(true);
    if (diffDocuments_) diffDocuments_->SetMinimized(true);
    if (list_) list_->SetMinimized(true);
}

void WorkbookToolWindows::NormalizeToolWindows() {
    if (documents_) documents_->SetMinimized(false);
    if (diffDocuments_) diffDocuments_->SetMinimized(false);
    if (list_) list_->SetMinimized(false);
}

void WorkbookToolWindows::ViewClosed(const WorkbookView* view) {
    // One view may be bound to several windows, so all three are checked independently. The stored
    // pointer is cleared along with the window's own, so neither keeps a view that is gone.
    if (documentsView_ == view) {
        documentsView_ = nullptr;
        if (documents_) documents_->SetView(nullptr);
    }
    if (diffDocumentsView_ == view) {
        diffDocumentsView_ = nullptr;
        if (diffDocuments_) diffDocuments_->SetView(nullptr);
    }
    if (listView_ == view) {
        listView_ = nullptr;
        if (list_) list_->SetView(nullptr);
    }
}
