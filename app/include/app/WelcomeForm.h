#pragma once

#include "windows/FormBase.h"

#include <QDialog>
#include <memory>

namespace Ui {
class WelcomeForm;
}
class Prompt;

/// The welcome window of the start-up and the About box: program name, version and picture.
class WelcomeForm : public QDialog {
  public:
    explicit WelcomeForm(QWidget* parent = nullptr);
    ~WelcomeForm() override;

    /// Sets texts and picture, centred over `center` when given, and waits for the first 100 ms
    /// tick; only paint events run meanwhile.
    void Load(Prompt& prompt, const QWidget* center = nullptr);

  private:
    std::unique_ptr<Ui::WelcomeForm> ui_;
    FormBase formBase_;
};
