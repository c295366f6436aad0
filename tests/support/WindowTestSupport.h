#pragma once

// What the offscreen window tests and benchmarks share: the program's language and letting windows
// closed from code go.
#include <QCoreApplication>
#include <QSettings>
#include <QString>

/// Sets the program setting "Language" ("g" German, "e" English) for the next start-up.
inline void SetLanguage(const char* language) {
    QSettings store(QSettings::IniFormat, QSettings::UserScope, "KelvoAnalyzer", "KelvoAnalyzer");
    store.setValue("ApplicationInfo/Language", language);
    store.sync();
}

/// Deletes the windows closed from code (they are deleted once control is back in the loop).
inline void DeleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

/// Lets windows closed from code finish, and whatever they posted.
inline void Settle() {
    DeleteClosedWindows();
    QCoreApplication::processEvents();
}
