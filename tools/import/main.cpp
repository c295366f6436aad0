// kelvo-import: opens a database and a view as File > Open database does, with the settings given
// instead of dialogs, imports the workflow and prints it as stable text. It saves what it imported
// to an analysis file, loads an analysis file instead of a database, and prints the difference of
// two workflows.
#include "OpenRoad.h"
#include "WorkflowText.h"

#include "model/ApplicationInfo.h"
#include "model/ConsoleMainWindow.h"
#include "model/DiffWorkflow.h"
#include "model/ModelError.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"
#include "model/StringHelpers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <cstdio>

namespace {
enum Exit { ExitOk = 0, ExitUsage = 1, ExitOpen = 2, ExitFile = 3 };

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

int FailFile(const ModelError& e) {
    QString message = e.Message();
    if (e.Number() != ModelError::General) message += QStringLiteral(" (error %1)").arg(e.Number());
    return Fail(ExitFile, message);
}

// A workflow from an analysis file; none, with the message printed, when it cannot be loaded.
std::unique_ptr<Workflow> LoadWorkflow(const QString& file, int& code) {
    auto workflow = std::make_unique<Workflow>();
    try {
        workflow->Load(file);
    } catch (const ModelError& e) {
        code = FailFile(e);
        return nullptr;
    }
    return workflow;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvo-import"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Opens a database and a view through the access library as File > Open database does, with "
        "the settings given instead of dialogs, imports the workflow and prints it as text.\n"
        "kelvo-import (--data DIR (--settings FILE.SET | --db PATH --view NAME [--agent FIELD] "
        "[--task FIELD] [--number FIELD] [--pred FIELD] [--type FIELD] [--job FIELD] [--created FIELD] "
        "[--modified FIELD]) [--key KEY] [--filter MASK] | --load FILE.AWB) [--refilter MASK] "
        "[--save FILE.AWB] [--diff-load FILE.AWB | --data DIR --diff-db PATH --diff-view NAME "
        "[--diff-key KEY]] [--program-settings DIR] [--trace FILE]\n"
        "Field options given with --settings replace the file's values. With a second workflow "
        "(--diff-load, or --diff-db and --diff-view read with the first one's fields, key and filter) "
        "the difference of the two is printed instead of the workflow. Exit status: 0 done, 1 usage, "
        "2 the open, the import or the difference failed, 3 an analysis file cannot be loaded or "
        "saved."));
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
    QCommandLineOption load(QStringLiteral("load"),
                            QStringLiteral("Load the workflow from an analysis file instead of a database."),
                            QStringLiteral("FILE"));
    QCommandLineOption save(QStringLiteral("save"), QStringLiteral("Save the workflow to an analysis file."),
                            QStringLiteral("FILE"));
    QCommandLineOption diffLoad(QStringLiteral("diff-load"),
                                QStringLiteral("Second workflow, from an analysis file."),
                                QStringLiteral("FILE"));
    QCommandLineOption diffDb(QStringLiteral("diff-db"), QStringLiteral("Second workflow: its database."),
                              QStringLiteral("PATH"));
    QCommandLineOption diffView(QStringLiteral("diff-view"), QStringLiteral("Second workflow: its view."),
                                QStringLiteral("NAME"));
    QCommandLineOption diffKey(QStringLiteral("diff-key"),
                               QStringLiteral("Second workflow: its key (the first one's otherwise)."),
                               QStringLiteral("KEY"));
    parser.addOptions({data, settingsFile, filter, refilter, programSettings, trace, load, save, diffLoad,
                       diffDb, diffView, diffKey});
    QList<QCommandLineOption> fieldOptions;
    for (const FieldOption& field : kFields)
        fieldOptions.append(
            QCommandLineOption(QLatin1String(field.name), QLatin1String(field.help), QStringLiteral("TEXT")));
    parser.addOptions(fieldOptions);
    parser.process(app);

    const bool fromFile = parser.isSet(load);
    const bool diffFromDb = parser.isSet(diffDb) || parser.isSet(diffView) || parser.isSet(diffKey);
    if (fromFile) {
        bool databaseOptions = parser.isSet(settingsFile) || parser.isSet(filter);
        for (const QCommandLineOption& option : fieldOptions)
            databaseOptions = databaseOptions || parser.isSet(option);
        if (databaseOptions)
            return Fail(ExitUsage, QStringLiteral("--load takes the place of the database options"));
    }
    if (parser.isSet(diffLoad) && diffFromDb)
        return Fail(ExitUsage,
                    QStringLiteral("the second workflow comes from --diff-load or from --diff-db"));
    if (diffFromDb && (!parser.isSet(diffDb) || !parser.isSet(diffView)))
        return Fail(ExitUsage, QStringLiteral("--diff-db and --diff-view go together"));
    const bool needsData = !fromFile || diffFromDb;
    if (needsData && !parser.isSet(data))
        return Fail(ExitUsage, QStringLiteral("--data DIR is required (see --help)"));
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
    if (needsData) qputenv("NOTESRT_DATA", QFile::encodeName(QDir(parser.value(data)).absolutePath()));

    // The start order of the program: trace log, program settings, main window, access library (only
    // when a database is read).
    if (parser.isSet(trace)) TheDebug = std::make_unique<MyDebug>(parser.value(trace));
    TheApplicationInfo = std::make_unique<ApplicationInfo>(IconCounts);
    TheMainWindow = std::make_unique<ConsoleMainWindow>();
    if (needsData) TheNotesAccess = std::make_unique<NotesAccess>();

    int code = ExitOk;
    std::unique_ptr<Workflow> first;
    std::unique_ptr<Workflow> second;
    auto run = [&] {
        if (fromFile) {
            first = LoadWorkflow(parser.value(load), code);
            if (!first) return;
        } else {
            OpenResult opened = OpenWorkflow(settings);
            if (!opened.workflow) {
                code = Fail(ExitOpen, opened.error);
                return;
            }
            first = std::move(opened.workflow);
        }
        if (parser.isSet(refilter)) first->SetAgentFilter(newFilter);
        if (parser.isSet(save)) {
            try {
                first->Save(parser.value(save));
            } catch (const ModelError& e) {
                code = FailFile(e);
                return;
            }
        }

        if (parser.isSet(diffLoad)) {
            second = LoadWorkflow(parser.value(diffLoad), code);
            if (!second) return;
        } else if (diffFromDb) {
            // The second database is read as the first one was: same fields, key and filter.
            auto other = std::make_shared<DBSetting>(*first->TheSettings());
            other->Database = parser.value(diffDb);
            other->View = parser.value(diffView);
            if (parser.isSet(diffKey)) other->Key = parser.value(diffKey);
            OpenResult opened = OpenWorkflow(other);
            if (!opened.workflow) {
                code = Fail(ExitOpen, QStringLiteral("second workflow: ") + opened.error);
                return;
            }
            second = std::move(opened.workflow);
        }
        if (!second) {
            std::fputs(WorkflowText(*first).toUtf8().constData(), stdout);
            return;
        }
        DiffWorkflow diff;
        diff.SetWorkflow1(first.get());
        diff.SetWorkflow2(second.get());
        if (!diff.CreateDiffWorkflows()) {
            code = Fail(ExitOpen, QStringLiteral("the difference cannot be computed: ") + diff.Failure());
            return;
        }
        std::fputs(DiffText(*first, *second, diff).toUtf8().constData(), stdout);
    };
    run();

    second.reset();
    first.reset();
    TheNotesAccess.reset();
    TheMainWindow.reset();
    TheApplicationInfo.reset();
    TheDebug.reset();
    return code;
}
