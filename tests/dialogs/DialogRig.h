#pragma once

// What the dialog tests share: the program's language, pictures, and a runtime on a fixture data
// directory built once per test program.
#include "Child.h"
#include "Pictures.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <string>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

/// Language offsets the dialogs are shown in: German texts at 0, English at 10000.
inline constexpr int kLanguages[] = {0, 10000};

/// The program's language for the texts of the dialogs made from now on (0 or 10000).
void UseLanguage(int offset);
/// "de" or "en" for a language offset, for picture names.
QString LanguageTag(int offset);

/// Builds the data directory of a fixture description (a file of the test data folder, or an
/// absolute path) once per process and points the runtime at it; false with the reason in `error`.
/// The runtime must not be running.
bool UseData(const QString& description, QString& error);
/// `UseData`, then starts the access library on the data as `TheNotesAccess`.
bool StartRuntime(const QString& description, QString& error);
/// The data directory the runtime runs on.
QString DataDirectory();
/// Ends the runtime (every database, view and note of the library closes with it).
void StopRuntime();

/// Clicks the button named `name` with the mouse.
void Click(QWidget& dialog, const char* name);
/// Clicks and double-clicks rows of list widgets as the person does.
class QListWidget;
void ClickRow(QListWidget& list, int row);
void DoubleClickRow(QListWidget& list, int row);

/// Tests on the fixture "dialogs.json" with its database of cascading views and typed fields open.
class OnCasesDatabase : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
};
