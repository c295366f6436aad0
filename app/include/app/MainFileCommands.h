#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class DBSetting;
class MainAnalysis;
class MainFrame;
struct MainFormSeams;

/// The File menu's commands of the main window on its analysis: open, open with settings, load,
/// save, save settings, close and the settings editor; and the files given on the command line or
/// dropped on the window.
class MainFileCommands {
  public:
    /// `seams` are read at each use; all must outlive the commands.
    MainFileCommands(const MainFormSeams& seams, MainAnalysis& analysis, MainFrame& frame);

    void mnuFileDatabaseOpen_Click();
    void mnuFileOpenWithSettings_Click();
    void mnuFileLoad_Click();
    void mnuFileSave_Click();
    void mnuFileSaveSettings_Click();
    void mnuFileDatabaseClose_Click();
    void mnuExtrasOptions_Click();

    /// Files given on the command line or dropped on the window, in their order: a settings file
    /// (*.SET) opens as File > Open with settings does, an analysis file (*.AWB) loads as Load
    /// analysis does (letter case aside). Any other file, or one that is not there, is refused
    /// with a message that names it.
    void OpenFiles(const QStringList& files);
    /// Whether `file` names a settings or analysis file by its extension.
    static bool IsOpenableFile(const QString& file);

  private:
    void OpenWithSettings(const std::shared_ptr<DBSetting>& settings);
    /// Load analysis once the file is known.
    void LoadAnalysis(const QString& file);
    void OpenFile(const QString& file);
    /// True, after saying so in a box, when the analysis holds two workflows and can take no third.
    bool RefuseThirdWorkflow();
    /// The file dialog with the filter and title of these text ids.
    QString FileDialog(bool save, int filter, int title, const QString& defaultExt);
    /// Text `id` for a workflow that came in, with the documents its graphs leave out, if any.
    QString ArrivedText(int id) const;

    const MainFormSeams& seams_;
    MainAnalysis& analysis_;
    MainFrame& frame_;
};
