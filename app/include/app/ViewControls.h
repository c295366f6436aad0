#pragma once

#include "app/MenuAppearance.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QToolBar;
class ViewMenuBar;

/// The state of a view's menu bar and toolbar: the menu state machine shown on them, check marks
/// kept the same on a menu item and its two-state button, and the lookup by name and key.
class ViewControls final : public AppearanceTarget {
  public:
    /// The controls of a loaded window `owner`; before, after `Detach` and once the owner is gone,
    /// every lookup finds nothing.
    void Attach(QWidget* owner, ViewMenuBar* menus, QToolBar* toolbar);
    void Detach() { owner_ = nullptr; }

    /// The item or menu of that name; nullptr for none.
    QAction* MenuItem(const QString& name) const;
    /// The toolbar button with that key; nullptr for none.
    QAction* Button(const QString& key) const;
    ViewMenuBar* Menus() const { return owner_ ? menus_ : nullptr; }
    QToolBar* Toolbar() const { return owner_ ? toolbar_ : nullptr; }

    bool Checked(const char* name) const;
    /// The check mark of a menu item and the pressed state of its button.
    void SetChecked(const char* name, const char* button, bool on);

    /// One event of the menu state, shown on the controls (nothing before they are attached).
    void RefreshMenu(int16_t event);
    MenuAppearance& Appearance() { return appearance_; }

    void SetMenuVisible(const char* name, bool visible) override;
    void SetMenuEnabled(const char* name, bool enabled) override;
    bool IsGraphView() const override { return true; }
    void SetButtonVisible(const char* key, bool visible) override;
    void SetButtonEnabled(const char* key, bool enabled) override;

  private:
    MenuAppearance appearance_;
    QPointer<QWidget> owner_;
    ViewMenuBar* menus_ = nullptr; // both belong to the owner
    QToolBar* toolbar_ = nullptr;
};
