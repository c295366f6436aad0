#pragma once

#include "windows/ToolWindows.h"

#include <QPointer>
#include <QWidget>

class Prompt;

/// The program's tool windows: the document lists and the agent or task list, as windows that
/// float above the main window. A view reaches them only when it also implements `ToolWindowView`.
class ProgramToolWindows : public ToolWindowFactory {
  public:
    /// `prompt` answers a caption that cannot be set; it must outlive the windows.
    explicit ProgramToolWindows(Prompt& prompt, QWidget* mainWindow = nullptr)
        : prompt_(prompt), mainWindow_(mainWindow) {}
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

    std::unique_ptr<DocumentListWindow> NewDocumentList(Workbook& workbook) override;
    std::unique_ptr<ItemListWindow> NewItemList(Workbook& workbook) override;

  private:
    Prompt& prompt_;
    QPointer<QWidget> mainWindow_;
};
