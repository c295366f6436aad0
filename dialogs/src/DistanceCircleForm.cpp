/*
 * Asks for one distance with a slider between two bounds. Each setter calls place(), which waits
 * until the bounds are valid and then builds the scale and positions the slider; from then on
 * placed_ is true and the label and ok() read the distance from the slider.
 */
#include "dialogs/DistanceCircleForm.h"

#include "ui_DistanceCircleForm.h"

#include "model/StringHelpers.h"

DistanceCircleForm::DistanceCircleForm(QWidget* parent, Prompt& prompt)
    : DialogBase(parent, prompt), ui_(std::make_unique<Ui::DistanceCircleForm>()) {
    ui_->setupUi(this);
    ui_->sliDistance->setRange(0, 99);
    // The distance a position stands for, as the person moves the slider.
    connect(ui_->sliDistance, &QSlider::valueChanged, this, [this](int position) {
        ui_->lblValue->setText(placed_ ? QString::number(scale_.DistanceAt(position)) : QString());
    });
    connect(ui_->cmdOK, &QPushButton::clicked, this, &DistanceCircleForm::ok);
    connect(ui_->cmdCancel, &QPushButton::clicked, this, &DistanceCircleForm::reject);
}

DistanceCircleForm::~DistanceCircleForm() = default;

void DistanceCircleForm::Load() {
    LoadTexts(1650, 1651, QStringLiteral("lblDistance"));
}

void DistanceCircleForm::SetMinDist(int16_t value) {
    min_ = value;
    ui_->lblMin->setText(QString::number(value));
    place();
}

void DistanceCircleForm::SetMaxDist(int16_t value) {
    max_ = value;
    ui_->lblMax->setText(QString::number(value));
    place();
}

void DistanceCircleForm::SetDefaultDist(int16_t value) {
    default_ = value;
    distance_ = value;
    place();
}

void DistanceCircleForm::place() {
    if (min_ < 0 || min_ >= max_) return;
    scale_ = DistanceScale::Over(min_, max_ - min_, 99);
    // A default outside the bounds gives way to their middle: 100 and 400 give 250.
    if (default_ < min_ || default_ > max_) default_ = RoundToInt16((double(min_) + max_) / 2).value_or(min_);
    distance_ = default_;
    // The range must come before the value, since a slider clamps its value to the range it has.
    ui_->sliDistance->setMaximum(scale_.highest);
    placed_ = true;
    ui_->sliDistance->setValue(scale_.PositionOf(default_));
    // Written directly too, because setValue() emits no valueChanged when the position stays the
    // same.
    ui_->lblValue->setText(QString::number(scale_.DistanceAt(ui_->sliDistance->value())));
}

void DistanceCircleForm::ok() {
    // Without valid bounds the slider stands for nothing: the distance stays as it was.
    distance_ = placed_ ? static_cast<int16_t>(scale_.DistanceAt(ui_->sliDistance->value())) : default_;
    Finish();
}
