#include "GraphDoubles.h"

#include "graphs/ElementModel.h"

void GraphViewDouble::SetMaxPosition(int32_t X, int32_t Y) {
    Calls.append(QStringLiteral("max %1 %2").arg(X).arg(Y));
    HeadlessView::SetMaxPosition(X, Y);
}

void EventLoopDouble::ProcessPending() {
    ++Passes;
    if (auto it = AtPass.find(Passes); it != AtPass.end()) it->second();
}

void EventLoopDouble::WaitForEvents() {
    if (!view_) return;
    const ViewTimer& timer = view_->Elements().Timer1;
    if (!timer.Enabled() || timer.Interval() <= 0) {
        // Nothing could ever end this wait; give up after a while so a test fails instead of hanging.
        if (++IdleWaits > 100) view_->SetTimerEvent(true);
        return;
    }
    ++Ticks;
    TickIntervals.push_back(timer.Interval());
    if (OnTick) OnTick(Ticks);
    if (auto it = AtTick.find(Ticks); it != AtTick.end()) it->second();
    if (view_) view_->SetTimerEvent(true);
}
