/*
 * Counts live guards in one shared counter, so only the step from 0 to 1 sets the wait cursor and
 * only the step back to 0 restores it.
 */
#include "windows/BusyCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>

namespace {
int depth = 0;
// False without an application object or with a console-only one.
bool HasGui() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}
} // namespace

BusyCursor::BusyCursor() {
    if (depth++ == 0 && HasGui()) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

BusyCursor::~BusyCursor() {
    if (--depth == 0 && HasGui()) QGuiApplication::restoreOverrideCursor();
}

int BusyCursor::Depth() {
    return depth;
}

void ProcessPaintEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
