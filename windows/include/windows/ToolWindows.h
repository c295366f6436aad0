#pragma once

#include "model/Collection.h"
#include "model/Entity.h"
#include "model/TupelSI.h"
#include "model/Workflow.h"

#include <QString>
#include <cstdint>
#include <memory>

class WorkbookView;
class Workbook;

/// Rows of the agent or task list: a name, a count and the documents behind it.
using TupelList = Collection<std::shared_ptr<TupelSI>>;

/// The modeless document list the workbook keeps (marking mode), once for the workflows' documents
/// and once for the difference workflow.
class DocumentListWindow {
  public:
    virtual ~DocumentListWindow() = default;
    /// The view the list works on; none once that view has closed.
    virtual void SetView(WorkbookView* view) = 0;
    virtual void SetAvailableDocuments(const Workflow::DocList& documents) = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual void SetDefTitle() = 0;
    virtual void Show() = 0;
    virtual void SetMinimized(bool minimized) = 0;
    virtual void Unload() = 0;
};

/// The modeless list of agents or tasks.
class ItemListWindow {
  public:
    virtual ~ItemListWindow() = default;
    virtual void SetView(WorkbookView* view) = 0;
    virtual void SetItems(const TupelList& items) = 0;
    /// The entity of the view the rows stand beside: tasks are listed for agents, agents for tasks.
    virtual void SetMode(Entity entity) = 0;
    virtual void Show() = 0;
    virtual void SetMinimized(bool minimized) = 0;
    virtual void Unload() = 0;
};

/// Makes the tool windows on first use; the workbook owns them.
class ToolWindowFactory {
  public:
    virtual ~ToolWindowFactory() = default;
    virtual std::unique_ptr<DocumentListWindow> NewDocumentList(Workbook& workbook) = 0;
    virtual std::unique_ptr<ItemListWindow> NewItemList(Workbook& workbook) = 0;
};
