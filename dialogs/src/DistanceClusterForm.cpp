/*
 * Asks for four distances, each with its own slider, value label and fixed scale, all reached
 * through the Distance index. SetDefault() presets one slider and its result; ok() reads all four
 * from the sliders, while Cancel() puts the defaults back. closeCancel_ records which way the
 * dialog ended.
 */
#include "dialogs/DistanceClusterForm.h"

#include "ui_DistanceClusterForm.h"

DistanceClusterForm::DistanceClusterForm(QWidget* parent, Prompt& prompt)
    : DialogBase(parent, prompt), ui_(std::make_unique<Ui::DistanceClusterForm>()) {
    ui_->setupUi(this);
    scales_[Top] = DistanceScale::Over(400, 3600, 99);
    scales_[Left] = DistanceScale::Over(400, 3600, 99);
    scales_[MinTop] = DistanceScale::Over(100, 900, 19);
    scales_[MinLeft] = DistanceScale::Over(100, 900, 19);
    for (Distance d : {Top, Left, MinTop, MinLeft}) {
        slider(d).setRange(0, scales_[d].highest);
        // The distance a position stands for, as the person moves the slider.
        connect(&slider(d), &QSlider::valueChanged, this, [this, d](int position) {
            value(d).setText(QString::number(scales_[d].DistanceAt(position)));
        });
        // A slider that already stands at its value emits no signal, so the first text is written
        // here.
        value(d).setText(QString::number(scales_[d].DistanceAt(slider(d).value())));
    }
    connect(ui_->cmdOK, &QPushButton::clicked, this, &DistanceClusterForm::ok);
    connect(ui_->cmdCancel, &QPushButton::clicked, this, &DistanceClusterForm::reject);
}

DistanceClusterForm::~DistanceClusterForm() = default;

QSlider& DistanceClusterForm::slider(Distance which) const {
    switch (which) {
    case Top:
        return *ui_->sliDistTop;
    case Left:
        return *ui_->sliDistLeft;
    case MinTop:
        return *ui_->sliDistMinTop;
    case MinLeft:
        // The last case leaves the switch for the return below it, so that every path returns a
        // slider.
        break;
    }
    return *ui_->sliDistMinLeft;
}

QLabel& DistanceClusterForm::value(Distance which) const {
    switch (which) {
    case Top:
        return *ui_->lblValueTop;
    case Left:
        return *ui_->lblValueLeft;
    case MinTop:
        return *ui_->lblValueMinTop;
    case MinLeft:
        break;
    }
    return *ui_->lblValueMinLeft;
}

void DistanceClusterForm::Load() {
    LoadTexts(1750, 1751, QStringLiteral("lblDistTop, lblDistLeft, lblDistMinTop, lblDistMinLeft"));
    // These repeat the ends of the Top and Left scales built in the constructor, 400 and 400 +
    // 3600, and must change with them.
    ui_->lblMinTop->setText(QStringLiteral("400"));
    ui_->lblMaxTop->setText(QStringLiteral("4000"));
    ui_->lblMinLeft->setText(QStringLiteral("400"));
    ui_->lblMaxLeft->setText(QStringLiteral("4000"));
}

void DistanceClusterForm::SetDefault(Distance which, int16_t value) {
    defaults_[which] = value;
    // Until ok() runs, the result is the exact default, not the distance of the nearest slider
    // position.
    results_[which] = value;
    slider(which).setValue(scales_[which].PositionOf(value));
    // The parameter hides the method of the same name, hence this->.
    this->value(which).setText(QString::number(scales_[which].DistanceAt(slider(which).value())));
}

void DistanceClusterForm::ok() {
    for (Distance d : {Top, Left, MinTop, MinLeft})
        results_[d] = static_cast<int16_t>(scales_[d].DistanceAt(slider(d).value()));
    closeCancel_ = false;
    Finish();
}

void DistanceClusterForm::Cancel() {
    results_ = defaults_;
    closeCancel_ = true;
}
