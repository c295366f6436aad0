#pragma once

#include "windows/Prompt.h"

#include <QPointer>
#include <QWidget>

/// Message boxes as real modal boxes over a parent window.
class QtPrompt : public Prompt {
  public:
    explicit QtPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    int MsgBox(const QString& text, int flags, const QString& title = QString()) override;
    int MsgBoxDetail(const QString& text, const QString& detail, int flags,
                     const QString& title = QString()) override;

  private:
    int show(const QString& text, const QString& detail, int flags, const QString& title);
    QPointer<QWidget> parent_;
};

/// Routes the access library's message boxes to `prompt` (none: back to standard error). The
/// prompt must outlive the routing.
void RouteLibraryMessages(Prompt* prompt);
