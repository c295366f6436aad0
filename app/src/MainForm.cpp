#include "app/MainForm.h"

#include "app/FileDrop.h"
#include "app/ViewCommandTable.h"
#include "app/WelcomeForm.h"
#include "app/WindowGeometry.h"
#include "windows/BusyCursor.h"
#include "windows/CommandBoundary.h"
#include "windows/Dialogs.h"
#include "windows/HelpPages.h"
#include "windows/Prompt.h"

#include "model/ApplicationInfo.h"
#include "model/Entity.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/ProgramObjects.h"
#include "model/ProgramTexts.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace {
bool AskQuit(Prompt& prompt) {
    return prompt.MsgBox(ResString(5005), BoxYesNo + BoxQuestion) == AnswerYes;
}

// Closes the analysis and lets the form go, the menus as they stand: the window is going.
void Release(MainAnalysis& analysis, std::unique_ptr<FormBase>& formBase) {
    analysis.Release();
    if (formBase) formBase->SetMyForm(nullptr);
    formBase.reset();
}
} // namespace

MainForm::MainForm(MainFormSeams seams, QWidget* parent)
    : QMainWindow(parent), seams_(std::move(seams)), frame_(*this), analysis_(seams_, frame_),
      files_(seams_, analysis_, frame_) {
    setObjectName(QStringLiteral("mdiMainForm"));
    // 9690 x 6105 twips of client area at 15 twips per pixel.
    resize(646, 407 + 60);
    setWindowIcon(QIcon(ResIcon(1)));
    const auto openView = [this](const ViewCommandRecord& item) { analysis_.OpenViewOf(item); };
    frame_.Menus().Bind(seams_.prompt, MainMenus::CommandsOf(*this, openView));
    // Quit belongs to the window too, so it works while a view's menus stand in the frame.
    addAction(Action(QStringLiteral("mnuExit")));
    frame_.FollowViews([this] { analysis_.ShowOpenCommandsState(); });
    new FileDrop(*this, &MainFileCommands::IsOpenableFile, [this](const QStringList& files) {
        // A drop inside a command's dialog would open into the analysis that command holds.
        if (!ModalDialogOpen()) OpenFiles(files);
    });
    if (seams_.help) new HelpKey(*seams_.help, this);
}

MainForm::~MainForm() {
    // The frame's child windows go after this body; their activations must not reach a dead window.
    frame_.StopFollowing();
    Terminate();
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

void MainForm::Terminate() {
    if (terminated_) return;
    terminated_ = true;
    Release(analysis_, formBase_);
    if (TheDebug) TheDebug->myPrint(QStringLiteral("T mdiMainForm"));
}

void MainForm::mnuOnlineHelp_Click() {
    if (seams_.help) seams_.help->ShowContents();
}

void MainForm::mnuAbout_Click() {
    if (!seams_.about) return;
    const ModalDialogScope open;
    seams_.about(*this);
}

void MainForm::mnuExit_Click() {
    if (!AskQuit(*seams_.prompt)) return;
    Release(analysis_, formBase_);
    closingFromCode_ = true;
    close();
}

void MainForm::CloseWithoutAsking() {
    Release(analysis_, formBase_);
    closingFromCode_ = true;
    close();
}

void MainForm::RestoreWindowGeometry() {
    WindowGeometry::Restore(*this);
}

void MainForm::closeEvent(QCloseEvent* event) {
    // Every close that the program did not start itself is the user's.
    if (!closingFromCode_) {
        // Not while a command's dialog is open: that command still holds the analysis.
        if (ModalDialogOpen()) {
            event->ignore();
            return;
        }
        bool yes = false;
        RunCommand(
            seams_.prompt, [&] { yes = AskQuit(*seams_.prompt); }, FailureBox::Show,
            QStringLiteral("mdiMainForm close"));
        if (!yes) {
            event->ignore();
            return;
        }
        Release(analysis_, formBase_);
    }
    WindowGeometry::Save(*this);
    event->accept();
}
