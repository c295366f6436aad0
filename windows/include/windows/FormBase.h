#pragma once

#include "model/TraceToken.h"
#include "windows/Icons.h"

#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <optional>
#include <stdexcept>

class Prompt;
class QToolBar;

/// The load of a window failed: the user chose Abort at a caption that could not be set.
class FormLoadAborted : public std::runtime_error {
  public:
    static constexpr int Number = 30000;
    FormLoadAborted() : std::runtime_error("the window's texts could not be set") {}
};

/// The helper through which a window reaches its texts, icons and position.
///
/// Controls are found by object name; an element of a control array carries its index in the
/// dynamic property "index" and is named `name(index)`.
class FormBase {
  public:
    FormBase() : trace_("FormBase") {}

    void SetMyForm(QWidget* form) { form_ = form; }
    QWidget* MyForm() const { return form_; }

    /// The window's title := text(id).
    void InitForm(int id);
    /// Captions the controls named in `controls` (", "-separated; the name at position k gets
    /// text(base + k)). A caption that cannot be set asks Abort, Retry or Ignore through `prompt`:
    /// Abort throws `FormLoadAborted`, Ignore leaves the caption empty. A name given twice throws
    /// std::invalid_argument before anything is captioned.
    void InitControls(int base, const QString& controls, Prompt& prompt);
    /// Tooltip of every toolbar action whose "tag" property starts with a number n > 0 := text(base+n-1).
    void InitToolHelp(int base, QToolBar& toolbar);
    /// Icons base .. base + count - 1 as images 1 .. count; nothing for count < 1.
    static void InitIconList(int base, int count, PictureList& list);
    static QPixmap GetResIcon(int id);
    static QString GetResString(int id);
    /// Centres the window over `parent`; the result may lie off the parent's or the screen's edges.
    void CenterFormIn(const QWidget& parent);

    /// Position of the names in a control list, keyed by the name in lower case; none when a name is
    /// given twice. Empty positions count but are not entered.
    static std::optional<QHash<QString, int>> ParseControlList(const QString& controls);
    /// Top-left corner that centres a window of `size` over `parent`.
    static QPoint CenteredIn(const QRect& parent, const QSize& size);
    /// The leading decimal number of a tag text; 0 when it does not start with one.
    static int LeadingNumber(const QString& tag);

  private:
    QPointer<QWidget> form_;
    TraceToken trace_;
};
