/*
 * Finds the help page for a window and builds its address in the application's resources.
 * HelpPageFor climbs from the given object through its parents and has PageOf look up each name in
 * the table; HelpUrl then puts a page into the folder of one language.
 */
#include "app/HelpPages.h"

#include "model/Codes.h"

#include <QMetaObject>
#include <QObject>

namespace {
struct Page {
    const char* name; // object name or class name of a window
    // May carry a fragment, so several windows share one file and each lands at its own section.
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

// A null window skips the loop and gets index.html, as does an object with no listed name on its
// way up.
QString HelpPageFor(const QObject* window) {
    for (const QObject* o = window; o; o = o->parent()) {
        // The object name goes before the class names. An unnamed button inside a window named
        // frmGetFilter finds nothing itself, then gets dialogs.html#filter from that parent.
        if (const char* page = PageOf(o->objectName())) return QLatin1String(page);
        // Going up the base classes lets a class derived from a listed one share its page.
        for (const QMetaObject* m = o->metaObject(); m; m = m->superClass())
            if (const char* page = PageOf(QLatin1String(m->className()))) return QLatin1String(page);
    }
    return QStringLiteral("index.html");
}

QString HelpUrl(int languageOffset, const QString& page) {
    // Every offset other than the English one leads to the German pages.
    const QString folder =
        languageOffset == LanguageOffsetEnglish ? QStringLiteral("en") : QStringLiteral("de");
    return QStringLiteral("qrc:/help/%1/%2").arg(folder, page);
}
