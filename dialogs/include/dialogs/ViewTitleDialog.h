#pragma once

#include "dialogs/DialogBase.h"

#include <QStringList>

class QListWidget;

/// Picks one of the offered view titles.
class ViewTitleDialog : public DialogBase {
    Q_OBJECT

  public:
    ViewTitleDialog(QWidget* parent, Prompt& prompt);
    /// Captions; throws `FormLoadAborted`.
    void Load();

    /// The titles to offer, in their order; replaces what was offered before.
    void SetAvailableViews(const QStringList& views);
    /// The chosen title; "" after Cancel or the close box.
    QString SelectedView() const { return selected_; }

  protected:
    void Cancel() override { selected_.clear(); }

  private:
    void Open();

    QListWidget* list_;
    QString selected_;
};
