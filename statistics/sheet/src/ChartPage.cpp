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

void ChartPage::Fill(const ChartSheet& sheet) {
    QChart& chart = *chart_;
    chart.removeAllSeries();
    for (QAbstractAxis* axis : chart.axes())
        chart.removeAxis(axis), delete axis;
    legend_->clear();
    const ChartDesign& design = sheet.Design();
    ChartData cells = sheet.Data(kChartMostSeries, kChartMostCategories);
    // Axis, slices and legend name items as the grid does.
    for (QString& category : cells.categories)
        category = DisplayText(category);
    for (ChartData::Series& s : cells.series)
        s.name = DisplayText(s.name);
    const QString cut = CutToWhatIsDrawn(cells, design.type);
    note_->setText(cut);
    note_->setVisible(!cut.isEmpty());
    chart.setTitle(design.title);
    legend_->setVisible(design.legend && !cells.series.empty());
    const QFontMetrics titleMetrics(chart.titleFont());
    // Never so narrow that the title, or the axis titles, lose letters.
    int minWidth = std::max({420, titleMetrics.horizontalAdvance(design.title) + 60});
    int minHeight = 320;
    auto settle = [&] { view_->setMinimumSize(minWidth, minHeight); };
    if (cells.series.empty()) return settle();

    if (design.type == ChartDesign::Pie) {
        // A pie shows one series: the first. Its names and counts stand in the legend, where
        // neither a small window nor a thin slice can cut them.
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
        chart.addSeries(pie);
        minHeight = 360;
        return settle();
    }

    double highest = 0;
    for (const ChartData::Series& s : cells.series)
        for (double v : s.values)
            highest = std::max(highest, v);
    const bool horizontal = design.type == ChartDesign::Bar || design.type == ChartDesign::BarStacked;
    auto* categories = new QBarCategoryAxis;
    const QFontMetrics labelMetrics(categories->labelsFont());
    // Names beside horizontal bars read across; below columns they may turn, and turned names
    // take height from the bars.
    const QStringList names = AxisNames(cells.categories, labelMetrics, horizontal ? 260 : 160);
    categories->append(names);
    categories->setTitleText(design.categoryAxis);
    categories->setTruncateLabels(false);
    auto* values = new QValueAxis;
    values->setTitleText(design.valueAxis);
    values->setLabelFormat(QStringLiteral("%d"));
    const bool stacked = design.type == ChartDesign::ColumnStacked || design.type == ChartDesign::BarStacked;
    // Room for every name along the category axis and for every bar: the chart grows, the page scrolls.
    int longest = 0;
    for (const QString& name : names)
        longest = std::max(longest, labelMetrics.horizontalAdvance(name));
    const int count = int(cells.categories.size());
    const int seriesCount = int(cells.series.size());
    const int perCategory = design.type == ChartDesign::Line ? 28
                            : stacked                        ? 26
                                      : std::max(26, std::min(seriesCount, 60) * 5 + 8);
    const int lineHeight = labelMetrics.height() + 4;
    if (horizontal) {
        minHeight = std::max(minHeight, 140 + count * std::max(perCategory, lineHeight));
        minWidth = std::max(minWidth, longest + 360);
    } else {
        // Names side by side turn when they would not fit next to each other.
        const int slot = std::max(perCategory, 1);
        const bool turn = longest + 6 > slot && count > 1;
        // Upright, each name takes no more width than one line: neighbours never overlap.
        if (turn) categories->setLabelsAngle(-90);
        minWidth = std::max(minWidth,
                            160 + count * (turn ? std::max(slot, lineHeight) : std::max(slot, longest + 6)));
        minHeight = std::max(minHeight, 300 + (turn ? longest + lineHeight : lineHeight));
        // The chart gives turned names about a third of its height; below that it cuts them.
        if (turn) minHeight = std::max(minHeight, 3 * (longest + 2 * lineHeight));
    }
    chart.addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart.addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);

    if (design.type == ChartDesign::Line) {
        for (size_t k = 0; k < cells.series.size(); ++k) {
            const ChartData::Series& s = cells.series[k];
            auto* line = new QLineSeries;
            line->setName(s.name);
            QPen pen{QColor(QRgb(SeriesColor(int(k))))};
            pen.setWidthF(2.5);
            line->setPen(pen);
            for (size_t i = 0; i < s.values.size(); ++i)
                line->append(double(i), s.values[i]);
            chart.addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(values);
            addLegend(s.name, SeriesColor(int(k)));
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
        bars->setBarWidth(stacked || seriesCount == 1 ? 0.7 : 0.9);
        if (stacked) highest = sums.empty() ? 0 : *std::max_element(sums.begin(), sums.end());
        chart.addSeries(bars);
        bars->attachAxis(categories);
        bars->attachAxis(values);
    }
    // Whole counts, and room above the highest bar.
    values->setRange(0, std::max(1.0, std::ceil(highest * 1.05 + 0.5)));
    values->applyNiceNumbers();
    settle();
}
