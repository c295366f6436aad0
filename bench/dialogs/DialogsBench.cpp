// The tool windows' lists on 32,767 documents against a plain list widget filled with the same texts
// (the baseline): filling the document list, collecting a full selection of it, and collecting the
// documents behind the rows of the agent and task list. Run offscreen; read each time as a ratio to
// BM_PlainListFill of the same run.
#include "dialogs/ClickList.h"
#include "dialogs/ListForm.h"
#include "dialogs/SelectDocumentsForm.h"

#include "model/DocIdentifier.h"
#include "model/TupelSI.h"
#include "windows/Prompt.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {
constexpr int kDocuments = 32767;

class NoPrompt : public Prompt {
  public:
    int MsgBox(const QString&, int, const QString& = QString()) override { return 5; }
};

const Workflow::DocList& Documents() {
    static const Workflow::DocList documents = [] {
        Workflow::DocList list;
        for (int i = 1; i <= kDocuments; ++i) {
            auto d = std::make_shared<DocIdentifier>();
            d->DocNumber = static_cast<int16_t>(i);
            d->DocType = QStringLiteral("Typ %1").arg(i % 17);
            d->DocJob = QStringLiteral("J-%1").arg(i);
            d->DocCreated = QStringLiteral("%1.02.2020").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            list.Add(d, QString::number(i));
        }
        return list;
    }();
    return documents;
}

// The baseline: the same rows in a plain list, sorted by the first column.
void BM_PlainListFill(benchmark::State& state) {
    ClickList list;
    for (auto _ : state) {
        list.clear();
        QList<QTreeWidgetItem*> rows;
        for (const auto& d : Documents())
            rows.append(new QTreeWidgetItem(QStringList{d->DocType, d->DocJob, d->DocCreated}));
        list.addTopLevelItems(rows);
        list.sortItems(0, Qt::AscendingOrder);
        benchmark::DoNotOptimize(list.topLevelItemCount());
    }
}
BENCHMARK(BM_PlainListFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DocumentListFill(benchmark::State& state) {
    NoPrompt prompt;
    SelectDocumentsForm form(nullptr, prompt);
    for (auto _ : state) {
        form.SetAvailableDocuments(&Documents());
        benchmark::DoNotOptimize(form.SelectedDocuments());
    }
}
BENCHMARK(BM_DocumentListFill)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Every row selected: the click collects all documents.
void BM_DocumentListSelectAll(benchmark::State& state) {
    NoPrompt prompt;
    SelectDocumentsForm form(nullptr, prompt);
    form.SetAvailableDocuments(&Documents());
    form.SelectAll();
    for (auto _ : state) {
        form.SelectionEvent();
        benchmark::DoNotOptimize(form.SelectedDocuments()->Count());
    }
}
BENCHMARK(BM_DocumentListSelectAll)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Twenty rows that each stand for every document: each document is marked once.
void BM_ItemListSelectAll(benchmark::State& state) {
    TupelList rows;
    for (int r = 0; r < 20; ++r) {
        auto row = std::make_shared<TupelSI>();
        row->StringValue = QStringLiteral("Aufgabe %1").arg(r);
        row->IntegerValue = kDocuments;
        row->UpdatedDocs = Documents();
        rows.Add(row);
    }
    ListForm form;
    form.SetItems(&rows);
    form.List().selectAll();
    for (auto _ : state) {
        form.SelectionEvent();
        benchmark::DoNotOptimize(form.SelectedDocuments()->Count());
    }
}
BENCHMARK(BM_ItemListSelectAll)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
