#include "app/ViewMenuBar.h"

#include "app/FormBase.h"

#include "model/Codes.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
// Text ids: one for every entity, or three (agents, tasks, worksteps); 0 marks a separator.
struct Item {
    const char* name;
    const char* parent; // nullptr: a menu of the bar
    int agents;
    int tasks = 0;
    int steps = 0;
    bool checkable = false;
    bool submenu = false;
};

// clang-format off
const Item kItems[] = {
    {"mnuFile", nullptr, 1801},
    {"mnuFileDatabaseOpen", "mnuFile", 1804},
    {"mnuFileDatabaseClose", "mnuFile", 1805},
    {"mnu2", "mnuFile", 0},
    {"mnuFileLoad", "mnuFile", 1812},
    {"mnuFileSave", "mnuFile", 1811},
    {"mnu3", "mnuFile", 0},
    {"mnuFileOpenWithSettings", "mnuFile", 1814},
    {"mnuFileSaveSettings", "mnuFile", 1813},
    {"mnu1", "mnuFile", 0},
    {"mnuExtrasOptions", "mnuFile", 1810},
    {"mnuView", nullptr, 1806},
    {"mnuViewWorkstepAgent", "mnuView", 1807},
    {"mnuViewWorkstepTask", "mnuView", 1808},
    {"mnuViewWorkstepAgentTask", "mnuView", 1817},
    {"mnuView3", "mnuView", 0},
    {"mnuViewSingleAgent", "mnuView", 1815},
    {"mnuViewSingleTask", "mnuView", 1816},
    {"mnuViewSingleAgentTask", "mnuView", 1818},
    {"mnuView2", "mnuView", 0},
    {"mnuViewOneAgent", "mnuView", 1819},
    {"mnuViewOneTask", "mnuView", 1820},
    {"mnuViewOneAgentTask", "mnuView", 1821},
    {"mnuView1", "mnuView", 0},
    {"mnuViewArrange", "mnuView", 1920, 0, 0, false, true},
    {"mnuViewArrangeCircle", "mnuViewArrange", 1921},
    {"mnuViewArrangeCluster", "mnuViewArrange", 1922},
    {"mnuViewDistance", "mnuView", 1923},
    {"mnuFilter", nullptr, 1901},
    {"mnuFilterCalculation", "mnuFilter", 1902, 0, 0, false, true},
    {"mnuFilterCalculationHierarchy", "mnuFilterCalculation", 1964, 1932, 2000},
    {"mnuFilterCalculationAgent", "mnuFilterCalculation", 1918},
    {"mnuFilterCalculationTasks", "mnuFilterCalculation", 1914},
    {"mnuFilterCalculationDocuments", "mnuFilterCalculation", 1924},
    {"mnuFilterCalculationDiffWorkflow", "mnuFilterCalculation", 1915},
    {"mnuFilter2", "mnuFilterCalculation", 0},
    {"mnuViewSelectOneAgent", "mnuFilterCalculation", 1974, 1942, 2010},
    {"mnuFilterPresentation", "mnuFilter", 1903, 0, 0, false, true},
    {"mnuFilterPresentationDocument", "mnuFilterPresentation", 1904},
    {"mnuShowTasksOrAgents", "mnuFilterPresentation", 1969, 1937, 2005},
    {"mnuFilter1", "mnuFilter", 0},
    {"mnuFilterPresentationAgent", "mnuFilter", 1906, 0, 0, true},
    {"mnuFilterHide", "mnuFilter", 1905, 0, 0, true},
    {"mnuExtras", nullptr, 1809},
    {"mnuExtrasNodeCaption", "mnuExtras", 1968, 1936, 2004, true},
    {"mnuExtrasEdgeCaption", "mnuExtras", 1907, 0, 0, true},
    {"mnuExtrasNodeInfo", "mnuExtras", 1973, 1941, 2009, true},
    {"mnuStatistic", "mnuExtras", 1908, 0, 0, false, true},
    {"mnuStatisticWorkstepOverview", "mnuStatistic", 1919},
    {"mnuStatisticSingleOverview", "mnuStatistic", 1972, 1940, 2008},
    {"mnuStatisticSingleOneAT", "mnuStatistic", 1970, 1938, 2006},
    {"mnuStatisticSingleOneVersusOther", "mnuStatistic", 1971, 1939, 2007},
    {"mnuAnimation", "mnuExtras", 1925, 0, 0, false, true},
    {"mnuAnimationStart", "mnuAnimation", 1926},
    {"mnuAnimationStop", "mnuAnimation", 1927},
    {"mnuAnimationPause", "mnuAnimation", 1928},
    {"mnuAnimationFaster", "mnuAnimation", 1929},
    {"mnuAnimationSlower", "mnuAnimation", 1930},
    {"mnuExtras2", "mnuExtras", 0},
    {"mnuCalcDiffWorkflow", "mnuExtras", 1916},
    {"mnuShowDiffWorkflow", "mnuExtras", 1917},
    {"mnuWindow", nullptr, 1909},
    {"mnuWindowCascade", "mnuWindow", 1910},
    {"mnuWindowTileHorizontal", "mnuWindow", 1911},
    {"mnuWindowTileVertical", "mnuWindow", 1912},
    {"mnuWindowArangeIcon", "mnuWindow", 1913},
    {"mnuHelp", nullptr, 1822},
    {"mnuOnlineHelp", "mnuHelp", 1824},
    {"mnuAbout", "mnuHelp", 1823},
};
// clang-format on

const Item* Find(const QString& name) {
    for (const Item& item : kItems)
        if (name == QLatin1String(item.name)) return &item;
    return nullptr;
}

int IdFor(const Item& item, int16_t viewMode) {
    if (item.tasks == 0) return item.agents;
    if (viewMode == ViewModeAgent) return item.agents;
    if (viewMode == ViewModeTask) return item.tasks;
    return item.steps;
}
} // namespace

ViewMenuBar::ViewMenuBar(QWidget& owner, QMdiArea* area) : area_(area) {
    for (const Item& item : kItems) {
        const QString name = QLatin1String(item.name);
        names_.append(name);
        QAction* action = nullptr;
        if (!item.parent) {
            auto* menu = new QMenu(name, &owner);
            menu->setObjectName(name);
            action = menu->menuAction();
            menus_.insert(name, menu);
            topLevel_.append(action);
        } else {
            QMenu* parent = menus_.value(QLatin1String(item.parent));
            if (item.submenu) {
                QMenu* menu = parent->addMenu(name);
                menu->setObjectName(name);
                menus_.insert(name, menu);
                action = menu->menuAction();
            } else if (item.agents == 0) {
                action = parent->addSeparator();
            } else {
                action = parent->addAction(name);
                action->setCheckable(item.checkable);
            }
        }
        action->setObjectName(name);
        actions_.insert(name, action);
    }
    // The only item checked from the start: node captions are on in a new view.
    actions_.value(QStringLiteral("mnuExtrasNodeCaption"))->setChecked(true);
    QMenu* window = menus_.value(QStringLiteral("mnuWindow"));
    QObject::connect(window, &QMenu::aboutToShow, window, [this] { fillWindowMenu(); });
}

QMenu* ViewMenuBar::Menu(const QString& name) const {
    return menus_.value(name);
}

int ViewMenuBar::TextId(const QString& name, int16_t viewMode) {
    const Item* item = Find(name);
    return item ? IdFor(*item, viewMode) : -1;
}

void ViewMenuBar::SetMenuCaptions(int16_t viewMode) {
    // Fixed texts first, then the ones that follow the entity.
    for (int pass = 0; pass < 2; ++pass)
        for (const Item& item : kItems) {
            if (item.agents == 0 || (item.tasks != 0) != (pass == 1)) continue;
            QAction* action = actions_.value(QLatin1String(item.name));
            const QString text = FormBase::GetResString(IdFor(item, viewMode));
            action->setText(text);
            if (QMenu* menu = menus_.value(QLatin1String(item.name))) menu->setTitle(text);
        }
}

void ViewMenuBar::fillWindowMenu() {
    QMenu* window = menus_.value(QStringLiteral("mnuWindow"));
    for (QAction* entry : std::as_const(windowEntries_)) {
        window->removeAction(entry);
        delete entry;
    }
    windowEntries_.clear();
    QMdiArea* area = area_.data();
    if (!area) return;
    const QList<QMdiSubWindow*> children = area->subWindowList();
    int shown = 0;
    for (QMdiSubWindow* child : children) {
        if (!child->isVisible() && !child->isMinimized()) continue;
        if (shown == 0) windowEntries_.append(window->addSeparator());
        ++shown;
        QAction* entry = window->addAction(QStringLiteral("&%1 %2").arg(shown).arg(child->windowTitle()));
        entry->setCheckable(true);
        entry->setChecked(child == area->activeSubWindow());
        QPointer<QMdiSubWindow> target = child;
        QPointer<QMdiArea> in = area;
        QObject::connect(entry, &QAction::triggered, window, [target, in] {
            if (target && in) in->setActiveSubWindow(target);
        });
        windowEntries_.append(entry);
    }
}

void BuildViewToolbar(QToolBar& toolbar) {
    toolbar.setObjectName(QStringLiteral("myToolbar"));
    toolbar.setMovable(false);
    toolbar.setFloatable(false);
    toolbar.setIconSize(QSize(24, 24));
    for (int n = 1; n <= 16; ++n) {
        const QString key = QStringLiteral("k%1").arg(n);
        QAction* button = toolbar.addAction(QIcon(ToolbarIcon(n)), key);
        button->setObjectName(key);
        button->setProperty("tag", QString::number(n));
        button->setCheckable(n == 6 || n == 7 || n == 8 || n == 10 || n == 11);
        // Groups: arrangement and distance, lists and marking, captions, animation.
        if (n == 3 || n == 9 || n == 11) toolbar.addSeparator();
    }
}

QAction* ToolbarButton(const QToolBar& toolbar, const QString& key) {
    for (QAction* action : toolbar.actions())
        if (action->objectName() == key) return action;
    return nullptr;
}

QPixmap ToolbarIcon(int n) {
    constexpr int kSize = 24;
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    const QColor blue(30, 90, 200);
    p.setPen(QPen(ink, 1.6));
    auto dot = [&](double x, double y) {
        p.setBrush(blue);
        p.drawEllipse(QPointF(x, y), 2.6, 2.6);
    };
    auto triangle = [&](double x, double y, bool right) {
        QPainterPath path;
        path.moveTo(x, y - 5);
        path.lineTo(right ? x + 7 : x - 7, y);
        path.lineTo(x, y + 5);
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    switch (n) {
    case 1: // matrix
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                dot(5 + 7 * c, 5 + 7 * r);
        break;
    case 2: // circle
        for (int i = 0; i < 8; ++i) {
            const double a = i * 3.14159265 / 4;
            dot(12 + 8 * std::cos(a), 12 + 8 * std::sin(a));
        }
        break;
    case 3: // distance
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        triangle(3, 12, false);
        triangle(21, 12, true);
        break;
    case 4: // documents
    case 6:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5, 3, 13, 17));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(8, 8 + 4 * i), QPointF(15, 8 + 4 * i));
        if (n == 6) {
            p.setPen(QPen(QColor(240, 200, 0, 200), 5));
            p.drawLine(QPointF(4, 20), QPointF(20, 4));
        }
        break;
    case 5: // list
        for (int i = 0; i < 4; ++i) {
            dot(5, 5 + 5 * i);
            p.drawLine(QPointF(10, 5 + 5 * i), QPointF(21, 5 + 5 * i));
        }
        break;
    case 7: // hide
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 7, 18, 10));
        dot(12, 12);
        p.drawLine(QPointF(4, 20), QPointF(20, 4));
        break;
    case 8: // information
        p.setBrush(blue);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(QPen(Qt::white, 2.4));
        p.drawLine(QPointF(12, 10), QPointF(12, 17));
        p.drawPoint(QPointF(12, 7));
        break;
    case 9: // agent
        p.setBrush(blue);
        p.drawEllipse(QRectF(8, 3, 8, 8));
        p.drawPie(QRectF(4, 12, 16, 16), 0, 180 * 16);
        break;
    case 10: // node caption
        dot(12, 7);
        p.drawLine(QPointF(5, 16), QPointF(19, 16));
        p.drawLine(QPointF(7, 20), QPointF(17, 20));
        break;
    case 11: // edge caption
        p.drawLine(QPointF(3, 18), QPointF(18, 6));
        triangle(19, 6, true);
        p.drawLine(QPointF(12, 20), QPointF(21, 20));
        break;
    case 12: // slower
        triangle(12, 12, false);
        triangle(20, 12, false);
        break;
    case 13: // start
    {
        QPainterPath path;
        path.moveTo(7, 4);
        path.lineTo(19, 12);
        path.lineTo(7, 20);
        path.closeSubpath();
        p.fillPath(path, QColor(20, 140, 40));
    } break;
    case 14: // faster
        triangle(4, 12, true);
        triangle(12, 12, true);
        break;
    case 15: // stop
        p.fillRect(QRectF(6, 6, 12, 12), QColor(190, 30, 30));
        break;
    case 16: // pause
        p.fillRect(QRectF(6, 5, 4, 14), ink);
        p.fillRect(QRectF(14, 5, 4, 14), ink);
        break;
    default:
        break;
    }
    return pixmap;
}

void ArrangeSubWindows(QMdiArea& area, Arrangement how) {
    QList<QMdiSubWindow*> open;
    QList<QMdiSubWindow*> minimised;
    for (QMdiSubWindow* child : area.subWindowList()) {
        if (child->isMinimized())
            minimised.append(child);
        else if (child->isVisible())
            open.append(child);
    }
    const QRect room = area.viewport()->rect();
    switch (how) {
    case Arrangement::Cascade:
        area.cascadeSubWindows();
        return;
    case Arrangement::TileHorizontal:
    case Arrangement::TileVertical: {
        if (open.isEmpty()) return;
        const auto count = static_cast<int>(open.size());
        for (int i = 0; i < count; ++i) {
            QMdiSubWindow* child = open[i];
            if (child->isMaximized()) child->showNormal();
            if (how == Arrangement::TileHorizontal) {
                const int top = room.height() * i / count;
                child->setGeometry(0, top, room.width(), room.height() * (i + 1) / count - top);
            } else {
                const int left = room.width() * i / count;
                child->setGeometry(left, 0, room.width() * (i + 1) / count - left, room.height());
            }
        }
        return;
    }
    case Arrangement::ArrangeIcons: {
        int left = 0;
        int bottom = room.height();
        for (QMdiSubWindow* child : minimised) {
            const QSize size = child->size();
            if (left > 0 && left + size.width() > room.width()) {
                left = 0;
                bottom -= size.height();
            }
            child->move(left, std::max(0, bottom - size.height()));
            left += size.width();
        }
        return;
    }
    }
}
