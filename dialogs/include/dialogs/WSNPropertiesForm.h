#pragma once

#include "dialogs/ViewLink.h"
#include "graphs/WFEdge.h"
#include "graphs/WFNode.h"
#include "model/AgentMapping.h"
#include "model/Collection.h"
#include "windows/FormBase.h"
#include "windows/ToolWindowLinks.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class WSNPropertiesForm;
}
class Prompt;
class WFGraph;

/// A small tool window with the document counts of some nodes of a graph (received, processed,
/// forwarded, ended there) and two check boxes that switch the view's mark mode and hide mode.
/// It stays above the other windows and passes its key strokes on to the view.
class WSNPropertiesForm : public QWidget {
  public:
    /// The edge of a graph under an edge number; nullptr when there is none.
    using EdgeLookup = std::function<std::shared_ptr<WFEdge>(int32_t)>;
    using NodeList = Collection<std::shared_ptr<WFNode>>;

    explicit WSNPropertiesForm(QWidget* parent = nullptr);
    ~WSNPropertiesForm() override;

    /// Captions; throws `FormLoadAborted` when the user aborts at a missing text.
    void Load(Prompt& prompt);
    /// Kept; nothing reads it.
    void SetAgents(std::shared_ptr<AgentMapping> mapping) { agents_ = std::move(mapping); }
    /// The graph whose edges are counted; the window does not keep it alive.
    void SetWorkStep(const std::shared_ptr<WFGraph>& graph);
    void SetWorkStep(EdgeLookup edges) { edges_ = std::move(edges); }
    /// The view the check boxes drive; ticks the mark box when the view's mark mode is on.
    void SetWorkstepView(ToolWindowView* view);
    /// Shows the counts of these nodes and brings the window to the top.
    void SetNode(const NodeList& nodes);

    /// While true, the check boxes change nothing in the view.
    bool SetCheckBox = false;

  protected:
    /// Lets go of the view; the close is never refused.
    void closeEvent(QCloseEvent* event) override;

  private:
    void markClicked(bool checked);
    void hideClicked(bool checked);

    std::unique_ptr<Ui::WSNPropertiesForm> ui_;
    FormBase formBase_;
    ViewLink view_;
    EdgeLookup edges_;
    std::shared_ptr<AgentMapping> agents_;
};
