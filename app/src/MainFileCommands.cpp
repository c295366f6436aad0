#include "app/MainFileCommands.h"

#include "app/MainAnalysis.h"
#include "app/MainForm.h"
#include "app/MainFrame.h"
#include "windows/CommandBoundary.h"
#include "windows/Dialogs.h"
#include "windows/FileFaultText.h"
#include "windows/Prompt.h"

#include "model/ApplicationInfo.h"
#include "model/GetRegString.h"
#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReadableFile.h"
#include "model/StringHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

namespace {
// The file types of the two kinds of file, as text ids of their filters.
constexpr int kAnalysisFilter = 7644;
constexpr int kSettingsFilter = 7645;

// A text of the table with the file it names.
std::runtime_error NamingFile(int id, const QString& file) {
    return std::runtime_error(ResString(id).replace(QStringLiteral("|1"), file).toStdString());
}

// The workflow a save took before its file dialog, looked up again after it: the same one in the
// same slot of the analysis the window still holds, else none. The dialog's events may have closed
// it; another one in its slot is never saved in its place.
Workflow* FoundAgain(const MainAnalysis& analysis, const std::shared_ptr<Workbook>& workbook, int16_t slot,
                     const Workflow* taken) {
    if (!taken || analysis.TheWorkbook() != workbook) return nullptr;
    Workflow* now = workbook->TheWorkflow(slot);
    return now == taken ? now : nullptr;
}

constexpr int kClosedWhileSaving = 7500;

// A name that is no file to read, said in the person's words; none for any other failure.
void RefuseFileFault(const ModelError& e, const QString& shown) {
    const QString fault = FileFaultText(e.Number(), shown, e.Message());
    if (!fault.isEmpty()) throw std::runtime_error(fault.toStdString());
}

// The settings of a file, or none once a box has said why (the reason beneath the fixed text that
// names the file) and the trace log keeps it.
std::shared_ptr<DBSetting> ReadSettings(const QString& file, Prompt* prompt) {
    auto settings = std::make_shared<DBSetting>();
    int number = 0;
    const CommandResult read = RunCommand(
        prompt,
        [&] {
            try {
                settings->ReadSettingsFile(file);
            } catch (const ModelError& e) {
                number = e.Number();
                throw;
            }
        },
        FailureBox::CallerShows, QStringLiteral("settings file: load"));
    if (read.Done()) return settings;
    if (read.Failed() && prompt) {
        // Names from the file or the system may not break or turn the box's lines.
        const QString shown = DisplayText(QDir::toNativeSeparators(file));
        const QString reason = DisplayText(read.reason);
        const QString fault = FileFaultText(number, shown, reason);
        prompt->MsgBoxDetail(ResString(7302).replace(QStringLiteral("|1"), shown),
                             fault.isEmpty() ? reason : fault, BoxOKOnly + BoxCritical);
    }
    return nullptr;
}
} // namespace

MainFileCommands::MainFileCommands(const MainFormSeams& seams, MainAnalysis& analysis, MainFrame& frame)
    : seams_(seams), analysis_(analysis), frame_(frame) {}

QString MainFileCommands::FileDialog(bool save, int filter, int title, const QString& defaultExt) {
    FileRequest request;
    request.save = save;
    request.filter = ResString(filter);
    request.title = ResString(title);
    request.defaultExt = save ? defaultExt : QString();
    request.folder = GetRegString(RegApplication, RegSectionApplicationInfo, QStringLiteral("SavePathName"),
                                  ApplicationInfo::DefaultSavePath());
    // A stored folder that does not exist here starts the dialog at home; the setting stays.
    if (request.folder.isEmpty() || !QDir(request.folder).exists()) request.folder = QDir::homePath();
    return seams_.files->Run(request);
}

QString MainFileCommands::ArrivedText(int id) const {
    QString text = ResString(id);
    const auto workbook = analysis_.TheWorkbook();
    const Workflow* workflow =
        workbook ? workbook->TheWorkflow(workbook->FilledSlot(analysis_.ActiveWorkflow())) : nullptr;
    // Without a word the person would wonder why the graphs count fewer cases than were read.
    if (const int left = workflow ? workflow->DocsWithoutFirstStep() : 0; left > 0)
        text += QStringLiteral(" \u2013 ") +
                ResString(left == 1 ? 7642 : 7643).replace("|1", QString::number(left));
    return text;
}

void MainFileCommands::mnuFileDatabaseOpen_Click() {
    if (RefuseThirdWorkflow()) return;
    OpenWithSettings(std::make_shared<DBSetting>());
}

void MainFileCommands::OpenWithSettings(const std::shared_ptr<DBSetting>& settings) {
    const bool made = analysis_.EnsureWorkbook();
    auto workbook = analysis_.TheWorkbook();
    frame_.SetStatusText(ResString(4007));
    const int16_t mode = workbook->OpenWorkBook(settings);
    if (mode != 0) {
        frame_.SetStatusText(ArrivedText(4008));
    } else {
        if (made) analysis_.DropWorkbook(workbook);
        frame_.SetStatusText(ResString(4009));
    }
    analysis_.ChooseFirstView(mode);
    // Without a first view the new workflow went again; the one opened before may still be there.
    if (mode != 0 && !analysis_.ViewOpened() && analysis_.TheWorkbook())
        frame_.SetStatusText(ResString(4009));
}

void MainFileCommands::mnuFileOpenWithSettings_Click() {
    if (RefuseThirdWorkflow()) return;
    const QString file = FileDialog(false, kSettingsFilter, 7648, QStringLiteral("SET"));
    if (file.isEmpty()) {
        frame_.SetStatusText(ResString(4009));
        return;
    }
    if (const auto settings = ReadSettings(file, seams_.prompt)) OpenWithSettings(settings);
}

void MainFileCommands::mnuFileLoad_Click() {
    if (RefuseThirdWorkflow()) return;
    const QString file = FileDialog(false, kAnalysisFilter, 7646, QStringLiteral("AWB"));
    if (file.isEmpty()) return;
    LoadAnalysis(file);
}

void MainFileCommands::LoadAnalysis(const QString& file) {
    frame_.SetStatusText(ResString(4004));
    const bool made = analysis_.EnsureWorkbook();
    auto workbook = analysis_.TheWorkbook();
    const int16_t mode = workbook->LoadWorkFlow(file);
    if (mode != 0) {
        frame_.SetStatusText(ArrivedText(4005));
    } else {
        frame_.SetStatusText(ResString(4006));
        if (made) analysis_.DropWorkbook(workbook);
    }
    analysis_.ChooseFirstView(mode);
    if (mode != 0 && !analysis_.ViewOpened() && analysis_.TheWorkbook())
        frame_.SetStatusText(ResString(4006));
}

void MainFileCommands::mnuFileSave_Click() {
    const auto workbook = analysis_.TheWorkbook();
    if (!workbook) return;
    const int16_t slot = workbook->FilledSlot(analysis_.ActiveWorkflow());
    const Workflow* taken = workbook->TheWorkflow(slot);
    const QString file = FileDialog(true, kAnalysisFilter, 7647, QStringLiteral("AWB"));
    if (file.isEmpty()) return;
    if (taken && !FoundAgain(analysis_, workbook, slot, taken)) {
        frame_.SetStatusText(ResString(4003));
        throw std::runtime_error(ResString(kClosedWhileSaving).toStdString());
    }
    frame_.SetStatusText(ResString(4001));
    const bool saved = workbook->SaveWorkFlow(file, slot);
    frame_.SetStatusText(ResString(saved ? 4002 : 4003));
}

void MainFileCommands::mnuFileSaveSettings_Click() {
    const auto workbook = analysis_.TheWorkbook();
    if (!workbook) return;
    const int16_t slot = workbook->FilledSlot(analysis_.ActiveWorkflow());
    const Workflow* taken = workbook->TheWorkflow(slot);
    if (!taken || !taken->TheSettings()) return;
    const QString file = FileDialog(true, kSettingsFilter, 7649, QStringLiteral("SET"));
    if (file.isEmpty()) return;
    const Workflow* workflow = FoundAgain(analysis_, workbook, slot, taken);
    if (!workflow || !workflow->TheSettings()) {
        frame_.SetStatusText(ResString(4003));
        throw std::runtime_error(ResString(kClosedWhileSaving).toStdString());
    }
    const DBSetting& settings = *workflow->TheSettings();
    const CommandResult save = RunCommand(
        seams_.prompt, [&] { settings.WriteSettingsFile(file); }, FailureBox::CallerShows,
        QStringLiteral("settings file: save"));
    if (save.Failed() && seams_.prompt)
        seams_.prompt->MsgBoxDetail(ResString(7700), DisplayText(save.reason), BoxOKOnly + BoxCritical);
}

void MainFileCommands::mnuFileDatabaseClose_Click() {
    frame_.SetStatusText(ResString(4010));
    analysis_.CloseWorkBook();
}

void MainFileCommands::mnuExtrasOptions_Click() {
    std::shared_ptr<DBSetting> settings;
    if (const auto workbook = analysis_.TheWorkbook())
        if (Workflow* workflow = workbook->TheWorkflow(workbook->FilledSlot(analysis_.ActiveWorkflow())))
            settings = workflow->TheSettings();
    seams_.dialogs->EditSettings(settings);
}

bool MainFileCommands::RefuseThirdWorkflow() {
    if (!analysis_.Full()) return false;
    seams_.prompt->MsgBox(ResString(7403), BoxOKOnly + BoxInformation);
    return true;
}

bool MainFileCommands::IsOpenableFile(const QString& file) {
    const QString suffix = QFileInfo(file).suffix();
    return suffix.compare(u"AWB", Qt::CaseInsensitive) == 0 ||
           suffix.compare(u"SET", Qt::CaseInsensitive) == 0;
}

void MainFileCommands::OpenFiles(const QStringList& files) {
    for (const QString& file : files)
        RunCommand(
            seams_.prompt, [&] { OpenFile(file); }, FailureBox::Show, QStringLiteral("open file"));
}

void MainFileCommands::OpenFile(const QString& file) {
    const QString shown = QDir::toNativeSeparators(file);
    if (!IsOpenableFile(file)) throw NamingFile(7301, shown);
    // What the name is, said before anything is read: a folder, a FIFO, a link in a loop.
    try {
        CheckReadable(file);
    } catch (const ModelError& e) {
        RefuseFileFault(e, shown);
        throw;
    }
    const QFileInfo info(file);
    const QString path = info.absoluteFilePath();
    if (info.suffix().compare(u"AWB", Qt::CaseInsensitive) == 0) {
        LoadAnalysis(path);
        return;
    }
    if (const auto settings = ReadSettings(path, seams_.prompt)) OpenWithSettings(settings);
}
