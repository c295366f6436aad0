#pragma once

// Children of a window looked up by name in tests.
#include "Present.h"

#include <QObject>
#include <QString>
#include <source_location>

/// The child of `parent` named `name`; a missing one fails the test (see `Present`), so a renamed
/// control fails loudly.
template <typename T>
T& Child(const QObject& parent, const QString& name,
         const std::source_location at = std::source_location::current()) {
    return *Present(parent.findChild<T*>(name), "child " + name.toStdString(), at);
}
