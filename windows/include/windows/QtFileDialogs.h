#pragma once

#include "windows/Dialogs.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

/// File dialogs as Qt's own dialogs.
class QtFileDialogs : public FileDialogs {
  public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    QString Run(const FileRequest& request) override;
    /// "shown|pattern|shown|pattern" as a Qt name filter list.
    static QStringList NameFilters(const QString& pairs);

  private:
    QPointer<QWidget> parent_;
};
