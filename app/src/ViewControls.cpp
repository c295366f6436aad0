/*
 * Finds a view's menu items by name and its toolbar buttons by key, and reads or changes their
 * checked, visible and enabled state. Attach hands over the owner, menus and toolbar that the
 * lookups need. A lookup that gives null turns the setters into no-ops and makes Checked answer
 * false.
 */
#include "app/ViewControls.h"

#include "app/ViewMenuBar.h"

#include <QAction>

void ViewControls::Attach(QWidget* owner, ViewMenuBar* menus, QToolBar* toolbar) {
    owner_ = owner;
    menus_ = menus;
    toolbar_ = toolbar;
}

QAction* ViewControls::MenuItem(const QString& name) const {
    return owner_ && menus_ ? menus_->Action(name) : nullptr;
}

QAction* ViewControls::Button(const QString& key) const {
    return owner_ && toolbar_ ? ToolbarButton(*toolbar_, key) : nullptr;
}

bool ViewControls::Checked(const char* name) const {
    QAction* item = MenuItem(QLatin1String(name));
    return item && item->isChecked();
}

// The menu item and its button are looked up separately, so either may be missing and the other
// still takes the state.
void ViewControls::SetChecked(const char* name, const char* button, bool on) {
    if (QAction* item = MenuItem(QLatin1String(name))) item->setChecked(on);
    if (QAction* key = Button(QLatin1String(button))) key->setChecked(on);
}

void ViewControls::RefreshMenu(int16_t event) {
    if (owner_) appearance_.RefreshMenu(event, *this);
}

void ViewControls::SetMenuVisible(const char* name, bool visible) {
    if (QAction* a = MenuItem(QLatin1String(name))) a->setVisible(visible);
}
void ViewControls::SetMenuEnabled(const char* name, bool enabled) {
    if (QAction* a = MenuItem(QLatin1String(name))) a->setEnabled(enabled);
}
void ViewControls::SetButtonVisible(const char* key, bool visible) {
    if (QAction* a = Button(QLatin1String(key))) a->setVisible(visible);
}
void ViewControls::SetButtonEnabled(const char* key, bool enabled) {
    if (QAction* a = Button(QLatin1String(key))) a->setEnabled(enabled);
}
