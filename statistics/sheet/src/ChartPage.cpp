#include "ChartPage.h"

#include "SheetTexts.h"
#include "model/StringHelpers.h"
#include "sheet/XlsxExport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHash>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QScrollArea>
#include <QStackedBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {
QIcon Swatch(uint32_t rgb) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(QColor(QRgb(rgb)));
    painter.drawRect(1, 1, 11, 11);
    return QIcon(pixmap);
}

// The category axis's names: one wider than `room` loses its end (the legend and the data sheet
// keep it whole). When two would then be taken for each other (agent-task names share their start),
// every name loses its middle instead, and those still alike are numbered in their order ("… (2)").
// A name shown twice would be dropped by the axis: should numbering not tell them apart, they are
// shown whole.
QStringList AxisNames(const QStringList& names, const QFontMetrics& metrics, int room) {
    QStringList shown;
    auto elide = [&](Qt::TextElideMode mode) {
        shown.clear();
        for (const QString& name : names)
            shown << metrics.elidedText(name, mode, room);
        QList<qsizetype> clash;
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (shown[i] != names[i] && (shown.count(shown[i]) > 1 || names.contains(shown[i]))) clash << i;
        return clash;
    };
    if (elide(Qt::ElideRight).isEmpty()) return shown;
    const QList<qsizetype> clash = elide(Qt::ElideMiddle);
    QHash<QString, int> seen;
    QStringList numbered = shown;
    for (qsizetype i : clash) {
        const QString suffix = QStringLiteral(" (%1)").arg(++seen[shown[i]]);
        numbered[i] =
            metrics.elidedText(names[i], Qt::ElideMiddle, room - metrics.horizontalAdvance(suffix)) + suffix;
    }
    for (qsizetype i = 0; i < numbered.size(); ++i)
        if (numbered.count(numbered[i]) > 1) numbered[i] = names[i];
    return numbered;
}

// Most series and categories a chart in the window draws: a matrix of thousands of agent-task
// combinations would be millions of bars, more than memory and eye can take. Bars side by side take
// room for each series in every category, so such a chart draws fewer categories. The table keeps
// all.
constexpr size_t kChartMostSeries = XlsxMaxSeriesPerChart; // the same as a saved workbook
constexpr qsizetype kChartMostCategories = 250;
constexpr qsizetype kChartMostBarsSideBySide = 3000;

// Cuts `cells` to what the window draws; the note for the person, empty when nothing is cut.
QString CutToWhatIsDrawn(ChartData& cells, ChartDesign::Type type) {
    const size_t series = cells.allSeries;
    const qsizetype categories = cells.categories.size();
    const size_t keptSeries = std::min(series, kChartMostSeries);
    const bool sideBySide = type == ChartDesign::Column || type == ChartDesign::Bar;
    const qsizetype mostCategories =
        sideBySide ? std::clamp(kChartMostBarsSideBySide / qsizetype(std::max<size_t>(keptSeries, 1)),
                                qsizetype(10), kChartMostCategories)
                   : kChartMostCategories;
    if (series <= keptSeries && categories <= mostCategories) return QString();
    cells.series.resize(keptSeries);
    if (categories > mostCategories) {
        cells.categories.resize(mostCategories);
        for (ChartData::Series& s : cells.series)
            if (s.values.size() > size_t(mostCategories)) s.values.resize(size_t(mostCategories));
    }
    if (cells.categories.size() == categories)
        return SheetText(SheetTextId::ChartSeriesCut).arg(cells.series.size()).arg(series);
    if (cells.series.size() == series)
        return SheetText(SheetTextId::ChartCategoriesCut).arg(cells.categories.size()).arg(categories);
    return SheetText(SheetTextId::ChartCut)
        .arg(cells.series.size())
        .arg(series)
        .arg(cells.categories.size())
        .arg(categories);
}

// The cells as the grid shows them: axis, slices and legend name items alike.
ChartData ShownData(const ChartSheet& sheet) {
    ChartData cells = sheet.Data(kChartMostSeries, kChartMostCategories);
    for (QString& category : cells.categories)
        category = DisplayText(category);
    for (ChartData::Series& s : cells.series)
        s.name = DisplayText(s.name);
    return cells;
}

bool IsHorizontal(ChartDesign::Type type) {
    return type == ChartDesign::Bar || type == ChartDesign::BarStacked;
}
bool IsStacked(ChartDesign::Type type) {
    return type == ChartDesign::ColumnStacked || type == ChartDesign::BarStacked;
}

// The width a category takes along its axis: bars side by side take room for each series.
int RoomPerCategory(ChartDesign::Type type, int seriesCount) {
    if (type == ChartDesign::Line) return 28;
    if (IsStacked(type)) return 26;
    return std::max(26, std::min(seriesCount, 60) * 5 + 8);
}

// What the names along the category axis take.
struct NameRoom {
    int count = 0;       // of categories
    int longest = 0;     // the widest name
    int perCategory = 0; // along the axis
    int lineHeight = 0;
};

// Names beside horizontal bars read across, one line each.
void GrowForBarNames(QSize& least, const NameRoom& names) {
    least.setHeight(
        std::max(least.height(), 140 + names.count * std::max(names.perCategory, names.lineHeight)));
    least.setWidth(std::max(least.width(), names.longest + 360));
}

// Names below columns turn when they would not fit next to each other; true when they turn.
bool GrowForColumnNames(QSize& least, const NameRoom& names) {
    const int slot = std::max(names.perCategory, 1);
    const bool turn = names.longest + 6 > slot && names.count > 1;
    // Upright, each name takes no more width than one line: neighbours never overlap.
    least.setWidth(std::max(least.width(), 160 + names.count * (turn ? std::max(slot, names.lineHeight)
                                                                     : std::max(slot, names.longest + 6))));
    least.setHeight(
        std::max(least.height(), 300 + (turn ? names.longest + names.lineHeight : names.lineHeight)));
    // The chart gives turned names about a third of its height; below that it cuts them.
    if (turn) least.setHeight(std::max(least.height(), 3 * (names.longest + 2 * names.lineHeight)));
    return turn;
}

// The category axis with its names, and room for every name and every bar: the chart grows, the
// page scrolls.
QBarCategoryAxis* NewCategoryAxis(const ChartDesign& design, const ChartData& cells, QSize& least) {
    const bool horizontal = IsHorizontal(design.type);
    auto* categories = new QBarCategoryAxis;
    const QFontMetrics labelMetrics(categories->labelsFont());
    // Below columns names may turn, and turned names take height from the bars.
    const QStringList names = AxisNames(cells.categories, labelMetrics, horizontal ? 260 : 160);
    categories->append(names);
    categories->setTitleText(design.categoryAxis);
    categories->setTruncateLabels(false);
    NameRoom room;
    for (const QString& name : names)
        room.longest = std::max(room.longest, labelMetrics.horizontalAdvance(name));
    room.count = int(cells.categories.size());
    room.perCategory = RoomPerCategory(design.type, int(cells.series.size()));
    room.lineHeight = labelMetrics.height() + 4;
    if (horizontal)
        GrowForBarNames(least, room);
    else if (GrowForColumnNames(least, room))
        categories->setLabelsAngle(-90);
    return categories;
}

QValueAxis* NewValueAxis(const ChartDesign& design) {
    auto* values = new QValueAxis;
    values->setTitleText(design.valueAxis);
    values->setLabelFormat(QStringLiteral("%d"));
    return values;
}

QAbstractBarSeries* NewBarSeries(ChartDesign::Type type) {
    switch (type) {
    case ChartDesign::ColumnStacked:
        return new QStackedBarSeries;
    case ChartDesign::Bar:
        return new QHorizontalBarSeries;
    case ChartDesign::BarStacked:
        return new QHorizontalStackedBarSeries;
    default:
        return new QBarSeries;
    }
}

double HighestValue(const ChartData& cells) {
    double highest = 0;
    for (const ChartData::Series& s : cells.series)
        for (double v : s.values)
            highest = std::max(highest, v);
    return highest;
}
} // namespace

ChartPage::ChartPage() {
    chart_ = new QChart;
    QFont titleFont = chart_->titleFont();
    titleFont.setBold(true);
    if (titleFont.pointSizeF() > 0) titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    chart_->setTitleFont(titleFont);
    chart_->legend()->setVisible(false);
    view_ = new QChartView(chart_);
    view_->setRenderHint(QPainter::Antialiasing);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(view_);
    legend_ = new QListWidget;
    legend_->setObjectName(QStringLiteral("Legend"));
    legend_->setWordWrap(true);
    legend_->setTextElideMode(Qt::ElideNone);
    legend_->setSelectionMode(QAbstractItemView::NoSelection);
    legend_->setFocusPolicy(Qt::NoFocus);
    legend_->setFixedWidth(240);
    legend_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    legend_->setResizeMode(QListView::Adjust);
    note_ = new QLabel;
    note_->setObjectName(QStringLiteral("ChartNote"));
    note_->setWordWrap(true);
    note_->setContentsMargins(8, 4, 8, 4);
    note_->hide();
    auto* chartSide = new QVBoxLayout;
    chartSide->setContentsMargins(0, 0, 0, 0);
    chartSide->setSpacing(0);
    chartSide->addWidget(note_);
    chartSide->addWidget(scroll_, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(chartSide, 1);
    layout->addWidget(legend_);
}

void ChartPage::addLegend(const QString& text, uint32_t rgb) {
    auto* item = new QListWidgetItem(Swatch(rgb), text);
    item->setToolTip(text);
    legend_->addItem(item);
}

void ChartPage::clear() {
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes())
        chart_->removeAxis(axis), delete axis;
    legend_->clear();
}

// A pie shows one series: the first. Its names and counts stand in the legend, where neither a small
// window nor a thin slice can cut them.
void ChartPage::addPie(const ChartData& cells) {
    auto* pie = new QPieSeries;
    const ChartData::Series& first = cells.series.front();
    for (size_t i = 0; i < first.values.size(); ++i)
        if (first.values[i] > 0) {
            const QString name = cells.categories.value(qsizetype(i));
            QPieSlice* slice = pie->append(name, first.values[i]);
            slice->setLabel(QStringLiteral("%1: %2").arg(name).arg(first.values[i]));
            slice->setColor(QColor(QRgb(SeriesColor(int(i)))));
            slice->setBorderColor(Qt::white);
            addLegend(slice->label(), SeriesColor(int(i)));
        }
    pie->setLabelsVisible(false);
    chart_->addSeries(pie);
}

double ChartPage::addLines(const ChartData& cells, QAbstractAxis* categories, QAbstractAxis* values) {
    for (size_t k = 0; k < cells.series.size(); ++k) {
        const ChartData::Series& s = cells.series[k];
        auto* line = new QLineSeries;
        line->setName(s.name);
        QPen pen{QColor(QRgb(SeriesColor(int(k))))};
        pen.setWidthF(2.5);
        line->setPen(pen);
        for (size_t i = 0; i < s.values.size(); ++i)
            line->append(double(i), s.values[i]);
        chart_->addSeries(line);
        line->attachAxis(categories);
        line->attachAxis(values);
        addLegend(s.name, SeriesColor(int(k)));
    }
    return HighestValue(cells);
}

double ChartPage::addBars(ChartDesign::Type type, const ChartData& cells, QAbstractAxis* categories,
                          QAbstractAxis* values) {
    QAbstractBarSeries* bars = NewBarSeries(type);
    const int seriesCount = int(cells.series.size());
    std::vector<double> sums(cells.categories.size(), 0.0);
    for (size_t k = 0; k < cells.series.size(); ++k) {
        const ChartData::Series& s = cells.series[k];
        auto* set = new QBarSet(s.name);
        set->setColor(QColor(QRgb(SeriesColor(int(k)))));
        set->setBorderColor(seriesCount > 1 ? QColor(Qt::white) : set->color());
        for (size_t i = 0; i < s.values.size(); ++i) {
            set->append(s.values[i]);
            if (i < sums.size()) sums[i] += s.values[i];
        }
        bars->append(set);
        addLegend(s.name, SeriesColor(int(k)));
    }
    const bool stacked = IsStacked(type);
    bars->setBarWidth(stacked || seriesCount == 1 ? 0.7 : 0.9);
    chart_->addSeries(bars);
    bars->attachAxis(categories);
    bars->attachAxis(values);
    if (!stacked) return HighestValue(cells);
    return sums.empty() ? 0 : *std::max_element(sums.begin(), sums.end());
}

void ChartPage::addAxesAndSeries(const ChartDesign& design, const ChartData& cells, QSize& least) {
    const bool horizontal = IsHorizontal(design.type);
    QBarCategoryAxis* categories = NewCategoryAxis(design, cells, least);
    QValueAxis* values = NewValueAxis(design);
    chart_->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart_->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    const double highest = design.type == ChartDesign::Line ? addLines(cells, categories, values)
                                                            : addBars(design.type, cells, categories, values);
    // Whole counts, and room above the highest bar.
    values->setRange(0, std::max(1.0, std::ceil(highest * 1.05 + 0.5)));
    values->applyNiceNumbers();
}

void ChartPage::Fill(const ChartSheet& sheet) {
    clear();
    const ChartDesign& design = sheet.Design();
    ChartData cells = ShownData(sheet);
    const QString cut = CutToWhatIsDrawn(cells, design.type);
    note_->setText(cut);
    note_->setVisible(!cut.isEmpty());
    chart_->setTitle(design.title);
    legend_->setVisible(design.legend && !cells.series.empty());
    // Never so narrow that the title, or the axis titles, lose letters.
    QSize least(std::max({420, QFontMetrics(chart_->titleFont()).horizontalAdvance(design.title) + 60}), 320);
    if (!cells.series.empty()) {
        if (design.type == ChartDesign::Pie) {
            addPie(cells);
            least.setHeight(360);
        } else {
            addAxesAndSeries(design, cells, least);
        }
    }
    view_->setMinimumSize(least);
}
