/*
 * Sets up a tree widget as a flat list of whole rows with multiple selection, and emits Clicked
 * after mouse releases and double clicks.
 */
#include "dialogs/ClickList.h"

#include <QHeaderView>

ClickList::ClickList(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(true);
}

void ClickList::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so Clicked finds the selection already updated.
    QTreeWidget::mouseReleaseEvent(event);
    emit Clicked();
}

void ClickList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    emit Clicked();
}
