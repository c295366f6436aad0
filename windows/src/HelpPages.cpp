/*
 * Turns an F1 key press into the help page for the place where it was pressed. An application-wide
 * event filter catches the key, picks the widget that should answer for it, and climbs its parents
 * while looking up object and class names in a fixed table. Where nothing matches, the contents
 * page is used. Pages travel as bare names; language and folder are added only when the URL is
 * built.
 */
#include "windows/HelpPages.h"

#include "windows/Dialogs.h"

#include "model/Codes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

namespace {
// Names must match whole and in the same case. Several names may share a page, and the part after
// # selects a section in it.
struct Page {
    const char* name; // object name or class name of a window
    const char* page;
};

// clang-format off
const Page kPages[] = {
    {"mdiMainForm", "main-window.html"},          {"MainForm", "main-window.html"},
    {"frmView", "graph-view.html"},               {"GraphViewWindow", "graph-view.html"},
    {"StatisticsWindow", "statistics.html#window"},
    {"frmDatabaseOpen", "dialogs.html#database"}, {"DatabaseDialog", "dialogs.html#database"},
    {"frmViewOpen", "dialogs.html#view"},         {"ViewDialog", "dialogs.html#view"},
    {"frmGetFieldAndKey", "dialogs.html#fields"}, {"FieldKeyDialog", "dialogs.html#fields"},
    {"frmGetFilter", "dialogs.html#filter"},      {"FilterDialog", "dialogs.html#filter"},
    {"frmGetViewTitle", "dialogs.html#view-title"}, {"ViewTitleDialog", "dialogs.html#view-title"},
    {"frmOptions", "dialogs.html#settings-editor"}, {"SettingsEditor", "dialogs.html#settings-editor"},
    {"frmSelectAgents", "dialogs.html#pickers"},  {"frmSelectTasks", "dialogs.html#pickers"},
    {"SelectItemsForm", "dialogs.html#pickers"},
    {"frmSelectDocuments", "dialogs.html#documents"}, {"SelectDocumentsForm", "dialogs.html#documents"},
    {"frmList", "dialogs.html#list"},             {"ListForm", "dialogs.html#list"},
    {"frmSelectOne", "dialogs.html#select-one"},  {"SelectOneDialog", "dialogs.html#select-one"},
    {"frmDistanceCircle", "dialogs.html#distances"}, {"DistanceCircleForm", "dialogs.html#distances"},
    {"frmDistanceCluster", "dialogs.html#distances"}, {"DistanceClusterForm", "dialogs.html#distances"},
    {"frmWSNProperties", "graph-view.html#info"}, {"WSNPropertiesForm", "graph-view.html#info"},
    {"frmWelcome", "dialogs.html#about"},         {"WelcomeForm", "dialogs.html#about"},
    {"frmProgress", "dialogs.html#about"},        {"ProgressForm", "dialogs.html#about"},
};
// clang-format on

const char* PageOf(const QString& name) {
    for (const Page& p : kPages)
        if (name == QLatin1String(p.name)) return p.page;
    return nullptr;
}
} // namespace

// At each level the object name is tried first, then the class and its bases, so a subclass
// without an entry gets its base's page. A plain button in a GraphViewWindow matches nothing
// itself; the climb reaches the window and yields graph-view.html.
QString HelpPageFor(const QObject* window) {
    for (const QObject* o = window; o; o = o->parent()) {
        if (const char* page = PageOf(o->objectName())) return QLatin1String(page);
        // A class lacking Q_OBJECT reports its base's name here, so its own table entry would not
        // be found.
        for (const QMetaObject* m = o->metaObject(); m; m = m->superClass())
            if (const char* page = PageOf(QLatin1String(m->className()))) return QLatin1String(page);
        // A window of its own (the help, a dialog) does not speak for the window that owns it.
        if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow()) break;
    }
    return QStringLiteral("index.html");
}

// Any offset other than the English one selects the German folder.
QString HelpUrl(int languageOffset, const QString& page) {
    const QString folder =
        languageOffset == LanguageOffsetEnglish ? QStringLiteral("en") : QStringLiteral("de");
    // Filling both places in one call keeps a percent sign in the page name from being read as a
    // placeholder.
    return QStringLiteral("qrc:/help/%1/%2").arg(folder, page);
}

const QWidget* HelpWindowFor(const QWidget* focus) {
    // HelpPageFor turns null into the contents page.
    if (!focus) return nullptr;
    // An open menu speaks for the window it was opened from.
    while (focus->window()->windowType() == Qt::Popup && focus->window()->parentWidget())
        focus = focus->window()->parentWidget();
    // Inside a child window the focused widget is kept, since HelpPageFor climbs from there.
    for (const QWidget* w = focus; w; w = w->parentWidget())
        if (qobject_cast<const QMdiSubWindow*>(w)) return focus;
    // Focus on the frame itself (no child window has it): the active child window speaks for it.
    if (const auto* area = focus->window()->findChild<QMdiArea*>())
        if (const QMdiSubWindow* child = area->currentSubWindow();
            child && child->isVisible() && child->widget())
            return child->widget();
    return focus;
}

HelpKey::HelpKey(HelpViewer& help, QObject* parent) : QObject(parent), help_(help) {
    // Needs a living QApplication, here and in the destructor.
    qApp->installEventFilter(this);
}

HelpKey::~HelpKey() {
    qApp->removeEventFilter(this);
}

bool HelpKey::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // Qt offers a key to the native window object first, which is no QWidget; passing it on lets
    // it reach the focused widget and be handled there.
    if (!widget) return false;
    help_.ShowPage(HelpPageFor(HelpWindowFor(widget)));
    return true;
}
