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
#include "model/ProgramObjects.h"
#include "model/StringHelpers.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <cstdio>
#include <new>
#include <optional>

namespace {
// The process exit status, which scripts may test. `ExitOpen` covers a failed open, a failed
// import and a failed difference; `ExitFile` covers analysis files, a settings file that cannot be
// written, and running out of memory. A settings file that cannot be read counts as wrong usage.
enum Exit { ExitOk = 0, ExitUsage = 1, ExitOpen = 2, ExitFile = 3 };

// Icon counts of the program's string table (entries 3000, 3100, 3400).
QString IconCounts(int id) {
    // The counts are returned as text because they stand in for entries of a string table. An id
    // that is not listed gives a null string.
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

// Ties an option name to the setting it fills through a pointer to member, so a new field needs
// only a new row in the table below.
struct FieldOption {
    const char* name;
    QString DBSetting::*member;
    const char* help;
};

// The order matters only in that `AddOptions` builds its list from this table row by row and
// `ReadOptions` pairs the two by index. The key is in the table too, so `--load` refuses it like
// the field names.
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

// Prints to standard error, so standard output carries nothing but the result. It returns the code
// it was given, which lets callers report and leave in one statement.
int Fail(int code, const QString& message) {
    std::fprintf(stderr, "kelvo-import: %s\n", qUtf8Printable(message));
    return code;
}

int FailFile(const ModelError& e) {
    QString message = e.Message();
    // The general number says nothing beyond the message, so only other numbers are added, as in
    // "... (error 53)".
    if (e.Number() != ModelError::General) message += QStringLiteral(" (error %1)").arg(e.Number());
    return Fail(ExitFile, message);
}

// A workflow from an analysis file; none, with the message printed, when it cannot be loaded.
std::unique_ptr<Workflow> LoadWorkflow(const QString& file, int& code) {
    // `code` is written only on failure. The caller sets it to `ExitOk` beforehand and can tell
    // from it whether a null result means an error.
    auto workflow = std::make_unique<Workflow>();
    try {
        workflow->Load(file);
    } catch (const ModelError& e) {
        code = FailFile(e);
        return nullptr;
    }
    return workflow;
}

// The command line, checked: what to read, what to do with it and what to print.
struct Options {
    std::shared_ptr<DBSetting> settings = std::make_shared<DBSetting>();
    bool fromFile = false;   // --load instead of a database
    bool diffFromDb = false; // the second workflow from --diff-db
    bool needsData = false;  // a database is read, so the runtime starts
    bool summary = false;
    // Empty when the option was not given. A plain number would not do, because 0 is a valid mask.
    std::optional<int16_t> refilter;
    QString load, save, saveSettings, diffLoad, diffDb, diffView, diffKey, data, programSettings, trace;
    // Kept apart from the text, because an empty key can be given on purpose and must then replace
    // the key of the first workflow.
    bool diffKeySet = false;
};

void AddOptions(QCommandLineParser& parser, QList<QCommandLineOption>& fieldOptions) {
    parser.setApplicationDescription(QStringLiteral(
        "Opens a database and a view through the access library as File > Open database does, with "
        "the settings given instead of dialogs, imports the workflow and prints it as text.\n"
        "kelvo-import (--data DIR (--settings FILE.SET | --db PATH --view NAME [--agent FIELD] "
        "[--task FIELD] [--number FIELD] [--pred FIELD] [--type FIELD] [--job FIELD] [--created FIELD] "
        "[--modified FIELD]) [--key KEY] [--filter MASK] | --load FILE.AWB) [--refilter MASK] "
        "[--save FILE.AWB] [--save-settings FILE.SET] [--summary | --diff-load FILE.AWB | --data DIR "
        "--diff-db PATH --diff-view NAME "
        "[--diff-key KEY]] [--program-settings DIR] [--trace FILE]\n"
        "Field options given with --settings replace the file's values. With a second workflow "
        "(--diff-load, or --diff-db and --diff-view read with the first one's fields, key and filter) "
        "the difference of the two is printed instead of the workflow. Exit status: 0 done, 1 usage, "
        "2 the open, the import or the difference failed, 3 an analysis file cannot be loaded or "
        "saved."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("data"), QStringLiteral("Data directory of the runtime."), QStringLiteral("DIR")},
        {QStringLiteral("settings"), QStringLiteral("Settings file (.SET)."), QStringLiteral("FILE")},
        {QStringLiteral("filter"),
         QStringLiteral("Agent-name filter, a mask of name parts (255 whole names; the default when the "
                        "settings leave it to ask)."),
         QStringLiteral("MASK")},
        {QStringLiteral("refilter"), QStringLiteral("Change the agent-name filter after the import."),
         QStringLiteral("MASK")},
        {QStringLiteral("program-settings"),
         QStringLiteral("Folder of the program settings (KelvoAnalyzer.ini); the user's own otherwise."),
         QStringLiteral("DIR")},
        {QStringLiteral("trace"), QStringLiteral("Write the trace log to this file."),
         QStringLiteral("FILE")},
        {QStringLiteral("load"),
         QStringLiteral("Load the workflow from an analysis file instead of a database."),
         QStringLiteral("FILE")},
        {QStringLiteral("save"), QStringLiteral("Save the workflow to an analysis file."),
         QStringLiteral("FILE")},
        {QStringLiteral("save-settings"),
         QStringLiteral("Save the settings the database was read with (fields and agent filter as "
                        "used) to a settings file, for File > Open with settings."),
         QStringLiteral("FILE")},
        {QStringLiteral("summary"),
         QStringLiteral("Print only the counts of documents, steps, agents, tasks and worksteps.")},
        {QStringLiteral("diff-load"), QStringLiteral("Second workflow, from an analysis file."),
         QStringLiteral("FILE")},
        {QStringLiteral("diff-db"), QStringLiteral("Second workflow: its database."), QStringLiteral("PATH")},
        {QStringLiteral("diff-view"), QStringLiteral("Second workflow: its view."), QStringLiteral("NAME")},
        {QStringLiteral("diff-key"), QStringLiteral("Second workflow: its key (the first one's otherwise)."),
         QStringLiteral("KEY")},
    });
    // Appended in table order and handed back to the caller, because `ReadOptions` later asks the
    // parser about these same objects by position.
    for (const FieldOption& field : kFields)
        fieldOptions.append(
            QCommandLineOption(QLatin1String(field.name), QLatin1String(field.help), QStringLiteral("TEXT")));
    parser.addOptions(fieldOptions);
}

// A mask of name parts 0..255.
bool ParseMask(const QString& text, int16_t& out) {
    // The range is checked on the full `int` before it is narrowed: 65537 cut to 16 bits would
    // become 1 and pass as a mask. Text that is not a number, -1 and 256 are refused, and `out`
    // then keeps its old value.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < 0 || value > NamePartAll) return false;
    out = static_cast<int16_t>(value);
    return true;
}

// The options as given; ExitOk, or the exit code after the message is printed.
int ReadOptions(const QCommandLineParser& parser, const QList<QCommandLineOption>& fieldOptions, Options& o) {
    auto value = [&](const char* name) { return parser.value(QLatin1String(name)); };
    auto isSet = [&](const char* name) { return parser.isSet(QLatin1String(name)); };
    o.fromFile = isSet("load");
    // Any one of the three options counts, so that a lone `--diff-view` or `--diff-key` reaches
    // the check for a complete pair below and is reported instead of being silently ignored.
    o.diffFromDb = isSet("diff-db") || isSet("diff-view") || isSet("diff-key");
    o.summary = isSet("summary");
    if (o.fromFile) {
        // `--data` is deliberately not among the refused options: with `--load` it is still needed
        // when the second workflow comes from a database.
        bool databaseOptions = isSet("settings") || isSet("filter");
        for (const QCommandLineOption& option : fieldOptions)
            databaseOptions = databaseOptions || parser.isSet(option);
        if (databaseOptions)
            return Fail(ExitUsage, QStringLiteral("--load takes the place of the database options"));
    }
    if (o.fromFile && isSet("save-settings"))
        return Fail(ExitUsage, QStringLiteral("--save-settings saves the settings of a database read"));
    if (isSet("diff-load") && o.diffFromDb)
        return Fail(ExitUsage,
                    QStringLiteral("the second workflow comes from --diff-load or from --diff-db"));
    if (o.diffFromDb && (!isSet("diff-db") || !isSet("diff-view")))
        return Fail(ExitUsage, QStringLiteral("--diff-db and --diff-view go together"));
    if (o.summary && (isSet("diff-load") || o.diffFromDb))
        return Fail(ExitUsage, QStringLiteral("--summary prints one workflow, not a difference"));
    // The runtime is needed if either workflow comes from a database. With `--load` and
    // `--diff-load`, or `--load` alone, no data directory is asked for.
    o.needsData = !o.fromFile || o.diffFromDb;
    if (o.needsData && !isSet("data"))
        return Fail(ExitUsage, QStringLiteral("--data DIR is required (see --help)"));
    // The file is read first and the single options are applied after it, so an option on the
    // command line wins over the value in the file. Swapping the two steps would let the file
    // overwrite the options.
    if (isSet("settings")) {
        try {
            o.settings->ReadSettingsFile(value("settings"));
        } catch (const ModelError& e) {
            return Fail(ExitUsage, QStringLiteral("the settings file cannot be read: %1").arg(e.Message()));
        }
    }
    // Tests whether the option was given, not whether its text is empty. So `--task ""` clears a
    // task field that came from the settings file, and the workflow is then read with agents only.
    for (size_t i = 0; i < std::size(kFields); ++i)
        if (parser.isSet(fieldOptions[static_cast<qsizetype>(i)]))
            (*o.settings).*kFields[i].member = parser.value(fieldOptions[static_cast<qsizetype>(i)]);
    // Writes straight into the settings, replacing the filter from the file. Without the option a
    // filter of -1 may remain there; `OpenWorkflow` turns it into 255.
    if (isSet("filter") && !ParseMask(value("filter"), o.settings->AgentFilter))
        return Fail(ExitUsage, QStringLiteral("--filter takes a mask 0..255"));
    // Parsed into a local first, so the optional is filled only with a mask that passed the check.
    if (isSet("refilter")) {
        int16_t mask = 0;
        if (!ParseMask(value("refilter"), mask))
            return Fail(ExitUsage, QStringLiteral("--refilter takes a mask 0..255"));
        o.refilter = mask;
    }
    // The parser gives an empty string for an option that was not set and has no default, so the
    // later steps can use emptiness as the sign for "not asked for".
    o.load = value("load");
    o.save = isSet("save") ? value("save") : QString();
    o.saveSettings = isSet("save-settings") ? value("save-settings") : QString();
    o.diffLoad = isSet("diff-load") ? value("diff-load") : QString();
    o.diffDb = value("diff-db");
    o.diffView = value("diff-view");
    o.diffKey = value("diff-key");
    o.diffKeySet = isSet("diff-key");
    o.data = value("data");
    o.programSettings = isSet("program-settings") ? value("program-settings") : QString();
    o.trace = isSet("trace") ? value("trace") : QString();
    return ExitOk;
}

// The program's objects in its start order: trace log, program settings, main window, access
// library (only when a database is read).
void StartProgram(const Options& o, ProgramObjects& objects) {
    // `QSettings` applies a path only to objects created afterwards, so this must come before the
    // application information is built.
    if (!o.programSettings.isEmpty())
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, o.programSettings);
    // The directory is made absolute, so it stays valid if the working directory changes, and is
    // put into the environment before the access library object is created at the end of this
    // function.
    if (o.needsData) qputenv("NOTESRT_DATA", QFile::encodeName(QDir(o.data).absolutePath()));
    if (!o.trace.isEmpty()) objects.SetDebug(std::make_unique<MyDebug>(o.trace));
    // Takes the function, not its results: the icon counts are looked up by id when they are
    // wanted.
    objects.SetApplicationInfo(std::make_unique<ApplicationInfo>(IconCounts));
    objects.SetMainWindow(std::make_unique<ConsoleMainWindow>());
    // Left out when both workflows come from analysis files. `OpenWorkflow` is then not reached,
    // because `needsData` is true for each path that leads to it.
    if (o.needsData) objects.SetNotesAccess(std::make_unique<NotesAccess>());
}

// The first workflow, read from the database or the analysis file, refiltered and saved as asked.
std::unique_ptr<Workflow> ReadFirst(const Options& o, int& code) {
    std::unique_ptr<Workflow> workflow;
    if (o.fromFile) {
        workflow = LoadWorkflow(o.load, code);
        if (!workflow) return nullptr;
    } else {
        // The options are constant here, but the settings they point to are not: the open writes
        // the filter it used back into them.
        OpenResult opened = OpenWorkflow(o.settings);
        if (!opened.workflow) {
            code = Fail(ExitOpen, opened.error);
            return nullptr;
        }
        workflow = std::move(opened.workflow);
    }
    // Changes the filter on the workflow in memory, without reading the database again. It comes
    // before both saves and before the second workflow is read.
    if (o.refilter) workflow->SetAgentFilter(*o.refilter);
    // Written after the read, as Save settings writes them: the fields and the filter are known
    // then, so the file opens its view without asking.
    if (!o.saveSettings.isEmpty()) {
        try {
            workflow->TheSettings()->WriteSettingsFile(o.saveSettings);
        } catch (const ModelError& e) {
            code = FailFile(e);
            return nullptr;
        }
    }
    // Comes after the settings are written, so a failure here leaves the settings file in place
    // although the run ends with status 3.
    if (!o.save.isEmpty()) {
        try {
            workflow->Save(o.save);
        } catch (const ModelError& e) {
            code = FailFile(e);
            return nullptr;
        }
    }
    return workflow;
}

// The second workflow of a difference; none when none is asked for or it cannot be read (then with
// code set).
std::unique_ptr<Workflow> ReadSecond(const Options& o, const Workflow& first, int& code) {
    // A file takes precedence, but `ReadOptions` has already refused the two sources together. A
    // null result from here on has two meanings, and only `code` tells them apart.
    if (!o.diffLoad.isEmpty()) return LoadWorkflow(o.diffLoad, code);
    if (!o.diffFromDb) return nullptr;
    // The second database is read as the first one was: same fields, key and filter.
    auto other = std::make_shared<DBSetting>(*first.TheSettings());
    // Changes a copy, so the settings of the first workflow keep their own database, view and key.
    // By now the copied filter is the one the first read really used, if that was a database read.
    other->Database = o.diffDb;
    other->View = o.diffView;
    if (o.diffKeySet) other->Key = o.diffKey;
    OpenResult opened = OpenWorkflow(other);
    if (!opened.workflow) {
        code = Fail(ExitOpen, QStringLiteral("second workflow: ") + opened.error);
        return nullptr;
    }
    return std::move(opened.workflow);
}

// Prints the workflow, its counts or the difference of the two.
int Print(const Options& o, const Workflow& first, const Workflow* second) {
    // The absence of a second workflow decides what is printed; the summary flag matters only in
    // this branch, since it was refused together with a difference.
    if (!second) {
        const QString text = o.summary ? SummaryText(first) : WorkflowText(first);
        // Written as UTF-8 whatever the locale is, so the output is the same on each machine.
        std::fputs(text.toUtf8().constData(), stdout);
        return ExitOk;
    }
    // Both workflows are passed by address and must outlive this object, which they do because
    // `Run` owns them. The order fixes which one is called workflow 1 in the text.
    DiffWorkflow diff;
    diff.SetWorkflow1(&first);
    diff.SetWorkflow2(second);
    if (!diff.CreateDiffWorkflows())
        return Fail(ExitOpen, QStringLiteral("the difference cannot be computed: ") + diff.Failure());
    std::fputs(DiffText(first, *second, diff).toUtf8().constData(), stdout);
    return ExitOk;
}

// Everything after the start: both workflows are released before the program ends.
int Run(const Options& o) {
    // Starts as success, because the readers below write it only when they fail.
    int code = ExitOk;
    std::unique_ptr<Workflow> first = ReadFirst(o, code);
    if (!first) return code;
    std::unique_ptr<Workflow> second = ReadSecond(o, *first, code);
    // Asks the code and not the pointer: a null second workflow is normal when no difference was
    // wanted, and the first workflow is then printed alone.
    if (code != ExitOk) return code;
    code = Print(o, *first, second.get());
    second.reset();
    return code;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvo-import"));
    QCommandLineParser parser;
    QList<QCommandLineOption> fieldOptions;
    AddOptions(parser, fieldOptions);
    // Handles `--help` and unknown options by itself and ends the process there, so the lines
    // below see only options that were declared.
    parser.process(app);

    Options options;
    if (int code = ReadOptions(parser, fieldOptions, options); code != ExitOk) return code;
    // Declared outside the `try` block and before `Run`, so the program's objects outlive both
    // workflows, which are local to `Run`. No object is created for a command line that was
    // refused above.
    ProgramObjects objects;
    StartProgram(options, objects);
    // Memory can run out anywhere in reading, comparing or composing the text, so it is caught
    // once here. The workflows have been released by the time the message is printed.
    try {
        return Run(options);
    } catch (const std::bad_alloc&) {
        return Fail(ExitFile, QStringLiteral("not enough memory"));
    }
}
