#pragma once

#include "windows/ToolWindows.h"

#include "model/Entity.h"
#include "model/Workflow.h"

#include <QString>
#include <cstdint>
#include <memory>

class Workbook;
class WorkbookView;

/// The workbook's tool windows: the document list, the one of the difference workflow and the list
/// of agents or tasks, each made on first use and bound to the view that fed it last.
class WorkbookToolWindows {
  public:
    /// `factory` may be nullptr: then no tool window is ever made. The windows are made for
    /// `workbook`, which owns this.
    WorkbookToolWindows(Workbook& workbook, ToolWindowFactory* factory)
        : workbook_(workbook), factory_(factory) {}
    /// Unloads whatever is still open.
    ~WorkbookToolWindows();
    WorkbookToolWindows(const WorkbookToolWindows&) = delete;
    WorkbookToolWindows& operator=(const WorkbookToolWindows&) = delete;

    /// The list of the items beside those of `entity`'s view (tasks for agents, agents for tasks) for
    /// `view`; nothing without a view.
    void ShowTasksOrAgents(const TupelList& items, Entity entity, WorkbookView* view);
    /// The document list for `view`; without a view only the documents of an open list change.
    /// An empty title gives the list's own.
    void ShowDocuments(const Workflow::DocList& documents, WorkbookView* view = nullptr,
                       const QString& title = QString());
    void ShowDiffDocuments(const Workflow::DocList& documents, WorkbookView* view = nullptr,
                           const QString& title = QString());
    /// Closes one document list, or both for none.
    void UnloadSelectDocuments(DocumentListWindow* which = nullptr);
    void UnloadFrmList();
    bool FrmListLoad() const { return list_ != nullptr; }
    bool SelectDocumentsLoad() const { return documents_ != nullptr; }
    bool DiffDocumentsLoad() const { return diffDocuments_ != nullptr; }
    void MinimizeToolWindows();
    void NormalizeToolWindows();
    /// A view has closed: the windows it fed forget it.
    void ViewClosed(const WorkbookView* view);

  private:
    void showDocumentList(std::unique_ptr<DocumentListWindow>& window, WorkbookView*& boundView,
                          const Workflow::DocList& documents, WorkbookView* view, const QString& title);

    Workbook& workbook_;
    ToolWindowFactory* factory_;
    std::unique_ptr<DocumentListWindow> documents_;
    std::unique_ptr<DocumentListWindow> diffDocuments_;
    std::unique_ptr<ItemListWindow> list_;
    WorkbookView* documentsView_ = nullptr;
    WorkbookView* diffDocumentsView_ = nullptr;
    WorkbookView* listView_ = nullptr;
};
