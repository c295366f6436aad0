#pragma once

#include "app/FormBase.h"
#include "dialogs/DistanceScale.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <memory>

namespace Ui {
class DistanceClusterForm;
}
class Prompt;
class QSlider;

/// The distances of a matrix layout on four sliders: between rows and between columns (400 to
/// 3964 twips), and the minimal vertical and horizontal gaps (100 to 993).
class DistanceClusterForm : public QDialog {
  public:
    enum Distance { Top, Left, MinTop, MinLeft };

    explicit DistanceClusterForm(QWidget* parent = nullptr);
    ~DistanceClusterForm() override;

    /// Captions; throws `FormLoadAborted` when the user aborts at a missing text.
    void Load(Prompt& prompt, const QWidget* center = nullptr);
    /// The current distance; its slider stands at the nearest position (at an end when it lies
    /// outside the slider's range).
    void SetDefault(Distance which, int16_t value);
    /// After OK the distance of the slider's position, after Cancel or the close box the current one.
    int16_t Result(Distance which) const { return results_[which]; }
    /// True after Cancel or the close box, false after OK.
    bool CloseCancel() const { return closeCancel_; }

    void accept() override;
    void reject() override;

  private:
    QSlider& slider(Distance which) const;

    std::unique_ptr<Ui::DistanceClusterForm> ui_;
    FormBase formBase_;
    std::array<DistanceScale, 4> scales_;
    std::array<int16_t, 4> defaults_{};
    std::array<int16_t, 4> results_{};
    bool closeCancel_ = true;
};
