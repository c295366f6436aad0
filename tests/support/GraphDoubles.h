#pragma once

#include "graphs/EventLoop.h"
#include "graphs/GraphMainWindow.h"
#include "graphs/HeadlessView.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

/// A headless view that records the calls the engine makes of it ("max 580 1030", "resize",
/// "resizeform 1").
class GraphViewDouble : public HeadlessView {
  public:
    using HeadlessView::HeadlessView;
    QStringList Calls;

    void SetMaxPosition(int32_t X, int32_t Y) override;
    void Form_Resize() override { Calls.append(QStringLiteral("resize")); }
    void SetResizeForm(bool on) override { Calls.append(QStringLiteral("resizeform %1").arg(on ? 1 : 0)); }
};

/// A main window with image lists of given sizes (24, 24, 30 and their marked forms by default), a
/// recorded status bar and a string table of given entries.
class GraphMainWindowDouble : public GraphMainWindow {
  public:
    QMap<ImageList, int16_t> Counts{{ImageList::Agent, 24},     {ImageList::Task, 24},
                                    {ImageList::AgentTask, 30}, {ImageList::MarkAgent, 24},
                                    {ImageList::MarkTask, 24},  {ImageList::MarkAgentTask, 30}};
    /// Every status text written, as "panel: text".
    QStringList Status;
    QMap<int, QString> Strings;
    /// Every message shown, in order.
    QStringList Messages;

    int16_t ImageCount(ImageList list) const override { return Counts.value(list, 0); }
    void SetStatusText(int panel, const QString& text) override {
        Status.append(QStringLiteral("%1: %2").arg(panel).arg(text));
    }
    void ShowMessage(const QString& text) override { Messages.append(text); }
    QString ProgramText(int id) const override { return Strings.value(id); }
    int LanguageOffset() const override { return Language; }
    void Log(const QString& line) override { Logged.append(line); }

    /// What the language adds to a text id (0 German, 10000 English).
    int Language = 0;
    /// Every trace-log line written.
    QStringList Logged;
};

/// An event loop whose waits are scripted: a wait while the view's timer runs is one tick (the
/// view's tick handler sets `TimerEvent`); actions run at a given tick or a given pass of pending
/// events, as nested commands would.
class EventLoopDouble : public EventLoop {
  public:
    explicit EventLoopDouble(GraphView& view) : view_(&view) {}

    /// The view is gone: later waits just end.
    void ForgetView() { view_ = nullptr; }

    void ProcessPending() override;
    void WaitForEvents() override;

    int Passes = 0;
    int Ticks = 0;
    /// Waits while no timer could tick; each would hang the program.
    int IdleWaits = 0;
    /// The timer's interval at each tick.
    std::vector<int32_t> TickIntervals;
    /// Run at tick k (1-based) before the tick handler, or at the k-th pass of pending events.
    std::map<int, std::function<void()>> AtTick;
    std::map<int, std::function<void()>> AtPass;
    /// Called at every tick before the scripted action, with the tick's number.
    std::function<void(int)> OnTick;

  private:
    GraphView* view_;
};
