#pragma once

#include "dialogs/DialogBase.h"
#include "dialogs/DistanceScale.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Ui {
class DistanceClusterForm;
}
class QLabel;
class QSlider;

/// The distances of a matrix layout on four sliders: between rows and between columns (400 to
/// 3964 twips), and the minimal vertical and horizontal gaps (100 to 993).
class DistanceClusterForm : public DialogBase {
  public:
    enum Distance { Top, Left, MinTop, MinLeft };

    DistanceClusterForm(QWidget* parent, Prompt& prompt);
    ~DistanceClusterForm() override;

    /// Captions; throws `FormLoadAborted` when the user aborts at a missing text.
    void Load();
    /// The current distance; its slider stands at the nearest position (at an end when it lies
    /// outside the slider's range).
    void SetDefault(Distance which, int16_t value);
    /// After OK the distance of the slider's position, after Cancel or the close box the current one.
    int16_t Result(Distance which) const { return results_[which]; }
    /// True after Cancel or the close box, false after OK.
    bool CloseCancel() const { return closeCancel_; }

  protected:
    void Cancel() override;

  private:
    void ok();
    QSlider& slider(Distance which) const;
    /// The label that shows the distance its slider stands at.
    QLabel& value(Distance which) const;

    std::unique_ptr<Ui::DistanceClusterForm> ui_;
    std::array<DistanceScale, 4> scales_;
    std::array<int16_t, 4> defaults_{};
    std::array<int16_t, 4> results_{};
    bool closeCancel_ = true;
};
