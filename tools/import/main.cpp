// kelvo-import: opens a database and a view as File > Open database does, with the settings given
// instead of dialogs, imports the workflow and prints it as stable text.
#include "OpenRoad.h"
#include "WorkflowText.h"

#include "model/ApplicationInfo.h"
#include "model/ConsoleMainWindow.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/StringHelpers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <cstdio>

namespace {
enum Exit { ExitOk = 0, ExitUsage = 1, ExitOpen = 2 };

// Icon counts of the program's string table (entries 3000, 3100, 3400).
QString IconCounts(int id) {
    switch (id) {
    case 3000:
    case 3100:
        return QStringLiteral("24");
    case 3400:
        return QStringLiteral("30");
    default:
        return QString();
    }
}

struct FieldOption {
    const char* name;
    QString DBSetting::*member;
    const char* help;
};

const FieldOption kFields[] = {
    {"db", &DBSetting::Database, "Database path, as the runtime names it."},
    {"view", &DBSetting::View, "View title or alias."},
    {"agent", &DBSetting::AgentField, "Field of the agents (\"\" for none)."},
    {"task", &DBSetting::TaskField, "Field of the tasks (\"\" for none)."},
    {"number", &DBSetting::NumberField, "Field of the step numbers."},
    {"pred", &DBSetting::PredecessorsField, "Field of the predecessor references."},
    {"type", &DBSetting::TypeField, "Field of the case type."},
    {"job", &DBSetting::JobField, "Field of the job."},
    {"created", &DBSetting::CreatedField, "Field of the creation date."},
    {"modified", &DBSetting::ModifiedField, "Field of the modification date."},
    {"key", &DBSetting::Key, "Read only the view entries with this key."},
};

int Fail(int code, const QString& message) {
    std::fprintf(stderr, "kelvo-import: %s\n", qUtf8Printable(message));
    return code;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvo-import"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Opens a database and a view through the access library as File > Open database does, with "
        "the settings given instead of dialogs, imports the workflow and prints it as text.\n"
        "kelvo-import --data DIR (--settings FILE.SET | --db PATH --view NAME [--agent FIELD] "
        "[--task FIELD] [--number FIELD] [--pred FIELD] [--type FIELD] [--job FIELD] [--created FIELD] "
        "[--modified FIELD]) [--key KEY] [--filter MASK] [--refilter MASK] [--program-settings DIR] "
        "[--trace FILE]\n"
        "Field options given with --settings replace the file's values. Exit status: 0 imported, "
        "1 usage, 2 the open or the import failed."));
    parser.addHelpOption();
    QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data directory of the runtime."),
                            QStringLiteral("DIR"));
    QCommandLineOption settingsFile(QStringLiteral("settings"), QStringLiteral("Settings file (.SET)."),
                                    QStringLiteral("FILE"));
    QCommandLineOption filter(QStringLiteral("filter"),
                              QStringLiteral("Agent-name filter, a mask of name parts (255 whole names; "
                                             "the default when the settings leave it to ask)."),
                              QStringLiteral("MASK"));
    QCommandLineOption refilter(QStringLiteral("refilter"),
                                QStringLiteral("Change the agent-name filter after the import."),
                                QStringLiteral("MASK"));
    QCommandLineOption programSettings(
        QStringLiteral("program-settings"),
        QStringLiteral("Folder of the program settings (KelvoAnalyzer.ini); the user's own otherwise."),
        QStringLiteral("DIR"));
    QCommandLineOption trace(QStringLiteral("trace"), QStringLiteral("Write the trace log to this file."),
                             QStringLiteral("FILE"));
    parser.addOptions({data, settingsFile, filter, refilter, programSettings, trace});
    QList<QCommandLineOption> fieldOptions;
    for (const FieldOption& field : kFields)
        fieldOptions.append(
            QCommandLineOption(QLatin1String(field.name), QLatin1String(field.help), QStringLiteral("TEXT")));
    parser.addOptions(fieldOptions);
    parser.process(app);

    if (!parser.isSet(data)) return Fail(ExitUsage, QStringLiteral("--data DIR is required (see --help)"));
    auto settings = std::make_shared<DBSetting>();
    if (parser.isSet(settingsFile) && !settings->LoadSettings(parser.value(settingsFile)))
        return Fail(ExitUsage,
                    QStringLiteral("the settings file %1 cannot be read").arg(parser.value(settingsFile)));
    for (size_t i = 0; i < std::size(kFields); ++i)
        if (parser.isSet(fieldOptions[static_cast<qsizetype>(i)]))
            (*settings).*kFields[i].member = parser.value(fieldOptions[static_cast<qsizetype>(i)]);
    auto mask = [&](const QCommandLineOption& option, int16_t& out) {
        bool ok = false;
        int value = parser.value(option).toInt(&ok);
        if (!ok || value < 0 || value > NamePartAll) return false;
        out = static_cast<int16_t>(value);
        return true;
    };
    if (parser.isSet(filter) && !mask(filter, settings->AgentFilter))
        return Fail(ExitUsage, QStringLiteral("--filter takes a mask 0..255"));
    int16_t newFilter = 0;
    if (parser.isSet(refilter) && !mask(refilter, newFilter))
        return Fail(ExitUsage, QStringLiteral("--refilter takes a mask 0..255"));

    if (parser.isSet(programSettings))
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, parser.value(programSettings));
    qputenv("NOTESRT_DATA", QFile::encodeName(QDir(parser.value(data)).absolutePath()));

    // The start order of the program: trace log, program settings, main window, access library.
    if (parser.isSet(trace)) TheDebug = std::make_unique<MyDebug>(parser.value(trace));
    TheApplicationInfo = std::make_unique<ApplicationInfo>(IconCounts);
    TheMainWindow = std::make_unique<ConsoleMainWindow>();
    TheNotesAccess = std::make_unique<NotesAccess>();

    OpenResult opened = OpenWorkflow(settings);
    int code = ExitOk;
    if (!opened.workflow) {
        code = Fail(ExitOpen, opened.error);
    } else {
        if (parser.isSet(refilter)) opened.workflow->SetAgentFilter(newFilter);
        std::fputs(WorkflowText(*opened.workflow).toUtf8().constData(), stdout);
    }

    opened.workflow.reset();
    TheNotesAccess.reset();
    TheMainWindow.reset();
    TheApplicationInfo.reset();
    TheDebug.reset();
    return code;
}
