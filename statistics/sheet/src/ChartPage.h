#pragma once

#include "sheet/ChartSheet.h"

#include <QString>
#include <QWidget>
#include <cstdint>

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

    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QListWidget* legend_ = nullptr;
    QLabel* note_ = nullptr;
};
