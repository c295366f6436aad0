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
    /// The extension a save name without one takes under a name filter such as "PNG (*.png)";
    /// `fallback` where the filter names no single extension.
    static QString SuffixFor(const QString& nameFilter, const QString& fallback);

  private:
    QPointer<QWidget> parent_;
};
