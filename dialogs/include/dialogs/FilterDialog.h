#pragma once

#include "dialogs/DialogBase.h"

#include <array>
#include <cstdint>

class QCheckBox;

/// Chooses which parts of the hierarchical agent names are kept: one box per name part, box k
/// standing for bit 2^k of the mask.
class FilterDialog : public DialogBase {
    Q_OBJECT

  public:
    FilterDialog(QWidget* parent, Prompt& prompt);
    /// Captions; every box starts checked. Throws `FormLoadAborted`.
    void Load();

    /// Checks the boxes of the low eight bits of `preset`; a negative preset checks none.
    void SetFilter(int16_t preset);
    /// The mask of the checked boxes after OK (0..255); `FilterCancelled` after Cancel or the close box.
    int16_t Filter() const { return filter_; }

  protected:
    void Cancel() override;

  private:
    int16_t mask() const;

    std::array<QCheckBox*, 8> boxes_{};
    int16_t filter_ = 0;
};
