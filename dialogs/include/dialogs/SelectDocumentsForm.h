#pragma once

#include "dialogs/DialogBase.h"
#include "dialogs/ViewLink.h"
#include "model/Codes.h"
#include "windows/ToolWindowLinks.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <memory>

namespace Ui {
class SelectDocumentsForm;
}
class QLabel;
class QTreeWidgetItem;

/// A list of documents (type, job, created), in two modes. Mark mode: a tool window kept above the
/// views, owned by the workbook; selecting rows marks the documents' paths in the view that fed it.
/// Select mode: a modal choice of documents with Select All, OK and Cancel.
class SelectDocumentsForm : public DialogBase {
  public:
    SelectDocumentsForm(QWidget* parent, Prompt& prompt);
    ~SelectDocumentsForm() override;

    /// Captions; throws `FormLoadAborted` when the user aborts at a missing text.
    void Load();

    /// `DocListModeMark` (the start) or `DocListModeSelect`: shows or hides the buttons.
    void SetMode(int16_t mode);
    int16_t Mode() const { return mode_; }
    /// Mark mode: told when the user closes the window; nullptr for none.
    void SetTheWorkbook(ToolWindowOwner* owner) { owner_ = owner; }
    /// Mark mode: the view whose keys and markings the window drives; nullptr for none.
    void SetView(ToolWindowView* view) { view_.Set(view); }
    /// Lists these documents in their order (nullptr: none). Drops the row selection, keeps the
    /// sort; in mark mode brings the window to the top.
    void SetAvailableDocuments(const Workflow::DocList* documents);
    /// The selected documents as last collected, keyed by number; nullptr before the first time.
    ToolDocListPtr SelectedDocuments() const { return selected_; }
    /// 0, then `DialogResultOK` or `DialogResultCancel` in select mode.
    int16_t Result() const { return result_; }
    void SetTitle(const QString& title) { setWindowTitle(title); }
    void SetDefTitle() { setWindowTitle(defaultTitle_); }

    /// The list's sort: column (0-based) and whether descending.
    int SortColumn() const { return sortColumn_; }
    bool SortDescending() const { return descending_; }

    /// What a click in the list does: collects the selection, and in mark mode marks it in the view.
    void SelectionEvent();
    void SortBy(int column);
    void SelectAll();
    /// Escape and the close box cancel the choice; the tool window ignores Escape.
    void reject() override;
    /// Closes the window from code (the owner's unload): no call back to the owner; the window is
    /// deleted once control is back in the event loop.
    void Unload();

  protected:
    void Cancel() override { result_ = DialogResultCancel; }
    void closeEvent(QCloseEvent* event) override;

  private:
    void ok();
    void collect();
    void fitColumns();
    void showCount();
    void sortRows();

    std::unique_ptr<Ui::SelectDocumentsForm> ui_;
    ViewLink view_;
    ToolWindowOwner* owner_ = nullptr;
    int16_t mode_ = 0;
    int16_t result_ = 0;
    std::unique_ptr<Workflow::DocList> available_;
    ToolDocListPtr selected_;
    QHash<QString, QTreeWidgetItem*> rows_;
    QLabel* count_ = nullptr;
    QString defaultTitle_;
    int sortColumn_ = 0;
    bool descending_ = false;
    bool unloading_ = false;
};
