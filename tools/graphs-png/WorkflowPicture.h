#pragma once

#include "graphs/Elements.h"
#include "graphs/EventLoop.h"
#include "graphs/GraphMainWindow.h"

#include <QPixmap>

class QApplication;

/// The program's icons for the image lists and program icons.
QPixmap ToolIcon(const ImageRef& ref);

/// The main window of the tool: the program's icon counts, a status bar that goes nowhere.
class ToolMainWindow : public GraphMainWindow {
  public:
    int16_t ImageCount(ImageList list) const override {
        return list == ImageList::AgentTask || list == ImageList::MarkAgentTask ? 30 : 24;
    }
    void SetStatusText(int, const QString&) override {}
    // A tool has no one to ask: what the person must know goes to standard error.
    void ShowMessage(const QString& text) override;
    QString ProgramText(int) const override { return {}; }
    int LanguageOffset() const override { return 0; }
    void Log(const QString&) override {}
};

/// No events: the tool never animates.
class NoEvents : public EventLoop {
  public:
    void ProcessPending() override {}
    void WaitForEvents() override {}
};

/// graphs-png --kind KIND --entity ENTITY (--data DIR --settings FILE.SET [--db PATH] [--view NAME]
/// [--key KEY] [--filter MASK] | --load FILE.AWB) [--layout matrix|circle] [--dist N] [--dist-top N]
/// [--dist-left N] [--dist-min-top N] [--dist-min-left N] [--centre NUMBER] [--captions on|off]
/// [--mark DOCS] [--png FILE.png] [--svg FILE.svg] [--text]: reads a workflow as kelvo-import does,
/// builds the graph of the kind for the entity, draws it and writes a PNG, an SVG, the drawing as
/// stable text, or all of them. `--layout` is the interaction graph's (`single`) alone; the other
/// kinds keep their own layout. A picture is written beside its file and renamed into place; a PNG
/// too large for one image is refused. The command line comes from the application. Exit status:
/// 0 done, 1 usage, 2 the workflow cannot be read or the kind is not built, 3 a file cannot be read
/// or written.
int RunWorkflowPicture(QApplication& app);
