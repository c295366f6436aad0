#pragma once

#include "model/MainWindow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

/// A main window for tests: boxes take their answers from a queue (Cancel once it is empty) and
/// are recorded; every progress window writes its calls into one shared list ("new", "show",
/// "documents 3", "repaint", "unload"), so a test can check the sequence and that it was closed.
class MainWindowDouble : public MainWindow {
  public:
    /// Answers of the next boxes, true for Retry.
    QList<bool> RetryAnswers;
    /// Texts of the boxes shown, Retry/Cancel and OK boxes alike.
    QStringList Boxes;
    /// Calls made on the progress windows, in order.
    std::shared_ptr<QStringList> Progress = std::make_shared<QStringList>();

    bool RetryCancelBox(const QString& text) override;
    void ErrorBox(const QString& text) override { Boxes.append(text); }
    std::unique_ptr<ProgressWindow> NewProgressWindow() override;

    /// True when every progress window made was unloaded.
    bool ProgressClosed() const;
};
