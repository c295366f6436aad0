#pragma once

#include "app/ViewControls.h"
#include "app/ViewState.h"
#include "app/ViewSurface.h"
#include "windows/FormBase.h"

#include <QMetaObject>

#include <cstdint>
#include <memory>

class GraphViewWindow;
class Workbook;
struct ViewServices;

/// A graph view's window in the main window's frame: the sub window and its form, made on load and
/// bound to the controls, its title, its showing and its end; and where the drawing stands when a
/// build brings something new into sight.
class ViewFrame {
  public:
    ViewFrame(GraphViewWindow& view, const ViewServices& services, const std::weak_ptr<Workbook>& workbook,
              ViewState& state, ViewSurface& surface, ViewControls& controls)
        : view_(view), services_(services), workbook_(workbook), state_(state), surface_(surface),
          controls_(controls) {}

    /// Makes the sub window and its form, binds menus, toolbar and renderer to the view.
    void Load();
    /// The workbook's caption, and the difference filter when it is in force.
    void ShowTitle();
    /// Shows the window as the active one; a centring left for the showing happens now.
    void Show();
    void BringToFront();
    /// After a build of the graph: a new centre (or a first build) comes into sight, at once when
    /// the window shows, else when it does; a rebuild around the same centre keeps the person's place.
    void Built();
    /// Hides the window and leaves it to be deleted once control is back in the event loop.
    void Close();

  private:
    /// Scrolls the centre node of a one-in-the-centre graph (else a node of the drawing) into sight.
    void showCentre();

    GraphViewWindow& view_;
    const ViewServices& services_;
    const std::weak_ptr<Workbook>& workbook_;
    ViewState& state_;
    ViewSurface& surface_;
    ViewControls& controls_;
    std::unique_ptr<FormBase> formBase_;
    QMetaObject::Connection activated_; ///< the main window's activation reaching the view
    int16_t centredOn_ = 0;             ///< the centre the view last scrolled to
    bool centrePending_ = false;
    bool built_ = false; ///< the graph was built once: later builds keep the person's place
};
