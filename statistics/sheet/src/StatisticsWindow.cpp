#include "sheet/StatisticsWindow.h"

#include "SheetTexts.h"
#include "sheet/XlsxExport.h"

#include "app/Dialogs.h"
#include "app/Icons.h"
#include "app/Prompt.h"

#include "model/ApplicationInfo.h"
#include "model/GetRegString.h"

#include <QAbstractTableModel>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLineSeries>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {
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
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return CellText(*value);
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

// Builds the chart of a chart sheet from the cells its range holds now.
void FillChart(QChart& chart, const ChartSheet& sheet) {
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes())
        chart.removeAxis(axis), delete axis;
    const ChartDesign& design = sheet.Design();
    const ChartData data = sheet.Data();
    chart.setTitle(design.title);
    chart.legend()->setVisible(design.legend);
    chart.legend()->setAlignment(Qt::AlignBottom);
    if (data.series.empty()) return;

    if (design.type == ChartDesign::Pie) {
        // A pie shows one series: the first.
        auto* pie = new QPieSeries;
        const ChartData::Series& first = data.series.front();
        for (size_t i = 0; i < first.values.size(); ++i)
            if (first.values[i] > 0) {
                QPieSlice* slice = pie->append(data.categories.value(qsizetype(i)), first.values[i]);
                slice->setLabel(QStringLiteral("%1: %2").arg(slice->label()).arg(first.values[i]));
            }
        pie->setLabelsVisible(true);
        chart.addSeries(pie);
        return;
    }

    double highest = 0;
    for (const ChartData::Series& s : data.series)
        for (double v : s.values)
            highest = std::max(highest, v);
    auto* categories = new QBarCategoryAxis;
    categories->append(data.categories);
    categories->setTitleText(design.categoryAxis);
    auto* values = new QValueAxis;
    values->setTitleText(design.valueAxis);
    values->setLabelFormat(QStringLiteral("%d"));
    const bool horizontal = design.type == ChartDesign::Bar || design.type == ChartDesign::BarStacked;
    chart.addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart.addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);

    if (design.type == ChartDesign::Line) {
        for (const ChartData::Series& s : data.series) {
            auto* line = new QLineSeries;
            line->setName(s.name);
            for (size_t i = 0; i < s.values.size(); ++i)
                line->append(double(i), s.values[i]);
            chart.addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(values);
        }
    } else {
        QAbstractBarSeries* bars = nullptr;
        switch (design.type) {
        case ChartDesign::ColumnStacked:
            bars = new QStackedBarSeries;
            break;
        case ChartDesign::Bar:
            bars = new QHorizontalBarSeries;
            break;
        case ChartDesign::BarStacked:
            bars = new QHorizontalStackedBarSeries;
            break;
        default:
            bars = new QBarSeries;
            break;
        }
        const bool stacked =
            design.type == ChartDesign::ColumnStacked || design.type == ChartDesign::BarStacked;
        std::vector<double> sums(data.categories.size(), 0.0);
        for (const ChartData::Series& s : data.series) {
            auto* set = new QBarSet(s.name);
            for (size_t i = 0; i < s.values.size(); ++i) {
                set->append(s.values[i]);
                if (i < sums.size()) sums[i] += s.values[i];
            }
            bars->append(set);
        }
        if (stacked) highest = sums.empty() ? 0 : *std::max_element(sums.begin(), sums.end());
        chart.addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(values);
    }
    // Whole counts, and room above the highest bar.
    values->setRange(0, std::max(1.0, std::ceil(highest * 1.05 + 0.5)));
    values->applyNiceNumbers();
}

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
    std::vector<std::pair<std::weak_ptr<ChartSheet>, QChart*>> charts;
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
        connect(a, &QAction::triggered, this, slot);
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
    resize(900, 640);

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
    frame->setWindowTitle(workbook->Name());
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
            auto* grid = new QTableView;
            auto* model = new WorksheetModel(std::static_pointer_cast<const Worksheet>(sheet), grid);
            grid->setModel(model);
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
            grid->horizontalHeader()->setDefaultSectionSize(110);
            grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
            tabs->addTab(grid, sheet->Name());
            shown->grids.push_back(model);
        } else {
            auto* chart = new QChart;
            QFont titleFont = chart->titleFont();
            titleFont.setBold(true);
            if (titleFont.pointSizeF() > 0) titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
            chart->setTitleFont(titleFont);
            auto* view = new QChartView(chart);
            view->setRenderHint(QPainter::Antialiasing);
            tabs->addTab(view, sheet->Name());
            shown->charts.emplace_back(std::static_pointer_cast<ChartSheet>(sheet), chart);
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

void StatisticsWindow::fillWorkbook(Shown& shown) {
    for (WorksheetModel* model : shown.grids) {
        model->Refresh();
        // Used columns as wide as their widest cell, within reason; the rest as they are.
        auto* grid = qobject_cast<QTableView*>(model->parent());
        for (int column = 0; grid && column < model->UsedColumns(); ++column) {
            grid->resizeColumnToContents(column);
            grid->setColumnWidth(column, std::clamp(grid->columnWidth(column) + 8, 80, 320));
        }
    }
    for (auto& [sheet, chart] : shown.charts)
        if (auto s = sheet.lock()) FillChart(*chart, *s);
    auto workbook = shown.workbook.lock();
    if (!workbook || !shown.frame) return;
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

bool StatisticsWindow::SaveWorkbookAs(const std::shared_ptr<SheetWorkbook>& workbook) {
    if (!workbook || !seams_.files) return false;
    FileRequest request;
    request.save = true;
    request.folder = seams_.saveFolder;
    if (request.folder.isEmpty())
        request.folder = GetRegString(RegApplication, RegSectionApplicationInfo,
                                      QStringLiteral("SavePathName"), ApplicationInfo::DefaultSavePath());
    request.filter = SheetText(SheetTextId::SaveFilter);
    request.defaultExt = QStringLiteral("xlsx");
    request.title = SheetText(SheetTextId::SaveTitle);
    QString fileName = seams_.files->Run(request);
    if (fileName.isEmpty()) return false;
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".xlsx");
    QString error;
    QStringList warnings;
    if (!WriteXlsx(*workbook, fileName, &error, &warnings)) {
        if (seams_.prompt)
            seams_.prompt->MsgBox(SheetText(SheetTextId::SaveFailed).arg(error), BoxOKOnly + BoxCritical);
        return false;
    }
    if (!warnings.isEmpty() && seams_.prompt)
        seams_.prompt->MsgBox(SheetText(SheetTextId::SavedWithWarnings).arg(warnings.join(u'\n')),
                              BoxOKOnly + BoxExclamation);
    return true;
}

bool StatisticsWindow::OpenInSpreadsheetProgram(const std::shared_ptr<SheetWorkbook>& workbook) {
    if (!workbook) return false;
    // A folder of this run: the spreadsheet program reads the file after we return.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
                           QStringLiteral("/KelvoAnalyzer-statistics-") +
                           QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(folder);
    const QString fileName = folder + u'/' + workbook->Name() + QStringLiteral(".xlsx");
    QString error;
    QStringList warnings;
    if (!WriteXlsx(*workbook, fileName, &error, &warnings)) {
        if (seams_.prompt)
            seams_.prompt->MsgBox(SheetText(SheetTextId::SaveFailed).arg(error), BoxOKOnly + BoxCritical);
        return false;
    }
    const QUrl url = QUrl::fromLocalFile(fileName);
    const bool opened = seams_.openUrl ? seams_.openUrl(url) : QDesktopServices::openUrl(url);
    if (!opened && seams_.prompt)
        seams_.prompt->MsgBox(SheetText(SheetTextId::OpenFailed).arg(QDir::toNativeSeparators(fileName)),
                              BoxOKOnly + BoxExclamation);
    return opened;
}
