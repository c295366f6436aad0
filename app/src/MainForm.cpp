#include "app/MainForm.h"

#include "app/MenuAppearance.h"
#include "app/ViewCommandTable.h"
#include "app/ViewMenuBar.h"
#include "app/WelcomeForm.h"
#include "windows/BusyCursor.h"
#include "windows/CommandBoundary.h"
#include "windows/Dialogs.h"
#include "windows/HelpPages.h"
#include "windows/ProgramTexts.h"
#include "windows/Prompt.h"

#include "model/ApplicationInfo.h"
#include "model/Entity.h"
#include "model/GetRegString.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"
#include "model/StringHelpers.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

namespace {
// The order in which the first-view choice matches a chosen title against the view items.
const char* const kMatchOrder[] = {"mnuViewWorkstepAgent", "mnuViewWorkstepTask", "mnuViewWorkstepAgentTask",
                                   "mnuViewSingleTask",    "mnuViewSingleAgent",  "mnuViewSingleAgentTask",
                                   "mnuViewOneTask",       "mnuViewOneAgent",     "mnuViewOneAgentTask"};

const QString kSettingsFilter = QStringLiteral("*.SET|*.SET|*.*|*.*");
const QString kAnalysisFilter = QStringLiteral("*.AWB|*.AWB|*.*|*.*");

// The mnemonics people expect, by caption id (German, then English); the others are chosen freely.
struct Mnemonic {
    int text;
    char16_t german, english;
};
const Mnemonic kMnemonics[] = {{1801, u'D', u'F'}, {1806, u'A', u'V'}, {1822, u'H', u'H'}, {1804, u'Ö', u'O'},
                               {1805, u'S', u'C'}, {1812, u'L', u'W'}, {1811, u'p', u'S'}, {1814, u'm', u't'},
                               {1813, u'E', u'e'}, {1810, u'n', u'n'}, {1825, u'B', u'x'}, {1824, u'O', u'O'},
                               {1823, u'Ü', u'A'}};

// Where the window's place is kept among the program settings.
const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");

// A text of the table with the file it names.
std::runtime_error NamingFile(int id, const QString& file) {
    return std::runtime_error(ResString(id).replace(QStringLiteral("|1"), file).toStdString());
}
} // namespace

MainForm::MainForm(MainFormSeams seams, QWidget* parent) : QMainWindow(parent), seams_(std::move(seams)) {
    setObjectName(QStringLiteral("mdiMainForm"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    setAcceptDrops(true);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));
    statusBar()->addWidget(status_, 1);
    // 9690 x 6105 twips of client area at 15 twips per pixel.
    resize(646, 407 + 60);
    setWindowIcon(QIcon(ResIcon(1)));
    BuildMenus();
    ownMenus_ = menuBar()->actions();
    connect(mdi_, &QMdiArea::subWindowActivated, this, &MainForm::ShowMenusOf);
    if (seams_.help) helpKey_ = new HelpKey(*seams_.help, this);
}

MainForm::~MainForm() {
    // The frame's child windows go after this body; their activations must not reach a dead window.
    disconnect(mdi_, nullptr, this, nullptr);
    for (QMdiSubWindow* placed : placed_.keys())
        disconnect(placed, &QObject::destroyed, this, nullptr);
    Terminate();
}

void MainForm::BuildMenus() {
    auto item = [this](QMenu* menu, const char* name, void (MainForm::*handler)()) {
        QAction* action = menu->addAction(QString::fromLatin1(name));
        action->setObjectName(QString::fromLatin1(name));
        actions_.insert(action->objectName(), action);
        connect(action, &QAction::triggered, this, [this, handler, name] {
            RunCommand(
                seams_.prompt, [this, handler] { (this->*handler)(); }, FailureBox::Show,
                QLatin1String(name));
        });
        return action;
    };
    auto menu = [this](const char* name, const QString& caption) {
        QMenu* m = menuBar()->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        actions_.insert(m->objectName(), m->menuAction());
        return m;
    };
    auto separator = [](QMenu* m, const char* name) {
        m->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    QMenu* file = menu("mnuFile", QStringLiteral("mnuFile"));
    item(file, "mnuFileDatabaseOpen", &MainForm::mnuFileDatabaseOpen_Click);
    item(file, "mnuFileDatabaseClose", &MainForm::mnuFileDatabaseClose_Click);
    separator(file, "mnu2");
    item(file, "mnuFileLoad", &MainForm::mnuFileLoad_Click);
    item(file, "mnuFileSave", &MainForm::mnuFileSave_Click);
    separator(file, "mnu3");
    item(file, "mnuFileOpenWithSettings", &MainForm::mnuFileOpenWithSettings_Click);
    item(file, "mnuFileSaveSettings", &MainForm::mnuFileSaveSettings_Click);
    separator(file, "mnu1");
    item(file, "mnuExtrasOptions", &MainForm::mnuExtrasOptions_Click);
    separator(file, "mnu4");
    item(file, "mnuExit", &MainForm::mnuExit_Click);

    QMenu* view = menu("mnuView", QStringLiteral("mnuView"));
    item(view, "mnuViewWorkstepAgent", &MainForm::mnuViewWorkstepAgent_Click);
    item(view, "mnuViewWorkstepTask", &MainForm::mnuViewWorkstepTask_Click);
    item(view, "mnuViewWorkstepAgentTask", &MainForm::mnuViewWorkstepAgentTask_Click);
    separator(view, "mnuView1");
    item(view, "mnuViewSingleAgent", &MainForm::mnuViewSingleAgent_Click);
    item(view, "mnuViewSingleTask", &MainForm::mnuViewSingleTask_Click);
    item(view, "mnuViewSingleAgentTask", &MainForm::mnuViewSingleAgentTask_Click);
    separator(view, "mnuView2");
    item(view, "mnuViewOneAgent", &MainForm::mnuViewOneAgent_Click);
    item(view, "mnuViewOneTask", &MainForm::mnuViewOneTask_Click);
    item(view, "mnuViewOneAgentTask", &MainForm::mnuViewOneAgentTask_Click);

    // Two entries that stay hidden and disabled for good.
    for (QMenu* hidden :
         {menu("mnuExtras", QStringLiteral("mnuExtras")), menu("mnuDebug", QStringLiteral("Debug"))}) {
        hidden->menuAction()->setVisible(false);
        hidden->menuAction()->setEnabled(false);
    }

    QMenu* help = menu("mnuHelp", QStringLiteral("mnuHelp"));
    item(help, "mnuOnlineHelp", &MainForm::mnuOnlineHelp_Click);
    item(help, "mnuAbout", &MainForm::mnuAbout_Click);

    Action(QStringLiteral("mnuFileDatabaseOpen"))->setShortcut(QKeySequence::Open);
    Action(QStringLiteral("mnuFileSave"))->setShortcut(QKeySequence::Save);
    Action(QStringLiteral("mnuFileDatabaseClose"))->setShortcuts(QKeySequence::Close);
    // Quit belongs to the window too, so it works while a view's menus stand in the frame.
    QAction* quit = Action(QStringLiteral("mnuExit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    addAction(quit);
}

void MainForm::Load(const StartOptions& options) {
    if (!options.objects) throw std::logic_error("MainForm::Load: no owner for the program's objects");
    ProgramObjects& objects = *options.objects;
    objects.SetDebug(options.makeDebug ? options.makeDebug() : std::make_unique<MyDebug>());
    objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(&RawResString));
    {
        WelcomeForm welcome;
        welcome.show();
        welcome.Load(*seams_.prompt);
        if (options.onWelcomeShown) options.onWelcomeShown(welcome);
        ProcessPaintEvents();
        objects.SetNotesAccess(options.makeNotes ? options.makeNotes() : std::make_unique<NotesAccess>());
        // The statistics' spreadsheet access joins here when the statistics land.
        formBase_ = std::make_unique<FormBase>();
        SetMenuCaptions();
        DisableWorkbookMenus();
        formBase_->SetMyForm(this);
        formBase_->InitForm(1250);
        const ApplicationInfo& info = *TheApplicationInfo;
        for (const Entity entity : {Entity::Agent, Entity::Task, Entity::AgentTask}) {
            const int count =
                entity.Pick(info.NumOfAgentIcons(), info.NumOfTaskIcons(), info.NumOfAgentTaskIcons());
            for (const bool marked : {false, true})
                FormBase::InitIconList(entity.IconResource(marked), count,
                                       iconLists_[entity.Index() + (marked ? 3 : 0)]);
        }
        TheDebug->myPrint(QStringLiteral("L mdiMainForm"));
    } // the welcome window goes here
}

const PictureList& MainForm::IconList(ImageList list) const {
    static const PictureList none;
    const std::optional<Entity> entity = Entity::OfImages(list);
    return entity ? iconLists_[entity->Index() + (Entity::Marked(list) ? 3 : 0)] : none;
}

void MainForm::SetMenuCaptions() {
    QHash<QAction*, int> ids;
    for (const ViewCommandRecord& c : ViewCommandRecords())
        if (c.home != ItemHome::ViewOnly && c.text != 0)
            if (QAction* a = Action(QString::fromLatin1(c.name))) {
                a->setText(FormBase::GetResString(c.text));
                ids.insert(a, c.text);
            }
    // Mnemonics per menu, the menu bar's titles being one menu of their own.
    const bool english = LanguageOffset() == LanguageOffsetEnglish;
    auto mark = [&](const QList<QAction*>& actions) {
        QList<QAction*> items;
        QStringList captions;
        QList<QChar> preferred;
        for (QAction* a : actions) {
            if (a->isSeparator() || !a->isVisible()) continue;
            items.append(a);
            captions.append(a->text());
            QChar wish;
            for (const Mnemonic& m : kMnemonics)
                if (m.text == ids.value(a)) wish = QChar(english ? m.english : m.german);
            preferred.append(wish);
        }
        const QStringList marked = MarkMnemonics(captions, preferred);
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i]->setText(marked[i]);
    };
    mark(ownMenus_);
    for (QAction* title : ownMenus_)
        if (title->menu()) mark(title->menu()->actions());
}

QString MainForm::Caption(const QString& name) const {
    const QAction* a = Action(name);
    return a ? PlainCaption(a->text()) : QString();
}

void MainForm::DisableWorkbookMenus() {
    // The nine view items too, so none of a former analysis stays enabled under the View menu.
    for (const char* name : {"mnuViewWorkstepAgent", "mnuViewWorkstepTask", "mnuView", "mnuFileDatabaseClose",
                             "mnuFileSave", "mnuFileSaveSettings"})
        Action(QString::fromLatin1(name))->setEnabled(false);
    for (const ViewCommandRecord& item : ViewCommandRecords())
        if (item.graphKind != 0) Action(QString::fromLatin1(item.name))->setEnabled(false);
    ShowOpenCommandsState();
}

void MainForm::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    if (auto workbook = std::exchange(workbook_, nullptr)) workbook->CloseWorkBook();
    if (formBase_) formBase_->SetMyForm(nullptr);
    formBase_.reset();
    if (TheDebug) TheDebug->myPrint(QStringLiteral("T mdiMainForm"));
}

QString MainForm::StatusText() const {
    return status_->text();
}

void MainForm::SetStatusText(const QString& text) {
    status_->setText(text);
}

void MainForm::CloseWorkBook() {
    if (auto workbook = std::exchange(workbook_, nullptr)) workbook->CloseWorkBook();
    activeWorkflow_ = 0;
    DisableWorkbookMenus();
    SetStatusText(ResString(4011));
}

bool MainForm::EnsureWorkbook() {
    if (workbook_) return false;
    WorkbookServices services;
    services.dialogs = seams_.dialogs;
    services.prompt = seams_.prompt;
    services.import = seams_.import;
    services.views = seams_.views;
    services.tools = seams_.tools;
    services.host = this;
    workbook_ = std::make_shared<Workbook>(services);
    return true;
}

QString MainForm::FileDialog(bool save, const QString& filter, const QString& defaultExt) {
    FileRequest request;
    request.save = save;
    request.filter = filter;
    request.defaultExt = save ? defaultExt : QString();
    request.folder = GetRegString(RegApplication, RegSectionApplicationInfo, QStringLiteral("SavePathName"),
                                  ApplicationInfo::DefaultSavePath());
    // A stored folder that does not exist here starts the dialog at home; the setting stays.
    if (request.folder.isEmpty() || !QDir(request.folder).exists()) request.folder = QDir::homePath();
    return seams_.files->Run(request);
}

void MainForm::mnuFileDatabaseOpen_Click() {
    if (RefuseThirdWorkflow()) return;
    OpenWithSettings(std::make_shared<DBSetting>());
}

void MainForm::OpenWithSettings(const std::shared_ptr<DBSetting>& settings) {
    const bool made = EnsureWorkbook();
    auto workbook = workbook_;
    SetStatusText(ResString(4007));
    const int16_t mode = workbook->OpenWorkBook(settings);
    if (mode != 0) {
        SetStatusText(ResString(4008));
    } else {
        if (made && workbook_ == workbook) workbook_.reset();
        SetStatusText(ResString(4009));
    }
    ChooseFirstView(mode);
    // Without a first view the new workflow went again; the one opened before may still be there.
    if (mode != 0 && !viewOpened_ && workbook_) SetStatusText(ResString(4009));
}

void MainForm::mnuFileOpenWithSettings_Click() {
    if (RefuseThirdWorkflow()) return;
    auto settings = std::make_shared<DBSetting>();
    const QString file = FileDialog(false, kSettingsFilter, QStringLiteral("SET"));
    if (file.isEmpty() || !settings->LoadSettings(file)) {
        SetStatusText(ResString(4009));
        return;
    }
    OpenWithSettings(settings);
}

void MainForm::mnuFileLoad_Click() {
    if (RefuseThirdWorkflow()) return;
    const QString file = FileDialog(false, kAnalysisFilter, QStringLiteral("AWB"));
    if (file.isEmpty()) return;
    LoadAnalysis(file);
}

void MainForm::LoadAnalysis(const QString& file) {
    SetStatusText(ResString(4004));
    const bool made = EnsureWorkbook();
    auto workbook = workbook_;
    const int16_t mode = workbook->LoadWorkFlow(file);
    if (mode != 0) {
        SetStatusText(ResString(4005));
    } else {
        SetStatusText(ResString(4006));
        if (made && workbook_ == workbook) workbook_.reset();
    }
    ChooseFirstView(mode);
    if (mode != 0 && !viewOpened_ && workbook_) SetStatusText(ResString(4006));
}

void MainForm::mnuFileSave_Click() {
    if (!workbook_) return;
    const QString file = FileDialog(true, kAnalysisFilter, QStringLiteral("AWB"));
    if (file.isEmpty()) return;
    SetStatusText(ResString(4001));
    const bool saved = workbook_->SaveWorkFlow(file, workbook_->FilledSlot(activeWorkflow_));
    SetStatusText(ResString(saved ? 4002 : 4003));
}

void MainForm::mnuFileSaveSettings_Click() {
    if (!workbook_) return;
    Workflow* workflow = workbook_->TheWorkflow(workbook_->FilledSlot(activeWorkflow_));
    if (!workflow || !workflow->TheSettings()) return;
    const QString file = FileDialog(true, kSettingsFilter, QStringLiteral("SET"));
    if (file.isEmpty()) return;
    if (!workflow->TheSettings()->SaveSettingsAs(file)) SetStatusText(ResString(4003));
}

void MainForm::mnuFileDatabaseClose_Click() {
    SetStatusText(ResString(4010));
    if (auto workbook = std::exchange(workbook_, nullptr)) workbook->CloseWorkBook();
    activeWorkflow_ = 0;
    DisableWorkbookMenus();
    SetStatusText(ResString(4011));
}

void MainForm::mnuExtrasOptions_Click() {
    std::shared_ptr<DBSetting> settings;
    if (workbook_)
        if (Workflow* workflow = workbook_->TheWorkflow(workbook_->FilledSlot(activeWorkflow_)))
            settings = workflow->TheSettings();
    seams_.dialogs->EditSettings(settings);
}

void MainForm::mnuOnlineHelp_Click() {
    if (seams_.help) seams_.help->ShowContents();
}

void MainForm::mnuAbout_Click() {
    if (seams_.about) seams_.about(*this);
}

void MainForm::OpenViewOf(int16_t kind, int16_t entity, const char* item) {
    if (!workbook_) return;
    const int16_t n = workbook_->FilledSlot(activeWorkflow_);
    auto workbook = workbook_;
    viewOpened_ = n != 0 && workbook->OpenView(kind, entity, n, Caption(QString::fromLatin1(item)));
}

void MainForm::ChooseFirstView(int16_t mode) {
    if (mode == 0) return;
    for (const char* name : {"mnuFileDatabaseClose", "mnuFileSave", "mnuView"})
        Action(QString::fromLatin1(name))->setEnabled(true);
    QList<const char*> offered;
    switch (mode) {
    case WorkflowModeAgents:
        offered = {"mnuViewWorkstepAgent", "mnuViewSingleAgent", "mnuViewOneAgent"};
        break;
    case WorkflowModeTasks:
        offered = {"mnuViewWorkstepTask", "mnuViewSingleTask", "mnuViewOneTask"};
        break;
    default:
        for (const ViewCommandRecord& item : ViewCommandRecords())
            if (item.graphKind != 0) offered.append(item.name);
        break;
    }
    QStringList titles;
    for (const char* name : offered) {
        QAction* a = Action(QString::fromLatin1(name));
        a->setEnabled(true);
        titles.append(PlainCaption(a->text()));
    }
    const int16_t newSlot = activeWorkflow_;
    const QString chosen = PlainCaption(seams_.dialogs->ChooseViewTitle(titles));
    viewOpened_ = false;
    for (const char* name : kMatchOrder) {
        const ViewCommandRecord* v = FindViewCommand(name);
        if (v && !chosen.isEmpty() && Caption(QString::fromLatin1(name)) == chosen) {
            OpenViewOf(v->graphKind, v->entity, v->name);
            break;
        }
    }
    if (viewOpened_) {
        ShowOpenCommandsState(); // the new view's menus too
        return;
    }
    // Without a first view only the workflow just filed goes; one opened before stays.
    auto workbook = workbook_;
    if (workbook && workbook->SlotFilled(newSlot) && workbook->SlotFilled(newSlot == 1 ? 2 : 1))
        workbook->CloseWorkflow(newSlot);
    else
        CloseWorkBook();
}

void MainForm::ShowMenusOf(QMdiSubWindow* window) {
    if (window && window->isVisible() && !placed_.contains(window)) PlaceNewView(window);
    ShowOpenCommandsState();
    auto* owner = window && window->isVisible() ? dynamic_cast<MenuBarOwner*>(window->widget()) : nullptr;
    if (owner) {
        menusOf_ = window;
        const QList<QAction*> wanted = owner->MenuBarActions();
        for (const QAction* title : wanted)
            if (const QMenu* menu = title->menu())
                for (QAction* a : menu->actions())
                    if (a->objectName() == u"mnuWindowCascade")
                        connect(a, &QAction::triggered, this, &MainForm::AfterCascade, Qt::UniqueConnection);
        if (menuBar()->actions() != wanted) {
            menuBar()->clear();
            menuBar()->addActions(wanted);
        }
        return;
    }
    UpdateMenuBar();
}

void MainForm::UpdateMenuBar() {
    // Focus in another top-level window deactivates the child; its menus stay while it is shown.
    if (const QWidget* shown = menusOf_.data(); shown && shown->isVisible()) return;
    menusOf_ = nullptr;
    for (QMdiSubWindow* child : mdi_->subWindowList())
        if (child->isVisible() && dynamic_cast<MenuBarOwner*>(child->widget())) {
            ShowMenusOf(child);
            return;
        }
    if (menuBar()->actions() != ownMenus_) {
        menuBar()->clear();
        menuBar()->addActions(ownMenus_);
    }
}

bool MainForm::RefuseThirdWorkflow() {
    if (!workbook_ || !workbook_->SlotFilled(1) || !workbook_->SlotFilled(2)) return false;
    seams_.prompt->MsgBox(ResString(7403), BoxOKOnly + BoxInformation);
    return true;
}

void MainForm::ShowOpenCommandsState() {
    const bool full = workbook_ && workbook_->SlotFilled(1) && workbook_->SlotFilled(2);
    // The views' open item follows their menu state; load and open with settings have none.
    for (const char* name : {"mnuFileDatabaseOpen", "mnuFileLoad", "mnuFileOpenWithSettings"}) {
        const QString item = QString::fromLatin1(name);
        if (QAction* own = Action(item)) own->setEnabled(!full);
        if (item == QLatin1String("mnuFileDatabaseOpen")) continue;
        for (QMdiSubWindow* child : mdi_->subWindowList())
            if (child->widget() && dynamic_cast<MenuBarOwner*>(child->widget()))
                for (QAction* action : child->widget()->findChildren<QAction*>(item))
                    action->setEnabled(!full);
    }
}

void MainForm::DiffCalculated(const DiffWorkflow* diff, const QString& failure) {
    if (!diff) {
        if (failure.isEmpty()) return;
        SetStatusText(ResString(7407));
        seams_.prompt->MsgBoxDetail(ResString(7407), DisplayText(failure), BoxOKOnly + BoxCritical);
        return;
    }
    const qsizetype one = static_cast<qsizetype>(diff->DiffWorkflow1().size());
    const qsizetype two = static_cast<qsizetype>(diff->DiffWorkflow2().size());
    if (one + two == 0) {
        SetStatusText(ResString(7406));
        seams_.prompt->MsgBox(ResString(7406), BoxOKOnly + BoxInformation);
        return;
    }
    QString text = ResString(7405);
    text.replace(QStringLiteral("|1"), QString::number(one + two))
        .replace(QStringLiteral("|2"), QString::number(one))
        .replace(QStringLiteral("|3"), QString::number(two));
    SetStatusText(text);
}

bool MainForm::AskQuit() {
    return seams_.prompt->MsgBox(ResString(5005), BoxYesNo + BoxQuestion) == AnswerYes;
}

void MainForm::ReleaseOnQuit() {
    if (auto workbook = std::exchange(workbook_, nullptr)) workbook->CloseWorkBook();
    if (formBase_) formBase_->SetMyForm(nullptr);
    formBase_.reset();
}

void MainForm::mnuExit_Click() {
    if (!AskQuit()) return;
    ReleaseOnQuit();
    closingFromCode_ = true;
    close();
}

bool MainForm::IsOpenableFile(const QString& file) {
    const QString suffix = QFileInfo(file).suffix();
    return suffix.compare(u"AWB", Qt::CaseInsensitive) == 0 ||
           suffix.compare(u"SET", Qt::CaseInsensitive) == 0;
}

void MainForm::OpenFiles(const QStringList& files) {
    for (const QString& file : files)
        RunCommand(
            seams_.prompt, [&] { OpenFile(file); }, FailureBox::Show, QStringLiteral("open file"));
}

void MainForm::OpenFile(const QString& file) {
    const QString shown = QDir::toNativeSeparators(file);
    if (!IsOpenableFile(file)) throw NamingFile(7301, shown);
    const QFileInfo info(file);
    if (!info.isFile()) throw NamingFile(7300, shown);
    const QString path = info.absoluteFilePath();
    if (info.suffix().compare(u"AWB", Qt::CaseInsensitive) == 0) {
        LoadAnalysis(path);
        return;
    }
    auto settings = std::make_shared<DBSetting>();
    if (!settings->LoadSettings(path)) {
        SetStatusText(ResString(4009));
        throw NamingFile(7302, shown);
    }
    OpenWithSettings(settings);
}

void MainForm::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    const bool ours = !urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& url) {
        return url.isLocalFile() && IsOpenableFile(url.toLocalFile());
    });
    if (ours) event->acceptProposedAction();
}

void MainForm::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile() && IsOpenableFile(url.toLocalFile())) files.append(url.toLocalFile());
    if (files.isEmpty()) return;
    event->acceptProposedAction();
    // The open asks its questions after the drop has ended, not inside the drag's own loop.
    QTimer::singleShot(0, this, [this, files] { OpenFiles(files); });
}

void MainForm::RestoreWindowGeometry() {
    const QSettings store(QSettings::IniFormat, QSettings::UserScope, RegApplication, RegApplication);
    if (restoreGeometry(store.value(kGeometryKey).toByteArray())) return;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    QRect frame(QPoint(), free.size() * 4 / 5);
    frame.moveCenter(free.center());
    resize(frame.size());
    move(frame.topLeft());
}

void MainForm::SaveWindowGeometry() const {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, RegApplication, RegApplication);
    store.setValue(kGeometryKey, saveGeometry());
}

void MainForm::PlaceNewView(QMdiSubWindow* window) {
    // The frame passes a maximised state on to the window it activates: a view the window
    // maximised still counts as placed by the window when the newcomer took that state over.
    auto ours = [this, window](QMdiSubWindow* w) {
        const auto placed = placed_.find(w);
        if (placed == placed_.end()) return false;
        if (!placed->isValid()) return w->isMaximized() || window->isMaximized();
        return !w->isMaximized() && w->geometry() == *placed;
    };
    // Forget windows that have gone.
    const QList<QMdiSubWindow*> present = mdi_->subWindowList();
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
        mdi_->tileSubWindows();
        mdi_->setActiveSubWindow(window);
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
    const QSize room = mdi_->viewport()->size();
    window->resize(room * 2 / 3);
    placed_.insert(window, window->geometry());
}

void MainForm::AfterCascade() {
    const QSize room = mdi_->viewport()->size();
    const QSize useful = room * 2 / 3;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (!w->isVisible() || w->isMinimized() || w->isMaximized()) continue;
        if (w->height() >= useful.height() / 2 && w->width() >= useful.width() / 2) continue;
        // As large as two thirds of the frame, within what is left of it below and right of the window.
        const QSize left(room.width() - w->x(), room.height() - w->y());
        w->resize(useful.boundedTo(left).expandedTo(w->minimumSizeHint()));
    }
}

void MainForm::closeEvent(QCloseEvent* event) {
    // Every close that the program did not start itself is the user's.
    if (!closingFromCode_) {
        bool yes = false;
        RunCommand(
            seams_.prompt, [&] { yes = AskQuit(); }, FailureBox::Show, QStringLiteral("mdiMainForm close"));
        if (!yes) {
            event->ignore();
            return;
        }
        ReleaseOnQuit();
    }
    SaveWindowGeometry();
    event->accept();
}
