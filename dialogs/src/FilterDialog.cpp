/*
 * Asks which of eight kinds to show, one check box each, and keeps the answer as a bit mask in
 * filter_. SetFilter() spreads a preset over the boxes, mask() gathers them again, and OK stores
 * that mask while Cancel() stores FilterCancelled in its place.
 */
#include "dialogs/FilterDialog.h"

#include "model/Codes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

FilterDialog::FilterDialog(QWidget* parent, Prompt& prompt) : DialogBase(parent, prompt) {
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("fraFilter"));
    auto* column = new QVBoxLayout(frame);
    for (int k = 0; k < 8; ++k) {
        auto* box = new QCheckBox(frame);
        box->setObjectName(QStringLiteral("chkFilter"));
        box->setProperty("index", k);
        // All boxes start checked, so without a preset the mask is 255.
        box->setChecked(true);
        column->addWidget(box);
        boxes_[static_cast<size_t>(k)] = box;
    }
    QPushButton* ok = NewButton("cmdOK");
    ok->setDefault(true);
    QPushButton* cancel = NewButton("cmdCancel");

    auto* grid = new QGridLayout(this);
    grid->addWidget(frame, 0, 0, 3, 1);
    grid->addWidget(ok, 0, 1);
    grid->addWidget(cancel, 1, 1);
    grid->setRowStretch(2, 1);

    connect(ok, &QPushButton::clicked, this, [this] {
        // Stored before Finish() ends the dialog, so the caller finds it ready.
        filter_ = mask();
        Finish();
    });
    connect(cancel, &QPushButton::clicked, this, &FilterDialog::reject);
}

void FilterDialog::Load() {
    LoadTexts(
        1200, 1201,
        QStringLiteral("fraFilter, chkFilter(0), chkFilter(1), chkFilter(2), chkFilter(3), chkFilter(4), "
                       "chkFilter(5), chkFilter(6), chkFilter(7)"));
    filter_ = mask();
}

void FilterDialog::SetFilter(int16_t preset) {
    // Bit k belongs to box k: a preset of 5 checks boxes 0 and 2, and a negative one checks none.
    for (int k = 0; k < 8; ++k)
        boxes_[static_cast<size_t>(k)]->setChecked(preset >= 0 && (preset >> k) % 2 == 1);
    filter_ = 0;
}

void FilterDialog::Cancel() {
    filter_ = FilterCancelled;
}

int16_t FilterDialog::mask() const {
    int16_t value = 0;
    // The reverse of SetFilter(): boxes 0 and 2 give 1 | 4 = 5.
    for (int k = 0; k < 8; ++k)
        if (boxes_[static_cast<size_t>(k)]->checkState() == Qt::Checked)
            value = static_cast<int16_t>(value | (1 << k));
    return value;
}
