#pragma once

#include "app/FormBase.h"
#include "model/Workflow.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class SelectItemsForm;
}
class Prompt;

/// The agent picker and the task picker: the available items on the left, the chosen ones on the
/// right, buttons to move entries across, OK and Cancel. One design for both; `Kind` picks names
/// and texts.
class SelectItemsForm : public QDialog {
  public:
    enum class Kind { Agents, Tasks };
    using NameOf = std::function<QString(int16_t)>;

    explicit SelectItemsForm(Kind kind, QWidget* parent = nullptr);
    ~SelectItemsForm() override;

    /// Captions, centred over `center` when given. Throws `FormLoadAborted` when the user aborts at a
    /// missing text.
    void Load(Prompt& prompt, const QWidget* center = nullptr);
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
    void accept() override;
    void reject() override;

  private:
    void choose(bool selectedOnly);
    QString nameOf(int16_t number) const { return names_ ? names_(number) : QString::number(number); }

    std::unique_ptr<Ui::SelectItemsForm> ui_;
    Kind kind_;
    FormBase formBase_;
    NameOf names_;
    Workflow::ItemList available_;
    std::optional<Workflow::ItemList> chosen_;
    int16_t result_;
};
