#pragma once

// What the program's benchmarks share: the answers a person gives on the open road of the bench
// workflow, at once; an in-memory trace log; the access library; the ratio reporter.
#include "RatioReporter.h"
#include "workflow_db.h"

#include "StandIns.h"
#include "TestProgram.h"
#include "windows/Prompt.h"

#include "model/ApplicationInfo.h"
#include "model/DBSetting.h"
#include "model/LoadedNotesLibrary.h"
#include "model/MainWindow.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// The shape of the workflow a view is timed on: a real log's, or the small one with
/// KELVO_BENCH_SMALL set.
inline bench::WorkflowShape ViewShape() {
    return qEnvironmentVariableIsSet("KELVO_BENCH_SMALL") ? bench::WorkflowShape{} : bench::kRealShape;
}

/// Where the benchmarks write the trace log: in the run's temporary directory, set by
/// `PrepareWorkflowData`.
inline QString& TraceFile() {
    static QString path;
    return path;
}

/// Program settings and the trace log's place in `dir`, and the bench workflow of `shape` (32,767
/// cases of the small shape by default) as the runtime's data directory: in KELVO_BENCH_DATA when set,
/// where it is kept between runs, else in `dir`; built when absent. False (with a line on standard
/// error) when it cannot be built.
inline bool PrepareWorkflowData(QTemporaryDir& dir, const char* program,
                                bench::WorkflowShape shape = bench::WorkflowShape{}) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    TraceFile() = dir.filePath(QStringLiteral("Debug.log"));
    const QString root = qEnvironmentVariableIsSet("KELVO_BENCH_DATA")
                             ? qEnvironmentVariable("KELVO_BENCH_DATA")
                             : dir.filePath(QStringLiteral("data"));
    const QString data = root + u'/' + QString::fromStdString(shape.name());
    if (!QFileInfo::exists(data + u'/' + QLatin1String(bench::kWorkflowFile))) {
        QDir().mkpath(data);
        std::string error;
        if (bench::build_workflow_data_dir(data.toStdString(), shape, &error) != NRT_OK) {
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return false;
        }
    }
    qputenv("NOTESRT_DATA", QFile::encodeName(data));
    return true;
}

inline void Fields(DBSetting& s) {
    s.AgentField = QStringLiteral("Bearbeiter");
    s.TaskField = QStringLiteral("Aufgabe");
    s.NumberField = QStringLiteral("Nummer");
    s.PredecessorsField = QStringLiteral("Vorgaenger");
    s.TypeField = QStringLiteral("Typ");
    s.JobField = QStringLiteral("Auftrag");
    s.CreatedField = QStringLiteral("Erstellt");
    s.ModifiedField = QStringLiteral("Geaendert");
}

class Silent : public Prompt {
  public:
    int MsgBox(const QString& text, int, const QString&) override {
        std::fprintf(stderr, "box: %s\n", qUtf8Printable(text));
        return AnswerCancel;
    }
};

class NoFiles : public FileDialogs {
  public:
    QString Run(const FileRequest&) override { return QString(); }
};

// The answers a person gives on the open road, at once.
class Answers : public StandInDialogs {
  public:
    QString ChooseDatabase() override { return QString::fromLatin1(bench::kWorkflowFile); }
    QString ChooseView() override { return QString::fromLatin1(bench::kWorkflowView); }
    std::optional<FieldChoice> ChooseFieldsAndKey() override {
        DBSetting s;
        Fields(s);
        FieldChoice f;
        f.AgentField = s.AgentField;
        f.TaskField = s.TaskField;
        f.NumberField = s.NumberField;
        f.PredecessorsField = s.PredecessorsField;
        f.TypeField = s.TypeField;
        f.JobField = s.JobField;
        f.CreatedField = s.CreatedField;
        f.ModifiedField = s.ModifiedField;
        return f;
    }
    int16_t ChooseFilter(int16_t) override { return NamePartAll; }
    QString ChooseViewTitle(const QStringList& available) override { return available.value(0); }
    // The centre of a one-in-the-centre view: the first item.
    int SelectOne(Entity, const QStringList& names) override { return names.isEmpty() ? 0 : 1; }
};

/// The trace log in a file, as the program writes it, emptied at each start (a buffer in memory
/// grew over all iterations, and its copies and fresh pages were timed).
inline std::unique_ptr<MyDebug> FileTrace() {
    return std::make_unique<MyDebug>(TraceFile());
}

inline std::unique_ptr<NotesAccess> Library() {
    return std::make_unique<NotesAccess>(
        std::make_unique<LoadedNotesLibrary>(QStringLiteral(BRELLIN32_PATH)));
}

/// The program on the answers above, wired as the tests wire it.
inline ProgramParts BenchProgramParts(Prompt& prompt, FileDialogs& files, Dialogs& dialogs,
                                      ImportAccess& import) {
    return TestProgramParts(prompt, files, &dialogs, import, nullptr);
}

/// A start-up on the trace log in a file and the access library.
inline StartOptions BenchStartOptions() {
    StartOptions options;
    options.makeDebug = FileTrace;
    options.makeNotes = Library;
    return options;
}
