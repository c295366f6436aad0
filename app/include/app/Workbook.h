#pragma once

#include "app/WorkbookDifference.h"
#include "app/WorkbookToolWindows.h"
#include "app/WorkbookView.h"

#include "model/DBSetting.h"
#include "model/DiffWorkflow.h"
#include "model/TraceToken.h"
#include "model/Workflow.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class Dialogs;
class ImportAccess;
class Prompt;

/// What the workbook needs of the main window.
class WorkbookHost {
  public:
    virtual ~WorkbookHost() = default;
    /// The workflow the main window's save, settings and view commands act on.
    virtual void SetActiveWorkflow(int16_t number) = 0;
    /// The last workflow has closed: the main window drops the workbook and resets its menus.
    virtual void CloseWorkBook() = 0;
    /// The person's Calculate differences has run: `diff` is the result, or nullptr with the
    /// `failure` that stopped it (empty when two workflows were not open).
    virtual void DiffCalculated(const DiffWorkflow* diff, const QString& failure) {
        (void)diff;
        (void)failure;
    }
};

/// The collaborators of a workbook; all must outlive it.
struct WorkbookServices {
    Dialogs* dialogs = nullptr;
    Prompt* prompt = nullptr;
    ImportAccess* import = nullptr;
    GraphViewFactory* views = nullptr;
    ToolWindowFactory* tools = nullptr;
    WorkbookHost* host = nullptr;
};

/// The open analysis: up to two workflows in slots 1 and 2, the graph views of each, the
/// difference of the two and the tool windows.
///
/// Create it with std::make_shared: closing the last workflow makes the main window drop its
/// reference, and the workbook keeps itself alive until that call has returned.
class Workbook : public std::enable_shared_from_this<Workbook> {
  public:
    explicit Workbook(WorkbookServices services);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    /// Stores the workbook mode (4 empty, 5 one workflow, 6 two) and sends it to every view of
    /// workflow 1, then 2.
    void SetMode(int16_t mode);
    int16_t Mode() const { return mode_; }

    /// Opens a database view and reads it into a free slot, asking for what the settings leave
    /// open (database, view, fields and key, filter). The workflow mode (1-3), or 0 when it
    /// stopped; every stop closes what it opened, the view, then the database. A failed import
    /// shows why in a box, and the trace log keeps it.
    int16_t OpenWorkBook(const std::shared_ptr<DBSetting>& settings);
    /// Loads an analysis file into a free slot: its workflow mode, or 0 (a failure shows its fixed
    /// message with the model's reason beneath, writes why to the trace log and leaves the slots as
    /// they were).
    int16_t LoadWorkFlow(const QString& file);
    /// Saves workflow `n`; false for an empty slot or after a failure (its fixed message with the
    /// model's reason beneath; why goes to the trace log as well).
    bool SaveWorkFlow(const QString& file, int16_t n);
    /// Files a workflow in the first free slot and makes it the main window's active one; the
    /// slot, or 0 when both are full (the workflow is dropped).
    int16_t HandleNewWorkflow(std::unique_ptr<Workflow> workflow);

    /// The workflow in slot 1 or 2; nullptr for an empty slot or another number.
    Workflow* TheWorkflow(int16_t n) const;
    bool SlotFilled(int16_t n) const { return TheWorkflow(n) != nullptr; }
    /// `preferred` when its slot is filled, else the other filled slot, else 0.
    int16_t FilledSlot(int16_t preferred) const;

    /// Opens a view of workflow `n`; false when the slot is empty or the view refused to build (a
    /// failed build shows why in a box and the trace log). A view of that kind that is already open
    /// comes to the front instead.
    bool OpenView(int16_t kind, Entity entity, int16_t n, const QString& title);
    /// Brings the view of that kind to the front, or replaces the oldest view of workflow `n` by one.
    /// When the new view does not come (its picker cancelled, its build failed), the replaced one
    /// opens again as it was chosen, so the person is never left without the view they came from.
    bool ChangeView(int16_t kind, Entity entity, int16_t n, const QString& title);
    /// Closes the oldest view of workflow `n`; false always.
    bool CloseView(int16_t n);
    /// Rebuilds every view of workflow `n` but the one with key `except`. A view that fails leaves
    /// the others to theirs; each failure goes to the trace log, and one box names them all.
    void RefreshAllViews(int16_t n, const QString& except = QString());
    /// Closes workflow `n` with all its views; closing the last one tells the main window.
    void CloseWorkflow(int16_t n);
    void CloseWorkBook();
    /// A view closed by the user: it leaves the workbook, and tool windows forget it.
    void ViewClosed(WorkbookView* view);
    /// The open views of workflow `n`, oldest first.
    QList<WorkbookView*> Views(int16_t n) const;

    /// The difference of the two workflows.
    WorkbookDifference& Difference() { return difference_; }

    /// The document lists and the list of agents or tasks.
    WorkbookToolWindows& Tools() { return tools_; }

    /// The caption of a view: database title, last update, view title and workflow number.
    QString ViewWindowTitle(int16_t n, const QString& title) const;

  private:
    bool validSlot(int16_t n) const { return n == 1 || n == 2; }
    bool openView(int16_t kind, Entity entity, int16_t n, const QString& title, const ViewRecipe* preset);
    std::shared_ptr<WorkbookView> findView(int16_t n, const QString& key) const;

    WorkbookServices services_;
    std::array<std::unique_ptr<Workflow>, 2> slots_;
    std::array<QList<std::shared_ptr<WorkbookView>>, 2> views_;
    WorkbookDifference difference_;
    // Unloaded at the end after the views.
    WorkbookToolWindows tools_;
    int16_t mode_ = 4;
    TraceToken trace_;
};

/// Minimises the workbook's tool windows while it lives and restores them at its end, on every way
/// out; when the command in between closed the analysis there is nothing left to restore.
class ToolWindowsAside {
  public:
    explicit ToolWindowsAside(const std::shared_ptr<Workbook>& workbook) : workbook_(workbook) {
        if (workbook) workbook->Tools().MinimizeToolWindows();
    }
    ~ToolWindowsAside() {
        if (auto workbook = workbook_.lock()) workbook->Tools().NormalizeToolWindows();
    }
    ToolWindowsAside(const ToolWindowsAside&) = delete;
    ToolWindowsAside& operator=(const ToolWindowsAside&) = delete;

  private:
    std::weak_ptr<Workbook> workbook_;
};

/// The fixed texts above the reason in the workbook's load and save failure boxes.
QString LoadFailedText();
QString SaveFailedText();
