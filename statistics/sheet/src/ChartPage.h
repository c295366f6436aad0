#pragma once

#include "sheet/ChartSheet.h"

#include <QSize>
#include <QString>
#include <QWidget>
#include <cstdint>

class QAbstractAxis;
class QChart;
class QChartView;
class QLabel;
class QListWidget;
class QScrollArea;

// A chart sheet as shown: the chart in a scroll area, as large as its names and bars need and
// never smaller, and its legend beside it as a list that wraps long names and scrolls.
class ChartPage : public QWidget {
  public:
    ChartPage();

    QChart* Chart() const { return chart_; }
    QChartView* View() const { return view_; }
    QListWidget* Legend() const { return legend_; }

    // Builds the chart from the cells its range holds now.
    void Fill(const ChartSheet& sheet);

  private:
    void addLegend(const QString& text, uint32_t rgb);
    // Takes the last chart's series, axes and legend away.
    void clear();
    void addPie(const ChartData& cells);
    // Lines or bars along the category axis; each gives the highest value it reaches (for stacked
    // bars, the highest stack).
    double addLines(const ChartData& cells, QAbstractAxis* categories, QAbstractAxis* values);
    double addBars(ChartDesign::Type type, const ChartData& cells, QAbstractAxis* categories,
                   QAbstractAxis* values);
    // The axes and the series on them; `least` grows to the room their names and bars take.
    void addAxesAndSeries(const ChartDesign& design, const ChartData& cells, QSize& least);

    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QListWidget* legend_ = nullptr;
    QLabel* note_ = nullptr;
};
