/*
 * Gathers program-wide settings at construction: the language, the base folder, the placeholder
 * names and the icon counts, the last through the string lookup passed in. The language has to be
 * read first because the placeholders depend on it. The base folder is what MakeFullPath later
 * puts in front of relative paths.
 */
#include "model/ApplicationInfo.h"

#include "model/Codes.h"
#include "model/GetRegString.h"
#include "model/StringHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

std::unique_ptr<ApplicationInfo> TheApplicationInfo;

namespace {
// A missing lookup or a number that does not convert becomes 0. A count below 1 is reported on
// stderr but still returned unchanged, so users of the counts must cope with it.
int16_t IconCount(const StringLookup& strings, int id) {
    QString text = strings ? strings(id) : QString();
    int16_t count = RoundToInt16(LenientNumber(text)).value_or(0);
    if (count < 1)
        std::fprintf(stderr, "String %d gives no icon count (\"%s\"); every item gets icon 1.\n", id,
                     qUtf8Printable(text));
    return count;
}

bool IsSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}
} // namespace

ApplicationInfo::ApplicationInfo(StringLookup strings) {
    auto setting = [](const char* key, const QString& defaultValue) {
        return GetRegString(RegApplication, RegSectionApplicationInfo, QLatin1String(key), defaultValue);
    };
    // Any stored value other than "e" selects offset 0 and with it the German placeholders.
    nLanguage =
        setting("Language", QStringLiteral("g")) == u"e" ? int16_t(LanguageOffsetEnglish) : int16_t(0);
    applicationPath_ = setting("ApplicationPathName", DefaultApplicationPath());
    // The placeholders follow the program's language unless the person stored one of their own;
    // a stored default of either language is none of their own.
    const bool english = nLanguage == LanguageOffsetEnglish;
    auto placeholder = [&](const char* key, const QString& german, const QString& inEnglish) {
        const QString value = setting(key, english ? inEnglish : german);
        // With English active, a stored "[Bearbeiter]" comes back as "[Agent]", while a stored
        // "[Clerk]" is kept.
        if (value != german && value != inEnglish) return value;
        return english ? inEnglish : german;
    };
    defaultAgentName_ =
        placeholder("DefaultAgentName", QStringLiteral("[Bearbeiter]"), QStringLiteral("[Agent]"));
    defaultTaskName_ = placeholder("DefaultTaskName", QStringLiteral("[Aufgabe]"), QStringLiteral("[Task]"));
    trace_ = std::make_unique<TraceToken>("ApplicationInfo");
    agentIcons_ = IconCount(strings, 3000);
    taskIcons_ = IconCount(strings, 3100);
    agentTaskIcons_ = IconCount(strings, 3400);
}

// Puts exactly one separator at the joint: "/opt/app/" and "/data" give "/opt/app/data". An empty
// relative path yields the base folder with a separator at its end.
QString ApplicationInfo::MakeFullPath(const QString& sRelPath) const {
    const QString& path = applicationPath_;
    bool pathEnds = !path.isEmpty() && IsSeparator(path.back());
    bool relStarts = !sRelPath.isEmpty() && IsSeparator(sRelPath.front());
    if (pathEnds && relStarts) return path + sRelPath.mid(1);
    if (pathEnds || relStarts) return path + sRelPath;
    return path + u'/' + sRelPath;
}

QString ApplicationInfo::DefaultApplicationPath() {
    // applicationDirPath needs an application object; before one exists, the folder is taken from
    // the link Linux keeps to the running executable.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

QString ApplicationInfo::DefaultSavePath() {
    return QDir::homePath() + QStringLiteral("/KelvoAnalyzer/Save");
}
