// The program against the import tool on one view of 32,767 cases with ten steps each: File > Open
// through the main window and the workbook (dialogs answered at once) against the tool's open road,
// and the start-up to a shown main window. Run offscreen; the ratio is printed at the end.
#include "workflow_db.h"

#include "OpenRoad.h"

#include "app/ImportAccess.h"
#include "app/MainForm.h"
#include "app/ProgramMainWindow.h"
#include "app/ProgramTexts.h"
#include "app/StandIns.h"

#include "model/ApplicationInfo.h"
#include "model/LoadedNotesLibrary.h"
#include "model/MyDebug.h"
#include "model/NotesAccess.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

namespace {
constexpr int kDocuments = 32767;

void Fields(DBSetting& s) {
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
    QString ChooseViewTitle(const QStringList& available) override { return available.value(3); }
};

struct Seams {
    Silent prompt;
    NoFiles files;
    Answers dialogs;
    NotesImport import;
    MainFormSeams Get() {
        MainFormSeams seams;
        seams.prompt = &prompt;
        seams.files = &files;
        seams.dialogs = &dialogs;
        seams.import = &import;
        return seams;
    }
};

std::unique_ptr<MyDebug> MemoryTrace() {
    static QBuffer sink;
    if (sink.isOpen()) sink.close();
    sink.setData(QByteArray());
    sink.open(QIODevice::WriteOnly);
    return std::make_unique<MyDebug>(&sink);
}

std::unique_ptr<NotesAccess> Library() {
    return std::make_unique<NotesAccess>(
        std::make_unique<LoadedNotesLibrary>(QStringLiteral(BRELLIN32_PATH)));
}

void ReleaseGlobals() {
    TheMainWindow.reset();
    TheNotesAccess.reset();
    TheApplicationInfo.reset();
    TheDebug.reset();
}

void BM_ImportTool(benchmark::State& state) {
    // As the import tool starts: trace log, program settings, the library.
    TheDebug = MemoryTrace();
    TheApplicationInfo = std::make_unique<ApplicationInfo>(&RawResString);
    TheNotesAccess = Library();
    int documents = 0;
    for (auto _ : state) {
        auto settings = std::make_shared<DBSetting>();
        settings->Database = QString::fromLatin1(bench::kWorkflowFile);
        settings->View = QString::fromLatin1(bench::kWorkflowView);
        settings->AgentFilter = NamePartAll;
        Fields(*settings);
        OpenResult result = OpenWorkflow(settings);
        if (!result.workflow) {
            state.SkipWithError(qPrintable(result.error));
            break;
        }
        documents = result.workflow->NumOfDocs();
        state.PauseTiming();
        result.workflow.reset();
        state.ResumeTiming();
    }
    state.counters["documents"] = documents;
    ReleaseGlobals();
}

void BM_FileOpenThroughWorkbook(benchmark::State& state) {
    Seams seams;
    int documents = 0;
    {
        MainForm window(seams.Get());
        StandInViewFactory views(window.MdiArea());
        window.SetViewFactory(&views);
        TheMainWindow = std::make_unique<ProgramMainWindow>(seams.prompt, &window);
        StartOptions options;
        options.makeDebug = MemoryTrace;
        options.makeNotes = Library;
        window.Load(options);
        window.show();
        for (auto _ : state) {
            window.mnuFileDatabaseOpen_Click();
            if (!window.TheWorkbook() || !window.ViewOpened()) {
                state.SkipWithError("the view was not opened");
                break;
            }
            documents = window.TheWorkbook()->TheWorkflow(1)->NumOfDocs();
            state.PauseTiming();
            window.mnuFileDatabaseClose_Click();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state.ResumeTiming();
        }
        window.Terminate();
    }
    state.counters["documents"] = documents;
    ReleaseGlobals();
}

void BM_StartUpToShownWindow(benchmark::State& state) {
    Seams seams;
    for (auto _ : state) {
        {
            MainForm window(seams.Get());
            StartOptions options;
            options.makeDebug = MemoryTrace;
            options.makeNotes = Library;
            window.Load(options);
            window.show();
            QApplication::processEvents();
            state.PauseTiming();
            window.Terminate();
        }
        ReleaseGlobals();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_ImportTool)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FileOpenThroughWorkbook)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StartUpToShownWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps the mean real time of each benchmark for the ratio at the end.
class Reporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            ms[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
};
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    std::string error;
    if (bench::build_workflow_data_dir(data.toStdString(), kDocuments, &error) != NRT_OK) {
        std::fprintf(stderr, "bench-app: %s\n", error.c_str());
        return 1;
    }
    qputenv("NOTESRT_DATA", QFile::encodeName(data));
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double tool = reporter.ms["BM_ImportTool/min_time:2.000"];
    const double program = reporter.ms["BM_FileOpenThroughWorkbook/min_time:2.000"];
    if (tool > 0 && program > 0)
        std::printf("File > Open through the workbook / import tool: %.3f\n", program / tool);
    benchmark::Shutdown();
    return 0;
}
