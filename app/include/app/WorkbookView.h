#pragma once

#include "model/Entity.h"

#include <QString>
#include <cstdint>
#include <memory>

class Workbook;

/// What a view shows, enough to open it again as it was chosen: kind, entity, the title of its key,
/// the arrangement of an interaction view and the item in the centre of a one-in-the-centre view.
struct ViewRecipe {
    int16_t kind = 0;
    Entity entity = Entity::Agent;
    QString title;
    int16_t drawMode = 0;
    int16_t centre = 0;
};

/// A graph view window as the workbook drives it. The workbook sets entity, graph kind and
/// workflow number in this order, then the caption (which creates and loads the window), then
/// the key; `Initialize` builds the graph. Named apart from the engine's `GraphView` (graphs/), which the
/// same window implements for the drawing engine.
class WorkbookView {
  public:
    virtual ~WorkbookView() = default;

    virtual void SetViewMode(Entity entity) = 0;
    virtual void SetGraphMode(int16_t kind) = 0;
    virtual void SetWorkflowNumber(int16_t number) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void SetIndex(const QString& key) = 0;
    virtual QString Index() const = 0;
    virtual int16_t WorkflowNumber() const = 0;
    /// Builds the graph; false when the view cannot be shown (a picker was cancelled).
    virtual bool Initialize() = 0;
    /// What the view shows; a kind of 0 for a view that cannot say.
    virtual ViewRecipe Recipe() const { return {}; }
    /// Opens the view on `recipe`'s arrangement and centre instead of asking; before `Initialize`.
    virtual void Preset(const ViewRecipe& recipe) { (void)recipe; }
    /// One event of the menu state machine.
    virtual void RefreshMenu(int16_t event) = 0;
    /// Rebuilds the graph after the workflow's selection changed.
    virtual void RefreshView() = 0;
    virtual void Show() = 0;
    virtual void BringToFront() = 0;
    /// Closes the window from code: no question; hidden at once, destroyed once control is back in
    /// the event loop. Nothing happens the second time.
    virtual void Unload() = 0;
};

/// Makes the graph views; the workbook owns what it gets. A view closed by the user reports it with
/// `Workbook::ViewClosed`.
class GraphViewFactory {
  public:
    virtual ~GraphViewFactory() = default;
    virtual std::shared_ptr<WorkbookView> NewView(Workbook& workbook) = 0;
};
