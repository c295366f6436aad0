#pragma once

#include "dialogs/DialogBase.h"
#include "model/Codes.h"
#include "model/StringHelpers.h"
#include "model/Workflow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;

namespace Ui {
class SelectItemsForm;
}
/// The agent picker and the task picker: the available items on the left, the chosen ones on the
/// right, buttons to move entries across, OK and Cancel; a filter box keeps the available names
/// that contain its text. One design for both; `Kind` picks names and texts.
class SelectItemsForm : public DialogBase {
  public:
    enum class Kind { Agents, Tasks };
    using NameOf = std::function<QString(int16_t)>;

    SelectItemsForm(Kind kind, QWidget* parent, Prompt& prompt);
    ~SelectItemsForm() override;

    /// Captions. Throws `FormLoadAborted` when the user aborts at a missing text.
    void Load();
    /// How item numbers are named; set first.
    void SetNames(NameOf names) { names_ = std::move(names); }
    /// Lists the available items in their order; empties the chosen ones, which must be set again.
    void SetAvailable(const Workflow::ItemList& available);
    /// The initially chosen items; numbers not available and repeated ones are passed over.
    void SetSelected(const Workflow::ItemList& selected);
    /// The chosen items after OK (possibly none at all); nothing after Cancel or the close box.
    std::optional<Workflow::ItemList> Selected() const;
    /// `DialogResultOK` or `DialogResultCancel`.
    int16_t Result() const { return result_; }

    void Add();
    void AddAll();
    void Remove();
    void RemoveAll();

  protected:
    void Cancel() override { result_ = DialogResultCancel; }

  private:
    void ok();
    void choose(bool selectedOnly);
    void applyFilter(const QString& text);
    QString nameOf(int16_t number) const {
        return names_ ? DisplayText(names_(number)) : QString::number(number);
    }

    std::unique_ptr<Ui::SelectItemsForm> ui_;
    QLineEdit* filter_;
    Kind kind_;
    NameOf names_;
    Workflow::ItemList available_;
    std::optional<Workflow::ItemList> chosen_;
    int16_t result_;
};
