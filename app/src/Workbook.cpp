#include "app/Workbook.h"

#include "WorkflowImport.h"
#include "windows/BusyCursor.h"
#include "windows/CommandBoundary.h"
#include "windows/FileFaultText.h"
#include "windows/Prompt.h"

#include "model/Codes.h"
#include "model/DateText.h"
#include "model/DocIdentifier.h"
#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"

#include <QDir>
#include <QStringList>

namespace {
// The key of a view in its workflow's collection.
QString ViewKey(const QString& title, int16_t n) {
    return title + QLatin1Char('|') + QString::number(n);
}

// What the graphs of a workflow's views are built from: the selections, the filter and the mode.
uint64_t ViewBasis(const Workflow& wf) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(static_cast<uint64_t>(static_cast<uint16_t>(wf.AgentFilter())));
    mix(static_cast<uint64_t>(static_cast<uint16_t>(wf.Mode())));
    mix(reinterpret_cast<uintptr_t>(wf.SelectedAgents().get()));
    mix(reinterpret_cast<uintptr_t>(wf.SelectedTasks().get()));
    for (int d = 1; d <= wf.NumOfDocs(); ++d)
        mix(wf.DocSelected(static_cast<int16_t>(d)) ? uint64_t(d) : 0);
    return h;
}

// What a load or save box says beneath its fixed text: the model's reason, shown so that names from
// the file cannot break or turn its lines; a wrong version is first said in the program's language.
QString FailureDetail(const CommandResult& result, int number, const QString& file = {}) {
    const QString reason = DisplayText(result.reason);
    // A name that is no file to read is said so in the person's words.
    const QString fault = FileFaultText(number, DisplayText(QDir::toNativeSeparators(file)), reason);
    if (!fault.isEmpty()) return fault;
    if (number != ErrWrongFileVersion) return reason;
    return ResString(7400) + QLatin1Char('\n') + reason;
}
} // namespace

QString LoadFailedText() {
    return ResString(7640);
}

QString SaveFailedText() {
    return ResString(7641);
}

Workbook::Workbook(WorkbookServices services)
    : services_(services), difference_(*this, services.host), tools_(*this, services.tools),
      trace_("Workbook") {}

Workbook::~Workbook() {
    // Whatever is still open goes with the workbook, without callbacks into a host that may be
    // ending itself.
    for (auto& list : views_)
        for (const auto& view : std::exchange(list, {}))
            view->Unload();
}

void Workbook::SetMode(int16_t mode) {
    mode_ = mode;
    for (const auto& list : views_)
        for (const auto& view : QList(list))
            view->RefreshMenu(mode);
}

Workflow* Workbook::TheWorkflow(int16_t n) const {
    return validSlot(n) ? slots_[static_cast<size_t>(n - 1)].get() : nullptr;
}

int16_t Workbook::FilledSlot(int16_t preferred) const {
    if (SlotFilled(preferred)) return preferred;
    if (SlotFilled(1)) return 1;
    if (SlotFilled(2)) return 2;
    return 0;
}

int16_t Workbook::OpenWorkBook(const std::shared_ptr<DBSetting>& settings) {
    if (SlotFilled(1) && SlotFilled(2)) return 0;
    WorkflowImport import(*services_.dialogs, *services_.import, services_.prompt);
    int16_t result = 0;
    RunCommand(
        services_.prompt,
        [&] {
            result = import.Run(settings, [this](std::unique_ptr<Workflow> workflow) {
                return HandleNewWorkflow(std::move(workflow));
            });
        },
        FailureBox::Show, QStringLiteral("Workbook: open"));
    // Every way out closes what was opened, the view, then the database.
    import.Close();
    return result;
}

int16_t Workbook::LoadWorkFlow(const QString& file) {
    if (SlotFilled(1) && SlotFilled(2)) return 0;
    auto workflow = std::make_unique<Workflow>();
    int number = 0;
    const CommandResult load = RunCommand(
        services_.prompt,
        [&] {
            BusyCursor busy;
            try {
                workflow->Load(file);
            } catch (const ModelError& e) {
                number = e.Number();
                throw;
            }
        },
        FailureBox::CallerShows, QStringLiteral("Workbook: load"));
    if (!load.Done()) {
        if (load.Failed())
            services_.prompt->MsgBoxDetail(LoadFailedText(), FailureDetail(load, number, file), BoxOKOnly);
        return 0;
    }
    BusyCursor busy;
    const int16_t mode = workflow->Mode();
    return HandleNewWorkflow(std::move(workflow)) != 0 ? mode : int16_t(0);
}

bool Workbook::SaveWorkFlow(const QString& file, int16_t n) {
    Workflow* workflow = TheWorkflow(n);
    if (!workflow) return false;
    const CommandResult save = RunCommand(
        services_.prompt,
        [&] {
            BusyCursor busy;
            workflow->Save(file);
        },
        FailureBox::CallerShows, QStringLiteral("Workbook: save"));
    if (save.Failed()) services_.prompt->MsgBoxDetail(SaveFailedText(), FailureDetail(save, 0), BoxOKOnly);
    return save.Done();
}

int16_t Workbook::HandleNewWorkflow(std::unique_ptr<Workflow> workflow) {
    for (int16_t n : {int16_t(1), int16_t(2)}) {
        if (SlotFilled(n)) continue;
        slots_[static_cast<size_t>(n - 1)] = std::move(workflow);
        if (services_.host) services_.host->SetActiveWorkflow(n);
        return n;
    }
    return 0;
}

QString Workbook::ViewWindowTitle(int16_t n, const QString& title) const {
    const Workflow* workflow = TheWorkflow(n);
    if (!workflow) return title;
    // The database's title is the database's text: it may not break or turn the caption.
    return DisplayText(workflow->DBTitle) + QStringLiteral(", ") + DateToText(workflow->LastUpdate()) +
           QStringLiteral(", ") + title + QLatin1Char('(') + QString::number(n) + QLatin1Char(')');
}

std::shared_ptr<WorkbookView> Workbook::findView(int16_t n, const QString& key) const {
    if (!validSlot(n)) return nullptr;
    for (const auto& view : views_[static_cast<size_t>(n - 1)])
        if (view->Index().compare(key, Qt::CaseInsensitive) == 0) return view;
    return nullptr;
}

QList<WorkbookView*> Workbook::Views(int16_t n) const {
    QList<WorkbookView*> result;
    if (validSlot(n))
        for (const auto& view : views_[static_cast<size_t>(n - 1)])
            result.append(view.get());
    return result;
}

bool Workbook::OpenView(int16_t kind, Entity entity, int16_t n, const QString& title) {
    return openView(kind, entity, n, title, nullptr);
}

bool Workbook::openView(int16_t kind, Entity entity, int16_t n, const QString& title,
                        const ViewRecipe* preset) {
    Workflow* workflow = TheWorkflow(n);
    if (!workflow) return false;
    const QString key = ViewKey(title, n);
    if (auto open = findView(n, key)) {
        open->BringToFront();
        return true;
    }
    auto keep = weak_from_this().lock();
    std::shared_ptr<WorkbookView> view;
    bool built = false;
    const uint64_t basis = ViewBasis(*workflow);
    RunCommand(
        services_.prompt,
        [&] {
            BusyCursor busy;
            view = services_.views->NewView(*this);
            view->SetViewMode(entity);
            view->SetGraphMode(kind);
            view->SetWorkflowNumber(n);
            view->SetCaption(ViewWindowTitle(n, title));
            view->SetIndex(key);
            if (preset) view->Preset(*preset);
            ProcessPaintEvents();
            // The pass above cannot run commands, but a closed slot is checked all the same.
            built = TheWorkflow(n) == workflow && view->Initialize();
        },
        FailureBox::Show, QStringLiteral("Workbook: view ") + key);
    if (!built) {
        if (view) view->Unload();
        return false;
    }
    // The open views stand on what the workflow held before; only a change since rebuilds them.
    if (TheWorkflow(n) != workflow || ViewBasis(*workflow) != basis) {
        BusyCursor busy;
        RefreshAllViews(n);
    }
    views_[static_cast<size_t>(n - 1)].append(view);
    view->Show();
    view->RefreshMenu(workflow->Mode());
    view->RefreshMenu(entity.ViewMode());
    view->RefreshMenu(kind);
    SetMode(SlotFilled(1) && SlotFilled(2) ? WorkbookModeTwoWorkflows : WorkbookModeOneWorkflow);
    return true;
}

bool Workbook::ChangeView(int16_t kind, Entity entity, int16_t n, const QString& title) {
    if (auto open = findView(n, ViewKey(title, n))) {
        open->BringToFront();
        return true;
    }
    // The replaced view closes first, as it always has; what it showed is kept to bring it back.
    ViewRecipe before;
    if (validSlot(n) && !views_[static_cast<size_t>(n - 1)].isEmpty())
        before = views_[static_cast<size_t>(n - 1)].first()->Recipe();
    CloseView(n);
    if (OpenView(kind, entity, n, title)) return true;
    if (before.kind != 0 && SlotFilled(n) && !findView(n, ViewKey(before.title, n)))
        openView(before.kind, before.entity, n, before.title, &before);
    return false;
}

bool Workbook::CloseView(int16_t n) {
    if (!validSlot(n)) return false;
    auto& list = views_[static_cast<size_t>(n - 1)];
    if (list.isEmpty()) return false;
    BusyCursor busy;
    std::shared_ptr<WorkbookView> view = list.takeFirst();
    ViewClosed(view.get());
    view->Unload();
    return false;
}

void Workbook::ViewClosed(WorkbookView* view) {
    for (auto& list : views_)
        for (qsizetype i = 0; i < list.size(); ++i)
            if (list[i].get() == view) {
                list.removeAt(i);
                break;
            }
    tools_.ViewClosed(view);
}

void Workbook::RefreshAllViews(int16_t n, const QString& except) {
    if (!validSlot(n)) return;
    QStringList failures;
    {
        BusyCursor busy;
        for (const auto& view : QList(views_[static_cast<size_t>(n - 1)])) {
            if (view->Index() == except) continue;
            // One view that cannot rebuild leaves the others to theirs; the person hears of all at once.
            const CommandResult refresh = RunCommand(
                services_.prompt, [&] { view->RefreshView(); }, FailureBox::CallerShows,
                QStringLiteral("Workbook: refresh ") + view->Index());
            if (refresh.Failed() && !failures.contains(refresh.reason)) failures.append(refresh.reason);
        }
    }
    ShowFailure(services_.prompt, failures.join(QLatin1Char('\n')));
}

void Workbook::CloseWorkflow(int16_t n) {
    if (!SlotFilled(n)) return;
    // The host drops its reference when the last workflow goes; stay alive until this returns.
    auto keep = weak_from_this().lock();
    std::unique_ptr<Workflow> closing = std::move(slots_[static_cast<size_t>(n - 1)]);
    difference_.RemoveDiffWorkflow();
    while (!views_[static_cast<size_t>(n - 1)].isEmpty())
        CloseView(n);
    if (const int16_t other = FilledSlot(n == 1 ? 2 : 1)) {
        // The main window's commands never act on the slot just freed.
        if (services_.host) services_.host->SetActiveWorkflow(other);
        SetMode(WorkbookModeOneWorkflow);
    } else {
        tools_.UnloadSelectDocuments();
        tools_.UnloadFrmList();
        if (services_.host) services_.host->CloseWorkBook();
        SetMode(WorkbookModeEmpty);
    }
}

void Workbook::CloseWorkBook() {
    CloseWorkflow(1);
    CloseWorkflow(2);
}
