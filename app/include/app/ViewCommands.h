#pragma once

#include "app/AnimationDriver.h"
#include "app/NodeSelection.h"
#include "app/ViewState.h"
#include "windows/StatisticsRunner.h"

#include <memory>

class GraphViewWindow;
class ViewControls;
class ViewHost;
class Workbook;
class Workflow;
struct ViewServices;

/// One "shown|pattern" pair of a file dialog's filter from a text that may name the pattern
/// already ("PNG image (*.png)").
QString FilterPair(const QString& text, const QString& pattern);

/// The difference filter of a workflow: noted when it is applied; in force while the workflow's
/// document selection is still the one it made. Views show it in their titles.
void NoteDiffFilter(const Workflow& wf);
bool DiffFilterInForce(const Workflow& wf);
void ForgetDiffFilter(const Workflow& wf);

/// The commands of a graph view's menus and toolbar: arrangement, distances, centre and view kind;
/// the filters for calculation and presentation; captions, information panel, statistics and the
/// animation. Each runs inside the view's guard; a dialog's events may close the view meanwhile,
/// which each command checks before it goes on.
class ViewCommands {
  public:
    ViewCommands(GraphViewWindow& view, const ViewServices& services, std::weak_ptr<Workbook> workbook,
                 ViewState& state, ViewControls& controls);

    void Arrange(int16_t drawMode);
    /// The arrangement buttons: the other one shows after the command, in every graph kind.
    void ArrangeByButton(int16_t drawMode);
    void ChangeDistance();
    void SelectCentre();
    /// Shows the graph `kind` of `entity` in this view; `item` is the menu item that asked for it.
    void ChangeViewKind(int16_t kind, Entity entity, const char* item);
    void FilterAgentsOrTasks(bool agents);
    void FilterHierarchy();
    void FilterDocuments();
    void FilterDiffWorkflow();
    void CalcDiffWorkflow();
    void ShowDiffWorkflow();
    void ToggleMarkMode();
    void ToggleHideMode();
    void ToggleCaption(bool node);
    void ToggleInfo();
    void Statistic(StatisticCommand command);
    void AnimationStart();
    void AnimationPause();
    void AnimationStop();
    void AnimationFaster();
    void AnimationSlower();
    void CloseWorkflow();
    /// Saves the whole drawing as a PNG or SVG file the person names; a drawing too large for a
    /// picture or a file that cannot be written fails the command with the reason.
    void SaveDrawing();
    /// A command of the main window run from the view's menus; `aside` minimises the tool windows
    /// meanwhile.
    void Forward(void (ViewHost::*command)(), bool aside);

    /// Asks for the centre of a one-in-the-centre view: the item's number, 0 for none.
    int16_t SelectOneAgent();
    /// Lays the same graph out and draws it again.
    void Redraw();
    AnimationDriver& Animation() { return animation_; }
    NodeSelection& Selection() { return selection_; }

  private:
    std::shared_ptr<Workbook> workbook() const;
    Workflow* workflow() const;
    /// The documents a statistic counts: the marked ones, else all; none (and a message) in mark
    /// mode with nothing marked.
    DocListPtr statisticDocuments();

    GraphViewWindow& view_;
    const ViewServices& services_;
    std::weak_ptr<Workbook> workbook_;
    ViewState& state_;
    ViewControls& controls_;
    NodeSelection selection_;
    AnimationDriver animation_;
};
