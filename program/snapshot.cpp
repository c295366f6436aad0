// kelvo-snapshot: for machines without a display. Starts the program's main window offscreen,
// opens a database view through the same workbook with the answers a person would give (taken from
// the program settings' group "StandIn"), and writes pictures of the window and of each graph view
// the workflow offers, drawn by the program's own view windows; with --dialogs also the dialogs of
// the open road, the settings editor and the About box, as the handbook shows them. With --first-view
// it only opens the database view, paints the first graph view once and ends, writing nothing: the
// whole process's time and memory up to the first view a person sees.
#include "app/MainForm.h"
#include "app/WelcomeForm.h"
#include "program/Program.h"
#include "windows/Unattended.h"

#include "dialogs/DatabaseDialog.h"
#include "dialogs/FilterDialog.h"
#include "dialogs/SettingsEditor.h"
#include "dialogs/ViewTitleDialog.h"

#include "model/GetRegString.h"
#include "model/NotesAccess.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <cstdio>

namespace {
// Answers the open road from the settings; the first view is the first one offered. Nobody is here to
// answer the rest: it is cancelled.
class PresetDialogs : public CancellingDialogs {
  public:
    static QString Value(const char* key) {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, RegApplication, RegApplication);
        return store.value(QStringLiteral("StandIn/") + QLatin1String(key)).toString();
    }
    QString ChooseDatabase() override { return Value("Database"); }
    QString ChooseView() override { return Value("View"); }
    std::optional<FieldChoice> ChooseFieldsAndKey() override {
        FieldChoice f;
        f.AgentField = Value("AgentField");
        f.TaskField = Value("TaskField");
        f.NumberField = Value("NumberField");
        f.PredecessorsField = Value("PredecessorsField");
        f.TypeField = Value("TypeField");
        f.JobField = Value("JobField");
        f.CreatedField = Value("CreatedField");
        f.ModifiedField = Value("ModifiedField");
        f.TextKey = Value("Key");
        return f;
    }
    int16_t ChooseFilter(int16_t) override { return NamePartAll; }
    QString ChooseViewTitle(const QStringList& available) override { return available.value(0); }
};

/// Shows a dialog over the window, writes its picture and closes it.
void Picture(QDialog& dialog, const QString& file) {
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(file);
    std::printf("%s\n", qUtf8Printable(file));
    dialog.hide();
}

/// The database view opened as File > Open database does, the first view painted once; 0 when it was
/// shown, 2 (with the reason on standard error) when not.
/// The window with one of its bar's menus dropped down, as the person sees it: the menu is a window
/// of its own, which a grab of the main window leaves out.
QPixmap WithMenu(MainForm& window, const QString& name) {
    QPixmap picture = window.grab();
    QMenu* menu = window.menuBar()->findChild<QMenu*>(name);
    if (!menu) return picture;
    menu->ensurePolished();
    menu->adjustSize();
    const QRect title = window.menuBar()->actionGeometry(menu->menuAction());
    const QPoint at = window.menuBar()->mapTo(&window, title.bottomLeft());
    QPainter painter(&picture);
    painter.drawPixmap(at, menu->grab());
    return picture;
}

int FirstView(MainForm& window) {
    window.resize(1000, 680);
    window.show();
    window.mnuFileDatabaseOpen_Click();
    QMdiSubWindow* active = window.MdiArea()->activeSubWindow();
    if (!window.TheWorkbook() || !window.ViewOpened() || !active) {
        std::fprintf(stderr, "kelvo-snapshot: the first view was not opened: %s\n",
                     qUtf8Printable(window.StatusText()));
        return 2;
    }
    // The whole window at once, the view in it, as the first frame a person sees.
    window.repaint();
    return 0;
}

const char* const kViewItems[] = {"mnuViewWorkstepAgent", "mnuViewWorkstepTask", "mnuViewWorkstepAgentTask",
                                  "mnuViewSingleAgent",   "mnuViewSingleTask",   "mnuViewSingleAgentTask",
                                  "mnuViewOneAgent",      "mnuViewOneTask",      "mnuViewOneAgentTask"};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const bool firstView = args.size() == 2 && args[1] == QStringLiteral("--first-view");
    const bool withDialogs = args.size() == 3 && args[2] == QStringLiteral("--dialogs");
    if (args.size() != 2 && !withDialogs) {
        std::fprintf(stderr,
                     "usage: kelvo-snapshot OUT_DIR [--dialogs]\n       kelvo-snapshot --first-view\n");
        return 1;
    }
    PrintedPrompt prompt("kelvo-snapshot");
    NoFileDialogs files;
    PresetDialogs dialogs;
    ProgramParts parts;
    parts.prompt = &prompt;
    parts.files = &files;
    parts.dialogs = &dialogs;
    parts.libraryBoxes = false;
    parts.spreadsheet = false;
    if (firstView) {
        Program program(parts);
        program.Load();
        return FirstView(program.Window());
    }
    const QString out = args[1];
    QDir().mkpath(out);
    int status = 0;
    {
        Program program(parts);
        program.Load();
        MainForm& window = program.Window();
        // The handbook shows the window at a size that fits the help window: just started with its
        // File menu down, then with the sample's first view, then each view over the whole frame.
        window.resize(720, 490);
        window.show();
        QApplication::processEvents();
        const QString started = QDir(out).filePath(QStringLiteral("main-window.png"));
        WithMenu(window, QStringLiteral("mnuFile")).save(started);
        window.mnuFileDatabaseOpen_Click();
        QApplication::processEvents();
        const QString opened = QDir(out).filePath(QStringLiteral("main-window-opened.png"));
        window.grab().save(opened);
        QApplication::processEvents();
        std::printf("%s\n%s\n", qUtf8Printable(started), qUtf8Printable(opened));
        if (!window.TheWorkbook()) {
            std::fprintf(stderr, "kelvo-snapshot: the view was not opened: %s\n",
                         qUtf8Printable(window.StatusText()));
            status = 2;
        }
        // Every view the workflow offers, one at a time over the whole frame.
        for (const char* item : kViewItems) {
            QAction* command = window.Action(QString::fromLatin1(item));
            if (!window.TheWorkbook() || !command || !command->isEnabled()) continue;
            command->trigger();
            QMdiSubWindow* active = window.MdiArea()->activeSubWindow();
            if (!active || !window.ViewOpened()) {
                std::fprintf(stderr, "kelvo-snapshot: no view for %s\n", item);
                status = 2;
                continue;
            }
            active->showMaximized();
            QApplication::processEvents();
            const QString picture =
                QDir(out).filePath(QStringLiteral("view-%1.png").arg(QLatin1String(item)));
            window.grab().save(picture);
            std::printf("%s\n", qUtf8Printable(picture));
        }
        if (withDialogs) {
            const QDir dir(out);
            {
                WelcomeForm about(&window);
                about.Load(prompt, &window);
                Picture(about, dir.filePath(QStringLiteral("dialog-about.png")));
            }
            {
                DatabaseDialog database(&window, prompt, files, TheNotesAccess.get());
                database.Load();
                Picture(database, dir.filePath(QStringLiteral("dialog-database.png")));
            }
            {
                FilterDialog filter(&window, prompt);
                filter.Load();
                Picture(filter, dir.filePath(QStringLiteral("dialog-filter.png")));
            }
            {
                ViewTitleDialog titles(&window, prompt);
                titles.Load();
                QStringList offered;
                for (const char* item : kViewItems)
                    offered << window.Caption(QString::fromLatin1(item));
                titles.SetAvailableViews(offered);
                Picture(titles, dir.filePath(QStringLiteral("dialog-view-title.png")));
            }
            {
                SettingsEditor editor(&window, prompt, files);
                editor.Load();
                if (auto workbook = window.TheWorkbook())
                    if (const Workflow* workflow = workbook->TheWorkflow(1))
                        editor.SetTheSettings(workflow->TheSettings());
                Picture(editor, dir.filePath(QStringLiteral("dialog-settings.png")));
            }
        }
    }
    return status;
}
