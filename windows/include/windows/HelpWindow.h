#pragma once

#include "windows/Dialogs.h"

#include <QPointer>
#include <QTextBrowser>
#include <QWidget>

/// The program's HTML help, in its language, in a window of its own.
class HelpWindow : public HelpViewer {
  public:
    /// The help window belongs to `parent`, so it does not keep the program running on its own.
    void SetParent(QWidget* parent) { parent_ = parent; }
    ~HelpWindow() override;
    bool ShowContents() override;
    bool ShowPage(const QString& page) override;
    /// The help file of a language offset.
    static QString ContentsUrl(int languageOffset);
    QWidget* Window() const { return window_.data(); }

  private:
    QPointer<QWidget> parent_;
    QPointer<QTextBrowser> window_;
};
