#include "sheet/StatisticsWindow.h"

#include "ChartPage.h"
#include "SheetTexts.h"
#include "sheet/XlsxExport.h"

#include "windows/CommandBoundary.h"
#include "windows/Dialogs.h"
#include "windows/Icons.h"
#include "windows/Prompt.h"
#include "windows/WindowPlace.h"

#include "model/ApplicationInfo.h"
#include "model/GetRegString.h"
#include "model/MyDebug.h"
#include "model/ProgramTexts.h"
#include "model/StringHelpers.h"

#include <QAbstractTableModel>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>

namespace {
void Log(const QString& text) {
    if (TheDebug) TheDebug->myLog(text);
}

// The grid shows the used cells and a margin of empty ones, as a spreadsheet opens.
constexpr int GridMarginRows = 10;
constexpr int GridMarginColumns = 4;
constexpr int GridMinRows = 30;
constexpr int GridMinColumns = 12;

class WorksheetModel : public QAbstractTableModel {
  public:
    explicit WorksheetModel(std::shared_ptr<const Worksheet> sheet, QObject* parent)
        : QAbstractTableModel(parent), sheet_(std::move(sheet)) {
        measure();
    }

    void Refresh() {
        beginResetModel();
        measure();
        endResetModel();
    }

    int UsedColumns() const { return sheet_->UsedColumns(); }
    int UsedRows() const { return sheet_->UsedRows(); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : rows_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : columns_;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const auto value = sheet_->Cell(index.row() + 1, index.column() + 1);
        if (!value) return {};
        // Names from the database are shown as every window shows them; the cell keeps its text.
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return DisplayText(CellText(*value));
        if (role == Qt::TextAlignmentRole) {
            // Numbers stand right, texts left, as a spreadsheet shows them.
            const bool number = std::holds_alternative<int64_t>(*value);
            return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
        }
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return orientation == Qt::Horizontal ? QVariant(ColumnLetters(section + 1)) : QVariant(section + 1);
    }

  private:
    void measure() {
        rows_ = std::min(SheetMaxRows, std::max(GridMinRows, sheet_->UsedRows() + GridMarginRows));
        columns_ =
            std::min(SheetMaxColumns, std::max(GridMinColumns, sheet_->UsedColumns() + GridMarginColumns));
    }

    std::shared_ptr<const Worksheet> sheet_;
    int rows_ = 0;
    int columns_ = 0;
};

// Most cells one copy takes to the clipboard: some tens of megabytes of text.
constexpr int64_t CopyMostCells = int64_t(1) << 22;

// The grid of a worksheet; Ctrl+C copies the selected cells as tab-separated rows.
class SheetGrid : public QTableView {
  public:
    SheetGrid() {
        auto* copy = new QAction(this);
        copy->setObjectName(QStringLiteral("actCopy"));
        copy->setShortcut(QKeySequence::Copy);
        copy->setShortcutContext(Qt::WidgetShortcut);
        connect(copy, &QAction::triggered, this, [this] { CopySelection(); });
        addAction(copy);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    void Retranslate() {
        if (auto* copy = findChild<QAction*>(QStringLiteral("actCopy")))
            copy->setText(SheetText(SheetTextId::ClipboardCopy));
    }

    // The cells from the selection's top left to its bottom right: TAB between cells, a line feed
    // between rows; cells between selected ones that are not selected themselves stay empty. Read
    // from the selection's ranges: a whole matrix selected is millions of cells, not a list of them.
    // More than a copy can sensibly hold is refused with the reason in `refused`.
    QString SelectionText(QString* refused = nullptr) const {
        const QItemSelection selection = selectionModel() ? selectionModel()->selection() : QItemSelection();
        int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
        for (const QItemSelectionRange& range : selection) {
            if (!range.isValid()) continue;
            top = std::min(top, range.top());
            bottom = std::max(bottom, range.bottom());
            left = std::min(left, range.left());
            right = std::max(right, range.right());
        }
        if (bottom < 0) return QString();
        const int64_t selected = int64_t(bottom - top + 1) * (right - left + 1);
        if (selected > CopyMostCells) {
            if (refused)
                *refused = ResString(7564)
                               .replace(QStringLiteral("|1"), QString::number(selected))
                               .replace(QStringLiteral("|2"), QString::number(CopyMostCells));
            return QString();
        }
        QStringList rows;
        for (int r = top; r <= bottom; ++r) {
            QStringList cells;
            for (int c = left; c <= right; ++c) {
                const QModelIndex index = model()->index(r, c);
                cells << (selection.contains(index) ? index.data().toString() : QString());
            }
            rows << cells.join(u'\t');
        }
        return rows.join(u'\n');
    }

    // Tells the person why a copy is refused.
    std::function<void(const QString&)> onRefused;

    void CopySelection() {
        QString refused;
        const QString text = SelectionText(&refused);
        if (!refused.isEmpty()) {
            Log(QStringLiteral("copy refused: ") + refused);
            if (onRefused) onRefused(refused);
            return;
        }
        if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            CopySelection();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }
};

// The framed window of one workbook; closing it closes the workbook.
class WorkbookFrame : public QMdiSubWindow {
  public:
    std::function<void()> onClose;

  protected:
    void closeEvent(QCloseEvent* event) override {
        if (auto call = std::exchange(onClose, nullptr)) call();
        QMdiSubWindow::closeEvent(event);
    }
};

int StateOf(Qt::WindowStates states) {
    if (states & Qt::WindowMinimized) return SheetStateMinimized;
    if (states & Qt::WindowMaximized) return SheetStateMaximized;
    if (states & Qt::WindowFullScreen) return 0; // a state of its own: neither normal nor maximised
    return SheetStateNormal;
}
} // namespace

struct StatisticsWindow::Shown {
    std::weak_ptr<SheetWorkbook> workbook;
    const SheetWorkbook* key = nullptr;
    QPointer<WorkbookFrame> frame;
    QTabWidget* tabs = nullptr;
    std::vector<WorksheetModel*> grids;
    std::vector<std::pair<std::weak_ptr<ChartSheet>, ChartPage*>> charts;
};

StatisticsWindow::StatisticsWindow(std::shared_ptr<SheetApplication> application, StatisticsWindowSeams seams)
    : application_(std::move(application)), seams_(std::move(seams)) {
    setObjectName(QStringLiteral("StatisticsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The statistics window keeps no program running once the main window has gone.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowIcon(QIcon(ResIcon(1)));
    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("Workbooks"));
    setCentralWidget(area_);

    auto action = [this](QMenu* menu, const char* name, auto slot) {
        QAction* a = menu->addAction(QString());
        a->setObjectName(QLatin1String(name));
        // Keys reach these menus inside a command's dialog, this window's own save dialog too.
        connect(a, &QAction::triggered, this, [slot] {
            if (!ModalDialogOpen()) slot();
        });
        return a;
    };
    QMenu* file = menuBar()->addMenu(QString());
    file->setObjectName(QStringLiteral("mnuFile"));
    action(file, "mnuSaveAs", [this] { SaveWorkbookAs(ActiveWorkbook()); });
    action(file, "mnuOpenExternal", [this] { OpenInSpreadsheetProgram(ActiveWorkbook()); });
    action(file, "mnuCloseWorkbook", [this] {
        if (auto workbook = ActiveWorkbook()) workbook->Close();
    });
    file->addSeparator();
    action(file, "mnuClose", [this] { close(); });
    QMenu* windows = menuBar()->addMenu(QString());
    windows->setObjectName(QStringLiteral("mnuWindow"));
    action(windows, "mnuCascade", [this] { area_->cascadeSubWindows(); });
    action(windows, "mnuTile", [this] { area_->tileSubWindows(); });
    auto updateCommands = [this] {
        const bool any = ActiveWorkbook() != nullptr;
        for (const char* name : {"mnuSaveAs", "mnuOpenExternal", "mnuCloseWorkbook"})
            if (auto* a = findChild<QAction*>(QLatin1String(name))) a->setEnabled(any);
    };
    connect(area_, &QMdiArea::subWindowActivated, this, updateCommands);
    updateCommands();
    RetranslateUi();
    // Over the window whose statistics these are, inside the screen.
    PlaceOver(*this, seams_.owner.data(), QSize(900, 640));

    application_->SetObserver(this);
    for (const auto& workbook : application_->Workbooks())
        WorkbookAdded(workbook);
    applyState();
}

StatisticsWindow::~StatisticsWindow() {
    if (application_->Observer() == this) application_->SetObserver(nullptr);
    // Without its window the application is gone; the next statistic starts a new one.
    application_->Quit();
    for (auto& shown : shown_)
        if (WorkbookFrame* frame = shown->frame.data()) frame->onClose = nullptr;
}

SheetStarter StatisticsWindow::Starter(StatisticsWindowSeams seams) {
    return [seams] {
        auto application = std::make_shared<SheetApplication>();
        new StatisticsWindow(application, seams); // owns itself: deleted when closed
        return application;
    };
}

void StatisticsWindow::RetranslateUi() {
    setWindowTitle(SheetText(SheetTextId::WindowTitle));
    struct Caption {
        const char* name;
        SheetTextId id;
    };
    const Caption captions[] = {{"mnuSaveAs", SheetTextId::MenuSaveAs},
                                {"mnuOpenExternal", SheetTextId::MenuOpenExternal},
                                {"mnuCloseWorkbook", SheetTextId::MenuCloseWorkbook},
                                {"mnuClose", SheetTextId::MenuClose},
                                {"mnuCascade", SheetTextId::MenuCascade},
                                {"mnuTile", SheetTextId::MenuTile}};
    for (const Caption& c : captions)
        if (auto* a = findChild<QAction*>(QLatin1String(c.name))) a->setText(SheetText(c.id));
    if (auto* m = findChild<QMenu*>(QStringLiteral("mnuFile"))) m->setTitle(SheetText(SheetTextId::MenuFile));
    if (auto* m = findChild<QMenu*>(QStringLiteral("mnuWindow")))
        m->setTitle(SheetText(SheetTextId::MenuWindow));
    for (SheetGrid* grid : findChildren<SheetGrid*>())
        grid->Retranslate();
}

StatisticsWindow::Shown* StatisticsWindow::find(const SheetWorkbook& workbook) const {
    for (const auto& shown : shown_)
        if (shown->key == &workbook) return shown.get();
    return nullptr;
}

QMdiSubWindow* StatisticsWindow::WorkbookWindow(const SheetWorkbook& workbook) const {
    Shown* shown = find(workbook);
    return shown ? shown->frame.data() : nullptr;
}

QTabWidget* StatisticsWindow::SheetTabs(const SheetWorkbook& workbook) const {
    Shown* shown = find(workbook);
    return shown ? shown->tabs : nullptr;
}

std::shared_ptr<SheetWorkbook> StatisticsWindow::ActiveWorkbook() const {
    QMdiSubWindow* active = area_->activeSubWindow();
    for (const auto& shown : shown_)
        if (active && shown->frame == active) return shown->workbook.lock();
    return nullptr;
}

void StatisticsWindow::WorkbookAdded(const std::shared_ptr<SheetWorkbook>& workbook) {
    // Each statistic speaks the program's language of the moment.
    RetranslateUi();
    auto shown = std::make_unique<Shown>();
    shown->workbook = workbook;
    shown->key = workbook.get();
    auto* frame = new WorkbookFrame;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowTitle(workbook->Caption());
    frame->setWindowIcon(windowIcon());
    frame->setObjectName(workbook->Name());
    std::weak_ptr<SheetWorkbook> weak = workbook;
    frame->onClose = [weak] {
        if (auto w = weak.lock()) w->Close();
    };
    auto* tabs = new QTabWidget;
    tabs->setTabPosition(QTabWidget::South);
    tabs->setDocumentMode(true);
    for (const auto& sheet : workbook->Sheets()) {
        if (sheet->SheetKind() == Sheet::WorksheetKind) {
            auto* grid = new SheetGrid;
            grid->Retranslate();
            grid->onRefused = [this](const QString& text) {
                if (seams_.prompt) seams_.prompt->MsgBox(text, BoxOKOnly + BoxExclamation);
            };
            auto* model = new WorksheetModel(std::static_pointer_cast<const Worksheet>(sheet), grid);
            grid->setModel(model);
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
            grid->horizontalHeader()->setDefaultSectionSize(110);
            grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
            tabs->addTab(grid, sheet->Name());
            shown->grids.push_back(model);
        } else {
            auto* page = new ChartPage;
            tabs->addTab(page, sheet->Name());
            shown->charts.emplace_back(std::static_pointer_cast<ChartSheet>(sheet), page);
        }
    }
    frame->setWidget(tabs);
    shown->frame = frame;
    shown->tabs = tabs;
    // Known before the frame shows: showing activates it, and the menus ask for its workbook.
    Shown& added = *shown_.emplace_back(std::move(shown));
    area_->addSubWindow(frame);
    fillWorkbook(added);
    frame->show();
    area_->setActiveSubWindow(frame);
}

namespace {
constexpr int kFittedRows = 200;
constexpr int kFittedColumns = 250;
} // namespace

void StatisticsWindow::fillWorkbook(Shown& shown) {
    for (WorksheetModel* model : shown.grids) {
        model->Refresh();
        // Used columns as wide as their widest cell, within reason; the rest as they are. A matrix
        // of thousands of agent-task combinations has millions of cells: the widths are read from
        // the first rows of the first columns, which is what a person sees first.
        auto* grid = qobject_cast<QTableView*>(model->parent());
        if (!grid) continue;
        grid->horizontalHeader()->setResizeContentsPrecision(kFittedRows);
        const int columns = std::min(model->UsedColumns(), kFittedColumns);
        for (int column = 0; column < columns; ++column) {
            grid->resizeColumnToContents(column);
            grid->setColumnWidth(column, std::clamp(grid->columnWidth(column) + 8, 80, 320));
        }
    }
    for (auto& [sheet, page] : shown.charts)
        if (auto s = sheet.lock()) page->Fill(*s);
    auto workbook = shown.workbook.lock();
    if (!workbook || !shown.frame) return;
    shown.frame->setWindowTitle(workbook->Caption());
    switch (workbook->WindowState()) {
    case SheetStateMaximized:
        shown.frame->showMaximized();
        break;
    case SheetStateMinimized:
        shown.frame->showMinimized();
        break;
    case SheetStateNormal:
        shown.frame->showNormal();
        break;
    default:
        break;
    }
}

void StatisticsWindow::WorkbookClosed(SheetWorkbook& workbook) {
    auto it = std::find_if(shown_.begin(), shown_.end(), [&](const auto& s) { return s->key == &workbook; });
    if (it == shown_.end()) return;
    std::unique_ptr<Shown> shown = std::move(*it);
    shown_.erase(it);
    if (WorkbookFrame* frame = shown->frame.data()) {
        frame->onClose = nullptr;
        frame->close();
    }
}

void StatisticsWindow::WorkbookChanged(SheetWorkbook& workbook) {
    if (Shown* shown = find(workbook)) fillWorkbook(*shown);
}

void StatisticsWindow::ApplicationStateChanged() {
    applyState();
}

void StatisticsWindow::applyState() {
    applying_ = true;
    if (!application_->Visible()) {
        hide();
    } else {
        switch (application_->WindowState()) {
        case SheetStateMinimized:
            showMinimized();
            break;
        case SheetStateMaximized:
            showMaximized();
            break;
        case SheetStateNormal:
            showNormal();
            break;
        default:
            show();
            break;
        }
        if (application_->WindowState() != SheetStateMinimized) {
            raise();
            activateWindow();
        }
    }
    applying_ = false;
}

void StatisticsWindow::ApplicationQuit() {
    // Told from outside, as at the program's end: the window goes at once, since no event loop may
    // be left to delete it later. The application has let go of it already.
    delete this;
}

void StatisticsWindow::closeEvent(QCloseEvent* event) {
    // The person ends the spreadsheet; the window itself goes by its close.
    application_->SetObserver(nullptr);
    for (auto& shown : shown_)
        if (WorkbookFrame* frame = shown->frame.data()) frame->onClose = nullptr;
    application_->Quit();
    QMainWindow::closeEvent(event);
}

void StatisticsWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && !applying_)
        application_->NoteWindowState(StateOf(windowState()));
    if (event->type() == QEvent::LanguageChange) RetranslateUi();
    QMainWindow::changeEvent(event);
}

namespace {
// Puts the window back in front once a box or dialog of its own has closed: those belong to the
// main window, which would otherwise come up over it.
class InFront {
  public:
    explicit InFront(QWidget* window) : window_(window) {}
    ~InFront() {
        QWidget* window = window_.data(); // read once: it may go while a box is open
        if (window && window->isVisible() && !window->isMinimized()) {
            window->raise();
            window->activateWindow();
        }
    }
    InFront(const InFront&) = delete;
    InFront& operator=(const InFront&) = delete;

  private:
    QPointer<QWidget> window_;
};

// The private folder of this run's files for the spreadsheet program: made on first use (mode
// 0700, a name of its own), removed with everything in it when the program ends.
QTemporaryDir* HandOverFolder() {
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                 QStringLiteral("/KelvoAnalyzer-statistics-XXXXXX"));
    return folder->isValid() ? folder.get() : nullptr;
}
} // namespace

QString StatisticsWindow::ProposedFileName(const SheetWorkbook& workbook, const QDate& date) {
    QString name = workbook.Name();
    // Whatever a file name cannot hold, or should not, becomes "_".
    for (QChar& c : name)
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) c = u'_';
    return name + u'_' + date.toString(Qt::ISODate) + QStringLiteral(".xlsx");
}

bool StatisticsWindow::SaveWorkbookAs(const std::shared_ptr<SheetWorkbook>& workbook) {
    if (!workbook || !seams_.files) return false;
    InFront front(this);
    FileRequest request;
    request.save = true;
    request.folder = seams_.saveFolder;
    if (request.folder.isEmpty())
        request.folder = GetRegString(RegApplication, RegSectionApplicationInfo,
                                      QStringLiteral("SavePathName"), ApplicationInfo::DefaultSavePath());
    request.fileName = ProposedFileName(*workbook, QDate::currentDate());
    request.filter = SheetText(SheetTextId::SaveFilter);
    request.defaultExt = QStringLiteral("xlsx");
    request.title = SheetText(SheetTextId::SaveTitle);
    QString fileName = seams_.files->Run(request);
    if (fileName.isEmpty()) return false;
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".xlsx");
    QString error;
    QStringList warnings;
    if (!WriteXlsx(*workbook, fileName, &error, &warnings)) {
        Log(QStringLiteral("workbook %1 not saved: %2").arg(workbook->Name(), error));
        if (seams_.prompt)
            seams_.prompt->MsgBox(SheetText(SheetTextId::SaveFailed).arg(error), BoxOKOnly + BoxCritical);
        return false;
    }
    if (!warnings.isEmpty()) {
        Log(QStringLiteral("workbook %1 saved with warnings: %2").arg(workbook->Name(), warnings.join(u' ')));
        if (seams_.prompt)
            seams_.prompt->MsgBox(SheetText(SheetTextId::SavedWithWarnings).arg(warnings.join(u'\n')),
                                  BoxOKOnly + BoxExclamation);
    }
    return true;
}

bool StatisticsWindow::OpenInSpreadsheetProgram(const std::shared_ptr<SheetWorkbook>& workbook) {
    if (!workbook) return false;
    InFront front(this);
    // The spreadsheet program reads the file after we return, so it stays until the program ends.
    QTemporaryDir* folder = HandOverFolder();
    const QString fileName =
        folder ? folder->filePath(workbook->Name() + QStringLiteral(".xlsx")) : QString();
    QString error;
    QStringList warnings;
    if (!folder) error = QDir::tempPath() + QStringLiteral(": no private folder can be made there");
    if (!folder || !WriteXlsx(*workbook, fileName, &error, &warnings)) {
        Log(QStringLiteral("workbook %1 not handed on: %2").arg(workbook->Name(), error));
        if (seams_.prompt)
            seams_.prompt->MsgBox(SheetText(SheetTextId::SaveFailed).arg(error), BoxOKOnly + BoxCritical);
        return false;
    }
    if (!warnings.isEmpty()) {
        Log(QStringLiteral("workbook %1 handed on with warnings: %2")
                .arg(workbook->Name(), warnings.join(u' ')));
        if (seams_.prompt)
            seams_.prompt->MsgBox(SheetText(SheetTextId::SavedWithWarnings).arg(warnings.join(u'\n')),
                                  BoxOKOnly + BoxExclamation);
    }
    const QUrl url = QUrl::fromLocalFile(fileName);
    const bool opened = seams_.openUrl ? seams_.openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened && seams_.prompt)
        seams_.prompt->MsgBox(SheetText(SheetTextId::OpenFailed).arg(QDir::toNativeSeparators(fileName)),
                              BoxOKOnly + BoxExclamation);
    return opened;
}
