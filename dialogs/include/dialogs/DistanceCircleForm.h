#pragma once

#include "dialogs/DialogBase.h"
#include "dialogs/DistanceScale.h"

#include <cstdint>
#include <memory>

namespace Ui {
class DistanceCircleForm;
}
/// The distance between neighbouring nodes of a circle layout, on a slider of 100 positions
/// between a smallest and a largest distance.
class DistanceCircleForm : public DialogBase {
  public:
    DistanceCircleForm(QWidget* parent, Prompt& prompt);
    ~DistanceCircleForm() override;

    /// Captions; throws `FormLoadAborted` when the user aborts at a missing text.
    void Load();
    /// The bounds and the current distance, in any order; the slider is placed once
    /// 0 <= smallest < largest. A current distance outside the bounds becomes their middle.
    void SetMinDist(int16_t value);
    void SetMaxDist(int16_t value);
    void SetDefaultDist(int16_t value);
    int16_t DefaultDist() const { return default_; }
    /// After OK the slider's distance (the current one while the bounds allow no slider), after
    /// Cancel or the close box the current distance.
    int16_t Distance() const { return distance_; }

  protected:
    void Cancel() override { distance_ = default_; }

  private:
    void ok();
    void place();

    std::unique_ptr<Ui::DistanceCircleForm> ui_;
    int16_t min_ = 0;
    int16_t max_ = 0;
    int16_t default_ = 0;
    int16_t distance_ = 0;
    DistanceScale scale_;
    bool placed_ = false;
};
