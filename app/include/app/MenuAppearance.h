#pragma once

#include "model/TraceToken.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

/// The window a `MenuAppearance` shows its state on. Controls are named as in the view's menu bar
/// ("mnuFile", ...) and toolbar ("k1", ...); a control the window lacks is passed over.
class AppearanceTarget {
  public:
    virtual ~AppearanceTarget() = default;
    virtual void SetMenuVisible(const char* name, bool visible) = 0;
    virtual void SetMenuEnabled(const char* name, bool enabled) = 0;
    /// Only graph views have the toolbar.
    virtual bool IsGraphView() const = 0;
    virtual void SetButtonVisible(const char* key, bool visible) = 0;
    virtual void SetButtonEnabled(const char* key, bool enabled) = 0;
};

/// Which menu items and toolbar buttons of a graph view are visible and enabled, driven by the
/// view's events (workflow mode, workbook mode, graph kind, entity, layout, animation state).
///
/// Entries are bit sets: 1 managed, 2 visible, 4 enabled. A menu entry of 1, 3, 5 or 7 sets
/// visibility, then enabled state; a button entry of 1, 3 or 7 (5 leaves the button alone); any
/// other value leaves its control as it is.
class MenuAppearance {
  public:
    static constexpr int kEntries = 50;

    MenuAppearance();

    /// Applies event `nMode` to the tables, then shows the whole state on `form`. An event the
    /// tables do not know only shows the state again.
    void RefreshMenu(int16_t nMode, AppearanceTarget& form);
    /// Changes the tables for one event without showing anything.
    void SetEvent(int16_t nMode);
    /// Shows the tables on `form`.
    void ApplyMenuState(AppearanceTarget& form) const;

    int16_t MenuEntry(int index) const { return menu_[index]; }
    int16_t ButtonEntry(int index) const { return button_[index]; }
    int16_t ViewFamily() const { return viewFamily_; }

    /// Name of menu entry `index` (1..50); nullptr for an unused index.
    static const char* MenuName(int index);
    /// Key of button entry `index`; nullptr for an unused index.
    static const char* ButtonKey(int index);

  private:
    std::array<int16_t, kEntries + 1> menu_{};
    std::array<int16_t, kEntries + 1> button_{};
    int16_t viewFamily_ = 0;
    TraceToken trace_;
};

/// The captions of one menu with a mnemonic ("&") each, none twice (letter case aside): the
/// preferred letter where it is in the caption and still free, else the first free initial of a
/// word, else the first free letter or digit. A caption's own "&" is kept as "&&"; a caption
/// without a free letter stays without a mnemonic.
QStringList MarkMnemonics(const QStringList& captions, const QList<QChar>& preferred = {});
/// A caption as shown, without its mnemonic mark ("&&" is one "&").
QString PlainCaption(const QString& caption);
/// The mnemonic letter of a caption, upper case; a null QChar for none.
QChar MnemonicOf(const QString& caption);
