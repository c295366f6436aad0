#pragma once

#include <QString>

/// What a name chosen for reading is, in the program's language, for a failure `OpenForReading`
/// numbered (`IsFileFault`); "" for any other number. `file` is the name as shown; `reason`, the
/// failure's own text, follows on a line of its own where the system's reason is all there is.
QString FileFaultText(int number, const QString& file, const QString& reason = {});
