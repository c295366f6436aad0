#pragma once

#include <QTreeWidget>

/// A report-style list with several rows selectable that tells when the mouse has clicked or
/// double-clicked in it, on a row or beside the rows, once the list has updated its selection.
class ClickList : public QTreeWidget {
    Q_OBJECT

  public:
    explicit ClickList(QWidget* parent = nullptr);

  signals:
    void Clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
