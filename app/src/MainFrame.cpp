#include "app/MainFrame.h"

#include "app/ViewMenuBar.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <algorithm>

namespace {
QMdiArea* NewArea(QMainWindow& window) {
    auto* area = new QMdiArea(&window);
    area->setObjectName(QStringLiteral("mdiArea"));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    window.setCentralWidget(area);
    return area;
}

QLabel* NewStatus(QMainWindow& window) {
    auto* status = new QLabel(&window);
    status->setObjectName(QStringLiteral("Status"));
    window.statusBar()->addWidget(status, 1);
    return status;
}
} // namespace

MainFrame::MainFrame(QMainWindow& window)
    : window_(window), area_(NewArea(window)), status_(NewStatus(window)), menus_(*window.menuBar()) {}

QString MainFrame::StatusText() const {
    return status_->text();
}

void MainFrame::SetStatusText(const QString& text) {
    status_->setText(text);
}

void MainFrame::SetViewStatus(const QString& text) {
    if (text.isEmpty() && !viewStatus_.isEmpty() && status_->text() == viewStatus_) status_->clear();
    if (!text.isEmpty()) status_->setText(text);
    viewStatus_ = text;
}

void MainFrame::FollowViews(std::function<void()> activated) {
    activated_ = std::move(activated);
    connect(area_, &QMdiArea::subWindowActivated, this, &MainFrame::ShowMenusOf);
}

void MainFrame::StopFollowing() {
    disconnect(area_, nullptr, this, nullptr);
    for (QMdiSubWindow* placed : placed_.keys())
        disconnect(placed, &QObject::destroyed, this, nullptr);
}

void MainFrame::ShowMenusOf(QMdiSubWindow* window) {
    if (window && window->isVisible() && !placed_.contains(window)) PlaceNewView(window);
    if (activated_) activated_();
    auto* owner = window && window->isVisible() ? dynamic_cast<MenuBarOwner*>(window->widget()) : nullptr;
    if (owner) {
        menusOf_ = window;
        const QList<QAction*> wanted = owner->MenuBarActions();
        for (const QAction* title : wanted)
            if (const QMenu* menu = title->menu())
                for (QAction* a : menu->actions())
                    if (a->objectName() == u"mnuWindowCascade")
                        connect(a, &QAction::triggered, this, &MainFrame::AfterCascade, Qt::UniqueConnection);
        QMenuBar* bar = window_.menuBar();
        if (bar->actions() != wanted) {
            bar->clear();
            bar->addActions(wanted);
        }
        return;
    }
    UpdateMenuBar();
}

void MainFrame::UpdateMenuBar() {
    // Focus in another top-level window deactivates the child; its menus stay while it is shown.
    if (const QWidget* shown = menusOf_.data(); shown && shown->isVisible()) return;
    menusOf_ = nullptr;
    for (QMdiSubWindow* child : area_->subWindowList())
        if (child->isVisible() && dynamic_cast<MenuBarOwner*>(child->widget())) {
            ShowMenusOf(child);
            return;
        }
    QMenuBar* bar = window_.menuBar();
    if (bar->actions() != menus_.Titles()) {
        bar->clear();
        bar->addActions(menus_.Titles());
    }
}

void MainFrame::PlaceNewView(QMdiSubWindow* window) {
    // The frame passes a maximised state on to the window it activates: a view the frame
    // maximised still counts as placed by the frame when the newcomer took that state over.
    auto ours = [this, window](QMdiSubWindow* w) {
        const auto placed = placed_.find(w);
        if (placed == placed_.end()) return false;
        if (!placed->isValid()) return w->isMaximized() || window->isMaximized();
        return !w->isMaximized() && w->geometry() == *placed;
    };
    // Forget windows that have gone.
    const QList<QMdiSubWindow*> present = area_->subWindowList();
    for (auto it = placed_.begin(); it != placed_.end();)
        it = present.contains(it.key()) ? std::next(it) : placed_.erase(it);
    QList<QMdiSubWindow*> others;
    for (QMdiSubWindow* w : present)
        if (w != window && w->isVisible() && !w->isMinimized()) others.append(w);
    placed_.insert(window, QRect()); // before it is shown anew, which activates it again
    // A later window may come at the same address.
    connect(window, &QObject::destroyed, this, [this, window] { placed_.remove(window); });
    if (others.isEmpty()) {
        window->showMaximized();
        return;
    }
    if (std::all_of(others.begin(), others.end(), ours)) {
        for (QMdiSubWindow* w : present)
            if (w->isMaximized()) w->showNormal();
        area_->tileSubWindows();
        area_->setActiveSubWindow(window);
        for (QMdiSubWindow* w : present)
            if (w->isVisible() && !w->isMinimized()) placed_.insert(w, w->geometry());
        return;
    }
    // The person arranged the frame: working maximised stays so, else the new view comes at a
    // useful size and the others stay where they are.
    if (window->isMaximized() ||
        std::any_of(others.begin(), others.end(), [](QMdiSubWindow* w) { return w->isMaximized(); })) {
        window->showMaximized();
        return;
    }
    const QSize room = area_->viewport()->size();
    window->resize(room * 2 / 3);
    placed_.insert(window, window->geometry());
}

void MainFrame::AfterCascade() {
    const QSize room = area_->viewport()->size();
    const QSize useful = room * 2 / 3;
    for (QMdiSubWindow* w : area_->subWindowList()) {
        if (!w->isVisible() || w->isMinimized() || w->isMaximized()) continue;
        if (w->height() >= useful.height() / 2 && w->width() >= useful.width() / 2) continue;
        // As large as two thirds of the frame, within what is left of it below and right of the window.
        const QSize left(room.width() - w->x(), room.height() - w->y());
        w->resize(useful.boundedTo(left).expandedTo(w->minimumSizeHint()));
    }
}
