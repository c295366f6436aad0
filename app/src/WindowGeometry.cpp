/*
 * Keeps the main window's size and place in a per-user INI file between runs, falling back to a
 * centred default.
 */
#include "app/WindowGeometry.h"

#include "model/GetRegString.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {
// Where the window's place is kept among the program settings.
const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");
} // namespace

void WindowGeometry::Restore(QWidget& window) {
    const QSettings store(QSettings::IniFormat, QSettings::UserScope, RegApplication, RegApplication);
    // With nothing stored, the empty byte array makes restoreGeometry return false, so the default
    // below applies.
    if (window.restoreGeometry(store.value(kGeometryKey).toByteArray())) return;
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect free = screen->availableGeometry();
    // Four fifths of the available area: 1920 by 1040 gives 1536 by 832.
    QRect frame(QPoint(), free.size() * 4 / 5);
    frame.moveCenter(free.center());
    window.resize(frame.size());
    window.move(frame.topLeft());
}

void WindowGeometry::Save(const QWidget& window) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, RegApplication, RegApplication);
    store.setValue(kGeometryKey, window.saveGeometry());
}
