#pragma once

#include <QString>

class QObject;

/// The help page, with its anchor, that belongs to a window: found by the window's object name or
/// class, or by those of a window it lies in; the contents page when none is known. The same names
/// hold in both languages.
QString HelpPageFor(const QObject* window);

/// The address of a help page ("graphs.html#captions") in the help of a language offset.
QString HelpUrl(int languageOffset, const QString& page);
