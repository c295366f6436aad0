#pragma once

#include <QObject>
#include <QString>

class HelpViewer;
class QWidget;

/// The help page, with its anchor, that belongs to a window: found by the window's object name or
/// class, or by those of a window it lies in, up to its top-level window; the contents page when
/// none is known. The same names
/// hold in both languages.
QString HelpPageFor(const QObject* window);

/// The address of a help page ("graphs.html#captions") in the help of a language offset.
QString HelpUrl(int languageOffset, const QString& page);

/// The window whose help a key pressed in `focus` asks for: the dialog or window it lies in; in
/// the main window's frame, the active child window when the key is not pressed inside another.
const QWidget* HelpWindowFor(const QWidget* focus);

/// F1 anywhere in the program, in the main window, a view or a dialog in front, shows the help
/// page of that window. Installed on the application, so no window needs a shortcut of its own.
class HelpKey : public QObject {
  public:
    HelpKey(HelpViewer& help, QObject* parent);
    ~HelpKey() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    HelpViewer& help_;
};
