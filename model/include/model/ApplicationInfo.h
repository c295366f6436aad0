#pragma once

#include "model/TraceToken.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

/// Looks up a string-table entry by id; an absent entry gives "".
using StringLookup = std::function<QString(int id)>;

/// Program settings read once at start-up: the language offset, the application folder, the
/// default agent and task names and the icon counts of the three icon sets.
class ApplicationInfo {
  public:
    /// Reads the settings of section "ApplicationInfo", writing back the defaults of missing ones,
    /// and the icon counts from string-table entries 3000, 3100 and 3400.
    explicit ApplicationInfo(StringLookup strings);

    QString BeginDrag;     ///< node drag marker of the graph views
    int16_t nLanguage = 0; ///< 0 German, 10000 English

    /// The language offset as text, "0" or "10000".
    QString LOffset() const { return QString::number(nLanguage); }
    int16_t NumOfAgentIcons() const { return agentIcons_; }
    int16_t NumOfTaskIcons() const { return taskIcons_; }
    int16_t NumOfAgentTaskIcons() const { return agentTaskIcons_; }
    QString ApplicationPathName() const { return applicationPath_; }
    QString DefaultAgentName() const { return defaultAgentName_; }
    QString DefaultTaskName() const { return defaultTaskName_; }
    /// The application folder and `sRelPath` joined by exactly one separator ("/" or "\").
    QString MakeFullPath(const QString& sRelPath) const;

    /// Default of "ApplicationPathName": the folder of the running program.
    static QString DefaultApplicationPath();
    /// Default of "SavePathName": a folder in the user's home.
    static QString DefaultSavePath();

  private:
    QString applicationPath_;
    QString defaultAgentName_;
    QString defaultTaskName_;
    int16_t agentIcons_ = 0;
    int16_t taskIcons_ = 0;
    int16_t agentTaskIcons_ = 0;
    std::unique_ptr<TraceToken> trace_;
};

/// The one instance of the program settings; tests may create and reset it freely.
extern std::unique_ptr<ApplicationInfo> TheApplicationInfo;
