#pragma once

#include "windows/FormBase.h"

#include "model/ProgressWindow.h"

#include <QElapsedTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class ProgressForm;
}
class Prompt;

/// The progress window of an import: how many cases have been read.
class ProgressForm : public QWidget {
  public:
    explicit ProgressForm(QWidget* center, Prompt& prompt);
    ~ProgressForm() override;

    void SetDocuments(int16_t count);
    QString CountText() const;

  private:
    std::unique_ptr<Ui::ProgressForm> ui_;
    FormBase formBase_;
};

/// The model's view of a progress window, over a `ProgressForm`.
class ProgressWindowAdapter : public ProgressWindow {
  public:
    ProgressWindowAdapter(QWidget* center, Prompt& prompt);
    ~ProgressWindowAdapter() override;
    /// The window shows the count at the next repaint that is due, and when it closes.
    void SetDocuments(int16_t count) override;
    void Show() override;
    /// Paints the latest count now, unless the window was painted less than a screen refresh ago.
    void Repaint() override;
    void Unload() override;
    ProgressForm* Form() const { return form_.get(); }

  private:
    std::unique_ptr<ProgressForm> form_;
    int16_t count_ = 0;
    QElapsedTimer painted_;
};
