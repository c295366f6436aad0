#pragma once

#include "dialogs/ViewLink.h"
#include "windows/FormBase.h"
#include "windows/ToolWindowLinks.h"
#include "windows/ToolWindows.h"

#include <QWidget>
#include <cstdint>
#include <memory>

class ClickList;
class Prompt;

/// The list of the tasks that the selected agents of a view worked on, or of the agents who worked
/// on its selected tasks, each with a count. A tool window kept above the views, owned by the
/// workbook; selecting rows marks in the view the paths of the documents behind them.
class ListForm : public QWidget {
  public:
    explicit ListForm(QWidget* parent = nullptr);
    ~ListForm() override;

    /// Caption (a blank) and the count's heading; centred over `center` when given.
    void Load(const QWidget* center = nullptr);
    /// Told when the user closes the window; nullptr for none.
    void SetTheWorkbook(ToolWindowOwner* owner) { owner_ = owner; }
    /// The view whose keys and markings the window drives; nullptr for none.
    void SetView(ToolWindowView* view) { view_.Set(view); }
    /// Where a failure of the view it drives is shown; it must outlive the window.
    void SetPrompt(Prompt* prompt) { view_.SetPrompt(prompt); }
    /// The rows in their order (nullptr: none); drops the row selection and brings the window to the top.
    void SetItems(const TupelList* items);
    /// Agents (rows are tasks) or tasks (rows are agents): heading and caption; the combinations
    /// empty the heading and leave the caption.
    void SetMode(Entity entity);
    /// The documents behind the selected rows as last collected, each once; nullptr before the first time.
    ToolDocListPtr SelectedDocuments() const { return selected_; }
    ClickList& List() { return *list_; }

    /// What a click in the list does: collects the documents of the selected rows and marks them.
    void SelectionEvent();
    /// Closes the window from code (the owner's unload): no call back to the owner; the window is
    /// deleted once control is back in the event loop.
    void Unload();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    ClickList* list_;
    FormBase formBase_;
    ViewLink view_;
    ToolWindowOwner* owner_ = nullptr;
    std::unique_ptr<TupelList> items_;
    ToolDocListPtr selected_;
    bool unloading_ = false;
};
