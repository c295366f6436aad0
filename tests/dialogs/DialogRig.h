#pragma once

// What the dialog tests share: the program's language, pictures, and a runtime on a fixture data
// directory built once per test program.
#include <QString>
#include <QWidget>

/// Language offsets the dialogs are shown in: German texts at 0, English at 10000.
inline constexpr int kLanguages[] = {0, 10000};

/// The program's language for the texts of the dialogs made from now on (0 or 10000).
void UseLanguage(int offset);
/// "de" or "en" for a language offset, for picture names.
QString LanguageTag(int offset);
/// Writes a picture of the window into the build's pictures folder as `name`.png.
void SavePicture(QWidget& widget, const QString& name);

/// Builds the data directory of a fixture description (in the test data folder) once per process
/// and starts the access library on it as `TheNotesAccess`; false with the reason in `error`.
bool StartRuntime(const QString& description, QString& error);
/// The data directory the runtime runs on.
QString DataDirectory();
/// Ends the runtime (every database, view and note of the library closes with it).
void StopRuntime();
